/*
 * Supplies the parts that the clipboard dialogs put together in their constructors, and the way
 * they end. A derived constructor has to call AddPreview before LoadClipboardPreview, which writes
 * into the widget that AddPreview creates. OK and Cancel lead through accept and reject to done,
 * where the password entries are wiped, so a derived accept must read them before it calls the
 * base one.
 */
#include "shell/clipboard/ClipboardDialog.h"

#include "shell/clipboard/ClipboardAccess.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vellora {

ClipboardDialog::ClipboardDialog(QWidget* owner)
    : GuardedDialog(owner)
{
}

void ClipboardDialog::done(int result)
{
    // The search covers the whole tree of children, so an entry that a derived dialog adds needs
    // no registration here.
    for (PasswordEdit* edit : findChildren<PasswordEdit*>()) {
        edit->Wipe();
    }
    QDialog::done(result);
}

bool ClipboardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == preview && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the keypad. Returning true ends the
        // event here, before it can travel on to the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ClipboardDialog::LoadClipboardPreview()
{
    if (const auto text = ReadClipboardText()) {
        clipboardText = *text;
        preview->setPlainText(clipboardText);
    }
}

PasswordEdit* ClipboardDialog::AddPasswordEdit(DialogTemplate& layout, DialogItem itemId, int y)
{
    return layout.Add(itemId, 85, y, 150, 15, new PasswordEdit);
}

QPushButton* ClipboardDialog::AddButtons(DialogTemplate& layout, int y)
{
    // Cancel ends at 185 + 50 = 235, in line with the entries (85 + 150) and the preview (5 +
    // 230).
    auto* ok = layout.Add(StandardButton::Ok, 130, y, 50, 14, new QPushButton(UiText(UserTexts::OkButton)));
    ok->setDefault(true);
    // accept is virtual, so the click runs the derived dialog's override.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = layout.Add(StandardButton::Cancel, 185, y, 50, 14, new QPushButton(UiText(UserTexts::CancelButton)));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return ok;
}

void ClipboardDialog::AddPreview(DialogTemplate& layout, int y, int labelY)
{
    preview = layout.Add(DialogItem::ClipboardPreview, 5, y, 230, 115, new QPlainTextEdit);
    preview->setReadOnly(true);
    preview->installEventFilter(this);
    // setReadOnly sets interaction flags of its own, so these have to come after it.
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->setTabChangesFocus(true);
    preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // There is no horizontal scroll bar, so a long run without spaces, such as hex text, must
    // break anywhere to stay readable.
    preview->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    AddLabel(layout, UiText(UserTexts::ClipboardContentsLabel), labelY, *preview);
}

void ClipboardDialog::AddLabel(DialogTemplate& layout, const QString& text, int y, QWidget& field)
{
    layout.AddLabel(5, y, 75, 10, text, field);
}

std::optional<Secret> ClipboardDialog::TakePassword(const PasswordEdit& edit)
{
    // Just the code page refusal is handled here; other exceptions pass on to the caller.
    try {
        return edit.CodePage932Password();
    } catch (const CodePage932Error&) {
        MessageBoxes::Show(this, UiText(UserTexts::PasswordCodePage932Refusal));
        return std::nullopt;
    }
}

} // namespace vellora
