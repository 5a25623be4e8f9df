/*
 * Checks which seed is read from the settings file, and that a missing, unreadable or malformed
 * setting gives the default ClipboardSeed. The fixture points XDG_CONFIG_HOME at a temporary
 * folder named after the process, so the user's own settings are neither read nor changed. A test
 * puts something at the settings path, or nothing, and then loads the seed.
 */
#include "clipboard/ClipboardSeedSetting.h"
#include "clipboard/SettingsFile.h"

#include "clipboard/HexText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>

namespace vellora {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* variable, const char* value)
        : name(variable)
    {
        // Copied into a string at once, because setenv and unsetenv may invalidate the pointer
        // that getenv gave. If the variable was not set, previous stays without a value, and the
        // destructor unsets it again instead of leaving it empty.
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        // Null means unset, while an empty string sets the variable to an empty value; the tests
        // need both.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would put the old value back a second time, perhaps over a later change.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    std::optional<std::string> previous;
};

// A configuration folder of its own in the temporary folder, removed afterwards.
class ClipboardSeedSettingTest : public testing::Test {
protected:
    ClipboardSeedSettingTest()
        : folder(fs::temp_directory_path() / ("vellora-seed-" + std::to_string(getpid())))
        , configHome("XDG_CONFIG_HOME", folder.c_str())
    {
    }
    // A test that wrote nothing has no folder here, which remove_all accepts. It removes a
    // symbolic link itself and not its target, so a link to a device does no harm.
    ~ClipboardSeedSettingTest() override { fs::remove_all(folder); }

    void WriteSettings(const std::string& contents)
    {
        fs::create_directories(folder / "Vellora");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the seed is loaded.
        std::ofstream(folder / "Vellora" / "vellora.conf", std::ios::binary) << contents;
    }

    // Declared before configHome, whose constructor reads this path: members are initialised in
    // the order of their declaration.
    fs::path folder;
    ScopedEnvironment configHome;
};

TEST_F(ClipboardSeedSettingTest, PathFollowsTheConfigurationHome)
{
    EXPECT_EQ(SettingsFilePath(), (folder / "Vellora" / "vellora.conf").string());
}

TEST(SettingsFilePath, FallsBackToTheHomeFolder)
{
    const ScopedEnvironment home("HOME", "/home/someone");
    // An unset and an empty XDG_CONFIG_HOME must both lead to the folder under HOME.
    for (const char* configHome : { static_cast<const char*>(nullptr), "" }) {
        const ScopedEnvironment unset("XDG_CONFIG_HOME", configHome);
        EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/Vellora/vellora.conf");
    }
}

TEST_F(ClipboardSeedSettingTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(LoadClipboardSeed(), ClipboardSeed);
}

struct SeedCase {
    const char* name;
    std::string contents;
    std::uint32_t expected;
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const SeedCase& seedCase, std::ostream* out)
{
    *out << seedCase.name;
}

std::string SeedCaseName(const testing::TestParamInfo<SeedCase>& info)
{
    return info.param.name;
}

// WithParamInterface adds the parameter to a fixture that is already a testing::Test;
// TestWithParam would bring in a second Test base.
class LoadClipboardSeedTest : public ClipboardSeedSettingTest, public testing::WithParamInterface<SeedCase> { };

TEST_P(LoadClipboardSeedTest, ReadsTheSeedOrFallsBack)
{
    WriteSettings(GetParam().contents);
    EXPECT_EQ(LoadClipboardSeed(), GetParam().expected);
}

