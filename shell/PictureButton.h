#pragma once

#include "shell/widgets/ButtonRow.h"

#include <QAbstractButton>
#include <QPixmap>

namespace vellora {

// A button that shows only a picture: the down picture while it is pressed, the up picture in
// every other state (focused and disabled included), with a frame over it while it has the
// keyboard focus. A missing picture draws nothing.
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int Size = ButtonRow::ButtonSize;

    PictureButton(QPixmap up, QPixmap down, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap up;
    QPixmap down;
};

} // namespace vellora
