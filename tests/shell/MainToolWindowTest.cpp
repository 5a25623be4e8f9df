/*
 * Drives the main window, its picture buttons, the About box and the help viewer through real
 * widgets and synthetic events, and compares them with the dialog template and the user texts.
 * Tests with several cases take their rows from the slot of the same name ending in _data. Modal
 * windows block their caller, so a ModalAnswer is set up before the call that opens one and acts
 * from inside it. Message boxes and file dialogs are caught by process-wide handlers, and a test
 * that sets one itself removes it again through a scope guard.
 */
#include "tests/support/ClipboardTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "files/io/FileError.h"
#include "shell/AboutDialog.h"
#include "shell/CommandDispatch.h"
#include "shell/HelpViewer.h"
#include "shell/MainToolWindow.h"
#include "shell/PictureButton.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/DialogUnits.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>
#include <QtMath>

#include <new>
#include <optional>
#include <stdexcept>
#include <tuple>

using namespace vellora;

namespace {

// Looks the button up by the object name made from its item id; null when the window has no such
// button.
PictureButton* Button(QWidget& window, WindowItem itemId)
{
    return window.findChild<PictureButton*>(DialogTemplate::ItemName(itemId));
}

// A picture of one colour, so that a single pixel tells which picture was painted.
QPixmap Solid(QColor colour)
{
    QPixmap pixmap(PictureButton::Size, PictureButton::Size);
    pixmap.fill(colour);
    return pixmap;
}

// The entry's text has a place to fill in, and 10 is the value these tests expect there.
QString ClipboardClearEntry()
{
    return UiText(FillText(UserTexts::ClipboardClearEntry, { "10" }));
}

QColor CentreColour(QWidget& widget)
{
    // Renders the widget into an image instead of reading the screen, so other windows over it do
    // not matter.
    return widget.grab().toImage().pixelColor(widget.width() / 2, widget.height() / 2);
}

} // namespace

class MainToolWindowTest : public QObject {
    Q_OBJECT

private slots:
    void buttonRowStandsInDisplayOrderUnderTheDropZones();
    void buttonsCarryTheirTooltips_data();
    void buttonsCarryTheirTooltips();
    void windowFollowsItsTemplate();
    void tabOrderFollowsTheTemplateAndStartsOnCripLock();
    void enterAndSpacePressTheFocusedButton_data();
    void enterAndSpacePressTheFocusedButton();
    void pictureShowsDownOnlyWhilePressed_data();
    void pictureShowsDownOnlyWhilePressed();
    void picturesStaySharpOnScaledScreens_data();
    void picturesStaySharpOnScaledScreens();
    void escapeAndTheCloseBoxEndTheWindow_data();
    void escapeAndTheCloseBoxEndTheWindow();
    void sysCommandOpensAboutForIdsSixteenToThirtyOne_data();
    void sysCommandOpensAboutForIdsSixteenToThirtyOne();
    void aboutBoxFollowsItsTemplate();
    void contextMenuEntryOpensTheAboutBox();
    void contextMenuLacksTheVersionEntryWithoutItsText();
    void helpFailsWithAMessageWhenTheDocumentIsMissing();
    void functionKeyOpensHelpOnlyWithoutShiftCtrlAlt_data();
    void functionKeyOpensHelpOnlyWithoutShiftCtrlAlt();
    void helpViewerShowsTheDocument();
    void helpShowsEachButtonsPicture();
    void helpDocumentIsFoundBesideOrInstalled_data();
    void helpDocumentIsFoundBesideOrInstalled();
    void dispatchReportsEachKindOfFailure_data();
    void dispatchReportsEachKindOfFailure();
    void helpFailureNamesWhatAskedForHelp();
};

