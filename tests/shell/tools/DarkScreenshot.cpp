// Photographs the main window on a dark palette, offscreen, for the documentation:
//   cmake --build --preset default --target dark_screenshot
// writes docs/screenshot-dark.png.

#include "shell/MainToolWindow.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Wrong usage ends with 2 and a picture that cannot be written with 1, so a build step can
    // tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture to write>\n", argv[0]);
        return 2;
    }
    // Fusion paints from the palette, so the colours below take effect whatever the desktop's own
    // style is. The application takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x353535));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x252525));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x353535));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2a82da));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(dark);

    vellora::MainToolWindow window;
    window.show();
    window.activateWindow();
    // show() leaves work in the event queue; it is handled here, before the window is grabbed.
    QApplication::processEvents();
    // The format is named, so the file's suffix does not choose it.
    if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
