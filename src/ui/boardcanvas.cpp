#include "ui/boardcanvas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QSize deviceSize(const QSize &logical, qreal ratio)
{
    return {static_cast<int>(std::ceil(logical.width() * ratio)),
            static_cast<int>(std::ceil(logical.height() * ratio))};
}

// Enough for the counts and messages of a few moves; past it the caches start
// anew rather than grow with a long game.
constexpr qsizetype kCachedTexts = 64;

} // namespace

BoardCanvas::BoardCanvas(QWidget *parent) : QWidget(parent), m_brush(kBackground), m_pen(Qt::black)
{
    m_font = QFont("MS Sans Serif");
    m_font.setPixelSize(11);
    m_font.setBold(true);
    // Every repaint copies the image over the exposed rectangle, and a resize
    // needs only the uncovered part.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    // The image is made at the first drawing step: a widget not yet placed
    // reports a provisional size, and the surface never shrinks.
}

BoardCanvas::~BoardCanvas()
{
    releaseImage();
}

void BoardCanvas::ensureSurface(qreal ratio)
{
    const QSize wanted = m_logicalSize.expandedTo(size());
    // Until a step draws, the surface is all background: its size is all it
    // keeps, and the window's first frame costs no image of its own.
    if (wanted.isEmpty() || (m_image.isNull() && !m_drawing)) {
        m_logicalSize = wanted;
        return;
    }
    if (!m_image.isNull() && wanted == m_logicalSize && m_image.devicePixelRatio() == ratio)
        return;

    releaseImage();
    QImage grown(deviceSize(wanted, ratio), QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio);
    grown.fill(kBackground);
    if (!m_image.isNull()) {
        // Both images carry their ratio, so a change of screen density scales
        // the old picture to the same logical place.
        QPainter painter(&grown);
        painter.drawImage(QPointF(0, 0), m_image);
    }
    if (m_image.isNull() || m_image.devicePixelRatio() != ratio)
        m_cells.clear();
    m_image = std::move(grown);
    m_logicalSize = wanted;
    const int whole = static_cast<int>(ratio);
    m_scale = whole == ratio ? whole : 0;
}