void MainToolWindowTest::buttonRowStandsInDisplayOrderUnderTheDropZones()
{
    MainToolWindow window;
    const QList<WindowItem> leftToRight { WindowItem::CripLock, WindowItem::CripUnlock, WindowItem::FileLock,
        WindowItem::FileUnlock, WindowItem::Delete, WindowItem::FileOpen, WindowItem::Help };
    // Starts left of the window, so the first button may stand at x = 0.
    int previousRight = -1;
    for (WindowItem itemId : leftToRight) {
        PictureButton* button = Button(window, itemId);
        QVERIFY2(button != nullptr, qPrintable(DialogTemplate::ItemName(itemId)));
        QCOMPARE(button->size(), QSize(36, 36));
        QCOMPARE(button->y(), 0);
        QVERIFY(button->x() > previousRight);
        // The right edge is the last pixel covered, x + width - 1: a button at 79 ends at 114, and
        // the next one at 116 leaves one pixel free.
        previousRight = button->geometry().right();
    }
    QVERIFY(previousRight < window.width());
    // The zones' left edges are these buttons' left edges.
    QCOMPARE(Button(window, WindowItem::FileLock)->x(), 79);
    QCOMPARE(Button(window, WindowItem::FileUnlock)->x(), 116);
    QCOMPARE(Button(window, WindowItem::Delete)->x(), 153);
}

void MainToolWindowTest::picturesStaySharpOnScaledScreens_data()
{
    // The ratio is device pixels for each logical pixel; 1.5 stands for the case where it is not a
    // whole number.
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("200 %") << 2.0;
    QTest::newRow("300 %") << 3.0;
}

// Every button, up and down, paints a picture with at least one pixel of its own for each device
// pixel; one picture stretched over more device pixels would look blocky.
void MainToolWindowTest::picturesStaySharpOnScaledScreens()
{
    QFETCH(qreal, ratio);
    MainToolWindow window;
    const QList<PictureButton*> buttons = window.findChildren<PictureButton*>();
    // Guards the loop below: if the search found no buttons, the test would pass without checking
    // a picture.
    QCOMPARE(buttons.size(), 7);
    // Rounded up, so a fraction of a device pixel still counts: 1.5 × 36 gives 54.
    const int devicePixels = qCeil(ratio * PictureButton::Size);
    for (PictureButton* button : buttons) {
        for (bool down : { false, true }) {
            // Changes only the pressed look; no click is sent, so no command runs.
            button->setDown(down);
            const QString name = button->objectName() + (down ? " down" : " up");
            const QPixmap picture = button->Picture(ratio);
            QVERIFY2(picture.width() >= devicePixels && picture.height() >= devicePixels, qPrintable(name));

            // And that picture is what the button paints on such a device.
            QImage painted(devicePixels, devicePixels, QImage::Format_RGB32);
            // With the ratio set, 54 device pixels at 1.5 are 36 logical ones, just the button's
            // size, so the button covers the whole image.
            painted.setDevicePixelRatio(ratio);
            // A colour to stand out: a spot the button leaves unpainted stays magenta and spoils
            // the comparison.
            painted.fill(Qt::magenta);
            button->render(&painted);
            // Both images are in the same format without alpha, so the comparison is about the
            // visible colours alone.
            const QImage expected = picture.toImage().convertToFormat(QImage::Format_RGB32);
            // Stricter than the check above: for these ratios the picture has to match the device
            // size exactly, neither scaled down nor up.
            QCOMPARE(expected.size(), painted.size());
            QVERIFY2(painted == expected, qPrintable(name));
        }
    }
}

void MainToolWindowTest::buttonsCarryTheirTooltips_data()
{
    // The column types must be exactly those that the test fetches, here the enum itself and the
    // finished text.
    QTest::addColumn<WindowItem>("itemId");
    QTest::addColumn<QString>("text");
    QTest::newRow("CripLock") << WindowItem::CripLock << UiText(UserTexts::CripLockTip);
    QTest::newRow("CripUnlock") << WindowItem::CripUnlock << UiText(UserTexts::CripUnlockTip);
    QTest::newRow("FileLock") << WindowItem::FileLock << UiText(UserTexts::FileEncryptCaption);
    QTest::newRow("FileUnlock") << WindowItem::FileUnlock << UiText(UserTexts::FileUnlockTip);
    QTest::newRow("Delete") << WindowItem::Delete << UiText(UserTexts::DeleteTip);
    QTest::newRow("FileOpen") << WindowItem::FileOpen << UiText(UserTexts::FileOpenTip);
    QTest::newRow("Help") << WindowItem::Help << UiText(UserTexts::HelpTip);
}

