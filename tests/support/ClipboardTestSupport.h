#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellora {

// A configuration folder of its own, so that the user's settings play no part; removed afterwards.
class ScratchConfiguration {
public:
    ScratchConfiguration();
    ~ScratchConfiguration();
    ScratchConfiguration(const ScratchConfiguration&) = delete;
    ScratchConfiguration& operator=(const ScratchConfiguration&) = delete;

    void WriteSettings(const QByteArray& contents) const;
    // The settings file's text; empty when there is none.
    QByteArray Settings() const;

private:
    QTemporaryDir folder;
    QByteArray previous;
    bool hadPrevious;
};

// The desktop clipboard (not the selection) as the tests set and inspect it.
namespace TestClipboard {
void PutText(const QString& text);
// A picture and no text.
void PutImage();
void Clear();
QStringList Formats();
QString Text();
bool HoldsImage();
QByteArray Data(const QString& format);
} // namespace TestClipboard

} // namespace vellora
