#include "cli/ArgumentParser.h"

#include "cli/CliFailure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace vellora {

namespace {

struct CommandName {
    std::string_view name;
    CliCommand command;
};

constexpr std::array<CommandName, 5> CommandNames { {
    { "encrypt", CliCommand::Encrypt },
    { "decrypt", CliCommand::Decrypt },
    { "shred", CliCommand::Shred },
    { "clip-encrypt", CliCommand::ClipEncrypt },
    { "clip-decrypt", CliCommand::ClipDecrypt },
} };

// Options that would carry the password itself; refused whatever follows them.
constexpr std::array<std::string_view, 5> PasswordOptionNames { "--password", "--passwd", "--pass", "--pw", "-p" };

constexpr std::string_view HelpHint = "\n使い方は vellora-cli --help で表示されます。 (See vellora-cli --help.)";

[[noreturn]] void Refuse(const std::string& message)
{
    throw CliFailure(message + std::string(HelpHint), ExitUsage);
}

std::string_view OptionName(std::string_view argument)
{
    return argument.substr(0, argument.find('='));
}

// "-p" takes its value attached as well, as in "-pVALUE".
bool IsPasswordOption(std::string_view argument)
{
    return std::find(PasswordOptionNames.begin(), PasswordOptionNames.end(), OptionName(argument))
        != PasswordOptionNames.end()
        || (argument.starts_with("-p") && !argument.starts_with("--"));
}

// The name under which a password option is refused, without any value attached to it.
std::string_view PasswordOptionName(std::string_view argument)
{
    return argument.starts_with("--") ? OptionName(argument) : argument.substr(0, 2);
}

bool IsHelpOption(std::string_view argument)
{
    return argument == "--help" || argument == "-h";
}

bool IsFileCommand(CliCommand command)
{
    return command == CliCommand::Encrypt || command == CliCommand::Decrypt || command == CliCommand::Shred;
}

bool TakesPassword(CliCommand command)
{
    return command != CliCommand::Shred;
}

// The scan before the real parse: a password on the command line is refused, and --help wins
// over every other mistake. Both stop at "--", after which only paths follow.
std::optional<CliOptions> ScanForPasswordAndHelp(std::span<const std::string> arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    for (auto it = arguments.begin(); it != end; ++it) {
        if (IsPasswordOption(*it)) {
            // The value is not repeated here: it should not reach the screen a second time.
            Refuse("パスワードはコマンドラインでは受け付けません (" + std::string(PasswordOptionName(*it))
                + ")。コマンドラインの引数はプロセスの一覧 (ps など) で他の利用者にも見えるためです。"
                  "端末で入力するか、--password-file FILE または --password-fd N を使ってください。\n"
                  "A password is never taken from the command line: it would show in the process list.");
        }
    }
    if (std::any_of(arguments.begin(), end, [](const std::string& argument) { return IsHelpOption(argument); })) {
        return CliOptions {};
    }
    return std::nullopt;
}

CliCommand CommandOf(const std::string& argument)
{
    for (const CommandName& entry : CommandNames) {
        if (argument == entry.name) {
            return entry.command;
        }
    }
    if (argument.starts_with('-')) {
        Refuse("最初の引数はコマンドです: encrypt, decrypt, shred, clip-encrypt, clip-decrypt");
    }
    Refuse("不明なコマンドです: " + argument);
}

int ParseDescriptor(std::string_view text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        Refuse("--password-fd には 0 以上のファイル記述子の番号を指定してください: " + std::string(text));
    }
    return value;
}

class OptionReader {
public:
    OptionReader(CliCommand command, std::span<const std::string> afterCommand)
        : arguments(afterCommand)
    {
        options.command = command;
    }

    CliOptions Read()
    {
        bool optionsEnded = false;
        for (position = 0; position < arguments.size(); ++position) {
            const std::string& argument = arguments[position];
            if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
                options.items.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else {
                ReadOption(argument);
            }
        }
        CheckItems();
        return options;
    }

private:
    void ReadOption(const std::string& argument)
    {
        const std::string_view name = OptionName(argument);
        const bool hasValue = name.size() != argument.size();
        if (name == "--password-file" || name == "--password-fd") {
            RequireCommand(TakesPassword(options.command), name);
            if (options.passwordFile || options.passwordFd) {
                Refuse("パスワードの読み取り元は --password-file か --password-fd のどちらか一つだけです。");
            }
            const std::string value = ValueOf(argument, name, hasValue);
            if (name == "--password-fd") {
                options.passwordFd = ParseDescriptor(value);
            } else if (value.empty()) {
                Refuse("--password-file にはファイルを指定してください。");
            } else {
                options.passwordFile = value;
            }
            return;
        }
        const bool deleteSource = name == "--delete-source";
        const bool yes = name == "--yes" || name == "-y";
        // Named without what follows its "=", which may be a password under a mistyped name.
        if (!deleteSource && !yes) {
            Refuse("不明なオプションです: " + std::string(name));
        }
        if (hasValue) {
            Refuse("このオプションは値を取りません: " + std::string(name));
        }
        if (deleteSource) {
            RequireCommand(options.command == CliCommand::Encrypt || options.command == CliCommand::Decrypt, name);
            options.deleteSource = true;
        } else {
            RequireCommand(options.command == CliCommand::Shred, name);
            options.assumeYes = true;
        }
    }

