#pragma once

#include <QApplication>
#include <QTranslator>

namespace vellora {

struct StartupRequest;

// The application: runs the main tool window as a modal dialog and ends when it closes.
class ShellApp : public QApplication {
    Q_OBJECT

public:
    ShellApp(int& argc, char** argv);

    // Runs the window on the command line's request. Returns false: the application ends with
    // the window, without a loop of its own.
    bool InitInstance(const StartupRequest& request);

private:
    QTranslator toolkitTexts;
};

} // namespace vellora
