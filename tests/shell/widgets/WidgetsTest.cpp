/*
 * Checks a text wiper, message boxes and the open-file dialog in a run that has a temporary home
 * of its own. main creates that home and points the environment at it before the application
 * object exists, so the tests can look there for anything a dialog has written. Calls that block
 * on a modal window are answered by a ModalAnswer set up beforehand, whose function receives that
 * window, copies out what the test needs and presses Enter.
 */
#include "tests/support/WidgetTestSupport.h"

#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/OverwriteText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace vellora;

namespace {

// The user's home and configuration of this run, set before anything reads them.
std::unique_ptr<QTemporaryDir> home;

// Needs the home that main creates before the tests start.
QString HomePath(const QString& name)
{
    return home->filePath(name);
}

// Hidden and system entries count as well, at any depth, so a dot file cannot slip past the
// comparison. An empty folder gives an empty list.
QStringList EverythingBeneath(const QString& folder)
{
    QStringList found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    return found;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxShowsTextAsItIs_data();
    void messageBoxShowsTextAsItIs();
    void openDialogTakesTypedNamesThatDoNotExist();
    void openDialogLeavesNoTraceOfTheChoice();
    void overwritingATextReachesTheCharactersDeletedFromItsEnds();
};

// Deleting from the front of a QString moves its start within the buffer, and deleting from the
// back shortens it: in both cases the characters stay in the buffer, beside the text.
void WidgetsTest::overwritingATextReachesTheCharactersDeletedFromItsEnds()
{
    // Built at run time to get a buffer of its own on the heap; a QStringLiteral would point at
    // constant data with no spare room to inspect.
    QString text = QString::fromUtf8("head-middle-tail");
    text.remove(0, 5);
    text.chop(5);
    QCOMPARE(text, QStringLiteral("middle"));
    // A reference, not a copy: a copy would share the buffer, and a write to the text would then
    // detach to a new one.
    const QString::DataPointer& buffer = text.data_ptr();
    QVERIFY2(buffer.freeSpaceAtBegin() >= 5, "the deleted head is no longer in the buffer");
    // Spans the whole allocation: at least 5 characters before the text, the 6 of "middle", and
    // the free room behind it where "-tail" still lies.
    const QStringView whole(
        buffer.data() - buffer.freeSpaceAtBegin(), buffer.freeSpaceAtBegin() + buffer.size + buffer.freeSpaceAtEnd());
    QVERIFY(whole.contains(u"head") && whole.contains(u"tail"));

    OverwriteText(text);
    QCOMPARE(text.size(), qsizetype(6));
    // The buffer must be the same one, as the view would otherwise refer to freed memory. This is
    // why the check comes before the view is read again.
    QCOMPARE(
        static_cast<const void*>(buffer.data() - buffer.freeSpaceAtBegin()), static_cast<const void*>(whole.data()));
    QCOMPARE(whole.count(QChar(u'\0')), whole.size());
}

void WidgetsTest::messageBoxShowsTextAsItIs_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("enterAnswer");
    QTest::newRow("ok") << int(MessageButtons::Ok) << QString() << int(MessageAnswer::Ok);
    // The details look like markup and hold a line break, and Enter has to answer No, so the
    // default of a question is the answer that declines.
    QTest::newRow("question with details")
        << int(MessageButtons::YesNo) << QStringLiteral("/tmp/<b>a</b>\n/tmp/b") << int(MessageAnswer::No);
}

void WidgetsTest::messageBoxShowsTextAsItIs()
{
    QFETCH(int, buttons);
    QFETCH(QString, details);
    QFETCH(int, enterAnswer);
    // Read as rich text, this would lose its tags and show &amp; as a plain ampersand.
    const QString text = QStringLiteral("/tmp/<i>x</i>&amp;.txt が見つかりません。");
    std::optional<Qt::TextFormat> format;
    QString shownText;
    QString shownDetails;
    // Set up before Show, which does not return until the box is closed. The lambda copies the
    // properties while the box still exists.
    const ModalAnswer enter(
        [&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QVERIFY(box != nullptr);
            format = box->textFormat();
            shownText = box->text();
            shownDetails = box->detailedText();
            // Enter presses the default button.
            QTest::keyClick(box, Qt::Key_Return);
        },
        std::chrono::seconds(20));
    const MessageAnswer answer = MessageBoxes::Show(
        nullptr, MessageRequest { text, MessageIcon::Warning, static_cast<MessageButtons>(buttons), details });
    // An empty optional here would mean that the box was never reached.
    QCOMPARE(format, std::optional<Qt::TextFormat>(Qt::PlainText));
    QCOMPARE(shownText, text);
    QCOMPARE(shownDetails, details);
    QCOMPARE(int(answer), enterAnswer);
}

// Types the name into the open-file dialog, in the folder, and presses Enter.
std::optional<QStringList> TypeIntoOpenDialog(const QString& folder, const QString& typed)
{
    const ModalAnswer type(
        [&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            QVERIFY(dialog != nullptr);
            // The folder is set before the name is typed, because a bare name is resolved against
            // the dialog's current folder.
            dialog->setDirectory(folder);
            // This is the object name of the name field in Qt's own file dialog; a dialog drawn by
            // the desktop would have no such child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        },
        std::chrono::seconds(20));
    return FileDialogs::GetOpenFileNames(nullptr);
}

void WidgetsTest::openDialogTakesTypedNamesThatDoNotExist()
{
    QTemporaryDir folder;
    // Nothing is created in the folder, so the typed name has to come back as a full path without
    // the file existing.
    QCOMPARE(TypeIntoOpenDialog(folder.path(), QStringLiteral("missing.txt")),
        std::optional<QStringList>(QStringList { folder.filePath(QStringLiteral("missing.txt")) }));
}

void WidgetsTest::openDialogLeavesNoTraceOfTheChoice()
{
    QTemporaryDir folder;
    const QString secret = folder.filePath(QStringLiteral("plans.txt"));
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(TypeIntoOpenDialog(folder.path(), QStringLiteral("plans.txt")),
        std::optional<QStringList>(QStringList { secret }));
    // Runs after a successful choice: a stored history, last folder or settings file would show up
    // in this list.
    QCOMPARE(EverythingBeneath(home->path()), QStringList());
    // Settings that the program might keep later still go where the user's settings are.
    QVERIFY(QSettings(QSettings::UserScope, QStringLiteral("Vellora"), QStringLiteral("probe"))
                .fileName()
                .startsWith(HomePath(QStringLiteral("config/"))));
}

int main(int argc, char** argv)
{
    home = std::make_unique<QTemporaryDir>();
    // Kept outside the home, so that what libraries cache during the run is not counted as a
    // trace.
    const QTemporaryDir cache;
    qputenv("HOME", home->path().toLocal8Bit());
    // The config and data folders are named but not created, so their mere presence later shows
    // that something wrote there.
    qputenv("XDG_CONFIG_HOME", HomePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", HomePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    int status = 0;
    {
        // The inner scope destroys the application before its home is removed.
        QApplication application(argc, argv);
        WidgetsTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Removes the folder here rather than during the destruction of static objects.
    home.reset();
    return status;
}

#include "WidgetsTest.moc"
