#pragma once

#include "secrets/Secret.h"

#include <QLineEdit>

namespace vellora {

// A masked entry for a password. Its text comes out as code page 932 bytes in a Secret, and its
// characters are overwritten when it is wiped or destroyed. What the toolkit copied elsewhere
// while the user typed (the buffers the text outgrew, the key events) it cannot reach.
class PasswordEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget* parent = nullptr);
    ~PasswordEdit() override;

    // The text as code page 932 bytes; it stays in the entry. Raises CodePage932Error for text
    // that code page 932 cannot represent.
    Secret CodePage932Password() const;
    // The text as its UTF-8 bytes, as age takes a passphrase; it stays in the entry.
    Secret Utf8Passphrase() const;

    // Empties the entry and its undo history, overwriting the characters it held.
    void Wipe();
};

} // namespace vellora