void MainToolWindowTest::buttonsCarryTheirTooltips()
{
    QFETCH(WindowItem, itemId);
    QFETCH(QString, text);
    MainToolWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PictureButton* button = Button(window, itemId);
    const QPoint centre(18, 18);
    // Sends the event that a resting mouse would cause, which spares the test the delay and does
    // not depend on where the pointer is. The point is the middle of a 36 pixel button.
    QHelpEvent rest(QEvent::ToolTip, centre, button->mapToGlobal(centre));
    QApplication::sendEvent(button, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    // The application has a single tooltip, so it is dismissed here and not left to the next row.
    QToolTip::hideText();
}

void MainToolWindowTest::windowFollowsItsTemplate()
{
    MainToolWindow window;
    // Turns template units into pixels by the template's font, so the expected sizes follow the
    // font the machine provides.
    const DialogUnits units(DialogUnits::TemplateFont());
    QCOMPARE(window.windowTitle(), UiText(UserTexts::MainWindowCaption));
    QCOMPARE(window.size(), units.ToPixels(0, 0, 153, 37).size());
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    auto* bar = window.findChild<QProgressBar*>(DialogTemplate::ItemName(WindowItem::ProgressBar));
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->geometry(), units.ToPixels(3, 27, 148, 7));
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 100);
    // The bar must not take part in the tab order, which consists of the seven buttons.
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    // The bar lies wholly under the buttons.
    QVERIFY(bar->y() >= PictureButton::Size);
    QVERIFY(bar->geometry().bottom() < window.height());
}

void MainToolWindowTest::tabOrderFollowsTheTemplateAndStartsOnCripLock()
{
    MainToolWindow window;
    window.show();
    // Keyboard focus exists only in the active window, so being exposed would not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), Button(window, WindowItem::CripLock));
    QList<int> visited;
    // Seven steps for seven buttons: the last one has to come back to CripLock, which shows that
    // the order is a closed ring.
    for (int i = 0; i < 7; ++i) {
        // Each key goes to the widget that has the focus at that moment, so a wrong stop shows in
        // the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->property("itemId").toInt();
    }
    // This is not the order on the screen: FileUnlock comes before FileLock, and Delete comes last
    // before the ring closes.
    QCOMPARE(visited,
        ItemValues({ WindowItem::CripUnlock, WindowItem::FileUnlock, WindowItem::FileLock, WindowItem::FileOpen,
            WindowItem::Help, WindowItem::Delete, WindowItem::CripLock }));
}

void MainToolWindowTest::enterAndSpacePressTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Enter") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
}

void MainToolWindowTest::enterAndSpacePressTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    int fileDialogs = 0;
    // Stands in for the file dialog, which would otherwise block the test. An empty optional tells
    // the caller that no files were chosen.
    FileDialogs::SetHandler([&fileDialogs] {
        ++fileDialogs;
        return std::optional<QStringList>();
    });
    // The handler refers to this test's counter, so it is removed before the counter goes, also
    // when a check returns early. The guard is declared after the counter and is therefore
    // destroyed first.
    const auto restore = qScopeGuard([] { FileDialogs::SetHandler({}); });
    MainToolWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Button(window, WindowItem::FileOpen)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Button(window, WindowItem::FileOpen), key);
    // Exactly once: a key handled both by the button and by the window's default handling would
    // count twice.
    QCOMPARE(fileDialogs, 1);
    // The key must not reach the dialog as a whole, where Enter could close it.
    QVERIFY(window.isVisible());
}

void MainToolWindowTest::pictureShowsDownOnlyWhilePressed_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("down");
    QTest::newRow("idle") << "idle" << false;
    QTest::newRow("pressed") << "pressed" << true;
    QTest::newRow("released") << "released" << false;
    QTest::newRow("focused") << "focused" << false;
    QTest::newRow("disabled") << "disabled" << false;
}

