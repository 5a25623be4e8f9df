#pragma once

#include <QString>
#include <QValidator>

#include <cstddef>

namespace vellora {

// Keeps a line edit's text within a number of code page 932 bytes, a double-byte character
// counting twice, for typing and pasting alike: of what an edit inserts it keeps the characters
// that fit, whole, and drops the rest, as the platform's own limit of an edit control does.
// A character that code page 932 cannot represent counts as two bytes here; the dialog refuses
// it on OK.
class CodePage932Limit : public QValidator {
    Q_OBJECT

public:
    CodePage932Limit(std::size_t limit, QObject* parent);

    State validate(QString& input, int& position) const override;

    // The bytes that text takes in code page 932.
    static std::size_t ByteLength(QStringView text);

private:
    std::size_t maxBytes;
    // The text as last accepted, to tell what an edit inserted.
    mutable QString accepted;
};

} // namespace vellora
