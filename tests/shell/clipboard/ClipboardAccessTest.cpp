/*
 * Runs the window's clipboard encryption, decryption and reading against a test clipboard and
 * compares the results with the core's string functions. A test puts content on the clipboard,
 * calls the function, then looks at the text, the formats and the recorded messages. Clipboard,
 * scratch settings and message recorder are shared by the tests, so init renews the last two
 * before each data row and each test sets the clipboard itself. The last two tests check that the
 * seed is read from the settings file and that this is the file QSettings uses.
 */
#include "tests/support/ClipboardTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "clipboard/ClipboardSeedSetting.h"
#include "clipboard/HexText.h"
#include "clipboard/SettingsFile.h"
#include "shell/clipboard/ClipboardAccess.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QSettings>
#include <QTest>

#include <memory>
#include <string>

namespace vellora {

class ClipboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the slots by name: this one runs once at the start, init before every data
    // row, and a slot ending in _data fills the table for its namesake. Renaming one of a pair
    // separates them.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void EncryptionAndDecryptionRoundTrip_data();
    void EncryptionAndDecryptionRoundTrip();
    void DecryptionTakesAnyText_data();
    void DecryptionTakesAnyText();
    void DecryptedTextEndsAtTheFirstNul();
    void EncryptionTakesTheTextUpToItsFirstNul();
    void RefusalsLeaveTheClipboardAsItWas_data();
    void RefusalsLeaveTheClipboardAsItWas();
    void ReadClipboardTextCopiesWithoutChanging();
    void SeedComesFromTheSettings();
    void SettingsFileIsWhereQtKeepsIt();

private:
    std::unique_ptr<ScratchConfiguration> configuration;
    // Replaced for each row, so its texts are the messages of that row alone.
    std::unique_ptr<MessageRecorder> messages;
};

namespace {

const QString NoText = UiText(UserTexts::ClipboardNotText);

// QString hands over UTF-8, which is then converted. Lengths and passwords in these tests count in
// the resulting bytes, where 字 takes two.
std::string Cp932(const QString& text)
{
    return ToCodePage932(text.toStdString());
}

QString Utf16(const std::string& cp932)
{
    return QString::fromStdString(FromCodePage932(cp932));
}

} // namespace

void ClipboardAccessTest::initTestCase()
{
    configuration = std::make_unique<ScratchConfiguration>();
}

void ClipboardAccessTest::init()
{
    // Released first, because a plain assignment would build the new recorder while the old one is
    // still alive.
    messages.reset();
    messages = std::make_unique<MessageRecorder>();
    // Removes a seed that another test wrote; it would change the cipher text the other tests
    // expect.
    configuration->WriteSettings({});
}

void ClipboardAccessTest::cleanupTestCase()
{
    // Released in the reverse order of creation, so the settings outlive the recorder.
    messages.reset();
    configuration.reset();
}

void ClipboardAccessTest::EncryptionAndDecryptionRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty text") << QString() << QStringLiteral("pw");
    // This row and the next two step across a length of 32 bytes.
    QTest::newRow("31 bytes") << QString(31, u'a') << QStringLiteral("pw");
    QTest::newRow("32 bytes, ends with a line break") << QString(32, u'b') << QStringLiteral("pw");
    QTest::newRow("33 bytes") << QString(33, u'c') << QStringLiteral("pw");
    QTest::newRow("empty password") << QStringLiteral("secret words") << QString();
    // Mixes full-width characters of two bytes with half-width katakana of one byte, plus a line
    // break.
    QTest::newRow("Japanese text and password")
        << QStringLiteral("日本語のテキスト、ｶﾀｶﾅ\r\n二行目") << QStringLiteral("秘密ﾊﾟｽ");
    // 16384 characters of two bytes make 32768 bytes, the most that is accepted; the refusal rows
    // start one byte higher.
    QTest::newRow("longest text") << QString(16384, u'字') << QStringLiteral("pw");
}

