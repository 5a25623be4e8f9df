#include "tests/support/CliProcess.h"

#include "age/X25519Identity.h"
#include "tests/support/FileTestSupport.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vellora {
namespace {

using test::CliResult;
using test::CliRun;
using test::PatternBytes;
using test::ReadBytes;
using test::WriteBytes;

// Not convertible to code page 932: age files take a passphrase as typed.
constexpr std::string_view Passphrase = "ünïcode 合言葉 😀";

std::string InQuotes(const std::string& word)
{
    return "'" + word + "'";
}

// vellora-cli's age files exchanged with Debian's age, through files in one folder.
class CliAge : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v age >/dev/null 2>&1") != 0) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << "age is not installed, and CI must run these tests";
            }
            GTEST_SKIP() << "age is not installed (apt install age)";
        }
        WriteText("passphrase", std::string(Passphrase) + "\n");
        WriteText("identity", std::string(identity.Encode().View()) + "\n");
    }

    void WriteText(const std::string& name, const std::string& text) const
    {
        WriteBytes(folder / name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    CliResult Cli(std::vector<std::string> arguments, std::string input = {}) const
    {
        CliRun run;
        run.arguments = std::move(arguments);
        run.folder = folder.Path();
        run.input = std::move(input);
        return test::RunCli(run);
    }

    std::string Text(const std::string& name) const
    {
        const std::vector<std::uint8_t> bytes = ReadBytes(folder / name);
        return { bytes.begin(), bytes.end() };
    }

    // age with the arguments in the folder; its passphrase prompts answered on a terminal of its own.
    int Age(const std::string& arguments, bool onTerminal = false) const
    {
        const std::string age = onTerminal
            ? "python3 " + InQuotes(VELLORA_AGE_ON_TERMINAL) + " " + InQuotes(folder / "passphrase") + " age"
            : std::string("age");
        return std::system(("cd " + InQuotes(folder.Path()) + " && " + age + " " + arguments + " </dev/null").c_str());
    }

    // What age decrypts the file to; empty with a failure when it cannot.
    std::vector<std::uint8_t> AgeDecrypts(const std::string& name, const std::string& how, bool onTerminal = false)
    {
        // age on a terminal of its own must write to a file, and makes none when it fails.
        WriteBytes(folder / "by-age", {});
        EXPECT_EQ(Age("-d " + how + " -o by-age " + InQuotes(name), onTerminal), 0) << name;
        return ReadBytes(folder / "by-age");
    }

    std::string Recipient() const { return identity.Recipient().Encode(); }

    test::TemporaryFolder folder;
    const X25519Identity identity = X25519Identity::Generate();
};

class CliAgeSizes : public CliAge, public testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override
    {
        CliAge::SetUp();
        plain = PatternBytes(GetParam(), static_cast<std::uint32_t>(GetParam()) + 11);
        WriteBytes(folder / "plain", plain);
    }

    std::vector<std::uint8_t> plain;
};

TEST_P(CliAgeSizes, KeysBothWays)
{
    ASSERT_EQ(Cli({ "encrypt", "--format", "age", "--recipient", Recipient(), "plain" }).exitStatus, 0);
    EXPECT_EQ(AgeDecrypts("plain.age", "-i identity"), plain);

    ASSERT_EQ(Age("-r " + Recipient() + " -o theirs.age plain"), 0);
    const CliResult decrypted = Cli({ "decrypt", "--identity", "identity", "theirs.age" });
    ASSERT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(ReadBytes(folder / "theirs"), plain);
}

TEST_P(CliAgeSizes, PassphraseBothWays)
{
    const CliResult encrypted = Cli({ "encrypt", "--format", "age", "--password-file", "passphrase", "plain" });
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(AgeDecrypts("plain.age", "", true), plain);

    ASSERT_EQ(Age("-p -o theirs.age plain", true), 0);
    const CliResult decrypted = Cli({ "decrypt", "--password-file", "passphrase", "theirs.age" });
    ASSERT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(ReadBytes(folder / "theirs"), plain);
}

