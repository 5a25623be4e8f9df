/*
 * Checks the command line parser from both sides: argument lists that must give certain options,
 * and lists that must be refused with a certain message. Accepted cases build their expected
 * CliOptions by nesting small helpers around Options, and one test compares the result field by
 * field. Refused cases expect a CliFailure with the usage exit status and a text that ends in the
 * usage hint. Passwords given as arguments have a table of their own, because there the message
 * must also leave out what was typed.
 */
#include "cli/ArgumentParser.h"
#include "cli/CliFailure.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora {
namespace {

// The name becomes part of the GoogleTest test name, so it must be unique in its table and made of
// letters and digits only.
struct AcceptedCase {
    std::string name;
    std::vector<std::string> arguments;
    CliOptions expected;
};

// Sets only the command and the items. The other fields keep the defaults of CliOptions, so each
// accepted case also checks that options absent from its command line were left alone.
CliOptions Options(CliCommand command, std::vector<std::string> items)
{
    CliOptions options;
    options.command = command;
    options.items = std::move(items);
    return options;
}

// This helper and those after it take the options by value and return the changed copy, so that
// they nest: WithFile(WithDeleteSource(Options(...)), "pw") describes a command line with both
// options, and no case can alter the expectation of another.
CliOptions WithDeleteSource(CliOptions options)
{
    options.deleteSource = true;
    return options;
}

CliOptions WithForce(CliOptions options)
{
    options.force = true;
    return options;
}

CliOptions WithYes(CliOptions options)
{
    options.assumeYes = true;
    return options;
}

CliOptions WithFile(CliOptions options, std::string file)
{
    options.passwordFile = std::move(file);
    return options;
}

// Descriptor 0 is an accepted value, as the clip-encrypt case shows; it is refused only where
// standard input already carries the data.
CliOptions WithFd(CliOptions options, int fd)
{
    options.passwordFd = fd;
    return options;
}

// A lone dash is expected back unchanged as the output, so the parser's result still carries the
// dash itself and not some separate mark for standard output.
CliOptions WithOutput(CliOptions options, std::string output)
{
    options.output = std::move(output);
    return options;
}

CliOptions WithJobs(CliOptions options, std::size_t jobs)
{
    options.jobs = jobs;
    return options;
}

// Called with the options alone, it describes age encryption to a passphrase: no recipients, no
// recipients files, no armor. It overwrites all four fields, so a second call around the first
// would drop the recipients given there. Keys and files are kept in separate lists, so their order
// relative to each other on the command line is not part of the expectation.
CliOptions ToAge(CliOptions options, std::vector<std::string> recipients = {},
    std::vector<std::string> recipientsFiles = {}, bool armor = false)
{
    options.format = FileFormat::Age;
    options.recipients = std::move(recipients);
    options.recipientsFiles = std::move(recipientsFiles);
    options.armor = armor;
    return options;
}

CliOptions WithIdentities(CliOptions options, std::vector<std::string> files)
{
    options.identityFiles = std::move(files);
    return options;
}

class AcceptedArguments : public testing::TestWithParam<AcceptedCase> { };

// The comparison goes field by field, so that a failure shows which option went wrong. A field
// newly added to CliOptions needs a line here, or no accepted case will notice a wrong value in
// it.
TEST_P(AcceptedArguments, GiveTheOptions)
{
    const CliOptions options = ArgumentParser::Parse(GetParam().arguments);
    const CliOptions& expected = GetParam().expected;
    EXPECT_EQ(options.command, expected.command);
    EXPECT_EQ(options.items, expected.items);
    EXPECT_EQ(options.deleteSource, expected.deleteSource);
    EXPECT_EQ(options.assumeYes, expected.assumeYes);
    EXPECT_EQ(options.force, expected.force);
    EXPECT_EQ(options.passwordFile, expected.passwordFile);
    EXPECT_EQ(options.passwordFd, expected.passwordFd);
    EXPECT_EQ(options.jobs, expected.jobs);
    EXPECT_EQ(options.output, expected.output);
    EXPECT_EQ(options.format, expected.format);
    EXPECT_EQ(options.armor, expected.armor);
    EXPECT_EQ(options.recipients, expected.recipients);
    EXPECT_EQ(options.recipientsFiles, expected.recipientsFiles);
    EXPECT_EQ(options.identityFiles, expected.identityFiles);
}

// Several cases fix which rule wins. Help beats version, and both beat an unknown option, even one
// that stands before them. After a double dash everything is a path, so "--yes", "-p" and
// "--password=x" become items of shred, and "--version" no longer asks for the version. Items keep
// their order even with options between them, and repeated recipients or identities add up in
// order. Asking for vlx gives the same options as naming no format. The job count 256 is the
// largest accepted; its neighbour 257 is in the refused table.
INSTANTIATE_TEST_SUITE_P(CommandLines, AcceptedArguments,
    testing::Values(
        AcceptedCase { "ItemsInOrder", { "encrypt", "b", "a", "c" }, Options(CliCommand::Encrypt, { "b", "a", "c" }) },
        AcceptedCase { "ForceLong", { "encrypt", "--force", "a" }, WithForce(Options(CliCommand::Encrypt, { "a" })) },
        AcceptedCase { "ForceShort", { "decrypt", "a", "-f" }, WithForce(Options(CliCommand::Decrypt, { "a" })) },
        AcceptedCase { "OptionsBetweenItems", { "encrypt", "a", "--delete-source", "--password-file", "pw", "b" },
            WithFile(WithDeleteSource(Options(CliCommand::Encrypt, { "a", "b" })), "pw") },
        AcceptedCase { "ValueAfterEquals", { "decrypt", "--password-file=my pw", "a" },
            WithFile(Options(CliCommand::Decrypt, { "a" }), "my pw") },
        AcceptedCase { "DescriptorSeparate", { "decrypt", "--password-fd", "3", "x.VLX" },
            WithFd(Options(CliCommand::Decrypt, { "x.VLX" }), 3) },
        AcceptedCase { "DescriptorAfterEquals", { "clip-encrypt", "--password-fd=0" },
            WithFd(Options(CliCommand::ClipEncrypt, {}), 0) },
        AcceptedCase { "ClipDecryptAlone", { "clip-decrypt" }, Options(CliCommand::ClipDecrypt, {}) },
        AcceptedCase {
            "JobsSeparate", { "encrypt", "--jobs", "4", "a" }, WithJobs(Options(CliCommand::Encrypt, { "a" }), 4) },
        AcceptedCase {
            "JobsShortOnShred", { "shred", "-j", "1", "a" }, WithJobs(Options(CliCommand::Shred, { "a" }), 1) },
        AcceptedCase {
            "JobsAtMost", { "decrypt", "--jobs=256", "a" }, WithJobs(Options(CliCommand::Decrypt, { "a" }), 256) },
        AcceptedCase { "ShredYesLong", { "shred", "a", "--yes" }, WithYes(Options(CliCommand::Shred, { "a" })) },
        AcceptedCase { "ShredYesShort", { "shred", "-y", "a" }, WithYes(Options(CliCommand::Shred, { "a" })) },
        AcceptedCase { "DashDashEndsOptions", { "shred", "--", "--yes", "-p", "--password=x" },
            Options(CliCommand::Shred, { "--yes", "-p", "--password=x" }) },
        AcceptedCase { "LoneDashIsAPath", { "encrypt", "-" }, Options(CliCommand::Encrypt, { "-" }) },
        AcceptedCase { "StreamWithDescriptor", { "decrypt", "--password-fd", "3", "-" },
            WithFd(Options(CliCommand::Decrypt, { "-" }), 3) },
        AcceptedCase { "OutputShort", { "encrypt", "-o", "x.VLX", "a" },
            WithOutput(Options(CliCommand::Encrypt, { "a" }), "x.VLX") },
        AcceptedCase { "OutputOfStream", { "decrypt", "-", "--output", "plain" },
            WithOutput(Options(CliCommand::Decrypt, { "-" }), "plain") },
        AcceptedCase { "OutputToStandardOutput", { "decrypt", "--output=-", "a.VLX" },
            WithOutput(Options(CliCommand::Decrypt, { "a.VLX" }), "-") },
        AcceptedCase { "HelpAlone", { "--help" }, Options(CliCommand::Help, {}) },
        AcceptedCase { "HelpShort", { "-h" }, Options(CliCommand::Help, {}) },
        AcceptedCase { "HelpWinsOverMistakes", { "encrypt", "--frobnicate", "--help" }, Options(CliCommand::Help, {}) },
        AcceptedCase { "VersionAlone", { "--version" }, Options(CliCommand::Version, {}) },
        AcceptedCase {
            "VersionWinsOverMistakes", { "shred", "--frobnicate", "--version" }, Options(CliCommand::Version, {}) },
        AcceptedCase { "HelpWinsOverVersion", { "--version", "--help" }, Options(CliCommand::Help, {}) },
        AcceptedCase { "VersionAfterDashDashIsAPath", { "shred", "--", "--version" },
            Options(CliCommand::Shred, { "--version" }) },
        AcceptedCase { "AgeToThePassphrase", { "encrypt", "--format=age", "--password-fd", "3", "a" },
            ToAge(WithFd(Options(CliCommand::Encrypt, { "a" }), 3)) },
        AcceptedCase { "VlxAsAsked", { "encrypt", "--format", "vlx", "a" }, Options(CliCommand::Encrypt, { "a" }) },
        AcceptedCase { "AgeToKeysInOrder",
            { "encrypt", "-a", "--format", "age", "-r", "age1x", "-R", "team", "--recipient=age1y", "a" },
            ToAge(Options(CliCommand::Encrypt, { "a" }), { "age1x", "age1y" }, { "team" }, true) },
        AcceptedCase { "Identities", { "decrypt", "-i", "k1", "--identity=k2", "a.age" },
            WithIdentities(Options(CliCommand::Decrypt, { "a.age" }), { "k1", "k2" }) },
        AcceptedCase { "AgeToAChosenOutput", { "encrypt", "--format", "age", "-o", "x.age", "a" },
            WithOutput(ToAge(Options(CliCommand::Encrypt, { "a" })), "x.age") },
        AcceptedCase { "ArmoredAgeStreamToKeys", { "encrypt", "--format", "age", "-a", "-r", "age1x", "-" },
            ToAge(Options(CliCommand::Encrypt, { "-" }), { "age1x" }, {}, true) },
        AcceptedCase { "StreamWithIdentity", { "decrypt", "-i", "k", "-" },
            WithIdentities(Options(CliCommand::Decrypt, { "-" }), { "k" }) }),
    [](const testing::TestParamInfo<AcceptedCase>& caseInfo) { return caseInfo.param.name; });

// The message is written without the usage hint, which the test appends, so a case states only
// what is particular to its mistake.
struct RefusedCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string message;
};

