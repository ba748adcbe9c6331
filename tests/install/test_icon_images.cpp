// The installed icon images, rendered from the SVG at build time, show the
// same drawing as the window's own icon.

#include "app/app_icon.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QtTest>

#include <cstdlib>

class IconImagesTest : public QObject {
    Q_OBJECT
private slots:
    void renderedSizeMatchesDrawnIcon_data();
    void renderedSizeMatchesDrawnIcon();
};

void IconImagesTest::renderedSizeMatchesDrawnIcon_data()
{
    QTest::addColumn<int>("size");
    // The smallest sizes are left out: there the two renderers' edge
    // smoothing differs by more than a changed drawing would.
    for (const int size : {32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
}

void IconImagesTest::renderedSizeMatchesDrawnIcon()
{
    QFETCH(int, size);
    const QString path = QStringLiteral(VORLANE_ICON_DIR "/%1x%1/org.vorlane.Vorlane.png").arg(size);
    const QImage rendered = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    QVERIFY2(!rendered.isNull(), qPrintable(path));
    QCOMPARE(rendered.size(), QSize(size, size));
    const QImage drawn = vorlane::app::DrawAppIcon(size).toImage().convertToFormat(QImage::Format_RGBA8888);

    // Mean difference per channel, 0 to 255: edge smoothing alone stays
    // below 0.6; a changed colour, a moved box or a missing cut is 3 and more.
    double difference = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor a = rendered.pixelColor(x, y);
            const QColor b = drawn.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
        }
    }
    difference /= 4.0 * size * size;
    QVERIFY2(difference < 1.5, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

QTEST_MAIN(IconImagesTest)
#include "test_icon_images.moc"
