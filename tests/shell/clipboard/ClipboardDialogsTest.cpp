/*
 * Opens the two clipboard dialogs, types into them, presses their buttons and compares the
 * clipboard, the recorded messages and the dialog state with results computed directly by the core
 * functions. Most tests fill the clipboard first, open a dialog with OpenDialog and finish it with
 * Confirm or Press; the order matters because the preview is taken at opening while OK reads the
 * clipboard again. Others go through MainToolWindow, whose commands run the dialog modally, so a
 * ModalAnswer has to be set up before the command is called.
 */
#include "tests/support/ClipboardTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "age/AgeEncryptor.h"
#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/MemorySink.h"
#include "age/WrappedFileKey.h"
#include "age/X25519Identity.h"
#include "clipboard/AgeClipboardText.h"
#include "clipboard/HexText.h"
#include "shell/MainToolWindow.h"
#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/DialogUnits.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <new>

namespace vellora {

class ClipboardDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void DialogsFollowTheirTemplates_data();
    void DialogsFollowTheirTemplates();
    void TabOrderAndInitialFocus_data();
    void TabOrderAndInitialFocus();
    void EncryptionFieldsTakeFiftyBytes_data();
    void EncryptionFieldsTakeFiftyBytes();
    void DecryptionFieldTakesLongerPasswords();
    void PreviewShowsTheClipboardAtOpening_data();
    void PreviewShowsTheClipboardAtOpening();
    void OkConvertsTheClipboard_data();
    void OkConvertsTheClipboard();
    void EnterInTheDecryptionDialogDecryptsAtOnce();
    void EnterInThePreviewPressesNothing_data();
    void EnterInThePreviewPressesNothing();
    void MismatchKeepsTheEncryptionDialogOpen();
    void CancelTouchesNothing_data();
    void CancelTouchesNothing();
    void PictureAndNoText_data();
    void PictureAndNoText();
    void OkConvertsTheClipboardAsItIsThen();
    void PasswordOutsideCodePage932IsRefused();
    void CommandsRunOneFreshDialogEach();
    void FailureInADialogEndsItAndLeavesTheCommand_data();
    void FailureInADialogEndsItAndLeavesTheCommand();
    void AgeRoundTripThroughTheWindow();
    void AgeEncryptionRefusals_data();
    void AgeEncryptionRefusals();
    void AgeDecryptionOpensArmorAndHexAlike_data();
    void AgeDecryptionOpensArmorAndHexAlike();

private:
    // Made once for the whole run, unlike the message recorder, which is renewed for every test
    // and data row.
    std::unique_ptr<ScratchConfiguration> configuration;
    std::unique_ptr<MessageRecorder> messages;
};

