/*
 * Works out which HTML help document fits the executable's name and the language shown, and
 * displays it in a text browser that fills the dialog. DocumentPath only picks a path; whether it
 * can be read shows in Open.
 */
#include "shell/HelpViewer.h"

#include "shell/widgets/UiText.h"
#include "texts/LanguageChoice.h"
#include "texts/Translations.h"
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
    return DocumentPath(
        QCoreApplication::applicationDirPath(), QCoreApplication::applicationName(), Translations::Language());
}

QString HelpViewer::DocumentPath(
    const QString& executableFolder, const QString& applicationName, std::string_view language)
{
    // The Japanese document has the plain name, as before there were others.
    const QString suffix = language == SourceLanguage ? QString() : QLatin1Char('.') + UiText(language);
    const QString fileName = applicationName + suffix + QStringLiteral(".html");
    const QDir folder(executableFolder);
    const QString beside = folder.filePath(fileName);
    // cleanPath folds the "..": from /opt/bin the folder becomes /opt/share/vellora.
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
    // Web links go to the desktop's browser instead of being loaded into this one.
    browser->setOpenExternalLinks(true);
    resize(640, 560);
}

bool HelpViewer::Open(const QString& path)
{
    const QFileInfo document(path);
    // isFile also turns down a folder of that name.
    if (!document.isFile() || !document.isReadable()) {
        return false;
    }
    browser->setSource(QUrl::fromLocalFile(document.absoluteFilePath()));
    // setSource returns no result, so an empty document stands for a failed load; a file without
    // content counts as failed too.
    return !browser->document()->isEmpty();
}

} // namespace vellora
