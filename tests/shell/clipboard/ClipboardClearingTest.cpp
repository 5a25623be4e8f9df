/*
 * Decrypts and encrypts the clipboard through the main window's buttons and checks when the
 * decrypted text is taken off the clipboard again. Each test or data row gets its own scratch
 * settings and message recorder, and the tests prepare the settings file before a window is
 * opened. OpenWindow shortens the clearing delay to milliseconds. A clearing that is expected is
 * polled for, while one that must not happen is given a fixed wait, after which the text must
 * still be there.
 */
#include "tests/support/ClipboardTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "clipboard/HexText.h"
#include "clipboard/SettingsFile.h"
#include "shell/MainToolWindow.h"
#include "shell/PictureButton.h"
#include "shell/clipboard/ClipboardClearing.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <sys/stat.h>

using namespace vellora;

namespace {

const QString Plain = QStringLiteral("secret words");
const QString Password = QStringLiteral("pw");
// The two numbers belong together: the wait of 500 ms is ten times the delay of 50 ms, so raising
// the delay means raising the wait too.
constexpr std::chrono::milliseconds ShortDelay(50);
// Many times the short delay: a clearing that was due has happened by then.
constexpr int WellAfter = 500;

// Repeated calls have to give the same text, because encryptionIsNeverCleared compares the
// clipboard with a fresh result.
QString CipherText()
{
    return QString::fromStdString(EncryptClipboardText(Plain.toStdString(), Password.toStdString()));
}

// Decrypts the clipboard through the window's button and its dialog.
void DecryptThroughTheWindow(MainToolWindow& window)
{
    // The answer has to be in place before the click, since the check right after the click
    // expects the dialog to have been filled in and confirmed already.
    const ModalAnswer answer([](QWidget& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(DialogTemplate::ItemName(DialogItem::Password)), Password);
        dialog.findChild<QPushButton*>(DialogTemplate::ItemName(StandardButton::Ok))->click();
    });
    QTest::mouseClick(
        window.findChild<PictureButton*>(DialogTemplate::ItemName(WindowItem::CripUnlock)), Qt::LeftButton);
    // A failed QVERIFY leaves only this helper; the calling test is marked as failed but runs on
    // to its own next check.
    QVERIFY(answer.Answered());
}

// Chooses the clearing entry of the window's context menu; returns whether it showed checked.
bool ChooseTheClearingEntry(MainToolWindow& window)
{
    // The entry is looked up by its full text, so the "10" must match the figure the menu shows,
    // which stays the same although OpenWindow sets another delay.
    return ChooseContextMenuEntry(window, UiText(FillText(UserTexts::ClipboardClearEntry, { "10" })));
}

} // namespace

class ClipboardClearingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clearsOnlyWhenAskedAndTheTextIsStillThere_data();
    void clearsOnlyWhenAskedAndTheTextIsStillThere();
    void encryptionIsNeverCleared();
    void closingTheWindowClearsWhatIsDue();
    void menuEntryIsRememberedAndKeepsTheOtherSettings();
    void settingThatCannotBeSavedIsSaidAndStillHoldsForThisWindow();

private:
    std::unique_ptr<MainToolWindow> OpenWindow();

    std::unique_ptr<ScratchConfiguration> configuration;
    std::unique_ptr<MessageRecorder> messages;
};

void ClipboardClearingTest::init()
{
    configuration = std::make_unique<ScratchConfiguration>();
    messages = std::make_unique<MessageRecorder>();
}

// Runs after every data row. The clipboard outlives the fixture, so it is emptied here; otherwise
// the next row would start with text left by this one.
void ClipboardClearingTest::cleanup()
{
    messages.reset();
    configuration.reset();
    TestClipboard::Clear();
}

// The delay is set before any decryption can start a clearing. The lookup is not checked, so the
// window must own a ClipboardClearing child by the end of its constructor.
std::unique_ptr<MainToolWindow> ClipboardClearingTest::OpenWindow()
{
    auto window = std::make_unique<MainToolWindow>();
    window->findChild<ClipboardClearing*>()->SetDelay(ShortDelay);
    window->show();
    return window;
}

// Empty settings mean that the row writes no settings file, and an empty copiedMeanwhile means
// that nothing is copied after the decryption. The last two rows show that the text itself
// decides: other text is kept, but the same text copied again is cleared.
void ClipboardClearingTest::clearsOnlyWhenAskedAndTheTextIsStillThere_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("copiedMeanwhile");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("on") << QByteArray("[clipboard]\nclear=true\n") << QString() << true;
    QTest::newRow("off by default") << QByteArray() << QString() << false;
    QTest::newRow("off") << QByteArray("[clipboard]\nclear=false\n") << QString() << false;
    QTest::newRow("on, another text copied meanwhile")
        << QByteArray("[clipboard]\nclear=true\n") << QStringLiteral("copied later") << false;
    QTest::newRow("on, the same text copied again meanwhile")
        << QByteArray("[clipboard]\nclear=true\n") << Plain << true;
}

