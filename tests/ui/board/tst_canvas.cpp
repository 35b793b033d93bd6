/*
 * Tests the drawing canvas by itself, without the main window. Steps such as fillRect, rectangle
 * and textOut go into a picture the canvas keeps, and that picture is read in two ways: through
 * snapshot() and by grabbing what the widget paints. Most expected pictures are plain images
 * painted with QPainter; where text is involved, a second canvas or measured text cells take their
 * place. The later tests show the widget and cover repaint regions, hiding and resizing.
 */
#include "ui/board/boardcanvas.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include <climits>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kSeeThroughRed(255, 0, 0, 120);

// RGB32 is the format the snapshots are compared in; equal pixels in another format would not
// count as equal.
QImage filled(const QSize &size, const QColor &color = kGreen)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A see-through colour is blended over what is there, so painting twice gives a stronger tint than
// painting once. An empty rectangle changes nothing, which the tables use for steps that must
// leave no trace.
void paintRect(QImage &image, const QRect &rect, const QColor &color)
{
    QPainter painter(&image);
    painter.fillRect(rect, color);
}

// Grabbing renders the widget through its paint event, and it works for a canvas that was never
// shown.
QImage shown(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of the image outside the rectangle that differ from green.
int foreignOutside(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!rect.contains(x, y) && image.pixelColor(x, y) != kGreen)
                ++count;
    return count;
}

// Records the region of every paint event that reaches the canvas.
class PaintSpy : public QObject {
public:
    // Grows by union and is not reset, so it tells what was painted at some time since the filter
    // was installed, not how often.
    QRegion painted;

protected:
    // Returning false passes the event on, so the canvas still paints. Install the spy after the
    // window is exposed, or the first full paint would hide what a single step repaints.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// Each function ending in _data fills the table for the function of the same name without that
// ending, which then runs once per row.
class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void startsGreenWithGreenBrush();
    void fillRectExcludesRightAndBottom_data();
    void fillRectExcludesRightAndBottom();
    void rectangleOutlinesWithPenAndFillsWithBrush_data();
    void rectangleOutlinesWithPenAndFillsWithBrush();
    void textOutFillsOpaqueCells_data();
    void textOutFillsOpaqueCells();
    void textOutIsCutAtTheEdge();
    void textOutDrawsTheSameAfterAnyEarlierText_data();
    void textOutDrawsTheSameAfterAnyEarlierText();
    void textOutDoesNotCutLaterSteps();
    void snapshotKeepsWhatItShowed_data();
    void snapshotKeepsWhatItShowed();

    void repaintShowsThePicture();
    void repaintCoversOnlyTheTouchedRect();
    void repaintCoversEveryStepOfAHandler();
    void pictureSurvivesHideAndShow();
    void surfaceGrowsAndNeverShrinks();
    void undrawnSurfaceShowsGreenAndKeepsItsSize();
};

void TestCanvas::initTestCase()
{
    // The window inserts the same substitution; the canvas alone needs it too.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

// Fixes the state before the first step, on which other tests rely when they draw text without
// setting a brush or a font.
void TestCanvas::startsGreenWithGreenBrush()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    QCOMPARE(canvas.brushColor(), kGreen);
    QCOMPARE(canvas.snapshot(), filled({200, 100}));
    QCOMPARE(canvas.canvasFont().pixelSize(), 11);
    QVERIFY(canvas.canvasFont().bold());
}

void TestCanvas::fillRectExcludesRightAndBottom_data()
{
    QTest::addColumn<QRect>("ltrb"); // left, top, right, bottom in x, y, width, height
    QTest::addColumn<QRect>("painted");

    // The right and bottom edges are not painted: 124 to 132 covers the 8 columns 124 to 131.
    QTest::newRow("chip square") << QRect(124, 80, 132, 88) << QRect(124, 80, 8, 8);
    QTest::newRow("single pixel") << QRect(5, 6, 6, 7) << QRect(5, 6, 1, 1);
    QTest::newRow("no width") << QRect(5, 5, 5, 9) << QRect();
    // The right edge 5 lies left of the left edge 9; such a rectangle is dropped, not turned
    // round.
    QTest::newRow("inverted") << QRect(9, 9, 5, 5) << QRect();
    // Only x 0 and 1 and y 0 to 2 are on the surface.
    QTest::newRow("cut at left and top") << QRect(-3, -4, 2, 3) << QRect(0, 0, 2, 3);
    QTest::newRow("cut at right and bottom") << QRect(195, 95, 250, 130) << QRect(195, 95, 5, 5);
    QTest::newRow("wholly beyond the right edge") << QRect(300, 10, 310, 20) << QRect();
    // Right minus left does not fit an int here, so the canvas has to cut the edges before it
    // works out a width. The QRect merely carries the four numbers; its width() gives INT_MAX back
    // unchanged.
    QTest::newRow("whole int range")
        << QRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX) << QRect(0, 0, 200, 100);
}

