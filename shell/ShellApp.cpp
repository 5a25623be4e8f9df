#include "shell/ShellApp.h"

#include "shell/MainToolWindow.h"

#include <QLibraryInfo>

namespace vellora {

ShellApp::ShellApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ShellApp::InitInstance()
{
    // The toolkit's own dialogs (the open-file dialog above all) speak Japanese like the rest.
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&toolkitTexts);
    }
    MainToolWindow window;
    setWindowIcon(window.windowIcon());
    window.exec();
    return false;
}

} // namespace vellora
