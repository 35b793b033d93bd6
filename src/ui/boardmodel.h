#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <vector>

class QPainter;

// What the board shows: the fills and the text runs in the order they were
// drawn, each with the part of it still visible, and the row chosen. The
// painter and the screen reader both read it; nothing else records the board.
//
// A fill or a text on opaque cells covers what lay under it: that part of the
// older item is no longer visible, and an item covered whole is gone. A fill
// in the background colour is no item of its own: it only uncovers the
// background. A text is read while all of it is visible; once anything is
// drawn over part of it, what is left is no longer readable, though it still
// shows.
class BoardModel {
public:
    struct Item {
        QColor color;               // a fill's colour; under a text, its cells'
        QString text;               // empty for a fill
        QRect cell;                 // a text's cells, cut to the surface
        QPoint at;                  // where a text was drawn, its top-left
        QFont font;                 // a text's
        QColor ink;                 // a text's
        std::vector<QRect> visible; // disjoint; never empty
        QRect bounds;               // holds every rect of visible

        bool isText() const { return !text.isEmpty(); }
        // A text of which nothing is covered.
        bool whole() const { return visible.size() == 1 && visible.front() == cell; }
    };

    // A text as a reader meets it: its cells and the text without the blanks
    // around it.
    struct Run {
        QRect cell;
        QString text;

        friend bool operator==(const Run &, const Run &) = default;
    };

    // What a listener can know of the board at one moment.
    struct Reading {
        QList<Run> runs; // in reading order
        int chosenRow = 0;

        friend bool operator==(const Reading &, const Reading &) = default;
    };

    // How a text is drawn: its font, its colour and the colour of its cells.
    struct TextLook {
        QFont font;
        QColor ink = Qt::black;
        QColor cells = Qt::white;
    };

    explicit BoardModel(const QColor &background = QColor(0, 128, 0));

    // Steps, every rectangle already cut to the surface.
    void fill(const QRect &rect, const QColor &color);
    // As a fill in the background colour.
    void erase(const QRect &rect);
    // A text drawn at at, its cells cell.
    void write(const QRect &cell, const QString &text, const TextLook &look, QPoint at);
    // A text in black on white cells at the cells' top-left.
    void write(const QRect &cell, const QString &text);
    // The row whose button stands chosen: 1, 2 or 3; 0 for none.
    void setChosenRow(int row);

    // Bottom first.
    const std::vector<Item> &items() const { return m_items; }
    int chosenRow() const { return m_chosenRow; }
    // The texts that can be read, in reading order: by line from the top,
    // then from the left; texts of blanks only are left out.
    QList<Run> runs() const;
    // Grows with every change of what can be read: a text or the chosen row.
    int revision() const { return m_revision; }
    // The runs and the chosen row together, as a listener is told them.
    Reading reading() const;

    // Paints what lies within region, background included.
    void paint(QPainter &painter, const QRegion &region) const;

private:
    // Takes rect from every item under it; true when a text that could be
    // read no longer can.
    bool cover(const QRect &rect);

    QColor m_background;
    std::vector<Item> m_items;
    int m_chosenRow = 0;
    int m_revision = 0;
};
