#include "shell/PictureButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace vellora {

PictureButton::PictureButton(QPixmap upPicture, QPixmap downPicture, QWidget* parent)
    : QAbstractButton(parent)
    , up(std::move(upPicture))
    , down(std::move(downPicture))
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(Size, Size);
}

QSize PictureButton::sizeHint() const
{
    return QSize(Size, Size);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, isDown() ? down : up);
    if (hasFocus()) {
        // The keyboard focus, inside the picture's bevel, in the palette's highlight so that it
        // shows on a dark palette too.
        constexpr int Inset = 3;
        constexpr int Width = 2;
        painter.setPen(QPen(palette().color(QPalette::Highlight), Width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(Inset, Inset, -Inset, -Inset));
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, as it does a push button of a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace vellora
