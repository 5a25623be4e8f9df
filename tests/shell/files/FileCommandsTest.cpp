/*
 * Runs the main window's encrypt, decrypt and shred commands from outside, by clicks, drops,
 * startup requests and files handed over, and checks the dialogs, messages, files and selection
 * that result. A command's password dialog is modal, so a test first sets up a ModalAnswer whose
 * callback will act in that dialog, and only then starts the command, which returns when the
 * dialog and the batch are over. Message boxes and file dialogs are answered by handlers instead
 * of a user, and what they were asked is kept for the comparisons. The fixture gives every test
 * new settings, a new scratch folder and a new window, so that tests share no state.
 */
#include "tests/support/ClipboardTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "age/AgeEncryptor.h"
#include "age/AgeError.h"
#include "age/MemorySink.h"
#include "age/WrappedFileKey.h"
#include "age/X25519Identity.h"
#include "clipboard/SettingsFile.h"
#include "files/format/CipherFileHeader.h"
#include "files/io/FileError.h"
#include "files/jobs/FileJobs.h"
#include "shell/HandOverClient.h"
#include "shell/HandOverServer.h"
#include "shell/MainToolWindow.h"
#include "shell/PictureButton.h"
#include "shell/StartupArguments.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/DialogUnits.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vellora;

namespace {

// The expected messages are taken from UserTexts, not written out here, so a reworded text does
// not break the tests that wait for it.
const QString Encrypted = UiText(UserTexts::EncryptionFinished);
const QString Decrypted = UiText(UserTexts::DecryptionFinished);
const QString Shredded = UiText(UserTexts::ShreddingFinished);
const QString NothingSelected = UiText(UserTexts::NothingSelected);
// A function and not a constant like its neighbours, because the wording of the question depends
// on the number of files.
QString ShredQuestion(std::size_t fileCount)
{
    return UiText(ShredQuestionFor(fileCount));
}
const QString Mismatch = UiText(UserTexts::ConfirmationMismatch);

// Paths are bytes in the program and QString in the widgets. decodeName applies the same file name
// encoding that Qt uses for its own file names, so the result can be compared with what a list or
// a message shows.
QString Text(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QStringList Texts(const std::vector<std::string>& paths)
{
    QStringList texts;
    for (const std::string& path : paths) {
        texts << Text(path);
    }
    return texts;
}

// Copies the selection in its own order, so that comparisons with it also check the order of the
// files.
QStringList Texts(const SelectionList& selection)
{
    return Texts(std::vector<std::string>(selection.begin(), selection.end()));
}

// Finds a control by the object name that its template id gives it. The type is part of the
// search: an item that exists but is of another class counts as absent. Callers use the result
// without a check, so a failed search ends the whole test program at once with the number of the
// item.
template <class Control> Control* Item(QWidget& dialog, ItemId itemId)
{
    auto* control = dialog.findChild<Control*>(DialogTemplate::ItemName(itemId));
    if (control == nullptr) {
        qFatal("no item %d", itemId.Value());
    }
    return control;
}

// Types the password (and its confirmation, in the encryption dialog), ticks the box as asked and
// presses OK.
void Confirm(QWidget& dialog, const QString& password, bool deleteSource = false)
{
    // The class of the dialog decides which item holds the password and whether there is a
    // confirmation to fill in, so callers need not say which command they started.
    const bool encrypting = qobject_cast<FileEncryptDialog*>(&dialog) != nullptr;
    QTest::keyClicks(
        Item<QLineEdit>(dialog, encrypting ? DialogItem::Password : DialogItem::FileDecryptPassword), password);
    if (encrypting) {
        QTest::keyClicks(Item<QLineEdit>(dialog, DialogItem::Confirmation), password);
    }
    // Set directly and not clicked, so the outcome does not depend on the state the box had
    // before.
    Item<QCheckBox>(dialog, DialogItem::DeleteSource)->setChecked(deleteSource);
    QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
}

// Turns the dialog that opened into a word that the test tables can hold. Any other dialog gives
// its class name, so that a failed comparison shows what came up instead.
QString DialogKind(QWidget& dialog)
{
    return qobject_cast<FileEncryptDialog*>(&dialog) ? "encrypt"
        : qobject_cast<FileDecryptDialog*>(&dialog)  ? "decrypt"
                                                     : dialog.metaObject()->className();
}

QString WrongPassword(const std::string& path)
{
    return QString::fromStdString(WrongPasswordMessage(path));
}

// About one wrong password in 256 passes the check of a head, and the head written depends on the
// second of the minute at which the job starts; a test that counts on the refusal needs a pair
// that no second lets through.
bool RefusedAtEverySecond(std::string_view right, std::string_view wrong)
{
    // The order of the two passwords matters: the head is created with the first and checked with
    // the second. At one chance in 256 for each head, about one arbitrary pair in five would be
    // let through at some second of the 60, so a test that changes its passwords has to ask again.
    // Both streams are new for each second, so nothing carries over from one try to the next.
    for (int second = 0; second < 60; ++second) {
        RandomStream writer;
        RandomStream reader;
        if (CipherFileHeader::Create(writer, right, second).Check(reader, wrong)) {
            return false;
        }
    }
    return true;
}

// Builds a complete age file in memory, without the dialogs, so that tests can make files for any
// key. Finish has to come before the text is read: an age file ends in a chunk marked as the last
// one, and only the end of the input tells which chunk that is.
QByteArray AgeFile(const QByteArray& plain, const WrappedFileKey& key)
{
    MemorySink file;
    AgeEncryptor encryptor(file, key);
    encryptor.Write(std::span(reinterpret_cast<const std::uint8_t*>(plain.constData()), plain.size()));
    encryptor.Finish();
    return QByteArray::fromStdString(file.Text());
}

// The key comes from the UTF-8 bytes of the passphrase, the same form that the dialogs hand over
// for age files, so a file made here opens with the same text typed there.
QByteArray PassphraseAgeFile(const QByteArray& plain, const QString& passphrase)
{
    return AgeFile(plain, WrappedFileKey::ForPassphrase(Secret(passphrase.toUtf8().toStdString())));
}

} // namespace

// Qt Test calls the private slots as tests, with init before and cleanup after each one, and for a
// table-driven test around each of its rows. The private helpers below the slots are not tests.
// The objects are held as optionals so that init can build them anew and cleanup can destroy them
// in a fixed order while the test object itself lives on.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogsFollowTheirTemplates_data();
    void dialogsFollowTheirTemplates();
    void encryptionListsSortedDecryptionInSelectionOrderBothProcessInSelectionOrder();
    void progressBarFollowsEachBlockThenEmpties();
    void wrongPasswordSkipsOnlyThatFile();
    void fileErrorEndsTheBatchAndKeepsTheWholeSelection();
    void cancelChangesNothingAndKeepsTheSelection();
    void functionKeyInADialogOpensHelp();
    void mismatchedConfirmationKeepsTheDialogOpen();
    void confirmationWithTheSameCodePage932BytesIsAccepted();
    void passwordThatCodePage932CannotHoldKeepsTheDialogOpen();
    void failureInADialogEndsItAndIsReported_data();
    void failureInADialogEndsItAndIsReported();
    void emptyPasswordRoundTripWithEnterInTheDecryptionDialog();
    void okHandsOverTheCodePage932BytesAndEmptiesTheEntries_data();
    void okHandsOverTheCodePage932BytesAndEmptiesTheEntries();
    void nothingSelectedSaysSoAndStops_data();
    void nothingSelectedSaysSoAndStops();
    void filesChosenForAnEmptySelectionAreProcessed();
    void outputsAlreadyThereAreReplacedOnlyAfterYes();
    void deleteAsksFirstAndNoKeepsEverything();
    void deleteShredsAfterYes();
    void deleteFailureKeepsTheSelectionAndLaterFiles();
    void deleteNamesTheFilesOverwrittenButNotRemoved();
    void fileErrorStillNamesTheFilesOverwrittenButNotRemoved();
    void waitCursorShowsForEncryptionNotForShredding_data();
    void waitCursorShowsForEncryptionNotForShredding();
    void longListsEndWithHowManyFilesOrFoldersMore_data();
    void longListsEndWithHowManyFilesOrFoldersMore();
    void dropsRouteByTheirPoint_data();
    void dropsRouteByTheirPoint();
    void emptyFolderDroppedOnTheEncryptZoneOpensTheFileDialog();
    void unreadFolderDroppedAloneIsNamed();
    void droppedFolderIsWalkedAndOnlyLocalFilesCount();
    void startupAndHandOverActAsADropOnItsButton_data();
    void startupAndHandOverActAsADropOnItsButton();
    void handOverDuringACommandWaitsForItsEnd();
    void ageEntryIsRememberedAndKeepsTheOtherSettings();
    void ageEntryThatCannotBeSavedIsSaidAndStillHolds();
    void ageNoteOnlyWhileTheAgeEntryIsOn_data();
    void ageNoteOnlyWhileTheAgeEntryIsOn();
    void ageRoundTripThroughTheDialogsAndADrop();
    void agePassphraseRefusals_data();
    void agePassphraseRefusals();
    void decryptionOpensLegacyAndAgeFilesInOneBatch_data();
    void decryptionOpensLegacyAndAgeFilesInOneBatch();
    void ageFileForKeysIsNamedWithTheIdentityOption();
    void decryptionWithAPassphraseOutsideCodePage932_data();
    void decryptionWithAPassphraseOutsideCodePage932();

private:
    void Choose(const std::vector<std::string>& paths);
    void Click(WindowItem itemId);
    void Drop(const QList<QUrl>& urls, QPoint point);