    std::string ValueOf(const std::string& argument, std::string_view name, bool hasValue)
    {
        if (hasValue) {
            return argument.substr(name.size() + 1);
        }
        if (position + 1 >= arguments.size()) {
            Refuse(std::string(name) + " の後に値がありません。");
        }
        return arguments[++position];
    }

    void RequireCommand(bool accepted, std::string_view name)
    {
        if (!accepted) {
            Refuse("このコマンドでは使えないオプションです: " + std::string(name));
        }
    }

    void CheckItems() const
    {
        if (IsFileCommand(options.command) && options.items.empty()) {
            Refuse("ファイルまたはフォルダを指定してください。");
        }
        if (!IsFileCommand(options.command) && !options.items.empty()) {
            Refuse("clip-encrypt と clip-decrypt は標準入力を読みます。ファイルは指定できません: "
                + options.items.front());
        }
    }

    std::span<const std::string> arguments;
    std::size_t position = 0;
    CliOptions options;
};

} // namespace

CliOptions ArgumentParser::Parse(std::span<const std::string> arguments)
{
    if (std::optional<CliOptions> help = ScanForPasswordAndHelp(arguments)) {
        return *help;
    }
    if (arguments.empty()) {
        Refuse("コマンドを指定してください: encrypt, decrypt, shred, clip-encrypt, clip-decrypt");
    }
    return OptionReader(CommandOf(arguments.front()), arguments.subspan(1)).Read();
}

std::string_view ArgumentParser::HelpText()
{
    return R"(使い方 (usage):
  vellora-cli encrypt [--delete-source] [--password-file FILE | --password-fd N] PATH...
  vellora-cli decrypt [--delete-source] [--password-file FILE | --password-fd N] PATH...
  vellora-cli shred [--yes] PATH...
  vellora-cli clip-encrypt [--password-file FILE | --password-fd N] < TEXT > CIPHER
  vellora-cli clip-decrypt [--password-file FILE | --password-fd N] < CIPHER > TEXT
  vellora-cli --help

コマンド (commands):
  encrypt       各ファイルを暗号化し、名前に ".VLX" を付けたファイルを横に作ります。
                Encrypts each file into a file beside it named with ".VLX" appended.
  decrypt       各 .VLX ファイルを復号化し、名前の最後の "." から後を除いたファイルを作ります。
                パスワードの違うファイルは知らせて飛ばし、次のファイルに進みます。
                Decrypts each file into its name cut at the last "."; a file with another
                password is reported and skipped.
  shred         各ファイルを 0xFE で上書きしてから削除します (元に戻せません)。
                端末で確認を求めます。--yes (-y) で確認を省きます。
                Overwrites each file with 0xFE, then deletes it. Asks on the terminal first
                unless --yes is given; without a terminal it refuses to run without --yes.
  clip-encrypt  標準入力のテキストを 16 進数の暗号文にして標準出力に書きます。
                Encrypts the text on standard input into hexadecimal cipher text.
  clip-decrypt  標準入力の 16 進数の暗号文を復号化して標準出力に書きます。
                Decrypts hexadecimal cipher text on standard input. The cipher text is the
                one the window puts on the clipboard; both use the same clipboard seed, the
                setting seed= of [clipboard] in ~/.config/Vellora/vellora.conf
                ($XDG_CONFIG_HOME/Vellora/vellora.conf), 0x7A3C5E19 when it is not set.
  テキストは UTF-8 で読み書きします (Text is read and written as UTF-8).

PATH にフォルダを指定すると、その下のすべてのファイル ("." で始まる名前を除く) を処理します。
処理はコマンドラインの順に行います。
A folder stands for every file beneath it, except names starting with "."; items are worked
on in command-line order.

オプション (options):
  --delete-source     処理の後で元ファイルを shred と同じ方法で削除します。
                      Shreds each source file after its job.
  --yes, -y           shred の確認を省きます。 Shreds without asking.
  --password-file FILE  FILE の 1 行目 (改行を除く) をパスワードにします。
                      Takes the password from the first line of FILE (without \n or \r\n).
  --password-fd N     開いているファイル記述子 N の 1 行目をパスワードにします。
                      Takes the password from the first line read from descriptor N.
                      空の入力と NUL バイトは拒否します。端末なら表示せずに入力を求めます。
                      An empty input or a NUL byte is refused; a terminal is asked
                      without echo, as below.
  --help, -h          この説明を表示します。 Shows this text.

パスワード (password):
  どちらの --password-* もなければ、端末 (/dev/tty) で入力を求めます (表示されません)。
  暗号化では確認のためにもう一度入力します。空のパスワードも使えます。
  パスワードをコマンドライン引数で渡すことはできません (--password などは拒否します)。
  引数はプロセスの一覧で他の利用者にも見えるためです。
  Without --password-file or --password-fd the password is asked on the terminal without
  echo, twice for encrypt. It is never taken from the command line, where it would show in
  the process list.

終了ステータス (exit status):
  0  すべて完了しました。 Everything was done.
  1  パスワードの違うファイルがあった、ファイルのエラーで処理が止まった、テキストを変換
     できなかった、または確認で中止しました。 A file had another password, a file error
     ended the batch, a text could not be converted, or the prompt was declined.
  2  使い方の誤り、パスワードを読めない、または入力できる端末がありません。
     Bad usage, an unreadable password source, or no terminal to ask on.
  Ctrl-C などのシグナルで中断すると、作りかけの出力を消してからそのシグナルで終わります。
  Interrupted by a signal, it removes the unfinished output and ends by that signal.
)";
}

} // namespace vellora
