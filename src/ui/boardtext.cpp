#include "ui/boardtext.h"

#include <algorithm>

void BoardText::write(const QRect &rect, const QString &text)
{
    cover(rect);
    if (rect.isEmpty())
        return;
    m_runs.append({rect, text});
    m_bounds |= rect;
    if (!text.trimmed().isEmpty())
        ++m_revision;
}

void BoardText::cover(const QRect &rect)
{
    // Most of what is painted is chips, beside every text: they must cost
    // next to nothing.
    if (!rect.intersects(m_bounds))
        return;
    const auto gone = [&](const Run &run) { return run.cell.intersects(rect); };
    if (std::none_of(m_runs.cbegin(), m_runs.cend(), gone))
        return;
    const auto readable = [&](const Run &run) {
        return gone(run) && !run.text.trimmed().isEmpty();
    };
    if (std::any_of(m_runs.cbegin(), m_runs.cend(), readable))
        ++m_revision;
    m_runs.removeIf(gone);
    m_bounds = QRect();
    for (const Run &run : m_runs)
        m_bounds |= run.cell;
}

QList<BoardText::Run> BoardText::runs() const
{
    QList<Run> result;
    for (const Run &run : m_runs) {
        const QString text = run.text.trimmed();
        if (!text.isEmpty())
            result.append({run.cell, text});
    }
    std::stable_sort(result.begin(), result.end(), [](const Run &a, const Run &b) {
        if (a.cell.top() != b.cell.top())
            return a.cell.top() < b.cell.top();
        return a.cell.left() < b.cell.left();
    });
    return result;
}

LineChange lineChange(const QString &before, const QString &after)
{
    if (before == after)
        return {};
    const QStringList old = before.isEmpty() ? QStringList() : before.split(u'\n');
    const QStringList now = after.isEmpty() ? QStringList() : after.split(u'\n');
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;

    LineChange change;
    const QStringList removed = old.mid(head, old.size() - head - tail);
    const QStringList inserted = now.mid(head, now.size() - head - tail);
    for (qsizetype i = 0; i < head; ++i)
        change.position += int(old[i].size()) + 1;
    change.removed = removed.join(u'\n');
    change.inserted = inserted.join(u'\n');
    // The line break that parts the stretch from its neighbours goes with it:
    // after it when lines follow, else before it.
    const bool linesFollow = tail > 0;
    const auto withBreak = [&](QString &stretch, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        if (linesFollow)
            stretch += u'\n';
        else if (head > 0)
            stretch.prepend(u'\n');
    };
    withBreak(change.removed, removed);
    withBreak(change.inserted, inserted);
    if (!linesFollow && head > 0)
        change.position -= 1;
    return change;
}
