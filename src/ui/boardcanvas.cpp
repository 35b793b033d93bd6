#include "ui/boardcanvas.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // The image is made at the first step or showing: a widget not yet placed
    // reports a provisional size, and the surface never shrinks.
}

void BoardCanvas::ensureSurface()
{
    const qreal ratio = devicePixelRatioF();
    const QSize wanted = m_logicalSize.expandedTo(size());
    if (wanted.isEmpty()) {
        m_logicalSize = wanted;
        return;
    }
    if (!m_image.isNull() && wanted == m_logicalSize && m_image.devicePixelRatio() == ratio)
        return;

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

void BoardCanvas::fill(const QRect &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    QPainter painter(&m_image);
    painter.fillRect(rect, color);
}

void BoardCanvas::textOut(int x, int y, const QString &text)
{
    ensureSurface();
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    painter.setFont(m_font);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect cell = clipped(x, y, x + static_cast<long long>(textWidth(text)),
                               static_cast<long long>(y) + kLineHeight);
    if (cell.isEmpty())
        return;
    painter.fillRect(cell, m_brush);
    painter.setClipRect(cell);
    painter.setPen(kTextColor);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    update(cell);
}

int BoardCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

void BoardCanvas::fillRect(int left, int top, int right, int bottom)
{
    ensureSurface();
    const QRect rect = clipped(left, top, right, bottom);
    fill(rect, m_brush);
    update(rect);
}

void BoardCanvas::rectangle(int left, int top, int right, int bottom)
{
    ensureSurface();
    // A one-pixel pen inside the rectangle, the brush within it: the outline
    // is the rectangle itself, the inside one pixel smaller on every side.
    const QRect outline = clipped(left, top, right, bottom);
    fill(outline, m_pen);
    fill(clipped(left + 1LL, top + 1LL, right - 1LL, bottom - 1LL), m_brush);
    update(outline);
}

QImage BoardCanvas::snapshot() const
{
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
    ensureSurface();
    if (m_image.isNull())
        return;
    const qreal ratio = m_image.devicePixelRatio();
    QPainter painter(this);
    for (const QRect &rect : event->region()) {
        const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                            rect.height() * ratio);
        painter.drawImage(QRectF(rect), m_image, source);
    }
}

void BoardCanvas::resizeEvent(QResizeEvent *event)
{
    ensureSurface();
    QWidget::resizeEvent(event);
}
