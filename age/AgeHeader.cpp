/*
 * Parses and writes the textual header of an age file and computes its MAC. Read takes the version
 * line, then stanzas until the MAC line, gathering the exact text as it goes, because the MAC
 * covers the bytes as they stood in the file. It cannot check the MAC itself: the file key is
 * unwrapped from the stanzas it returns, so the caller calls MacMatches afterwards. Write builds
 * the same layout and uses the same MAC function, so both sides must agree on where the covered
 * text ends.
 */
#include "age/AgeHeader.h"

#include "age/AgeError.h"
#include "age/Base64.h"
#include "age/Hkdf.h"

#include <algorithm>
#include <sodium.h>
#include <string_view>

namespace vellora {
namespace {

constexpr std::string_view VersionPrefix = "age-encryption.org/";
constexpr std::string_view VersionLine = "age-encryption.org/v1\n";
constexpr std::string_view StanzaPrefix = "-> ";
constexpr std::string_view MacMark = "---";
constexpr std::size_t BodyColumns = 64;
// A bound on what a hostile header can make this read: far above any stanza the age format
// defines (the largest, a post-quantum share, is some 1,500 characters).
constexpr std::size_t MaxLineLength = 64 * 1024;
// Bounds all lines together, since the number of stanzas and of body lines has no limit of its
// own.
constexpr std::size_t MaxHeaderLength = 1024 * 1024;

[[noreturn]] void Malformed()
{
    throw AgeError(AgeErrorCause::HeaderMalformed);
}

// VCHAR: what a version and a stanza's arguments are made of.
bool IsVisible(char c)
{
    return c > ' ' && c < 0x7F;
}

// The file key is never the MAC key itself; HKDF with the label "header" derives one from it, and
// reading and writing must use the same label.
Secret MacKey(const Secret& fileKey)
{
    return DeriveHkdfSha256(fileKey.Bytes(), {}, "header");
}

std::array<std::uint8_t, 32> MacOf(std::string_view text, const Secret& fileKey)
{
    const Secret key = MacKey(fileKey);
    std::array<std::uint8_t, 32> mac {};
    // Only a pointer to the key is passed, and libsodium reads 32 bytes from it, so the derived
    // key must be that long.
    crypto_auth_hmacsha256(
        mac.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), key.Bytes().data());
    return mac;
}

// The line without its line feed, which must be there.
std::string_view Content(const std::string& line)
{
    return std::string_view(line).substr(0, line.size() - 1);
}

// Splits at single spaces. A space at either end, or two in a row, leaves an empty argument and
// makes the header malformed: "a  b" gives "a", then an empty one. At least one argument is
// therefore always returned.
std::vector<std::string> ArgumentsOf(std::string_view text)
{
    std::vector<std::string> arguments;
    while (true) {
        const std::size_t space = text.find(' ');
        const std::string_view argument = text.substr(0, space);
        const bool visible = std::all_of(argument.begin(), argument.end(), IsVisible);
        if (argument.empty() || !visible) {
            Malformed();
        }
        arguments.emplace_back(argument);
        if (space == std::string_view::npos) {
            return arguments;
        }
        text.remove_prefix(space + 1);
    }
}

// Hands out the header's lines and keeps their whole text for the MAC. Next returns a reference to
// one string that the following call overwrites, so anything needed from a line must be copied
// before then.
class HeaderLines {
public:
    explicit HeaderLines(BufferedSource& header)
        : source(header)
    {
    }

    // The next line with its line feed; a header that ends or runs on without one is malformed.
    const std::string& Next()
    {
        // The total is checked before the line is appended, so the kept text never grows past the
        // bound.
        if (!source.ReadLine(line, MaxLineLength) || read + line.size() > MaxHeaderLength) {
            Malformed();
        }
        read += line.size();
        text += line;
        return line;
    }

    const std::string& Text() const { return text; }

private:
    BufferedSource& source;
    std::string line;
    std::string text;
    std::size_t read = 0;
};

} // namespace

