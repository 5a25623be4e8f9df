#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>

namespace vellora {

// The pictures and the icon are compiled into vellora_gui; these load them as the window does.
class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void ButtonPictures_data();
    void ButtonPictures();
    void Icons_data();
    void Icons();
};

void PicturesTest::ButtonPictures_data()
{
    QTest::addColumn<QString>("button");
    for (const char* button : { "CRIPLOCK", "CRIPUNLOCK", "FILELOCK", "FILEUNLOCK", "DELETE", "FILEOPEN", "HELP" }) {
        QTest::newRow(button) << QString::fromLatin1(button);
    }
}

// Both pictures are 36 x 36 in at most 16 colours, and the down one looks pressed: its bevel is
// dark at the top-left corner where the up one is light.
void PicturesTest::ButtonPictures()
{
    QFETCH(QString, button);
    const QImage up(":/pictures/" + button + "U.png");
    const QImage down(":/pictures/" + button + "D.png");
    QCOMPARE(QPixmap(":/pictures/" + button + "U.png").size(), QSize(36, 36));
    QCOMPARE(up.size(), QSize(36, 36));
    QCOMPARE(down.size(), QSize(36, 36));

    for (const QImage* picture : { &up, &down }) {
        QSet<QRgb> colours;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                colours.insert(picture->pixel(x, y));
            }
        }
        QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size()) + " colours"));
    }
    QVERIFY(qGray(up.pixel(0, 0)) > qGray(down.pixel(0, 0)));
    QVERIFY(qGray(up.pixel(35, 35)) < qGray(down.pixel(35, 35)));
    QVERIFY(up != down);
}

void PicturesTest::Icons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::newRow("window") << ":/icons/vellora.png" << 32;
    QTest::newRow("small") << ":/icons/vellora-16.png" << 16;
    QTest::newRow("large") << ":/icons/vellora-64.png" << 64;
}

void PicturesTest::Icons()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage icon(path);
    QCOMPARE(icon.size(), QSize(size, size));
    // Drawn on a transparent ground, so it does not show as a square.
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
}

} // namespace vellora

QTEST_MAIN(vellora::PicturesTest)
#include "PicturesTest.moc"