namespace {

const QString NoText = UiText(UserTexts::ClipboardNotText);
const QString Mismatch = UiText(UserTexts::ConfirmationMismatch);
// Clipboard format by which clipboard managers such as Klipper recognise a password and keep it
// out of their history; its value is then "secret".
const QString SecretHint = QStringLiteral("x-kde-passwordManagerHint");

enum class Kind { Encrypt, Decrypt };

// Uses show() and not exec(), so the test keeps control while the dialog is open. The caller owns
// the dialog, which therefore still exists after OK or Cancel has closed it, and its result and
// fields can be read then. Activating it lets its focus widget receive keys.
std::unique_ptr<ClipboardDialog> OpenDialog(Kind kind, FileFormat format = FileFormat::Vlx)
{
    std::unique_ptr<ClipboardDialog> dialog;
    if (kind == Kind::Encrypt) {
        dialog = std::make_unique<ClipboardEncryptDialog>(nullptr, format);
    } else {
        dialog = std::make_unique<ClipboardDecryptDialog>(nullptr, format);
    }
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    return dialog;
}

// Gives null when the dialog has no child of that name and type. Most callers use the result at
// once, so an item that is missing crashes the test instead of failing a check.
template <class Widget> Widget* Item(QWidget& dialog, ItemId itemId)
{
    return dialog.findChild<Widget*>(DialogTemplate::ItemName(itemId));
}

QLineEdit* Field(QWidget& dialog, DialogItem itemId)
{
    return Item<QLineEdit>(dialog, itemId);
}

QString PreviewText(QWidget& dialog)
{
    return Item<QPlainTextEdit>(dialog, DialogItem::ClipboardPreview)->toPlainText();
}

// Key presses, one per character, Japanese ones included.
void Type(QWidget& dialog, DialogItem itemId, const QString& text)
{
    // The character travels as the text of the event with an unknown key code, so it needs no key
    // of its own. The loop runs over UTF-16 units: a character beyond U+FFFF would arrive as two
    // separate halves, so such text is not typed with this helper.
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, Field(dialog, itemId), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void Press(QWidget& dialog, StandardButton itemId)
{
    // click() runs the button's handler before it returns, so the outcome can be checked on the
    // next line.
    Item<QPushButton>(dialog, itemId)->click();
}

// Fills the dialog's fields and presses OK.
void Confirm(QWidget& dialog, Kind kind, const QString& password, const QString& confirmation)
{
    // The confirmation is used for encryption only; the decryption dialog has no such field, and
    // callers may pass anything for it.
    Type(dialog, DialogItem::Password, password);
    if (kind == Kind::Encrypt) {
        Type(dialog, DialogItem::Confirmation, confirmation);
    }
    Press(dialog, StandardButton::Ok);
}

// The result a Vlx dialog should leave on the clipboard. Text and password go to the core as code
// page 932 bytes, and decrypted bytes are turned back into Unicode after the cut at the first NUL.
QString Converted(Kind kind, const QString& text, const QString& password)
{
    const std::string bytes = ToCodePage932(text.toStdString());
    const std::string secret = ToCodePage932(password.toStdString());
    if (kind == Kind::Encrypt) {
        return QString::fromStdString(EncryptClipboardText(bytes, secret));
    }
    std::string plain = DecryptClipboardText(bytes, secret);
    // With "ab\0\0" find gives 2 and "ab" remains. Without a NUL find gives npos, which min turns
    // into the size, so nothing is erased; erase(npos) itself would throw out_of_range.
    plain.erase(std::min(plain.find('\0'), plain.size()));
    return QString::fromStdString(FromCodePage932(plain));
}

// Passphrases for age are passed as UTF-8, whereas Converted passes passwords as code page 932
// bytes.
Secret Utf8(const QString& text)
{
    return Secret(text.toUtf8().toStdString());
}

// Builds an armored age text without a dialog. The key decides who can open it: a passphrase or a
// list of recipients.
QString AgeText(const QString& text, const WrappedFileKey& key)
{
    MemorySink armored;
    AgeEncryptor encryptor(armored, key, AgeEncryptor::Form::Armored);
    const QByteArray bytes = text.toUtf8();
    // The span only refers to the bytes, so the array must stay alive until Write has returned.
    encryptor.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    // Must come before the text is read: the last chunk and the closing armor line can only be
    // written once the input is known to have ended.
    encryptor.Finish();
    return QString::fromStdString(armored.Text());
}

// The message expected for a refused age text. It is built from the cause by the same function as
// real messages, so a change of wording does not break the tests.
QString AgeRefusal(AgeErrorCause cause)
{
    return UiText(AgeErrorMessage(AgeError(cause), std::string(UserTexts::ClipboardTextName)));
}

// Taking ItemId lets dialog items and standard buttons stand in one list.
QStringList ItemNames(std::initializer_list<ItemId> ids)
{
    QStringList names;
    for (const ItemId id : ids) {
        names << DialogTemplate::ItemName(id);
    }
    return names;
}

// The tab stops in the order Tab visits them, from the focus the dialog opened with.
QStringList TabStops(QWidget& dialog, int count)
{
    QStringList names;
    // The focus is noted before Tab is pressed, so the first name is the initial focus. Without
    // any focus an empty name is noted and the key goes to the dialog, which makes the comparison
    // fail instead of crashing.
    for (int stop = 0; stop < count; ++stop) {
        QWidget* focus = QApplication::focusWidget();
        names << (focus != nullptr ? focus->objectName() : QString());
        QTest::keyClick(focus != nullptr ? focus : &dialog, Qt::Key_Tab);
    }
    return names;
}

} // namespace

void ClipboardDialogsTest::initTestCase()
{
    configuration = std::make_unique<ScratchConfiguration>();
}

// A new recorder for each data row, so comparisons of the message list see the messages of that
// row alone.
void ClipboardDialogsTest::init()
{
    messages = std::make_unique<MessageRecorder>();
}

void ClipboardDialogsTest::cleanup()
{
    messages.reset();
}

void ClipboardDialogsTest::cleanupTestCase()
{
    configuration.reset();
}

// Positions and sizes are in dialog units: x, y, width, height. The decryption dialog has no
// confirmation row, so its preview and buttons sit 20 units higher, the preview at 45 instead of
// 65 and the buttons at 165 instead of 185. The dialog heights differ by only 18, 203 against 185,
// so one layout cannot simply be shifted to get the other.
void ClipboardDialogsTest::DialogsFollowTheirTemplates_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ItemId>("itemId");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QString>("text");