// "-" reads standard input and writes standard output, as age does in a pipe: what each writes
// there the other opens, binary and armored, to keys and to the passphrase (read from a file by
// vellora-cli, typed on a terminal by age).
TEST_P(CliAgeSizes, PipesBothWays)
{
    const std::string plainText(plain.begin(), plain.end());
    for (const bool armor : { false, true }) {
        SCOPED_TRACE(armor ? "armored" : "binary");
        std::vector<std::string> encrypt { "encrypt", "--format", "age", "-r", Recipient(), "-" };
        if (armor) {
            encrypt.insert(encrypt.begin() + 1, "--armor");
        }
        const CliResult toKeys = Cli(encrypt, plainText);
        ASSERT_EQ(toKeys.exitStatus, 0) << toKeys.err;
        EXPECT_EQ(toKeys.err, "");
        EXPECT_EQ(toKeys.out.starts_with("-----BEGIN AGE ENCRYPTED FILE-----"), armor);
        WriteText("ours.age", toKeys.out);
        EXPECT_EQ(AgeDecrypts("ours.age", "-i identity"), plain);
        const CliResult back = Cli({ "decrypt", "-i", "identity", "-" }, toKeys.out);
        EXPECT_EQ(back.exitStatus, 0) << back.err;
        EXPECT_TRUE(back.out == plainText) << "decrypted " << back.out.size() << " bytes";

        ASSERT_EQ(Age(std::string(armor ? "-a " : "") + "-r " + Recipient() + " -o theirs.age plain"), 0);
        const CliResult fromAge = Cli({ "decrypt", "-i", "identity", "-" }, Text("theirs.age"));
        EXPECT_EQ(fromAge.exitStatus, 0) << fromAge.err;
        EXPECT_TRUE(fromAge.out == plainText) << "decrypted " << fromAge.out.size() << " bytes";
    }

    const CliResult toPassphrase
        = Cli({ "encrypt", "--format", "age", "--password-file", "passphrase", "-" }, plainText);
    ASSERT_EQ(toPassphrase.exitStatus, 0) << toPassphrase.err;
    WriteText("ours.age", toPassphrase.out);
    EXPECT_EQ(AgeDecrypts("ours.age", "", true), plain);
    ASSERT_EQ(Age("-p -o theirs.age plain", true), 0);
    const CliResult fromAge = Cli({ "decrypt", "--password-file", "passphrase", "-" }, Text("theirs.age"));
    EXPECT_EQ(fromAge.exitStatus, 0) << fromAge.err;
    EXPECT_TRUE(fromAge.out == plainText) << "decrypted " << fromAge.out.size() << " bytes";
}

// Empty, one byte, around one chunk, and a few MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, CliAgeSizes, testing::Values(0, 1, 65535, 65536, 65537, 3 * 1024 * 1024 + 7));

