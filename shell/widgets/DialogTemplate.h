#pragma once

#include "shell/widgets/DialogUnits.h"
#include "shell/widgets/ItemIds.h"

#include <QString>

class QDialog;
class QWidget;

namespace vellora {

// Lays a dialog out from its template: a fixed size and controls placed in dialog units of the
// template font. Controls are added in template order, which is also their tab order.
class DialogTemplate {
public:
    // Sizes the dialog and tags it with its template id ("templateId" property).
    DialogTemplate(QDialog& dialog, TemplateId templateId, const QString& caption, int width, int height);

    // Places the control and, unless it is a static label, tags it with its item id ("itemId"
    // property, object name "item<id>"). Returns the control.
    template <class Control> Control* Add(ItemId itemId, int x, int y, int width, int height, Control* control)
    {
        Place(itemId, x, y, width, height, *control);
        return control;
    }

    // Places a static label that names the field: its buddy, and its accessible name, which
    // a screen reader says; not every control takes the name from its buddy by itself.
    void AddLabel(int x, int y, int width, int height, const QString& text, QWidget& field);

    static QString ItemName(ItemId itemId);

private:
    void Place(ItemId itemId, int x, int y, int width, int height, QWidget& control);

    QDialog& dialog;
    DialogUnits units;
    QWidget* lastTabStop = nullptr;
};

} // namespace vellora
