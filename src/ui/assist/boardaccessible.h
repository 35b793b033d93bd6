#pragma once

#include <QAccessibleWidget>
#include <QString>

class BoardCanvas;
class PanelButton;

// What assistive technology reads from the controls that paint themselves:
// the board, whose text is what it shows, and the row buttons beside it.

// The board as read: one line for each text on it in reading order, a row's
// count named by the row button beside it ("1 ряд: 4").
QString boardReading(const BoardCanvas &board);

// The count of the row a row button stands beside, as a listener hears it
// ("4 фишки", "4 фишки, выбран" while the row is chosen); empty while the row
// shows none.
QString rowCountDescription(const PanelButton &button);

// The board: a drawing surface whose text is what it shows.
class BoardAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit BoardAccessible(QWidget *board);

    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    using QAccessibleWidget::text;

private:
    const BoardCanvas &board() const;
};

// A row button: a button named by its caption (with Qt 6.4 and its row's
// count), described by its row's count, and checked while its row is the
// chosen one. Reading on from it reads the board.
class RowButtonAccessible : public QAccessibleWidget {
public:
    explicit RowButtonAccessible(QWidget *button);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    PanelButton &button() const;
};

// Lets Qt build the interfaces above for the program's own widgets. Safe to
// call more than once.
void installAccessibleFactory();

// Tells the accessibility layer whenever the board's text, a row's count or
// the chosen row changes, so that results and row messages reach a screen
// reader as they appear.
void announceBoardChanges(BoardCanvas &board);

// Tells them now, what the board has changed since it last told, rather than
// once the board has redrawn: when a handler is done, before the focus moves.
void tellBoardChanges(BoardCanvas &board);
