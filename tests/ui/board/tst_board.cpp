/*
 * Checks the picture the board draws, pixel by pixel. A test writes counts straight into the
 * form's State, calls PaintRows or ClearBoard, and compares areas of the canvas snapshot with
 * images built here by QPainter or on a separate BoardCanvas. The free helpers hold the expected
 * geometry and cut equal-sized areas out of both sides, and verifyRow puts them together for one
 * row. The window is created anew for every test run, inside a temporary working directory that
 * has to be set first.
 */
#include "ui/board/boardcanvas.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/widgets.h"

#include "scripteddialogs.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);

using Lefts = QList<int>;

// Rows count from 1 and lie 24 pixels apart: their tops are at 80, 104 and 128.
int rowTop(int row)
{
    return 56 + 24 * row;
}

// Where chips may stand: from the end of the longest count text on.
constexpr int kChipZone = 121;

// The left edges of the navy runs along the middle of a row's chips.
Lefts chipLefts(const QImage &picture, int top)
{
    // Scans a single line, four pixels below the top of the 8-pixel chips. A left edge is noted
    // where navy follows another colour, so chips that touched would count as one run; the 2-pixel
    // gap between chips keeps them apart.
    Lefts lefts;
    bool inChip = false;
    for (int x = kChipZone; x < picture.width(); ++x) {
        const bool navy = picture.pixelColor(x, top + 4) == kNavy;
        if (navy && !inChip)
            lefts << x;
        inChip = navy;
    }
    return lefts;
}

// The band of a row's chips, two pixels more above and below, as it must look
// with 8 x 8 chips at the given left edges on green.
QImage chipBand(int width, const Lefts &lefts)
{
    // The format matters as well as the pixels, since QImage equality compares both; RGB32 is what
    // the canvas snapshot has to match.
    QImage band(width - kChipZone, 12, QImage::Format_RGB32);
    band.fill(kGreen);
    QPainter painter(&band);
    for (int left : lefts)
        painter.fillRect(left - kChipZone, 2, 8, 8, kNavy);
    return band;
}

// Same origin and size as chipBand: it begins at kChipZone, two pixels above the chips, and is 12
// high (2 + 8 + 2).
QImage shownChipBand(const QImage &picture, int top)
{
    return picture.copy(kChipZone, top - 2, picture.width() - kChipZone, 12);
}

// The count cell and its surroundings, up to the first chip.
QImage shownCount(const QImage &picture, int top)
{
    // Covers x 40 to 123, stopping just before the first chip at 124. The text starts 10 pixels in
    // and 4 down, the same offset countAlone gives it, so the two images can be compared directly.
    return picture.copy(40, top - 4, 84, 24);
}

// The same area with the text drawn alone on a fresh canvas.
QImage countAlone(const QFont &font, const QString &text)
{
    BoardCanvas canvas;
    canvas.resize(200, 40);
    canvas.setCanvasFont(font);
    canvas.textOut(50, 4, text);
    return canvas.snapshot().copy(40, 0, 84, 24);
}

// Left edges of an unbroken row: 8-pixel chips at a step of 10, so a count of 3 gives 124, 134,
// 144. A count of zero or less gives an empty list.
Lefts chipsFrom124(int count)
{
    Lefts lefts;
    for (int chip = 0; chip < count; ++chip)
        lefts << 124 + 10 * chip;
    return lefts;
}

bool allGreen(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kGreen)
                return false;
    return true;
}

} // namespace

class TestBoard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawsCountsAndChips_data();
    void drawsCountsAndChips();
    void eraseBeforeChange_data();
    void eraseBeforeChange();
    void eraseClearsOnlyTheChipsItIsGiven();
    void clearBoardEmptiesTheBoardAndKeepsRows();
    void hugeRowsStopAtTheEdge_data();
    void hugeRowsStopAtTheEdge();
    void pictureSurvivesHideShowAndResize();
    void textInTheDesignsWindowTextColour();

