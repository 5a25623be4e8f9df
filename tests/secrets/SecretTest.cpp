/*
 * Checks that a secret keeps its bytes through growing, replacing, cloning and moving, and that
 * old bytes are cleared from its buffer. Two tests look beneath the interface: one reads the
 * buffer past the current size, the other asks the kernel how the memory is mapped.
 */
#include "secrets/Secret.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace vellora {
namespace {

// The flags the kernel shows for the mapping that holds the address ("dd": not dumped).
std::string MappingFlagsOf(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        // A mapping starts with a line like "start-end", both in hexadecimal, with the end outside
        // the range. The lines after it describe that mapping, so the result is remembered until
        // the next such line.
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    // Empty means that no mapping held the address, or that it showed no flags.
    return {};
}

TEST(Secret, GrowingKeepsTheBytesTypedSoFar)
{
    Secret secret;
    std::string typed;
    // Long enough to outgrow a small buffer. The last byte, at i = 4999, is 'h' (4999 % 26 = 7),
    // so after the removal the secret must end in 'g'.
    for (int i = 0; i < 5000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        secret.Append(byte);
        typed.push_back(byte);
    }
    EXPECT_EQ(secret.View(), typed);
    secret.RemoveLast();
    typed.pop_back();
    EXPECT_EQ(secret.View(), typed);
    EXPECT_TRUE(secret.EndsWith(typed.back()));
}

TEST(Secret, AssignReplacesShorterAndLongerBytes)
{
    Secret secret("a long first password");
    secret.Assign("short");
    EXPECT_EQ(secret.View(), "short");
    const std::string longer(1000, 'x');
    secret.Assign(longer);
    EXPECT_EQ(secret.View(), longer);
    secret.Assign("");
    EXPECT_TRUE(secret.Empty());
}

TEST(Secret, AssigningFewerBytesWipesTheEarlierOnesInPlace)
{
    const std::string earlier = "a rather long password that filled the buffer";
    Secret secret(earlier);
    const std::uint8_t* buffer = secret.Bytes().data();
    secret.Assign("short");
    // Must hold before the old pointer is read: had the secret moved to another buffer, the
    // pointer could refer to freed memory.
    ASSERT_EQ(secret.Bytes().data(), buffer);
    // Of the 45 earlier bytes, 5 are now "short"; the 40 after them must be zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer) + secret.Size(), earlier.size() - secret.Size()),
        std::string(earlier.size() - secret.Size(), '\0'));
}

TEST(Secret, MovingLeavesOneHolderAndWipingEmpties)
{
    Secret first("password");
    const Secret copy = first.Clone();
    Secret second = std::move(first);
    EXPECT_TRUE(first.Empty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(second, copy);
    // A clone owns separate storage, so wiping one must leave the other whole.
    EXPECT_NE(second.Bytes().data(), copy.Bytes().data());
    second.Wipe();
    EXPECT_TRUE(second.Empty());
    EXPECT_FALSE(second == copy);
}

TEST(Secret, OfSizeIsZeroedAndFilledInPlace)
{
    Secret key = Secret::OfSize(32);
    ASSERT_EQ(key.Size(), 32u);
    for (std::uint8_t byte : key.Bytes()) {
        EXPECT_EQ(byte, 0);
    }
    key.MutableBytes()[31] = 7;
    EXPECT_EQ(key.Bytes()[31], 7);

    // No bytes, as a Bech32 string without data decodes to: empty, and growing from there.
    Secret none = Secret::OfSize(0);
    EXPECT_TRUE(none.Empty());
    none.Append("x");
    EXPECT_EQ(none.View(), "x");
}

TEST(Secret, ItsMemoryIsLeftOutOfCoreDumps)
{
    const Secret secret("kept out of cores");
    const std::string flags = MappingFlagsOf(secret.Bytes().data());
    ASSERT_FALSE(flags.empty()) << "no mapping found for the secret's bytes";
    // The leading space makes this match a whole flag, not the end of another.
    EXPECT_NE(flags.find(" dd"), std::string::npos) << flags;
}

} // namespace
} // namespace vellora
