#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <utility>

namespace vellora {
namespace {

class TerminalTextTest : public ::testing::TestWithParam<std::pair<std::string, std::string>> { };

TEST_P(TerminalTextTest, ShowsControlCharactersAsQuestionMarks)
{
    EXPECT_EQ(ShownOnTerminal(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Names, TerminalTextTest,
    ::testing::Values(std::pair<std::string, std::string> { "/tmp/plain 名前.txt", "/tmp/plain 名前.txt" },
        // Clears the screen, then sets the window title.
        std::pair<std::string, std::string> { "/tmp/\x1b[2J\x1b]0;owned\x07.txt", "/tmp/?[2J?]0;owned?.txt" },
        std::pair<std::string, std::string> { "a\nb\rc\td\x7f", "a?b?c?d?" },
        // U+009B is the one-character control sequence introducer.
        std::pair<std::string, std::string> { "x\xc2\x9b"
                                              "2Jy\xc2\xa0z",
            "x?2Jy\xc2\xa0z" },
        std::pair<std::string, std::string> { std::string("nul\0end", 7), "nul?end" },
        // A lone lead byte at the end is kept as it is.
        std::pair<std::string, std::string> { "end\xc2", "end\xc2" }));

} // namespace
} // namespace vellora
