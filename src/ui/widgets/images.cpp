/*
 * Draws the window's pictures in code and wraps them as icons. The small fixed pictures are
 * painter functions that draw() runs on a transparent image; the program's icon is laid out afresh
 * for the size asked. Two icon engines connect these to QIcon: one calls a maker function at the
 * first request and passes requests on to the icon it got, the other paints the program's icon for
 * each request. The painters share only the colour and grid constants, so the pictures may be
 * asked for in any order.
 */
#include "ui/widgets/images.h"

#include "ui/widgets/widgets.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Colours of the classic sixteen-colour palette.
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kGreen(kBoardGreen);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(128, 0, 0);
const QColor kBlue(0, 0, 255);

// The program's icon on a 256-unit grid: the field's inset, the green border
// inside it around the chips, a chip's side, the gap between chips. Each size
// is laid out on whole pixels rather than scaled, so that small icons stay
// sharp.
constexpr int kIconGrid = 256;
constexpr int kIconMargin = 16;
constexpr int kIconBorder = 24;
constexpr int kIconChip = 48;
constexpr int kIconGap = 16;

// Rounds to the nearest pixel by adding half the grid before dividing: 16 units at size 24 give
// (384 + 128) / 256 = 2. The result is kept at the given least or more, so a gap or margin does
// not vanish at tiny sizes.
int iconScaled(int units, int size, int least)
{
    return std::max(least, (units * size + kIconGrid / 2) / kIconGrid);
}

QPixmap draw(int size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    // The painter has to let go of the image before the pixmap is made from it.
    painter.end();
    return QPixmap::fromImage(image);
}

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void runningFigure(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(QPointF(10.5, 2.5), 1.9, 1.9);
    p.setPen(roundPen(kNavy, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(9.6, 5.0), QPointF(7.6, 9.2));                 // body
    p.drawPolyline(QPolygonF{{9.0, 5.8}, {6.4, 6.6}, {4.6, 5.2}});    // back arm
    p.drawPolyline(QPolygonF{{9.0, 5.8}, {11.2, 7.6}, {13.4, 6.4}});  // front arm
    p.drawPolyline(QPolygonF{{7.6, 9.2}, {10.2, 11.0}, {9.6, 14.4}}); // front leg
    p.drawPolyline(QPolygonF{{7.6, 9.2}, {5.8, 12.0}, {2.4, 12.6}});  // back leg
}

void windowWithCheck(QPainter &p)
{
    p.fillRect(1, 2, 14, 12, kBlack);
    // Lies one pixel inside the black rectangle, whose rim stays visible as the frame.
    p.fillRect(2, 3, 12, 10, kWhite);
    p.fillRect(2, 3, 12, 2, kNavy);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(kGreen, 2.0));
    p.drawPolyline(QPolygonF{{4.5, 8.8}, {6.8, 11.0}, {11.5, 6.5}});
}

void pocketCalculator(QPainter &p)
{
    p.fillRect(2, 0, 12, 16, kBlack);
    p.fillRect(3, 1, 10, 14, kGrey);
    p.fillRect(4, 2, 8, 3, QColor(192, 220, 192));
    // Keys of 2 x 2 pixels at a pitch of 3: x is 4, 7, 10 and y is 7, 10, 13.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            p.fillRect(4 + 3 * column, 7 + 3 * row, 2, 2, column == 2 && row == 2 ? kRed : kWhite);
    }
}

void pencilOnSheet(QPainter &p)
{
    p.fillRect(1, 1, 11, 14, kGrey);
    p.fillRect(2, 2, 9, 12, kWhite);
    for (int y : {4, 6, 8, 10, 12})
        p.fillRect(3, y, 7, 1, QColor(166, 202, 240));
    p.setRenderHint(QPainter::Antialiasing);
    // The pencil lies across the sheet, its point at the lower left.
    const QPointF tip(6.0, 14.0);
    QPainterPath body;
    body.moveTo(8.2, 10.2);
    body.lineTo(13.2, 3.8);
    body.lineTo(15.2, 5.8);
    body.lineTo(10.2, 12.2);
    body.closeSubpath();
    p.setPen(QPen(kBlack, 0.8));
    p.setBrush(kYellow);
    p.drawPath(body);
    QPainterPath wood;
    wood.moveTo(tip);
    wood.lineTo(8.2, 10.2);
    wood.lineTo(10.2, 12.2);
    wood.closeSubpath();
    p.setBrush(QColor(255, 220, 160));
    p.drawPath(wood);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlack);
    p.drawEllipse(tip, 0.9, 0.9);
}

