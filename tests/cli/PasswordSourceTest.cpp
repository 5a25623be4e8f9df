#include "cli/PasswordSource.h"
#include "cli/CliFailure.h"
#include "cli/LineReader.h"

#include "tests/support/FileTestSupport.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vellora {
namespace {

struct FileLineCase {
    std::string name;
    std::string content;
    std::string password; // code page 932 bytes
};

// Options that take the password from a file "pw" in the folder, holding the content.
CliOptions WithPasswordFile(const test::TemporaryFolder& folder, const std::string& content)
{
    test::WriteBytes(folder / "pw", { content.begin(), content.end() });
    CliOptions options;
    options.passwordFile = folder / "pw";
    return options;
}

class PasswordFile : public testing::TestWithParam<FileLineCase> { };

TEST_P(PasswordFile, GivesItsFirstLineInCodePage932)
{
    const test::TemporaryFolder folder;
    const CliOptions options = WithPasswordFile(folder, GetParam().content);
    EXPECT_EQ(PasswordSource(options).Read(true).View(), GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(Contents, PasswordFile,
    testing::Values(FileLineCase { "Newline", "secret\nsecond line\n", "secret" },
        FileLineCase { "CarriageReturnNewline", "secret\r\nsecond line\r\n", "secret" },
        FileLineCase { "NoLineEnding", "secret", "secret" },
        FileLineCase { "LoneCarriageReturnKept", "sec\rret\n", "sec\rret" },
        FileLineCase { "TrailingCarriageReturnAtEndKept", "secret\r", "secret\r" },
        FileLineCase { "SpacesKept", " se cret \n", " se cret " },
        // An empty line is the empty password, given on purpose.
        FileLineCase { "EmptyFirstLine", "\nsecret\n", "" },
        FileLineCase { "NulAfterTheLine", std::string("secret\n\0\n", 9), "secret" },
        // パス in code page 932, and half-width katakana as single bytes.
        FileLineCase { "Japanese", "パス\n", "\x83\x70\x83\x58" },
        FileLineCase { "HalfWidthKatakana", "ｶﾅ\n", "\xB6\xC5" },
        FileLineCase { "LongestLine", std::string(MaxLineLength, 'k') + "\r\nrest", std::string(MaxLineLength, 'k') },
        // Grows the line and the converted password through several blocks of guarded memory.
        FileLineCase {
            "LongJapaneseLine", test::Repeated("パス", 600) + "\n", test::Repeated("\x83\x70\x83\x58", 600) }),
    [](const testing::TestParamInfo<FileLineCase>& caseInfo) { return caseInfo.param.name; });

int ExitStatusOfRead(const CliOptions& options, std::string& message)
{
    try {
        PasswordSource(options).Read(false);
    } catch (const CliFailure& failure) {
        message = failure.what();
        return failure.exitStatus();
    }
    return ExitSuccess;
}

// An input without a bound, or a first line beyond it, is refused once the bound is passed,
// instead of being read for ever.
TEST(PasswordSource, RefusesAFirstLineOverTheBound)
{
    const test::TemporaryFolder folder;
    const std::string tooLong = std::string(MaxLineLength + 1, 'k') + "\n";
    const std::string expected
        = FillText(UserTexts::PasswordLineTooLong, { folder / "pw", std::to_string(MaxLineLength) });
    std::string message;
    EXPECT_EQ(ExitStatusOfRead(WithPasswordFile(folder, tooLong), message), ExitUsage);
    EXPECT_EQ(message, expected);
    EXPECT_EQ(ExitStatusOfRead(WithPasswordFile(folder, std::string(MaxLineLength + 1, 'k')), message), ExitUsage);

    CliOptions endless;
    endless.passwordFile = "/dev/zero";
    EXPECT_EQ(ExitStatusOfRead(endless, message), ExitUsage);
    EXPECT_EQ(message, FillText(UserTexts::PasswordLineTooLong, { "/dev/zero", std::to_string(MaxLineLength) }));
}

TEST(PasswordSource, RefusesAPasswordThatCodePage932CannotHold)
{
    const test::TemporaryFolder folder;
    const std::string path = folder / "pw";
    const std::string emoji = "key\xF0\x9F\x94\x91\n";
    test::WriteBytes(path, { emoji.begin(), emoji.end() });
    CliOptions options;
    options.passwordFile = path;
    std::string message;
    EXPECT_EQ(ExitStatusOfRead(options, message), ExitUsage);
    EXPECT_EQ(message, UserTexts::PasswordCodePage932Refusal);
}

struct RefusedFileCase {
    std::string name;
    std::string content;
    std::string_view message;
};

class RefusedPasswordFile : public testing::TestWithParam<RefusedFileCase> { };

// An empty file is no line at all, likely a file that was never written; a NUL is a byte that no
// password field can give, so the window could never open what it encrypts.
TEST_P(RefusedPasswordFile, IsBadUsageNamingTheFileNotThePassword)
{
    const test::TemporaryFolder folder;
    std::string message;
    EXPECT_EQ(ExitStatusOfRead(WithPasswordFile(folder, GetParam().content), message), ExitUsage);
    EXPECT_EQ(message, FillText(GetParam().message, { folder / "pw" }));
}

INSTANTIATE_TEST_SUITE_P(Contents, RefusedPasswordFile,
    testing::Values(RefusedFileCase { "EmptyFile", "", UserTexts::PasswordSourceEmpty },
        RefusedFileCase { "NulInTheLine", std::string("sec\0ret\n", 8), UserTexts::PasswordHasNul },
        RefusedFileCase { "NulWithoutLineEnding", std::string("secret\0", 7), UserTexts::PasswordHasNul }),
    [](const testing::TestParamInfo<RefusedFileCase>& caseInfo) { return caseInfo.param.name; });

TEST(PasswordSource, ReportsAnUnreadableFileWithTheFileErrorText)
{
    const test::TemporaryFolder folder;
    CliOptions options;
    std::string message;

    options.passwordFile = folder / "missing";
    EXPECT_EQ(ExitStatusOfRead(options, message), ExitUsage);
    EXPECT_EQ(message,
        FillText(UserTexts::PasswordUnreadable, { FillText(UserTexts::FileErrorNotFound, { folder / "missing" }) }));

    // A folder opens but cannot be read.
    options.passwordFile = folder.Path();
    EXPECT_EQ(ExitStatusOfRead(options, message), ExitUsage);
    EXPECT_NE(message.find(folder.Path()), std::string::npos) << message;
}

TEST(PasswordSource, TakesOnlyTheFirstLineFromADescriptor)
{
    std::array<int, 2> ends {};
    ASSERT_EQ(pipe(ends.data()), 0);
    const std::string data = "first\r\nthe text that follows\n";
    ASSERT_EQ(write(ends[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(ends[1]);
    CliOptions options;
    options.passwordFd = ends[0];

    EXPECT_EQ(PasswordSource(options).Read(true).View(), "first");
    // What follows the line is left for the next reader (clip commands share standard input).
    Secret rest;
    EXPECT_TRUE(ReadFirstLine(ends[0], rest));
    EXPECT_EQ(rest.View(), "the text that follows");
    close(ends[0]);
}

TEST(PasswordSource, ReportsADescriptorThatIsNotOpen)
{
    const int closed = open("/dev/null", O_RDONLY);
    close(closed);
    CliOptions options;
    options.passwordFd = closed;
    std::string message;
    EXPECT_EQ(ExitStatusOfRead(options, message), ExitUsage);
    EXPECT_NE(message.find("--password-fd " + std::to_string(closed)), std::string::npos) << message;
}

TEST(LineReader, TellsAnInputThatEndsBeforeItsFirstByte)
{
    std::array<int, 2> ends {};
    ASSERT_EQ(pipe(ends.data()), 0);
    ASSERT_EQ(write(ends[1], "\n", 1), 1);
    close(ends[1]);
    Secret line;
    EXPECT_TRUE(ReadFirstLine(ends[0], line)) << "an empty line is a line";
    EXPECT_EQ(line.View(), "");
    EXPECT_FALSE(ReadFirstLine(ends[0], line)) << "the end of the input is none";
    close(ends[0]);
}

} // namespace
} // namespace vellora
