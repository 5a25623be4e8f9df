#include "Version.h"
#include "files/io/FileSizeLimit.h"
#include "secrets/CoreDumps.h"
#include "shell/HandOverClient.h"
#include "shell/InstanceAddress.h"
#include "shell/InstanceLock.h"
#include "shell/ShellApp.h"
#include "shell/StartupArguments.h"
#include "texts/UserTexts.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    vellora::TurnOffCoreDumps();
    vellora::FailWritesPastTheFileSizeLimit();
    using vellora::StartupRequest;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const StartupRequest request = vellora::StartupArguments::Parse(arguments);
    switch (request.action) {
    case StartupRequest::Action::PrintHelp:
        std::cout << vellora::UserTexts::WindowHelpText;
        return 0;
    case StartupRequest::Action::PrintVersion:
        std::cout << vellora::FillText(vellora::UserTexts::WindowVersionLine, { vellora::Version }) << '\n';
        return 0;
    case StartupRequest::Action::RefuseUsage:
        std::cerr << "vellora: " << request.refusal << '\n';
        return vellora::StartupArguments::UsageStatus;
    case StartupRequest::Action::OpenWindow:
        break;
    }
    if (!vellora::StartupArguments::DisplayNamed(request, [](const char* name) { return std::getenv(name); })) {
        std::cerr << vellora::UserTexts::NoDisplay << '\n';
        return vellora::StartupArguments::NoDisplayStatus;
    }

    // A window already open on this display takes the files and the command, as a drop on it would.
    // The lock keeps two starts at once from both finding no window and both taking the socket.
    const auto environment = [](const char* name) { return std::getenv(name); };
    const std::optional<vellora::InstanceAddress> address = vellora::InstanceAddress::Find(environment);
    std::optional<vellora::InstanceLock> socketLock;
    std::string socketPath;
    if (address && (socketLock = vellora::InstanceLock::Take(address->lockPath, std::chrono::seconds(5)))) {
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        const vellora::HandOver handOver { request.command, request.paths, token != nullptr ? token : "" };
        using Result = vellora::HandOverClient::Result;
        switch (vellora::HandOverClient::Send(address->socketPath, handOver, std::chrono::seconds(5))) {
        case Result::Delivered:
            return 0;
        case Result::NoWindow:
            socketPath = address->socketPath;
            break;
        case Result::Unanswered:
            // A window that does not answer keeps its socket; this one opens without.
            break;
        }
    }

    // The toolkit sees only its own options, so that no file name is ever taken for one of them.
    std::vector<std::string> toolkitArguments { argv[0] };
    toolkitArguments.insert(toolkitArguments.end(), request.toolkitArguments.begin(), request.toolkitArguments.end());
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments) {
        toolkitArgv.push_back(argument.data());
    }
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());
    vellora::ShellApp app(toolkitArgc, toolkitArgv.data());
    app.InitInstance(request, socketPath, std::move(socketLock));
    return 0;
}
