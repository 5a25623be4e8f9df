/*
 * Trims an edit that would take the text over the byte limit, instead of refusing it whole.
 * validate compares the new text with the one it last accepted, takes what differs as the
 * insertion, and keeps as many of its leading characters as there is room for. Since that
 * comparison rests on the remembered text, one validator can serve just one line edit.
 */
#include "shell/clipboard/CodePage932Limit.h"

#include "shell/widgets/WipedUtf8.h"
#include "texts/CodePage932.h"

#include <algorithm>

namespace vellora {
namespace {

constexpr std::size_t UnrepresentableLength = 2;

// The length of the character that starts at index, in UTF-16 units.
qsizetype CharacterSize(QStringView text, qsizetype index)
{
    // A surrogate without its partner, also at the very end of the text, counts as a character of
    // one unit.
    return text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
}

std::size_t CharacterLength(QStringView character)
{
    // ASCII takes one byte, so it needs no conversion.
    if (character.size() == 1 && character[0].unicode() < 0x80) {
        return 1;
    }
    try {
        // The character is one of a password's: its bytes are wiped once counted.
        return CodePage932Length(WipedUtf8(character).View());
    } catch (const CodePage932Error&) {
        return UnrepresentableLength;
    }
}

} // namespace

CodePage932Limit::CodePage932Limit(std::size_t limit, QObject* parent)
    : QValidator(parent)
    , maxBytes(limit)
{
}

std::size_t CodePage932Limit::ByteLength(QStringView text)
{
    // Counting character by character lets an unrepresentable one add its two bytes without
    // failing the whole text.
    std::size_t length = 0;
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype size = CharacterSize(text, index);
        length += CharacterLength(text.mid(index, size));
        index += size;
    }
    return length;
}

QValidator::State CodePage932Limit::validate(QString& input, int& position) const
{
    if (ByteLength(input) <= maxBytes) {
        accepted = input;
        return Acceptable;
    }
    // What stayed of the accepted text is a head and a tail; the edit inserted what lies between.
    const qsizetype shorter = std::min(input.size(), accepted.size());
    // With a limit of 5, accepted "abcd" and input "abXYcd", head and tail are 2 each and keep 4
    // bytes. The room of 1 takes X, which gives "abXcd" with the cursor at 3.
    qsizetype head = 0;
    while (head < shorter && input[head] == accepted[head]) {
        ++head;
    }
    // Two different pairs can share their high surrogate; stepping back keeps the pair whole.
    if (head > 0 && input[head - 1].isHighSurrogate()) {
        --head;
    }
    qsizetype tail = 0;
    // The bound keeps the tail from overlapping the head: from "aa" to "aaa" the head is 2, the
    // tail 0, and the last a is the insertion.
    while (tail < shorter - head && input[input.size() - 1 - tail] == accepted[accepted.size() - 1 - tail]) {
        ++tail;
    }
    if (tail > 0 && input[input.size() - tail].isLowSurrogate()) {
        --tail;
    }
    const QStringView inserted = QStringView(input).mid(head, input.size() - head - tail);
    const std::size_t kept = ByteLength(QStringView(input).left(head)) + ByteLength(QStringView(input).right(tail));
    // The values are unsigned, so without the test a larger kept would wrap round to a huge room.
    std::size_t room = maxBytes > kept ? maxBytes - kept : 0;

    qsizetype fitting = 0;
    while (fitting < inserted.size()) {
        const qsizetype size = CharacterSize(inserted, fitting);
        const std::size_t length = CharacterLength(inserted.mid(fitting, size));
        // Stops at the first character that does not fit, even if a shorter one follows: with room
        // for 1 byte, a double-byte character and then "a" keep neither.
        if (length > room) {
            break;
        }
        room -= length;
        fitting += size;
    }
    input = input.left(head + fitting) + input.right(tail);
    position = static_cast<int>(head + fitting);
    accepted = input;
    return Acceptable;
}

} // namespace vellora
