#include "shell/ShellApp.h"

#include "Version.h"
#include "cipher/EngineSetting.h"
#include "shell/HandOverServer.h"
#include "shell/MainToolWindow.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/Translations.h"

#include <QLibraryInfo>

namespace vellora {

ShellApp::ShellApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setDesktopFileName(QString::fromUtf8(DesktopId));
}

bool ShellApp::InitInstance(
    const StartupRequest& request, const std::string& socketPath, std::optional<InstanceLock> socketLock)
{
    // The toolkit's own dialogs (the open-file dialog above all) speak the language of the rest.
    const QString toolkitCatalogue = QStringLiteral("qtbase_") + UiText(Translations::Language());
    if (toolkitTexts.load(toolkitCatalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&toolkitTexts);
    }
    if (const std::string& refusal = EngineSetting::OfProcess().Refusal(); !refusal.empty()) {
        MessageBoxes::Show(nullptr, QString::fromStdString(refusal), MessageIcon::Stop);
        return false;
    }
    MainToolWindow window;
    setWindowIcon(window.windowIcon());
    HandOverServer handOvers;
    connect(&handOvers, &HandOverServer::handedOver, &window, &MainToolWindow::TakeHandOver);
    // Without the socket the window still works; later starts then open windows of their own.
    if (!socketPath.empty()) {
        handOvers.Listen(socketPath);
    }
    socketLock.reset();
    window.Start(request);
    window.exec();
    return false;
}

} // namespace vellora
