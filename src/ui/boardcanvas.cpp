#include "ui/boardcanvas.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QSize deviceSize(const QSize &logical, qreal ratio)
{
    return {static_cast<int>(std::ceil(logical.width() * ratio)),
            static_cast<int>(std::ceil(logical.height() * ratio))};
}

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
    endPainter();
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

    endPainter();
    QImage grown(deviceSize(wanted, ratio), QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio);
    grown.fill(kBackground);
    if (!m_image.isNull()) {
        // Both images carry their ratio, so a change of screen density scales
        // the old picture to the same logical place.
        QPainter painter(&grown);
        painter.drawImage(QPointF(0, 0), m_image);
    }
    m_image = std::move(grown);
    m_logicalSize = wanted;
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

QPainter *BoardCanvas::beginStep()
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
    if (m_logicalSize.isEmpty())
        return nullptr;
    // Opening a painter costs more than a chip: the steps of a handler share
    // one.
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    return &m_painter;
}

void BoardCanvas::endSteps()
{
    m_drawing = false;
    endPainter();
    // One rectangle for the whole handler: asking for each step's would make
    // the repaint manager merge hundreds of them and the repaint walk them.
    update(std::exchange(m_dirty, QRect()));
    if (m_text.revision() != m_toldRevision) {
        m_toldRevision = m_text.revision();
        emit textChanged();
    }
}

void BoardCanvas::endPainter() const
{
    if (m_painter.isActive())
        m_painter.end();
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

void BoardCanvas::fill(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = m_image.devicePixelRatio();
    const int scale = static_cast<int>(ratio);
    if (scale != ratio || color.alpha() != 255) {
        painter.fillRect(rect, color);
        return;
    }
    // At a whole number of device pixels per pixel an opaque fill has the
    // exact edges the painter gives it. Written here it spares the painter's
    // set-up, which costs more than the pixels of a chip, and a handler fills
    // hundreds of chips. The painter opened on the image has detached it, so
    // its rows are the painter's own.
    const QRgb pixel = color.rgba();
    uchar *const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const int width = rect.width() * scale;
    for (int y = rect.top() * scale, end = (rect.bottom() + 1) * scale; y < end; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(bits + y * stride) + rect.left() * scale, width,
                    pixel);
}

void BoardCanvas::textOut(int x, int y, const QString &text)
{
    QPainter *painter = beginStep();
    if (!painter)
        return;
    const QRect cell = clipped(x, y, x + static_cast<long long>(textWidth(text)),
                               static_cast<long long>(y) + kLineHeight);
    if (cell.isEmpty())
        return;
    touched(cell);
    m_text.write(cell, text);

    painter->setFont(m_font);
    painter->fillRect(cell, m_brush);
    painter->setClipRect(cell);
    painter->setPen(textColor());
    painter->drawText(QPoint(x, y + painter->fontMetrics().ascent()), text);
    // The painter stays open for the next step, which must not be cut here.
    painter->setClipping(false);
}

int BoardCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

void BoardCanvas::fillRect(int left, int top, int right, int bottom)
{
    QPainter *painter = beginStep();
    if (!painter)
        return;
    const QRect rect = clipped(left, top, right, bottom);
    if (rect.isEmpty())
        return;
    fill(*painter, rect, m_brush);
    touched(rect);
    m_text.cover(rect);
}

void BoardCanvas::rectangle(int left, int top, int right, int bottom)
{
    QPainter *painter = beginStep();
    if (!painter)
        return;
    // A one-pixel pen inside the rectangle, the brush within it: the outline
    // is the rectangle itself, the inside one pixel smaller on every side.
    const QRect outline = clipped(left, top, right, bottom);
    if (outline.isEmpty())
        return;
    fill(*painter, outline, m_pen);
    // A chip has pen and brush alike: its outline's fill is its inside too.
    if (m_brush != m_pen || m_pen.alpha() != 255)
        fill(*painter, clipped(left + 1LL, top + 1LL, right - 1LL, bottom - 1LL), m_brush);
    touched(outline);
    m_text.cover(outline);
}

QImage BoardCanvas::snapshot() const
{
    // The copy returned may share the image's pixels, which the next step
    // must not write into.
    endPainter();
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

void BoardCanvas::paintEvent(QPaintEvent *event)
{
    endPainter();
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