// The cipher text is the core's conversion of the code page 932 bytes, alone on the clipboard
// and not marked; decrypting it gives the text back, marked as a secret.
void ClipboardAccessTest::EncryptionAndDecryptionRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, password);
    TestClipboard::PutText(plain);

    QVERIFY(EncryptClipboard(Cp932(password), nullptr));
    // Computed without a seed argument, which matches the empty settings from init.
    const std::string expected = EncryptClipboardText(Cp932(plain), Cp932(password));
    QCOMPARE(TestClipboard::Text(), QString::fromStdString(expected));
    QCOMPARE(TestClipboard::Formats(), QStringList { QStringLiteral("text/plain") });

    // Works on the cipher text that the encryption above left on the clipboard, so the two steps
    // cannot be swapped.
    QVERIFY(DecryptClipboard(Cp932(password), nullptr));
    QCOMPARE(TestClipboard::Text(), plain);
    // The plain text and the hint checked next, which asks clipboard managers that honour it to
    // treat the text as a secret.
    QCOMPARE(TestClipboard::Formats().size(), 2);
    QCOMPARE(TestClipboard::Data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QCOMPARE(messages->Texts(), QStringList());
}

void ClipboardAccessTest::DecryptionTakesAnyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ordinary words") << QStringLiteral("Hello, World");
    QTest::newRow("lower-case hexadecimal") << QStringLiteral("1a2b3c");
    QTest::newRow("Japanese text") << QStringLiteral("暗号ではない日本語");
    QTest::newRow("no digit at all") << QStringLiteral("xyz");
    // Empty text is still text: it decrypts without a message, unlike a picture.
    QTest::newRow("empty text") << QString();
}

// Whatever the text, its code page 932 bytes are decoded and decrypted as the core does it.
void ClipboardAccessTest::DecryptionTakesAnyText()
{
    QFETCH(QString, text);
    TestClipboard::PutText(text);

    QVERIFY(DecryptClipboard("pw", nullptr));
    std::string plain = DecryptClipboardText(Cp932(text), "pw");
    // Cuts at the first NUL as the clipboard text is cut. Without a NUL, find returns npos and
    // erase would throw, so the position is limited to the size, where nothing is erased.
    plain.erase(std::min(plain.find('\0'), plain.size()));
    QCOMPARE(TestClipboard::Text(), Utf16(plain));
    QCOMPARE(messages->Texts(), QStringList());
}

void ClipboardAccessTest::DecryptedTextEndsAtTheFirstNul()
{
    // The explicit length of 5 keeps the NUL and the two letters behind it; from the bare literal
    // the string would end after "ab".
    TestClipboard::PutText(QString::fromStdString(EncryptClipboardText(std::string("ab\0cd", 5), "pw")));
    QVERIFY(DecryptClipboard("pw", nullptr));
    QCOMPARE(TestClipboard::Text(), QStringLiteral("ab"));
}