    std::optional<ScratchConfiguration> configuration;
    std::optional<MessageRecorder> messages;
    // One test replaces it half way, to see what a later window reads from the settings.
    std::optional<MainToolWindow> window;
    std::optional<ScratchFolder> folder;
    // The answer that the file dialog handler gives. Empty stands for a dialog left without a
    // choice; it stays empty except while a test offers files.
    std::optional<QStringList> nextChoice;
    // Counts the file dialogs opened since init. Choose opens one itself, so a test that calls it
    // once and then expects 1 is saying that the command did not ask for files again.
    int fileDialogs = 0;
};

void FileCommandsTest::init()
{
    // The user's own settings play no part, and the age entry starts off.
    configuration.emplace();
    messages.emplace();
    folder.emplace();
    // The window comes last because it takes the format for new files from the settings when it is
    // built; made before the scratch configuration, it would read other settings. The recorder is
    // there before it too, so that no message of the window goes by unrecorded.
    window.emplace();
    window->show();
    nextChoice.reset();
    fileDialogs = 0;
    // The handler reads nextChoice at the moment a dialog is asked for, so a test can change the
    // answer at any time without setting a new handler.
    FileDialogs::SetHandler([this] {
        ++fileDialogs;
        return nextChoice;
    });
}

// Undoes init in reverse. The file dialog handler refers to this object and goes first; the window
// goes before the folder and the settings it works with.
void FileCommandsTest::cleanup()
{
    FileDialogs::SetHandler({});
    window.reset();
    folder.reset();
    messages.reset();
    configuration.reset();
}

// Selects files the way a user does, through the open button and its file dialog. The answer is
// taken back afterwards, so a later command that finds nothing selected gets no files from the
// dialog unless the test offers some. The paths need not exist: some tests select a missing file
// on purpose to make a batch fail.
void FileCommandsTest::Choose(const std::vector<std::string>& paths)
{
    nextChoice = Texts(paths);
    Click(WindowItem::FileOpen);
    nextChoice.reset();
    QCOMPARE(Texts(window->Selection()), Texts(paths));
}

// Returns only when the button's handler has returned. A command that opens a dialog stays inside
// this call until the dialog is answered, so the ModalAnswer must exist before it; the messages
// can be checked as soon as it is over.
void FileCommandsTest::Click(WindowItem itemId)
{
    QTest::mouseClick(window->findChild<PictureButton*>(DialogTemplate::ItemName(itemId)), Qt::LeftButton);
}

// Plays a complete drag and drop of the urls at a point given in window coordinates. The tests may
// look at the outcome as soon as it returns.
void FileCommandsTest::Drop(const QList<QUrl>& urls, QPoint point)
{
    QMimeData data;
    data.setUrls(urls);
    // Delivered to the control under the point, as the window system does; it passes the drop on
    // to the window.
    QWidget* target = window->childAt(point);
    // childAt gives nothing where no control lies, and also for a point outside the window, such
    // as the title bar at y = -5. The window itself then takes the events.
    if (target == nullptr) {
        target = &*window;
    }
    // Event positions are relative to the receiving widget, so the window point is converted; when
    // the target is the window it stays the same.
    const QPoint local = target->mapFrom(&*window, point);
    // The enter event cannot be left out: Qt remembers the widget that accepted it and delivers
    // the drop there. Without an accepted enter the drop goes nowhere, which is also how a refused
    // drag ends.
    QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(local, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Delivers what the drop has posted to the event loop before the caller checks the result.
    QCoreApplication::processEvents();
}

void FileCommandsTest::dialogsFollowTheirTemplates_data()
{
    QTest::addColumn<bool>("encrypting");
    QTest::newRow("encryption") << true;
    QTest::newRow("decryption") << false;
}

// Compares one dialog with its template: caption, size, the place of each item, texts, starting
// values, and the way Tab goes round. Positions are given in dialog units and converted with the
// template font, so the expected pixels follow the font of the machine.
void FileCommandsTest::dialogsFollowTheirTemplates()
{
    QFETCH(bool, encrypting);
    struct Placed {
        ItemId itemId;
        QRect units;
    };
    const QList<Placed> items = encrypting
        ? QList<Placed> { { DialogItem::Password, { 70, 5, 110, 15 } },
              { DialogItem::Confirmation, { 70, 25, 110, 15 } }, { StandardButton::Ok, { 75, 190, 50, 14 } },
              { StandardButton::Cancel, { 130, 190, 50, 14 } }, { DialogItem::DeleteSource, { 5, 45, 72, 16 } },
              { DialogItem::PathList, { 5, 80, 175, 105 } } }
        : QList<Placed> { { StandardButton::Ok, { 75, 175, 50, 14 } }, { StandardButton::Cancel, { 130, 175, 50, 14 } },
              { DialogItem::FileDecryptPassword, { 69, 5, 105, 15 } }, { DialogItem::DeleteSource, { 5, 25, 72, 16 } },
              { DialogItem::PathList, { 5, 65, 175, 105 } } };
    // The two dialogs start differently: encryption in the password entry, decryption on OK. The
    // path list is a tab stop only in the decryption dialog.
    const QList<int> tabOrder = encrypting
        ? ItemValues({ DialogItem::Password, DialogItem::Confirmation, StandardButton::Ok, StandardButton::Cancel,
            DialogItem::DeleteSource })
        : ItemValues({ StandardButton::Ok, StandardButton::Cancel, DialogItem::FileDecryptPassword,
            DialogItem::DeleteSource, DialogItem::PathList });

    // Only the dialog asked for is built. The optional owns it until the test ends, and the
    // reference lets the rest of the test treat both classes alike.
    std::optional<FileEncryptDialog> encryption;
    std::optional<FileDecryptDialog> decryption;
    QDialog& dialog = encrypting ? static_cast<QDialog&>(encryption.emplace(&*window))
                                 : static_cast<QDialog&>(decryption.emplace(&*window));
    const DialogUnits units(DialogUnits::TemplateFont());

    QCOMPARE(dialog.windowTitle(),
        encrypting ? UiText(UserTexts::FileEncryptCaption) : UiText(UserTexts::FileDecryptCaption));
    QCOMPARE(dialog.size(), units.ToPixels(0, 0, 187, encrypting ? 209 : 195).size());
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    for (const Placed& placed : items) {
        const QRect& du = placed.units;
        QCOMPARE(
            Item<QWidget>(dialog, placed.itemId)->geometry(), units.ToPixels(du.x(), du.y(), du.width(), du.height()));
    }
    QCOMPARE(Item<QPushButton>(dialog, StandardButton::Ok)->text(), UiText(UserTexts::OkButton));
    QVERIFY(Item<QPushButton>(dialog, StandardButton::Ok)->isDefault());
    QCOMPARE(Item<QPushButton>(dialog, StandardButton::Cancel)->text(), UiText(UserTexts::CancelButton));
    QCOMPARE(Item<QCheckBox>(dialog, DialogItem::DeleteSource)->text(), UiText(UserTexts::DeleteSourceBox));
    QVERIFY(!Item<QCheckBox>(dialog, DialogItem::DeleteSource)->isChecked());
    // All labels are collected and compared as one sorted list. The order of the children then
    // plays no part, while a label too many fails the test as well as one missing; with the age
    // entry off, the age note would be such a label.
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    labels.sort();
    QStringList expectedLabels { UiText(UserTexts::PasswordLabel), UiText(UserTexts::SelectedFilesLabel) };
    if (encrypting) {
        expectedLabels << UiText(UserTexts::ConfirmationLabel);
    }
    expectedLabels.sort();
    QCOMPARE(labels, expectedLabels);
    const DialogItem passwordId = encrypting ? DialogItem::Password : DialogItem::FileDecryptPassword;
    QCOMPARE(Item<QLineEdit>(dialog, passwordId)->echoMode(), QLineEdit::Password);
    QCOMPARE(Item<QLineEdit>(dialog, passwordId)->text(), QString());

    dialog.show();
    // Keyboard focus is settled only once the window is active; asked earlier, focusWidget could
    // still be null or belong to another window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget()->property("itemId").toInt(), tabOrder.front());
    QList<int> visited { tabOrder.front() };
    // The front item has the focus already, so n stops need n - 1 presses of Tab: four for the
    // five stops of either dialog.
    for (int i = 1; i < tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->property("itemId").toInt();
    }
    QCOMPARE(visited, tabOrder);
    // One more press has to lead back to the first stop. A further control in the chain that the
    // list does not name would take the focus here instead.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->property("itemId").toInt(), tabOrder.front());
}

// The selection B, C, A differs from the sorted order A, B, C, so the two lists can be told apart:
// the encryption dialog shows the sorted one, the decryption dialog the selection as it stands.
void FileCommandsTest::encryptionListsSortedDecryptionInSelectionOrderBothProcessInSelectionOrder()
{
    const std::string b = folder->Write("B.txt", "bee");
    const std::string c = folder->Write("C.txt", "sea");
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ b, c, a });
    QStringList listed;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        listed = ListTexts(dialog, DialogItem::PathList);
        Confirm(dialog, "pw");
    });
    Click(WindowItem::FileLock);
    QCOMPARE(listed, Texts({ a, b, c }));
    QCOMPARE(messages->Texts(), QStringList { Encrypted });
    // A finished batch empties the selection, and the progress bar comes to rest at 1.
    QVERIFY(window->Selection().IsEmpty());
    QCOMPARE(window->findChild<QProgressBar*>(DialogTemplate::ItemName(WindowItem::ProgressBar))->value(), 1);

    // A wrong password names each file in turn: the order of the batch. The plain files go
    // first, or the batch would ask before replacing them.
    QVERIFY(RefusedAtEverySecond("pw", "other"));
    for (const std::string& plain : { a, b, c }) {
        QVERIFY(QFile::remove(Text(plain)));
    }
    messages->shown.clear();
    // Encryption adds .VLX to the whole name, extension included, so B.txt becomes B.txt.VLX.
    const std::vector<std::string> encrypted { b + ".VLX", c + ".VLX", a + ".VLX" };
    Choose(encrypted);
    const ModalAnswer decrypt([&](QWidget& dialog) {
        listed = ListTexts(dialog, DialogItem::PathList);
        Confirm(dialog, "other");
    });
    Click(WindowItem::FileUnlock);
    QCOMPARE(listed, Texts(encrypted));
    // Three refusals do not make the batch a failure: each file is named, and the closing message
    // still comes after them.
    QCOMPARE(messages->Texts(),
        (QStringList {
            WrongPassword(encrypted[0]), WrongPassword(encrypted[1]), WrongPassword(encrypted[2]), Decrypted }));
    QCOMPARE(messages->shown.front().icon, MessageIcon::Stop);
    // The wait cursor has to be lifted for every message, the ones in the middle of the batch
    // included, because the user is expected to click there.
    for (const MessageRecorder::Shown& shown : messages->shown) {
        QVERIFY(!shown.waitCursor);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void FileCommandsTest::progressBarFollowsEachBlockThenEmpties()
{
    // 100 blocks of 4096 bytes: one position per block, 1 to 100, then back to 1.
    Choose({ folder->Write("A.bin", QByteArray(409600, 'a')) });
    auto* bar = window->findChild<QProgressBar*>(DialogTemplate::ItemName(WindowItem::ProgressBar));
    // The spy starts after the file is chosen, so it sees only the changes made by the command.
    // QProgressBar emits this signal only when the value really changes, so a position set twice
    // would not show up twice.
    QSignalSpy values(bar, &QProgressBar::valueChanged);
    const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileLock);
    QList<int> shown;
    for (const QVariantList& value : values) {
        shown << value.front().toInt();
    }
    QList<int> expected;
    for (int position = 1; position <= 100; ++position) {
        expected << position;
    }
    expected << 1;
    QCOMPARE(shown, expected);
}

