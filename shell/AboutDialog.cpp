/*
 * Fills a dialog template with three items: the application icon, a line with the version and a
 * default OK button that accepts the dialog.
 */
#include "shell/AboutDialog.h"

#include "Version.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace vellora {

AboutDialog::AboutDialog(const QIcon& icon, QWidget* parent)
    : QDialog(parent)
{
    DialogTemplate layout(*this, TemplateId::About, UiText(UserTexts::AboutCaption), 217, 55);
    auto* picture = layout.Add(StaticItem::Label, 11, 17, 18, 20, new QLabel);
    // A QIcon may hold several sizes; this asks for one that fits into 32 by 32.
    picture->setPixmap(icon.pixmap(32, 32));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* version = layout.Add(StaticItem::Label, 40, 10, 119, 8,
        new QLabel(UiText(FillText(UserTexts::AboutVersionLabel, { AboutVersion }))));
    // Plain text keeps Qt from guessing at markup, so a "<" in the version shows as it is.
    version->setTextFormat(Qt::PlainText);
    auto* ok = layout.Add(StandardButton::Ok, 178, 7, 32, 14, new QPushButton(UiText(UserTexts::OkButton)));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

} // namespace vellora