void MainToolWindowTest::pictureShowsDownOnlyWhilePressed()
{
    QFETCH(QString, state);
    QFETCH(bool, down);
    QWidget window;
    // Red is the up picture and blue the down one. The window is the parent and deletes the
    // button.
    auto* button = new PictureButton(Solid(Qt::red), Solid(Qt::blue), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The released state passes through a press first, so it shows that the picture goes back and
    // not merely that it never changed.
    if (state == "pressed" || state == "released") {
        QTest::mousePress(button, Qt::LeftButton);
    }
    if (state == "released") {
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    if (state == "focused") {
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
    }
    if (state == "disabled") {
        button->setEnabled(false);
    }
    // Disabled and focused buttons are expected in plain red: neither a greyed picture nor a focus
    // mark may cover the middle.
    QCOMPARE(CentreColour(*button), down ? QColor(Qt::blue) : QColor(Qt::red));
    QCOMPARE(button->size(), QSize(36, 36));
}

void MainToolWindowTest::escapeAndTheCloseBoxEndTheWindow_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("close box") << false;
}

void MainToolWindowTest::escapeAndTheCloseBoxEndTheWindow()
{
    QFETCH(bool, escape);
    MainToolWindow window;
    // Set up before exec(), which returns only after the window has been closed from inside its
    // own event loop.
    const ModalAnswer end([escape](QWidget& modal) {
        if (escape) {
            // The key goes to the focused child, as it would from a keyboard, and has to find its
            // way up to the dialog.
            QTest::keyClick(modal.focusWidget(), Qt::Key_Escape);
        } else {
            modal.close();
        }
    });
    // Esc and the close box must give the same result.
    QCOMPARE(window.exec(), int(QDialog::Rejected));
    QVERIFY(!window.isVisible());
}

void MainToolWindowTest::sysCommandOpensAboutForIdsSixteenToThirtyOne_data()
{
    // The ids that open the box are 0x10 to 0x1F, so the rows stand on both sides of each limit:
    // 15 and 16, 31 and 32.
    QTest::addColumn<int>("commandId");
    QTest::addColumn<bool>("opens");
    QTest::newRow("15") << 15 << false;
    QTest::newRow("16") << 16 << true;
    QTest::newRow("17") << 17 << true;
    QTest::newRow("31") << 31 << true;
    QTest::newRow("32") << 32 << false;
    QTest::newRow("0xF060 close") << 0xF060 << false;
}

void MainToolWindowTest::sysCommandOpensAboutForIdsSixteenToThirtyOne()
{
    QFETCH(int, commandId);
    QFETCH(bool, opens);
    // Records message boxes, so the end of the test can show that an id which opens nothing does
    // not report an error either.
    MessageRecorder messages;
    MainToolWindow window;
    window.show();
    QString opened;
    const ModalAnswer about([&opened](QWidget& modal) {
        opened = QString::fromLatin1(modal.metaObject()->className());
        QTest::keyClick(&modal, Qt::Key_Escape);
    });
    window.OnSysCommand(commandId);
    // The About box is modal: the call returns only once it was answered.
    QCOMPARE(about.Answered(), opens);
    // The class name tells the About box from some other modal window that might have been
    // answered instead.
    QCOMPARE(opened, opens ? QStringLiteral("vellora::AboutDialog") : QString());
    QVERIFY(window.isVisible());
    QVERIFY(messages.shown.empty());
}

void MainToolWindowTest::aboutBoxFollowsItsTemplate()
{
    QWidget owner;
    AboutDialog about(QIcon(Solid(Qt::green)), &owner);
    const DialogUnits units(DialogUnits::TemplateFont());
    QCOMPARE(about.windowTitle(), UiText(UserTexts::AboutCaption));
    // The template gives 217 by 55 units; the pixels follow from the font.
    QCOMPARE(about.size(), units.ToPixels(0, 0, 217, 55).size());
    auto* ok = about.findChild<QPushButton*>(DialogTemplate::ItemName(StandardButton::Ok));
    QVERIFY(ok != nullptr);
    QCOMPARE(ok->text(), UiText(UserTexts::OkButton));
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->geometry(), units.ToPixels(178, 7, 32, 14));
    QStringList texts;
    bool iconShown = false;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
        // Once found, the icon stays found: later labels without a picture must not reset the
        // flag. It counts only at the place the template gives it.
        iconShown = iconShown || (!label->pixmap().isNull() && label->geometry() == units.ToPixels(11, 17, 18, 20));
    }
    QVERIFY(texts.contains(QStringLiteral("Vellora Version 2.50")));
    QVERIFY(iconShown);
    // Return on the default button has to end the box as accepted, whereas Esc would end it as
    // rejected.
    const ModalAnswer pressOk([ok](QWidget&) { QTest::keyClick(ok, Qt::Key_Return); });
    QCOMPARE(about.exec(), int(QDialog::Accepted));
}

