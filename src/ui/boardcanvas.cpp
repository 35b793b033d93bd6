#include "ui/boardcanvas.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

BoardCanvas::BoardCanvas(QWidget *parent) : QWidget(parent), m_brush(kBackground), m_pen(Qt::black)
{
    m_font = QFont("MS Sans Serif");
    m_font.setPixelSize(11);
    m_font.setBold(true);
    // Every repaint draws the whole exposed rectangle, and a resize needs
    // only the uncovered part.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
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
    if (!m_drawing) {
        m_drawing = true;
        QMetaObject::invokeMethod(this, &BoardCanvas::endSteps, Qt::QueuedConnection);
    }
    m_logicalSize = m_logicalSize.expandedTo(size());
    return !m_logicalSize.isEmpty();
}

void BoardCanvas::endSteps()
{
    m_drawing = false;
    // One rectangle for the whole handler: asking for each step's would make
    // the repaint manager merge hundreds of them and the repaint walk them.
    update(std::exchange(m_dirty, QRect()));
    if (m_model.revision() == m_toldRevision)
        return;
    m_toldRevision = m_model.revision();
    BoardModel::Reading now = m_model.reading();
    if (now == m_told)
        return;
    const BoardModel::Reading before = std::exchange(m_told, std::move(now));
    emit changed(before, m_told);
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

void BoardCanvas::textOut(int x, int y, const QString &text)
{
    if (!beginStep())
        return;
    const QRect cell = clipped(x, y, x + static_cast<long long>(textWidth(text)),
                               static_cast<long long>(y) + kLineHeight);
    if (cell.isEmpty())
        return;
    touched(cell);
    m_model.write(cell, text, {m_font, textColor(), m_brush}, QPoint(x, y));
}

int BoardCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

void BoardCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (!beginStep())
        return;
    const QRect rect = clipped(left, top, right, bottom);
    touched(rect);
    m_model.fill(rect, m_brush);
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
    touched(outline);
    m_model.fill(outline, m_pen);
    // A chip has pen and brush alike: its outline's fill is its inside too.
    if (m_brush != m_pen || m_pen.alpha() != 255)
        m_model.fill(clipped(left + 1LL, top + 1LL, right - 1LL, bottom - 1LL), m_brush);
}

void BoardCanvas::setChosenRow(int row)
{
    beginStep();
    m_model.setChosenRow(row);
}

QImage BoardCanvas::snapshot() const
{
    QImage picture(surfaceSize(), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    m_model.paint(painter, QRegion(picture.rect()));
    return picture;
}

void BoardCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_model.paint(painter, event->region());
}

void BoardCanvas::resizeEvent(QResizeEvent *event)
{
    m_logicalSize = m_logicalSize.expandedTo(size());
    QWidget::resizeEvent(event);
}
