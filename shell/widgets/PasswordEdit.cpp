#include "shell/widgets/PasswordEdit.h"

#include "cipher/CodePage932.h"
#include "shell/widgets/WipedUtf8.h"

#include <cstring>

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

void PasswordEdit::Wipe()
{
    // Held across setText, which drops the entry's own reference to the buffer (and the undo
    // history that clear() would keep): held is then its only holder, so data() overwrites that
    // very buffer rather than a copy of it.
    QString held = text();
    setText(QString());
    explicit_bzero(held.data(), static_cast<std::size_t>(held.size()) * sizeof(QChar));
}

} // namespace vellora
