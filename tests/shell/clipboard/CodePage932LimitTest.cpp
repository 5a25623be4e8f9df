/*
 * Checks a validator that holds a line edit to 50 bytes of code page 932, first by its static byte
 * count and then through a real QLineEdit. The table-driven tests take their rows from the slot of
 * the same name ending in _data, which Qt Test runs first. Each editing test builds its own
 * LimitedEdit, changes the text by insertion, keys, paste or setText, and compares what the edit
 * holds afterwards. The limit counts bytes, not characters, so 50 ASCII letters fill the edit and
 * so do 25 kanji.
 */
#include "tests/support/ClipboardTestSupport.h"

#include "shell/clipboard/CodePage932Limit.h"

#include <QLineEdit>
#include <QTest>

namespace vellora {

class CodePage932LimitTest : public QObject {
    Q_OBJECT

private slots:
    void ByteLength_data();
    void ByteLength();
    void Insertion_data();
    void Insertion();
    void TypingStopsAtTheLimit_data();
    void TypingStopsAtTheLimit();
    void PastingKeepsWhatFits();
    void TextSetByTheProgramIsLimitedToo();
};

namespace {

constexpr std::size_t Limit = 50;

// A password entry as the encryption dialog has it.
struct LimitedEdit {
    // setValidator does not take ownership, so the edit is also made the validator's parent and
    // destroys it.
    LimitedEdit() { edit.setValidator(new CodePage932Limit(Limit, &edit)); }
    QLineEdit edit;
};

} // namespace

void CodePage932LimitTest::ByteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ASCII") << QStringLiteral("abc 123") << 7;
    QTest::newRow("kanji and kana count twice") << QStringLiteral("漢字かな") << 8;
    QTest::newRow("half-width katakana counts once") << QStringLiteral("ﾊﾟｽﾜｰﾄﾞ") << 7;
    QTest::newRow("full-width Latin counts twice") << QStringLiteral("ＡＢ") << 4;
    QTest::newRow("mixed") << QStringLiteral("pw秘密ｱ") << 7;
    // The emoji is two UTF-16 units and counts 2 in all, so with the x the sum is 3.
    QTest::newRow("outside code page 932") << QStringLiteral("\U0001F600x") << 3;
}

void CodePage932LimitTest::ByteLength()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(CodePage932Limit::ByteLength(text), static_cast<std::size_t>(bytes));
}

void CodePage932LimitTest::Insertion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    const QString fortyNine(49, u'a');
    QTest::newRow("fits exactly") << QString(48, u'a') << 48 << QStringLiteral("bc") << QString(48, u'a') + "bc" << 50;
    QTest::newRow("51st byte dropped") << QString(50, u'a') << 50 << QStringLiteral("b") << QString(50, u'a') << 50;
    QTest::newRow("double-byte character does not fit in one byte")
        << fortyNine << 49 << QStringLiteral("字") << fortyNine << 49;
    // 24 kanji take 48 bytes; the next one fills the last two, and a and b find no room.
    QTest::newRow("single-byte character fits after double-byte ones")
        << QString(24, u'字') << 24 << QStringLiteral("字ab") << QString(25, u'字') << 25;
    QTest::newRow("26th double-byte character dropped")
        << QString() << 0 << QString(26, u'字') << QString(25, u'字') << 25;
    QTest::newRow("50 half-width katakana") << QString() << 0 << QString(51, u'ｱ') << QString(50, u'ｱ') << 50;
    // abc leaves 50 - 3 = 47 bytes, so 47 of the 60 letters go in after the a, and the cursor ends
    // at 1 + 47 = 48.
    QTest::newRow("cut inside the inserted text, keeping the tail")
        << QStringLiteral("abc") << 1 << QString(60, u'x') << "a" + QString(47, u'x') + "bc" << 48;
    QTest::newRow("replacing a selection") << QString(50, u'a') << -1 << QString(60, u'z') << QString(50, u'z') << 50;
    QTest::newRow("character outside code page 932 taken whole or not at all")
        << fortyNine << 49 << QStringLiteral("\U0001F600") << fortyNine << 49;
}

// What an edit inserts is cut to the room left, at a character boundary; the rest stays.
void CodePage932LimitTest::Insertion()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, inserted);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    LimitedEdit limited;
    limited.edit.setText(before);
    // A negative cursor in a row means that the whole text is selected, so the insertion also
    // frees the 50 bytes it replaces.
    if (cursor < 0) {
        limited.edit.selectAll();
    } else {
        limited.edit.setCursorPosition(cursor);
    }
    limited.edit.insert(inserted);
    QCOMPARE(limited.edit.text(), after);
    QCOMPARE(limited.edit.cursorPosition(), cursorAfter);
}

void CodePage932LimitTest::TypingStopsAtTheLimit_data()
{
    QTest::addColumn<int>("echoMode");
    QTest::newRow("shown") << static_cast<int>(QLineEdit::Normal);
    QTest::newRow("masked") << static_cast<int>(QLineEdit::Password);
}

void CodePage932LimitTest::TypingStopsAtTheLimit()
{
    QFETCH(int, echoMode);
    LimitedEdit limited;
    limited.edit.setEchoMode(static_cast<QLineEdit::EchoMode>(echoMode));
    QTest::keyClicks(&limited.edit, QString(51, u'k'));
    QCOMPARE(limited.edit.text(), QString(50, u'k'));
    // Backspace leaves 49 bytes, so x takes the last one and y is dropped.
    QTest::keyClick(&limited.edit, Qt::Key_Backspace);
    QTest::keyClicks(&limited.edit, QStringLiteral("xy"));
    QCOMPARE(limited.edit.text(), QString(49, u'k') + "x");
}

void CodePage932LimitTest::PastingKeepsWhatFits()
{
    LimitedEdit limited;
    limited.edit.setEchoMode(QLineEdit::Password);
    QTest::keyClicks(&limited.edit, QString(40, u'p'));
    // 40 letters leave 10 bytes, room for five of the eight kanji; the second paste finds none and
    // changes nothing.
    TestClipboard::PutText(QStringLiteral("漢字漢字漢字漢字"));
    limited.edit.paste();
    QCOMPARE(limited.edit.text(), QString(40, u'p') + QStringLiteral("漢字漢字漢"));
    limited.edit.paste();
    QCOMPARE(limited.edit.text(), QString(40, u'p') + QStringLiteral("漢字漢字漢"));
}

void CodePage932LimitTest::TextSetByTheProgramIsLimitedToo()
{
    LimitedEdit limited;
    // 30 kanji would need 60 bytes; the 25 that stay fill the 50.
    limited.edit.setText(QString(30, u'字'));
    QCOMPARE(limited.edit.text(), QString(25, u'字'));
}

} // namespace vellora

QTEST_MAIN(vellora::CodePage932LimitTest)
#include "CodePage932LimitTest.moc"
