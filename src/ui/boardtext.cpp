/*
 * Finds the one stretch of whole lines in which two texts differ, by skipping the lines they share
 * at the start, then those at the end.
 */
#include "ui/boardtext.h"

LineChange lineChange(const QString &before, const QString &after)
{
    if (before == after)
        return {};
    // Splitting an empty text would give one empty line, so it is made a list of none.
    const QStringList old = before.isEmpty() ? QStringList() : before.split(u'\n');
    const QStringList now = after.isEmpty() ? QStringList() : after.split(u'\n');
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    // Stopping short of head keeps a line from counting twice: from "a" to "a\na" head is 1 and
    // tail stays 0.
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
    // The stretch now starts at the break before it: from "a\nb" to "a\nb\nc" the position goes
    // from 4 to 3, where "\nc" is inserted.
    if (!linesFollow && head > 0)
        change.position -= 1;
    return change;
}
