/*
 * Turns template coordinates into placed children of a fixed-size dialog. The constructor sets
 * font and size; each control then goes through Place, which positions it and links it behind the
 * last one that Tab can reach.
 */
#include "shell/widgets/DialogTemplate.h"

#include <QDialog>
#include <QLabel>

namespace vellora {

DialogTemplate::DialogTemplate(QDialog& target, TemplateId templateId, const QString& caption, int width, int height)
    : dialog(target)
    , units(DialogUnits::TemplateFont())
{
    dialog.setProperty("templateId", static_cast<int>(templateId));
    dialog.setFont(DialogUnits::TemplateFont());
    dialog.setWindowTitle(caption);
    dialog.setFixedSize(units.ToPixels(0, 0, width, height).size());
}

void DialogTemplate::AddLabel(int x, int y, int width, int height, const QString& text, QWidget& field)
{
    Add(StaticItem::Label, x, y, width, height, new QLabel(text))->setBuddy(&field);
    field.setAccessibleName(text);
}

QString DialogTemplate::ItemName(ItemId itemId)
{
    return QStringLiteral("item%1").arg(itemId.Value());
}

void DialogTemplate::Place(ItemId itemId, int x, int y, int width, int height, QWidget& control)
{
    // The parent comes first, because setTabOrder needs both controls in the same window.
    control.setParent(&dialog);
    control.setGeometry(units.ToPixels(x, y, width, height));
    if (itemId != StaticItem::Label) {
        control.setObjectName(ItemName(itemId));
        control.setProperty("itemId", itemId.Value());
    }
    // A control that Tab cannot reach leaves lastTabStop alone, so the chain runs straight from
    // the stop before it to the one after.
    if (control.focusPolicy() & Qt::TabFocus) {
        if (lastTabStop != nullptr) {
            QWidget::setTabOrder(lastTabStop, &control);
        }
        lastTabStop = &control;
    }
}

} // namespace vellora
