#include "ui/boardmodel.h"

#include <QPainter>

#include <algorithm>

namespace {

// QRect::intersects, inline: a handler's steps ask it thousands of times.
bool meets(const QRect &a, const QRect &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

bool readable(const BoardModel::Item &item)
{
    return item.isText() && item.whole() && !item.text.trimmed().isEmpty();
}

// Takes cut from the disjoint rects, leaving up to four pieces of each rect
// it meets; true when it met any.
bool subtract(std::vector<QRect> &rects, const QRect &cut)
{
    bool met = false;
    for (std::size_t i = 0; i < rects.size();) {
        const QRect rect = rects[i];
        if (!meets(rect, cut)) {
            ++i;
            continue;
        }
        met = true;
        const QRect inside = rect & cut;
        const QRect pieces[] = {
            QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right(), inside.top() - 1)),
            QRect(QPoint(rect.left(), inside.bottom() + 1), QPoint(rect.right(), rect.bottom())),
            QRect(QPoint(rect.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom())),
            QRect(QPoint(inside.right() + 1, inside.top()), QPoint(rect.right(), inside.bottom())),
        };
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
        for (const QRect &piece : pieces) {
            if (!piece.isEmpty())
                rects.insert(rects.begin() + static_cast<std::ptrdiff_t>(i++), piece);
        }
        // The rects are disjoint: one that held all of cut was the only one
        // it met. So erasing a chip costs no walk through the rest of its row.
        if (inside == cut)
            break;
    }
    return met;
}

} // namespace

BoardModel::BoardModel(const QColor &background) : m_background(background) {}

bool BoardModel::cover(const QRect &rect)
{
    bool lost = false;
    bool emptied = false;
    for (Item &item : m_items) {
        // The bounds stay as they were when a part goes: a little too wide at
        // worst, they only send a later step into a few rects more.
        if (!meets(item.bounds, rect))
            continue;
        const bool wasRead = readable(item);
        if (!subtract(item.visible, rect))
            continue;
        lost = lost || wasRead;
        emptied = emptied || item.visible.empty();
    }
    if (emptied)
        std::erase_if(m_items, [](const Item &item) { return item.visible.empty(); });
    return lost;
}

void BoardModel::fill(const QRect &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    const bool opaque = color.alpha() == 255;
    if (opaque && cover(rect))
        ++m_revision;
    if (opaque && color == m_background)
        return;
    // A fill that follows one of the same opaque colour joins it: a row of
    // chips is one fill.
    if (opaque && !m_items.empty() && !m_items.back().isText() && m_items.back().color == color) {
        m_items.back().visible.push_back(rect);
        m_items.back().bounds |= rect;
        return;
    }
    m_items.push_back({color, {}, {}, {}, {}, {}, {rect}, rect});
}

void BoardModel::erase(const QRect &rect)
{
    fill(rect, m_background);
}

void BoardModel::write(const QRect &cell, const QString &text, const TextLook &look, QPoint at)
{
    if (cell.isEmpty() || text.isEmpty())
        return;
    if (look.cells.alpha() == 255 && cover(cell))
        ++m_revision;
    m_items.push_back({look.cells, text, cell, at, look.font, look.ink, {cell}, cell});
    if (readable(m_items.back()))
        ++m_revision;
}

void BoardModel::write(const QRect &cell, const QString &text)
{
    write(cell, text, TextLook{}, cell.topLeft());
}

void BoardModel::setChosenRow(int row)
{
    if (row == m_chosenRow)
        return;
    m_chosenRow = row;
    ++m_revision;
}

QList<BoardModel::Run> BoardModel::runs() const
{
    QList<Run> result;
    for (const Item &item : m_items) {
        if (readable(item))
            result.append({item.cell, item.text.trimmed()});
    }
    std::stable_sort(result.begin(), result.end(), [](const Run &a, const Run &b) {
        if (a.cell.top() != b.cell.top())
            return a.cell.top() < b.cell.top();
        return a.cell.left() < b.cell.left();
    });
    return result;
}

BoardModel::Reading BoardModel::reading() const
{
    return {runs(), m_chosenRow};
}

void BoardModel::paint(QPainter &painter, const QRegion &region) const
{
    for (const QRect &rect : region)
        painter.fillRect(rect, m_background);
    const QRect extent = region.boundingRect();
    for (const Item &item : m_items) {
        if (!item.bounds.intersects(extent))
            continue;
        if (item.isText()) {
            painter.setFont(item.font);
            painter.setPen(item.ink);
        }
        for (const QRect &visible : item.visible) {
            for (const QRect &rect : region) {
                const QRect part = visible & rect;
                if (part.isEmpty())
                    continue;
                painter.fillRect(part, item.color);
                if (item.isText()) {
                    // Cut to the part: the glyphs reach no further than the
                    // cells, and nothing that covers them is drawn over.
                    painter.setClipRect(part);
                    painter.drawText(
                        QPoint(item.at.x(), item.at.y() + painter.fontMetrics().ascent()),
                        item.text);
                    painter.setClipping(false);
                }
            }
        }
    }
}
