#include "shell/HelpViewer.h"

#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vellora {

QString HelpViewer::DocumentPath()
{
    return DocumentPath(QCoreApplication::applicationDirPath(), QCoreApplication::applicationName());
}

QString HelpViewer::DocumentPath(const QString& executableFolder, const QString& applicationName)
{
    const QString fileName = applicationName + QStringLiteral(".html");
    const QDir folder(executableFolder);
    const QString beside = folder.filePath(fileName);
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral("../share/vellora/") + fileName));
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
    , browser(new QTextBrowser(this))
{
    setWindowTitle(UiText(UserTexts::HelpTip));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    browser->setOpenExternalLinks(true);
    resize(640, 560);
}

bool HelpViewer::Open(const QString& path)
{
    const QFileInfo document(path);
    if (!document.isFile() || !document.isReadable()) {
        return false;
    }
    browser->setSource(QUrl::fromLocalFile(document.absoluteFilePath()));
    return !browser->document()->isEmpty();
}

} // namespace vellora