    // The conversion to ItemId is written out because a test column accepts only its exact type
    // and does not convert a DialogItem by itself.
    QTest::newRow("encrypt: password") << Kind::Encrypt << ItemId(DialogItem::Password) << QRect(85, 5, 150, 15)
                                       << QString();
    QTest::newRow("encrypt: confirmation")
        << Kind::Encrypt << ItemId(DialogItem::Confirmation) << QRect(85, 25, 150, 15) << QString();
    QTest::newRow("encrypt: OK") << Kind::Encrypt << ItemId(StandardButton::Ok) << QRect(130, 185, 50, 14)
                                 << UiText(UserTexts::OkButton);
    QTest::newRow("encrypt: Cancel") << Kind::Encrypt << ItemId(StandardButton::Cancel) << QRect(185, 185, 50, 14)
                                     << UiText(UserTexts::CancelButton);
    QTest::newRow("encrypt: preview") << Kind::Encrypt << ItemId(DialogItem::ClipboardPreview) << QRect(5, 65, 230, 115)
                                      << QString();
    QTest::newRow("encrypt: password label")
        << Kind::Encrypt << ItemId(StaticItem::Label) << QRect(5, 10, 75, 10) << UiText(UserTexts::PasswordLabel);
    QTest::newRow("encrypt: confirmation label")
        << Kind::Encrypt << ItemId(StaticItem::Label) << QRect(5, 30, 75, 10) << UiText(UserTexts::ConfirmationLabel);
    QTest::newRow("encrypt: preview label") << Kind::Encrypt << ItemId(StaticItem::Label) << QRect(5, 50, 75, 10)
                                            << UiText(UserTexts::ClipboardContentsLabel);
    QTest::newRow("decrypt: OK") << Kind::Decrypt << ItemId(StandardButton::Ok) << QRect(130, 165, 50, 14)
                                 << UiText(UserTexts::OkButton);
    QTest::newRow("decrypt: Cancel") << Kind::Decrypt << ItemId(StandardButton::Cancel) << QRect(185, 165, 50, 14)
                                     << UiText(UserTexts::CancelButton);
    QTest::newRow("decrypt: password") << Kind::Decrypt << ItemId(DialogItem::Password) << QRect(85, 5, 150, 15)
                                       << QString();
    QTest::newRow("decrypt: password label")
        << Kind::Decrypt << ItemId(StaticItem::Label) << QRect(5, 10, 75, 10) << UiText(UserTexts::PasswordLabel);
    QTest::newRow("decrypt: preview") << Kind::Decrypt << ItemId(DialogItem::ClipboardPreview) << QRect(5, 45, 230, 115)
                                      << QString();
    QTest::newRow("decrypt: preview label") << Kind::Decrypt << ItemId(StaticItem::Label) << QRect(5, 30, 75, 10)
                                            << UiText(UserTexts::ClipboardContentsLabel);
}

void ClipboardDialogsTest::DialogsFollowTheirTemplates()
{
    QFETCH(Kind, kind);
    QFETCH(ItemId, itemId);
    QFETCH(QRect, units);
    QFETCH(QString, text);
    const auto dialog = OpenDialog(kind);
    // Expected pixels are computed from the template font, so they follow the fonts of the machine
    // the test runs on.
    const DialogUnits scale(DialogUnits::TemplateFont());
    if (kind == Kind::Encrypt) {
        QCOMPARE(dialog->windowTitle(), UiText(UserTexts::ClipboardEncryptCaption));
        QCOMPARE(dialog->size(), scale.ToPixels(0, 0, 239, 203).size());
    } else {
        QCOMPARE(dialog->windowTitle(), UiText(UserTexts::ClipboardDecryptCaption));
        QCOMPARE(dialog->size(), scale.ToPixels(0, 0, 239, 185).size());
    }
    const QRect pixels = scale.ToPixels(units.x(), units.y(), units.width(), units.height());

    QWidget* item = nullptr;
    // All labels carry the same id, so a label is found by its text. Finding it already proves the
    // text, and only its geometry is left to check.
    if (itemId != StaticItem::Label) {
        item = Item<QWidget>(*dialog, itemId);
    } else {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == text) {
                item = label;
            }
        }
    }
    // Has to come before the geometry check, which would otherwise use a null pointer when no
    // label has the expected text.
    QVERIFY(item != nullptr);
    QCOMPARE(item->geometry(), pixels);
    // The row does not say what type of widget it expects; each cast that succeeds adds the checks
    // for that type, and the others are skipped.
    if (auto* button = qobject_cast<QPushButton*>(item)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->isDefault(), itemId == StandardButton::Ok);
    }
    if (auto* field = qobject_cast<QLineEdit*>(item)) {
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->text(), QString());
    }
    if (auto* preview = qobject_cast<QPlainTextEdit*>(item)) {
        QVERIFY(preview->isReadOnly());
        QCOMPARE(preview->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(preview->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// The first stop is repeated at the end of each list to show that Tab wraps around. Encryption
// opens in the password field, decryption on OK, which is why Enter can decrypt without anything
// being typed.
void ClipboardDialogsTest::TabOrderAndInitialFocus_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("encrypt") << Kind::Encrypt
                             << ItemNames({ DialogItem::Password, DialogItem::Confirmation, StandardButton::Ok,
                                    StandardButton::Cancel, DialogItem::ClipboardPreview, DialogItem::Password });
    QTest::newRow("decrypt") << Kind::Decrypt
                             << ItemNames({ StandardButton::Ok, StandardButton::Cancel, DialogItem::Password,
                                    DialogItem::ClipboardPreview, StandardButton::Ok });
}

void ClipboardDialogsTest::TabOrderAndInitialFocus()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, stops);
    TestClipboard::PutText(QStringLiteral("preview"));
    const auto dialog = OpenDialog(kind);
    // Until the window is active there may be no focus widget, and the list would start with an
    // empty name.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The number of Tab presses comes from the expected list: six stops for encryption, five for
    // decryption.
    QCOMPARE(TabStops(*dialog, static_cast<int>(stops.size())), stops);
}