// Encrypts three files one at a time, the middle one with another password, then decrypts them in
// one batch with the deletion of the sources ticked. The refused file must neither stop the batch
// nor lose its source.
void FileCommandsTest::wrongPasswordSkipsOnlyThatFile()
{
    const std::string b = folder->Write("B.txt", "bee");
    const std::string c = folder->Write("C.txt", "sea");
    const std::string a = folder->Write("A.txt", "ay");
    // The files are opened with pw, so pw is the wrong password here and C.txt is the one written
    // with other.
    QVERIFY(RefusedAtEverySecond("other", "pw"));
    for (const auto& [path, password] : { std::pair { b, "pw" }, std::pair { c, "other" }, std::pair { a, "pw" } }) {
        Choose({ path });
        const ModalAnswer encrypt(
            [password = QString::fromLatin1(password)](QWidget& dialog) { Confirm(dialog, password); });
        Click(WindowItem::FileLock);
        // With the plain file gone, the decryption has nothing to replace and asks no question,
        // and a plain file found later can only come from the decryption.
        QVERIFY(QFile::remove(Text(path)));
    }
    messages->shown.clear();

    Choose({ b + ".VLX", c + ".VLX", a + ".VLX" });
    const ModalAnswer decrypt([](QWidget& dialog) { Confirm(dialog, "pw", true); });
    Click(WindowItem::FileUnlock);
    QCOMPARE(messages->Texts(), (QStringList { WrongPassword(c + ".VLX"), Decrypted }));
    QCOMPARE(ReadAll(b), QByteArray("bee"));
    QCOMPARE(ReadAll(a), QByteArray("ay"));
    QVERIFY(!Exists(c));
    // The sources were shredded, except the one with the other password.
    QVERIFY(!Exists(b + ".VLX"));
    QVERIFY(!Exists(a + ".VLX"));
    QVERIFY(Exists(c + ".VLX"));
    // The selection is emptied although one file was skipped; only a batch ended by an error keeps
    // it.
    QVERIFY(window->Selection().IsEmpty());
}

// The batch runs B, C, A and meets an error at C. B stays encrypted, A is never reached, and all
// three remain selected, including the one already done.
void FileCommandsTest::fileErrorEndsTheBatchAndKeepsTheWholeSelection()
{
    const std::string b = folder->Write("B.txt", "bee");
    const std::string c = folder->Write("C.txt", "sea");
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ b, c, a });
    const ModalAnswer encrypt([&](QWidget& dialog) {
        // Removed while the dialog is open: the file was there when it was selected and is missing
        // when the batch comes to it.
        QVERIFY(QFile::remove(Text(c)));
        Confirm(dialog, "pw");
    });
    Click(WindowItem::FileLock);
    // The same error is built here and turned into text by the program's own function, so the
    // cause, the system error and the path must all agree with what the batch met.
    const FileError missing(FileErrorCause::NotFound, ENOENT, c);
    QCOMPARE(messages->Texts(), QStringList { QString::fromStdString(FileErrorMessage(missing)) });
    QCOMPARE(messages->shown.front().icon, MessageIcon::Stop);
    QVERIFY(Exists(b + ".VLX"));
    QVERIFY(!Exists(a + ".VLX"));
    QCOMPARE(Texts(window->Selection()), Texts({ b, c, a }));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // The window goes on: the next command offers the same selection.
    QStringList listed;
    const ModalAnswer again([&](QWidget& dialog) {
        listed = ListTexts(dialog, DialogItem::PathList);
        static_cast<QDialog&>(dialog).reject();
    });
    // The other command is used this time: the selection belongs to the window and not to the
    // command that failed.
    Click(WindowItem::FileUnlock);
    QCOMPARE(listed, Texts({ b, c, a }));
    QCOMPARE(fileDialogs, 1);
}

// Runs twice because the second round shows that the first cancel left the selection alone: the
// dialog lists the same file again, and no second file dialog opens.
void FileCommandsTest::cancelChangesNothingAndKeepsTheSelection()
{
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    for (int attempt = 0; attempt < 2; ++attempt) {
        QStringList listed;
        const ModalAnswer cancel([&](QWidget& dialog) {
            listed = ListTexts(dialog, DialogItem::PathList);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        Click(WindowItem::FileLock);
        QVERIFY(cancel.Answered());
        QCOMPARE(listed, Texts({ a }));
    }
    QCOMPARE(fileDialogs, 1);
    QVERIFY(messages->shown.empty());
    QVERIFY(!Exists(a + ".VLX"));
    QCOMPARE(Texts(window->Selection()), Texts({ a }));
}

void FileCommandsTest::functionKeyInADialogOpensHelp()
{
    Choose({ folder->Write("A.txt", "ay") });
    bool stayedOpen = false;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        // Shift+F1 goes first, while no message has been shown, so that an empty record proves it
        // does not open help. F1 alone then does, and the dialog stays open behind it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(messages->shown.empty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        stayedOpen = dialog.isVisible();
        // The dialog has to be closed before the callback ends, or Click would never return from
        // it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Click(WindowItem::FileLock);
    QVERIFY(stayedOpen);
    // No document lies beside this test, so the attempt ends in its message.
    QCOMPARE(messages->Texts(), QStringList { UiText(UserTexts::HelpFailed) });
}

// The two texts differ only in the case of one letter, so the comparison has to be exact. After
// the message both entries still hold what was typed, and mending the confirmation alone is enough
// to go on in the same dialog.
void FileCommandsTest::mismatchedConfirmationKeepsTheDialogOpen()
{
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    bool stayedOpen = false;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        QTest::keyClicks(Item<QLineEdit>(dialog, DialogItem::Password), "secret");
        QTest::keyClicks(Item<QLineEdit>(dialog, DialogItem::Confirmation), "Secret");
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
        stayedOpen = dialog.isVisible() && Item<QLineEdit>(dialog, DialogItem::Password)->text() == "secret"
            && Item<QLineEdit>(dialog, DialogItem::Confirmation)->text() == "Secret";
        QCOMPARE(messages->Texts(), QStringList { Mismatch });
        // setText replaces the wrong text; keys typed here would be added to it.
        Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText("secret");
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    Click(WindowItem::FileLock);
    QVERIFY(stayedOpen);
    QCOMPARE(messages->Texts(), (QStringList { Mismatch, Encrypted }));
    QVERIFY(Exists(a + ".VLX"));
}

// For .VLX files the confirmation is compared by its bytes, since only the bytes enter the
// encryption. With the age entry on, the same two texts are refused, as agePassphraseRefusals
// shows.
void FileCommandsTest::confirmationWithTheSameCodePage932BytesIsAccepted()
{
    // WAVE DASH and FULLWIDTH TILDE are two texts but one pair of bytes, 81 60.
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    const ModalAnswer encrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::Password)->setText(QStringLiteral("a\u301C"));
        Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText(QStringLiteral("a\uFF5E"));
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    Click(WindowItem::FileLock);
    QCOMPARE(messages->Texts(), QStringList { Encrypted });
    QVERIFY(Exists(a + ".VLX"));
}

// Both entries hold the same Hangul text, so the message cannot be about a mismatch: the password
// is refused because code page 932 has no bytes for it, and nothing is encrypted.
void FileCommandsTest::passwordThatCodePage932CannotHoldKeepsTheDialogOpen()
{
    const QString unrepresentable = QStringLiteral("비밀");
    const QString expected = UiText(UserTexts::PasswordCodePage932Refusal);
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    bool stayedOpen = false;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::Password)->setText(unrepresentable);
        Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText(unrepresentable);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Click(WindowItem::FileLock);
    QVERIFY(stayedOpen);
    QCOMPARE(messages->Texts(), QStringList { expected });
    QVERIFY(!Exists(a + ".VLX"));
}

