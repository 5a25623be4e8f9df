// Draws the button pictures into resources/pictures. (The icon is drawn in resources/desktop/icons.)
// Run it by hand after changing a picture: vellora_draw_pictures <resources folder>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRectF>
#include <QString>

#include <cstdio>
#include <initializer_list>

namespace {

// The sixteen colours of the classic palette; every button picture uses only these.
const QRgb Palette[16] = {
    0xFF000000,
    0xFF800000,
    0xFF008000,
    0xFF808000,
    0xFF000080,
    0xFF800080,
    0xFF008080,
    0xFFC0C0C0,
    0xFF808080,
    0xFFFF0000,
    0xFF00FF00,
    0xFFFFFF00,
    0xFF0000FF,
    0xFFFF00FF,
    0xFF00FFFF,
    0xFFFFFFFF,
};
const QColor Black(Palette[0]);
const QColor Maroon(Palette[1]);
const QColor Olive(Palette[3]);
const QColor Navy(Palette[4]);
const QColor Silver(Palette[7]);
const QColor Grey(Palette[8]);
const QColor Red(Palette[9]);
const QColor Lime(Palette[10]);
const QColor Yellow(Palette[11]);
const QColor Blue(Palette[12]);
const QColor White(Palette[15]);

constexpr int ButtonSize = 36;

using Symbol = void (*)(QPainter&);

// The padlock drawn over a symbol: none, closed (encrypt) or open (decrypt).
enum class Lock { None, Closed, Open };

void FillOutlined(QPainter& painter, const QPolygon& shape, const QColor& fill)
{
    painter.setPen(Black);
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

// A rectangle from (left, top) to (right, bottom), both corners included.
QPolygon Box(int left, int top, int right, int bottom)
{
    return QPolygon({ QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom) });
}

void TextLines(QPainter& painter, int left, int right, int top, int count, int spacing)
{
    painter.setPen(Grey);
    for (int line = 0; line < count; ++line) {
        painter.drawLine(left, top + line * spacing, right - (line % 2) * 3, top + line * spacing);
    }
}

// Pixel art: '#' black, 's' silver, 'w' white; every other character leaves the pixel as it is.
void DrawPixels(QPainter& painter, int left, int top, std::initializer_list<const char*> rows)
{
    int y = top;
    for (const char* row : rows) {
        for (int x = 0; row[x] != '\0'; ++x) {
            const char pixel = row[x];
            if (pixel == '#' || pixel == 's' || pixel == 'w') {
                painter.setPen(pixel == '#' ? Black : pixel == 's' ? Silver : White);
                painter.drawPoint(left + x, y);
            }
        }
        ++y;
    }
}

// A padlock whose body has its top-left corner at (left, top); open lifts the shackle out of
// the body on the right.
void Padlock(QPainter& painter, int left, int top, bool open)
{
    if (open) {
        DrawPixels(painter, left + 2, top - 12,
            { "..######..", ".#wsssss#.", "#ws####ss#", "#ws#..#ss#", "#ws#..#ss#", "#ws#..#ss#", "#ws#..#ss#",
                "#ws#..####", "#ws#......", "#ws#......", "#ws#......", "#ws#......" });
    } else {
        DrawPixels(painter, left + 2, top - 8,
            { "..######..", ".#wsssss#.", "#ws####ss#", "#ws#..#ss#", "#ws#..#ss#", "#ws#..#ss#", "#ws#..#ss#",
                "#ws#..#ss#" });
    }
    FillOutlined(painter, Box(left, top, left + 13, top + 10), Yellow);
    painter.setPen(Olive);
    painter.drawLine(left + 1, top + 9, left + 12, top + 9);
    painter.setPen(Black);
    painter.setBrush(Black);
    painter.drawRect(left + 6, top + 3, 1, 2);
    painter.drawLine(left + 6, top + 5, left + 7, top + 7);
}

void Clipboard(QPainter& painter)
{
    FillOutlined(painter, Box(4, 5, 24, 31), Maroon);
    FillOutlined(painter, Box(6, 8, 22, 29), White);
    TextLines(painter, 8, 19, 12, 5, 3);
    FillOutlined(painter, Box(10, 3, 18, 8), Silver);
    painter.setPen(Grey);
    painter.drawLine(11, 7, 17, 7);
}

void Document(QPainter& painter)
{
    FillOutlined(
        painter, QPolygon({ QPoint(5, 3), QPoint(18, 3), QPoint(25, 10), QPoint(25, 31), QPoint(5, 31) }), White);
    FillOutlined(painter, QPolygon({ QPoint(18, 3), QPoint(18, 10), QPoint(25, 10) }), Silver);
    TextLines(painter, 8, 15, 7, 2, 3);
    TextLines(painter, 8, 21, 13, 5, 3);
}

void Shredder(QPainter& painter)
{
    // A page going in at the top and strips coming out below.
    FillOutlined(painter, Box(9, 2, 26, 16), White);
    TextLines(painter, 11, 24, 5, 3, 3);
    FillOutlined(painter, Box(3, 14, 32, 23), Grey);
    painter.setPen(Silver);
    painter.drawLine(4, 15, 31, 15);
    painter.setPen(Black);
    painter.drawLine(7, 18, 28, 18);
    painter.setBrush(Red);
    painter.drawRect(27, 20, 2, 1);
    for (int strip = 0; strip < 6; ++strip) {
        const int left = 9 + strip * 3;
        const int bottom = 30 - (strip % 3) * 2;
        FillOutlined(painter, Box(left, 24, left + 2, bottom), White);
    }
}

void OpenFolder(QPainter& painter)
{
    FillOutlined(painter,
        QPolygon({ QPoint(3, 8), QPoint(11, 8), QPoint(13, 10), QPoint(25, 10), QPoint(25, 29), QPoint(3, 29) }),
        Olive);
    FillOutlined(painter, Box(7, 5, 21, 16), White);
    TextLines(painter, 9, 19, 8, 3, 3);
    FillOutlined(painter, QPolygon({ QPoint(3, 29), QPoint(8, 16), QPoint(32, 16), QPoint(27, 29) }), Yellow);
    // An arrow out of the folder: choosing files.
    FillOutlined(painter,
        QPolygon({ QPoint(26, 4), QPoint(32, 9), QPoint(29, 9), QPoint(29, 14), QPoint(23, 14), QPoint(23, 9),
            QPoint(20, 9) }),
        Lime);
}

void QuestionMark(QPainter& painter)
{
    painter.setPen(Black);
    painter.setBrush(Blue);
    painter.drawEllipse(4, 4, 27, 27);
    painter.setPen(Navy);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(5, 5, 25, 25, 200 * 16, 160 * 16);

    QPainterPath hook;
    hook.moveTo(12.5, 14);
    hook.cubicTo(12.5, 7.5, 23.5, 7.5, 23.5, 13.5);
    hook.cubicTo(23.5, 17, 18, 17.5, 18, 21);
    hook.lineTo(18, 22.5);
    painter.setPen(QPen(White, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(White);
    painter.drawRect(16, 25, 4, 4);
}

QImage ToSixteenColours(const QImage& image)
{
    QList<QRgb> colours(std::begin(Palette), std::end(Palette));
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither | Qt::AvoidDither);
}

// The face, the bevel and the symbol; pressed inverts the bevel and moves the symbol by a pixel.
// Scale draws the same picture at that many device pixels per picture pixel, for screens scaled
// to 200 % and 300 %: the pens grow with it and the half-pixel shift puts each one-pixel line on
// whole device pixels.
QImage Button(Symbol symbol, Lock lock, bool pressed, int scale)
{
    QImage image(ButtonSize * scale, ButtonSize * scale, QImage::Format_RGB32);
    image.fill(Silver);
    QPainter painter(&image);
    if (scale > 1) {
        painter.scale(scale, scale);
        painter.translate(0.5, 0.5);
    }
    const int last = ButtonSize - 1;
    const QColor outerLight = pressed ? Black : White;
    const QColor innerLight = pressed ? Grey : Silver;
    const QColor outerShadow = pressed ? White : Black;
    const QColor innerShadow = pressed ? Silver : Grey;
    painter.setPen(outerLight);
    painter.drawLine(0, 0, last - 1, 0);
    painter.drawLine(0, 0, 0, last - 1);
    painter.setPen(innerLight);
    painter.drawLine(1, 1, last - 2, 1);
    painter.drawLine(1, 1, 1, last - 2);
    painter.setPen(outerShadow);
    painter.drawLine(0, last, last, last);
    painter.drawLine(last, 0, last, last);
    painter.setPen(innerShadow);
    painter.drawLine(1, last - 1, last - 1, last - 1);
    painter.drawLine(last - 1, 1, last - 1, last - 1);

    painter.setClipRect(QRectF(scale > 1 ? 1.5 : 2, scale > 1 ? 1.5 : 2, ButtonSize - 4, ButtonSize - 4));
    painter.translate(pressed ? 1 : 0, pressed ? 1 : 0);
    symbol(painter);
    if (lock != Lock::None) {
        Padlock(painter, 18, 20, lock == Lock::Open);
    }
    painter.end();
    return ToSixteenColours(image);
}

bool Save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    resources.mkpath(QStringLiteral("pictures"));

    const struct {
        const char* name;
        Symbol symbol;
        Lock lock;
    } buttons[] = {
        { "CRIPLOCK", Clipboard, Lock::Closed },
        { "CRIPUNLOCK", Clipboard, Lock::Open },
        { "FILELOCK", Document, Lock::Closed },
        { "FILEUNLOCK", Document, Lock::Open },
        { "DELETE", Shredder, Lock::None },
        { "FILEOPEN", OpenFolder, Lock::None },
        { "HELP", QuestionMark, Lock::None },
    };
    // The "@2x" and "@3x" names are the ones the window looks for beside each picture.
    const struct {
        int scale;
        const char* suffix;
    } scales[] = { { 1, "" }, { 2, "@2x" }, { 3, "@3x" } };
    bool saved = true;
    for (const auto& button : buttons) {
        for (const auto& [scale, suffix] : scales) {
            const QString name = "pictures/" + QString::fromLatin1(button.name);
            const QString ending = QString::fromLatin1(suffix) + ".png";
            saved &= Save(Button(button.symbol, button.lock, false, scale), resources.filePath(name + "U" + ending));
            saved &= Save(Button(button.symbol, button.lock, true, scale), resources.filePath(name + "D" + ending));
        }
    }
    return saved ? 0 : 1;
}
