/*
 * Checks the reading and writing of settings against real files below a temporary folder. The
 * fixture points XDG_CONFIG_HOME there before a test body runs and puts the old value back
 * afterwards, so the settings classes, which are given no path, find the test's file. Tests lay
 * down raw text, call the classes, and compare the file's bytes or the loaded values. The
 * environment belongs to the whole process, so two of these tests must not run at once in one
 * process.
 */
#include "clipboard/SettingsFile.h"
#include "clipboard/AgeFormatSetting.h"
#include "clipboard/ClipboardClearSetting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

namespace fs = std::filesystem;

// A configuration home of its own, removed afterwards.
class SettingsFileTest : public testing::Test {
protected:
    // The process id keeps test programs that run side by side apart. Tests within one program
    // share the path, so each relies on the one before it having removed the folder. Nothing is
    // created here, which lets a test start with no file.
    SettingsFileTest()
        : folder(fs::temp_directory_path() / ("vellora-settings-" + std::to_string(getpid())))
    {
        // Copied before setenv, which may overwrite the text that getenv points to.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            previous = old;
        }
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~SettingsFileTest() override
    {
        fs::remove_all(folder);
        // Empty stands for a variable that was unset or set to nothing; the XDG rules treat both
        // alike.
        if (previous.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
        }
    }

    fs::path File() const { return folder / "Vellora" / "vellora.conf"; }

    void WriteSettings(const std::string& contents) const
    {
        fs::create_directories(File().parent_path());
        // Truncates what was there, so a test can write several contents in turn. The temporary
        // stream closes at the end of the statement, which puts the bytes in the file before the
        // next call reads it.
        std::ofstream(File(), std::ios::binary) << contents;
    }