void FileCommandsTest::failureInADialogEndsItAndIsReported_data()
{
    QTest::addColumn<WindowItem>("itemId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::newRow("encryption, mismatch") << WindowItem::FileLock << "secret"
                                          << "Secret";
    // The decryption dialog has no confirmation entry, so the last column stays empty and is not
    // used for this row.
    QTest::newRow("decryption, outside code page 932") << WindowItem::FileUnlock << QStringLiteral("비밀") << QString();
}

// Makes the dialog's own warning throw and checks that the failure ends the dialog, is told to the
// user once, and leaves the file and the selection as they were. The throw happens in a click
// handler inside the nested event loop of the dialog, a place that Qt does not let exceptions pass
// through by themselves.
void FileCommandsTest::failureInADialogEndsItAndIsReported()
{
    QFETCH(WindowItem, itemId);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    // The dialog's own message fails, as when memory runs out inside its OK handler.
    QStringList shown;
    MessageBoxes::SetHandler([&shown](const MessageRequest& request) {
        shown << request.text;
        // The request is counted before the check, so size 1 is the warning from inside the
        // dialog, which throws. The second request is the report of that failure and gets a normal
        // answer.
        if (shown.size() == 1) {
            throw std::bad_alloc();
        }
        return MessageAnswer::Ok;
    });
    const ModalAnswer answer([&](QWidget& dialog) {
        const bool encrypting = itemId == WindowItem::FileLock;
        Item<QLineEdit>(dialog, encrypting ? DialogItem::Password : DialogItem::FileDecryptPassword)->setText(password);
        if (encrypting) {
            Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText(confirmation);
        }
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    Click(itemId);
    QVERIFY(answer.Answered());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.back(), UiText(UserTexts::OutOfMemory));
    // A dialog still modal here would block the window, although the report has been shown.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!Exists(a + ".VLX"));
    QCOMPARE(Texts(window->Selection()), Texts({ a }));

    // The window goes on: the same command opens its dialog again.
    const ModalAnswer again([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    Click(itemId);
    QVERIFY(again.Answered());
}

// An empty password is a valid one for .VLX files: OK is pressed with both entries untouched, and
// the same empty password opens the file again. The age format refuses it.
void FileCommandsTest::emptyPasswordRoundTripWithEnterInTheDecryptionDialog()
{
    const std::string a = folder->Write("A.txt", QByteArray(5000, 'z'));
    Choose({ a });
    const ModalAnswer encrypt(
        [](QWidget& dialog) { QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton); });
    Click(WindowItem::FileLock);
    // Removed so that the decryption neither asks about replacing it nor passes on the strength of
    // the old file.
    QVERIFY(QFile::remove(Text(a)));

    Choose({ a + ".VLX" });
    // The focus starts on OK, so Enter decrypts at once.
    const ModalAnswer decrypt([](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    Click(WindowItem::FileUnlock);
    QVERIFY(decrypt.Answered());
    QCOMPARE(messages->Texts(), (QStringList { Encrypted, Decrypted }));
    QCOMPARE(ReadAll(a), QByteArray(5000, 'z'));
}

void FileCommandsTest::okHandsOverTheCodePage932BytesAndEmptiesTheEntries_data()
{
    QTest::addColumn<bool>("encrypting");
    QTest::addColumn<QString>("password");
    // Every password is tried in both dialogs, five rows each, and the row names are put together
    // from the kind and the case.
    for (const bool encrypting : { true, false }) {
        const char* kind = encrypting ? "encrypt" : "decrypt";
        QTest::addRow("%s, empty", kind) << encrypting << QString();
        QTest::addRow("%s, ASCII", kind) << encrypting << QStringLiteral("Open Sesame 42");
        QTest::addRow("%s, Japanese and half-width", kind) << encrypting << QStringLiteral("暗号化ｶﾅ");
        QTest::addRow("%s, wave dash", kind) << encrypting << QStringLiteral("a\u301C");
        // Longer than the first block of a Secret, so that the bytes grow into new guarded memory.
        QTest::addRow("%s, 1000 characters", kind) << encrypting << QString(1000, u'鍵');
    }
}

// The bytes that the dialog hands to the batch are the password's code page 932 bytes, and the
// entries no longer hold the text once the dialog has ended.
void FileCommandsTest::okHandsOverTheCodePage932BytesAndEmptiesTheEntries()
{
    QFETCH(bool, encrypting);
    QFETCH(QString, password);
    // The dialog is used here without the window and without a batch. It is shown, not executed,
    // so the test keeps control and can ask the dialog for its results after OK; no ModalAnswer is
    // needed.
    std::unique_ptr<FilePasswordDialog> dialog;
    if (encrypting) {
        dialog = std::make_unique<FileEncryptDialog>(nullptr);
    } else {
        dialog = std::make_unique<FileDecryptDialog>(nullptr);
    }
    dialog->show();
    QList<QLineEdit*> entries { Item<QLineEdit>(
        *dialog, encrypting ? DialogItem::Password : DialogItem::FileDecryptPassword) };
    if (encrypting) {
        // The confirmation gets the same text, as OK would otherwise end in the mismatch message,
        // and it is checked for leftover text as well.
        entries << Item<QLineEdit>(*dialog, DialogItem::Confirmation);
    }
    for (QLineEdit* entry : entries) {
        entry->setText(password);
    }
    QTest::mouseClick(Item<QPushButton>(*dialog, StandardButton::Ok), Qt::LeftButton);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Converted by the program's own function from UTF-8. For the wave dash row this gives the
    // letter a and then the two bytes 81 60.
    const std::string expected = ToCodePage932(password.toStdString());
    const std::optional<Secret> taken = dialog->TakePassword();
    QVERIFY(taken.has_value());
    // Both sides are made into byte arrays, so that a failed comparison prints the bytes and a
    // zero byte does not cut them short.
    QCOMPARE(QByteArray::fromStdString(std::string(taken->View())), QByteArray::fromStdString(expected));
    // The same text as typed, for age files.
    QCOMPARE(QByteArray::fromStdString(std::string(dialog->TakePassphrase().View())), password.toUtf8());
    for (QLineEdit* entry : entries) {
        QCOMPARE(entry->text(), QString());
    }
}

void FileCommandsTest::nothingSelectedSaysSoAndStops_data()
{
    QTest::addColumn<WindowItem>("itemId");
    QTest::newRow("FileLock") << WindowItem::FileLock;
    QTest::newRow("FileUnlock") << WindowItem::FileUnlock;
    QTest::newRow("Delete") << WindowItem::Delete;
}

// No file is selected and the file dialog gives none either, so each of the three commands asks
// once for files, says that nothing is selected, and stops before its own dialog or question.
void FileCommandsTest::nothingSelectedSaysSoAndStops()
{
    QFETCH(WindowItem, itemId);
    // Should a dialog open after all, it is closed at once, so that the test fails on the last
    // check instead of hanging in Click.
    const ModalAnswer unexpected([](QWidget& dialog) { dialog.close(); });
    Click(itemId);
    QCOMPARE(fileDialogs, 1);
    QCOMPARE(messages->Texts(), QStringList { NothingSelected });
    QVERIFY(!unexpected.Answered());
}

// A command started without a selection offers the file dialog first and then goes on with the
// files chosen there, as if they had been selected before.
void FileCommandsTest::filesChosenForAnEmptySelectionAreProcessed()
{
    const std::vector<std::string> chosen { folder->Write("x.bin", "1"), folder->Write("y.bin", "2"),
        folder->Write("z.bin", "3") };
    nextChoice = Texts(chosen);
    QStringList listed;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        listed = ListTexts(dialog, DialogItem::PathList);
        Confirm(dialog, "pw");
    });
    Click(WindowItem::FileLock);
    QCOMPARE(fileDialogs, 1);
    QCOMPARE(listed, Texts(chosen));
    for (const std::string& path : chosen) {
        QVERIFY(Exists(path + ".VLX"));
    }
}

// Only A.txt has its output already there, so the question counts one file, not the two selected,
// and its details name that output.
void FileCommandsTest::outputsAlreadyThereAreReplacedOnlyAfterYes()
{
    const std::string a = folder->Write("A.txt", "ay");
    const std::string b = folder->Write("B.txt", "bee");
    const std::string mine = folder->Write("A.txt.VLX", "mine");
    Choose({ a, b });
    messages->yesNoAnswer = MessageAnswer::No;
    {
        const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
        Click(WindowItem::FileLock);
    }
    // Asked once, after the password and before any file is touched; No changes nothing.
    QCOMPARE(messages->Texts(), QStringList { UiText(ReplaceQuestionFor(1)) });
    QCOMPARE(messages->shown.front().buttons, MessageButtons::YesNo);
    QCOMPARE(messages->shown.front().details, Text(mine));
    QCOMPARE(ReadAll(mine), QByteArray("mine"));
    QVERIFY(!Exists(b + ".VLX"));
    QCOMPARE(Texts(window->Selection()), Texts({ a, b }));

    messages->shown.clear();
    messages->yesNoAnswer = MessageAnswer::Yes;
    {
        const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
        Click(WindowItem::FileLock);
    }
    QCOMPARE(messages->Texts(), (QStringList { UiText(ReplaceQuestionFor(1)), Encrypted }));
    // The plain text has 2 bytes and the encrypted file is 6 longer. Had the old content been left
    // alone, the size would be the 4 bytes of mine.
    QCOMPARE(ReadAll(mine).size(), qsizetype(2 + 6));
    QVERIFY(Exists(b + ".VLX"));
}

// Refusing the question leaves the file, its content and the selection untouched, and no closing
// message follows.
void FileCommandsTest::deleteAsksFirstAndNoKeepsEverything()
{
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    messages->yesNoAnswer = MessageAnswer::No;
    Click(WindowItem::Delete);
    QCOMPARE(messages->Texts(), QStringList { ShredQuestion(1) });
    QCOMPARE(messages->shown.front().buttons, MessageButtons::YesNo);
    QCOMPARE(messages->shown.front().details, Text(a));
    QCOMPARE(ReadAll(a), QByteArray("ay"));
    QCOMPARE(Texts(window->Selection()), Texts({ a }));
}

void FileCommandsTest::deleteShredsAfterYes()
{
    // Chosen in the file dialog because nothing was selected: the question still comes first.
    const std::vector<std::string> chosen { folder->Write("x.bin", "1"), folder->Write("y.bin", "2") };
    nextChoice = Texts(chosen);
    messages->yesNoAnswer = MessageAnswer::Yes;
    Click(WindowItem::Delete);
    QCOMPARE(messages->Texts(), (QStringList { ShredQuestion(2), Shredded }));
    // The details list the files one to a line, in selection order.
    QCOMPARE(messages->shown.front().details, Text(chosen[0]) + '\n' + Text(chosen[1]));
    QVERIFY(!Exists(chosen[0]));
    QVERIFY(!Exists(chosen[1]));
    QVERIFY(window->Selection().IsEmpty());
}

// C.txt gets a path but is never written, so the batch shreds B, fails at C and stops. A, which
// comes after it, keeps its content, and all three stay selected even though B is gone.
void FileCommandsTest::deleteFailureKeepsTheSelectionAndLaterFiles()
{
    const std::string b = folder->Write("B.txt", "bee");
    const std::string c = folder->Path("C.txt");
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ b, c, a });
    messages->yesNoAnswer = MessageAnswer::Yes;
    Click(WindowItem::Delete);
    const FileError missing(FileErrorCause::NotFound, ENOENT, c);
    QCOMPARE(messages->Texts(), (QStringList { ShredQuestion(3), QString::fromStdString(FileErrorMessage(missing)) }));
    QCOMPARE(messages->shown.back().icon, MessageIcon::Stop);
    QVERIFY(!Exists(b));
    QCOMPARE(ReadAll(a), QByteArray("ay"));
    QCOMPARE(Texts(window->Selection()), Texts({ b, c, a }));
}

void FileCommandsTest::deleteNamesTheFilesOverwrittenButNotRemoved()
{
    // An immutable folder refuses the removal of its files, even to root, but lets them be written.
    folder->MakeFolder("kept");
    const std::string kept = folder->Write("kept/k.bin", QByteArray(5000, 'k'));
    const std::string gone = folder->Write("g.bin", "g");
    const QString keptFolder = Text(folder->Path("kept"));
    // execute returns a negative value when the program cannot be started and otherwise its exit
    // code, so a system without chattr and a refusal by chattr both lead to the skip.
    if (QProcess::execute("chattr", { "+i", keptFolder }) != 0) {
        QSKIP("this file system or user cannot make a folder immutable");
    }
    // The folder must be made changeable again before cleanup deletes the scratch folder. The
    // guard does it on every way out, including the return that a failed check makes.
    const auto release = qScopeGuard([&keptFolder] { QProcess::execute("chattr", { "-i", keptFolder }); });
    Choose({ kept, gone });
    messages->yesNoAnswer = MessageAnswer::Yes;
    Click(WindowItem::Delete);
    QCOMPARE(messages->Texts().size(), 3);
    // A file that was overwritten but not removed does not count as an error: the batch goes on to
    // g.bin, reports that it is finished, and names the leftover in a third message.
    QCOMPARE(messages->Texts().mid(0, 2), (QStringList { ShredQuestion(2), Shredded }));
    QVERIFY(messages->Texts().back().contains(Text(kept)));
    QVERIFY(!messages->Texts().back().contains(Text(gone)));
    // The file keeps its length, but each byte is now FE: the content is destroyed although the
    // name is still there.
    QCOMPARE(ReadAll(kept), QByteArray(5000, char(0xFE)));
    QVERIFY(!Exists(gone));
    QVERIFY(window->Selection().IsEmpty());
}

// The first file is overwritten but cannot be removed, the second does not exist, the third is
// never reached. The leftover must be named even though the error cuts the batch short, since its
// content is lost all the same.
void FileCommandsTest::fileErrorStillNamesTheFilesOverwrittenButNotRemoved()
{
    folder->MakeFolder("frozen");
    const std::string kept = folder->Write("frozen/k.bin", QByteArray(100, 'k'));
    const std::string missing = folder->Path("missing.bin");
    const std::string later = folder->Write("later.bin", "l");
    const QString frozenFolder = Text(folder->Path("frozen"));
    if (QProcess::execute("chattr", { "+i", frozenFolder }) != 0) {
        QSKIP("this file system or user cannot make a folder immutable");
    }
    const auto thaw = qScopeGuard([&frozenFolder] { QProcess::execute("chattr", { "-i", frozenFolder }); });
    Choose({ kept, missing, later });
    messages->yesNoAnswer = MessageAnswer::Yes;
    Click(WindowItem::Delete);
    // The error that ended the batch, then the file it destroyed but could not remove; no completion.
    const FileError notFound(FileErrorCause::NotFound, ENOENT, missing);
    QCOMPARE(messages->Texts().size(), 3);
    QCOMPARE(messages->Texts().mid(0, 2),
        (QStringList { ShredQuestion(3), QString::fromStdString(FileErrorMessage(notFound)) }));
    QVERIFY(messages->Texts().back().contains(Text(kept)));
    QVERIFY(!messages->Texts().back().contains(Text(later)));
    QCOMPARE(ReadAll(kept), QByteArray(100, char(0xFE)));
    QCOMPARE(ReadAll(later), QByteArray("l"));
    // Unlike a batch that finishes with leftovers, one ended by an error keeps the whole
    // selection.
    QCOMPARE(Texts(window->Selection()), Texts({ kept, missing, later }));
}

void FileCommandsTest::waitCursorShowsForEncryptionNotForShredding_data()
{
    QTest::addColumn<WindowItem>("button");
    QTest::addColumn<bool>("waitCursor");
    QTest::addColumn<QString>("finished");
    QTest::newRow("encrypt") << WindowItem::FileLock << true << Encrypted;
    QTest::newRow("shred") << WindowItem::Delete << false << Shredded;
}

// Sampled on every pass of the window's loop while the batch runs; the file is large enough that
// the job takes many passes.
void FileCommandsTest::waitCursorShowsForEncryptionNotForShredding()
{
    QFETCH(WindowItem, button);
    QFETCH(bool, waitCursor);
    QFETCH(QString, finished);
    // 32 << 20 is 33,554,432 bytes, that is 32 MiB.
    Choose({ folder->Write("big.bin", QByteArray(32 << 20, 'b')) });
    messages->yesNoAnswer = MessageAnswer::Yes;
    // Used by the encryption row only; shredding asks a question instead of opening a dialog, and
    // that question gets the Yes set above.
    const ModalAnswer password([](QWidget& dialog) { Confirm(dialog, "pw"); });
    int samples = 0;
    int waitCursorSamples = 0;
    QTimer sampler;
    // A timer with interval 0 fires whenever the event loop has dealt with its other events. It
    // can fire only if the batch lets the loop run, so samples above zero also show that the
    // window stays alive during the work.
    connect(&sampler, &QTimer::timeout, [&] {
        ++samples;
        const QCursor* cursor = QApplication::overrideCursor();
        waitCursorSamples += cursor != nullptr && cursor->shape() == Qt::WaitCursor ? 1 : 0;
    });
    sampler.start(0);
    Click(button);
    sampler.stop();
    QCOMPARE(messages->Texts().back(), finished);
    QVERIFY(samples > 0);
    // One sample with the wait cursor is enough for encryption, because the timer also fires while
    // the password dialog is open and the cursor is still the normal one. For shredding there may
    // be none at all.
    QCOMPARE(waitCursorSamples > 0, waitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The two headings call for different last lines, one counting files and the other folders. The
// row with ten folders lies exactly on the limit, where no such line may appear.
void FileCommandsTest::longListsEndWithHowManyFilesOrFoldersMore_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastLine");
    const QString filesHeading = QString::fromUtf8(std::string_view(UserTexts::SourcesNotRemoved));
    const QString foldersHeading = QString::fromUtf8(std::string_view(UserTexts::FoldersNotRead));
    QTest::newRow("12 files") << filesHeading << 12 << QStringLiteral("ほか 2 個のファイル");
    QTest::newRow("12 folders") << foldersHeading << 12 << QStringLiteral("ほか 2 個のフォルダ");
    QTest::newRow("10 folders: all shown") << foldersHeading << 10 << QStringLiteral("/d/9");
}

void FileCommandsTest::longListsEndWithHowManyFilesOrFoldersMore()
{
    QFETCH(QString, heading);
    QFETCH(int, count);
    QFETCH(QString, lastLine);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back("/d/" + std::to_string(i));
    }
    const QStringList lines = FileCommands::ListMessage(heading.toStdString(), paths).split('\n');
    QCOMPARE(lines.front(), heading);
    // One line for the heading, up to ten paths, and one more for the rest if there is any: 1 + 10
    // + 1 = 12 lines for 12 paths, and 1 + 10 = 11 for 10 paths.
    QCOMPARE(lines.size(), 1 + std::min(count, 10) + (count > 10 ? 1 : 0));
    QCOMPARE(lines.back(), lastLine);
}

// The rows stand on both edges of each zone: x from 79 to 115 encrypts, 116 to 152 decrypts and
// 153 to 190 shreds, for y from 0 to 35. One pixel to the left, to the right or below, or on the
// title bar, a drop only selects the files.
void FileCommandsTest::dropsRouteByTheirPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("command");
    QTest::newRow("78,10") << QPoint(78, 10) << QString();
    QTest::newRow("79,0") << QPoint(79, 0) << "encrypt";
    QTest::newRow("115,35") << QPoint(115, 35) << "encrypt";
    QTest::newRow("116,0") << QPoint(116, 0) << "decrypt";
    QTest::newRow("152,35") << QPoint(152, 35) << "decrypt";
    QTest::newRow("153,0") << QPoint(153, 0) << "shred";
    QTest::newRow("190,35") << QPoint(190, 35) << "shred";
    QTest::newRow("191,10") << QPoint(191, 10) << QString();
    QTest::newRow("100,36") << QPoint(100, 36) << QString();
    QTest::newRow("title bar 100,-5") << QPoint(100, -5) << QString();
}

