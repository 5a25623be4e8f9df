#include "cli/PasswordSource.h"

#include "cipher/CodePage932.h"
#include "cli/CliFailure.h"
#include "cli/LineReader.h"
#include "cli/TerminalPrompt.h"
#include "files/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vellora {

namespace {

constexpr std::string_view PasswordPrompt = "パスワード：";
constexpr std::string_view ConfirmationPrompt = "パスワードの確認：";
constexpr std::string_view MismatchMessage = "パスワードの確認とあっていません";

[[noreturn]] void FailOnSource(int errorCode, const std::string& source)
{
    throw CliFailure("パスワードを読めません: " + FileErrorMessage(FileError::FromErrno(errorCode, source)), ExitUsage);
}

void ReadLineOf(int fd, const std::string& source, Password& text)
{
    try {
        ReadFirstLine(fd, text);
    } catch (const std::system_error& error) {
        FailOnSource(error.code().value(), source);
    }
}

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

} // namespace

PasswordSource::PasswordSource(const CliOptions& cliOptions)
    : options(cliOptions)
{
}

void PasswordSource::Read(Password& password, bool confirm) const
{
    Password text;
    ReadText(text, confirm);
    std::string bytes;
    try {
        bytes = ToCodePage932(text.View());
    } catch (const CodePage932Error& error) {
        throw CliFailure(
            std::string("パスワードをコードページ 932 (Shift_JIS) で表せません: ") + error.what(), ExitUsage);
    }
    password.Assign(bytes);
    Password::Wipe(bytes);
}

void PasswordSource::ReadText(Password& text, bool confirm) const
{
    if (options.passwordFile) {
        const int fd = open(options.passwordFile->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            FailOnSource(errno, *options.passwordFile);
        }
        const FileDescriptor file(fd);
        ReadLineOf(file.get(), *options.passwordFile, text);
    } else if (options.passwordFd) {
        ReadLineOf(*options.passwordFd, "--password-fd " + std::to_string(*options.passwordFd), text);
    } else {
        ReadFromTerminal(text, confirm);
    }
}

void PasswordSource::ReadFromTerminal(Password& text, bool confirm) const
{
    const std::unique_ptr<TerminalPrompt> terminal = TerminalPrompt::Open();
    if (!terminal) {
        throw CliFailure(
            "パスワードを入力する端末がありません。--password-file FILE か --password-fd N で渡してください。",
            ExitUsage);
    }
    const CliFailure cancelled("パスワードの入力が取り消されました。", ExitFailure);
    for (int attempt = 0; attempt < ConfirmationAttempts; ++attempt) {
        text.Wipe();
        if (!terminal->ReadHidden(PasswordPrompt, text)) {
            throw cancelled;
        }
        if (!confirm) {
            return;
        }
        Password confirmation;
        if (!terminal->ReadHidden(ConfirmationPrompt, confirmation)) {
            throw cancelled;
        }
        if (confirmation.View() == text.View()) {
            return;
        }
        terminal->Write(std::string(MismatchMessage) + "\n");
    }
    throw CliFailure(std::string(MismatchMessage), ExitUsage);
}

} // namespace vellora
