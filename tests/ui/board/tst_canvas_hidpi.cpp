/*
 * Checks the canvas at a scale factor of 2, where its picture has to keep device resolution on
 * screen while snapshot() still answers in logical pixels. One test compares the edges of a filled
 * square in both views, the other looks for detail in text that is finer than a logical pixel. The
 * scale is set through the environment in main(), so these tests need a program of their own.
 */
#include "ui/board/boardcanvas.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

// The canvas on a screen of two device pixels per logical pixel.
class TestCanvasHiDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rectsHaveDevicePixelEdges();
    void textIsDrawnAtDeviceResolution();
};

namespace {

const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);

QImage shown(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestCanvasHiDpi::initTestCase()
{
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    BoardCanvas canvas;
    // A failure here makes Qt Test skip the other tests, which would say nothing at a ratio of 1.
    QCOMPARE(canvas.devicePixelRatioF(), 2.0);
}

void TestCanvasHiDpi::rectsHaveDevicePixelEdges()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setBrushColor(kNavy);
    canvas.fillRect(10, 20, 18, 28);

    QImage expected(200, 100, QImage::Format_RGB32);
    expected.fill(kGreen);
    // The temporary painter ends with the statement, so the image is free before it is compared.
    QPainter(&expected).fillRect(QRect(10, 20, 8, 8), kNavy);
    QCOMPARE(canvas.snapshot(), expected);

    const QImage device = shown(canvas);
    // Logical x 10 to 18 and y 20 to 28 become device x 20 to 36 and y 40 to 56; the loops walk
    // through just that square.
    QCOMPARE(device.size(), QSize(400, 200));
    for (int y = 40; y < 56; ++y)
        for (int x = 20; x < 36; ++x)
            QCOMPARE(device.pixelColor(x, y), kNavy);
    // The four direct neighbours must be pure green: a blurred or shifted edge would show here
    // first.
    QCOMPARE(device.pixelColor(19, 40), kGreen);
    QCOMPARE(device.pixelColor(36, 40), kGreen);
    QCOMPARE(device.pixelColor(20, 39), kGreen);
    QCOMPARE(device.pixelColor(20, 56), kGreen);
}

void TestCanvasHiDpi::textIsDrawnAtDeviceResolution()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.textOut(50, 80, "2147483647  ");
    const QImage device = shown(canvas);

    // A picture kept at logical resolution and blown up would show only
    // uniform 2 x 2 blocks.
    int finerBlocks = 0;
    for (int y = 160; y < 186; y += 2)
        for (int x = 100; x < 300; x += 2) {
            const QRgb corner = device.pixel(x, y);
            if (device.pixel(x + 1, y) != corner || device.pixel(x, y + 1) != corner ||
                device.pixel(x + 1, y + 1) != corner)
                ++finerBlocks;
        }
    QVERIFY(finerBlocks > 0);
}

// The scale factor must be set before the application object exists.
int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestCanvasHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canvas_hidpi.moc"