void FileCommandsTest::dropsRouteByTheirPoint()
{
    QFETCH(QPoint, point);
    QFETCH(QString, command);
    const std::vector<std::string> dropped { folder->Write("one.txt", "1"), folder->Write("two.txt", "2") };
    // An earlier selection shows that the dropped files replace it and are not added to it.
    Choose({ folder->Write("earlier.txt", "0") });
    QString opened;
    QStringList listed;
    const ModalAnswer answer([&](QWidget& dialog) {
        opened = DialogKind(dialog);
        listed = ListTexts(dialog, DialogItem::PathList);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Drop({ QUrl::fromLocalFile(Text(dropped[0])), QUrl::fromLocalFile(Text(dropped[1])) }, point);

    // Shredding opens no dialog, so its question is what tells that it was chosen. No closing
    // message follows it, so nothing was shredded. For the other rows the dialog that opened must
    // match the command, and an empty command means that none opened.
    if (command == "shred") {
        QCOMPARE(messages->Texts(), QStringList { ShredQuestion(2) });
        QVERIFY(opened.isEmpty());
    } else {
        QVERIFY(messages->shown.empty());
        QCOMPARE(opened, command);
    }
    if (!opened.isEmpty()) {
        QCOMPARE(listed, Texts(dropped));
    }
    // Whatever ran, the drop replaced the selection and nothing was processed.
    QCOMPARE(Texts(window->Selection()), Texts(dropped));
    QCOMPARE(ReadAll(dropped[0]), QByteArray("1"));
    QCOMPARE(fileDialogs, 1);
}

// The folder is walked and holds no file, so the earlier selection is replaced by an empty one.
// Encryption then asks for files as it does with nothing selected: that is the second file dialog,
// after the one Choose opened.
void FileCommandsTest::emptyFolderDroppedOnTheEncryptZoneOpensTheFileDialog()
{
    Choose({ folder->Write("earlier.txt", "0") });
    const std::string empty = folder->MakeFolder("empty");
    Drop({ QUrl::fromLocalFile(Text(empty)) }, QPoint(90, 10));
    QCOMPARE(fileDialogs, 2);
    QCOMPARE(messages->Texts(), QStringList { NothingSelected });
    QVERIFY(window->Selection().IsEmpty());
}

void FileCommandsTest::unreadFolderDroppedAloneIsNamed()
{
    // Permission bits do not keep root out, so the folder would be read and there would be nothing
    // to report.
    if (geteuid() == 0) {
        QSKIP("root reads every folder");
    }
    const std::string closed = folder->MakeFolder("closed");
    folder->Write("closed/inside", "1");
    chmod(closed.c_str(), 0);
    Drop({ QUrl::fromLocalFile(Text(closed)) }, QPoint(90, 10));
    // The permissions come back before the checks, since a failed check returns at once and
    // cleanup could not empty a closed folder.
    chmod(closed.c_str(), 0755);
    // Exactly one message: the folder that could not be read is named, and the user is not also
    // told that nothing is selected.
    QCOMPARE(messages->Texts().size(), 1);
    QVERIFY(messages->Texts().front().startsWith(UiText(UserTexts::FoldersNotRead)));
    QVERIFY(messages->Texts().front().contains(Text(closed)));
}

void FileCommandsTest::droppedFolderIsWalkedAndOnlyLocalFilesCount()
{
    const std::string single = folder->Write("F.txt", "f");
    folder->MakeFolder("D/E");
    const std::string inner = folder->Write("D/E/e1.txt", "e");
    QStringList listed;
    const ModalAnswer decrypt([&](QWidget& dialog) {
        listed = ListTexts(dialog, DialogItem::PathList);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // The remote file between the two local entries is passed over without a message. The file and
    // the folder keep the order of the drop, and the folder is replaced by the file found two
    // levels down. The point lies in the decryption zone.
    Drop({ QUrl::fromLocalFile(Text(single)), QUrl(QStringLiteral("https://example.org/remote.txt")),
             QUrl::fromLocalFile(Text(folder->Path("D"))) },
        QPoint(130, 20));
    QCOMPARE(listed, Texts({ single, inner }));
    QCOMPARE(Texts(window->Selection()), Texts({ single, inner }));

    // A drop of remote files only is refused and changes nothing.
    Drop({ QUrl(QStringLiteral("https://example.org/remote.txt")) }, QPoint(10, 10));
    QCOMPARE(Texts(window->Selection()), Texts({ single, inner }));
}

void FileCommandsTest::startupAndHandOverActAsADropOnItsButton_data()
{
    QTest::addColumn<bool>("handedOver");
    // A request may carry no command at all; the files are then only selected, as with a drop
    // beside the buttons.
    QTest::addColumn<std::optional<FileCommand>>("command");
    QTest::addColumn<QString>("opened");
    for (const bool handedOver : { false, true }) {
        const QString how = handedOver ? QStringLiteral(", handed over") : QStringLiteral(", at the start");
        QTest::newRow(qPrintable("selection only" + how)) << handedOver << std::optional<FileCommand>() << QString();
        QTest::newRow(qPrintable("encrypt" + how))
            << handedOver << std::optional(FileCommand::Encrypt) << QStringLiteral("encrypt");
        QTest::newRow(qPrintable("decrypt" + how))
            << handedOver << std::optional(FileCommand::Decrypt) << QStringLiteral("decrypt");
        QTest::newRow(qPrintable("shred" + how)) << handedOver << std::optional(FileCommand::Shred) << QString();
    }
}

// Handed over, the files go through the socket from another thread as from a later start, to a
// window that is open and idle.
void FileCommandsTest::startupAndHandOverActAsADropOnItsButton()
{
    QFETCH(bool, handedOver);
    QFETCH(std::optional<FileCommand>, command);
    QFETCH(QString, opened);
    Choose({ folder->Write("earlier.txt", "0") });
    const std::string single = folder->Write("single.txt", "1");
    folder->MakeFolder("walked");
    const std::string inside = folder->Write("walked/inside.txt", "2");
    const std::vector<std::string> paths { single, folder->Path("walked") };

    QString shown;
    QStringList listed;
    const ModalAnswer answer([&](QWidget& dialog) {
        shown = DialogKind(dialog);
        listed = ListTexts(dialog, DialogItem::PathList);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    HandOverServer server;
    connect(&server, &HandOverServer::handedOver, &*window, &MainToolWindow::TakeHandOver);
    if (handedOver) {
        const std::string socket = folder->Path("window.socket");
        QVERIFY(server.Listen(socket));
        std::atomic<bool> done = false;
        std::atomic<HandOverClient::Result> result = HandOverClient::Result::Unanswered;
        // The client waits for an answer, so it needs its own thread: the server and the window
        // live in this one and answer only while its event loop runs. The result is stored before
        // done is set, so whoever sees done can read the result.
        std::thread start([&] {
            result = HandOverClient::Send(socket, { command, paths, {} }, std::chrono::seconds(30));
            done = true;
        });
        // Waits by running the event loop, which lets the server answer. Joining straight away
        // would block this thread, and the client would wait in vain.
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        start.join();
        QCOMPARE(result.load(), HandOverClient::Result::Delivered);
    } else {
        StartupRequest request;
        request.command = command;
        request.paths = paths;
        window->Start(request);
        // Nothing happens before the window's event loop runs.
        QCOMPARE(Texts(window->Selection()), Texts({ folder->Path("earlier.txt") }));
    }

    // The files are taken from the event loop at some later moment, so the checks from here on
    // wait for the state they expect.
    QTRY_COMPARE(Texts(window->Selection()), Texts({ single, inside }));
    if (!opened.isEmpty()) {
        QTRY_COMPARE(shown, opened);
        QCOMPARE(listed, Texts({ single, inside }));
    } else if (command == FileCommand::Shred) {
        QTRY_COMPARE(messages->Texts(), QStringList { ShredQuestion(2) });
    } else {
        // With no command nothing more is due. One more pass of the loop gives a dialog or message
        // started by mistake the chance to appear before the test says there is none.
        QCoreApplication::processEvents();
        QVERIFY(shown.isEmpty() && messages->shown.empty());
    }
    QCOMPARE(Texts(window->Selection()), Texts({ single, inside }));
    QCOMPARE(ReadAll(single), QByteArray("1"));
    QCOMPARE(fileDialogs, 1);
}

// Files handed over while a dialog runs wait for it, then are taken in the order they came.
void FileCommandsTest::handOverDuringACommandWaitsForItsEnd()
{
    const std::string a = folder->Write("a.txt", "a");
    const std::string b = folder->Write("b.txt", "b");
    Choose({ a });
    QStringList dialogs;
    QStringList listed;
    QStringList selectedMeanwhile;
    // Filled from inside the first callback but owned by the test, so that it is still there when
    // the second dialog opens. It is declared after the lists its callback writes to, which
    // therefore outlive it.
    std::optional<ModalAnswer> next;
    const ModalAnswer first(
        [&](QWidget& dialog) {
            dialogs << DialogKind(dialog);
            // The first request brings a command and the second only a selection. Taken in that
            // order, they leave a decryption dialog for B and then the selection A, B; in the
            // reverse order the selection would end as B alone.
            window->TakeHandOver({ FileCommand::Decrypt, { b }, {} });
            window->TakeHandOver({ std::nullopt, { a, b }, {} });
            // The event loop runs for 100 ms with the dialog open. A request taken too early would
            // change the selection in that time, and the copy made next would show it.
            QTest::qWait(100);
            selectedMeanwhile = Texts(window->Selection());
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Set up only after Escape has gone to the first dialog, so it answers the second one
            // and not the one being closed.
            next.emplace(
                [&](QWidget& second) {
                    dialogs << DialogKind(second);
                    listed = ListTexts(second, DialogItem::PathList);
                    QTest::keyClick(&second, Qt::Key_Escape);
                },
                std::chrono::seconds(10));
        },
        std::chrono::seconds(10));
    Click(WindowItem::FileLock);
    QCOMPARE(selectedMeanwhile, Texts({ a }));
    QTRY_COMPARE(dialogs, (QStringList { "encrypt", "decrypt" }));
    QCOMPARE(listed, Texts({ b }));
    QTRY_COMPARE(Texts(window->Selection()), Texts({ a, b }));
    QVERIFY(messages->shown.empty());
}

// The entry is written beside what the file holds and read by the next window; off again, the
// next encryption writes `.VLX` files as before.
void FileCommandsTest::ageEntryIsRememberedAndKeepsTheOtherSettings()
{
    configuration->WriteSettings("; mine\n[clipboard]\nseed=0x1234\n");
    // The call returns false while the entry is off and true while it is on, so this line also
    // checks that the format starts as .VLX and the later one that the new window shows it as on.
    QVERIFY(!ChooseContextMenuEntry(*window, UiText(UserTexts::AgeFormatEntry)));
    // The user's comment and the other section stay as they were, byte for byte, and the new
    // section is added after an empty line.
    QCOMPARE(configuration->Settings(), QByteArray("; mine\n[clipboard]\nseed=0x1234\n\n[encryption]\nformat=age\n"));
    QCOMPARE(window->NewFileFormat(), FileFormat::Age);
    // emplace destroys the first window before it builds the second, so the second can know the
    // format only from the file.
    window.emplace();
    window->show();
    QCOMPARE(window->NewFileFormat(), FileFormat::Age);
    QVERIFY(ChooseContextMenuEntry(*window, UiText(UserTexts::AgeFormatEntry)));
    // Turning the entry off changes the value in place; the section and its line stay.
    QCOMPARE(configuration->Settings(), QByteArray("; mine\n[clipboard]\nseed=0x1234\n\n[encryption]\nformat=vlx\n"));

    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileLock);
    QVERIFY(Exists(a + ".VLX"));
    QVERIFY(!Exists(a + ".age"));
    QCOMPARE(messages->Texts(), QStringList { Encrypted });
}

void FileCommandsTest::ageEntryThatCannotBeSavedIsSaidAndStillHolds()
{
    // A FIFO where the file should be is never replaced by one.
    const QString file = QString::fromStdString(SettingsFilePath());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // mkfifo needs the folder to exist, which is why the path is made first.
    QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    QVERIFY(!ChooseContextMenuEntry(*window, UiText(UserTexts::AgeFormatEntry)));
    QCOMPARE(messages->shown.size(), std::size_t { 1 });
    const QString notSaved = UiText(FillText(UserTexts::SettingNotSaved, { SettingsFilePath() }));
    // Only the beginning is compared, because a reason may follow the path; when the check fails,
    // the whole message is printed.
    QVERIFY2(messages->shown.front().text.startsWith(notSaved), qPrintable(messages->shown.front().text));
    QVERIFY(!QFileInfo(file).isFile());
    // The choice counts for this window even though it could not be stored.
    QCOMPARE(window->NewFileFormat(), FileFormat::Age);
}

void FileCommandsTest::ageNoteOnlyWhileTheAgeEntryIsOn_data()
{
    QTest::addColumn<bool>("age");
    QTest::newRow("legacy") << false;
    QTest::newRow("age") << true;
}

// The note is there only for age, fits its text, and lies inside the dialog clear of every
// other control.
void FileCommandsTest::ageNoteOnlyWhileTheAgeEntryIsOn()
{
    QFETCH(bool, age);
    window->SetAgeFormat(age);
    Choose({ folder->Write("A.txt", "ay") });
    QString note;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        // Searched without Item, which would end the program when the label is absent, and absence
        // is the right result for the legacy row. note then stays empty, as the last check
        // expects.
        auto* label = dialog.findChild<QLabel*>(DialogTemplate::ItemName(DialogItem::AgeFormatNote));
        if (label != nullptr) {
            note = label->text();
            QVERIFY(label->isVisible());
            QVERIFY(dialog.rect().contains(label->geometry()));
            // A label narrower than its size hint would cut its text off.
            QVERIFY(label->width() >= label->sizeHint().width());
            // Only direct children are compared, since a geometry is relative to the parent and
            // those of deeper children would not fit the same coordinates. Without the test for
            // the label itself, it would be found to overlap with itself.
            for (QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                QVERIFY2(other == label || !other->isVisible() || !other->geometry().intersects(label->geometry()),
                    qPrintable(other->objectName()));
            }
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Click(WindowItem::FileLock);
    QVERIFY(encrypt.Answered());
    QCOMPARE(note, age ? UiText(UserTexts::AgeFormatNote) : QString());
}

// A passphrase that code page 932 cannot hold makes an age file that opens again, through the
// button and through a drop on the decrypt button.
void FileCommandsTest::ageRoundTripThroughTheDialogsAndADrop()
{
    window->SetAgeFormat(true);
    const QString passphrase = QStringLiteral("비밀 \U0001F511 ～");
    // age encrypts in chunks of 65,536 bytes, so 70,000 bytes need a second, shorter one; B.txt
    // fits in a single chunk.
    const QByteArray plain(70000, 'p');
    const std::string a = folder->Write("A.bin", plain);
    const std::string b = folder->Write("B.txt", "bee");
    Choose({ a, b });
    const ModalAnswer encrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::Password)->setText(passphrase);
        Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText(passphrase);
        Item<QCheckBox>(dialog, DialogItem::DeleteSource)->setChecked(true);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    Click(WindowItem::FileLock);
    QCOMPARE(messages->Texts(), QStringList { Encrypted });
    // The sources were shredded as ticked, so the plain files read further down can only come from
    // the decryption. No .VLX file is left beside the .age one either.
    QVERIFY(!Exists(a) && !Exists(b) && !Exists(a + ".VLX"));
    // The version line and a scrypt stanza are how an age file begins when it is locked with a
    // passphrase.
    QVERIFY(ReadAll(a + ".age").startsWith("age-encryption.org/v1\n-> scrypt "));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    messages->shown.clear();
    Choose({ a + ".age" });
    const ModalAnswer decrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::FileDecryptPassword)->setText(passphrase);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    Click(WindowItem::FileUnlock);
    QCOMPARE(messages->Texts(), QStringList { Decrypted });
    QCOMPARE(ReadAll(a), plain);

    messages->shown.clear();
    const ModalAnswer dropped([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::FileDecryptPassword)->setText(passphrase);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
    });
    // The drop point is taken from the button itself, so this part of the test does not depend on
    // where the buttons lie.
    const QRect unlock
        = window->findChild<PictureButton*>(DialogTemplate::ItemName(WindowItem::FileUnlock))->geometry();
    Drop({ QUrl::fromLocalFile(Text(b + ".age")) }, unlock.center());
    QVERIFY(dropped.Answered());
    QCOMPARE(messages->Texts(), QStringList { Decrypted });
    QCOMPARE(ReadAll(b), QByteArray("bee"));
}

void FileCommandsTest::agePassphraseRefusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QString() << UiText(UserTexts::AgeEmptyPassphrase);
    // One pair of code page 932 bytes, but two UTF-8 texts: age would not open one with the other.
    QTest::newRow("same code page 932 bytes") << QStringLiteral("a\u301C") << QStringLiteral("a\uFF5E") << Mismatch;
    // The passphrase as such is allowed for age, so the message has to be about the mismatch and
    // not about code page 932.
    QTest::newRow("outside code page 932, mismatched")
        << QStringLiteral("비밀") << QStringLiteral("비밀번호") << Mismatch;
}

// With the age entry on, each pair is refused with its own message, the dialog stays open, and
// neither kind of output is written.
void FileCommandsTest::agePassphraseRefusals()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    window->SetAgeFormat(true);
    const std::string a = folder->Write("A.txt", "ay");
    Choose({ a });
    bool stayedOpen = false;
    const ModalAnswer encrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::Password)->setText(password);
        Item<QLineEdit>(dialog, DialogItem::Confirmation)->setText(confirmation);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Click(WindowItem::FileLock);
    QVERIFY(stayedOpen);
    QCOMPARE(messages->Texts(), QStringList { message });
    QVERIFY(!Exists(a + ".age") && !Exists(a + ".VLX"));
    QCOMPARE(Texts(window->Selection()), Texts({ a }));
}

