/*
 * Turns bytes arriving in pieces of any size into armor text. The constructor puts out the BEGIN
 * line at once, Write encodes full lines and keeps the remainder in pending, and Finish encodes
 * that remainder and closes the text. The owner calls Finish once, after the last Write.
 */
#include "age/ArmorWriter.h"

#include "age/ArmorReader.h"
#include "age/Base64.h"

#include <string>
#include <string_view>

namespace vellora {
namespace {

// The bytes of one full line of 64 characters.
constexpr std::size_t LineBytes = 48;

void WriteText(ByteSink& sink, std::string_view text)
{
    sink.Write({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
}

} // namespace

ArmorWriter::ArmorWriter(ByteSink& output)
    : sink(output)
{
    WriteText(sink, std::string(ArmorReader::BeginLine) + '\n');
}

void ArmorWriter::WriteLine(std::span<const std::uint8_t> bytes)
{
    WriteText(sink, Base64::Encode(bytes, Base64::Padding::Required) + '\n');
}

void ArmorWriter::Write(std::span<const std::uint8_t> data)
{
    // A line begun earlier is filled first: 40 bytes pending and 20 new ones make a line with 8 of
    // them, and 12 go on below.
    if (!pending.empty()) {
        const std::size_t take = std::min(LineBytes - pending.size(), data.size());
        pending.insert(pending.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
        data = data.subspan(take);
        if (pending.size() < LineBytes) {
            return;
        }
        WriteLine(pending);
        pending.clear();
    }
    std::string lines;
    for (; data.size() >= LineBytes; data = data.subspan(LineBytes)) {
        lines += Base64::Encode(data.first(LineBytes), Base64::Padding::Required) + '\n';
    }
    WriteText(sink, lines);
    // Fewer than 48 bytes are left here, so pending never holds a full line between calls.
    pending.assign(data.begin(), data.end());
}

void ArmorWriter::Finish()
{
    if (!pending.empty()) {
        WriteLine(pending);
        pending.clear();
    }
    WriteText(sink, std::string(ArmorReader::EndLine) + '\n');
}

} // namespace vellora
