#include "files/FileJobs.h"

#include "cipher/BlockScrambler.h"
#include "files/CipherFileHeader.h"
#include "files/CipherFileNames.h"
#include "files/FileError.h"
#include "files/PosixFile.h"
#include "files/ShredFile.h"
#include "files/StagedOutput.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <vector>

namespace vellora {
namespace {

// The cipher works on blocks of 4096 bytes; the files are read and written 16 blocks at a time
// through two buffers allocated once per job, as a system call per block costs a good part of
// what the cipher itself takes.
constexpr std::size_t BlockSize = 4096;
constexpr std::size_t ChunkSize = 16 * BlockSize;

using BlockTransform = void (*)(RandomStream&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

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

    // The body, then the output put in place with the source's times, then the source shredded
    // when asked: only once the output is safely on the disk.
    JobResult Finish(StagedOutput& output, const std::string& outputPath, BlockTransform transform)
    {
        TransformBody(output, transform);
        // Taken after reading, as the reading may have moved the last-access time.
        output.Commit(source.Status());
        source.Close();
        JobResult result { JobOutcome::Completed, outputPath, false };
        if (settings.deleteSource == 1) {
            result.sourceRemains = !ShredFile(sourcePath);
        }
        progress.SetPosition(1);
        return result;
    }

private:
    void TransformBody(StagedOutput& output, BlockTransform transform)
    {
        const std::int64_t length = sourceStatus.st_size;
        const std::int64_t step = length / 100;
        std::int64_t done = 0;
        std::size_t count = 0;
        do {
            count = source.Read(input);
            for (std::size_t offset = 0; offset < count; offset += BlockSize) {
                const std::size_t block = std::min(BlockSize, count - offset);
                transform(stream, std::span(input).subspan(offset, block), std::span(scrambled).subspan(offset, block));
            }
            output.Write(std::span(scrambled).first(count));
            // Each block's position, once the block is written, as if the blocks went one by one.
            for (std::size_t offset = 0; offset < count; offset += BlockSize) {
                done += static_cast<std::int64_t>(std::min(BlockSize, count - offset));
                if (length > 100) {
                    progress.SetPosition(done / step);
                }
            }
        } while (count == ChunkSize);
    }

    const std::string& sourcePath;
    const JobSettings& settings;
    ProgressSink& progress;
    PosixFile source;
    struct stat sourceStatus;
    RandomStream stream;
    std::vector<std::uint8_t> input = std::vector<std::uint8_t>(ChunkSize);
    std::vector<std::uint8_t> scrambled = std::vector<std::uint8_t>(ChunkSize);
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

JobResult EncryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds)
{
    const int seconds = localSeconds();
    const std::string outputPath = EncryptedName(sourcePath);
    FileJob job(sourcePath, settings, progress);
    StagedOutput output(outputPath, job.SourceStatus());
    job.StartProgress();
    output.Write(CipherFileHeader::Create(job.Stream(), settings.password, seconds).Serialize());
    return job.Finish(output, outputPath, ScrambleBlock);
}

JobResult DecryptFile(
    const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress, const LocalSecondsSource&)
{
    FileJob job(sourcePath, settings, progress);
    std::array<std::uint8_t, CipherFileHeader::Size> head {};
    const std::size_t headLength = job.Source().Read(head);
    job.StartProgress();
    if (headLength < head.size() || !CipherFileHeader::Parse(head).Check(job.Stream(), settings.password)) {
        return { JobOutcome::WrongPassword, {}, false };
    }
    const std::optional<std::string> outputPath = DecryptedName(sourcePath);
    // No name of its own: the output would be the source itself.
    if (!outputPath) {
        throw FileError(FileErrorCause::SharingViolation, 0, sourcePath);
    }
    StagedOutput output(*outputPath, job.SourceStatus());
    return job.Finish(output, *outputPath, UnscrambleBlock);
}

std::string WrongPasswordMessage(const std::string& path)
{
    return "[" + path + "]ﾌｧｲﾙのパスワードが違います";
}

} // namespace vellora
