/*
 * Create and Check both obtain their mask from CheckMask, so writer and reader take the same steps
 * on the caller's stream: key state from header seed and password, then one draw. Create stores
 * each constant letter XORed with that mask, and Check undoes the XOR and compares. Serialize and
 * Parse only convert between the fields and the six bytes, without touching a stream.
 */
#include "files/format/CipherFileHeader.h"

#include "cipher/KeyDerivation.h"

namespace vellora {
namespace {

// The check draw's low byte, which masks both check bytes.
std::uint8_t CheckMask(RandomStream& stream, std::uint32_t headerSeed, std::string_view password)
{
    DeriveKeyState(stream, headerSeed, password);
    // This draw is consumed from the stream, so dropping it or adding another on one side only
    // would shift every later draw there.
    return static_cast<std::uint8_t>(stream.Next() & 0xFFu);
}

} // namespace

CipherFileHeader CipherFileHeader::Create(RandomStream& stream, std::string_view password, int localSeconds)
{
    stream.Seed(static_cast<std::uint32_t>(localSeconds));
    CipherFileHeader header;
    header.headerSeed = stream.Next();
    const std::uint8_t mask = CheckMask(stream, header.headerSeed, password);
    header.checkBytes
        = { static_cast<std::uint8_t>(CheckConstant[0] ^ mask), static_cast<std::uint8_t>(CheckConstant[1] ^ mask) };
    return header;
}

bool CipherFileHeader::Check(RandomStream& stream, std::string_view password) const
{
    const std::uint8_t mask = CheckMask(stream, headerSeed, password);
    // XOR with the same mask restores the letter: 'V' is 0x56, a mask of 0x0F stores 0x59, and
    // 0x59 ^ 0x0F is 0x56 again.
    return (checkBytes[0] ^ mask) == CheckConstant[0] && (checkBytes[1] ^ mask) == CheckConstant[1];
}

std::array<std::uint8_t, CipherFileHeader::Size> CipherFileHeader::Serialize() const
{
    return { static_cast<std::uint8_t>(headerSeed), static_cast<std::uint8_t>(headerSeed >> 8),
        static_cast<std::uint8_t>(headerSeed >> 16), static_cast<std::uint8_t>(headerSeed >> 24), checkBytes[0],
        checkBytes[1] };
}

CipherFileHeader CipherFileHeader::Parse(std::span<const std::uint8_t, Size> bytes)
{
    CipherFileHeader header;
    header.headerSeed = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    header.checkBytes = { bytes[4], bytes[5] };
    return header;
}

} // namespace vellora
