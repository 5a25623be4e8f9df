#include "files/jobs/StreamJob.h"

#include "files/io/StagedOutput.h"
#include "files/jobs/VlxStreamCoder.h"

#include <sys/stat.h>

namespace vellora {

std::unique_ptr<StreamCoder> StreamCoderFor(
    CipherDirection direction, const JobSettings& settings, const LocalSecondsSource& localSeconds)
{
    if (direction == CipherDirection::Encryption) {
        return VlxStreamCoder::Encryption(settings.password->View(), localSeconds());
    }
    return VlxStreamCoder::Decryption(*settings.password);
}

StreamOutcome RunStream(PosixFile& input, StreamCoder& coder, const StreamWrite& write)
{
    const bool completed = coder.Run([&input](std::span<std::uint8_t> buffer) { return input.Read(buffer); }, write);
    return completed ? StreamOutcome::Completed : StreamOutcome::WrongPassword;
}

PreparedFile PrepareStreamedFile(
    PosixFile& input, const std::string& inputName, StreamCoder& coder, const std::string& outputPath)
{
    // The input's own identity stays, so that an output that is the very file read is refused.
    struct stat status = input.Status();
    status.st_mode = S_IFREG | S_IRUSR | S_IWUSR;
    status.st_atim.tv_nsec = UTIME_NOW;
    status.st_mtim.tv_nsec = UTIME_NOW;
    auto output = std::make_unique<StagedOutput>(outputPath, status);
    if (RunStream(input, coder, [&output](std::span<const std::uint8_t> bytes) { output->Write(bytes); })
        == StreamOutcome::WrongPassword) {
        return { inputName, WrongPasswordMessage(inputName), nullptr, std::nullopt, {}, std::nullopt };
    }
    output->Seal(status);
    return { inputName, {}, std::move(output), std::nullopt, status, std::nullopt };
}

} // namespace vellora