AgeHeader AgeHeader::Read(BufferedSource& source)
{
    // Peeking leaves the prefix in place for the first line. A source shorter than the prefix
    // gives a shorter span, which compares unequal and is reported as no age file.
    const std::span<const std::uint8_t> first = source.Peek(VersionPrefix.size());
    if (!std::equal(first.begin(), first.end(), VersionPrefix.begin(), VersionPrefix.end())) {
        throw AgeError(AgeErrorCause::NotAgeFile);
    }
    HeaderLines lines(source);
    const std::string& version = lines.Next();
    if (version != VersionLine) {
        // The prefix was seen above and holds no line feed, so the line is long enough to cut it
        // off. A name such as "v2" is reported as an unsupported version, while "v1" followed by a
        // carriage return is malformed.
        const std::string_view name = Content(version).substr(VersionPrefix.size());
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsVisible)) {
            Malformed();
        }
        throw AgeError(AgeErrorCause::UnsupportedVersion, std::string(name));
    }

    AgeHeader header;
    while (true) {
        const std::string& line = lines.Next();
        if (line.starts_with(StanzaPrefix)) {
            Stanza stanza;
            // The arguments are copied out here, before reading the body overwrites line.
            stanza.arguments = ArgumentsOf(Content(line).substr(StanzaPrefix.size()));
            std::string body;
            // The first line under 64 columns ends the body. A 32-byte body is one line of 43
            // characters; a 48-byte body fills 64 and so must be followed by an empty line.
            for (bool final = false; !final;) {
                const std::string_view bodyLine = Content(lines.Next());
                if (bodyLine.size() > BodyColumns
                    || !std::all_of(bodyLine.begin(), bodyLine.end(), Base64::InAlphabet)) {
                    Malformed();
                }
                body += bodyLine;
                final = bodyLine.size() < BodyColumns;
            }
            std::optional<std::vector<std::uint8_t>> decoded = Base64::Decode(body, Base64::Padding::None);
            if (!decoded) {
                Malformed();
            }
            stanza.body = std::move(*decoded);
            header.stanzas.push_back(std::move(stanza));
        } else if (line.starts_with(MacMark) && !header.stanzas.empty()) {
            const std::string_view rest = Content(line).substr(MacMark.size());
            const std::optional<std::vector<std::uint8_t>> mac
                = rest.starts_with(' ') ? Base64::Decode(rest.substr(1), Base64::Padding::None) : std::nullopt;
            // The size must be checked before the copy below, which would otherwise run past the
            // 32-byte array.
            if (!mac || mac->size() != header.mac.size()) {
                Malformed();
            }
            std::copy(mac->begin(), mac->end(), header.mac.begin());
            // The gathered text ends with the MAC line, which is taken off again but for its mark.
            // With 200 characters in all and a MAC line of 48, the first 155 are kept.
            header.macInput = lines.Text().substr(0, lines.Text().size() - line.size() + MacMark.size());
            return header;
        } else {
            // A MAC line that comes before any stanza ends here too.
            Malformed();
        }
    }
}

std::string AgeHeader::Write(const std::vector<Stanza>& stanzas, const Secret& fileKey)
{
    std::string text(VersionLine);
    for (const Stanza& stanza : stanzas) {
        text += StanzaPrefix;
        for (std::size_t i = 0; i < stanza.arguments.size(); ++i) {
            text += (i == 0 ? "" : " ") + stanza.arguments[i];
        }
        text += '\n';
        const std::string body = Base64::Encode(stanza.body, Base64::Padding::None);
        // Full lines, then one shorter line, empty when the body fills its last line.
        for (std::size_t at = 0;; at += BodyColumns) {
            text += body.substr(at, BodyColumns);
            text += '\n';
            // The loop goes on only when at least 64 characters were left, so at never passes the
            // end of body. For 64 characters the second pass has at equal to the size and writes
            // the empty line.
            if (body.size() - at < BodyColumns) {
                break;
            }
        }
    }
    text += MacMark;
    // Taken while the text ends in the mark, before the space and the MAC are added, to match what
    // Read keeps.
    const std::array<std::uint8_t, 32> mac = MacOf(text, fileKey);
    text += ' ' + Base64::Encode(mac, Base64::Padding::None) + '\n';
    return text;
}

bool AgeHeader::MacMatches(const Secret& fileKey) const
{
    const std::array<std::uint8_t, 32> expected = MacOf(macInput, fileKey);
    return crypto_verify_32(expected.data(), mac.data()) == 0;
}

} // namespace vellora