    std::string ReadSettings() const
    {
        std::ifstream file(File(), std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    fs::path folder;
    std::string previous;
};

struct WriteCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const WriteCase& writeCase, std::ostream* out)
{
    *out << writeCase.name;
}

class SettingsWriteTest : public SettingsFileTest, public testing::WithParamInterface<WriteCase> { };

TEST_P(SettingsWriteTest, SetsTheKeyAndKeepsEveryOtherLine)
{
    if (!GetParam().before.empty()) {
        WriteSettings(GetParam().before);
    }
    ASSERT_EQ(SettingsFile::Write("clipboard", "clear", "true"), 0);
    EXPECT_EQ(ReadSettings(), GetParam().after);
    EXPECT_EQ(SettingsFile::Read("clipboard", "clear"), "true");
}

// A new entry goes after the last one of its group, before the blank line that follows. Existing
// entries of the key are all rewritten, so `clear = false` and `clear=no` both become
// `clear=true`. A commented entry does not count as one, and an added line ends in a bare line
// feed even among Windows line ends.
const WriteCase WriteCases[] = {
    { "NoFile", "", "[clipboard]\nclear=true\n" },
    { "OtherGroupOnly", "[window]\nx=1\n", "[window]\nx=1\n\n[clipboard]\nclear=true\n" },
    { "AfterTheGroupsLastEntry", "[clipboard]\nseed=5\n\n[window]\nclear=1\n",
        "[clipboard]\nseed=5\nclear=true\n\n[window]\nclear=1\n" },
    { "ReplacesEveryEntryOfTheKey", "[clipboard]\nclear = false\nseed=5\nclear=no\n",
        "[clipboard]\nclear=true\nseed=5\nclear=true\n" },
    { "CommentsAndWindowsLineEndsKept", "; mine\r\n[clipboard]\r\n# clear=false\r\nseed=5\r\n",
        "; mine\r\n[clipboard]\r\n# clear=false\r\nseed=5\r\nclear=true\n" },
    { "WithoutAFinalLineEnd", "[clipboard]\nseed=5", "[clipboard]\nseed=5\nclear=true\n" },
};

INSTANTIATE_TEST_SUITE_P(Files, SettingsWriteTest, testing::ValuesIn(WriteCases),
    [](const testing::TestParamInfo<WriteCase>& writeCase) { return std::string(writeCase.param.name); });

TEST_F(SettingsFileTest, WritingKeepsTheFilesModeAndFollowsALink)
{
    fs::create_directories(folder / "dotfiles");
    std::ofstream(folder / "dotfiles" / "vellora.conf") << "[clipboard]\nseed=7\n";
    // Set explicitly because the umask shapes a new file's mode. 0640 also differs from the common
    // 0644 and 0600, so a file made afresh with such a mode would be noticed.
    ASSERT_EQ(chmod((folder / "dotfiles" / "vellora.conf").c_str(), 0640), 0);
    fs::create_directories(File().parent_path());
    fs::create_symlink(folder / "dotfiles" / "vellora.conf", File());

    ASSERT_EQ(SettingsFile::Write("clipboard", "clear", "false"), 0);
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(ReadSettings(), "[clipboard]\nseed=7\nclear=false\n");
    struct stat status { };
    ASSERT_EQ(stat(File().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Nothing of the writing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "dotfiles"), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, WhatIsNoSettingsFileIsNotReplaced)
{
    fs::create_directories(File().parent_path());
    // Opening a FIFO for reading normally waits for a writer, so a write that did not look at the
    // file type first could hang here instead of failing.
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    EXPECT_NE(SettingsFile::Write("clipboard", "clear", "true"), 0);
    EXPECT_TRUE(fs::is_fifo(File()));
    EXPECT_EQ(std::distance(fs::directory_iterator(File().parent_path()), fs::directory_iterator()), 1);
}

struct ClearCase {
    const char* name;
    std::string contents;
    bool enabled;
    int seconds;
};

void PrintTo(const ClearCase& clearCase, std::ostream* out)
{
    *out << clearCase.name;
}

class ClipboardClearSettingTest : public SettingsFileTest, public testing::WithParamInterface<ClearCase> { };

TEST_P(ClipboardClearSettingTest, ReadsTheSettingOrFallsBack)
{
    if (!GetParam().contents.empty()) {
        WriteSettings(GetParam().contents);
    }
    const ClipboardClearSetting setting = ClipboardClearSetting::Load();
    EXPECT_EQ(setting.enabled, GetParam().enabled);
    EXPECT_EQ(setting.seconds, GetParam().seconds);
}

// Each field falls back by itself: `clear-seconds=3600` alone gives disabled with 3600. Seconds
// out of range are not clamped: 3601, 0, -5 and `5s` all give the default of 10.
const ClearCase ClearCases[] = {
    { "NoFile", "", false, 10 },
    { "On", "[clipboard]\nclear=true\n", true, 10 },
    { "OnInOtherWords", "[clipboard]\nclear = Yes\n", true, 10 },
    { "Off", "[clipboard]\nclear=off\n", false, 10 },
    { "UnreadableIsOff", "[clipboard]\nclear=sometimes\n", false, 10 },
    { "OtherGroup", "[window]\nclear=true\n", false, 10 },
    { "Seconds", "[clipboard]\nclear=1\nclear-seconds=45\n", true, 45 },
    { "LongestSeconds", "[clipboard]\nclear-seconds=3600\n", false, 3600 },
    { "ZeroSeconds", "[clipboard]\nclear-seconds=0\n", false, 10 },
    { "TooManySeconds", "[clipboard]\nclear-seconds=3601\n", false, 10 },
    { "NegativeSeconds", "[clipboard]\nclear-seconds=-5\n", false, 10 },
    { "SecondsWithWords", "[clipboard]\nclear-seconds=5s\n", false, 10 },
};

INSTANTIATE_TEST_SUITE_P(Settings, ClipboardClearSettingTest, testing::ValuesIn(ClearCases),
    [](const testing::TestParamInfo<ClearCase>& clearCase) { return std::string(clearCase.param.name); });

TEST_F(SettingsFileTest, SavedClearingIsReadBack)
{
    // 20 is not the default of 10, so a save that lost this line would show up below.
    WriteSettings("[clipboard]\nclear-seconds=20\n");
    ASSERT_EQ(ClipboardClearSetting::SaveEnabled(true), 0);
    EXPECT_TRUE(ClipboardClearSetting::Load().enabled);
    EXPECT_EQ(ClipboardClearSetting::Load().seconds, 20);
    ASSERT_EQ(ClipboardClearSetting::SaveEnabled(false), 0);
    EXPECT_FALSE(ClipboardClearSetting::Load().enabled);
}

TEST_F(SettingsFileTest, AgeFormatIsOffUnlessTheFileSaysAge)
{
    EXPECT_FALSE(AgeFormatSetting::Load().enabled);
    // Spaces around the value are dropped but its case counts, the group must match, and an `age`
    // entry followed by a `vlx` one reads as off.
    for (const auto& [contents, enabled] : std::initializer_list<std::pair<std::string, bool>> {
             { "[encryption]\nformat=age\n", true },
             { "[encryption]\nformat = age \n", true },
             { "[encryption]\nformat=AGE\n", false },
             { "[encryption]\nformat=vlx\n", false },
             { "[encryption]\nformat=\n", false },
             { "[clipboard]\nformat=age\n", false },
             { "[encryption]\nformat=age\nformat=vlx\n", false },
         }) {
        WriteSettings(contents);
        EXPECT_EQ(AgeFormatSetting::Load().enabled, enabled) << contents;
    }
}

TEST_F(SettingsFileTest, SavedAgeFormatIsReadBackBesideTheClipboardSettings)
{
    WriteSettings("[clipboard]\nseed=7\n");
    ASSERT_EQ(AgeFormatSetting::SaveEnabled(true), 0);
    EXPECT_TRUE(AgeFormatSetting::Load().enabled);
    EXPECT_EQ(SettingsFile::Read("clipboard", "seed"), "7");
    ASSERT_EQ(AgeFormatSetting::SaveEnabled(false), 0);
    EXPECT_FALSE(AgeFormatSetting::Load().enabled);
    EXPECT_EQ(SettingsFile::Read("clipboard", "seed"), "7");
}

} // namespace
} // namespace vellora