void FileCommandsTest::decryptionOpensLegacyAndAgeFilesInOneBatch_data()
{
    QTest::addColumn<bool>("age");
    QTest::newRow("age entry off") << false;
    QTest::newRow("age entry on") << true;
}

// Whatever the entry says, age passphrase files open beside `.VLX` files, known by their first
// bytes, whatever their name; one with another passphrase is skipped as a `.VLX` file is.
void FileCommandsTest::decryptionOpensLegacyAndAgeFilesInOneBatch()
{
    QFETCH(bool, age);
    const std::string legacy = folder->Write("L.txt", "legacy");
    // Encrypted while the age entry is still off, because this file has to be a .VLX one in both
    // rows.
    Choose({ legacy });
    const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileLock);
    QVERIFY(QFile::remove(Text(legacy)));
    window->SetAgeFormat(age);
    const std::string modern = folder->Write("M.txt.age", PassphraseAgeFile("modern", "pw"));
    // The name does not end in .age, so the file can be recognised only by its content. The output
    // name drops the last extension: U.data gives U, as M.txt.age gives M.txt.
    const std::string unnamed = folder->Write("U.data", PassphraseAgeFile("unnamed", "pw"));
    const std::string other = folder->Write("O.txt.age", PassphraseAgeFile("other", "not pw"));
    messages->shown.clear();

    Choose({ modern, legacy + ".VLX", other, unnamed });
    const ModalAnswer decrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileUnlock);
    // The file with the other passphrase stands third of four, so the last file being opened shows
    // that the batch goes on after a refusal.
    QCOMPARE(messages->Texts(), (QStringList { WrongPassword(other), Decrypted }));
    QCOMPARE(ReadAll(folder->Path("M.txt")), QByteArray("modern"));
    QCOMPARE(ReadAll(legacy), QByteArray("legacy"));
    QCOMPARE(ReadAll(folder->Path("U")), QByteArray("unnamed"));
    QVERIFY(!Exists(folder->Path("O.txt")));
    QVERIFY(Exists(other));
}

