/*
 * Checks DeriveHkdfSha256 against published outputs. Each case carries the input key, salt, info
 * and wanted length, and the derived secret is turned into hex to be compared with the expected
 * text.
 */
#include "age/Hkdf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace vellora {
namespace {

// Gives count bytes that rise by one from first. Run(0xb0, 80) ends exactly at 0xff, so none of
// the cases wraps around.
std::vector<std::uint8_t> Run(std::uint8_t first, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Writes the high half of each byte first, in lowercase, as outputKey is written: 0x0b gives "0b".
std::string HexOf(const Secret& secret)
{
    std::string hex;
    for (const std::uint8_t byte : secret.Bytes()) {
        constexpr std::string_view Digits = "0123456789abcdef";
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

struct HkdfCase {
    const char* name;
    std::vector<std::uint8_t> inputKey;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> info;
    std::size_t length;
    std::string outputKey;
};

class Hkdf : public ::testing::TestWithParam<HkdfCase> { };

// RFC 5869, appendix A, test cases 1 to 3 (SHA-256): the basic case, long inputs and outputs
// over several hash blocks, and the empty salt and info that the age format's header key uses.
TEST_P(Hkdf, GivesTheRfcOutput)
{
    const HkdfCase& test = GetParam();
    // The info is passed as text, so its bytes are copied over unchanged.
    const std::string info(test.info.begin(), test.info.end());
    EXPECT_EQ(HexOf(DeriveHkdfSha256(test.inputKey, test.salt, info, test.length)), test.outputKey);
}

// With 32 bytes to a hash block, 42 bytes take two blocks and 82 take three, the last one cut
// short.
INSTANTIATE_TEST_SUITE_P(Rfc5869, Hkdf,
    ::testing::Values(HkdfCase { "Basic", std::vector<std::uint8_t>(22, 0x0b), Run(0x00, 13), Run(0xf0, 10), 42,
                          "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865" },
        HkdfCase { "LongInputs", Run(0x00, 80), Run(0x60, 80), Run(0xb0, 80), 82,
            "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09d"
            "a3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87" },
        HkdfCase { "EmptySaltAndInfo", std::vector<std::uint8_t>(22, 0x0b), {}, {}, 42,
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8" }),
    [](const ::testing::TestParamInfo<HkdfCase>& test) { return test.param.name; });

} // namespace
} // namespace vellora