void MainToolWindowTest::contextMenuEntryOpensTheAboutBox()
{
    const ScratchConfiguration configuration;
    MainToolWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList entries;
    QString opened;
    // Left empty until the menu is open. A second answer set up from the start could be taken by
    // the menu instead of the box that the menu opens.
    std::optional<ModalAnswer> about;
    const ModalAnswer menuAnswer([&](QWidget& menu) {
        for (QAction* action : static_cast<QMenu&>(menu).actions()) {
            entries << action->text();
        }
        // Has to be in place before the key below, because choosing the entry opens the modal box
        // at once.
        about.emplace([&opened](QWidget& modal) {
            opened = QString::fromLatin1(modal.metaObject()->className());
            QTest::keyClick(&modal, Qt::Key_Escape);
        });
        QTest::keyClick(&menu, Qt::Key_A); // the entry's access key
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    // The checks that follow rely on this call returning only after the menu, and the box opened
    // from it, are done.
    QApplication::sendEvent(&window, &click);
    QVERIFY(menuAnswer.Answered());
    QCOMPARE(entries,
        (QStringList { UiText(UserTexts::AboutEntry), ClipboardClearEntry(), UiText(UserTexts::AgeFormatEntry) }));
    // The optional is tested first: if the menu was never answered, there is no second answer to
    // ask.
    QVERIFY(about && about->Answered());
    QCOMPARE(opened, QStringLiteral("vellora::AboutDialog"));
    QVERIFY(window.isVisible());
}

void MainToolWindowTest::contextMenuLacksTheVersionEntryWithoutItsText()
{
    const ScratchConfiguration configuration;
    // Braces are needed: with parentheses this line would declare a function. The null text given
    // here leaves the menu without its About entry, while the other two entries stay.
    MainToolWindow window { QString() };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList entries;
    const ModalAnswer menu([&entries](QWidget& popup) {
        for (QAction* action : static_cast<QMenu&>(popup).actions()) {
            entries << action->text();
        }
        // Closes the menu without choosing anything; left open, it would keep the event below from
        // returning.
        popup.close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&window, &click);
    QVERIFY(menu.Answered());
    QCOMPARE(entries, (QStringList { ClipboardClearEntry(), UiText(UserTexts::AgeFormatEntry) }));
}

void MainToolWindowTest::helpFailsWithAMessageWhenTheDocumentIsMissing()
{
    // Nothing named shell_tests.html lies beside this test.
    QVERIFY(HelpViewer::DocumentPath().endsWith(QStringLiteral("/shell_tests.html")));
    QVERIFY(!QFileInfo::exists(HelpViewer::DocumentPath()));
    MessageRecorder messages;
    MainToolWindow window;
    window.show();
    QTest::mouseClick(Button(window, WindowItem::Help), Qt::LeftButton);
    // Compares the whole list, so a second message about the same failure would be noticed.
    QCOMPARE(messages.Texts(), QStringList { UiText(UserTexts::HelpFailed) });
    QCOMPARE(messages.shown.front().icon, MessageIcon::Warning);
    // A viewer that could not load its document must not stay behind as a child of the window.
    QVERIFY(window.findChild<HelpViewer*>() == nullptr);
    QVERIFY(window.isVisible());
}

void MainToolWindowTest::functionKeyOpensHelpOnlyWithoutShiftCtrlAlt_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    // The value is spelled as the flags type because the column holds that type, not the single
    // enum value.
    QTest::newRow("F1") << Qt::KeyboardModifiers(Qt::NoModifier) << true;
    QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+F1") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void MainToolWindowTest::functionKeyOpensHelpOnlyWithoutShiftCtrlAlt()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    MessageRecorder messages;
    MainToolWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Goes to the focused button and not to the window, so F1 must work wherever the focus stands.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, modifiers);
    // Without a document, an attempt to open the help shows its failure.
    QCOMPARE(messages.Texts().contains(UiText(UserTexts::HelpFailed)), opens);
}

void MainToolWindowTest::helpViewerShowsTheDocument()
{
    ScratchFolder folder;
    // The heading is not ASCII, so the text found below also shows that the document was decoded
    // as UTF-8.
    const std::string document = folder.Write(QStringLiteral("vellora.html"),
        QByteArrayLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>使い方</h1></body></html>"));
    HelpViewer viewer(nullptr);
    QVERIFY(viewer.Open(QString::fromStdString(document)));
    QVERIFY(viewer.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("使い方")));
    // The viewer already holds a document here; opening an absent one must still report failure
    // and not count the old one as success.
    QVERIFY(!viewer.Open(QString::fromStdString(folder.Path(QStringLiteral("absent.html")))));
}

// The shipped document names each button's picture; the viewer loads every one of them.
void MainToolWindowTest::helpShowsEachButtonsPicture()
{
    HelpViewer viewer(nullptr);
    // The path is a macro, so it has to be defined when this test is compiled.
    QVERIFY(viewer.Open(QStringLiteral(HELP_DOCUMENT)));
    QTextDocument* document = viewer.findChild<QTextBrowser*>()->document();
    QStringList shown;
    // In a text document a picture is a fragment whose character format is an image format, so the
    // search goes through the fragments of each block, in reading order.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextImageFormat image = fragment.fragment().charFormat().toImageFormat();
            if (image.isValid()) {
                shown << image.name();
                // The document may hold a picture as an image or as a pixmap, so either one counts
                // as loaded.
                const QVariant picture = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
                QVERIFY2(
                    !picture.value<QImage>().isNull() || !picture.value<QPixmap>().isNull(), qPrintable(image.name()));
            }
        }
    }
    const QStringList expected { "CRIPLOCK", "CRIPUNLOCK", "FILELOCK", "FILEUNLOCK", "DELETE", "FILEOPEN", "HELP" };
    // Comes before the loop, which uses one index for both lists and would otherwise run past a
    // shorter one.
    QCOMPARE(shown.size(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        // For the first button this is "qrc:/pictures/CRIPLOCKU.png". The order is checked as well
        // as the names.
        QCOMPARE(shown[index], "qrc:/pictures/" + expected[index] + "U.png");
    }
}

