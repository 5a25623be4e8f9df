#include "shell/HelpViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vellora {

QString HelpViewer::DocumentPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".html");
}

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
    , browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Velloraのヘルプ"));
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