class RefusedArguments : public testing::TestWithParam<RefusedCase> { };

// Only CliFailure is caught. An exception of another type leaves the test body, and GoogleTest
// reports it as a failure.
TEST_P(RefusedArguments, AreBadUsageWithTheirOwnMessageAndTheHint)
{
    try {
        ArgumentParser::Parse(GetParam().arguments);
        // Reached only when Parse returns normally. FAIL records the failure and leaves the test,
        // so a command line accepted by mistake cannot pass unnoticed.
        FAIL() << "accepted";
    } catch (const CliFailure& failure) {
        EXPECT_EQ(failure.exitStatus(), ExitUsage);
        // The right side is a std::string, so this compares the characters and not the pointer
        // that what() returns.
        EXPECT_EQ(failure.what(), GetParam().message + std::string(UserTexts::UsageHint));
    }
}

// The messages repeat the option as it was typed, so "-i" and "-o" are expected in their short
// form. In "--password-fd -1" the second word is taken as the value although it starts with a
// dash, and is then refused as a descriptor. The descriptor 99999999999 does not fit a 32-bit
// integer and must be refused, not cut down to some other number. An empty "--output=" counts as a
// missing value, while an empty "--password-file=" has a message of its own. Deleting the source
// is refused when either end is a stream: the input, or the output through "-o -".
INSTANTIATE_TEST_SUITE_P(CommandLines, RefusedArguments,
    testing::Values(RefusedCase { "NoCommand", {}, std::string(UserTexts::CommandMissing) },
        RefusedCase { "UnknownCommand", { "lock", "a" }, FillText(UserTexts::UnknownCommand, { "lock" }) },
        RefusedCase {
            "OptionBeforeCommand", { "--delete-source", "encrypt", "a" }, std::string(UserTexts::CommandExpected) },
        RefusedCase {
            "FileCommandWithoutItems", { "decrypt", "--password-fd", "3" }, std::string(UserTexts::PathsMissing) },
        RefusedCase { "ClipCommandWithFile", { "clip-encrypt", "notes.txt" },
            FillText(UserTexts::ClipCommandTakesNoPaths, { "notes.txt" }) },
        RefusedCase {
            "UnknownOption", { "encrypt", "--forced", "a" }, FillText(UserTexts::UnknownOption, { "--forced" }) },
        RefusedCase {
            "ForceOnShred", { "shred", "--force", "a" }, FillText(UserTexts::OptionNotForCommand, { "--force" }) },
        RefusedCase {
            "YesOnEncrypt", { "encrypt", "--yes", "a" }, FillText(UserTexts::OptionNotForCommand, { "--yes" }) },
        RefusedCase { "DeleteSourceOnShred", { "shred", "--delete-source", "a" },
            FillText(UserTexts::OptionNotForCommand, { "--delete-source" }) },
        RefusedCase { "PasswordFileOnShred", { "shred", "--password-file", "pw", "a" },
            FillText(UserTexts::OptionNotForCommand, { "--password-file" }) },
        RefusedCase { "ValueOnFlag", { "encrypt", "--delete-source=1", "a" },
            FillText(UserTexts::OptionTakesNoValue, { "--delete-source" }) },
        RefusedCase { "MissingValue", { "encrypt", "a", "--password-file" },
            FillText(UserTexts::OptionValueMissing, { "--password-file" }) },
        RefusedCase {
            "EmptyFileName", { "encrypt", "--password-file=", "a" }, std::string(UserTexts::PasswordFileMissing) },
        RefusedCase { "TwoSources", { "encrypt", "--password-file", "pw", "--password-fd", "3", "a" },
            std::string(UserTexts::TwoPasswordSources) },
        RefusedCase { "NegativeDescriptor", { "encrypt", "--password-fd", "-1", "a" },
            FillText(UserTexts::BadDescriptor, { "-1" }) },
        RefusedCase { "DescriptorWithText", { "encrypt", "--password-fd=3x", "a" },
            FillText(UserTexts::BadDescriptor, { "3x" }) },
        RefusedCase {
            "EmptyDescriptor", { "encrypt", "--password-fd=", "a" }, FillText(UserTexts::BadDescriptor, { "" }) },
        RefusedCase { "NoJobs", { "encrypt", "--jobs", "0", "a" }, FillText(UserTexts::BadJobCount, { "0" }) },
        RefusedCase { "TooManyJobs", { "encrypt", "--jobs=257", "a" }, FillText(UserTexts::BadJobCount, { "257" }) },
        RefusedCase { "JobsNotANumber", { "shred", "-j", "two", "a" }, FillText(UserTexts::BadJobCount, { "two" }) },
        RefusedCase {
            "JobsOnClip", { "clip-encrypt", "--jobs", "2" }, FillText(UserTexts::OptionNotForCommand, { "--jobs" }) },
        RefusedCase {
            "UnknownFormat", { "encrypt", "--format", "zip", "a" }, FillText(UserTexts::UnknownFormat, { "zip" }) },
        RefusedCase { "FormatOnDecrypt", { "decrypt", "--format", "age", "a" },
            FillText(UserTexts::OptionNotForCommand, { "--format" }) },
        RefusedCase {
            "IdentityOnEncrypt", { "encrypt", "-i", "key", "a" }, FillText(UserTexts::OptionNotForCommand, { "-i" }) },
        RefusedCase { "RecipientWithoutAge", { "encrypt", "--recipient", "age1x", "a" },
            std::string(UserTexts::AgeOptionWithoutFormat) },
        RefusedCase { "ArmorForVlx", { "encrypt", "--format", "vlx", "--armor", "a" },
            std::string(UserTexts::AgeOptionWithoutFormat) },
        RefusedCase { "KeysAndPassword", { "encrypt", "--format", "age", "-R", "team", "--password-file", "pw", "a" },
            std::string(UserTexts::RecipientsAndPassword) },
        RefusedCase { "ArmorTakesNoValue", { "encrypt", "--format", "age", "--armor=yes", "a" },
            FillText(UserTexts::OptionTakesNoValue, { "--armor" }) },
        RefusedCase { "HugeDescriptor", { "encrypt", "--password-fd", "99999999999", "a" },
            FillText(UserTexts::BadDescriptor, { "99999999999" }) },
        RefusedCase { "StreamAmongFiles", { "encrypt", "a", "-" }, std::string(UserTexts::StreamNotAlone) },
        RefusedCase { "StreamTwice", { "decrypt", "-", "-" }, std::string(UserTexts::StreamNotAlone) },
        RefusedCase { "ShredStream", { "shred", "--yes", "-" }, std::string(UserTexts::StreamNotShredded) },
        RefusedCase {
            "OutputOfTwoInputs", { "encrypt", "-o", "x", "a", "b" }, std::string(UserTexts::OutputNeedsOneInput) },
        RefusedCase {
            "OutputWithoutValue", { "encrypt", "a", "-o" }, FillText(UserTexts::OptionValueMissing, { "-o" }) },
        RefusedCase {
            "OutputEmpty", { "encrypt", "--output=", "a" }, FillText(UserTexts::OptionValueMissing, { "--output" }) },
        RefusedCase {
            "OutputOnShred", { "shred", "-o", "x", "a" }, FillText(UserTexts::OptionNotForCommand, { "-o" }) },
        RefusedCase { "OutputOnClip", { "clip-decrypt", "--output", "x" },
            FillText(UserTexts::OptionNotForCommand, { "--output" }) },
        RefusedCase { "DeleteSourceOfStream", { "decrypt", "--delete-source", "-" },
            std::string(UserTexts::DeleteSourceWithStream) },
        RefusedCase { "DeleteSourceToStandardOutput", { "decrypt", "--delete-source", "-o", "-", "a.VLX" },
            std::string(UserTexts::DeleteSourceWithStream) },
        RefusedCase { "PasswordOnTheStreamsInput", { "encrypt", "--password-fd=0", "-" },
            std::string(UserTexts::PasswordFdIsInput) }),
    [](const testing::TestParamInfo<RefusedCase>& caseInfo) { return caseInfo.param.name; });

