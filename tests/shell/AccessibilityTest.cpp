/*
 * Builds the program's windows and checks them as a screen reader or keyboard user meets them:
 * named fields, unique item ids and a visible focus frame. The first two checks are table-driven,
 * with rows holding functions that build a dialog for a given owner, so one test body serves
 * several dialogs. The focus checks need a shown, active window, and compare pixels grabbed from
 * the buttons with the expected colours.
 */
#include "shell/AboutDialog.h"
#include "shell/MainToolWindow.h"
#include "shell/PictureButton.h"
#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/ItemIds.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace vellora;

namespace {

using DialogMaker = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;
// Item ids and the names they must carry.
using NamedItems = QList<QPair<ItemId, QString>>;

QString AccessibleName(QWidget& widget)
{
    // A widget without an accessible interface yields an empty name, so it fails the callers'
    // checks instead of crashing them.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// The controls a user fills in or moves through: every one needs a name a screen reader says.
bool IsField(const QWidget& widget)
{
    // The cast also accepts subclasses, so the program's own buttons and edits derived from these
    // Qt classes count as fields.
    return qobject_cast<const QLineEdit*>(&widget) != nullptr
        || qobject_cast<const QAbstractButton*>(&widget) != nullptr
        || qobject_cast<const QAbstractItemView*>(&widget) != nullptr
        || qobject_cast<const QPlainTextEdit*>(&widget) != nullptr;
}

template <class Dialog> DialogMaker Maker()
{
    // The dialog has both a Qt parent and a unique_ptr. That works as long as it is destroyed
    // before its owner: it then leaves the parent's list of children and is not deleted twice. The
    // tests declare the window first for this reason.
    return [](QWidget* owner) { return std::unique_ptr<QDialog>(new Dialog(owner)); };
}

// Separate from Maker because this constructor also takes an icon, which comes from the owner; the
// owner must therefore not be null.
DialogMaker AboutMaker()
{
    return [](QWidget* owner) { return std::unique_ptr<QDialog>(new AboutDialog(owner->windowIcon(), owner)); };
}

} // namespace

// Lets the function type be stored in a test data column. The macro has to stand outside any
// namespace and ahead of the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(DialogMaker)

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsAreNamedByTheirLabels_data();
    void fieldsAreNamedByTheirLabels();
    void itemIdsAreUniqueWithinEachTemplate_data();
    void itemIdsAreUniqueWithinEachTemplate();
    void focusedPictureButtonShowsAFrameOverItsPicture();
    void focusFrameStandsOutOnEachPalette_data();
    void focusFrameStandsOutOnEachPalette();
};

void AccessibilityTest::fieldsAreNamedByTheirLabels_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<NamedItems>("named");
    // The expected names come from the same texts the program uses, so rewording a label does not
    // break the test, while a field tied to the wrong label does.
    const QString password = UiText(UserTexts::PasswordLabel);
    const QString confirmation = UiText(UserTexts::ConfirmationLabel);
    const QString files = UiText(UserTexts::SelectedFilesLabel);
    const QString contents = UiText(UserTexts::ClipboardContentsLabel);
    QTest::newRow("file encryption") << Maker<FileEncryptDialog>()
                                     << NamedItems { { DialogItem::Password, password },
                                            { DialogItem::Confirmation, confirmation },
                                            { DialogItem::PathList, files } };
    // The password field of this dialog has an item id of its own, unlike the other three dialogs
    // with a password, and there is no confirmation to name.
    QTest::newRow("file decryption") << Maker<FileDecryptDialog>()
                                     << NamedItems { { DialogItem::FileDecryptPassword, password },
                                            { DialogItem::PathList, files } };
    QTest::newRow("clipboard encryption")
        << Maker<ClipboardEncryptDialog>()
        << NamedItems { { DialogItem::Password, password }, { DialogItem::Confirmation, confirmation },
               { DialogItem::ClipboardPreview, contents } };
    QTest::newRow("clipboard decryption")
        << Maker<ClipboardDecryptDialog>()
        << NamedItems { { DialogItem::Password, password }, { DialogItem::ClipboardPreview, contents } };
    // No particular names are expected here; the row still goes through the check that no field is
    // left unnamed.
    QTest::newRow("about") << AboutMaker() << NamedItems {};
}

void AccessibilityTest::fieldsAreNamedByTheirLabels()
{
    QFETCH(DialogMaker, make);
    QFETCH(NamedItems, named);
    // Declared before the dialog it owns, so that the dialog is destroyed first.
    MainToolWindow window;
    const std::unique_ptr<QDialog> dialog = make(&window);
    for (const auto& [itemId, name] : named) {
        // Found by the object name derived from the id. The null check must come before the name
        // is read, as it dereferences the pointer.
        auto* field = dialog->findChild<QWidget*>(DialogTemplate::ItemName(itemId));
        QVERIFY2(field != nullptr, qPrintable(DialogTemplate::ItemName(itemId)));
        QCOMPARE(AccessibleName(*field), name);
    }
    // Counted so that a dialog in which no field is recognised fails instead of passing with
    // nothing checked.
    int fields = 0;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (IsField(*widget)) {
            ++fields;
            // Trimmed first, because a name made of blanks would say nothing to the user.
            QVERIFY2(!AccessibleName(*widget).trimmed().isEmpty(), widget->metaObject()->className());
        }
    }
    QVERIFY(fields > 0);
}

