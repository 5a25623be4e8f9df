/*
 * Runs one encryption or decryption over an input from start to end, the result going to a write
 * callback or to a staged file. The settings' format, or when decrypting the input's first bytes,
 * pick a coder, which pulls through one callback and pushes through the other. An input that
 * cannot be opened comes back as a message and success as nullopt, while file errors go on to the
 * caller. The staged variant takes the same path and seals its output only after success.
 */
#include "files/jobs/StreamJob.h"

#include "age/AgeDecryptor.h"
#include "age/AgeError.h"
#include "files/io/StagedOutput.h"
#include "files/jobs/AgeStreamCoder.h"
#include "files/jobs/BatchFileKey.h"
#include "files/jobs/VlxStreamCoder.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace vellora {
namespace {

// Nothing but the head's check of a `.VLX` stream makes a run return false.
std::optional<std::string> Ran(
    StreamCoder& coder, const StreamRead& read, const StreamWrite& write, const std::string& inputName)
{
    if (!coder.Run(read, write)) {
        return WrongPasswordMessage(inputName);
    }
    return std::nullopt;
}

std::optional<std::string> Encrypt(const JobSettings& settings, PosixFile& input, const std::string& inputName,
    const StreamWrite& write, const LocalSecondsSource& localSeconds)
{
    const StreamRead read = [&input](std::span<std::uint8_t> buffer) { return input.Read(buffer); };
    if (settings.format == FileFormat::Age) {
        // A local, so that the key outlives the temporary coder's run.
        BatchFileKey key(settings);
        const auto form = settings.armor ? AgeEncryptor::Form::Armored : AgeEncryptor::Form::Binary;
        return Ran(*AgeStreamCoder::Encryption(key.Get(), form), read, write, inputName);
    }
    // This format needs a password in the settings: the optional is dereferenced as it is.
    return Ran(*VlxStreamCoder::Encryption(settings.password->View(), localSeconds()), read, write, inputName);
}

std::optional<std::string> Decrypt(
    const JobSettings& settings, PosixFile& input, const std::string& inputName, const StreamWrite& write)
{
    // An input such as a pipe cannot be rewound, so the bytes read to tell the format are kept and
    // handed to the coder again.
    std::array<std::uint8_t, AgeDecryptor::RecognisedLength> firstBytes {};
    const std::size_t firstLength = input.Read(firstBytes);
    std::span<const std::uint8_t> unread = std::span(firstBytes).first(firstLength);
    // A short read was the end: a terminal would wait for more if it were asked again.
    const bool ended = firstLength < firstBytes.size();
    // The first bytes, then the rest of the input.
    const StreamRead read = [&](std::span<std::uint8_t> buffer) {
        // With 20 bytes unread, a buffer of 8 takes 8 and leaves 12; a next buffer of 4096 takes
        // those 12 and 4084 from the input in the same call, as a short count would mean the end.
        const std::size_t given = std::min(unread.size(), buffer.size());
        std::copy_n(unread.begin(), given, buffer.begin());
        unread = unread.subspan(given);
        return given == buffer.size() || ended ? given : given + input.Read(buffer.subspan(given));
    };
    if (AgeDecryptor::Recognise(std::span(firstBytes).first(firstLength)) == AgeEncoding::NotAge) {
        // Must come before the password is dereferenced: nullopt means that the settings have it.
        if (std::optional<std::string> refusal = LegacyPasswordRefusal(inputName, settings)) {
            return refusal;
        }
        return Ran(*VlxStreamCoder::Decryption(*settings.password), read, write, inputName);
    }
    const std::shared_ptr<const DecryptionKeys> keys = DecryptionKeysOf(settings);
    return Ran(*AgeStreamCoder::Decryption(*keys), read, write, inputName);
}

} // namespace

std::optional<std::string> RunStream(CipherDirection direction, const JobSettings& settings, PosixFile& input,
    const std::string& inputName, const StreamWrite& write, const LocalSecondsSource& localSeconds)
{
    try {
        return direction == CipherDirection::Encryption ? Encrypt(settings, input, inputName, write, localSeconds)
                                                        : Decrypt(settings, input, inputName, write);
    } catch (const AgeError& error) {
        // Chunks written before the error stay written; only the message tells the caller that the
        // output is incomplete.
        return AgeErrorMessage(error, inputName);
    }
}

PreparedFile PrepareStreamedFile(CipherDirection direction, const JobSettings& settings, PosixFile& input,
    const std::string& inputName, const std::string& outputPath, const LocalSecondsSource& localSeconds)
{
    // The input's own identity stays, so that an output that is the very file read is refused.
    struct stat status = input.Status();
    status.st_mode = S_IFREG | S_IRUSR | S_IWUSR;
    // With UTIME_NOW in the nanoseconds, the system's time-setting calls take the current time and
    // ignore the seconds copied from the input.
    status.st_atim.tv_nsec = UTIME_NOW;
    status.st_mtim.tv_nsec = UTIME_NOW;
    auto output = std::make_unique<StagedOutput>(outputPath, status);
    if (std::optional<std::string> refusal = RunStream(
            direction, settings, input, inputName,
            [&output](std::span<const std::uint8_t> bytes) { output->Write(bytes); }, localSeconds)) {
        // The staged output goes with its unique_ptr, never named.
        return { inputName, std::move(*refusal), nullptr, std::nullopt, {}, std::nullopt };
    }
    output->Seal(status);
    // The source is left empty, so this job gives the group nothing to shred; the input stays the
    // caller's.
    return { inputName, {}, std::move(output), std::nullopt, status, std::nullopt };
}

} // namespace vellora