private:
    void setRows(int row1, int row2, int row3);
    void verifyRow(int row, const QString &count, const Lefts &lefts);

    // Declared before the form, as is m_dialogs, so both outlive the window that uses them.
    QTemporaryDir m_dir; // the knowledge files of the window land here
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestBoard::initTestCase()
{
    // Has to come before the first window is made, because relative file names are resolved
    // against the current directory.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestBoard::init()
{
    // QtTest calls this before every test function and every data row, so counts and drawings do
    // not carry over from one to the next.
    m_form = std::make_unique<TForm1>(m_dialogs);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestBoard::cleanup()
{
    m_form.reset();
}

// Changes the state only and draws nothing. Tests rely on that to make the stored counts differ
// from what the board still shows.
void TestBoard::setRows(int row1, int row2, int row3)
{
    m_form->State.Rows[1] = row1;
    m_form->State.Rows[2] = row2;
    m_form->State.Rows[3] = row3;
}

// A failing QCOMPARE returns from this helper only, so the caller goes on to its next row with the
// test already marked as failed.
void TestBoard::verifyRow(int row, const QString &count, const Lefts &lefts)
{
    const QImage picture = m_form->Canvas->snapshot();
    const int top = rowTop(row);
    QCOMPARE(shownCount(picture, top), countAlone(m_form->Canvas->canvasFont(), count));
    QCOMPARE(chipLefts(picture, top), lefts);
    // The scan above sees one line of pixels; this comparison also fixes the height and width of
    // the chips and the green around them.
    QCOMPARE(shownChipBand(picture, top), chipBand(picture.width(), lefts));
}

void TestBoard::drawsCountsAndChips_data()
{
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<int>("row3");
    QTest::addColumn<Lefts>("lefts1");
    QTest::addColumn<Lefts>("lefts2");
    QTest::addColumn<Lefts>("lefts3");

    QTest::newRow("start-up counts 4 5 6")
        << 4 << 5 << 6 << Lefts{124, 134, 144, 154} << Lefts{124, 134, 144, 154, 164}
        << Lefts{124, 134, 144, 154, 164, 174};
    // Zero and negative counts are still written as text but have no chips.
    QTest::newRow("zero, negative and one") << 0 << -7 << 1 << Lefts{} << Lefts{} << Lefts{124};
    // INT_MIN is the longest count text, 11 characters, and has no positive counterpart in an int.
    QTest::newRow("lowest int") << INT_MIN << 2 << 0 << Lefts{} << Lefts{124, 134} << Lefts{};
}

void TestBoard::drawsCountsAndChips()
{
    QFETCH(int, row1);
    QFETCH(int, row2);
    QFETCH(int, row3);
    QFETCH(Lefts, lefts1);
    QFETCH(Lefts, lefts2);
    QFETCH(Lefts, lefts3);

    setRows(row1, row2, row3);
    m_form->PaintRows(true);

    QVERIFY(m_form->Label7->isVisible());
    QVERIFY(m_form->Label8->isVisible());
    verifyRow(1, QString::number(row1) + "  ", lefts1);
    verifyRow(2, QString::number(row2) + "  ", lefts2);
    verifyRow(3, QString::number(row3) + "  ", lefts3);
    // Painting chips needs a navy brush, so this checks that the green one is put back afterwards.
    QCOMPARE(m_form->Canvas->brushColor(), kGreen);
}

// PaintRows(false) works from the counts held at that moment, so erasing has to happen before a
// count changes. With row 3 going from 6 to 2 unerased, the old chips at 144 to 174 stay beside
// the two new ones and six are seen.
void TestBoard::eraseBeforeChange_data()
{
    QTest::addColumn<bool>("eraseFirst");
    QTest::addColumn<Lefts>("lefts");

    QTest::newRow("erased with the old count") << true << Lefts{124, 134};
    QTest::newRow("drawn over without erasing") << false << chipsFrom124(6);
}

void TestBoard::eraseBeforeChange()
{
    QFETCH(bool, eraseFirst);
    QFETCH(Lefts, lefts);

    setRows(4, 5, 6);
    m_form->PaintRows(true);
    if (eraseFirst)
        m_form->PaintRows(false);
    m_form->State.Rows[3] = 2;
    m_form->PaintRows(true);

    verifyRow(1, "4  ", chipsFrom124(4));
    verifyRow(3, "2  ", lefts);
}

void TestBoard::eraseClearsOnlyTheChipsItIsGiven()
{
    setRows(3, 3, 3);
    m_form->PaintRows(true);
    // The counts now differ from the three chips drawn in each row. Erasing with 0, 0, 1 removes
    // only the chip at 124 in row 3, leaving 134 and 144, while rows 1 and 2 keep all three. The
    // count texts go from every row.
    setRows(0, 0, 1);
    m_form->PaintRows(false);

    QVERIFY(m_form->Label7->isHidden());
    QVERIFY(m_form->Label8->isHidden());
    const QImage picture = m_form->Canvas->snapshot();
    for (int row = 1; row <= 3; ++row) {
        QVERIFY(allGreen(picture.copy(50, rowTop(row), 50, 16)));
        const Lefts kept = row == 3 ? Lefts{134, 144} : chipsFrom124(3);
        QCOMPARE(chipLefts(picture, rowTop(row)), kept);
    }
}

void TestBoard::clearBoardEmptiesTheBoardAndKeepsRows()
{
    setRows(4, 5, 6);
    m_form->P1->show();
    m_form->P2->show();
    m_form->P3->show();
    m_form->PaintRows(true);
    BoardCanvas &canvas = *m_form->Canvas;
    // These texts lie at row 3's height and in the two lines below it, outside what the counts
    // alone would erase to the left of the chips or in the rows above.
    canvas.textOut(150, 128, "ВЫ ПРОИГРАЛИ");
    canvas.textOut(50, 152, "Ваш ход");
    canvas.textOut(50, 176, "В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ");

    m_form->ClearBoard();

    QVERIFY(m_form->P1->isHidden());
    QVERIFY(m_form->P2->isHidden());
    QVERIFY(m_form->P3->isHidden());
    QVERIFY(m_form->Label7->isHidden());
    QVERIFY(m_form->Label8->isHidden());
    const QImage picture = canvas.snapshot();
    // From 4 pixels above row 1 (80 - 4 = 76) down to 200, which takes in all three rows and the
    // lines at 152 and 176.
    QVERIFY(allGreen(picture.copy(40, 76, picture.width() - 40, 200 - 76)));
    QCOMPARE(m_form->State.Rows[1], 4);
    QCOMPARE(m_form->State.Rows[2], 5);
    QCOMPARE(m_form->State.Rows[3], 6);
}

void TestBoard::hugeRowsStopAtTheEdge_data()
{
    QTest::addColumn<int>("canvasWidth");
    QTest::addColumn<int>("touchedChips");

    // Chip 56 starts at 124 + 10 * 55 = 674 and ends before 682, inside 683; the next would start
    // at 684.
    QTest::newRow("designed width, 56 whole chips") << 683 << 56;
    // Chip 58 starts at 694 and would reach 702, so only its first 6 pixels fit in 700.
    QTest::newRow("the last chip cut by the edge") << 700 << 58;
}

void TestBoard::hugeRowsStopAtTheEdge()
{
    QFETCH(int, canvasWidth);
    QFETCH(int, touchedChips);

    BoardCanvas &canvas = *m_form->Canvas;
    const int grow = canvasWidth - canvas.width();
    // The window is only ever widened here; the target must not be narrower than the canvas
    // already is.
    QVERIFY(grow >= 0);
    m_form->resize(m_form->width() + grow, m_form->height());
    // The new size arrives through the event loop, hence the waiting comparison.
    QTRY_COMPARE(canvas.width(), canvasWidth);
    const int width = canvas.surfaceSize().width();
    QCOMPARE(width, canvasWidth);

    // Drawing every chip would take over two billion steps, and 124 + 10 * chip would overflow an
    // int long before the last one, so painting has to stop by the canvas width.
    setRows(INT_MAX, INT_MAX, INT_MAX);
    m_form->PaintRows(true);

    // The same rows drawn chip by chip until well past the edge.
    BoardCanvas expected;
    expected.resize(canvas.surfaceSize());
    expected.setCanvasFont(canvas.canvasFont());
    for (int row = 1; row <= 3; ++row) {
        expected.textOut(50, rowTop(row), "2147483647  ");
        for (int left = 124; left < width + 100; left += 10) {
            expected.setBrushColor(kNavy);
            expected.setPenColor(kNavy);
            expected.rectangle(left, rowTop(row), left + 8, rowTop(row) + 8);
            expected.setBrushColor(kGreen);
        }
    }
    const QRect rows(0, 76, width, 64);
    QCOMPARE(canvas.snapshot().copy(rows), expected.snapshot().copy(rows));
    // Also checks the number by itself, so that the reference drawing is not the only witness.
    QCOMPARE(chipLefts(canvas.snapshot(), rowTop(2)).size(), touchedChips);

    m_form->PaintRows(false);
    QVERIFY(allGreen(canvas.snapshot().copy(rows.adjusted(40, 0, 0, 0))));
}

void TestBoard::pictureSurvivesHideShowAndResize()
{
    setRows(4, 5, 6);
    m_form->PaintRows(true);
    BoardCanvas &canvas = *m_form->Canvas;
    const QImage drawn = canvas.snapshot();
    const QRect chips(124, 80, 100, 56); // no control lies over it

    m_form->hide();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The snapshot shows the kept picture, while grab renders the widget as it would appear on
    // screen; both have to survive.
    QCOMPARE(canvas.snapshot(), drawn);
    QCOMPARE(canvas.grab(chips).toImage().convertToFormat(QImage::Format_RGB32), drawn.copy(chips));

    const QSize designed = m_form->size();
    const int designedWidth = canvas.width();
    m_form->resize(300, 200);
    // Waits until the canvas has really become narrower, otherwise growing back would prove
    // nothing about the part that was cut off.
    QTRY_VERIFY(canvas.width() < designedWidth);
    m_form->resize(designed);
    QTRY_COMPARE(m_form->size(), designed);
    QCOMPARE(canvas.snapshot(), drawn);
    QCOMPARE(canvas.grab(chips).toImage().convertToFormat(QImage::Format_RGB32), drawn.copy(chips));
}

void TestBoard::textInTheDesignsWindowTextColour()
{
    // A desktop whose window text is not black: the window keeps the
    // design's clWindowText, black, on which its fixed colours were chosen.
    const QColor desktopText(128, 0, 128);
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::WindowText, desktopText);
    // Set before the form is built, so that the window meets this palette from its creation.
    QApplication::setPalette(palette);
    // Puts the application palette back even when a failing check returns early. Declared before
    // the form, it runs after the form is gone.
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{original};

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window's other clWindowText captions, such as "Закрыть".
    QCOMPARE(form.Button2->palette().color(QPalette::Active, QPalette::ButtonText),
             QColor(Qt::black));

    form.State.Rows[1] = 8;
    form.PaintRows(true);
    QSet<QRgb> colours;
    // Takes in the count only: it ends at x 99, well short of the navy chips at 124.
    const QImage count = form.Canvas->snapshot().copy(50, rowTop(1), 50, 13);
    for (int y = 0; y < count.height(); ++y)
        for (int x = 0; x < count.width(); ++x)
            colours.insert(count.pixel(x, y));
    // Smoothed glyph edges may add blended colours, so the set is asked for pure black and for the
    // absence of the desktop colour, not for an exact content.
    QVERIFY(colours.contains(qRgb(0, 0, 0)));
    QVERIFY(!colours.contains(desktopText.rgb()));
}

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