void ClipboardAccessTest::EncryptionTakesTheTextUpToItsFirstNul()
{
    TestClipboard::PutText(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def"));
    QVERIFY(EncryptClipboard("pw", nullptr));
    // The expected value encrypts "abc" alone, so the NUL and "def" must not reach the cipher.
    QCOMPARE(TestClipboard::Text(), QString::fromStdString(EncryptClipboardText("abc", "pw")));
}

void ClipboardAccessTest::RefusalsLeaveTheClipboardAsItWas_data()
{
    QTest::addColumn<bool>("encrypt");
    QTest::addColumn<QString>("text"); // a null text: a picture and no text
    QTest::addColumn<QString>("message");
    const QString unrepresentable = UiText(UserTexts::ClipboardCodePage932Refusal);
    const QString tooLong = UiText(UserTexts::ClipboardTextTooLong);

    QTest::newRow("encrypt, a picture") << true << QString() << NoText;
    QTest::newRow("decrypt, a picture") << false << QString() << NoText;
    QTest::newRow("encrypt, an emoji") << true << QStringLiteral("ok \U0001F600") << unrepresentable;
    // The valid hexadecimal start must not be decoded on its own; one character outside code page
    // 932 refuses the whole text.
    QTest::newRow("decrypt, an emoji") << false << QStringLiteral("AB\U0001F600") << unrepresentable;
    QTest::newRow("encrypt, 32769 bytes") << true << QString(32769, u'a') << tooLong;
    // 16385 times two is 32770 bytes, so the limit counts bytes and not characters.
    QTest::newRow("encrypt, 16385 double-byte characters") << true << QString(16385, u'字') << tooLong;
    // Two digits make one byte: 65538 digits decode to 32769 bytes. The limit applies to the
    // decoded length, so the digits themselves may be more than 32768.
    QTest::newRow("decrypt, 32769 decoded bytes") << false << QString(2 * 32769, u'A') << tooLong;
}

void ClipboardAccessTest::RefusalsLeaveTheClipboardAsItWas()
{
    QFETCH(bool, encrypt);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Tests for null and not for empty, because an empty text is valid content.
    if (text.isNull()) {
        TestClipboard::PutImage();
    } else {
        TestClipboard::PutText(text);
    }
    // Taken before the call, so the comparison below shows whether the refusal touched the
    // clipboard.
    const QStringList formats = TestClipboard::Formats();

    QVERIFY(!(encrypt ? EncryptClipboard("pw", nullptr) : DecryptClipboard("pw", nullptr)));
    // The list must hold this one message, so a second one would fail as well.
    QCOMPARE(messages->Texts(), QStringList { message });
    QCOMPARE(TestClipboard::Formats(), formats);
    if (text.isNull()) {
        QVERIFY(TestClipboard::HoldsImage());
    } else {
        QCOMPARE(TestClipboard::Text(), text);
    }
}

void ClipboardAccessTest::ReadClipboardTextCopiesWithoutChanging()
{
    TestClipboard::Clear();
    QCOMPARE(ReadClipboardText(), std::nullopt);
    TestClipboard::PutImage();
    QCOMPARE(ReadClipboardText(), std::nullopt);
    QVERIFY(TestClipboard::HoldsImage());

    TestClipboard::PutText(QString());
    // An empty text comes back as a present but empty value; only a clipboard without text gives
    // nullopt.
    QCOMPARE(ReadClipboardText(), std::optional<QString>(QString()));
    TestClipboard::PutText(QStringLiteral("見える") + QChar(u'\0') + QStringLiteral("隠れる"));
    QCOMPARE(ReadClipboardText(), std::optional<QString>(QStringLiteral("見える")));
    // The clipboard still offers the one plain format, so reading adds no secret mark.
    QCOMPARE(TestClipboard::Formats(), QStringList { QStringLiteral("text/plain") });
    // Covers the whole test: even the empty clipboard and the picture are reported by the return
    // value alone.
    QCOMPARE(messages->Texts(), QStringList());
}

void ClipboardAccessTest::SeedComesFromTheSettings()
{
    configuration->WriteSettings("[clipboard]\nseed=0x12345678\n");
    TestClipboard::PutText(QStringLiteral("seeded"));
    QVERIFY(EncryptClipboard("pw", nullptr));
    const std::string expected = EncryptClipboardText("seeded", "pw", 0x12345678u);
    QCOMPARE(TestClipboard::Text(), QString::fromStdString(expected));
    // Proves that the seed matters; if both cipher texts were equal, the comparison above would
    // pass with the setting ignored.
    QVERIFY(expected != EncryptClipboardText("seeded", "pw"));

    QVERIFY(DecryptClipboard("pw", nullptr));
    QCOMPARE(TestClipboard::Text(), QStringLiteral("seeded"));
}

// The window keeps its settings with QSettings for organisation "Vellora" and application
// "vellora"; the core must read the same file, in the form QSettings writes.
void ClipboardAccessTest::SettingsFileIsWhereQtKeepsIt()
{
    QSettings settings(QStringLiteral("Vellora"), QStringLiteral("vellora"));
    QCOMPARE(settings.fileName(), QString::fromStdString(SettingsFilePath()));
    // Larger than 2147483647, so a reader that goes through a signed 32-bit number would fail
    // here.
    settings.setValue(QStringLiteral("clipboard/seed"), 3000000000u);
    // QSettings may hold changes in memory; the core reads the file itself and needs them written
    // first.
    settings.sync();
    QCOMPARE(LoadClipboardSeed(), 3000000000u);
    // The same key as text with a 0x prefix: the reader must accept both decimal and hexadecimal,
    // here 51966.
    settings.setValue(QStringLiteral("clipboard/seed"), QStringLiteral("0xCAFE"));
    settings.sync();
    QCOMPARE(LoadClipboardSeed(), 0xCAFEu);
}

} // namespace vellora

// Creates the Qt application object before the test object, since the clipboard needs one. The
// include below brings in moc's code, needed here because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(vellora::ClipboardAccessTest)
#include "ClipboardAccessTest.moc"
