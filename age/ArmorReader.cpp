/*
 * Strips the armor from an age file and gives out the decoded bytes, one line at a time as they
 * are asked for. The first Read takes the BEGIN line, whose line end all later lines must share;
 * after that a new line is decoded whenever the last one is used up, until the END line. Any
 * departure from the layout raises ArmorMalformed.
 */
#include "age/ArmorReader.h"

#include "age/AgeError.h"
#include "age/Base64.h"

#include <algorithm>
#include <cstring>

namespace vellora {
namespace {

constexpr std::size_t LineColumns = 64;
// Room for the longest line and its CRLF, and for one more character to see it is too long.
constexpr std::size_t MaxLineLength = LineColumns + 3;

[[noreturn]] void Malformed()
{
    throw AgeError(AgeErrorCause::ArmorMalformed);
}

bool IsWhitespace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads past the whitespace ahead; returns whether the source ended there.
bool SkipWhitespace(BufferedSource& source)
{
    while (true) {
        const std::span<const std::uint8_t> ahead = source.Peek(4096);
        if (ahead.empty()) {
            return true;
        }
        // Only the whitespace is consumed, so the first other byte is still there for the next
        // line read.
        const std::size_t count
            = static_cast<std::size_t>(std::find_if_not(ahead.begin(), ahead.end(), IsWhitespace) - ahead.begin());
        const bool more = count < ahead.size();
        std::vector<std::uint8_t> skipped(count);
        source.Read(skipped);
        if (more) {
            return false;
        }
    }
}

} // namespace

ArmorReader::ArmorReader(BufferedSource& armored)
    : source(armored)
{
}

void ArmorReader::ReadBegin()
{
    SkipWhitespace(source);
    const bool complete = source.ReadLine(line, MaxLineLength);
    if (!complete || !line.starts_with(BeginLine)) {
        Malformed();
    }
    lineEnd = line.substr(BeginLine.size());
    if (lineEnd != "\n" && lineEnd != "\r\n") {
        Malformed();
    }
    begun = true;
}

void ArmorReader::ReadLine()
{
    const bool complete = source.ReadLine(line, MaxLineLength);
    if (line.starts_with(EndLine)) {
        // The END line's own line end may be missing at the end of the file.
        const std::string_view after = std::string_view(line).substr(EndLine.size());
        // A complete END line must have the BEGIN line's line end, an incomplete one nothing at
        // all after its mark, and only whitespace may follow.
        if ((complete && after != lineEnd) || (!complete && !after.empty()) || !SkipWhitespace(source)) {
            Malformed();
        }
        ended = true;
        return;
    }
    // Once a short or padded line has been read, only the END line may come next.
    if (!complete || lastLineRead || !line.ends_with(lineEnd)) {
        Malformed();
    }
    const std::string_view text = std::string_view(line).substr(0, line.size() - lineEnd.size());
    std::optional<std::vector<std::uint8_t>> bytes
        = text.size() <= LineColumns ? Base64::Decode(text, Base64::Padding::Required) : std::nullopt;
    if (text.empty() || !bytes) {
        Malformed();
    }
    // A full line without padding holds 48 bytes and may be followed by more; padding ends the
    // data even in a line of 64 columns.
    lastLineRead = text.size() < LineColumns || text.back() == '=';
    decoded = std::move(*bytes);
    decodedAt = 0;
}

// Returns less than asked for only at the end of the armor. Lines of 48 bytes fill a buffer of 100
// as 48, 48 and 4, the other 44 waiting for the next call. The END line is looked at only when a
// caller asks for more than the decoded data holds.
std::size_t ArmorReader::Read(std::span<std::uint8_t> buffer)
{
    if (!begun) {
        ReadBegin();
    }
    std::size_t done = 0;
    while (done < buffer.size()) {
        if (decodedAt == decoded.size()) {
            if (ended) {
                break;
            }
            ReadLine();
            continue;
        }
        const std::size_t count = std::min(buffer.size() - done, decoded.size() - decodedAt);
        std::memcpy(buffer.data() + done, decoded.data() + decodedAt, count);
        done += count;
        decodedAt += count;
    }
    return done;
}

} // namespace vellora
