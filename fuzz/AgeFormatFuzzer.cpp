// Arbitrary bytes as an age file, binary or armored: no crash and no failure but AgeError; a
// header that is read writes back to the same stanzas; armor that is read encodes back to the same
// bytes, and, when it is in the form this program writes, to the very same text.
#include "age/AgeDecryptor.h"
#include "age/AgeError.h"
#include "age/AgeHeader.h"
#include "age/ArmorReader.h"
#include "age/ArmorWriter.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "age/X25519Identity.h"
#include "fuzz/FuzzInput.h"

#include <optional>
#include <string>
#include <vector>

using namespace vellora;
using vellora::fuzz::Require;

namespace {

void CheckHeader(std::string_view text)
{
    MemorySource source(text);
    BufferedSource buffered(source);
    std::optional<AgeHeader> header;
    try {
        header = AgeHeader::Read(buffered);
    } catch (const AgeError&) {
        return;
    }
    const Secret fileKey("fuzzing file key");
    const std::string written = AgeHeader::Write(header->Stanzas(), fileKey);
    MemorySource again(written);
    BufferedSource bufferedAgain(again);
    const AgeHeader reread = AgeHeader::Read(bufferedAgain);
    Require(reread.Stanzas().size() == header->Stanzas().size(), "a written header keeps its stanzas");
    for (std::size_t i = 0; i < reread.Stanzas().size(); ++i) {
        Require(reread.Stanzas()[i].arguments == header->Stanzas()[i].arguments, "a stanza keeps its arguments");
        Require(reread.Stanzas()[i].body == header->Stanzas()[i].body, "a stanza keeps its body");
    }
    Require(reread.MacMatches(fileKey), "a written header's MAC matches");
}

void CheckArmor(std::string_view text)
{
    MemorySource source(text);
    BufferedSource buffered(source);
    ArmorReader reader(buffered);
    std::vector<std::uint8_t> decoded(text.size() + 1);
    try {
        decoded.resize(reader.Read(decoded));
    } catch (const AgeError&) {
        return;
    }
    Require(decoded.size() <= text.size(), "armor decodes to fewer bytes than its text");
    MemorySink sink;
    ArmorWriter writer(sink);
    writer.Write(decoded);
    writer.Finish();
    const bool writtenForm = text.starts_with(ArmorReader::BeginLine) && text.ends_with("-----\n")
        && text.find('\r') == std::string_view::npos;
    Require(!writtenForm || sink.Text() == text, "armor in the written form has one spelling");
}

void CheckDecryption(std::string_view text)
{
    static const X25519Identity identity
        = X25519Identity::Parse("AGE-SECRET-KEY-1EGTZVFFV20835NWYV6270LXYVK2VKNX2MMDKWYKLMGR48UAWX40Q2P2LM0");
    // No passphrase: scrypt would make every input with an scrypt stanza take seconds.
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    try {
        MemorySource source(text);
        AgeDecryptor decryptor(source, keys);
        MemorySink released;
        decryptor.WriteTo(released);
        Require(released.Bytes().size() < text.size(), "a payload is shorter than its file");
    } catch (const AgeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckHeader(text);
    CheckArmor(text);
    CheckDecryption(text);
    return 0;
}
