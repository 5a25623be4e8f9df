/*
 * Scrambles clipboard bytes with a password and writes them as hexadecimal, and reverses both
 * steps. Encrypting scrambles first and encodes afterwards; decrypting decodes first, so its size
 * limit counts decoded bytes rather than digits. Both directions share one helper, which differs
 * only in the block operation it is given and starts a new random stream on each call.
 */
#include "clipboard/HexText.h"

#include "cipher/BlockScrambler.h"
#include "cipher/KeyDerivation.h"
#include "cipher/RandomStream.h"
#include "texts/UserTexts.h"

#include <cstdint>

namespace vellora {
namespace {

static_assert(MaxClipboardTextBytes == MaxBlockSize, "the whole clipboard text is one engine block");

constexpr std::size_t BytesPerLine = 32;

// Takes 0 to 15; 10 + 0x37 is 0x41, the letter A.
char DigitOf(unsigned value)
{
    return static_cast<char>(value < 10 ? value + 0x30 : value + 0x37);
}

bool IsHighDigit(unsigned char character)
{
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
}

// 0-9 give their value and every other byte the low four bits of itself minus 7, which is A-F's
// value. The low digit of a pair is taken unchecked, so a-f read as A-F there and the NUL after
// the text reads as 9.
unsigned DigitValue(unsigned char character)
{
    if (character >= '0' && character <= '9') {
        return character - 0x30u;
    }
    // 'A' is 0x41, less 7 is 0x3A, whose low four bits are 10; 'a' gives 0x5A and so 10 too.
    return static_cast<std::uint8_t>(character - 7u) & 0x0Fu;
}

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

std::span<std::uint8_t> AsBytes(std::string& text)
{
    return { reinterpret_cast<std::uint8_t*>(text.data()), text.size() };
}

using BlockOperation = void (*)(RandomStream&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

// The whole text is one block, its draws starting right after the password fold.
std::string ConvertOneBlock(
    BlockOperation operation, std::string_view input, std::string_view password, std::uint32_t seed)
{
    if (input.size() > MaxClipboardTextBytes) {
        throw ClipboardTextTooLong();
    }
    // Empty input gives empty output without deriving a key.
    if (input.empty()) {
        return {};
    }
    RandomStream stream;
    // The operation draws from the state this leaves in the stream, so it has to come first.
    DeriveKeyState(stream, seed, password);
    std::string output(input.size(), '\0');
    operation(stream, AsBytes(input), AsBytes(output));
    return output;
}

} // namespace

ClipboardTextTooLong::ClipboardTextTooLong()
    : std::length_error(std::string(UserTexts::ClipboardTextTooLong))
{
}

std::string EncodeHexText(std::string_view bytes)
{
    std::string text;
    // Two digits per byte and two more characters per full line: 64 bytes take 128 + 4.
    text.reserve(2 * bytes.size() + 2 * (bytes.size() / BytesPerLine));
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        text += DigitOf(byte >> 4);
        text += DigitOf(byte & 0x0Fu);
        // A full last line gets its line break too, so 32 bytes end in CR LF while 31 have none.
        if ((k + 1) % BytesPerLine == 0) {
            text += "\r\n";
        }
    }
    return text;
}

std::string DecodeHexText(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        // Skipping happens only before a high digit. In "a1B2" the 'a' is passed over, "1B" gives
        // 0x1B, and the lone '2' pairs with the assumed NUL to give 0x29.
        while (i < text.size() && !IsHighDigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        const auto high = static_cast<unsigned char>(text[i]);
        const unsigned char low = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : '\0';
        bytes += static_cast<char>(DigitValue(high) * 16 + DigitValue(low));
        // After a lone last digit this lands one past the size, which the loop's less-than test
        // allows for.
        i += 2;
    }
    return bytes;
}

std::string EncryptClipboardText(std::string_view plain, std::string_view password, std::uint32_t seed)
{
    return EncodeHexText(ConvertOneBlock(ScrambleBlock, plain, password, seed));
}

std::string DecryptClipboardText(std::string_view text, std::string_view password, std::uint32_t seed)
{
    return ConvertOneBlock(UnscrambleBlock, DecodeHexText(text), password, seed);
}

} // namespace vellora
