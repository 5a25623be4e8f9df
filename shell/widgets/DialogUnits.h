#pragma once

#include <QFont>
#include <QRect>

namespace vellora {

// Converts template coordinates in dialog units to pixels: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    QRect ToPixels(int x, int y, int width, int height) const;
    int HorizontalToPixels(int units) const;
    int VerticalToPixels(int units) const;

    // The 9-point Japanese UI font that stands in for the templates' font.
    static QFont TemplateFont();

private:
    int baseWidth;
    int baseHeight;
};

} // namespace vellora