void ClipboardDialogsTest::EncryptionFieldsTakeFiftyBytes_data()
{
    QTest::addColumn<DialogItem>("itemId");
    QTest::newRow("password") << DialogItem::Password;
    QTest::newRow("confirmation") << DialogItem::Confirmation;
}

// Typing and pasting alike, a double-byte character counting twice.
void ClipboardDialogsTest::EncryptionFieldsTakeFiftyBytes()
{
    QFETCH(DialogItem, itemId);
    const auto dialog = OpenDialog(Kind::Encrypt);
    QLineEdit* field = Field(*dialog, itemId);
    // One character more than fits: 51 are typed and the last is dropped.
    Type(*dialog, itemId, QString(51, u'a'));
    QCOMPARE(field->text(), QString(50, u'a'));

    field->clear();
    // 24 kanji of two bytes and one letter make 49 bytes, which leaves room for exactly one more.
    Type(*dialog, itemId, QString(24, u'秘') + "x");
    TestClipboard::PutText(QStringLiteral("密z"));
    field->paste();
    // Pasting stops at the first character that does not fit. The kanji needs two bytes, so the
    // "z" after it is not taken either, although one byte is free.
    QCOMPARE(field->text(), QString(24, u'秘') + "x");
    TestClipboard::PutText(QStringLiteral("z密"));
    field->paste();
    // In the other order the "z" brings the field to 50 bytes, and only the kanji after it is
    // dropped.
    QCOMPARE(field->text(), QString(24, u'秘') + "xz");
}

void ClipboardDialogsTest::DecryptionFieldTakesLongerPasswords()
{
    const auto dialog = OpenDialog(Kind::Decrypt);
    // 60 letters and 30 kanji come to 120 bytes, far beyond the 50 that the encryption fields
    // take, first typed and then pasted.
    Type(*dialog, DialogItem::Password, QString(60, u'a'));
    TestClipboard::PutText(QString(30, u'秘'));
    Field(*dialog, DialogItem::Password)->paste();
    QCOMPARE(Field(*dialog, DialogItem::Password)->text(), QString(60, u'a') + QString(30, u'秘'));
}

// These rows, one for each dialog, also serve the tests of Enter in the preview and of a clipboard
// holding a picture.
void ClipboardDialogsTest::PreviewShowsTheClipboardAtOpening_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("encrypt") << Kind::Encrypt;
    QTest::newRow("decrypt") << Kind::Decrypt;
}

void ClipboardDialogsTest::PreviewShowsTheClipboardAtOpening()
{
    QFETCH(Kind, kind);
    // A line break and a line of 300 characters, so that a preview that cut or joined lines would
    // be noticed.
    const QString text = QStringLiteral("一行目\n") + QString(300, u'長');
    TestClipboard::PutText(text);
    const auto dialog = OpenDialog(kind);
    QCOMPARE(PreviewText(*dialog), text);

    // The open dialog must neither follow the new text in its preview nor write the old one back
    // to the clipboard.
    TestClipboard::PutText(QStringLiteral("changed later"));
    QCOMPARE(PreviewText(*dialog), text);
    QCOMPARE(TestClipboard::Text(), QStringLiteral("changed later"));
    QCOMPARE(messages->Texts(), QStringList());
}

// The lengths 31, 32 and 33 lie just below, at and just above 32 bytes. A wrong password and text
// that is no cipher text count as ordinary cases here: the dialog closes without a message and the
// clipboard receives whatever the core makes of them. Empty passwords are accepted too, unlike in
// the age format.
void ClipboardDialogsTest::OkConvertsTheClipboard_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");

    const QString cipherOf33 = QString::fromStdString(EncryptClipboardText(std::string(33, 'q'), "pw"));
    QTest::newRow("encrypt, empty text") << Kind::Encrypt << QString() << "pw";
    QTest::newRow("encrypt, 31 bytes") << Kind::Encrypt << QString(31, u'a') << "pw";
    QTest::newRow("encrypt, 32 bytes") << Kind::Encrypt << QString(32, u'a') << "pw";
    QTest::newRow("encrypt, 33 bytes") << Kind::Encrypt << QString(33, u'a') << "pw";
    QTest::newRow("encrypt, both fields empty") << Kind::Encrypt << QStringLiteral("text") << QString();
    QTest::newRow("encrypt, Japanese") << Kind::Encrypt << QStringLiteral("日本語ｶﾅ") << QStringLiteral("秘密");
    QTest::newRow("decrypt, empty text") << Kind::Decrypt << QString() << "pw";
    QTest::newRow("decrypt, cipher text of 33 bytes") << Kind::Decrypt << cipherOf33 << "pw";
    QTest::newRow("decrypt, wrong password") << Kind::Decrypt << cipherOf33 << "wrong";
    QTest::newRow("decrypt, not cipher text") << Kind::Decrypt << QStringLiteral("ordinary words") << "pw";
    // In code page 932 the kanji take two bytes each and the half-width kana one, so this password
    // is six bytes long.
    QTest::newRow("decrypt, Japanese password")
        << Kind::Decrypt << QString::fromStdString(EncryptClipboardText("plain", ToCodePage932("秘密ｶﾅ")))
        << QStringLiteral("秘密ｶﾅ");
    // Beyond the first block of a Secret: the bytes grow into new guarded memory as they are converted.
    const QString longPassword(300, u'鍵');
    // The 300 characters are 900 bytes in UTF-8 and 600 in code page 932. The password is possible
    // only here, as the encryption fields stop at 50 bytes.
    QTest::newRow("decrypt, 300 characters")
        << Kind::Decrypt
        << QString::fromStdString(EncryptClipboardText("plain", ToCodePage932(longPassword.toStdString())))
        << longPassword;
}

