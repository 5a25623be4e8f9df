/*
 * Builds the file, clipboard and About dialogs in the source language and in the catalogued ones,
 * and fails when a label or button text needs more room than its control has. The data function
 * makes one row for each pair of language and dialog, and a row carries a factory, not a dialog,
 * so that the test can switch the language before anything is built. The helpers then measure the
 * shown dialog and gather the misfits into one list, so a single failure names them together. The
 * language is state shared by the whole process, so it is put back after each row.
 */
#include "shell/AboutDialog.h"
#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "texts/LanguageChoice.h"
#include "texts/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>
#include <memory>

namespace vellora {
namespace {

using DialogMaker = std::function<std::unique_ptr<QDialog>()>;

// The text as the control draws it: a lone '&' marks the mnemonic and takes no room.
QString DrawnText(QString text)
{
    // A doubled "&&" is drawn as one ampersand, so it is parked as \x01 while the lone ones are
    // removed: "Save && &Quit" becomes "Save & Quit". Removing first would lose both.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Where the control draws its text: beside a check box's indicator, inside a button's frame.
QRect TextRoom(QWidget& control)
{
    QStyleOptionButton option;
    // Gives the style the control's own rectangle, font and state, from which the contents
    // rectangle below is worked out.
    option.initFrom(&control);
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        option.text = box->text();
        return control.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &control);
    }
    if (auto* button = qobject_cast<QPushButton*>(&control)) {
        option.text = button->text();
        return control.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &control);
    }
    // Labels, and buttons of other kinds, have no such part of the style to ask for, so the area
    // inside their margins counts.
    return control.contentsRect();
}

// Each text of the dialog that its control cannot show whole, with the room it had.
QStringList CutTexts(QDialog& dialog)
{
    QStringList cuts;
    const auto check = [&cuts](QWidget& control, const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        const QFontMetrics metrics(control.font());
        const QRect room = TextRoom(control);
        // Measures the text as one line; wrapping is not taken into account.
        const int width = metrics.horizontalAdvance(DrawnText(text));
        if (width > room.width() || metrics.height() > room.height()) {
            cuts << QStringLiteral("\"%1\": %2x%3 pixels in %4x%5")
                        .arg(text)
                        .arg(width)
                        .arg(metrics.height())
                        .arg(room.width())
                        .arg(room.height());
        }
    };
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        check(*label, label->text());
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        check(*button, button->text());
    }
    return cuts;
}

} // namespace

// Every dialog keeps its template's layout in every language, so each text must fit the control
// the template gives it; run at scale 1 and 2 (QT_SCALE_FACTOR).
class DialogFitTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, failed ones included, so one row's language does not
    // reach the next.
    void cleanup() { Translations::Use(before); }

    void everyTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DialogMaker>("make");
        const std::pair<const char*, DialogMaker> dialogs[] = {
            { "file encryption", [] { return std::make_unique<FileEncryptDialog>(nullptr); } },
            { "file decryption", [] { return std::make_unique<FileDecryptDialog>(nullptr); } },
            { "clipboard encryption", [] { return std::make_unique<ClipboardEncryptDialog>(nullptr); } },
            { "clipboard decryption", [] { return std::make_unique<ClipboardDecryptDialog>(nullptr); } },
            { "about", [] { return std::make_unique<AboutDialog>(QIcon(), nullptr); } },
        };
        std::vector<std::string_view> languages = Translations::Catalogued();
        languages.insert(languages.begin(), SourceLanguage);
        for (const std::string_view language : languages) {
            // A string_view need not end in a NUL, so its length is passed along.
            const QString name = QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
            for (const auto& [dialog, make] : dialogs) {
                QTest::addRow("%s, %s", qPrintable(name), dialog) << name << make;
            }
        }
    }

    void everyTextFitsItsControl()
    {
        QFETCH(QString, language);
        QFETCH(DialogMaker, make);
        // Must come before make(), so that texts taken while the dialog is built are already in
        // this language.
        Translations::Use(language.toStdString());
        const std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        // Geometry is measured only once the window is on the screen, when its layout has been
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QStringList cuts = CutTexts(*dialog);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QStringLiteral("; "))));
    }

private:
    // Read when the test object is built, before the first row changes the language.
    std::string_view before = Translations::Language();
};

} // namespace vellora

QTEST_MAIN(vellora::DialogFitTest)
#include "DialogFitTest.moc"