QRect BoardCanvas::clipped(long long left, long long top, long long right, long long bottom) const
{
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    right = std::min<long long>(right, m_logicalSize.width());
    bottom = std::min<long long>(bottom, m_logicalSize.height());
    if (left >= right || top >= bottom)
        return {};
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

bool BoardCanvas::beginStep()
{
    // The first step of a handler asks the screen's density, which costs more
    // than a chip, and arranges the repaint; the density changes only through
    // an event, so the later steps follow only the widget's size.
    const bool first = !m_drawing;
    if (first) {
        m_drawing = true;
        QMetaObject::invokeMethod(this, &BoardCanvas::endSteps, Qt::QueuedConnection);
    }
    if (first || m_logicalSize.expandedTo(size()) != m_logicalSize)
        ensureSurface(devicePixelRatioF());
    return !m_logicalSize.isEmpty();
}

void BoardCanvas::endSteps()
{
    m_drawing = false;
    releaseImage();
    // One rectangle for the whole handler: asking for each step's would make
    // the repaint manager merge hundreds of them and the repaint walk them.
    update(std::exchange(m_dirty, QRect()));
    if (m_text.revision() != m_toldRevision) {
        m_toldRevision = m_text.revision();
        emit textChanged();
    }
}

uchar *BoardCanvas::pixelRow(int deviceY)
{
    if (!m_pixels) {
        m_pixels = m_image.bits(); // detaches from a snapshot still held
        m_stride = m_image.bytesPerLine();
    }
    return m_pixels + deviceY * m_stride;
}

QPainter &BoardCanvas::imagePainter()
{
    // The painter and the pixels written in place write into one buffer:
    // either detaches a shared image when taken, and nothing shares it again
    // before releaseImage().
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    return m_painter;
}

void BoardCanvas::releaseImage() const
{
    if (m_painter.isActive())
        m_painter.end();
    m_pixels = nullptr;
}

void BoardCanvas::touched(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    if (m_dirty.isEmpty()) {
        m_dirty = rect;
        return;
    }
    m_dirty.setCoords(std::min(m_dirty.left(), rect.left()), std::min(m_dirty.top(), rect.top()),
                      std::max(m_dirty.right(), rect.right()),
                      std::max(m_dirty.bottom(), rect.bottom()));
}

void BoardCanvas::fill(const QRect &rect, const QColor &color, QRgb pixel)
{
    if (rect.isEmpty())
        return;
    if (m_scale == 0 || qAlpha(pixel) != 255) {
        imagePainter().fillRect(rect, color);
        return;
    }
    // At a whole number of device pixels per pixel an opaque fill has exact
    // edges, as the painter draws it, and writing it here spares the
    // painter's set-up, which costs more than the pixels of a chip.
    const int width = rect.width() * m_scale;
    const int rows = rect.height() * m_scale;
    uchar *const first = pixelRow(rect.top() * m_scale) + sizeof(QRgb) * rect.left() * m_scale;
    QRgb *pixels = reinterpret_cast<QRgb *>(first);
    int x = 0;
    // Four at a time, which the compiler makes one wide store.
    for (; x + 4 <= width; x += 4) {
        pixels[x] = pixel;
        pixels[x + 1] = pixel;
        pixels[x + 2] = pixel;
        pixels[x + 3] = pixel;
    }
    for (; x < width; ++x)
        pixels[x] = pixel;
    for (int row = 1; row < rows; ++row)
        std::memcpy(first + row * m_stride, first, sizeof(QRgb) * width);
}

const QImage &BoardCanvas::textCell(const QString &text, int width)
{
    const std::pair<QRgb, QString> key(m_brush.rgba(), text);
    if (const auto found = m_cells.constFind(key); found != m_cells.cend())
        return *found;
    if (m_cells.size() >= kCachedTexts)
        m_cells.clear();
    QImage cell(width * m_scale, kLineHeight * m_scale, QImage::Format_RGB32);
    cell.setDevicePixelRatio(m_scale);
    {
        QPainter painter(&cell);
        painter.setFont(m_font);
        painter.fillRect(QRect(0, 0, width, kLineHeight), m_brush);
        painter.setPen(textColor());
        painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    }
    return *m_cells.insert(key, std::move(cell));
}

void BoardCanvas::textOut(int x, int y, const QString &text)
{
    if (!beginStep())
        return;
    const int width = textWidth(text);
    const QRect cell =
        clipped(x, y, x + static_cast<long long>(width), static_cast<long long>(y) + kLineHeight);
    if (cell.isEmpty())
        return;
    touched(cell);
    m_text.write(cell, text);

    if (m_scale != 0 && m_brush.alpha() == 255) {
        // The cell covers what lay under it, and moving text by whole device
        // pixels moves its pixels unchanged: the cell drawn once before is
        // the cell here. Cut to the surface, it is cut as the painter clips.
        const QImage &drawn = textCell(text, width);
        const int fromX = static_cast<int>(cell.left() - static_cast<long long>(x)) * m_scale;
        const int fromY = static_cast<int>(cell.top() - static_cast<long long>(y)) * m_scale;
        const int left = cell.left() * m_scale;
        const int top = cell.top() * m_scale;
        const qsizetype bytes = sizeof(QRgb) * cell.width() * m_scale;
        for (int row = 0, rows = cell.height() * m_scale; row < rows; ++row)
            std::memcpy(pixelRow(top + row) + sizeof(QRgb) * left,
                        drawn.constScanLine(fromY + row) + sizeof(QRgb) * fromX, bytes);
        return;
    }

    QPainter &painter = imagePainter();
    painter.setFont(m_font);
    const int ascent = painter.fontMetrics().ascent();
    painter.fillRect(cell, m_brush);
    painter.setClipRect(cell);
    painter.setPen(textColor());
    painter.drawText(QPoint(x, y + ascent), text);
    // The painter stays open for the next step, which must not be cut here.
    painter.setClipping(false);
}

int BoardCanvas::textWidth(const QString &text) const
{
    if (const auto found = m_widths.constFind(text); found != m_widths.cend())
        return *found;
    if (m_widths.size() >= kCachedTexts)
        m_widths.clear();
    const int width = QFontMetrics(m_font).horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

void BoardCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (!beginStep())
        return;
    const QRect rect = clipped(left, top, right, bottom);
    fill(rect, m_brush, m_brush.rgba());
    touched(rect);
    m_text.cover(rect);
}

void BoardCanvas::rectangle(int left, int top, int right, int bottom)
{
    if (!beginStep())
        return;
    // A one-pixel pen inside the rectangle, the brush within it: the outline
    // is the rectangle itself, the inside one pixel smaller on every side.
    const QRect outline = clipped(left, top, right, bottom);
    if (outline.isEmpty())
        return;
    const QRgb pen = m_pen.rgba();
    const QRgb brush = m_brush.rgba();
    fill(outline, m_pen, pen);
    // A chip has pen and brush alike: written in place, the outline's fill
    // already holds the inside's pixels.
    if (m_scale == 0 || brush != pen || qAlpha(pen) != 255)
        fill(clipped(left + 1LL, top + 1LL, right - 1LL, bottom - 1LL), m_brush, brush);
    touched(outline);
    m_text.cover(outline);
}

QImage BoardCanvas::snapshot() const
{
    // The copy returned may share the image's pixels, which the next step
    // must not write into.
    releaseImage();
    QImage picture(surfaceSize(), QImage::Format_RGB32);
    picture.fill(kBackground);
    if (!m_image.isNull()) {
        if (m_image.devicePixelRatio() == 1.0 && m_image.size() == picture.size())
            return m_image;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_logicalSize)), m_image);
    }
    return picture;
}

void BoardCanvas::changeEvent(QEvent *event)
{
    // The text cells were drawn in the colour of the palette before.
    if (event->type() == QEvent::PaletteChange)
        m_cells.clear();
    QWidget::changeEvent(event);
}

void BoardCanvas::paintEvent(QPaintEvent *event)
{
    releaseImage();
    ensureSurface(devicePixelRatioF());
    QPainter painter(this);
    if (m_image.isNull()) {
        for (const QRect &rect : event->region())
            painter.fillRect(rect, kBackground);
        return;
    }
    const qreal ratio = m_image.devicePixelRatio();
    for (const QRect &rect : event->region()) {
        const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                            rect.height() * ratio);
        painter.drawImage(QRectF(rect), m_image, source);
    }
}

void BoardCanvas::resizeEvent(QResizeEvent *event)
{
    ensureSurface(devicePixelRatioF());
    QWidget::resizeEvent(event);
}