void AccessibilityTest::itemIdsAreUniqueWithinEachTemplate_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<TemplateId>("templateId");
    // The main window needs no owner, so the argument is ignored. The lambda is wrapped explicitly
    // because the value's type must match the column's exactly.
    QTest::newRow("main window") << DialogMaker([](QWidget*) { return std::make_unique<MainToolWindow>(); })
                                 << TemplateId::MainWindow;
    QTest::newRow("about") << AboutMaker() << TemplateId::About;
    QTest::newRow("file encryption") << Maker<FileEncryptDialog>() << TemplateId::FileEncrypt;
    QTest::newRow("file decryption") << Maker<FileDecryptDialog>() << TemplateId::FileDecrypt;
    QTest::newRow("clipboard encryption") << Maker<ClipboardEncryptDialog>() << TemplateId::ClipboardEncrypt;
    QTest::newRow("clipboard decryption") << Maker<ClipboardDecryptDialog>() << TemplateId::ClipboardDecrypt;
}

// Controls are found by the name their id gives them, so two controls of one template must never
// share an id, though the window and a dialog may.
void AccessibilityTest::itemIdsAreUniqueWithinEachTemplate()
{
    QFETCH(DialogMaker, make);
    QFETCH(TemplateId, templateId);
    MainToolWindow window;
    const std::unique_ptr<QDialog> dialog = make(&window);
    // Confirms that the maker built the window this row is about, before its ids are judged.
    QCOMPARE(dialog->property("templateId").toInt(), static_cast<int>(templateId));
    QSet<int> seen;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // Widgets without the property, such as a control's inner parts, carry no id and are
        // passed over. The search covers all descendants, not just direct children.
        const QVariant itemId = widget->property("itemId");
        if (itemId.isValid()) {
            QVERIFY2(!seen.contains(itemId.toInt()), qPrintable(widget->objectName()));
            seen.insert(itemId.toInt());
        }
    }
    // Without this, a window whose controls had lost their ids would pass, since there would be no
    // duplicates to find.
    QVERIFY(!seen.isEmpty());
}

void AccessibilityTest::focusedPictureButtonShowsAFrameOverItsPicture()
{
    QWidget window;
    QPixmap face(PictureButton::Size, PictureButton::Size);
    // One flat colour for both pictures, so any other colour in a grab must come from the button's
    // own drawing.
    face.fill(Qt::gray);
    auto* button = new PictureButton(face, face, &window);
    auto* other = new PictureButton(face, face, &window);
    other->move(40, 0);
    window.show();
    window.activateWindow();
    // A widget gets keyboard focus only in an active window, so the focus checks below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QColor highlight = button->palette().color(QPalette::Highlight);
    // Grabs the button afresh on each call, so the result shows its focus state at that moment.
    const auto pixel = [&](int x, int y) { return button->grab().toImage().pixelColor(x, y); };

    // Focus goes to the second button first, which gives a picture of the tested one without
    // focus. The gray pixel at (3, 18) then proves that the highlight found there later is due to
    // the focus.
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(pixel(3, 18), QColor(Qt::gray));
    button->setFocus(Qt::TabFocusReason);
    // Focus may arrive only after some events are handled, so this keeps trying for a while
    // instead of checking once.
    QTRY_VERIFY(button->hasFocus());
    // On each side, inside the bevel; the middle and the corner stay as the picture is.
    for (const QPoint& point : { QPoint(3, 18), QPoint(18, 3), QPoint(32, 18), QPoint(18, 32) }) {
        QCOMPARE(pixel(point.x(), point.y()), highlight);
    }
    QCOMPARE(pixel(18, 18), QColor(Qt::gray));
    QCOMPARE(pixel(0, 0), QColor(Qt::gray));
}

void AccessibilityTest::focusFrameStandsOutOnEachPalette_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("highlight");
    // Light and dark windows with coloured highlights; the last two rows use greys, which have no
    // hue to set them apart from a grey face.
    QTest::newRow("light") << QColor(0xefefef) << QColor(0x308cc6);
    QTest::newRow("dark") << QColor(0x353535) << QColor(0x2a82da);
    QTest::newRow("dark, grey highlight") << QColor(0x303030) << QColor(0xb8b8b8);
    QTest::newRow("highlight of the face's grey") << QColor(0x202020) << QColor(0xc0c0c0);
}

// On the window's own buttons: the frame differs clearly from the face it is drawn on, whatever
// the palette's highlight, and the picture itself is opaque, so a dark window cannot show through.
void AccessibilityTest::focusFrameStandsOutOnEachPalette()
{
    QFETCH(QColor, window);
    QFETCH(QColor, highlight);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Highlight, highlight);
    MainToolWindow main;
    // Set on the window before it is shown, so that its buttons take the colours over and are
    // first painted with them.
    main.setPalette(palette);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    for (auto* button : main.findChildren<PictureButton*>()) {
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        // Taken from the picture itself, without the focus frame. The point (18, 3) lies on the
        // top side of the frame, as the test before this one shows.
        const QColor face = button->Picture(1).toImage().pixelColor(18, 3);
        const QColor frame = button->grab().toImage().pixelColor(18, 3);
        // Adds up the differences of the three channels, from 0 to 765. For two greys, 96 means 32
        // steps in each: if the face were 0xc0c0c0, a frame of 0xb8b8b8 would differ by only 3 * 8
        // = 24 and fail.
        const int difference = std::abs(frame.red() - face.red()) + std::abs(frame.green() - face.green())
            + std::abs(frame.blue() - face.blue());
        QVERIFY2(difference >= 96, qPrintable(button->objectName() + " " + frame.name() + " on " + face.name()));
        QCOMPARE(face.alpha(), 255);
        // An opaque pixel could still have the window's colour; this makes sure that the face
        // stands apart from it.
        QVERIFY(face != window);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
