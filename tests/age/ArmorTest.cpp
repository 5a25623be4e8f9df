#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/ArmorWriter.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vellora {
namespace {

std::string Armored(const std::vector<std::uint8_t>& bytes)
{
    MemorySink sink;
    ArmorWriter writer(sink);
    // In uneven pieces, so that lines are made across writes.
    for (std::size_t at = 0; at < bytes.size(); at += 31) {
        writer.Write(std::span(bytes).subspan(at, std::min<std::size_t>(31, bytes.size() - at)));
    }
    writer.Finish();
    return sink.Text();
}

std::vector<std::uint8_t> Dearmored(const std::string& text)
{
    MemorySource source(text);
    BufferedSource buffered(source);
    ArmorReader reader(buffered);
    std::vector<std::uint8_t> bytes(text.size());
    bytes.resize(reader.Read(bytes));
    return bytes;
}

// Every size up to three lines and a half: lines of 64 characters, one shorter or full last line,
// padded, the END line last; read back to the same bytes, with LF or CRLF.
TEST(Armor, WrittenStrictlyAndReadBack)
{
    for (std::size_t size = 0; size <= 170; ++size) {
        const std::vector<std::uint8_t> bytes = test::PatternBytes(size, static_cast<std::uint32_t>(size));
        const std::string text = Armored(bytes);
        std::istringstream lines(text);
        std::vector<std::string> all;
        for (std::string line; std::getline(lines, line);) {
            all.push_back(line);
        }
        ASSERT_GE(all.size(), 2U);
        EXPECT_EQ(all.front(), ArmorReader::BeginLine);
        EXPECT_EQ(all.back(), ArmorReader::EndLine);
        EXPECT_EQ(all.size(), 2 + (size + 47) / 48) << size;
        for (std::size_t i = 1; i + 1 < all.size(); ++i) {
            EXPECT_EQ(all[i].size(), i + 2 < all.size() ? 64U : ((size % 48 == 0 ? 48 : size % 48) + 2) / 3 * 4)
                << size;
        }
        EXPECT_TRUE(text.ends_with("-----\n"));
        EXPECT_EQ(Dearmored(text), bytes) << size;

        std::string crlf;
        for (const char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_EQ(Dearmored(crlf), bytes) << size;
    }
}

class ArmorRefused : public ::testing::TestWithParam<std::string> { };

TEST_P(ArmorRefused, AsMalformed)
{
    try {
        Dearmored(GetParam());
        FAIL() << "accepted";
    } catch (const AgeError& error) {
        EXPECT_EQ(error.cause(), AgeErrorCause::ArmorMalformed);
    }
}

// Beyond the vectors: line ends that change half way, an END line with more on it, a line of 65.
INSTANTIATE_TEST_SUITE_P(Cases, ArmorRefused,
    ::testing::Values("-----BEGIN AGE ENCRYPTED FILE-----\r\nAAAA\n-----END AGE ENCRYPTED FILE-----\n",
        "-----BEGIN AGE ENCRYPTED FILE-----\nAAAA\r\n-----END AGE ENCRYPTED FILE-----\r\n",
        "-----BEGIN AGE ENCRYPTED FILE-----\nAAAA\n-----END AGE ENCRYPTED FILE----- \n",
        "-----BEGIN AGE ENCRYPTED FILE-----\nAAAA\n-----END AGE ENCRYPTED FILE-----\nx",
        "-----BEGIN AGE ENCRYPTED FILE-----\n" + std::string(64, 'A') + "A===\n" + "-----END AGE ENCRYPTED FILE-----\n",
        "-----BEGIN AGE ENCRYPTED FILE-----\nAAAA\nAAAA\n-----END AGE ENCRYPTED FILE-----\n",
        "-----BEGIN AGE ENCRYPTED FILE-----\nAAAA\n", "-----BEGIN AGE ENCRYPTED FILE-----", ""));

} // namespace
} // namespace vellora
