#pragma once

#include "shell/widgets/ButtonRow.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

namespace vellora {

// A button that shows only a picture: the down picture while it is pressed, the up picture in
// every other state (focused and disabled included), with a frame over it while it has the
// keyboard focus. A missing picture draws nothing. Each picture is drawn from the version that
// best fits the screen's device pixel ratio, so it stays sharp on scaled screens.
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int Size = ButtonRow::ButtonSize;

    PictureButton(QIcon up, QIcon down, QWidget* parent = nullptr);

    // The picture in the file named and, when they exist beside it, the same drawn at 2x and 3x
    // ("name@2x.png", "name@3x.png").
    static QIcon LoadPicture(const QString& fileName);

    QSize sizeHint() const override;

    // What the button paints in its present state on a device of that pixel ratio.
    QPixmap Picture(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QIcon up;
    QIcon down;
};

} // namespace vellora
