/*
 * Gets the password of one command and checks it before handing it on. ReadTyped has ReadText
 * choose the source, a named file before a descriptor before the terminal, and then refuses
 * overlong lines and NUL bytes; Read adds the conversion to code page 932. Files and descriptors
 * pass through ReadLineOf, which changes over to the prompts of ReadFromTerminal when it finds a
 * terminal. The options are kept by reference and must outlive the object.
 */
#include "cli/PasswordSource.h"

#include "cli/CliFailure.h"
#include "cli/LineReader.h"
#include "cli/TerminalPrompt.h"
#include "files/io/FileError.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vellora {

namespace {

// Words an errno value as a file error on the source and raises it as a usage failure; callers
// rely on it not returning.
[[noreturn]] void FailOnSource(int errorCode, const std::string& source)
{
    throw CliFailure(
        FillText(UserTexts::PasswordUnreadable, { FileErrorMessage(FileError::FromErrno(errorCode, source)) }),
        ExitUsage);
}

// Closes the password file on leaving the scope, also when reading throws. It is not copyable,
// since two owners would close the same descriptor number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : fd(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(fd); }

    int get() const { return fd; }

private:
    int fd;
};

// Asks on the terminal without echo, twice when confirm is set and again while the two differ.
void ReadFromTerminal(TerminalPrompt& terminal, Secret& text, bool confirm)
{
    const CliFailure cancelled(UserTexts::PasswordEntryCancelled, ExitFailure);
    for (int attempt = 0; attempt < PasswordSource::ConfirmationAttempts; ++attempt) {
        // The same Secret serves each attempt, so the entry that did not match is wiped before the
        // next one.
        text.Wipe();
        if (!terminal.ReadHidden(UserTexts::PasswordLabel, text)) {
            throw cancelled;
        }
        if (!confirm) {
            return;
        }
        Secret confirmation;
        if (!terminal.ReadHidden(UserTexts::ConfirmationLabel, confirmation)) {
            throw cancelled;
        }
        if (confirmation == text) {
            return;
        }
        terminal.Write(std::string(UserTexts::ConfirmationMismatch) + "\n");
    }
    throw CliFailure(UserTexts::ConfirmationMismatch, ExitUsage);
}

// The first line of a file or descriptor; one that is a terminal is asked like the terminal itself,
// so that what is typed there never shows.
void ReadLineOf(int fd, const std::string& source, Secret& text, bool confirm)
{
    if (isatty(fd)) {
        // The prompt is given a duplicate, so fd itself stays with whoever passed it in, such as
        // the FileDescriptor in ReadText.
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            FailOnSource(errno, source);
        }
        TerminalPrompt terminal(own);
        ReadFromTerminal(terminal, text, confirm);
        return;
    }
    // Here confirm plays no part: a line from a file or pipe is read once. A lone line ending
    // counts as a line and gives an empty password.
    bool gotLine = false;
    try {
        gotLine = ReadFirstLine(fd, text);
    } catch (const std::system_error& error) {
        // LineTooLong is not a system_error, so it passes this handler and is worded in ReadTyped.
        FailOnSource(error.code().value(), source);
    }
    // No line at all, rather than an empty one: most likely a file that was never written.
    if (!gotLine) {
        throw CliFailure(FillText(UserTexts::PasswordSourceEmpty, { source }), ExitUsage);
    }
}

} // namespace

PasswordSource::PasswordSource(const CliOptions& cliOptions)
    : options(cliOptions)
{
}

Secret PasswordSource::Read(bool confirm) const
{
    return InCodePage932(ReadTyped(confirm));
}

Secret PasswordSource::InCodePage932(const Secret& typed)
{
    try {
        return ToCodePage932(typed);
    } catch (const CodePage932Error&) {
        throw CliFailure(UserTexts::PasswordCodePage932Refusal, ExitUsage);
    }
}

Secret PasswordSource::ReadTyped(bool confirm) const
{
    Secret text;
    try {
        ReadText(text, confirm);
    } catch (const LineTooLong&) {
        throw CliFailure(
            FillText(UserTexts::PasswordLineTooLong, { SourceName(), std::to_string(MaxLineLength) }), ExitUsage);
    }
    // No password field can give this byte, so the window could never open what it protects.
    if (text.View().find('\0') != std::string_view::npos) {
        throw CliFailure(FillText(UserTexts::PasswordHasNul, { SourceName() }), ExitUsage);
    }
    return text;
}

// Tests the options in the same order as ReadText, so that a message names the source really read.
std::string PasswordSource::SourceName() const
{
    if (options.passwordFile) {
        return *options.passwordFile;
    }
    if (options.passwordFd) {
        return "--password-fd " + std::to_string(*options.passwordFd);
    }
    return "/dev/tty";
}

void PasswordSource::ReadText(Secret& text, bool confirm) const
{
    if (options.passwordFile) {
        // O_NOCTTY keeps a terminal named as the password file from becoming the controlling
        // terminal.
        const int fd = open(options.passwordFile->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            FailOnSource(errno, SourceName());
        }
        const FileDescriptor file(fd);
        ReadLineOf(file.get(), SourceName(), text, confirm);
    } else if (options.passwordFd) {
        // Not wrapped in a FileDescriptor: the descriptor stays open, and with --password-fd 0 the
        // rest of standard input can still be read as the text.
        ReadLineOf(*options.passwordFd, SourceName(), text, confirm);
    } else {
        const std::unique_ptr<TerminalPrompt> terminal = TerminalPrompt::Open();
        if (!terminal) {
            throw CliFailure(UserTexts::NoTerminalForPassword, ExitUsage);
        }
        ReadFromTerminal(*terminal, text, confirm);
    }
}

} // namespace vellora
