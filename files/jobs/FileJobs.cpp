#include "files/jobs/FileJobs.h"

#include "cipher/BlockScrambler.h"
#include "files/format/CipherFileHeader.h"
#include "files/format/CipherFileNames.h"
#include "files/io/FileError.h"
#include "files/io/PosixFile.h"
#include "files/io/ReplaceConsent.h"
#include "files/io/ShredFile.h"
#include "files/io/StagedOutput.h"
#include "files/jobs/ChunkPipeline.h"
#include "files/jobs/FileGroup.h"
#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <utility>

namespace vellora {
namespace {

// The cipher works on blocks of 4096 bytes, in turn, on the job's thread; the files are read
// ahead and written behind in chunks of many blocks on a thread of their own.
constexpr std::size_t BlockSize = 4096;
static_assert(ChunkPipeline::ChunkSize % BlockSize == 0, "every chunk but the last is whole blocks");

using BlockTransform = void (*)(RandomStream&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

// Asks for a block's cache lines while the cipher still makes its draws, which take most of its
// time and touch no byte of the block. Unscrambling then reads the block all over, and each line
// fetched from the I/O thread's core only when first met would stall it (some 4% of its time);
// scrambling reads it in order, which the processor foresees by itself. The lines are asked for
// to be written, as the block is copied back over itself once transformed: fetched only to be
// read, each would change owner once more for that copy (some 2 to 4% of the job's time).
void FetchBlock(std::span<const std::uint8_t> block)
{
    constexpr std::size_t LineSize = 64;
    for (std::size_t offset = 0; offset < block.size(); offset += LineSize) {
        __builtin_prefetch(block.data() + offset, 1);
    }
}

// One file's course from its opened source to the finished output.
class FileJob {
public:
    FileJob(const std::string& path, const JobSettings& jobSettings, ProgressSink& sink)
        : sourcePath(path)
        , settings(jobSettings)
        , progress(sink)
        , source(PosixFile::OpenExisting(path, PosixFile::Access::Read, PosixFile::Links::Follow))
        , sourceStatus(source.Status())
    {
        source.AdviseSequential();
    }

    PosixFile& Source() { return source; }
    const struct stat& SourceStatus() const { return sourceStatus; }
    RandomStream& Stream() { return stream; }

    void StartProgress() { progress.SetRange(1, 100); }

    // The body, then the output given the source's times; the source stays held when it is to
    // be shredded once the output is in place.
    PreparedFile Prepare(std::unique_ptr<StagedOutput> output, BlockTransform transform)
    {
        TransformBody(*output, transform);
        // Taken after reading, as the reading may have moved the last-access time.
        const struct stat afterReading = source.Status();
        RequireSourceUnchanged(afterReading);
        output->Seal(afterReading);
        PreparedFile prepared { sourcePath, {}, std::move(output), std::nullopt, sourceStatus, std::nullopt };
        if (settings.deleteSource) {
            prepared.source.emplace(std::move(source));
        } else {
            source.Close();
        }
        progress.SetPosition(1);
        return prepared;
    }

private:
    // A source that another program wrote to, or saved a new version over, while it was read
    // would give an output that is no version of it at all; the job fails instead and leaves
    // the source as it is.
    void RequireSourceUnchanged(const struct stat& afterReading) const
    {
        struct stat named { };
        const bool sameFile = stat(sourcePath.c_str(), &named) == 0 && named.st_dev == sourceStatus.st_dev
            && named.st_ino == sourceStatus.st_ino;
        if (!sameFile || !SameSizeAndTime(sourceStatus, afterReading)) {
            throw FileError(FileErrorCause::SharingViolation, 0, sourcePath);
        }
    }

    // The cipher's stores land all over its output block, so they go to a buffer of the job's own
    // that stays in this core's cache, rather than to ring lines last held by the I/O thread's
    // core; copying the block back over its input, just read, is then one cheap pass. Written
    // positions are looked for after every block, so that a sink that cancels the job is heard
    // at the next block.
    void TransformBody(StagedOutput& output, BlockTransform transform)
    {
        ChunkPipeline pipeline(source, output, sourceStatus.st_size);
        for (std::span<std::uint8_t> chunk = pipeline.Next(); !chunk.empty(); chunk = pipeline.Next()) {
            for (std::size_t offset = 0; offset < chunk.size(); offset += BlockSize) {
                const std::span<std::uint8_t> block = chunk.subspan(offset, std::min(BlockSize, chunk.size() - offset));
                const std::span<std::uint8_t> result = std::span(transformed).first(block.size());
                FetchBlock(block);
                transform(stream, block, result);
                std::ranges::copy(result, block.begin());
                ReportWritten(pipeline.Written());
            }
            pipeline.Pass();
        }
        pipeline.Drain();
        ReportWritten(pipeline.Written());
        pipeline.RaiseFailure();
    }

    // Each block's position once the block is written, as if the blocks went one by one; the
    // bytes written always end a chunk, and every chunk but the last is whole blocks.
    void ReportWritten(std::int64_t written)
    {
        while (done < written) {
            done += std::min(static_cast<std::int64_t>(BlockSize), written - done);
            if (sourceStatus.st_size > 100) {
                progress.SetPosition(done / step);
            }
        }
    }

    const std::string& sourcePath;
    const JobSettings& settings;
    ProgressSink& progress;
    PosixFile source;
    struct stat sourceStatus;
    RandomStream stream;
    // Taken once, from the length when the job opened the source.
    const std::int64_t step = sourceStatus.st_size / 100;
    std::int64_t done = 0;
    // On whole cache lines, so that a block's scattered stores touch 64 of them and not 65.
    alignas(64) std::array<std::uint8_t, BlockSize> transformed {};
};

} // namespace

int CurrentLocalSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    if (!localtime_r(&now, &parts)) {
        return 0;
    }
    // A leap second reads as 60; the head's seed is made from 0 to 59.
    return std::min(parts.tm_sec, 59);
}

PreparedFile PrepareEncryption(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds)
{
    return PrepareEncryptionTo(sourcePath, EncryptedName(sourcePath), settings, progress, localSeconds);
}

PreparedFile PrepareEncryptionTo(const std::string& sourcePath, const std::string& outputPath,
    const JobSettings& settings, ProgressSink& progress, const LocalSecondsSource& localSeconds)
{
    const int seconds = localSeconds();
    FileJob job(sourcePath, settings, progress);
    auto output = std::make_unique<StagedOutput>(outputPath, job.SourceStatus());
    job.StartProgress();
    output->Write(CipherFileHeader::Create(job.Stream(), settings.password.View(), seconds).Serialize());
    return job.Prepare(std::move(output), ScrambleBlock);
}

namespace {

// The output goes under the chosen name, else under the source's decrypted name.
PreparedFile PrepareDecryptionOf(const std::string& sourcePath, const std::optional<std::string>& chosenOutput,
    const JobSettings& settings, ProgressSink& progress)
{
    FileJob job(sourcePath, settings, progress);
    std::array<std::uint8_t, CipherFileHeader::Size> head {};
    const std::size_t headLength = job.Source().Read(head);
    job.StartProgress();
    if (headLength < head.size() || !CipherFileHeader::Parse(head).Check(job.Stream(), settings.password.View())) {
        return { sourcePath, WrongPasswordMessage(sourcePath), nullptr, std::nullopt, {}, std::nullopt };
    }
    const std::optional<std::string> outputPath = chosenOutput ? chosenOutput : DecryptedName(sourcePath);
    // No name of its own: the output would be the source itself.
    if (!outputPath) {
        throw FileError(FileErrorCause::SharingViolation, 0, sourcePath);
    }
    return job.Prepare(std::make_unique<StagedOutput>(*outputPath, job.SourceStatus()), UnscrambleBlock);
}

} // namespace

PreparedFile PrepareDecryption(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress)
{
    return PrepareDecryptionOf(sourcePath, std::nullopt, settings, progress);
}

PreparedFile PrepareDecryptionTo(
    const std::string& sourcePath, const std::string& outputPath, const JobSettings& settings, ProgressSink& progress)
{
    return PrepareDecryptionOf(sourcePath, outputPath, settings, progress);
}

PreparedFile PrepareShredding(const std::string& path)
{
    SourceShred shred = SourceShred::Open(path);
    const struct stat status = shred.Status();
    return { path, {}, nullptr, std::nullopt, status, std::move(shred) };
}

namespace {

// A job alone replaces whatever was under its output's name when it started, as the user who
// runs it on that file means it to.
ReplaceConsent ConsentAtStart(const std::optional<std::string>& outputPath)
{
    ReplaceConsent consent;
    if (outputPath) {
        consent.Agree(*outputPath);
    }
    return consent;
}

JobResult PutInPlaceAlone(PreparedFile prepared, const ReplaceConsent& consent)
{
    if (!prepared.skipMessage.empty()) {
        return { JobOutcome::WrongPassword, {}, false };
    }
    std::string outputPath = prepared.output ? prepared.output->FinalPath() : std::string();
    // One file: its flushes run on this thread.
    WorkerPool noThreads(0);
    FileGroup group(noThreads);
    group.Add(std::move(prepared));
    const FileGroup::Outcome outcome = group.PutInPlace(consent);
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    if (!outcome.outputsTaken.empty()) {
        return { JobOutcome::OutputTaken, std::move(outputPath), false };
    }
    return { JobOutcome::Completed, std::move(outputPath), !outcome.kept.empty() };
}

} // namespace

JobResult EncryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds)
{
    const ReplaceConsent consent = ConsentAtStart(EncryptedName(sourcePath));
    return PutInPlaceAlone(PrepareEncryption(sourcePath, settings, progress, localSeconds), consent);
}

JobResult DecryptFile(
    const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress, const LocalSecondsSource&)
{
    const ReplaceConsent consent = ConsentAtStart(DecryptedName(sourcePath));
    return PutInPlaceAlone(PrepareDecryption(sourcePath, settings, progress), consent);
}

std::string WrongPasswordMessage(const std::string& path)
{
    return FillText(UserTexts::WrongPassword, { path });
}

} // namespace vellora
