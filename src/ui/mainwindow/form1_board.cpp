#include "ui/mainwindow/form1.h"

#include "core/conversions.h"
#include "ui/board/boardcanvas.h"
#include "ui/board/boardgeometry.h"
#include "ui/widgets/widgets.h"

#include <algorithm>
#include <cstdint>

using namespace zufra::board;

namespace {

// How many chips of a row can touch a surface this wide. From the first chip
// that lies wholly beyond the right edge on, every chip would be cut away, so
// a huge count costs no more than a row that fills the width.
int reachableChips(std::int32_t count, int surfaceWidth)
{
    const std::int64_t reach =
        (std::int64_t{surfaceWidth} - kChipLeft + kChipPitch - 1) / kChipPitch;
    return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, reach)));
}

// The count as drawn: two blanks after it cover the tail of a longer count.
QString countText(std::int32_t count)
{
    return QString::fromStdString(zufra::IntToStr(count) + "  ");
}

// What drawing and erasing do to the labels, a row's count and its chips.
struct RowsMode {
    bool labelsVisible;
    void (*countStep)(BoardCanvas &canvas, int top, std::int32_t count);
    ColorName chipColor;
    void (BoardCanvas::*chipStep)(int left, int top, int right, int bottom);
};

const RowsMode kErase{
    false,
    [](BoardCanvas &canvas, int top, std::int32_t count) {
        // A count too long for its cell would leave its tail standing.
        const int right = std::max(kCountRight, kCountLeft + canvas.textWidth(countText(count)));
        canvas.fillRect(kCountLeft, top, right, top + kCountHeight);
    },
    ColorName::clGreen,
    &BoardCanvas::fillRect,
};

const RowsMode kDraw{
    true,
    [](BoardCanvas &canvas, int top, std::int32_t count) {
        canvas.textOut(kCountLeft, top, countText(count));
    },
    ColorName::clNavy,
    &BoardCanvas::rectangle,
};

} // namespace

void TForm1::PaintRows(bool Visible)
{
    const zufra::RowCounts rows = State.Rows;
    const RowsMode &mode = Visible ? kDraw : kErase;
    const QColor background = colorOf(ColorName::clGreen);
    const QColor chipColor = colorOf(mode.chipColor);

    Label7->setVisible(mode.labelsVisible);
    Label8->setVisible(mode.labelsVisible);
    for (int row = 1; row <= 3; ++row) {
        const int top = rowTop(row);
        mode.countStep(*Canvas, top, rows[row]);
        const int chips = reachableChips(rows[row], Canvas->surfaceSize().width());
        for (int chip = 0; chip < chips; ++chip) {
            const int left = kChipLeft + kChipPitch * chip;
            Canvas->setBrushColor(chipColor);
            Canvas->setPenColor(chipColor);
            (Canvas->*mode.chipStep)(left, top, left + kChipSize, top + kChipSize);
            Canvas->setBrushColor(background);
        }
    }
}

void TForm1::ClearBoard()
{
    const zufra::BoardRect area = kMessageAreaClear;
    Canvas->fillRect(area.left, area.top, area.right, area.bottom);
    P1->hide();
    P2->hide();
    P3->hide();
    PaintRows(false);
}