void MainToolWindowTest::helpDocumentIsFoundBesideOrInstalled_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("present"); // the documents there, in either folder
    QTest::addColumn<QString>("expected");

    // Paths are relative to a scratch folder. The installed document lies in share next to bin, so
    // it has to be found from the executable's folder.
    const QString beside = QStringLiteral("prefix/bin/vellora.html");
    const QString installed = QStringLiteral("prefix/share/vellora/vellora.html");
    QTest::newRow("build tree") << "ja" << beside << beside;
    QTest::newRow("installed") << "ja" << installed << installed;
    // A space separates the documents of one row, so no path here may contain one.
    QTest::newRow("both: the build tree wins") << "ja" << beside + ' ' + installed << beside;
    QTest::newRow("neither: the failure names the build tree's") << "ja" << QString() << beside;
    const QString englishBeside = QStringLiteral("prefix/bin/vellora.en.html");
    const QString englishInstalled = QStringLiteral("prefix/share/vellora/vellora.en.html");
    QTest::newRow("English, build tree") << "en" << beside + ' ' + englishBeside << englishBeside;
    QTest::newRow("English, installed") << "en" << installed + ' ' + englishInstalled << englishInstalled;
    // No other language's document is taken instead: the result is the English name beside the
    // program, although no such file exists. The next row checks the same the other way round.
    QTest::newRow("English, only the Japanese one") << "en" << beside + ' ' + installed << englishBeside;
    QTest::newRow("Japanese, only the English one") << "ja" << englishInstalled << beside;
}

void MainToolWindowTest::helpDocumentIsFoundBesideOrInstalled()
{
    QFETCH(QString, language);
    QFETCH(QString, present);
    QFETCH(QString, expected);
    ScratchFolder folder;
    folder.MakeFolder(QStringLiteral("prefix/bin"));
    folder.MakeFolder(QStringLiteral("prefix/share/vellora"));
    // Skipping empty parts lets the row without documents write nothing; otherwise it would try to
    // write a file with an empty name.
    for (const QString& document : present.split(' ', Qt::SkipEmptyParts)) {
        folder.Write(document, QByteArrayLiteral("<html></html>"));
    }
    const QString executableFolder = QString::fromStdString(folder.Path(QStringLiteral("prefix/bin")));
    // Compared as text, so the result must be a tidy path, without "bin/.." in the middle.
    QCOMPARE(HelpViewer::DocumentPath(executableFolder, QStringLiteral("vellora"), language.toStdString()),
        QString::fromStdString(folder.Path(expected)));
}