// A reader that stops reading early ends vellora-cli by SIGPIPE, silently, as the shell expects of
// a program in a pipe: the age format's writes, made on other threads, as the legacy format's.
TEST_F(CliAge, AReaderThatStopsEndsItBySigpipe)
{
    WriteBytes(folder / "plain", PatternBytes(5 * 1024 * 1024));
    WriteText("password", "password\n");
    ASSERT_EQ(Cli({ "encrypt", "--format", "age", "-r", Recipient(), "plain" }).exitStatus, 0);
    WriteText("reader-stops.sh", "\"$@\" 2> err | head -c 10 > /dev/null\nexit \"${PIPESTATUS[0]}\"\n");
    const auto statusWhenTheReaderStops = [&](const std::string& arguments) {
        // RunCli has this process ignore SIGPIPE, which the shell would pass on.
        const auto ignoring = std::signal(SIGPIPE, SIG_DFL);
        const int status = std::system(("cd " + InQuotes(folder.Path()) + " && bash reader-stops.sh "
            + InQuotes(VELLORA_CLI_PATH) + " " + arguments)
                                           .c_str());
        std::signal(SIGPIPE, ignoring);
        EXPECT_EQ(Text("err"), "") << arguments;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    constexpr int KilledBySigpipe = 128 + SIGPIPE;
    EXPECT_EQ(statusWhenTheReaderStops("encrypt --password-file password - < plain"), KilledBySigpipe);
    EXPECT_EQ(statusWhenTheReaderStops("encrypt --format age -r " + Recipient() + " - < plain"), KilledBySigpipe);
    EXPECT_EQ(statusWhenTheReaderStops("decrypt -i identity - < plain.age"), KilledBySigpipe);
}

TEST_F(CliAge, ArmorIsTextThatAgeReads)
{
    WriteBytes(folder / "plain", PatternBytes(100000, 3));
    ASSERT_EQ(Cli({ "encrypt", "--format", "age", "--armor", "-r", Recipient(), "plain" }).exitStatus, 0);
    const std::vector<std::uint8_t> armored = ReadBytes(folder / "plain.age");
    EXPECT_EQ(std::string(armored.begin(), armored.begin() + 34), "-----BEGIN AGE ENCRYPTED FILE-----");
    EXPECT_EQ(AgeDecrypts("plain.age", "-i identity"), PatternBytes(100000, 3));
}

// The files of one batch share their scrypt stanza, and each still opens alone.
TEST_F(CliAge, FilesOfOneBatchOpenAloneInAge)
{
    WriteBytes(folder / "one", PatternBytes(4096, 1));
    WriteBytes(folder / "two", PatternBytes(4096, 2));
    ASSERT_EQ(Cli({ "encrypt", "--format", "age", "--password-file", "passphrase", "one", "two" }).exitStatus, 0);
    EXPECT_EQ(AgeDecrypts("two.age", "", true), PatternBytes(4096, 2));
    EXPECT_EQ(AgeDecrypts("one.age", "", true), PatternBytes(4096, 1));
}

// -o names an age output as it names a `.VLX` one: refused when taken unless forced.
TEST_F(CliAge, OutputOptionNamesAnAgeFile)
{
    WriteBytes(folder / "plain", PatternBytes(70000, 6));
    WriteText("chosen", "kept\n");
    const std::vector<std::string> encrypt { "encrypt", "--format", "age", "-r", Recipient(), "-o", "chosen", "plain" };
    const CliResult refused = Cli(encrypt);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, FillText(UserTexts::OutputExists, { "chosen" }) + "\n");
    EXPECT_EQ(Text("chosen"), "kept\n");

    std::vector<std::string> forced = encrypt;
    forced.insert(forced.begin() + 1, "--force");
    const CliResult encrypted = Cli(forced);
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(AgeDecrypts("chosen", "-i identity"), PatternBytes(70000, 6));
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "by-age", "chosen", "identity", "passphrase", "plain" }));

    // And from standard input, with age's own file given back under a chosen name.
    ASSERT_EQ(Age("-a -r " + Recipient() + " -o theirs.age plain"), 0);
    const CliResult decrypted = Cli({ "decrypt", "-i", "identity", "-o", "back", "-" }, Text("theirs.age"));
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(ReadBytes(folder / "back"), PatternBytes(70000, 6));
}

// clip-decrypt opens an armored age text, as the window's clipboard decryption does.
TEST_F(CliAge, ClipDecryptOpensAgeArmor)
{
    WriteText("note", "合言葉のメモ\n");
    ASSERT_EQ(Age("-a -p -o note.age note", true), 0);
    const CliResult decrypted = Cli({ "clip-decrypt", "--password-file", "passphrase" }, Text("note.age"));
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "合言葉のメモ\n");
}

// Each file of a mixed batch that cannot be had with what was given is named with what it needs.
TEST_F(CliAge, FilesAreNamedWithWhatTheyNeed)
{
    WriteBytes(folder / "plain", PatternBytes(10, 3));
    ASSERT_EQ(Age("-r " + Recipient() + " -o keys.age plain"), 0);
    ASSERT_EQ(Age("-p -o phrase.age plain", true), 0);
    WriteText("legacy-password", "pw\n");
    WriteBytes(folder / "legacy", PatternBytes(10, 3));
    ASSERT_EQ(Cli({ "encrypt", "--password-file", "legacy-password", "legacy" }).exitStatus, 0);
    std::remove((folder / "legacy").c_str());
    std::remove((folder / "plain").c_str());

    // A passphrase that code page 932 cannot hold opens the age file, not the `.VLX` one.
    const CliResult noIdentity
        = Cli({ "decrypt", "--password-file", "passphrase", "keys.age", "phrase.age", "legacy.VLX" });
    EXPECT_EQ(noIdentity.exitStatus, 1);
    EXPECT_EQ(noIdentity.err,
        FillText(UserTexts::AgeIdentityNeeded, { "keys.age" }) + "\n"
            + FillText(UserTexts::LegacyPasswordUnconvertible, { "legacy.VLX" }) + "\n");
    EXPECT_EQ(ReadBytes(folder / "phrase"), PatternBytes(10, 3));

    std::remove((folder / "phrase").c_str());
    const CliResult noPassword = Cli({ "decrypt", "-i", "identity", "keys.age", "phrase.age", "legacy.VLX" });
    EXPECT_EQ(noPassword.exitStatus, 1);
    EXPECT_EQ(noPassword.err,
        FillText(UserTexts::AgePassphraseNeeded, { "phrase.age" }) + "\n"
            + FillText(UserTexts::LegacyPasswordNeeded, { "legacy.VLX" }) + "\n");
    EXPECT_EQ(ReadBytes(folder / "keys"), PatternBytes(10, 3));
    EXPECT_EQ(folder.Names(),
        (std::vector<std::string> {
            "identity", "keys", "keys.age", "legacy-password", "legacy.VLX", "passphrase", "phrase.age" }));
}

