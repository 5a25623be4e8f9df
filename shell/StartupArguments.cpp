#include "shell/StartupArguments.h"

#include "Version.h"
#include "files/CipherFileNames.h"
#include "files/FolderWalk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vellora {
namespace {

struct CommandOption {
    std::string_view name;
    StartupCommand command;
};

constexpr std::array<CommandOption, 3> CommandOptions { {
    { "--encrypt", StartupCommand::FileLock },
    { "--decrypt", StartupCommand::FileUnlock },
    { "--shred", StartupCommand::Delete },
} };

// The toolkit's documented options; it reads and removes them itself.
constexpr std::array<std::string_view, 12> ToolkitOptionsWithValue { "-platform", "-platformpluginpath",
    "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-session", "-display",
    "-geometry", "-style", "-stylesheet" };
constexpr std::array<std::string_view, 5> ToolkitFlags { "-reverse", "-widgetcount", "-nograb", "-dograb", "-sync" };

constexpr std::string_view HelpHint = "\n使い方は vellora --help で表示されます。 (See vellora --help.)";

bool Contains(std::span<const std::string_view> names, std::string_view argument)
{
    return std::find(names.begin(), names.end(), argument) != names.end();
}

bool IsEncryptedName(const std::string& path)
{
    constexpr std::size_t Length = EncryptedExtension.size();
    if (path.size() < Length) {
        return false;
    }
    return std::equal(path.end() - Length, path.end(), EncryptedExtension.begin(), EncryptedExtension.end(),
        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

// A file manager opens .VLX files with the program: they are decrypted, as a drop on FileUnlock
// would do. A folder is never taken for one, whatever its name.
bool AllEncryptedFiles(const std::vector<std::string>& paths)
{
    return !paths.empty() && std::all_of(paths.begin(), paths.end(), [](const std::string& path) {
        return IsEncryptedName(path) && !IsFolder(path);
    });
}

std::string Absolute(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

StartupRequest Refusal(std::string message)
{
    StartupRequest request;
    request.action = StartupRequest::Action::RefuseUsage;
    request.refusal = std::move(message) + std::string(HelpHint);
    return request;
}

} // namespace

StartupRequest StartupArguments::Parse(std::span<const std::string> arguments)
{
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    const auto asked = [&](std::string_view a, std::string_view b) {
        return std::any_of(arguments.begin(), optionsEnd, [&](const std::string& x) { return x == a || x == b; });
    };
    // Asked for help or the version, nothing else on the line matters.
    StartupRequest request;
    if (asked("--help", "-h")) {
        request.action = StartupRequest::Action::PrintHelp;
        return request;
    }
    if (asked("--version", "-v")) {
        request.action = StartupRequest::Action::PrintVersion;
        return request;
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            request.paths.push_back(Absolute(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const auto command = std::find_if(CommandOptions.begin(), CommandOptions.end(),
            [&](const CommandOption& option) { return option.name == argument; });
        if (command != CommandOptions.end()) {
            if (request.command != StartupCommand::None) {
                return Refusal("--encrypt, --decrypt, --shred のどれか一つだけを指定してください: " + argument);
            }
            request.command = command->command;
        } else if (Contains(ToolkitFlags, argument)) {
            request.toolkitArguments.push_back(argument);
        } else if (Contains(ToolkitOptionsWithValue, argument)) {
            if (i + 1 >= arguments.size()) {
                return Refusal(argument + " の後に値がありません。");
            }
            request.toolkitArguments.push_back(argument);
            request.toolkitArguments.push_back(arguments[++i]);
        } else {
            // Named without what follows its "=".
            return Refusal("不明なオプションです: " + argument.substr(0, argument.find('=')));
        }
    }
    if (request.command == StartupCommand::None && AllEncryptedFiles(request.paths)) {
        request.command = StartupCommand::FileUnlock;
    }
    return request;
}

std::string_view StartupArguments::HelpText()
{
    return R"(使い方 (usage):
  vellora [PATH...]
  vellora --encrypt PATH...
  vellora --decrypt PATH...
  vellora --shred PATH...
  vellora --version
  vellora --help

ウィンドウを開き、PATH をウィンドウにドロップしたときと同じように選択します。
フォルダはその下のすべてのファイル ("." で始まる名前を除く) を表します。
Opens the window with the PATHs selected, as if they were dropped on it; a folder stands for
every file beneath it, except names that start with ".".
PATH がすべて .VLX ファイルなら、--decrypt と同じく復号化を始めます。
When every PATH is a .VLX file, decryption starts as with --decrypt.

オプション (options):
  --encrypt       ウィンドウが開いたらすぐに PATH の暗号化を始めます。
                  Starts encrypting the PATHs once the window shows.
  --decrypt       ウィンドウが開いたらすぐに PATH の復号化を始めます。
                  Starts decrypting the PATHs once the window shows.
  --shred         ウィンドウが開いたらすぐに PATH の削除 (シュレッダー) の確認を求めます。
                  Asks to shred the PATHs once the window shows.
  --version, -v   バージョンを表示します。 Prints the version.
  --help, -h      この説明を表示します。 Shows this text.
  --              これより後はすべて PATH です。 Everything after it is a PATH.
  Qt のオプション (-platform, -style など) も使えます。 Qt's own options are accepted too.

パスワードは開いたダイアログで入力します。コマンドラインでは受け付けません。
The password is typed in the dialog, never taken from the command line.
ウィンドウのない環境では vellora-cli を使ってください。 Without a desktop, use vellora-cli.
)";
}

std::string StartupArguments::VersionText()
{
    return "vellora " + std::string(Version) + "\n";
}

} // namespace vellora