void pageOfText(QPainter &p)
{
    // Without antialiasing the one-pixel outline and the fold stay sharp on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon page{QPoint(2, 0), QPoint(10, 0), QPoint(14, 4), QPoint(14, 15), QPoint(2, 15)};
    p.setPen(kGrey);
    p.setBrush(kWhite);
    p.drawPolygon(page);
    p.setBrush(kSilver);
    p.drawPolygon(QPolygon{QPoint(10, 0), QPoint(10, 4), QPoint(14, 4)});
    p.setPen(Qt::NoPen);
    // The first line is drawn one pixel shorter than its entry, so the lengths come out as 4, 8,
    // 7, 8 and 5.
    const int lengths[] = {5, 8, 7, 8, 5};
    for (int i = 0; i < 5; ++i)
        p.fillRect(4, 4 + 2 * i, lengths[i] - (i == 0 ? 1 : 0), 1, i == 0 ? kBlue : kBlack);
}

void checkMark(QPainter &p, const QColor &color, QPointF offset)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(color, 2.4));
    p.drawPolyline(QPolygonF{QPointF(2.5, 8.5) + offset, QPointF(6.0, 12.0) + offset,
                             QPointF(13.5, 3.5) + offset});
}

// Makes its icon at the first use and hands everything on to it.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The copy takes the made icon along; if none was made yet, it runs its own copy of the
    // function at its first use.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    bool isNull() override { return false; }

private:
    QIcon &icon()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    // Must hold a function: an empty one throws at the first use, not when the icon is built.
    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

// Paints the program's icon at whatever size is asked, so that the window's
// icon is the installed one at every size.
class ApplicationIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, applicationIconImage(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(applicationIconImage(std::min(size.width(), size.height())));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The picture is square, so the shorter side decides: 40 x 22 gives 22 x 22.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    // The sizes a window manager is offered; larger ones the desktop takes
    // from the installed icons, which are the same pictures.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QIconEngine *clone() const override { return new ApplicationIconEngine; }
    QString key() const override { return QStringLiteral("ApplicationIconEngine"); }
    bool isNull() override { return false; }
};

} // namespace

QPixmap toolbarImage(int index)
{
    using Paint = void (*)(QPainter &);
    // The order gives the pictures their indexes. A count raised without a new entry would leave a
    // null function at the end.
    static constexpr Paint kPictures[kToolbarImageCount] = {
        runningFigure, windowWithCheck, pocketCalculator, pencilOnSheet, pageOfText,
    };
    if (index < 0 || index >= kToolbarImageCount)
        return {};
    return draw(16, kPictures[index]);
}

// Worked out for size 16: margin 1, field 14, gap 1, and room 14 - 2 - 2 = 10 for three chips, so
// a chip is 3 wide and a step 4. The block is 3 * 3 + 2 = 11 wide and starts at (16 - 11) / 2 = 2.
// The rows are indented by 4, 2 and 0.
QImage applicationIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A painter cannot open an image without pixels, so the empty image goes back as it is.
    if (size < 1)
        return image;
    QPainter painter(&image);

    const int margin = iconScaled(kIconMargin, size, 1);
    const int field = size - 2 * margin;
    const qreal radius = field / 7.0;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    painter.drawRoundedRect(QRectF(margin, margin, field, field), radius, radius);

    // Chips filled on whole pixels, so even the 16-pixel icon shows six
    // separate squares. Rounding may not make the chips outgrow the field:
    // at 24 pixels they would touch its edge.
    const int gap = iconScaled(kIconGap, size, 1);
    const int room = field - 2 * std::max(1, kIconBorder * size / kIconGrid) - 2 * gap;
    // At size 24 the scaled chip is 5 but room is 12, so the chip becomes 4.
    const int chip = std::min(iconScaled(kIconChip, size, 2), room / 3);
    const int step = chip + gap;
    const int block = 3 * chip + 2 * gap;
    const int left = (size - block) / 2;
    const int top = (size - block) / 2;
    for (int row = 0; row < 3; ++row) {
        // Each missing chip shifts the row by half a step, rounded up, which centres it over the
        // row below.
        const int indent = ((2 - row) * step + 1) / 2;
        for (int i = 0; i <= row; ++i)
            painter.fillRect(QRect(left + indent + i * step, top + row * step, chip, chip), kNavy);
    }
    painter.end();
    return image;
}

QIcon windowIconImage()
{
    return QIcon(new ApplicationIconEngine);
}

QSize okGlyphSize()
{
    return {16, 16};
}

QIcon okGlyph()
{
    return deferredIcon([] {
        QIcon icon;
        icon.addPixmap(draw(16, [](QPainter &p) { checkMark(p, kGreen, {}); }), QIcon::Normal);
        // Disabled: the mark embossed in grey, as disabled pictures used to look.
        icon.addPixmap(draw(16,
                            [](QPainter &p) {
                                // White goes first, one pixel down and right, and the grey mark
                                // then covers part of it; the other way round the highlight would
                                // lie on top.
                                checkMark(p, kWhite, {1, 1});
                                checkMark(p, kGrey, {});
                            }),
                       QIcon::Disabled);
        return icon;
    });
}

// The function is kept until the icon is used, so what it refers to must still exist then.
QIcon deferredIcon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIconEngine(std::move(make)));
}
