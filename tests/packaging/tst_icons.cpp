// The painted icons: at every size, six separate navy chips in rows of one,
// two and three, each wholly on the green field, and nothing outside the field;
// and the window's icon is the installed picture, pixel for pixel, at every
// installed size, so that the title bar and the dock show one picture.
#include <algorithm>

#include "ui/widgets/images.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>

namespace {

const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kGreen = qRgb(0, 128, 0);

// The bounding boxes of the 4-connected areas of exactly navy pixels.
QList<QRect> chips(const QImage &image)
{
    QList<QRect> found;
    QImage seen(image.size(), QImage::Format_Mono);
    seen.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kNavy || seen.pixelIndex(x, y))
                continue;
            QRect box(x, y, 1, 1);
            QList<QPoint> todo{{x, y}};
            seen.setPixel(x, y, 1);
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, p);
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (image.rect().contains(q) && image.pixel(q) == kNavy &&
                        !seen.pixelIndex(q)) {
                        seen.setPixel(q, 1);
                        todo.append(q);
                    }
                }
            }
            found.append(box);
        }
    }
    return found;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void motif_data();
    void motif();
    void windowShowsTheInstalledPicture_data() { motif_data(); }
    void windowShowsTheInstalledPicture();
};

void TestIcons::motif_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {ZUFRA_ICON_SIZES})
        QTest::newRow(qPrintable(QStringLiteral("%1px").arg(size))) << size;
}

void TestIcons::motif()
{
    QFETCH(int, size);
    const QString path =
        QStringLiteral(ZUFRA_ICON_DIR "/%1x%1/apps/" ZUFRA_APP_ID ".png").arg(size);
    QImage image;
    QVERIFY2(image.load(path), qPrintable(path));
    image = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));

    // A transparent frame around the rounded field.
    for (int i = 0; i < size; ++i) {
        QCOMPARE(qAlpha(image.pixel(i, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, i)), 0);
        QCOMPARE(qAlpha(image.pixel(i, size - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, i)), 0);
    }

    const QList<QRect> found = chips(image);
    QCOMPARE(found.size(), 6);
    // Rows by top edge: one, two, three chips, all of one square size, evenly
    // spaced, each ringed by field green.
    QList<int> tops;
    for (const QRect &chip : found) {
        QCOMPARE(chip.size(), found.first().size());
        QCOMPARE(chip.width(), chip.height());
        if (!tops.contains(chip.top()))
            tops.append(chip.top());
        // The ring's corners may fall on the field's smoothed corners.
        const QRect ring = chip.adjusted(-1, -1, 1, 1);
        const QPoint mid = ring.center();
        for (const QPoint p : {QPoint(mid.x(), ring.top()), QPoint(mid.x(), ring.bottom()),
                               QPoint(ring.left(), mid.y()), QPoint(ring.right(), mid.y())})
            QCOMPARE(image.pixel(p), kGreen);
    }
    std::sort(tops.begin(), tops.end());
    QCOMPARE(tops.size(), 3);
    QCOMPARE(tops[1] - tops[0], tops[2] - tops[1]);
    for (int row = 0; row < 3; ++row) {
        const auto inRow = std::count_if(
            found.begin(), found.end(), [&](const QRect &chip) { return chip.top() == tops[row]; });
        QCOMPARE(int(inRow), row + 1);
    }
    // The single chip stands over the middle of the bottom row.
    QRect all;
    for (const QRect &chip : found)
        all |= chip;
    const auto top = std::find_if(found.begin(), found.end(),
                                  [&](const QRect &chip) { return chip.top() == tops[0]; });
    QVERIFY2(qAbs(2 * top->center().x() - 2 * all.center().x()) <= 2, "the top chip is off centre");
}

void TestIcons::windowShowsTheInstalledPicture()
{
    QFETCH(int, size);
    const QString path =
        QStringLiteral(ZUFRA_ICON_DIR "/%1x%1/apps/" ZUFRA_APP_ID ".png").arg(size);
    QImage installed;
    QVERIFY2(installed.load(path), qPrintable(path));
    installed = installed.convertToFormat(QImage::Format_ARGB32);
    const QImage window = windowIconImage()
                              .pixmap(QSize(size, size))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(window.size(), installed.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (window.pixel(x, y) != installed.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("at %1,%2: window #%3, installed #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(window.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(installed.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
