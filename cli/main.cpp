#include "cli/CliApplication.h"
#include "files/io/FileSizeLimit.h"
#include "secrets/CoreDumps.h"

#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// The width of the terminal on the descriptor; 0 when it is no terminal, so no bar is drawn.
int TerminalColumns(int fd)
{
    constexpr int UsualColumns = 80;
    if (!isatty(fd)) {
        return 0;
    }
    winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return UsualColumns;
    }
    return size.ws_col;
}

} // namespace

int main(int argc, char** argv)
{
    vellora::TurnOffCoreDumps();
    vellora::FailWritesPastTheFileSizeLimit();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    vellora::CliApplication application(std::cin, std::cout, std::cerr, TerminalColumns(STDERR_FILENO));
    return application.Run(arguments);
}