// On a terminal the passphrase is asked twice, as typed there, and age takes it.
TEST_F(CliAge, PassphraseTypedTwiceOnATerminal)
{
    WriteBytes(folder / "plain", PatternBytes(70000, 4));
    test::CliTerminalSession session({ "encrypt", "--format", "age", "plain" }, folder.Path());
    session.Expect(UserTexts::PasswordLabel);
    session.Type(std::string(Passphrase) + "\n");
    session.Expect(UserTexts::ConfirmationLabel);
    session.Type(std::string(Passphrase) + "\n");
    session.Expect(UserTexts::EncryptionFinished);
    ASSERT_EQ(session.Finish(), 0);
    EXPECT_EQ(AgeDecrypts("plain.age", "", true), PatternBytes(70000, 4));
}

// An age output already there is kept without --force, as a `.VLX` one is, both ways.
TEST_F(CliAge, OutputsAlreadyThereAreKeptWithoutForce)
{
    WriteBytes(folder / "plain", PatternBytes(1000, 5));
    const std::vector<std::string> encrypt { "encrypt", "--format", "age", "-r", Recipient(), "plain" };
    ASSERT_EQ(Cli(encrypt).exitStatus, 0);
    const std::vector<std::uint8_t> first = ReadBytes(folder / "plain.age");

    const CliResult again = Cli(encrypt);
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_EQ(again.err, FillText(UserTexts::OutputExists, { "plain.age" }) + "\n");
    EXPECT_EQ(ReadBytes(folder / "plain.age"), first);

    const CliResult decrypt = Cli({ "decrypt", "-i", "identity", "plain.age" });
    EXPECT_EQ(decrypt.exitStatus, 1);
    EXPECT_EQ(decrypt.err, FillText(UserTexts::OutputExists, { "plain" }) + "\n");

    WriteBytes(folder / "plain", {});
    ASSERT_EQ(Cli({ "decrypt", "--force", "-i", "identity", "plain.age" }).exitStatus, 0);
    EXPECT_EQ(ReadBytes(folder / "plain"), PatternBytes(1000, 5));
}

struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    std::string_view message;
};

class CliAgeRefusal : public CliAge, public testing::WithParamInterface<Refusal> { };

// Refused before any file is touched, with status 2, once the options are read (the parser's
// own refusals are tested with it).
TEST_P(CliAgeRefusal, NamesWhatIsWrong)
{
    WriteBytes(folder / "plain", PatternBytes(10, 3));
    WriteText("empty-line", "\n");
    WriteText("not-keys", "nothing here\n");
    const CliResult result = Cli(GetParam().arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_FALSE(test::Exists(folder / "plain.age"));
}

INSTANTIATE_TEST_SUITE_P(Options, CliAgeRefusal,
    testing::Values(
        Refusal { "EmptyPassphrase", { "encrypt", "--format", "age", "--password-file", "empty-line", "plain" },
            UserTexts::AgeEmptyPassphrase },
        Refusal { "BadRecipient", { "encrypt", "--format", "age", "-r", "age1nope", "plain" }, "age1nope" },
        Refusal { "BadRecipientsFile", { "encrypt", "--format", "age", "-R", "not-keys", "plain" }, "not-keys" },
        Refusal { "BadIdentityFile", { "decrypt", "-i", "not-keys", "plain" }, "not-keys" }),
    [](const testing::TestParamInfo<Refusal>& entry) { return entry.param.name; });

} // namespace
} // namespace vellora