// OK converts the clipboard as the core does, closes the dialog, says nothing and leaves its
// entries empty; only the decrypted text carries the secret hint.
void ClipboardDialogsTest::OkConvertsTheClipboard()
{
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, password);
    TestClipboard::PutText(text);
    const auto dialog = OpenDialog(kind);
    Confirm(*dialog, kind, password, password);

    QCOMPARE(messages->Texts(), QStringList());
    // The dialog is closed but not destroyed, so its result and its emptied fields can still be
    // examined below.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(TestClipboard::Text(), Converted(kind, text, password));
    if (kind == Kind::Encrypt) {
        // Cipher text is offered as plain text and nothing else, so it carries no secret hint.
        QCOMPARE(TestClipboard::Formats(), QStringList { QStringLiteral("text/plain") });
        QCOMPARE(Field(*dialog, DialogItem::Confirmation)->text(), QString());
    } else {
        QCOMPARE(TestClipboard::Data(SecretHint), QByteArray("secret"));
    }
    QCOMPARE(Field(*dialog, DialogItem::Password)->text(), QString());
}

void ClipboardDialogsTest::EnterInTheDecryptionDialogDecryptsAtOnce()
{
    // Encrypted with an empty password, so the untouched password field already holds the right
    // one.
    const QString cipher = QString::fromStdString(EncryptClipboardText("empty password", ""));
    TestClipboard::PutText(cipher);
    const auto dialog = OpenDialog(Kind::Decrypt);
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Sent to the focus widget as a real key press would be. That is OK, the initial focus, so the
    // wait for the active window has to come first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), QStringLiteral("empty password"));
}

void ClipboardDialogsTest::EnterInThePreviewPressesNothing_data()
{
    PreviewShowsTheClipboardAtOpening_data();
}

// The preview keeps the Enter key, so it does not reach the default button.
void ClipboardDialogsTest::EnterInThePreviewPressesNothing()
{
    QFETCH(Kind, kind);
    TestClipboard::PutText(QStringLiteral("plain"));
    const auto dialog = OpenDialog(kind);
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto* preview = Item<QPlainTextEdit>(*dialog, DialogItem::ClipboardPreview);
    preview->setFocus();
    // Both Enter keys are tried, because a QDialog takes either of them as a press of its default
    // button.
    QTest::keyClick(preview, Qt::Key_Return);
    QTest::keyClick(preview, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), QStringLiteral("plain"));
    QCOMPARE(messages->Texts(), QStringList());
}

void ClipboardDialogsTest::MismatchKeepsTheEncryptionDialogOpen()
{
    TestClipboard::PutText(QStringLiteral("plain"));
    const auto dialog = OpenDialog(Kind::Encrypt);
    // The two entries differ only in the case of one letter, so the comparison has to be exact.
    Confirm(*dialog, Kind::Encrypt, "secret", "Secret");

    QCOMPARE(messages->Texts(), QStringList { Mismatch });
    QVERIFY(dialog->isVisible());
    // Both entries survive the refusal, so only the wrong one needs to be typed again.
    QCOMPARE(Field(*dialog, DialogItem::Password)->text(), QStringLiteral("secret"));
    QCOMPARE(Field(*dialog, DialogItem::Confirmation)->text(), QStringLiteral("Secret"));
    QCOMPARE(TestClipboard::Text(), QStringLiteral("plain"));

    Field(*dialog, DialogItem::Confirmation)->clear();
    Type(*dialog, DialogItem::Confirmation, "secret");
    Press(*dialog, StandardButton::Ok);
    // Still the one message from the first attempt; the second press of OK adds none.
    QCOMPARE(messages->Texts(), QStringList { Mismatch });
    QVERIFY(!dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), Converted(Kind::Encrypt, "plain", "secret"));
}

// There is no decryption row after a mismatch, because that dialog has nothing to compare a
// password with.
void ClipboardDialogsTest::CancelTouchesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("afterMismatch");
    QTest::addColumn<bool>("escape");
    QTest::newRow("encrypt, button") << Kind::Encrypt << false << false;
    QTest::newRow("encrypt, Esc after a mismatch") << Kind::Encrypt << true << true;
    QTest::newRow("encrypt, button after a mismatch") << Kind::Encrypt << true << false;
    QTest::newRow("decrypt, button") << Kind::Decrypt << false << false;
    QTest::newRow("decrypt, Esc") << Kind::Decrypt << false << true;
}

