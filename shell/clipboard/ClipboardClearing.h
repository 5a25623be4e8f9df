#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>

class QString;

namespace vellora {

// Clears the clipboard a while after a decryption put its text there, when the user has asked for
// it, unless the clipboard holds another text by then. It keeps no copy of the text, only a keyed
// digest of it under a key of its own, both wiped once the clipboard is cleared or changed.
class ClipboardClearing : public QObject {
    Q_OBJECT

public:
    explicit ClipboardClearing(QObject* parent = nullptr);
    // A clearing still due happens now: the text would otherwise outlive the window, kept by a
    // clipboard manager that takes over what a closing program held.
    ~ClipboardClearing() override;

    bool Enabled() const { return enabled; }
    // Turned off, a clearing that is due is forgotten.
    void SetEnabled(bool on);
    void SetDelay(std::chrono::milliseconds delay);

    // Called once a decryption has put its text on the clipboard.
    void Watch();

private:
    QByteArray Digest(const QString& text) const;
    void ClearIfUnchanged();
    void Forget();

    bool enabled = false;
    QTimer timer;
    QByteArray key;
    QByteArray digest;
};

} // namespace vellora
