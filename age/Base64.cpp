/*
 * Converts between bytes and base64 text, three bytes to four characters. Encode sizes its text
 * with EncodedLength and looks characters up in Alphabet; Decode and InAlphabet go the other way
 * through Values, a table built from Alphabet at compile time. Decode is strict and returns
 * nothing at the first breach, never a partial result.
 */
#include "age/Base64.h"

#include <array>

namespace vellora {
namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int NotInAlphabet = -1;

constexpr std::array<int, 256> MakeValues()
{
    std::array<int, 256> values {};
    values.fill(NotInAlphabet);
    for (std::size_t i = 0; i < Alphabet.size(); ++i) {
        values[static_cast<unsigned char>(Alphabet[i])] = static_cast<int>(i);
    }
    return values;
}
constexpr std::array<int, 256> Values = MakeValues();

// The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
int ValueOf(char character)
{
    return Values[static_cast<unsigned char>(character)];
}

} // namespace

bool Base64::InAlphabet(char character)
{
    return ValueOf(character) != NotInAlphabet;
}

std::size_t Base64::EncodedLength(std::size_t count, Padding padding)
{
    if (padding == Padding::Required) {
        return (count + 2) / 3 * 4;
    }
    // One byte left over takes two characters and two bytes take three: 4 bytes give 4 + 2 = 6
    // here, and 8 with padding.
    return count / 3 * 4 + (count % 3 == 0 ? 0 : count % 3 + 1);
}

std::string Base64::Encode(std::span<const std::uint8_t> bytes, Padding padding)
{
    std::string text;
    text.reserve(EncodedLength(bytes.size(), padding));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group
            = std::uint32_t { bytes[i] } << 16 | std::uint32_t { bytes[i + 1] } << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            text.push_back(Alphabet[group >> shift & 0x3F]);
        }
    }
    const std::size_t left = bytes.size() - i;
    // The missing low bytes count as zero, which gives the zero spare bits that Decode insists on.
    // One byte left ends in two padding characters, two bytes in one.
    if (left > 0) {
        std::uint32_t group = std::uint32_t { bytes[i] } << 16;
        if (left == 2) {
            group |= std::uint32_t { bytes[i + 1] } << 8;
        }
        text.push_back(Alphabet[group >> 18 & 0x3F]);
        text.push_back(Alphabet[group >> 12 & 0x3F]);
        if (left == 2) {
            text.push_back(Alphabet[group >> 6 & 0x3F]);
        }
        if (padding == Padding::Required) {
            text.append(3 - left, '=');
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text, Padding padding)
{
    if (padding == Padding::Required) {
        if (text.size() % 4 != 0) {
            return std::nullopt;
        }
        // At most two padding characters, and only at the end.
        std::size_t padded = 0;
        // A third padding character stays in the text and fails the alphabet lookup below, as does
        // one in the middle.
        while (padded < 2 && padded < text.size() && text[text.size() - 1 - padded] == '=') {
            ++padded;
        }
        text.remove_suffix(padded);
    }
    // A lone last character carries six bits, too few for a byte. Only unpadded text can get here
    // with one.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char character : text) {
        const int value = ValueOf(character);
        if (value == NotInAlphabet) {
            return std::nullopt;
        }
        // At most 12 bits are ever waiting, so the mask drops only bits already put out as bytes.
        bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
        }
    }
    // Canonical: the bits of the last character that make no byte are zero.
    if ((bits & ((1U << bitCount) - 1)) != 0) {
        // "QQ" gives 0x41 with four zero bits over; "QR" would give the same byte but leaves 0001,
        // so it is refused.
        return std::nullopt;
    }
    return bytes;
}

} // namespace vellora