void TestCanvas::fillRectExcludesRightAndBottom()
{
    QFETCH(QRect, ltrb);
    QFETCH(QRect, painted);

    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setBrushColor(kNavy);
    // The width and height fields of this row hold the right and bottom edges, so they are passed
    // on as they are.
    canvas.fillRect(ltrb.x(), ltrb.y(), ltrb.width(), ltrb.height());

    QImage expected = filled({200, 100});
    paintRect(expected, painted, kNavy);
    QCOMPARE(canvas.snapshot(), expected);
}

void TestCanvas::rectangleOutlinesWithPenAndFillsWithBrush_data()
{
    QTest::addColumn<QRect>("ltrb");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<QColor>("brush");
    QTest::addColumn<QRect>("outline"); // painted in the pen colour
    QTest::addColumn<QRect>("inside");  // then in the brush colour

    QTest::newRow("chip: pen and brush alike") << QRect(124, 80, 132, 88) << kNavy << kNavy
                                               << QRect(124, 80, 8, 8) << QRect(124, 80, 8, 8);
    // The pen outline is one pixel wide and lies within the rectangle, which leaves 6 x 6 pixels
    // for the brush, starting at (125, 81).
    QTest::newRow("outline and inside apart")
        << QRect(124, 80, 132, 88) << kRed << kBlue << QRect(124, 80, 8, 8) << QRect(125, 81, 6, 6);
    // With a side of 2 the outline takes all four pixels and the brush gets none.
    QTest::newRow("two pixels: outline only")
        << QRect(10, 10, 12, 12) << kRed << kBlue << QRect(10, 10, 2, 2) << QRect();
    // The outline's right side would be at x 204, off the surface, so the inside runs on to the
    // edge: columns 196 to 199. The cut itself must not get an outline.
    QTest::newRow("cut at the right edge") << QRect(195, 10, 205, 20) << kRed << kBlue
                                           << QRect(195, 10, 5, 10) << QRect(196, 11, 4, 8);
    QTest::newRow("inverted") << QRect(20, 20, 10, 10) << kRed << kBlue << QRect() << QRect();
}

void TestCanvas::rectangleOutlinesWithPenAndFillsWithBrush()
{
    QFETCH(QRect, ltrb);
    QFETCH(QColor, pen);
    QFETCH(QColor, brush);
    QFETCH(QRect, outline);
    QFETCH(QRect, inside);

    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setPenColor(pen);
    canvas.setBrushColor(brush);
    canvas.rectangle(ltrb.x(), ltrb.y(), ltrb.width(), ltrb.height());

    QImage expected = filled({200, 100});
    // The outline is painted as a full block and the inside is laid over it, which leaves the one
    // pixel frame.
    paintRect(expected, outline, pen);
    paintRect(expected, inside, brush);
    QCOMPARE(canvas.snapshot(), expected);
}

void TestCanvas::textOutFillsOpaqueCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blankTail"); // a trailing blank that no glyph reaches into

    QTest::newRow("count") << "4  "
                           << " ";
    // The longest count, with a minus sign and all ten digits.
    QTest::newRow("negative count") << "-2147483648  "
                                    << " ";
    QTest::newRow("russian message") << " ВВЕДИТЕ КОЛИЧЕСТВО ФИШЕК"
                                     << "";
}