void ClipboardDialogsTest::CancelTouchesNothing()
{
    QFETCH(Kind, kind);
    QFETCH(bool, afterMismatch);
    QFETCH(bool, escape);
    // Made of hex digits, so that the decryption dialog too would have something to convert if it
    // did not leave the clipboard alone.
    TestClipboard::PutText(QStringLiteral("41424344"));
    const auto dialog = OpenDialog(kind);
    if (afterMismatch) {
        // The mismatch keeps the dialog open with its fields filled, so Cancel and Esc are tried
        // after a failed OK as well.
        Confirm(*dialog, kind, "a", "b");
    } else {
        Type(*dialog, DialogItem::Password, "pw");
    }
    if (escape) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        Press(*dialog, StandardButton::Cancel);
    }
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(TestClipboard::Text(), QStringLiteral("41424344"));
    // A clipboard written again as a secret would show the hint as a second format.
    QCOMPARE(TestClipboard::Formats(), QStringList { QStringLiteral("text/plain") });
    QCOMPARE(messages->Texts(), afterMismatch ? QStringList { Mismatch } : QStringList());
}

void ClipboardDialogsTest::PictureAndNoText_data()
{
    PreviewShowsTheClipboardAtOpening_data();
}

// An empty preview at opening, no message until OK; then the message, and the dialog closes
// with the picture still on the clipboard.
void ClipboardDialogsTest::PictureAndNoText()
{
    QFETCH(Kind, kind);
    TestClipboard::PutImage();
    const auto dialog = OpenDialog(kind);
    QCOMPARE(PreviewText(*dialog), QString());
    QCOMPARE(messages->Texts(), QStringList());

    // The passwords match, so the missing text is the only reason left for a message.
    Confirm(*dialog, kind, "pw", "pw");
    QCOMPARE(messages->Texts(), QStringList { NoText });
    QVERIFY(!dialog->isVisible());
    QVERIFY(TestClipboard::HoldsImage());
}

void ClipboardDialogsTest::OkConvertsTheClipboardAsItIsThen()
{
    TestClipboard::PutText(QStringLiteral("at opening"));
    const auto dialog = OpenDialog(Kind::Encrypt);
    // Replaced between opening and OK, so the preview and the text to convert differ, and the
    // result shows which of the two was used.
    TestClipboard::PutText(QStringLiteral("changed while open"));
    Confirm(*dialog, Kind::Encrypt, "pw", "pw");
    QCOMPARE(TestClipboard::Text(), Converted(Kind::Encrypt, "changed while open", "pw"));
    QCOMPARE(PreviewText(*dialog), QStringLiteral("at opening"));

    // And text that arrives while a dialog is open converts although there was none at opening.
    TestClipboard::PutImage();
    // Opened over a picture, so its preview is empty; the cipher text arrives only afterwards and
    // is converted all the same.
    const auto decrypt = OpenDialog(Kind::Decrypt);
    const QString cipher = QString::fromStdString(EncryptClipboardText("late", "pw"));
    TestClipboard::PutText(cipher);
    Confirm(*decrypt, Kind::Decrypt, "pw", {});
    QCOMPARE(TestClipboard::Text(), QStringLiteral("late"));
    QCOMPARE(messages->Texts(), QStringList());
}

void ClipboardDialogsTest::PasswordOutsideCodePage932IsRefused()
{
    TestClipboard::PutText(QStringLiteral("plain"));
    const auto dialog = OpenDialog(Kind::Decrypt);
    // The key sign U+1F511 does not exist in code page 932. It is set directly because Type would
    // send the two halves of its surrogate pair as separate keys.
    Field(*dialog, DialogItem::Password)->setText(QStringLiteral("pw\U0001F511"));
    Press(*dialog, StandardButton::Ok);
    QCOMPARE(messages->Texts(), QStringList { UiText(UserTexts::PasswordCodePage932Refusal) });
    // A refused password leaves the dialog open for another try, whereas a clipboard without text
    // closes it.
    QVERIFY(dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), QStringLiteral("plain"));
}

