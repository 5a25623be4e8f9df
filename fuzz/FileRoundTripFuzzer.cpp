// Random password and data: a file encrypted and then decrypted gives back its bytes.
#include "files/jobs/FileJobs.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include <filesystem>

using namespace vellora;
using vellora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    fuzz::FuzzInput input(data, size);
    const std::string_view secondsField = input.TakeShort();
    // The cast keeps the remainder in 0 to 59 where char is signed: byte 200 gives 20, not a
    // negative number. An empty field has no front to read, so it counts as 0.
    const int seconds = secondsField.empty() ? 0 : static_cast<unsigned char>(secondsField.front()) % 60;
    const std::string_view password = input.TakeShort();
    const std::string_view plain = input.Rest();

    // The folder outlives each input, so files left by the last one would upset the count of
    // entries below.
    folder.Empty();
    folder.Write("plain", plain);
    JobSettings settings;
    settings.password = Secret(password);
    fuzz::DiscardedProgress progress;
    const auto localSeconds = [seconds] { return seconds; };

    const JobResult encrypted = EncryptFile(folder.PathOf("plain"), settings, progress, localSeconds);
    Require(encrypted.outputPath == folder.PathOf("plain.VLX"), "the encrypted file is named with .VLX");
    Require(folder.Read("plain") == plain, "encryption leaves its source untouched");

    // With the source gone, the "plain" found below can only be what the decryption wrote.
    std::filesystem::remove(folder.PathOf("plain"));
    const JobResult decrypted = DecryptFile(encrypted.outputPath, settings, progress, localSeconds);
    Require(decrypted.outcome == JobOutcome::Completed, "the right password is taken");
    const auto contents = folder.Contents();
    // The two entries are "plain" and the "plain.VLX" it was made from; a leftover temporary file
    // would make three.
    Require(contents.size() == 2 && contents.count("plain") == 1 && contents.at("plain") == plain,
        "the round trip gives the bytes back and leaves nothing else");
    return 0;
}
