/*
 * Points XDG_CONFIG_HOME at a temporary folder while an object lives, and sets or inspects the
 * desktop clipboard through QGuiApplication. The settings reader and writer use the same path
 * below that folder, so the one returns what the other stored. The clipboard functions keep no
 * state of their own: what one puts there, the next reads back, which takes a running
 * QGuiApplication.
 */
#include "tests/support/ClipboardTestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

namespace vellora {

ScratchConfiguration::ScratchConfiguration()
    : previous(qgetenv("XDG_CONFIG_HOME"))
    , hadPrevious(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
}

ScratchConfiguration::~ScratchConfiguration()
{
    // An unset variable is removed again, as putting back an empty value would leave it set.
    if (hadPrevious) {
        qputenv("XDG_CONFIG_HOME", previous);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

QByteArray ScratchConfiguration::Settings() const
{
    QFile file(folder.filePath(QStringLiteral("Vellora/vellora.conf")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ScratchConfiguration::WriteSettings(const QByteArray& contents) const
{
    // Opening a file for writing creates no folders, so the subfolder has to exist first.
    QDir(folder.path()).mkpath(QStringLiteral("Vellora"));
    QFile file(folder.filePath(QStringLiteral("Vellora/vellora.conf")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(contents);
    }
}

namespace TestClipboard {

void PutText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the data, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void PutImage()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void Clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

QStringList Formats()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr ? data->formats() : QStringList();
}

QString Text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool HoldsImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasImage();
}

QByteArray Data(const QString& format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr ? data->data(format) : QByteArray();
}

} // namespace TestClipboard
} // namespace vellora
