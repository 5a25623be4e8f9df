#pragma once

#include "shell/InstanceLock.h"

#include <QApplication>
#include <QTranslator>

#include <optional>
#include <string>

namespace vellora {

struct StartupRequest;

// The application: runs the main tool window as a modal dialog and ends when it closes.
class ShellApp : public QApplication {
    Q_OBJECT

public:
    ShellApp(int& argc, char** argv);

    // Runs the window on the command line's request. With a socket path the window listens there
    // for the files of later starts, and the lock that kept them from taking the socket meanwhile
    // is released once it does. Returns false: the application ends with the window, without a
    // loop of its own.
    bool InitInstance(
        const StartupRequest& request, const std::string& socketPath, std::optional<InstanceLock> socketLock);

private:
    QTranslator toolkitTexts;
};

} // namespace vellora