// A password on the command line shows in the process list: every form is refused, before
// anything else is looked at, and the refusal does not repeat the password.
struct PasswordCase {
    std::vector<std::string> arguments;
    // A view does not own its text. The cases pass string literals, which live as long as the
    // program; a view of a temporary string would dangle by the time the test reads it.
    std::string_view refusedName;
};

class PasswordOnCommandLine : public testing::TestWithParam<PasswordCase> { };

// The whole message is compared, not just searched for the option name, so a refusal that added
// any part of the typed password would fail.
TEST_P(PasswordOnCommandLine, IsRefusedWithoutRepeatingIt)
{
    try {
        ArgumentParser::Parse(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const CliFailure& failure) {
        EXPECT_EQ(failure.exitStatus(), ExitUsage);
        // Only the option name is filled in, cut off before the "=" or before a value attached to
        // the short form: both "--password=s3cret" and "-ps3cret" must lose their value.
        EXPECT_EQ(failure.what(),
            FillText(UserTexts::PasswordOnCommandLine, { GetParam().refusedName }) + std::string(UserTexts::UsageHint));
    }
}

// The last two cases fix the order of the checks. With "--help" present the password is still
// refused, although help wins over other mistakes, and with the unknown command "lock" the message
// is about the password and not about the command. A password may stand in the next argument,
// after an equals sign, or directly behind "-p". The cases have no names, so GoogleTest numbers
// them.
INSTANTIATE_TEST_SUITE_P(CommandLines, PasswordOnCommandLine,
    testing::Values(PasswordCase { { "encrypt", "--password", "s3cret", "a" }, "--password" },
        PasswordCase { { "encrypt", "--password=s3cret", "a" }, "--password" },
        PasswordCase { { "decrypt", "a", "--passwd=s3cret" }, "--passwd" },
        PasswordCase { { "clip-decrypt", "--pass", "s3cret" }, "--pass" },
        PasswordCase { { "clip-encrypt", "-p", "s3cret" }, "-p" },
        PasswordCase { { "encrypt", "-ps3cret", "a" }, "-p" },
        PasswordCase { { "--password=s3cret", "--help" }, "--password" },
        PasswordCase { { "lock", "--pw=s3cret" }, "--pw" }));

// A mistyped option may carry a password after its "=": only the name is repeated.
TEST(ArgumentParser, UnknownOptionIsNamedWithoutItsValue)
{
    try {
        // This spelling is not one of the refused password names, so it takes the path of any
        // unknown option, where the parser cannot know that the value is a password.
        ArgumentParser::Parse(std::vector<std::string> { "encrypt", "--pasword=s3cret", "a" });
        FAIL() << "accepted";
    } catch (const CliFailure& failure) {
        // Copied into a string so that it can be both compared by content and searched.
        const std::string message = failure.what();
        EXPECT_EQ(message, FillText(UserTexts::UnknownOption, { "--pasword" }) + std::string(UserTexts::UsageHint));
        // States the rule by itself, whatever the wording of the message, and prints the message
        // if the value does turn up in it.
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
}

} // namespace
} // namespace vellora