// A value that is not wholly a number from 0 to 4294967295 gives the default and is never cut to
// fit: 4294967296 would wrap to 0. The last entry in the group decides even when it is unreadable,
// so "five" after 5 gives the default and not 5.
const SeedCase SeedCases[] = {
    { "Decimal", "[clipboard]\nseed=12345\n", 12345u },
    { "Hexadecimal", "[clipboard]\nseed=0xDEADbeef\n", 0xDEADBEEFu },
    { "Zero", "[clipboard]\nseed=0\n", 0u },
    { "LargestValue", "[clipboard]\nseed=4294967295\n", 0xFFFFFFFFu },
    { "SpacesAndWindowsLineEnds", "[clipboard]\r\n  seed = 0x10 \r\n", 16u },
    { "AmongOtherGroupsAndKeys", "[General]\nseed=1\n\n[clipboard]\nother=5\nseed=77\n[window]\nseed=2\n", 77u },
    { "LaterEntryOverrides", "[clipboard]\nseed=1\nseed=2\n", 2u },
    { "CommentsIgnored", "; seed=9\n[clipboard]\n# seed=8\nseed=7\n", 7u },
    { "EmptyFile", "", ClipboardSeed },
    { "OtherGroupOnly", "[window]\nseed=5\n", ClipboardSeed },
    { "KeyOutsideAnyGroup", "seed=5\n", ClipboardSeed },
    { "GroupNameIsCaseSensitive", "[Clipboard]\nseed=5\n", ClipboardSeed },
    { "SimilarKeyName", "[clipboard]\nseeds=5\nmyseed=6\n", ClipboardSeed },
    { "EmptyValue", "[clipboard]\nseed=\n", ClipboardSeed },
    { "BeyondThirtyTwoBits", "[clipboard]\nseed=4294967296\n", ClipboardSeed },
    { "HexBeyondThirtyTwoBits", "[clipboard]\nseed=0x100000000\n", ClipboardSeed },
    { "Negative", "[clipboard]\nseed=-1\n", ClipboardSeed },
    { "ExplicitPlus", "[clipboard]\nseed=+5\n", ClipboardSeed },
    { "TrailingWords", "[clipboard]\nseed=12 apples\n", ClipboardSeed },
    { "BarePrefix", "[clipboard]\nseed=0x\n", ClipboardSeed },
    { "HexDigitsWithoutPrefix", "[clipboard]\nseed=FF\n", ClipboardSeed },
    { "UnreadableLaterEntry", "[clipboard]\nseed=5\nseed=five\n", ClipboardSeed },
};

INSTANTIATE_TEST_SUITE_P(Settings, LoadClipboardSeedTest, testing::ValuesIn(SeedCases), SeedCaseName);

TEST_F(ClipboardSeedSettingTest, UnreadableFileGivesTheDefault)
{
    // A folder where the file should be cannot be read as one.
    fs::create_directories(folder / "Vellora" / "vellora.conf");
    EXPECT_EQ(LoadClipboardSeed(), ClipboardSeed);
}

// What stands at the settings file's name instead of a settings file. Each would have held the
// clipboard commands up for ever or taken all memory; now it counts as no file.
class UnreadableSettingsTest : public ClipboardSeedSettingTest,
                               public testing::WithParamInterface<std::pair<const char*, void (*)(const fs::path&)>> {
};

TEST_P(UnreadableSettingsTest, IsPassedOverAtOnce)
{
    fs::create_directories(folder / "Vellora");
    // The Vellora folder must exist by now, since the makers create just the last part of the
    // path.
    GetParam().second(folder / "Vellora" / "vellora.conf");
    EXPECT_EQ(LoadClipboardSeed(), ClipboardSeed);
}

// The unary plus turns each lambda into a plain function pointer, so that all the pairs have the
// same type.
INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableSettingsTest,
    testing::Values(std::make_pair(
                        "LinkToAnEndlessDevice", +[](const fs::path& path) { fs::create_symlink("/dev/zero", path); }),
        std::make_pair(
            "Fifo", +[](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }),
        std::make_pair(
            "Folder", +[](const fs::path& path) { fs::create_directory(path); }),
        std::make_pair(
            "FarTooLong",
            +[](const fs::path& path) {
                // The file begins with a valid seed of 5, followed by 1048576 semicolons. A reader
                // that stopped at some bound and used what it had would return 5, so the default
                // shows that the whole file is passed over.
                std::ofstream(path, std::ios::binary) << "[clipboard]\nseed=5\n" << std::string(1 << 20, ';');
            })),
    [](const auto& kind) { return std::string(kind.param.first); });

} // namespace
} // namespace vellora
