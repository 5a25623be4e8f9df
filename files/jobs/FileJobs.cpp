#include "files/jobs/FileJobs.h"

#include "age/AgeDecryptor.h"
#include "age/AgeEncryptor.h"
#include "age/AgeError.h"
#include "cipher/BlockScrambler.h"
#include "files/format/CipherFileHeader.h"
#include "files/format/CipherFileNames.h"
#include "files/io/FileError.h"
#include "files/io/PosixFile.h"
#include "files/io/ReplaceConsent.h"
#include "files/io/ShredFile.h"
#include "files/io/StagedOutput.h"
#include "files/jobs/BatchFileKey.h"
#include "files/jobs/ChunkPipeline.h"
#include "files/jobs/FileGroup.h"
#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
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
        return Prepare(std::move(output), [&](StagedOutput& staged) { TransformBody(staged, transform); });
    }

    PreparedFile Prepare(std::unique_ptr<StagedOutput> output, const std::function<void(StagedOutput&)>& writeBody)
    {
        writeBody(*output);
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

    // The source's bytes from where they are now, for the age format's reader and writer, each
    // read reported as progress.
    std::size_t ReadSource(std::span<std::uint8_t> buffer)
    {
        const std::size_t count = source.Read(buffer);
        read += static_cast<std::int64_t>(count);
        ReportWritten(read);
        return count;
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
    std::int64_t read = 0;
    // On whole cache lines, so that a block's scattered stores touch 64 of them and not 65.
    alignas(64) std::array<std::uint8_t, BlockSize> transformed {};
};

// The job's source as the age format reads it.
class JobSource : public ByteSource {
public:
    explicit JobSource(FileJob& fileJob)
        : job(fileJob)
    {
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override { return job.ReadSource(buffer); }

private:
    FileJob& job;
};

// The job's output as the age format writes it.
class OutputSink : public ByteSink {
public:
    explicit OutputSink(StagedOutput& staged)
        : output(staged)
    {
    }
    void Write(std::span<const std::uint8_t> data) override { output.Write(data); }

private:
    StagedOutput& output;
};

PreparedFile Skipped(const std::string& sourcePath, std::string message, bool wrongPassword)
{
    return { sourcePath, std::move(message), nullptr, std::nullopt, {}, std::nullopt, wrongPassword };
}

// The output goes under the chosen name, else under the source's decrypted name.
std::unique_ptr<StagedOutput> DecryptionOutput(
    const FileJob& job, const std::string& sourcePath, const std::optional<std::string>& chosenOutput)
{
    const std::optional<std::string> outputPath = chosenOutput ? chosenOutput : DecryptedName(sourcePath);
    // No name of its own: the output would be the source itself.
    if (!outputPath) {
        throw FileError(FileErrorCause::SharingViolation, 0, sourcePath);
    }
    return std::make_unique<StagedOutput>(*outputPath, job.SourceStatus());
}

PreparedFile PrepareLegacyDecryption(FileJob& job, const std::string& sourcePath,
    const std::optional<std::string>& chosenOutput, const JobSettings& settings,
    std::span<const std::uint8_t> firstBytes)
{
    if (std::optional<std::string> refusal = LegacyPasswordRefusal(sourcePath, settings)) {
        return Skipped(sourcePath, std::move(*refusal), false);
    }
    job.Source().SeekTo(static_cast<off_t>(std::min(firstBytes.size(), CipherFileHeader::Size)));
    if (firstBytes.size() < CipherFileHeader::Size
        || !CipherFileHeader::Parse(firstBytes.first<CipherFileHeader::Size>())
                .Check(job.Stream(), settings.password->View())) {
        return Skipped(sourcePath, WrongPasswordMessage(sourcePath), true);
    }
    return job.Prepare(DecryptionOutput(job, sourcePath, chosenOutput), UnscrambleBlock);
}

// An age file is opened, its header checked and its file key unwrapped before any output is
// made; every chunk is authenticated as it is written, and the output is put in place only once
// the last one is. A file that cannot be opened, or that turns out damaged anywhere, leaves no
// output and is skipped with its message: it says nothing about the other files of the batch.
PreparedFile PrepareAgeDecryption(FileJob& job, const std::string& sourcePath,
    const std::optional<std::string>& chosenOutput, const DecryptionKeys& keys)
{
    try {
        job.Source().SeekTo(0);
        JobSource source(job);
        AgeDecryptor decryptor(source, keys);
        return job.Prepare(DecryptionOutput(job, sourcePath, chosenOutput), [&](StagedOutput& output) {
            OutputSink sink(output);
            decryptor.WriteTo(sink);
        });
    } catch (const AgeError& error) {
        return Skipped(sourcePath, AgeErrorMessage(error, sourcePath), error.cause() == AgeErrorCause::WrongPassphrase);
    }
}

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
    if (std::optional<std::string> refusal = LegacyPasswordRefusal(sourcePath, settings)) {
        return Skipped(sourcePath, std::move(*refusal), false);
    }
    FileJob job(sourcePath, settings, progress);
    auto output = std::make_unique<StagedOutput>(outputPath, job.SourceStatus());
    job.StartProgress();
    output->Write(CipherFileHeader::Create(job.Stream(), settings.password->View(), seconds).Serialize());
    return job.Prepare(std::move(output), ScrambleBlock);
}

PreparedFile PrepareAgeEncryption(
    const std::string& sourcePath, const JobSettings& settings, const WrappedFileKey& key, ProgressSink& progress)
{
    return PrepareAgeEncryptionTo(sourcePath, EncryptedName(sourcePath, FileFormat::Age), settings, key, progress);
}

PreparedFile PrepareAgeEncryptionTo(const std::string& sourcePath, const std::string& outputPath,
    const JobSettings& settings, const WrappedFileKey& key, ProgressSink& progress)
{
    FileJob job(sourcePath, settings, progress);
    auto output = std::make_unique<StagedOutput>(outputPath, job.SourceStatus());
    job.StartProgress();
    return job.Prepare(std::move(output), [&](StagedOutput& staged) {
        OutputSink sink(staged);
        AgeEncryptor encryptor(sink, key, settings.armor ? AgeEncryptor::Form::Armored : AgeEncryptor::Form::Binary);
        JobSource source(job);
        encryptor.WriteFrom(source);
        encryptor.Finish();
    });
}

namespace {

// The output goes under the chosen name, else under the source's decrypted name.
PreparedFile PrepareDecryptionOf(const std::string& sourcePath, const std::optional<std::string>& chosenOutput,
    const JobSettings& settings, const DecryptionKeys& keys, ProgressSink& progress)
{
    FileJob job(sourcePath, settings, progress);
    std::array<std::uint8_t, AgeDecryptor::RecognisedLength> firstBytes {};
    const std::size_t firstLength = job.Source().Read(firstBytes);
    job.StartProgress();
    const std::span<const std::uint8_t> first = std::span(firstBytes).first(firstLength);
    if (AgeDecryptor::Recognise(first) == AgeEncoding::NotAge) {
        return PrepareLegacyDecryption(job, sourcePath, chosenOutput, settings, first);
    }
    return PrepareAgeDecryption(job, sourcePath, chosenOutput, keys);
}

} // namespace

PreparedFile PrepareDecryption(
    const std::string& sourcePath, const JobSettings& settings, const DecryptionKeys& keys, ProgressSink& progress)
{
    return PrepareDecryptionOf(sourcePath, std::nullopt, settings, keys, progress);
}

PreparedFile PrepareDecryptionTo(
    const std::string& sourcePath, const std::string& outputPath, const JobSettings& settings, ProgressSink& progress)
{
    return PrepareDecryptionOf(sourcePath, outputPath, settings, *DecryptionKeysOf(settings), progress);
}

std::shared_ptr<const DecryptionKeys> DecryptionKeysOf(const JobSettings& settings)
{
    auto keys = std::make_shared<DecryptionKeys>();
    if (settings.passphrase) {
        keys->SetPassphrase(settings.passphrase->Clone());
    }
    for (const X25519Identity& identity : settings.identities) {
        keys->Add(X25519Identity::Parse(identity.Encode().View()));
    }
    return keys;
}

PreparedFile PrepareShredding(const std::string& path)
{
    SourceShred shred = SourceShred::Open(path);
    const struct stat status = shred.Status();
    return { path, {}, nullptr, std::nullopt, status, std::move(shred), false };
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
        return { prepared.wrongPassword ? JobOutcome::WrongPassword : JobOutcome::Skipped, {}, false };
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
    return { JobOutcome::Completed, std::move(outputPath), !outcome.kept.empty() || !group.FinishRemovals().empty() };
}

} // namespace

JobResult EncryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds)
{
    const ReplaceConsent consent = ConsentAtStart(EncryptedName(sourcePath, settings.format));
    if (settings.format == FileFormat::Age) {
        BatchFileKey key(settings);
        return PutInPlaceAlone(PrepareAgeEncryption(sourcePath, settings, key.Get(), progress), consent);
    }
    return PutInPlaceAlone(PrepareEncryption(sourcePath, settings, progress, localSeconds), consent);
}

JobResult DecryptFile(
    const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress, const LocalSecondsSource&)
{
    const ReplaceConsent consent = ConsentAtStart(DecryptedName(sourcePath));
    return PutInPlaceAlone(PrepareDecryption(sourcePath, settings, *DecryptionKeysOf(settings), progress), consent);
}

std::optional<std::string> LegacyPasswordRefusal(const std::string& path, const JobSettings& settings)
{
    if (settings.password) {
        return std::nullopt;
    }
    return FillText(
        settings.passphrase ? UserTexts::LegacyPasswordUnconvertible : UserTexts::LegacyPasswordNeeded, { path });
}

std::string WrongPasswordMessage(const std::string& path)
{
    return FillText(UserTexts::WrongPassword, { path });
}

} // namespace vellora