// CripLock then CripUnlock on the main window: each opens a dialog of its own over the window,
// with empty fields and a preview of the clipboard as it is then.
void ClipboardDialogsTest::CommandsRunOneFreshDialogEach()
{
    TestClipboard::PutText(QStringLiteral("round trip"));
    MainToolWindow window;
    window.show();
    QString firstPreview;
    {
        // Each answer lives in a block of its own, so it is gone before the next command opens its
        // dialog. The lambda runs while OnCripLock is still busy, and a failed check inside it
        // leaves only the lambda, not the test.
        const ModalAnswer answer([&](QWidget& modal) {
            QVERIFY(qobject_cast<ClipboardEncryptDialog*>(&modal) != nullptr);
            QCOMPARE(modal.parentWidget(), &window);
            firstPreview = PreviewText(modal);
            Confirm(modal, Kind::Encrypt, "pw", "pw");
        });
        window.OnCripLock();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(firstPreview, QStringLiteral("round trip"));
    const QString cipher = Converted(Kind::Encrypt, "round trip", "pw");
    QCOMPARE(TestClipboard::Text(), cipher);
    {
        const ModalAnswer answer([&](QWidget& modal) {
            QVERIFY(qobject_cast<ClipboardDecryptDialog*>(&modal) != nullptr);
            QCOMPARE(PreviewText(modal), cipher);
            QCOMPARE(Field(modal, DialogItem::Password)->text(), QString());
            Confirm(modal, Kind::Decrypt, "pw", {});
        });
        window.OnCripUnlock();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(TestClipboard::Text(), QStringLiteral("round trip"));
    {
        // The third dialog opens after both passwords have been used, so fields kept from an
        // earlier dialog would show here. Cancel then leaves the decrypted text in place.
        const ModalAnswer answer([&](QWidget& modal) {
            QCOMPARE(Field(modal, DialogItem::Password)->text(), QString());
            QCOMPARE(Field(modal, DialogItem::Confirmation)->text(), QString());
            Press(modal, StandardButton::Cancel);
        });
        window.OnCripLock();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(TestClipboard::Text(), QStringLiteral("round trip"));
    QCOMPARE(messages->Texts(), QStringList());
}

// Each row makes its dialog show a message in its own way: encryption through entries that differ,
// decryption through a clipboard that holds no text.
void ClipboardDialogsTest::FailureInADialogEndsItAndLeavesTheCommand_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("picture");
    QTest::newRow("encrypt, mismatch message") << Kind::Encrypt << false;
    QTest::newRow("decrypt, no-text message") << Kind::Decrypt << true;
}

void ClipboardDialogsTest::FailureInADialogEndsItAndLeavesTheCommand()
{
    QFETCH(Kind, kind);
    QFETCH(bool, picture);
    if (picture) {
        TestClipboard::PutImage();
    } else {
        TestClipboard::PutText(QStringLiteral("plain"));
    }
    MainToolWindow window;
    window.show();
    // The dialog's own message fails, as when memory runs out inside its OK handler: the failure
    // must not cross the dialog's modal loop, but end the dialog and leave the command, whose
    // dispatch reports it.
    MessageBoxes::SetHandler([](const MessageRequest&) -> MessageAnswer { throw std::bad_alloc(); });
    // "pw" and "other" cause the mismatch in the encryption dialog; the decryption dialog ignores
    // the second word and stumbles over the picture.
    const ModalAnswer answer([kind](QWidget& modal) { Confirm(modal, kind, "pw", "other"); });
    bool thrown = false;
    // The commands are called directly and not through the dispatch that would report the failure,
    // so the exception arrives here and can be caught.
    try {
        if (kind == Kind::Encrypt) {
            window.OnCripLock();
        } else {
            window.OnCripUnlock();
        }
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    QVERIFY(answer.Answered());
    QVERIFY(thrown);
    // No dialog may stay modal after the failure, or the window behind it would remain blocked.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (picture) {
        QVERIFY(TestClipboard::HoldsImage());
    } else {
        QCOMPARE(TestClipboard::Text(), QStringLiteral("plain"));
    }
}

// Through the window with the age entry on: an armored age text that opens with the passphrase,
// one longer than the legacy fields take and outside code page 932.
void ClipboardDialogsTest::AgeRoundTripThroughTheWindow()
{
    // The test works on settings of its own. They are declared before the window and so outlive
    // it.
    const ScratchConfiguration own;
    // The key sign lies outside code page 932, so this text can only come back unchanged if the
    // age path keeps it in Unicode throughout.
    const QString plain = QStringLiteral("秘密の \U0001F511 text\nline two");
    // Typed key by key, through the fields' validators.
    const QString passphrase = QString(60, u'x') + QStringLiteral("비밀");
    TestClipboard::PutText(plain);
    MainToolWindow window;
    window.show();
    // Switched on before the commands, so that both dialogs below open in the age format.
    window.SetAgeFormat(true);
    {
        const ModalAnswer answer([&](QWidget& modal) { Confirm(modal, Kind::Encrypt, passphrase, passphrase); });
        window.OnCripLock();
        QVERIFY(answer.Answered());
    }
    const QString armored = TestClipboard::Text();
    // The line is passed with its length, so the conversion does not depend on a terminating NUL.
    QVERIFY2(armored.startsWith(
                 QString::fromLatin1(ArmorReader::BeginLine.data(), qsizetype(ArmorReader::BeginLine.size()))),
        qPrintable(armored));
    QCOMPARE(TestClipboard::Formats(), QStringList { QStringLiteral("text/plain") });
    // Opened by the core first. If only the two dialogs were run against each other, an error made
    // the same way in both would go unnoticed.
    QCOMPARE(QString::fromStdString(AgeClipboardText::Decrypt(armored.toStdString(), Utf8(passphrase))), plain);
    {
        const ModalAnswer answer([&](QWidget& modal) { Confirm(modal, Kind::Decrypt, passphrase, {}); });
        window.OnCripUnlock();
        QVERIFY(answer.Answered());
    }
    QCOMPARE(TestClipboard::Text(), plain);
    QCOMPARE(TestClipboard::Data(SecretHint), QByteArray("secret"));
    QCOMPARE(messages->Texts(), QStringList());
    // No override cursor, such as a wait cursor, may be left behind once the commands have
    // returned.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// An empty passphrase is refused here, although the Vlx format accepts one. In the last row U+301C
// and U+FF5E have the same bytes in code page 932 but different ones in UTF-8, so the entries must
// be compared as Unicode: equal bytes would let through a passphrase that was typed in two
// different ways.
void ClipboardDialogsTest::AgeEncryptionRefusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QString() << UiText(UserTexts::AgeEmptyPassphrase);
    QTest::newRow("mismatch") << QStringLiteral("secret") << QStringLiteral("Secret") << Mismatch;
    // One pair of code page 932 bytes, two UTF-8 texts.
    QTest::newRow("same code page 932 bytes") << QStringLiteral("a\u301C") << QStringLiteral("a\uFF5E") << Mismatch;
}

void ClipboardDialogsTest::AgeEncryptionRefusals()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    TestClipboard::PutText(QStringLiteral("plain"));
    const auto dialog = OpenDialog(Kind::Encrypt, FileFormat::Age);
    Confirm(*dialog, Kind::Encrypt, password, confirmation);
    QCOMPARE(messages->Texts(), QStringList { message });
    // The dialog stays open after each refusal, and the text on the clipboard remains unencrypted.
    QVERIFY(dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), QStringLiteral("plain"));
}

