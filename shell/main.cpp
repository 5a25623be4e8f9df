#include "Version.h"
#include "cipher/CoreDumps.h"
#include "files/FileSizeLimit.h"
#include "shell/ShellApp.h"
#include "shell/StartupArguments.h"
#include "texts/UserTexts.h"

#include <cstdlib>
#include <iostream>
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
    app.InitInstance(request);
    return 0;
}