void TestCanvas::textOutFillsOpaqueCells()
{
    QFETCH(QString, text);
    QFETCH(QString, blankTail);

    BoardCanvas canvas;
    canvas.resize(400, 200);
    // Something already drawn under the text must be covered by its cells.
    canvas.setBrushColor(kRed);
    // This and the next fills leave a red strip just as high as a line of text, y 128 to 140, with
    // green above and below. Text drawn over it must replace the red across its cell.
    canvas.fillRect(40, 120, 400, 150);
    canvas.setBrushColor(kGreen);
    canvas.fillRect(0, 120, 400, 128);
    canvas.fillRect(0, 141, 400, 150);
    canvas.setBrushColor(kYellow);
    canvas.textOut(50, 128, text);
    canvas.setBrushColor(kGreen);
    // Removes the red to the left of the text, so the only red still allowed is to the right of
    // the cell.
    canvas.fillRect(0, 128, 50, 141);

    const QFontMetrics metrics(canvas.canvasFont());
    const int width = metrics.horizontalAdvance(text);
    const QRect cell(50, 128, width, 13);
    QVERIFY(width > 0);

    const QImage picture = canvas.snapshot();
    // The cell is stretched to the right to leave out the remaining red. Any other pixel that is
    // not green means the text painted outside its line.
    QCOMPARE(foreignOutside(picture, cell.adjusted(0, 0, 400, 0)), 0);
    // The red beyond the cell shows that the cell ends at the text's advance.
    QCOMPARE(picture.pixelColor(cell.right() + 1, 130), kRed);

    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Green or red within the cell would be old picture showing through, so this proves
            // the cell opaque at each pixel.
            QVERIFY2(pixel != kGreen && pixel != kRed, qPrintable(QString("%1,%2").arg(x).arg(y)));
            // The yellow brush has a grey value of 215, so anything under 64 belongs to a glyph.
            if (qGray(pixel.rgb()) < 64)
                ++ink;
        }
    QVERIFY(ink > 0);

    // The last blank of the text must be pure brush colour, which shows that trailing blanks are
    // painted and not trimmed.
    const int tail = metrics.horizontalAdvance(blankTail);
    QCOMPARE(picture.copy(cell.right() + 1 - tail, cell.top(), tail, 13),
             filled({tail, 13}, kYellow));
}

void TestCanvas::textOutIsCutAtTheEdge()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setBrushColor(kYellow);
    // Only 10 columns and 5 lines of this text fit on the surface.
    canvas.textOut(190, 95, "12345");
    // Wholly off the surface; the checks below show that it leaves no mark.
    canvas.textOut(-500, -500, "12345");

    BoardCanvas uncut;
    // Large enough to hold the whole text, so it supplies the pixels the cut text must have in its
    // visible corner.
    uncut.resize(300, 200);
    uncut.setBrushColor(kYellow);
    uncut.textOut(190, 95, "12345");

    const QImage picture = canvas.snapshot();
    QCOMPARE(picture.size(), QSize(200, 100));
    QCOMPARE(picture.copy(190, 95, 10, 5), uncut.snapshot().copy(190, 95, 10, 5));
    QCOMPARE(foreignOutside(picture, QRect(190, 95, 10, 5)), 0);
}

void TestCanvas::textOutDrawsTheSameAfterAnyEarlierText_data()
{
    // The same text drawn once before, in other circumstances, and then in
    // the yellow brush and the canvas's own font at (60, 40).
    QTest::addColumn<QColor>("earlierBrush");
    QTest::addColumn<int>("earlierPixelSize");
    QTest::addColumn<QPoint>("earlierAt");

    QTest::newRow("elsewhere") << kYellow << 11 << QPoint(120, 70);
    QTest::newRow("in another brush") << kRed << 11 << QPoint(10, 10);
    QTest::newRow("in another font") << kYellow << 16 << QPoint(10, 10);
    // Cut at the top and probably at the right as well; the later text must nevertheless come out
    // whole.
    QTest::newRow("cut at the edge") << kYellow << 11 << QPoint(185, -6);
    QTest::newRow("see-through brush") << kSeeThroughRed << 11 << QPoint(10, 10);
}