// A file made for a key pair cannot be opened with any passphrase. It is skipped with a message
// that points to the command line option, the batch still finishes, and the file stays where it
// is.
void FileCommandsTest::ageFileForKeysIsNamedWithTheIdentityOption()
{
    const X25519Identity identity = X25519Identity::Generate();
    const std::string keyed = folder->Write(
        "K.txt.age", AgeFile("for keys", WrappedFileKey::ForRecipients(std::vector { identity.Recipient() })));
    Choose({ keyed });
    const ModalAnswer decrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileUnlock);
    const QString expected = UiText(AgeErrorMessage(AgeError(AgeErrorCause::IdentityNeeded), keyed));
    QCOMPARE(messages->Texts(), (QStringList { expected, Decrypted }));
    QVERIFY(expected.contains(Text(keyed)) && expected.contains(QStringLiteral("vellora-cli --identity")));
    QVERIFY(!Exists(folder->Path("K.txt")));
    QVERIFY(Exists(keyed));
}

// The format set for new files also decides what the decryption dialog accepts as a password, and
// the two rows show both sides of that.
void FileCommandsTest::decryptionWithAPassphraseOutsideCodePage932_data()
{
    QTest::addColumn<bool>("age");
    QTest::newRow("age entry off") << false;
    QTest::newRow("age entry on") << true;
}

