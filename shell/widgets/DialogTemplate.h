#pragma once

#include "shell/widgets/DialogUnits.h"

#include <QString>

class QDialog;
class QWidget;

namespace vellora {

// Lays a dialog out from its template: a fixed size and controls placed in dialog units of the
// template font. Controls are added in template order, which is also their tab order.
class DialogTemplate {
public:
    DialogTemplate(QDialog& dialog, const QString& caption, int width, int height);

    // Places the control and, unless the id is 0, tags it with its item id ("itemId" property,
    // object name "item<id>"). Returns the control.
    template <class Control> Control* Add(int itemId, int x, int y, int width, int height, Control* control)
    {
        Place(itemId, x, y, width, height, *control);
        return control;
    }

    static QString ItemName(int itemId);

private:
    void Place(int itemId, int x, int y, int width, int height, QWidget& control);

    QDialog& dialog;
    DialogUnits units;
    QWidget* lastTabStop = nullptr;
};

} // namespace vellora