void TestCanvas::textOutDrawsTheSameAfterAnyEarlierText()
{
    QFETCH(QColor, earlierBrush);
    QFETCH(int, earlierPixelSize);
    QFETCH(QPoint, earlierAt);
    const QString text = "2147483647  ";

    BoardCanvas canvas;
    canvas.resize(200, 100);
    const QFont font = canvas.canvasFont();
    // Setting a font, even the same one, could hide what the earlier text
    // left behind.
    const bool otherFont = earlierPixelSize != font.pixelSize();
    if (otherFont) {
        QFont earlierFont = font;
        earlierFont.setPixelSize(earlierPixelSize);
        canvas.setCanvasFont(earlierFont);
    }
    canvas.setBrushColor(earlierBrush);
    canvas.textOut(earlierAt.x(), earlierAt.y(), text);
    // The font is put back before the text that counts, so both canvases draw it alike.
    if (otherFont)
        canvas.setCanvasFont(font);
    canvas.setBrushColor(kYellow);
    canvas.textOut(60, 40, text);

    BoardCanvas fresh;
    fresh.resize(200, 100);
    fresh.setBrushColor(kYellow);
    fresh.textOut(60, 40, text);

    // Only the final text's cell is compared, because the earlier text stands elsewhere on just
    // one of the canvases.
    const QRect cell(60, 40, fresh.textWidth(text), BoardCanvas::kLineHeight);
    // Checked first: with a different width the cell would not describe both texts.
    QCOMPARE(canvas.textWidth(text), cell.width());
    QCOMPARE(canvas.snapshot().copy(cell), fresh.snapshot().copy(cell));
}

void TestCanvas::textOutDoesNotCutLaterSteps()
{
    // A see-through brush, which the picture's own pixels must show through.
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setBrushColor(kSeeThroughRed);
    canvas.setPenColor(kSeeThroughRed);
    canvas.textOut(10, 10, "12345");
    // Well away from the text: if drawing were still limited to the text's cell, this fill and the
    // rectangle would be missing.
    canvas.fillRect(100, 50, 140, 90);
    canvas.rectangle(150, 10, 170, 30);

    QImage expected = filled({200, 100});
    paintRect(expected, QRect(100, 50, 40, 40), kSeeThroughRed);
    paintRect(expected, QRect(150, 10, 20, 20), kSeeThroughRed);
    // The inside is blended a second time, over the pen colour, so with a see-through brush it is
    // stronger than the outline.
    paintRect(expected, QRect(151, 11, 18, 18), kSeeThroughRed);
    // The text's own cell is checked elsewhere.
    QImage picture = canvas.snapshot();
    // Blanks out the text in the copy, which leaves just the two later shapes to compare.
    paintRect(picture, QRect(10, 10, canvas.textWidth("12345"), BoardCanvas::kLineHeight), kGreen);
    QCOMPARE(picture, expected);
}

void TestCanvas::snapshotKeepsWhatItShowed_data()
{
    QTest::addColumn<QColor>("brush");

    QTest::newRow("opaque") << kNavy;
    QTest::newRow("see-through") << kSeeThroughRed;
}

void TestCanvas::snapshotKeepsWhatItShowed()
{
    QFETCH(QColor, brush);

    // Steps of one handler on either side of a snapshot: the later ones must
    // not reach into the picture already taken.
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setBrushColor(brush);
    canvas.fillRect(10, 10, 30, 30);
    const QImage taken = canvas.snapshot();
    // A deep copy. The snapshot itself may share its pixels with the canvas, and comparing it with
    // this copy reveals a later step writing into them.
    const QImage kept = taken.copy();
    // Overlaps the first square from (20, 20) on, so a write into the taken picture would change
    // pixels there.
    canvas.fillRect(20, 20, 60, 60);
    canvas.textOut(100, 50, "12345");
    canvas.rectangle(150, 10, 170, 30);

    QCOMPARE(taken, kept);
    QImage expected = filled({200, 100});
    paintRect(expected, QRect(10, 10, 20, 20), brush);
    QCOMPARE(kept, expected);
    // Shows that the later steps were really drawn; without them the comparison above would hold
    // trivially.
    QVERIFY(canvas.snapshot() != kept);
}

void TestCanvas::repaintShowsThePicture()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.setPenColor(kNavy);
    canvas.setBrushColor(kNavy);
    canvas.rectangle(124, 80, 132, 88);
    // The text needs a green cell again, as the brush was navy for the chip.
    canvas.setBrushColor(kGreen);
    canvas.textOut(50, 80, "4  ");
    QCOMPARE(shown(canvas), canvas.snapshot());
}

void TestCanvas::repaintCoversOnlyTheTouchedRect()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    PaintSpy spy;
    canvas.installEventFilter(&spy);

    canvas.setBrushColor(kNavy);
    canvas.fillRect(10, 20, 18, 28);
    // Repaints are delivered by the event loop, so the region is still empty right after the call.
    QTRY_VERIFY(!spy.painted.isEmpty());
    // Equality, not mere coverage: repainting the whole widget for one small step would fail here.
    QCOMPARE(spy.painted, QRegion(10, 20, 8, 8));
}

