#include "ui/assist/boardaccessible.h"

#include "ui/assist/chips.h"
#include "ui/board/boardcanvas.h"
#include "ui/board/boardgeometry.h"
#include "ui/board/boardtext.h"
#include "ui/widgets/widgets.h"

#include <QAccessible>
#include <QHash>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace {

// The row buttons stand left of their rows, level with them.
std::vector<const PanelButton *> rowButtons(const BoardCanvas &board)
{
    std::vector<const PanelButton *> buttons;
    for (const QObject *child : board.children()) {
        if (const auto *button = qobject_cast<const PanelButton *>(child))
            buttons.push_back(button);
    }
    return buttons;
}

// The first text right of the button on its line: the row's count.
const BoardModel::Run *runBeside(const QList<BoardModel::Run> &runs, const QRect &button)
{
    for (const BoardModel::Run &run : runs) {
        if (run.cell.top() == button.top() && run.cell.left() > button.right())
            return &run;
    }
    return nullptr;
}

// One line per text; a row's count after the caption of its row button.
QStringList readingLines(const BoardCanvas &board, QList<BoardModel::Run> *runsOut = nullptr)
{
    const QList<BoardModel::Run> runs = board.model().runs();
    QHash<const BoardModel::Run *, QString> captions;
    for (const PanelButton *button : rowButtons(board)) {
        if (const BoardModel::Run *count = runBeside(runs, button->geometry()))
            captions.insert(count, button->caption());
    }
    QStringList lines;
    for (const BoardModel::Run &run : runs) {
        const QString caption = captions.value(&run);
        lines << (caption.isEmpty() ? run.text : caption + QStringLiteral(": ") + run.text);
    }
    if (runsOut)
        *runsOut = runs;
    return lines;
}

// The row a row button stands level with; 0 when it stands by none.
int rowOf(const PanelButton &button)
{
    for (int row = 1; row <= 3; ++row) {
        if (zufra::board::rowTop(row) == button.geometry().top())
            return row;
    }
    return 0;
}

bool isChosen(const PanelButton &button)
{
    const auto *board = qobject_cast<const BoardCanvas *>(button.parentWidget());
    return board != nullptr && rowOf(button) != 0 && board->model().chosenRow() == rowOf(button);
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("BoardCanvas"))
        return new BoardAccessible(widget);
    if (className == QLatin1String("PanelButton"))
        return new RowButtonAccessible(widget);
    // Panels and the toolbar's band hold controls; they are no windows.
    if (className == QLatin1String("Panel") || className == QLatin1String("ControlBar"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

// Tells the accessibility layer what changed on the board after each
// handler: the text as a line change, the row buttons' counts and which row
// is chosen.
// Orca 43 says and brailles a button by its name alone, leaving out its
// description: with Qt 6.4 a row button's count goes into its name as well.
constexpr bool kCountInName = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// Orca 43 brailles a canvas that has text by all its text, line feeds and
// all, as the context before every line of a control on the board; a picture
// it brailles by its name. So with Qt 6.4 the board is a picture; flat review
// reads its text either way.
constexpr QAccessible::Role kBoardRole =
    QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? QAccessible::Graphic : QAccessible::Canvas;

// Told once a handler is done, before the focus moves on (a screen reader
// that reads the newly focused row button must find its new count), or else
// when the board has redrawn.
class BoardAnnouncer : public QObject {
public:
    explicit BoardAnnouncer(BoardCanvas &board)
        : QObject(&board), m_board(&board), m_told(board.model().reading())
    {
        setObjectName(QStringLiteral("BoardAnnouncer"));
        m_reading = boardReading(board);
        connect(&board, &BoardCanvas::changed, this, &BoardAnnouncer::tell);
        for (const PanelButton *button : rowButtons(board))
            m_descriptions.insert(button, rowCountDescription(*button));
    }

    void tell()
    {
        BoardModel::Reading now = m_board->model().reading();
        if (now == m_told)
            return;
        const BoardModel::Reading before = std::exchange(m_told, std::move(now));
        boardChanged(before, m_told);
    }

private:
    void boardChanged(const BoardModel::Reading &before, const BoardModel::Reading &now)
    {
        const QString reading = boardReading(*m_board);
        const LineChange change = lineChange(m_reading, reading);
        m_reading = reading;
        const bool active = QAccessible::isActive();
        if (active && !change.isEmpty()) {
            if (change.removed.isEmpty()) {
                QAccessibleTextInsertEvent event(m_board, change.position, change.inserted);
                QAccessible::updateAccessibility(&event);
            } else if (change.inserted.isEmpty()) {
                QAccessibleTextRemoveEvent event(m_board, change.position, change.removed);
                QAccessible::updateAccessibility(&event);
            } else {
                QAccessibleTextUpdateEvent event(m_board, change.position, change.removed,
                                                 change.inserted);
                QAccessible::updateAccessibility(&event);
            }
        }
        for (auto row = m_descriptions.begin(); row != m_descriptions.end(); ++row) {
            auto *button = const_cast<PanelButton *>(row.key());
            const int index = rowOf(*button);
            if (active && index != 0 && (before.chosenRow == index) != (now.chosenRow == index)) {
                QAccessible::State checked;
                checked.checked = true;
                QAccessibleStateChangeEvent event(button, checked);
                QAccessible::updateAccessibility(&event);
            }
            const QString description = rowCountDescription(*button);
            if (description == row.value())
                continue;
            row.value() = description;
            if (active) {
                QAccessibleEvent event(button, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&event);
                if (kCountInName) {
                    QAccessibleEvent named(button, QAccessible::NameChanged);
                    QAccessible::updateAccessibility(&named);
                }
            }
        }
    }

    BoardCanvas *m_board;
    BoardModel::Reading m_told; // the board as last told
    QString m_reading;
    QHash<const PanelButton *, QString> m_descriptions;
};

} // namespace

QString boardReading(const BoardCanvas &board)
{
    return readingLines(board).join(u'\n');
}

QString rowCountDescription(const PanelButton &button)
{
    const auto *board = qobject_cast<const BoardCanvas *>(button.parentWidget());
    if (board == nullptr)
        return {};
    const QList<BoardModel::Run> runs = board->model().runs();
    const BoardModel::Run *count = runBeside(runs, button.geometry());
    if (count == nullptr)
        return {};
    bool isNumber = false;
    const int chips = count->text.toInt(&isNumber);
    QString description = isNumber ? chipsCounted(chips) : count->text;
    // Said as well as shown in blue, for a listener who does not ask the state.
    if (isChosen(button))
        description += QStringLiteral(", выбран");
    return description;
}

// BoardAccessible

BoardAccessible::BoardAccessible(QWidget *board) : QAccessibleWidget(board, kBoardRole) {}

const BoardCanvas &BoardAccessible::board() const
{
    return *static_cast<const BoardCanvas *>(widget());
}

void *BoardAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void BoardAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString BoardAccessible::text(int startOffset, int endOffset) const
{
    const QString reading = boardReading(board());
    if (endOffset < 0 || endOffset > reading.size())
        endOffset = int(reading.size());
    if (startOffset < 0 || startOffset >= endOffset)
        return {};
    return reading.mid(startOffset, endOffset - startOffset);
}

int BoardAccessible::characterCount() const
{
    return int(boardReading(board()).size());
}

QRect BoardAccessible::characterRect(int offset) const
{
    // A line stands for its text's cells on the board.
    QList<BoardModel::Run> runs;
    const QStringList lines = readingLines(board(), &runs);
    int start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int end = start + int(lines[i].size());
        if (offset >= start && offset <= end)
            return QRect(widget()->mapToGlobal(runs[i].cell.topLeft()), runs[i].cell.size());
        start = end + 1;
    }
    return {};
}

int BoardAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = widget()->mapFromGlobal(point);
    QList<BoardModel::Run> runs;
    const QStringList lines = readingLines(board(), &runs);
    int start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (runs[i].cell.contains(local))
            return start;
        start += int(lines[i].size()) + 1;
    }
    return -1;
}

QString BoardAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// RowButtonAccessible

RowButtonAccessible::RowButtonAccessible(QWidget *button)
    : QAccessibleWidget(button, QAccessible::Button)
{}

PanelButton &RowButtonAccessible::button() const
{
    return *static_cast<PanelButton *>(widget());
}

QString RowButtonAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const QString count = kCountInName ? rowCountDescription(button()) : QString();
        return count.isEmpty() ? button().caption()
                               : button().caption() + QStringLiteral(", ") + count;
    }
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? rowCountDescription(button())
                                                           : widget()->accessibleDescription();
    default:
        return QAccessibleWidget::text(type);
    }
}

QAccessible::State RowButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = isChosen(button());
    return state;
}

// Orca reads on ("say all") from the focused control through the objects
// after it, and the row buttons' siblings hold no text: the flow goes on to
// the board, whose text holds the rows and the messages.
QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
RowButtonAccessible::relations(QAccessible::Relation match) const
{
    auto found = QAccessibleWidget::relations(match);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt names the relation as the other object has it: the board flows from
    // the button.
    if ((match & QAccessible::FlowsFrom) != 0) {
        if (QAccessibleInterface *board =
                QAccessible::queryAccessibleInterface(widget()->parentWidget()))
            found.append({board, QAccessible::FlowsFrom});
    }
#endif
    return found;
}

QStringList RowButtonAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void RowButtonAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && widget()->isEnabled())
        button().click();
    else
        QAccessibleWidget::doAction(actionName);
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void announceBoardChanges(BoardCanvas &board)
{
    new BoardAnnouncer(board);
}

void tellBoardChanges(BoardCanvas &board)
{
    if (auto *announcer = board.findChild<QObject *>(QStringLiteral("BoardAnnouncer"),
                                                     Qt::FindDirectChildrenOnly))
        static_cast<BoardAnnouncer *>(announcer)->tell();
}
