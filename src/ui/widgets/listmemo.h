#pragma once

#include "store/textlist.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QBasicTimer>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QTextLayout;

// A multi-line box over a list that the program owns: editable, its lines
// wrapped at its width, no scroll bars. It is a view of the list: it paints
// only the lines on screen, straight from the list, so that a list of a
// million lines costs it what a screenful does. What the user types goes into
// the list at once; the program changes the list itself and then tells the
// box from which line on to show it anew (showListFrom). The list outlives
// the box.
//
// The box's text is the list's lines, each followed by a break, but the last
// one may lack it when the user took it away: an empty line after the last
// break is no line of the list.
//
// A line longer than kShownLength characters is shown cut: its first
// kShownLength characters, then a "…" that stands for the rest, since laying
// out a line costs time that grows with the square of its length. In editing
// the "…" is one character, which moves with the text around it and, deleted,
// takes the rest with it (undo brings both back).
class ListMemo : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kShownLength = 4096; // characters of the toolkit (UTF-16)

    // A place in the text: a line of the box (the list's line, or the empty
    // one after the last break) and a character of it as shown.
    struct Place {
        int line = 0;
        int index = 0;
        friend bool operator==(const Place &, const Place &) = default;
        friend auto operator<=>(const Place &, const Place &) = default;
    };

    enum class Move {
        Start,
        End,
        LineStart, // of the list's line
        LineEnd,
        RowStart, // of the line as wrapped on screen
        RowEnd,
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        PageUp,
        PageDown,
        NextLine, // the start of the next list line
    };

    explicit ListMemo(QWidget *parent = nullptr);
    ~ListMemo() override;

    void setList(zufra::StringList *list);
    zufra::StringList *list() const { return m_list; }
    // The list's lines have changed from line `from` on: the box shows them.
    // The program's own changes stay out of the undo history, which they
    // empty, so that Undo never takes back what the program wrote, nor typing
    // whose places those changes have moved.
    void showListFrom(int from);

    QStringList lines() const;
    // Replaces the list's lines, as the program does.
    void setLines(const QStringList &lines);
    void setUtf8Lines(const std::vector<std::string> &lines);

    // The box's lines: the list's and an empty one after the last break.
    int lineCount() const;
    // A line as shown, a cut one with its "…".
    QString shownText(int line) const;
    // The whole list line that a line of the box shows, in UTF-8.
    std::string lineOf(int line) const;
    // The text as shown, the lines joined by their breaks.
    QString text() const;
    // Replaces the whole text as the user's edit, which undo takes back.
    void setText(const QString &text);
    bool hasCutLines() const;
    // How many lines of the list have been laid out; a box that nobody sees
    // lays out none.
    int laidOutLines() const { return int(m_layouts.size()); }

    Place caret() const { return m_caret; }
    Place anchor() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    void setCaret(Place place, bool keepAnchor = false);
    void moveCaret(Move move, bool keepAnchor = false);
    void selectAll();
    QString selectedText() const;
    // The user's edit at the caret: the selection replaced with text.
    void insert(const QString &text);
    void undo();
    void redo();
    void copy() const;
    void cut();
    void removeSelected();
    void paste();

    // The offset of a place in the text as a reader counts it, and back.
    int offsetOf(Place place) const;
    Place placeAt(int offset) const;
    int characterCount() const;
    QString textBetween(int start, int end) const;
    // The place as laid out: its line's rows, in the box's coordinates.
    QRect caretRect(Place place) const;
    Place placeAtPoint(QPoint point) const;
    // The row (line as wrapped on screen) that holds a place, as offsets,
    // without the break or the blank it wraps at.
    std::pair<int, int> rowOf(Place place) const;
    // The character, word, row, line or whole text that holds an offset, as
    // a reader meets them in a plain text box of the toolkit: a word without
    // the blanks after it (in blanks, the word before them), a line without
    // its break.
    std::pair<int, int> pieceAt(int offset, QAccessible::TextBoundaryType type) const;
    void ensureCaretVisible();

signals:
    void caretMoved();
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The rest of a cut line: bytes [at, at + size) of it stand as one "…".
    struct Rest {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    using Rests = std::vector<Rest>;
    // One edit, as the list's text takes it, and what undoes it.
    struct Change {
        int line = 0;
        std::size_t at = 0;
        std::string removed;
        std::string inserted;
        // The rests of the lines it replaced, which undo puts back.
        std::vector<std::pair<int, Rests>> rests;
        Place caretBefore;
        Place anchorBefore;
        bool typed = false;
    };
    struct Row {
        int line = 0;
        int row = 0;
    };

    std::string_view listLine(int line) const;
    Rests restsOf(int line) const;
    std::size_t byteOf(Place place) const;
    Place placeOfByte(int line, std::size_t byte) const;
    int shownLength(int line) const;
    QTextLayout *layoutOf(int line) const;
    void dropLayouts(int from);
    int rowsOf(int line) const;
    qreal rowHeight(Row row) const;
    bool nextRow(Row &row) const;
    bool previousRow(Row &row) const;
    Row rowAt(Place place) const;
    qreal topY() const;
    void scrollRows(int rows);
    int rowsOnScreen() const;
    // The list's text between two places, each line followed by its break.
    std::string bytesBetween(int firstLine, std::size_t from, int lastLine, std::size_t to) const;
    // Replaces the list's text from byte `from` of line `first` to byte `to`
    // of line `last` with text (lines already as the list holds them), and
    // returns what undoes it.
    Change replaceText(int first, std::size_t from, int last, std::size_t to, std::string text);
    void edit(Place from, Place to, const QString &text, bool typed);
    void apply(Change &change, std::vector<Change> &other);
    void clearHistory();
    void pasteFrom(const QMimeData *source);
    void caretChanged(bool moved, bool selection);
    // Where a move takes the caret, and the x that moves up and down keep.
    Place placeAfter(Move move, qreal &keepX) const;
    void deleteChar(bool forward, bool word);
    // Tells readers of an edit at a character offset, in the text as shown.
    void tellChange(int offset, const QString &removed, const QString &added);
    // The place after text put in at byte `at` of a line.
    Place endOf(int line, std::size_t at, std::string_view text) const;

    zufra::StringList *m_list = nullptr;
    bool m_trailing = true; // an empty line follows the last break
    // Lines whose cuts are the user's doing: no entry, the default cut.
    std::map<int, Rests> m_rests;
    mutable std::map<int, std::unique_ptr<QTextLayout>> m_layouts;
    // Offsets of the lines' starts, built as far as a reader has asked.
    mutable std::vector<int> m_offsets;
    Place m_caret;
    Place m_anchor;
    Row m_top;
    qreal m_wantedX = -1;
    bool m_caretShown = false;
    bool m_dragging = false;
    int m_wheel = 0; // eighths of a degree not yet scrolled
    QBasicTimer m_blink;
    std::vector<Change> m_undo;
    std::vector<Change> m_redo;
};