void TestCanvas::repaintCoversEveryStepOfAHandler()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    PaintSpy spy;
    canvas.installEventFilter(&spy);

    canvas.setBrushColor(kNavy);
    canvas.setPenColor(kRed);
    canvas.fillRect(10, 20, 18, 28);
    canvas.rectangle(150, 5, 190, 15);
    canvas.textOut(40, 80, "4  ");
    canvas.fillRect(190, 90, 260, 130); // cut at the corner
    // The areas the four steps touch, as x, y, width and height; the last one is cut from 70 x 40
    // to the 10 x 10 pixels left in the corner.
    const QRect steps[] = {{10, 20, 8, 8},
                           {150, 5, 40, 10},
                           {40, 80, canvas.textWidth("4  "), BoardCanvas::kLineHeight},
                           {190, 90, 10, 10}};
    // Paint events may be merged or split, so the test asks only whether each step's area is
    // covered by now, not how the region came about.
    const auto allPainted = [&] {
        for (const QRect &step : steps)
            if (!(QRegion(step) - spy.painted).isEmpty())
                return false;
        return true;
    };
    QTRY_VERIFY(allPainted());
    QCOMPARE(shown(canvas), canvas.snapshot());
}

void TestCanvas::pictureSurvivesHideAndShow()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    canvas.setBrushColor(kNavy);
    canvas.fillRect(124, 80, 132, 88);
    const QImage before = canvas.snapshot();

    canvas.hide();
    // Minimizing and restoring goes through further window states in which a widget could lose its
    // picture.
    canvas.showMinimized();
    canvas.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QCOMPARE(canvas.snapshot(), before);
    QCOMPARE(shown(canvas), before);
}

void TestCanvas::surfaceGrowsAndNeverShrinks()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    canvas.setBrushColor(kNavy);
    // Placed outside the 100 x 40 view that follows, so it survives only if the surface keeps its
    // old size.
    canvas.fillRect(150, 50, 158, 58);

    canvas.resize(100, 40);
    QTRY_COMPARE(canvas.size(), QSize(100, 40));
    QImage expected = filled({200, 100});
    paintRect(expected, QRect(150, 50, 8, 8), kNavy);
    QCOMPARE(canvas.snapshot(), expected);
    QCOMPARE(canvas.surfaceSize(), QSize(200, 100));

    // Drawing while small still reaches the whole kept surface.
    canvas.fillRect(170, 50, 178, 58);
    // The step was made while the view was too small to show it, yet it must appear once the
    // canvas grows again.
    paintRect(expected, QRect(170, 50, 8, 8), kNavy);

    canvas.resize(300, 150);
    QTRY_COMPARE(canvas.size(), QSize(300, 150));
    // The larger surface keeps the old pixels at their places, and the added strips at the right
    // and bottom are green.
    QImage grown = filled({300, 150});
    paintRect(grown, QRect(150, 50, 8, 8), kNavy);
    paintRect(grown, QRect(170, 50, 8, 8), kNavy);
    QCOMPARE(canvas.snapshot(), grown);
    QCOMPARE(shown(canvas), grown);
}

// Before anything is drawn the surface is green wherever it shows, and it
// keeps the largest size it had for the first step.
void TestCanvas::undrawnSurfaceShowsGreenAndKeepsItsSize()
{
    BoardCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QCOMPARE(shown(canvas), filled({200, 100}));

    canvas.resize(100, 40);
    QTRY_COMPARE(canvas.size(), QSize(100, 40));
    QCOMPARE(shown(canvas), filled({100, 40}));
    // Shrinking before the first step must not lose the larger size either.
    QCOMPARE(canvas.surfaceSize(), QSize(200, 100));

    canvas.setBrushColor(kNavy);
    // The first step falls outside the current view and must still be kept.
    canvas.fillRect(150, 50, 158, 58);
    QImage expected = filled({200, 100});
    paintRect(expected, QRect(150, 50, 8, 8), kNavy);
    QCOMPARE(canvas.snapshot(), expected);
    canvas.resize(200, 100);
    QTRY_COMPARE(canvas.size(), QSize(200, 100));
    QCOMPARE(shown(canvas), expected);
}

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