void ClipboardClearingTest::clearsOnlyWhenAskedAndTheTextIsStillThere()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, copiedMeanwhile);
    QFETCH(bool, cleared);
    if (!settings.isEmpty()) {
        configuration->WriteSettings(settings);
    }
    const auto window = OpenWindow();
    TestClipboard::PutText(CipherText());
    DecryptThroughTheWindow(*window);
    QCOMPARE(TestClipboard::Text(), Plain);
    if (!copiedMeanwhile.isEmpty()) {
        TestClipboard::PutText(copiedMeanwhile);
    }
    if (cleared) {
        // An empty format list asks for more than an empty text: nothing at all may be left on the
        // clipboard.
        QTRY_VERIFY(TestClipboard::Formats().isEmpty());
    } else {
        QTest::qWait(WellAfter);
        QCOMPARE(TestClipboard::Text(), copiedMeanwhile.isEmpty() ? Plain : copiedMeanwhile);
    }
    QVERIFY(messages->shown.empty());
}

void ClipboardClearingTest::encryptionIsNeverCleared()
{
    configuration->WriteSettings("[clipboard]\nclear=true\n");
    const auto window = OpenWindow();
    TestClipboard::PutText(Plain);
    const ModalAnswer answer([](QWidget& dialog) {
        for (DialogItem field : { DialogItem::Password, DialogItem::Confirmation }) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(DialogTemplate::ItemName(field)), Password);
        }
        dialog.findChild<QPushButton*>(DialogTemplate::ItemName(StandardButton::Ok))->click();
    });
    QTest::mouseClick(
        window->findChild<PictureButton*>(DialogTemplate::ItemName(WindowItem::CripLock)), Qt::LeftButton);
    // Checked before and after the wait, so that the second check proves the cipher text stayed
    // and not merely that it arrived.
    QCOMPARE(TestClipboard::Text(), CipherText());
    QTest::qWait(WellAfter);
    QCOMPARE(TestClipboard::Text(), CipherText());
}

void ClipboardClearingTest::closingTheWindowClearsWhatIsDue()
{
    configuration->WriteSettings("[clipboard]\nclear=true\n");
    auto window = OpenWindow();
    // One hour replaces the short delay before the decryption, so the timer cannot be what empties
    // the clipboard; only the destruction of the window below can.
    window->findChild<ClipboardClearing*>()->SetDelay(std::chrono::hours(1));
    TestClipboard::PutText(CipherText());
    DecryptThroughTheWindow(*window);
    QCOMPARE(TestClipboard::Text(), Plain);
    window.reset();
    QVERIFY(TestClipboard::Formats().isEmpty());
}

// Turned on in the menu, the setting is written beside the seed and read by the next window;
// turned off there, a decryption is no longer cleared.
void ClipboardClearingTest::menuEntryIsRememberedAndKeepsTheOtherSettings()
{
    configuration->WriteSettings("; mine\n[clipboard]\nseed=0x1234\n");
    {
        // The first window is gone before the file is read and the second one opened, so the
        // second can know the setting only from the file. The helper returns the state before the
        // choice: unchecked here, checked for the second window.
        const auto window = OpenWindow();
        QVERIFY(!ChooseTheClearingEntry(*window));
    }
    QCOMPARE(configuration->Settings(), QByteArray("; mine\n[clipboard]\nseed=0x1234\nclear=true\n"));
    const auto window = OpenWindow();
    QVERIFY(ChooseTheClearingEntry(*window));
    QCOMPARE(configuration->Settings(), QByteArray("; mine\n[clipboard]\nseed=0x1234\nclear=false\n"));
    // Encrypted with the seed written in the settings above, because the window has to decrypt
    // with that seed to get the plain text back.
    TestClipboard::PutText(
        QString::fromStdString(EncryptClipboardText(Plain.toStdString(), Password.toStdString(), 0x1234)));
    DecryptThroughTheWindow(*window);
    QCOMPARE(TestClipboard::Text(), Plain);
    QTest::qWait(WellAfter);
    QCOMPARE(TestClipboard::Text(), Plain);
    QVERIFY(messages->shown.empty());
}

void ClipboardClearingTest::settingThatCannotBeSavedIsSaidAndStillHoldsForThisWindow()
{
    // A FIFO where the file should be is never replaced by one.
    const QString file = QString::fromStdString(SettingsFilePath());
    // The folder has to exist before mkfifo can create an entry in it.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const auto window = OpenWindow();
    QVERIFY(!ChooseTheClearingEntry(*window));
    QCOMPARE(messages->shown.size(), std::size_t { 1 });
    const QString notSaved = UiText(FillText(UserTexts::SettingNotSaved, { SettingsFilePath() }));
    // Only the start is compared, which leaves room for a reason after the fixed sentence; the
    // full text is printed on failure.
    QVERIFY2(messages->shown.front().text.startsWith(notSaved), qPrintable(messages->shown.front().text));
    QVERIFY(QFileInfo(file).isFile() == false);

    TestClipboard::PutText(CipherText());
    DecryptThroughTheWindow(*window);
    // The file could not take the setting, so this clearing works only because the window itself
    // holds it.
    QTRY_VERIFY(TestClipboard::Formats().isEmpty());
}

QTEST_MAIN(ClipboardClearingTest)
#include "ClipboardClearingTest.moc"
