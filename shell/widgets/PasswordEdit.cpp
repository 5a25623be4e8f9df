#include "shell/widgets/PasswordEdit.h"

#include "shell/widgets/OverwriteText.h"
#include "shell/widgets/WipedUtf8.h"
#include "texts/CodePage932.h"

namespace vellora {

PasswordEdit::PasswordEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

PasswordEdit::~PasswordEdit()
{
    Wipe();
}

Secret PasswordEdit::CodePage932Password() const
{
    const WipedUtf8 utf8(text());
    return ToCodePage932(Secret(utf8.View()));
}

Secret PasswordEdit::Utf8Passphrase() const
{
    const WipedUtf8 utf8(text());
    return Secret(utf8.View());
}

void PasswordEdit::Wipe()
{
    // Held across setText, which drops the entry's own reference to the buffer (and the undo
    // history that clear() would keep): held is then its only holder, so the very buffer typed
    // into is overwritten, not a copy of it.
    QString held = text();
    setText(QString());
    OverwriteText(held);
}

} // namespace vellora
