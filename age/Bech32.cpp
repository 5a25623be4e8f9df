#include "age/Bech32.h"

#include <algorithm>
#include <array>

namespace vellora {
namespace {

constexpr std::string_view Charset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::size_t ChecksumLength = 6;

std::uint32_t PolyMod(std::span<const std::uint8_t> words)
{
    constexpr std::array<std::uint32_t, 5> Generator { 0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3 };
    std::uint32_t check = 1;
    for (const std::uint8_t word : words) {
        const std::uint32_t top = check >> 25;
        check = (check & 0x1ffffff) << 5 ^ word;
        for (std::size_t i = 0; i < Generator.size(); ++i) {
            if ((top >> i & 1) != 0) {
                check ^= Generator[i];
            }
        }
    }
    return check;
}

// The human part expanded as the checksum covers it, then the words, then room for a checksum
// when one is to be made. In a Secret, since the words are an identity's.
Secret ChecksumInput(std::string_view humanPart, std::span<const std::uint8_t> words, std::size_t room)
{
    Secret input = Secret::OfSize(humanPart.size() * 2 + 1 + words.size() + room);
    std::span<std::uint8_t> out = input.MutableBytes();
    std::size_t at = 0;
    for (const char c : humanPart) {
        out[at++] = static_cast<std::uint8_t>(static_cast<unsigned char>(c) >> 5);
    }
    out[at++] = 0;
    for (const char c : humanPart) {
        out[at++] = static_cast<std::uint8_t>(static_cast<unsigned char>(c) & 31);
    }
    std::copy(words.begin(), words.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return input;
}

struct Regrouped {
    std::size_t count;
    // The bits left over at the end, fewer than a whole value of the input.
    int spareCount;
    std::uint32_t spareBits;
};

// Regroups values of fromBits bits into values of toBits bits, most significant bits first.
Regrouped Regroup(std::span<const std::uint8_t> in, int fromBits, int toBits, std::span<std::uint8_t> out)
{
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t count = 0;
    for (const std::uint8_t value : in) {
        bits = (bits << fromBits | value) & 0xFFF;
        bitCount += fromBits;
        while (bitCount >= toBits) {
            bitCount -= toBits;
            out[count++] = static_cast<std::uint8_t>(bits >> bitCount & ((1U << toBits) - 1));
        }
    }
    return { count, bitCount, bits & ((1U << bitCount) - 1) };
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Secret Bech32::Encode(std::string_view humanPart, std::span<const std::uint8_t> data)
{
    // The words live in a Secret too: they are the identity, five bits at a time.
    Secret words = Secret::OfSize((data.size() * 8 + 4) / 5 + ChecksumLength);
    const Regrouped regrouped = Regroup(data, 8, 5, words.MutableBytes());
    std::size_t count = regrouped.count;
    if (regrouped.spareCount > 0) {
        words.MutableBytes()[count++] = static_cast<std::uint8_t>(regrouped.spareBits << (5 - regrouped.spareCount));
    }
    const Secret input = ChecksumInput(humanPart, words.Bytes().first(count), ChecksumLength);
    const std::uint32_t checksum = PolyMod(input.Bytes()) ^ 1;
    for (std::size_t i = 0; i < ChecksumLength; ++i) {
        words.MutableBytes()[count++] = static_cast<std::uint8_t>(checksum >> (5 * (5 - i)) & 31);
    }

    Secret text;
    for (const char c : humanPart) {
        text.Append(Lower(c));
    }
    text.Append('1');
    for (const std::uint8_t word : words.Bytes()) {
        text.Append(Charset[word]);
    }
    return text;
}

std::optional<Bech32::Decoded> Bech32::Decode(std::string_view text, std::size_t maxLength)
{
    if (text.size() > maxLength) {
        return std::nullopt;
    }
    bool lower = false;
    bool upper = false;
    for (const char c : text) {
        if (c < 33 || c > 126) {
            return std::nullopt;
        }
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    const std::size_t separator = text.rfind('1');
    if ((lower && upper) || separator == std::string_view::npos || separator == 0
        || text.size() - separator - 1 < ChecksumLength) {
        return std::nullopt;
    }
    Decoded decoded;
    for (const char c : text.substr(0, separator)) {
        decoded.humanPart.push_back(Lower(c));
    }
    Secret words = Secret::OfSize(text.size() - separator - 1);
    for (std::size_t i = 0; i < words.Size(); ++i) {
        const std::size_t value = Charset.find(Lower(text[separator + 1 + i]));
        if (value == std::string_view::npos) {
            return std::nullopt;
        }
        words.MutableBytes()[i] = static_cast<std::uint8_t>(value);
    }
    if (PolyMod(ChecksumInput(decoded.humanPart, words.Bytes(), 0).Bytes()) != 1) {
        return std::nullopt;
    }

    const std::span<const std::uint8_t> dataWords = words.Bytes().first(words.Size() - ChecksumLength);
    decoded.data = Secret::OfSize(dataWords.size() * 5 / 8);
    const Regrouped regrouped = Regroup(dataWords, 5, 8, decoded.data.MutableBytes());
    // A whole word left over, or bits that are not zero, would give one key two spellings.
    if (regrouped.spareCount >= 5 || regrouped.spareBits != 0) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace vellora
