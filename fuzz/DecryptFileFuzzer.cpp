// Arbitrary bytes as an encrypted file: the head parses and checks without a crash, and a
// decryption that fails leaves the folder as it was and the source untouched.
#include "files/format/CipherFileHeader.h"
#include "files/io/FileError.h"
#include "files/jobs/FileJobs.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include <algorithm>
#include <array>

using namespace vellora;
using vellora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    fuzz::FuzzInput input(data, size);
    const std::string_view password = input.TakeShort();
    const std::string_view file = input.Rest();

    if (file.size() >= CipherFileHeader::Size) {
        std::array<std::uint8_t, CipherFileHeader::Size> head {};
        std::copy_n(file.begin(), head.size(), reinterpret_cast<char*>(head.data()));
        const CipherFileHeader header = CipherFileHeader::Parse(head);
        Require(header.Serialize() == head, "a parsed head serialises to its bytes");
        RandomStream stream;
        (void)header.Check(stream, password);
    }

    folder.Empty();
    folder.Write("sample.VLX", file);
    const auto before = folder.Contents();
    JobSettings settings;
    settings.password = Secret(password);
    fuzz::DiscardedProgress progress;
    bool failed = false;
    try {
        const JobResult result = DecryptFile(folder.PathOf("sample.VLX"), settings, progress, [] { return 0; });
        // An age file is opened with no passphrase here, and skipped.
        failed = result.outcome == JobOutcome::WrongPassword || result.outcome == JobOutcome::Skipped;
        if (!failed) {
            Require(result.outputPath == folder.PathOf("sample"), "the output is the name without .VLX");
        }
    } catch (const FileError&) {
        failed = true;
    }
    auto after = folder.Contents();
    if (!failed) {
        Require(after.erase("sample") == 1, "a decryption writes its output");
    }
    Require(after == before,
        failed ? "a failed decryption leaves the folder as it was"
               : "a decryption leaves its source untouched and nothing else behind");
    return 0;
}