// Off, the dialog refuses it as before; on, it opens the age file and skips the `.VLX` file, which
// such a password cannot open, saying why.
void FileCommandsTest::decryptionWithAPassphraseOutsideCodePage932()
{
    QFETCH(bool, age);
    const QString passphrase = QStringLiteral("비밀");
    const std::string legacy = folder->Write("L.txt", "legacy");
    Choose({ legacy });
    // The .VLX file is written with another password, one that code page 932 can hold, since the
    // Hangul one would be refused here.
    const ModalAnswer encrypt([](QWidget& dialog) { Confirm(dialog, "pw"); });
    Click(WindowItem::FileLock);
    QVERIFY(QFile::remove(Text(legacy)));
    const std::string modern = folder->Write("M.txt.age", PassphraseAgeFile("modern", passphrase));
    window->SetAgeFormat(age);
    messages->shown.clear();

    Choose({ legacy + ".VLX", modern });
    bool stayedOpen = false;
    const ModalAnswer decrypt([&](QWidget& dialog) {
        Item<QLineEdit>(dialog, DialogItem::FileDecryptPassword)->setText(passphrase);
        QTest::mouseClick(Item<QPushButton>(dialog, StandardButton::Ok), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        // With the entry on, OK has already ended the dialog and there is nothing to cancel. With
        // it off, Escape has to end it, or Click would not return.
        if (stayedOpen) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
    });
    Click(WindowItem::FileUnlock);
    QCOMPARE(stayedOpen, !age);
    if (age) {
        // The .VLX file comes first in the selection, so the age file being opened shows that the
        // batch went on after skipping it.
        QCOMPARE(messages->Texts(),
            (QStringList { UiText(FillText(UserTexts::LegacyPasswordUnconvertible, { legacy + ".VLX" })), Decrypted }));
        QCOMPARE(ReadAll(folder->Path("M.txt")), QByteArray("modern"));
    } else {
        QCOMPARE(messages->Texts(), QStringList { UiText(UserTexts::PasswordCodePage932Refusal) });
        QVERIFY(!Exists(folder->Path("M.txt")));
    }
    // In neither row does the plain file come back: the dialog was cancelled in one, and the file
    // was skipped in the other.
    QVERIFY(!Exists(legacy));
}

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
