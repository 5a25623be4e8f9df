/*
 * Measures a font once, at construction, and scales dialog units to whole pixels by its average
 * character width and its height.
 */
#include "shell/widgets/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

namespace vellora {
namespace {

// Rounded a * b / c, as the platform's dialog-unit mapping rounds.
int MulDivRounded(int a, int b, int c)
{
    // Adding c to the doubled product rounds halves up for values that are not negative: 5 * 6 / 4
    // is 7.5, and (60 + 4) / 8 gives 8. The product is formed in long long so that it does not
    // overflow int.
    return static_cast<int>((static_cast<long long>(a) * b * 2 + c) / (2LL * c));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The alphabet has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it: 338 pixels give 13, then 7.
    baseWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    baseHeight = metrics.height();
}

int DialogUnits::HorizontalToPixels(int units) const
{
    return MulDivRounded(units, baseWidth, 4);
}

int DialogUnits::VerticalToPixels(int units) const
{
    return MulDivRounded(units, baseHeight, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const
{
    return QRect(HorizontalToPixels(x), VerticalToPixels(y), HorizontalToPixels(width), VerticalToPixels(height));
}

QFont DialogUnits::TemplateFont()
{
    QFont font;
    font.setFamilies(QStringList() << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic")
                                   << QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12); // 9 points at 96 dots per inch
    return font;
}

} // namespace vellora