void MainToolWindowTest::dispatchReportsEachKindOfFailure_data()
{
    QTest::addColumn<CommandOrigin>("origin");
    QTest::addColumn<std::function<void()>>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageIcon>("icon");

    // A long path: the message is shown whole.
    const std::string path = "/no/such/" + std::string(200, 'x') + "/ファイル.txt";
    // The same error object is thrown and used for the expected text, so the two cannot differ in
    // path or cause.
    const FileError notFound(FileErrorCause::NotFound, ENOENT, path);
    // Each command is stored as std::function, the type of the column; a bare lambda has a type of
    // its own and would not match.
    const std::function<void()> fileError = [notFound] { throw notFound; };
    const std::function<void()> outOfMemory = [] { throw std::bad_alloc(); };
    const std::function<void()> otherException = [] { throw std::logic_error("broken"); };
    // An int is not derived from std::exception, so only a handler for anything at all can catch
    // it.
    const std::function<void()> notAnException = [] { throw 42; };
    const QString fileErrorText = QString::fromStdString(FileErrorMessage(notFound));
    // Only an unexpected failure is named by where the command came from.
    for (const auto& [name, origin, unexpected] :
        { std::tuple { "control", CommandOrigin::Control, UserTexts::InternalError },
            std::tuple { "message", CommandOrigin::Message, UserTexts::InternalError },
            std::tuple { "no control", CommandOrigin::NoControl, UserTexts::CommandFailed } }) {
        // Row names read like "file error from control"; four failures from three origins give
        // twelve rows.
        const QString from = QStringLiteral(" from ") + name;
        QTest::newRow(qPrintable("file error" + from)) << origin << fileError << fileErrorText << MessageIcon::Stop;
        QTest::newRow(qPrintable("out of memory" + from))
            << origin << outOfMemory << UiText(UserTexts::OutOfMemory) << MessageIcon::Warning;
        QTest::newRow(qPrintable("other exception" + from))
            << origin << otherException << UiText(unexpected) << MessageIcon::Stop;
        QTest::newRow(qPrintable("not an exception class" + from))
            << origin << notAnException << UiText(unexpected) << MessageIcon::Stop;
    }
}

void MainToolWindowTest::dispatchReportsEachKindOfFailure()
{
    QFETCH(CommandOrigin, origin);
    QFETCH(std::function<void()>, command);
    QFETCH(QString, text);
    QFETCH(MessageIcon, icon);
    MessageRecorder messages;
    QWidget window;
    // Returns normally although the command throws; an exception that got out would end the test
    // here.
    CommandDispatch::Run(&window, origin, command);
    QCOMPARE(messages.Texts(), QStringList { text });
    QCOMPARE(messages.shown.front().icon, icon);
    // The next command runs as usual.
    bool ran = false;
    CommandDispatch::Run(&window, origin, [&ran] { ran = true; });
    QVERIFY(ran);
    // Still the one message from before: a command that succeeds shows nothing.
    QCOMPARE(messages.shown.size(), std::size_t { 1 });
}

// F1 is a command that no control sent; the Help button is a control. The first failure of the
// help here is the message about the missing document itself.
void MainToolWindowTest::helpFailureNamesWhatAskedForHelp()
{
    QStringList shown;
    // Records each message, and throws while the message about the missing document is being
    // shown. That new failure leaves the help command and reaches the dispatch, which shows a
    // second message worded by origin.
    MessageBoxes::SetHandler([&shown](const MessageRequest& request) {
        shown << request.text;
        if (request.text == UiText(UserTexts::HelpFailed)) {
            // Thrown only for this one text; if the second message threw as well, there would be
            // nobody left to report it.
            throw std::runtime_error("no message box");
        }
        return MessageAnswer::Ok;
    });
    // The handler holds a reference to the local list, so it has to be removed before the list is
    // destroyed.
    const auto restore = qScopeGuard([] { MessageBoxes::SetHandler({}); });
    MainToolWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(shown, (QStringList { UiText(UserTexts::HelpFailed), UiText(UserTexts::CommandFailed) }));
    // Emptied so that the second comparison sees only what the click caused.
    shown.clear();
    QTest::mouseClick(Button(window, WindowItem::Help), Qt::LeftButton);
    // The first message is the same as for F1; only the second one differs, because a button is a
    // control and the key is not.
    QCOMPARE(shown, (QStringList { UiText(UserTexts::HelpFailed), UiText(UserTexts::InternalError) }));
}

QTEST_MAIN(MainToolWindowTest)
#include "MainToolWindowTest.moc"
