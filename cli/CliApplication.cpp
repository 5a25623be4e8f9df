#include "cli/CliApplication.h"

#include "Version.h"
#include "cipher/EngineSetting.h"
#include "cli/AgeKeyFiles.h"
#include "cli/ArgumentParser.h"
#include "cli/BatchRunner.h"
#include "cli/CliFailure.h"
#include "cli/ClipTextFilter.h"
#include "cli/InterruptFlag.h"
#include "cli/PasswordSource.h"
#include "cli/TerminalProgressBar.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalText.h"
#include "clipboard/ClipboardSeedSetting.h"
#include "files/batch/ChosenOutputBatch.h"
#include "files/batch/FileBatch.h"
#include "files/batch/FolderWalk.h"
#include "files/batch/SelectionList.h"
#include "files/io/FileError.h"
#include "files/io/PosixFile.h"
#include "files/jobs/JobSettings.h"
#include "secrets/Secret.h"
#include "texts/CodePage932.h"
#include "texts/CommandLineOptions.h"
#include "texts/UserTexts.h"

#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>

namespace vellora {

namespace {

bool AsksConfirmation(CliCommand command)
{
    return command == CliCommand::Encrypt || command == CliCommand::ClipEncrypt;
}

std::size_t JobCount(const CliOptions& options)
{
    return options.jobs.value_or(AvailableCores());
}

// Whether the command takes a password: not to encrypt to keys, and not to decrypt with
// identities unless a password source is named too.
bool TakesPassword(const CliOptions& options)
{
    if (options.command == CliCommand::Encrypt) {
        return !options.EncryptsToKeys();
    }
    return options.identityFiles.empty() || options.HasPasswordSource();
}

// The settings of one batch: the format and keys asked for, and the password as typed (the
// passphrase of age files) and in code page 932 (that of `.VLX` files), both wiped with them.
JobSettings SettingsOf(const CliOptions& options)
{
    JobSettings settings;
    settings.deleteSource = options.deleteSource;
    settings.format = options.format;
    settings.armor = options.armor;
    settings.recipients = AgeKeyFiles::Recipients(options);
    settings.identities = AgeKeyFiles::Identities(options);
    if (!TakesPassword(options)) {
        return settings;
    }
    const bool encrypt = options.command == CliCommand::Encrypt;
    Secret typed = PasswordSource(options).ReadTyped(AsksConfirmation(options.command));
    if (encrypt && options.format == FileFormat::Age && typed.Empty()) {
        throw CliFailure(UserTexts::AgeEmptyPassphrase, ExitUsage);
    }
    try {
        settings.password = ToCodePage932(typed);
    } catch (const CodePage932Error&) {
        // age files take the passphrase as typed; only `.VLX` files need it converted, and those
        // of a decryption are then refused one by one.
        if (encrypt && options.format == FileFormat::Vlx) {
            throw CliFailure(UserTexts::PasswordCodePage932Refusal, ExitUsage);
        }
    }
    settings.passphrase = std::move(typed);
    return settings;
}

} // namespace

CliApplication::CliApplication(std::istream& input, std::ostream& output, std::ostream& errors, int errorsColumns)
    : in(input)
    , out(output)
    , err(errors)
    , progressColumns(errorsColumns)
{
}

int CliApplication::Run(std::span<const std::string> arguments)
{
    if (const std::string& refusal = EngineSetting::OfProcess().Refusal(); !refusal.empty()) {
        err << refusal << std::endl;
        return ExitUsage;
    }
    try {
        return RunCommand(ArgumentParser::Parse(arguments));
    } catch (const CliFailure& failure) {
        err << failure.what() << std::endl;
        return failure.exitStatus();
    } catch (const FileError& error) {
        // Raised outside a batch, which reports its own: a standard stream that cannot be used.
        const std::string message = FileErrorMessage(error);
        err << (progressColumns > 0 ? ShownOnTerminal(message) : message) << std::endl;
        return ExitFailure;
    } catch (const Interrupted& interrupted) {
        err << interrupted.what() << std::endl;
        interrupted.EndProcess();
    } catch (const std::bad_alloc&) {
        err << UserTexts::OutOfMemory << std::endl;
    } catch (const std::exception& error) {
        err << FillText(UserTexts::WithDetail, { UserTexts::InternalError, error.what() }) << std::endl;
    }
    return ExitFailure;
}

int CliApplication::RunCommand(const CliOptions& options)
{
    switch (options.command) {
    case CliCommand::Help:
        out << UserTexts::HelpBeforeOptions << CliOptionsHelp() << UserTexts::HelpAfterOptions << std::flush;
        return ExitSuccess;
    case CliCommand::Version:
        out << FillText(UserTexts::VersionLine, { Version }) << std::endl;
        return ExitSuccess;
    case CliCommand::Encrypt:
    case CliCommand::Decrypt:
        return RunFileJobs(options);
    case CliCommand::Shred:
        return RunShred(options);
    case CliCommand::ClipEncrypt:
    case CliCommand::ClipDecrypt:
        return RunClipText(options);
    }
    return ExitUsage;
}

SelectionList CliApplication::SelectionOf(const CliOptions& options)
{
    SelectionList selection;
    for (const std::string& item : options.items) {
        selection.AppendDropped(item);
    }
    if (selection.IsEmpty() && !selection.UnreadFolders().empty()) {
        // Named as a batch names them, since they are why nothing was selected.
        std::string message(UserTexts::FoldersNotRead);
        for (const std::string& folder : selection.UnreadFolders()) {
            message += "\n  " + folder;
        }
        throw CliFailure(message, ExitFailure);
    }
    if (selection.IsEmpty()) {
        throw CliFailure(UserTexts::NothingSelected, ExitUsage);
    }
    return selection;
}

int CliApplication::RunFileJobs(const CliOptions& options)
{
    const CipherDirection direction
        = options.command == CliCommand::Encrypt ? CipherDirection::Encryption : CipherDirection::Decryption;
    const std::string& item = options.items.front();
    const bool readsStream = item == StandardStream;
    const bool writesStream = options.output ? *options.output == StandardStream : readsStream;
    // Standard output is the process's own: the streams of this object carry only its messages.
    // The age armor is text, and is shown there as age shows it.
    const bool writesText = options.format == FileFormat::Age && options.armor;
    if (writesStream && direction == CipherDirection::Encryption && !writesText && isatty(STDOUT_FILENO)) {
        throw CliFailure(UserTexts::CipherTextToTerminal, ExitUsage);
    }
    if (options.output && !readsStream && IsFolder(item)) {
        throw CliFailure(FillText(UserTexts::OutputOfFolder, { item }).append(UserTexts::UsageHint), ExitUsage);
    }
    SelectionList selection;
    if (readsStream) {
        selection.Append(std::string(UserTexts::StandardInputName));
    } else {
        selection = SelectionOf(options);
    }
    const JobSettings settings = SettingsOf(options);
    if (writesStream) {
        return RunToStandardOutput(direction, item, settings);
    }

    // A signal only raises the flag while a job could notice it; one that waits on standard input
    // would wait as long, so the signal ends it, and its output, made without a name, goes with it.
    std::optional<InterruptFlag> interrupts;
    if (!readsStream) {
        interrupts.emplace();
    }
    // A stream's length is not known in advance: it has no bar to fill.
    TerminalProgressBar progress(err, progressColumns > 0 && !readsStream, progressColumns);
    BatchRunner runner(out, err, progress, progressColumns > 0, JobCount(options));
    if (readsStream) {
        PosixFile input = PosixFile::Duplicate(STDIN_FILENO, std::string(UserTexts::StandardInputName));
        return runner.RunReplacing(
            ChosenOutputStreamBatch(direction, *options.output, settings, input), selection, options.force);
    }
    if (options.output) {
        return runner.RunReplacing(ChosenOutputBatch(direction, *options.output, settings), selection, options.force);
    }
    if (options.command == CliCommand::Encrypt) {
        return runner.Encrypt(selection, settings, options.force);
    }
    return runner.Decrypt(selection, settings, options.force);
}

int CliApplication::RunToStandardOutput(
    CipherDirection direction, const std::string& inputPath, const JobSettings& settings)
{
    const bool readsStream = inputPath == StandardStream;
    const std::string inputName = readsStream ? std::string(UserTexts::StandardInputName) : inputPath;
    PosixFile input = readsStream
        ? PosixFile::Duplicate(STDIN_FILENO, inputName)
        : PosixFile::OpenExisting(inputPath, PosixFile::Access::Read, PosixFile::Links::Follow);
    PosixFile output = PosixFile::Duplicate(STDOUT_FILENO, std::string(UserTexts::StandardOutputName));
    // Typed on the terminal that shows the output, the output waits for the end of the input, so
    // that it does not come between the lines typed (as age holds its armor there); the text held
    // may be decrypted, and is wiped.
    const bool holdsOutput = readsStream && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    Secret held;
    const std::optional<std::string> refusal = RunStream(
        direction, settings, input, inputName,
        [&](std::span<const std::uint8_t> bytes) {
            if (holdsOutput) {
                held.Append({ reinterpret_cast<const char*>(bytes.data()), bytes.size() });
            } else {
                output.Write(bytes);
            }
        },
        CurrentLocalSeconds);
    output.Write(held.Bytes());
    if (refusal) {
        err << (progressColumns > 0 ? ShownOnTerminal(*refusal) : *refusal) << std::endl;
        return ExitFailure;
    }
    return ExitSuccess;
}

int CliApplication::RunShred(const CliOptions& options)
{
    SelectionList selection = SelectionOf(options);
    if (!options.assumeYes) {
        const std::unique_ptr<TerminalPrompt> terminal = TerminalPrompt::Open();
        if (!terminal) {
            throw CliFailure(UserTexts::NoTerminalForQuestion, ExitUsage);
        }
        if (!terminal->AskYesNo(ShredQuestionFor(selection.Size()))) {
            return ExitFailure;
        }
    }
    const InterruptFlag interrupts;
    TerminalProgressBar noProgress(err, false, 0);
    return BatchRunner(out, err, noProgress, progressColumns > 0, JobCount(options)).Shred(selection);
}

int CliApplication::RunClipText(const CliOptions& options)
{
    const bool encrypt = options.command == CliCommand::ClipEncrypt;
    // As typed: the text to decrypt tells whether it takes the password so (age) or in code page
    // 932 (hex), as the encryption does.
    const Secret typed = PasswordSource(options).ReadTyped(AsksConfirmation(options.command));
    // Read after the password, which --password-fd 0 takes from the first line of this input.
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    const std::uint32_t seed = LoadClipboardSeed();
    out << (encrypt ? ClipTextFilter::Encrypt(text, PasswordSource::InCodePage932(typed).View(), seed)
                    : ClipTextFilter::Decrypt(text, typed, seed))
        << std::flush;
    if (!out) {
        throw CliFailure(UserTexts::StandardOutputFailed, ExitFailure);
    }
    return ExitSuccess;
}

} // namespace vellora
