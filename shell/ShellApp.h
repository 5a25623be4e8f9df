#pragma once

#include <QApplication>
#include <QTranslator>

namespace vellora {

// The application: runs the main tool window as a modal dialog and ends when it closes.
class ShellApp : public QApplication {
    Q_OBJECT

public:
    ShellApp(int& argc, char** argv);

    // Returns false: the application ends with the window, without a loop of its own.
    bool InitInstance();

private:
    QTranslator toolkitTexts;
};

} // namespace vellora
