#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// The texts that stand on the board, kept beside its pixels so that the
// board can be read and not only seen. A text covers what lay in its cell;
// an erase or a filled rectangle over any part of a text takes it away
// whole, since what is left of it is no longer readable.
class BoardText {
public:
    struct Run {
        QRect cell; // the text's cells, as drawn
        QString text;
    };

    // A text drawn with its cells in rect.
    void write(const QRect &rect, const QString &text);
    // Something opaque painted over rect.
    void cover(const QRect &rect);

    // The texts in reading order: by line from the top, then from the left;
    // blanks around each are dropped, and texts of blanks only are left out.
    QList<Run> runs() const;

    // Grows by one with every change of what can be read.
    int revision() const { return m_revision; }

private:
    QList<Run> m_runs;
    QRect m_bounds; // of every run
    int m_revision = 0;
};

// How a text changed, as one stretch removed and one inserted at a place;
// the stretches are whole lines, so a listener hears whole messages.
struct LineChange {
    int position = 0;
    QString removed;
    QString inserted;

    bool isEmpty() const { return removed.isEmpty() && inserted.isEmpty(); }
};

// The change from before to after, both lines joined by '\n'.
LineChange lineChange(const QString &before, const QString &after);