// Every row names the text to open and what the clipboard holds afterwards. Where a message is
// expected, the result is the input itself, because a refused text stays where it was.
void ClipboardDialogsTest::AgeDecryptionOpensArmorAndHexAlike_data()
{
    QTest::addColumn<FileFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("shown");

    const QString plain = QStringLiteral("明日の合言葉");
    const QString armored = AgeText(plain, WrappedFileKey::ForPassphrase(Utf8("pw")));
    QTest::newRow("armor") << FileFormat::Age << armored << "pw" << plain << QStringList();
    // Blank lines before the armor, even ones with spaces, must not make it pass for hex text.
    QTest::newRow("armor after blank lines")
        << FileFormat::Age << QStringLiteral("\n  \n") + armored << "pw" << plain << QStringList();
    // With the age entry on, the text itself decides how it is read, so older cipher text still
    // opens with its password.
    QTest::newRow("hex text as before") << FileFormat::Age << Converted(Kind::Encrypt, plain, "pw") << "pw" << plain
                                        << QStringList();
    QTest::newRow("wrong passphrase") << FileFormat::Age << armored << "other" << armored
                                      << QStringList { UiText(UserTexts::ClipboardWrongPassword) };
    QString cut = armored;
    // Removes the closing line and the line break after it, hence the extra one; what remains is
    // armor that never ends.
    cut.chop(qsizetype(ArmorReader::EndLine.size()) + 1);
    QTest::newRow("cut") << FileFormat::Age << cut << "pw" << cut
                         << QStringList { AgeRefusal(AgeErrorCause::ArmorMalformed) };
    // A new key pair for each run. The text is wrapped for its recipient alone, so no passphrase
    // can open it, and the message has to ask for an identity instead of reporting a wrong
    // password.
    const X25519Identity identity = X25519Identity::Generate();
    const QString forKeys = AgeText(plain, WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }));
    QTest::newRow("made for keys") << FileFormat::Age << forKeys << "pw" << forKeys
                                   << QStringList { AgeRefusal(AgeErrorCause::IdentityNeeded) };
    // With the entry off the armor is taken for hex text, as every text was before.
    QTest::newRow("armor, entry off") << FileFormat::Vlx << armored << "pw" << Converted(Kind::Decrypt, armored, "pw")
                                      << QStringList();
}

// OK ends the dialog in every case; only a text that was decrypted leaves the clipboard.
void ClipboardDialogsTest::AgeDecryptionOpensArmorAndHexAlike()
{
    QFETCH(FileFormat, format);
    QFETCH(QString, text);
    QFETCH(QString, passphrase);
    QFETCH(QString, result);
    QFETCH(QStringList, shown);
    TestClipboard::PutText(text);
    const auto dialog = OpenDialog(Kind::Decrypt, format);
    // Decryption needs no confirmation, so an empty one is passed.
    Confirm(*dialog, Kind::Decrypt, passphrase, {});
    // The whole list is compared: a successful row must show nothing, and a refused one exactly
    // its single message.
    QCOMPARE(messages->Texts(), shown);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(TestClipboard::Text(), result);
}

} // namespace vellora

// The class is named with its namespace because the macro stands outside it. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(vellora::ClipboardDialogsTest)
#include "ClipboardDialogsTest.moc"
