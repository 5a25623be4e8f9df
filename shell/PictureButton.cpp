#include "shell/PictureButton.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace vellora {

PictureButton::PictureButton(QIcon upPicture, QIcon downPicture, QWidget* parent)
    : QAbstractButton(parent)
    , up(std::move(upPicture))
    , down(std::move(downPicture))
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(Size, Size);
}

QIcon PictureButton::LoadPicture(const QString& fileName)
{
    QIcon icon(fileName);
    const QFileInfo file(fileName);
    for (const char* scale : { "@2x", "@3x" }) {
        const QString scaled
            = file.dir().filePath(file.completeBaseName() + QLatin1String(scale) + '.' + file.suffix());
        if (QFileInfo::exists(scaled)) {
            icon.addFile(scaled);
        }
    }
    return icon;
}

QSize PictureButton::sizeHint() const
{
    return QSize(Size, Size);
}

QPixmap PictureButton::Picture(qreal devicePixelRatio) const
{
    // Normal mode in every state: a disabled button keeps its picture as drawn. Between whole
    // ratios the next larger drawing is scaled down, which stays sharp where scaling up would not.
    const QIcon& icon = isDown() ? down : up;
    const QPixmap picture = icon.pixmap(QSize(Size, Size), std::ceil(devicePixelRatio));
    if (picture.devicePixelRatio() <= devicePixelRatio) {
        return picture;
    }
    const int devicePixels = static_cast<int>(std::ceil(Size * devicePixelRatio));
    QPixmap scaled = picture.scaled(devicePixels, devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The device painted on, which is an image of its own when the button is rendered or grabbed.
    painter.drawPixmap(0, 0, Picture(painter.paintEngine()->paintDevice()->devicePixelRatioF()));
    if (hasFocus()) {
        // The keyboard focus, inside the picture's bevel, in the palette's highlight so that it
        // follows the theme; a highlight too near the picture's own face would not show, so the
        // frame is then black or white, whichever stands out.
        constexpr int Inset = 3;
        constexpr int Width = 2;
        constexpr int LeastDifference = 96;
        const QColor face = Picture(1).toImage().pixelColor(Size / 2, Inset);
        QColor frame = palette().color(QPalette::Highlight);
        const int difference = std::abs(frame.red() - face.red()) + std::abs(frame.green() - face.green())
            + std::abs(frame.blue() - face.blue());
        if (difference < LeastDifference) {
            frame = qGray(face.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
        }
        painter.setPen(QPen(frame, Width));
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
