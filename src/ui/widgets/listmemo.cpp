/*
 * Shows a list of UTF-8 lines as an editable, wrapped text box that lays out lines only when they
 * are needed. A Place is a line and a UTF-16 index in the text as shown, edits use byte offsets
 * into the list's lines, and screen readers use one running character offset. User edits pass
 * through edit() to replaceText(), which changes the list at once and returns a Change for undo
 * and redo. Hidden stretches of long lines show as "…" and are held in m_rests. Layouts and
 * offsets are caches, dropped from the first altered line on.
 */
#include "ui/widgets/listmemo.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

constexpr qreal kMargin = 4; // around the text, as a text document's
constexpr char16_t kMark = u'…';

// The size is passed along because a view need not end in a null byte.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters of the toolkit (UTF-16) that UTF-8 bytes make.
int unitsOf(std::string_view bytes)
{
    // Continuation bytes (binary 10xxxxxx) count nothing, and a lead byte from 0xF0 on starts a
    // four-byte character, which is a surrogate pair in UTF-16. So "aé😀" has 1 + 2 + 4 = 7 bytes
    // and 1 + 1 + 2 = 4 units.
    int units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The bytes that the first `units` characters of UTF-8 text take.
std::size_t bytesOfUnits(std::string_view bytes, int units)
{
    // Goes forward by whole characters. If the units run out inside a surrogate pair the whole
    // character is taken: one unit of a four-byte character gives 4 bytes. A count of zero or less
    // gives 0, and one past the end gives the full size.
    std::size_t i = 0;
    while (i < bytes.size() && units > 0) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        units -= byte >= 0xF0 ? 2 : 1;
        ++i;
        while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// How many bytes of a UTF-8 line make its first ListMemo::kShownLength
// characters; the whole line when it is no longer.
std::size_t shownBytes(std::string_view line)
{
    if (line.size() <= static_cast<std::size_t>(ListMemo::kShownLength))
        return line.size(); // never more characters than bytes
    // With one unit left before a four-byte character, bytesOfUnits goes one unit over the limit;
    // the check below notices this and gives the four bytes back.
    const std::size_t keep = bytesOfUnits(line, ListMemo::kShownLength);
    // A surrogate pair across the cut stays whole in the rest.
    return unitsOf(line.substr(0, keep)) > ListMemo::kShownLength ? keep - 4 : keep;
}

// Text given to the box as lines of the list: each line as the list's file
// will hold it, joined by line feeds.
std::string asListText(QString text)
{
    // A "…" of a text box, copied without the rest it stood for, is no
    // character of a line.
    text.remove(QChar::ObjectReplacementCharacter);
    // This array must outlive the call below, which gets only a view of its bytes.
    const QByteArray utf8 = text.toUtf8();
    const std::vector<std::string> lines =
        zufra::SplitLine(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())));
    std::string joined;
    // Breaks stand between the lines, not after the last one, so the number of breaks is the
    // number of lines an edit adds.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += lines[i];
    }
    return joined;
}

int lineBreaks(std::string_view text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool holdsAFormat(const QMimeData *source)
{
    // A null source counts as holding nothing. Callers test this first and only then ask the
    // source for its text.
    return source != nullptr && !source->formats().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// What a reader is told: an editable text of the box's lines, by characters
// as shown, rows as wrapped on screen, the caret and the selection.

namespace {

// Keeps no state of its own: each answer is worked out from the box at the time. Offsets run over
// the whole shown text, with one line feed between lines and one character for a "…", and are
// turned into places and back by placeAt and offsetOf.
class ListMemoAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit ListMemoAccessible(ListMemo *memo) : QAccessibleWidget(memo, QAccessible::EditableText)
    {}

    // The cast holds because listMemoFactory makes this object only for a ListMemo.
    ListMemo *memo() const { return static_cast<ListMemo *>(widget()); }

    // The casts matter: the base classes lie at different addresses in the object, and the caller
    // uses the returned pointer as the interface it asked for.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return memo()->text();
        return QAccessibleWidget::text(t);
    }

    // The viewport and the hidden scroll bars are no part of what a reader
    // meets.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The box has at most one selection, numbered 0. Any other number, or no selection, is
        // answered with 0 and 0.
        if (selectionIndex != 0 || !memo()->hasSelection())
            return;
        const ListMemo::Place caret = memo()->caret();
        const ListMemo::Place anchor = memo()->anchor();
        // The caret may stand before the anchor, after a selection made backwards, so the two are
        // put in order.
        const ListMemo::Place first = std::min(caret, anchor);
        const ListMemo::Place last = std::max(caret, anchor);
        *startOffset = memo()->offsetOf(first);
        *endOffset = memo()->offsetOf(last);
    }
    int selectionCount() const override { return memo()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        // Setting the caret where it already is, without keeping the anchor, brings the anchor to
        // it and so ends the selection.
        if (selectionIndex == 0)
            memo()->setCaret(memo()->caret());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        // The first call drops the anchor at the start, the second moves only the caret; in the
        // other order the caret would end up at the start.
        memo()->setCaret(memo()->placeAt(startOffset));
        memo()->setCaret(memo()->placeAt(endOffset), true);
    }
    int cursorPosition() const override { return memo()->offsetOf(memo()->caret()); }
    void setCursorPosition(int position) override { memo()->setCaret(memo()->placeAt(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        return memo()->textBetween(startOffset, endOffset);
    }
    // Before and after, as a plain text box of the toolkit answers them:
    // the piece that holds the offset before the one found there, or the
    // one that holds its end.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        // In "ab cd" the offset 4 lies in the word from 3 to 5, so the piece at offset 2 is asked
        // for, which is the word from 0 to 2.
        const auto [start, end] = memo()->pieceAt(offset, type);
        std::tie(*startOffset, *endOffset) = memo()->pieceAt(start - 1, type);
        return text(*startOffset, *endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        const auto [start, end] = memo()->pieceAt(offset, type);
        // The end of a piece is the first offset behind it, so asking there gives what follows,
        // which may be no more than a line break.
        std::tie(*startOffset, *endOffset) = memo()->pieceAt(end, type);
        return text(*startOffset, *endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        std::tie(*startOffset, *endOffset) = memo()->pieceAt(offset, type);
        return text(*startOffset, *endOffset);
    }
    QRect characterRect(int offset) const override
    {
        const QRect rect = memo()->caretRect(memo()->placeAt(offset));
        const QPoint origin = memo()->viewport()->mapToGlobal(QPoint(0, 0));
        // A line break and the end of the text have no width of their own and are given one pixel.
        const QString character = memo()->textBetween(offset, offset + 1);
        const int width = character.isEmpty() || character == u"\n"
                              ? 1
                              : memo()->fontMetrics().horizontalAdvance(character);
        return QRect(rect.topLeft() + origin, QSize(width, rect.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        // placeAtPoint answers with the nearest place for any point, so points outside the
        // viewport are turned away here.
        if (!memo()->viewport()->rect().contains(local))
            return -1;
        return memo()->offsetOf(memo()->placeAtPoint(local));
    }
    void scrollToSubstring(int startIndex, int) override
    {
        const ListMemo::Place caret = memo()->caret();
        const ListMemo::Place anchor = memo()->anchor();
        memo()->setCaret(memo()->placeAt(startIndex));
        memo()->ensureCaretVisible();
        memo()->setCaret(anchor);
        memo()->setCaret(caret, true);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    int characterCount() const override { return memo()->characterCount(); }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    // Selects the range and inserts over it, so a reader's change goes the way of a paste: into
    // the list at once and as an undo step of its own. Deleting is a replacement by nothing,
    // inserting one of an empty range.
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        memo()->setCaret(memo()->placeAt(startOffset));
        memo()->setCaret(memo()->placeAt(endOffset), true);
        memo()->insert(text);
    }
};

// Installed for the whole program, so it is asked about other objects too; null leaves those to
// other factories.
QAccessibleInterface *listMemoFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ListMemo") && object->isWidgetType())
        return new ListMemoAccessible(static_cast<ListMemo *>(object));
    return nullptr;
}

// Asked before events are built, since their offsets need the lengths of all earlier lines, which
// is costly in a long list.
bool accessibleOn()
{
    return QAccessible::isActive();
}

} // namespace

// ---------------------------------------------------------------------------

ListMemo::ListMemo(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A static initialiser runs once, so later boxes do not install the factory again.
    static const bool factory = [] {
        QAccessible::installFactory(listMemoFactory);
        return true;
    }();
    (void)factory;
    // The scroll bars play no part in scrolling: the view's position is m_top, a line and a row
    // within it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Lets the toolkit join fast key presses into one event, so the text of a key event may hold
    // more than one character.
    setAttribute(Qt::WA_KeyCompression);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
}

ListMemo::~ListMemo() = default;

// Gives an empty view for the empty line shown after the last one, and for every line when no list
// is set. The view does not own its bytes and must not be kept across a change of the list.
std::string_view ListMemo::listLine(int line) const
{
    return m_list != nullptr && line < m_list->count() ? m_list->at(line) : std::string_view();
}

// There is at least one line, so that the caret has a place. A list of three lines with the
// trailing empty one counts 4; an empty list counts 1, whether or not m_trailing is set.
int ListMemo::lineCount() const
{
    const int count = m_list != nullptr ? m_list->count() : 0;
    return count + (m_trailing || count == 0 ? 1 : 0);
}

ListMemo::Rests ListMemo::restsOf(int line) const
{
    if (const auto it = m_rests.find(line); it != m_rests.end())
        return it->second;
    const std::string_view text = listLine(line);
    const std::size_t keep = shownBytes(text);
    if (keep < text.size())
        return {{keep, text.size() - keep}};
    return {};
}

bool ListMemo::hasCutLines() const
{
    // The byte size is tested first because a line with no entry and no more bytes than
    // kShownLength cannot be cut, which saves working out its rests.
    for (int i = 0; m_list != nullptr && i < m_list->count(); ++i) {
        if ((m_rests.count(i) || m_list->at(i).size() > static_cast<std::size_t>(kShownLength)) &&
            !restsOf(i).empty())
            return true;
    }
    return false;
}

// Puts one "…" in place of each rest: "abcdefghij" with a rest at 3 of size 4 is shown as
// "abc…hij". The rests of a line must be in rising order and must not overlap, since each piece
// runs from the end of one to the start of the next.
QString ListMemo::shownText(int line) const
{
    const std::string_view text = listLine(line);
    if (text.size() <= static_cast<std::size_t>(kShownLength) && !m_rests.count(line))
        return fromUtf8(text);
    QString shown;
    std::size_t at = 0;
    for (const Rest &rest : restsOf(line)) {
        shown += fromUtf8(text.substr(at, rest.at - at));
        shown += QChar(kMark);
        at = rest.at + rest.size;
    }
    shown += fromUtf8(text.substr(at));
    return shown;
}

// Walks the pieces as shownText does, but counts without building the string. The two have to
// agree, because carets are clamped by this length and used as indexes into that text.
int ListMemo::shownLength(int line) const
{
    const std::string_view text = listLine(line);
    int units = 0;
    std::size_t at = 0;
    for (const Rest &rest : restsOf(line)) {
        units += unitsOf(text.substr(at, rest.at - at)) + 1;
        at = rest.at + rest.size;
    }
    return units + unitsOf(text.substr(at));
}

// A copy of the whole line, with its hidden stretches.
std::string ListMemo::lineOf(int line) const
{
    return std::string(listLine(line));
}

// Turns a shown index into a byte. With "abc…hij" standing for ten bytes, index 3 is byte 3 in
// front of the "…" and index 4 is byte 7 behind it. An edit across the "…" therefore takes all the
// bytes it stands for.
std::size_t ListMemo::byteOf(Place place) const
{
    const std::string_view text = listLine(place.line);
    int index = place.index;
    std::size_t at = 0;
    for (const Rest &rest : restsOf(place.line)) {
        const std::string_view piece = text.substr(at, rest.at - at);
        const int units = unitsOf(piece);
        if (index <= units)
            return at + bytesOfUnits(piece, index);
        index -= units + 1; // past the "…"
        at = rest.at + rest.size;
    }
    return at + bytesOfUnits(text.substr(at), index);
}

// The reverse of byteOf. A byte inside a rest has no place of its own and goes in front of the
// "…": with a rest at 3 of size 4, byte 5 gives index 3 and byte 7 gives index 4. A byte past the
// line's end gives the end.
ListMemo::Place ListMemo::placeOfByte(int line, std::size_t byte) const
{
    const std::string_view text = listLine(line);
    int index = 0;
    std::size_t at = 0;
    for (const Rest &rest : restsOf(line)) {
        if (byte <= rest.at)
            return {line, index + unitsOf(text.substr(at, byte - at))};
        index += unitsOf(text.substr(at, rest.at - at));
        if (byte < rest.at + rest.size)
            return {line, index};
        ++index;
        at = rest.at + rest.size;
    }
    return {line, index + unitsOf(text.substr(at, std::min(byte, text.size()) - at))};
}

// ---------------------------------------------------------------------------
// Layout: only the lines that are looked at.

QTextLayout *ListMemo::layoutOf(int line) const
{
    if (const auto it = m_layouts.find(line); it != m_layouts.end())
        return it->second.get();
    // A box scrolled through a long list keeps no more than a few screens.
    if (m_layouts.size() > 2000)
        m_layouts.clear();
    auto layout = std::make_unique<QTextLayout>(shownText(line), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // Before the box has a usable width the line is laid out with practically no limit;
    // resizeEvent drops such layouts once there is one.
    qreal width = viewport()->width() - 2 * kMargin;
    if (width <= 0)
        width = qreal(INT_MAX);
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(kMargin, height));
        height += row.height();
        // With a negative leading the next row moves up by it, rounded towards zero: -1.5 moves it
        // up by 1.
        if (row.leading() < 0)
            height += std::ceil(row.leading());
    }
    layout->endLayout();
    return m_layouts.emplace(line, std::move(layout)).first->second.get();
}

// Call with the first changed line. A line's offset is the sum of the lengths before it, so a
// change makes all later offsets stale; offsetOf fills them in again when asked.
void ListMemo::dropLayouts(int from)
{
    m_layouts.erase(m_layouts.lower_bound(from), m_layouts.end());
    if (static_cast<std::size_t>(from) < m_offsets.size())
        m_offsets.resize(static_cast<std::size_t>(std::max(from, 0)));
}

int ListMemo::rowsOf(int line) const
{
    // At least one, so that the number of a line's last row does not become negative.
    return std::max(1, layoutOf(line)->lineCount());
}

// Steps to the next row on screen, crossing into the next line at its end. At the last row of the
// text it returns false and leaves the row as it was, and the scrolling loops rely on that.
bool ListMemo::nextRow(Row &row) const
{
    if (row.row + 1 < rowsOf(row.line)) {
        ++row.row;
        return true;
    }
    if (row.line + 1 >= lineCount())
        return false;
    row = {row.line + 1, 0};
    return true;
}

bool ListMemo::previousRow(Row &row) const
{
    if (row.row > 0) {
        --row.row;
        return true;
    }
    if (row.line == 0)
        return false;
    // Entering a line from below needs its number of rows, so the line above gets laid out here;
    // going down starts at row 0 and needs no layout yet.
    row = {row.line - 1, rowsOf(row.line - 1) - 1};
    return true;
}

// Searches from the last row upwards. An index where a line wraps belongs to the lower row: with
// rows starting at 0, 20 and 40, index 20 is in row 1 and index 19 in row 0.
ListMemo::Row ListMemo::rowAt(Place place) const
{
    const QTextLayout *layout = layoutOf(place.line);
    for (int i = layout->lineCount() - 1; i > 0; --i) {
        if (place.index >= layout->lineAt(i).textStart())
            return {place.line, i};
    }
    return {place.line, 0};
}

// The first line's top keeps the margin above it, as a text document does.
qreal ListMemo::topY() const
{
    return m_top.line == 0 ? kMargin : 0;
}

// Worked out from the font's line spacing, not from the rows really shown: a height of 104 and a
// spacing of 20 give (104 - 4) / 20 = 5. It is at least 1, so that paging moves even in a very low
// box.
int ListMemo::rowsOnScreen() const
{
    const qreal height = QFontMetricsF(font()).lineSpacing();
    return std::max(1, int((viewport()->height() - kMargin) / std::max<qreal>(height, 1)));
}

// Positive counts go down, negative ones up. Steps past either end of the text are dropped.
void ListMemo::scrollRows(int rows)
{
    const bool down = rows > 0;
    Row top = m_top;
    for (; rows > 0 && nextRow(top); --rows) {
    }
    for (; rows < 0 && previousRow(top); ++rows) {
    }
    // The last row stays at the bottom: no scrolling past the end.
    Row bottom{lineCount() - 1, rowsOf(lineCount() - 1) - 1};
    // Going back one row less than fit on the screen gives the lowest top row allowed. With 5 rows
    // on screen that is four rows above the last one.
    int fits = rowsOnScreen();
    Row last = bottom;
    for (int i = 1; i < fits && previousRow(last); ++i) {
    }
    // Only scrolling down is limited. If the view already stands below the limit it stays there,
    // rather than jumping back up on a request to go down.
    if (down && std::pair(top.line, top.row) > std::pair(last.line, last.row))
        top = std::pair(m_top.line, m_top.row) > std::pair(last.line, last.row) ? m_top : last;
    // Nothing is touched when the top stays the same; wheelEvent compares m_top to see whether the
    // view moved.
    if (top.line != m_top.line || top.row != m_top.row) {
        m_top = top;
        viewport()->update();
    }
}

qreal ListMemo::rowHeight(Row row) const
{
    return layoutOf(row.line)->lineAt(row.row).height();
}

// Scrolls as little as needed. A caret above the view gets its row put at the top, one fully in
// view changes nothing, and for one below a new top is chosen that puts its row at the bottom.
void ListMemo::ensureCaretVisible()
{
    const Row row = rowAt(m_caret);
    if (std::pair(row.line, row.row) < std::pair(m_top.line, m_top.row)) {
        m_top = row;
        viewport()->update();
        return;
    }
    const qreal height = viewport()->height();
    qreal y = topY();
    Row walk = m_top;
    // Looks only a little more than a screen ahead, so a jump to a far line does not lay out
    // everything in between.
    for (int i = 0; i <= rowsOnScreen() + 1; ++i) {
        const qreal h = rowHeight(walk);
        if (walk.line == row.line && walk.row == row.row) {
            // A row cut off by the lower edge counts as not visible.
            if (y + h <= height)
                return;
            break;
        }
        y += h;
        if (!nextRow(walk))
            break;
    }
    // The caret's row at the bottom.
    Row top = row;
    qreal used = rowHeight(row);
    // Adds rows above the caret's row while they fit. With a height of 100 and rows of 30 the sum
    // goes 30, 60, 90, and the next would make 120, so the caret's row becomes the third. The
    // first line also needs room for its margin.
    for (Row previous = row; previousRow(previous);) {
        const qreal h = rowHeight(previous) + (previous.line == 0 ? kMargin : 0);
        if (used + h > height)
            break;
        used += rowHeight(previous);
        top = previous;
    }
    m_top = top;
    viewport()->update();
}

void ListMemo::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The wrap depends on the width, so no layout stays valid. The old row number may not exist in
    // the new wrap, so the view goes back to the first row of its top line.
    dropLayouts(0);
    m_top.row = 0;
}

void ListMemo::changeEvent(QEvent *event)
{
    // A new font changes the rows as a new width does, so the same is dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        dropLayouts(0);
        m_top.row = 0;
    }
    QAbstractScrollArea::changeEvent(event);
}

void ListMemo::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QRect area = event->rect();
    // The right margin stays clear of a selection running to a line's end.
    area.setRight(std::min(area.right(), int(viewport()->width() - kMargin + 1)));
    painter.setClipRect(area);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(palette().text().color());
    const auto [first, last] = std::minmax(m_anchor, m_caret);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const int height = viewport()->height();
    qreal y = topY();
    for (int line = m_top.line; line < lineCount() && y <= height; ++line) {
        QTextLayout *layout = layoutOf(line);
        // If the view starts within a wrapped line, the whole layout is drawn shifted up by the
        // rows above. With rows of 20 and m_top.row 2 it is drawn 40 higher, so row 2 comes to lie
        // at the top.
        const qreal skipped = line == m_top.line && m_top.row > 0 && m_top.row < layout->lineCount()
                                  ? layout->lineAt(m_top.row).y()
                                  : 0;
        const QPointF offset(0, y - skipped);
        QList<QTextLayout::FormatRange> selections;
        if (first != last && first.line <= line && line <= last.line) {
            const int start = first.line == line ? first.index : 0;
            // Where the selection goes on into the next line, the range reaches one past the text.
            // This marks the line break as selected and gives an empty line something to show.
            const int stop = last.line == line ? last.index : int(layout->text().size()) + 1;
            if (stop > start)
                selections.append({start, stop - start, selected});
        }
        layout->draw(&painter, offset, selections, area);
        // The caret is drawn only with the focus and in the visible half of its blinking.
        if (m_caretShown && m_caret.line == line && hasFocus())
            layout->drawCursor(&painter, offset, m_caret.index, 1);
        y += layout->boundingRect().bottom() - skipped;
    }
}

// ---------------------------------------------------------------------------
// The list and the program's changes.

void ListMemo::setList(zufra::StringList *list)
{
    m_list = list;
    showListFrom(0);
}

// To be called after the program has changed the list itself, with the first line that differs. It
// discards what the box remembers about that line and those after it.
void ListMemo::showListFrom(int from)
{
    from = std::max(from, 0);
    const int before = lineCount();
    m_trailing = true;
    m_rests.erase(m_rests.lower_bound(from), m_rests.end());
    dropLayouts(from);
    // The recorded changes hold line numbers and byte offsets of the former text, and replaying
    // them now would hit the wrong bytes.
    clearHistory();
    // The line is clamped before the index, which depends on that line's length. This comes after
    // the rests are dropped, because shownLength reads them.
    const auto clamp = [this](Place &place) {
        place.line = std::min(place.line, lineCount() - 1);
        place.index = std::clamp(place.index, 0, shownLength(place.line));
    };
    clamp(m_caret);
    clamp(m_anchor);
    if (m_top.line >= lineCount())
        m_top = {lineCount() - 1, 0};
    else if (m_top.line >= from)
        m_top.row = 0;
    if (accessibleOn() && from < lineCount()) {
        // A learned line added at the end is read as text inserted there;
        // what the lines from `from` held before is gone.
        const int offset = offsetOf({from, 0});
        const QString shown = textBetween(offset, characterCount());
        if (from >= before - 1) {
            QAccessibleTextInsertEvent inserted(this, offset, shown);
            QAccessible::updateAccessibility(&inserted);
        } else {
            QAccessibleTextUpdateEvent updated(this, offset, QString(), shown);
            QAccessible::updateAccessibility(&updated);
        }
    }
    viewport()->update();
    updateGeometry();
}

void ListMemo::clearHistory()
{
    m_undo.clear();
    m_redo.clear();
}

// Gives the list's lines in full, with no "…" and without the empty line after the last; text()
// gives what is shown instead.
QStringList ListMemo::lines() const
{
    QStringList result;
    if (m_list == nullptr)
        return result;
    result.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i)
        result.append(fromUtf8(m_list->at(i)));
    return result;
}

void ListMemo::setLines(const QStringList &lines)
{
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        utf8.push_back(line.toStdString());
    setUtf8Lines(utf8);
}

// Replaces the whole content as a change by the program: the undo history goes, unlike with
// setText. Without a list the call does nothing.
void ListMemo::setUtf8Lines(const std::vector<std::string> &lines)
{
    if (m_list == nullptr)
        return;
    m_list->assign(lines);
    showListFrom(0);
}

// The text as shown, with "…" for hidden stretches. The trailing empty line counts too, so a list
// of "a" and "b" gives "a", a break, "b" and a final break.
QString ListMemo::text() const
{
    QString result;
    for (int i = 0; i < lineCount(); ++i) {
        if (i > 0)
            result += QLatin1Char('\n');
        result += shownText(i);
    }
    return result;
}

// Made as an edit over everything selected, so it can be undone.
void ListMemo::setText(const QString &text)
{
    selectAll();
    insert(text);
}

// ---------------------------------------------------------------------------
// Edits: each goes into the list at once, as the list's own replace.

std::string ListMemo::bytesBetween(int firstLine, std::size_t from, int lastLine,
                                   std::size_t to) const
{
    // Sums the sizes first, so that the result is allocated once. The sum counts whole lines and
    // may be more than is copied.
    std::size_t size = 0;
    for (int line = firstLine; line <= lastLine; ++line)
        size += listLine(line).size() + 1;
    std::string text;
    text.reserve(size);
    for (int line = firstLine; line <= lastLine; ++line) {
        const std::string_view whole = listLine(line);
        // The start applies only to the first line and the end only to the last: for "abc" and
        // "def" from byte 1 to byte 2 the result is "bc", a break and "de". Within one line both
        // apply, so the start must not lie behind the end.
        const std::size_t begin = line == firstLine ? from : 0;
        const std::size_t end = line == lastLine ? to : whole.size();
        text.append(whole.substr(begin, end - begin));
        if (line < lastLine)
            text += '\n';
    }
    return text;
}

// The one place where user edits reach the list. It replaces the bytes from one position to
// another and returns the Change needed to take that back; the caller adds the carets. It needs a
// list, ordered positions, and offsets on character boundaries. Rests, m_trailing and the caches
// are brought in line here as well.
ListMemo::Change ListMemo::replaceText(int first, std::size_t from, int last, std::size_t to,
                                       std::string text)
{
    // The lines it touches keep the cuts they show now.
    for (const int line : {first, last}) {
        // The cut is written down before the edit. Otherwise it would be worked out again from the
        // line's new start, and each character typed before the "…" would push another one into
        // it.
        if (!m_rests.count(line) && listLine(line).size() > static_cast<std::size_t>(kShownLength))
            m_rests[line] = restsOf(line);
    }
    Change change;
    change.line = first;
    change.at = from;
    change.removed = bytesBetween(first, from, last, to);
    // Line numbers are stored relative to the first line, and apply() adds that line again when it
    // puts the rests back.
    for (auto it = m_rests.lower_bound(first); it != m_rests.end() && it->first <= last; ++it)
        change.rests.emplace_back(it->first - first, it->second);

    const int breaks = lineBreaks(text);
    // The byte column at which the text behind the edit goes on in its new line. With a start at
    // 5, "ab" gives 7; "x", a break and "yz" give 4 - 1 - 1 = 2.
    const std::size_t tail = breaks == 0 ? from + text.size() : text.size() - text.rfind('\n') - 1;
    const int blocks = lineCount();
    const bool trailingBefore = m_trailing;
    const int lastBlock = blocks - 1;
    // Whether the text ends in an empty line afterwards: the last line's
    // new text, if the edit reaches it.
    bool emptyLast = m_trailing;
    // The last line ends up empty only if the new text ends in nothing, no old text stays in front
    // of it and none follows. Enter at the end of a last line "abc" meets all three: the new text
    // ends in a break and the edit reaches byte 3 of 3.
    if (last >= lastBlock) {
        const std::string_view lastPiece =
            breaks == 0 ? std::string_view(text)
                        : std::string_view(text).substr(text.rfind('\n') + 1);
        emptyLast = lastPiece.empty() && (breaks > 0 || from == 0) && to >= listLine(last).size();
    }

    // The rests move with the text around them.
    Rests head;
    Rests after;
    bool explicitHead = false;
    bool explicitTail = false;
    if (const auto it = m_rests.find(first); it != m_rests.end()) {
        // The flags remember that the line had an entry, even if all its rests go. An empty entry
        // is still stored, as it keeps the line from being cut anew.
        explicitHead = true;
        for (const Rest &rest : it->second) {
            // Only rests that end before the edit stay; those within the replaced bytes go with
            // them.
            if (rest.at + rest.size <= from)
                head.push_back(rest);
        }
    }
    if (const auto it = m_rests.find(last); it != m_rests.end()) {
        explicitTail = true;
        for (const Rest &rest : it->second) {
            // Moved by the same distance as the text: with the old end at 5 and the tail at 7, a
            // rest at 20 goes to 22.
            if (rest.at >= to)
                after.push_back({rest.at - to + tail, rest.size});
        }
    }
    std::map<int, Rests> moved;
    for (auto &[line, rests] : m_rests) {
        if (line < first)
            moved.emplace(line, std::move(rests));
        else if (line > last)
            moved.emplace(line + breaks - (last - first), std::move(rests));
    }
    if (breaks == 0) {
        if (explicitHead || explicitTail) {
            // Without a break both ends meet in one line. The rests in front go first, which keeps
            // them in rising order.
            head.insert(head.end(), after.begin(), after.end());
            moved[first] = std::move(head);
        }
    } else {
        if (explicitHead)
            moved[first] = std::move(head);
        if (explicitTail)
            moved[first + breaks] = std::move(after);
    }
    m_rests = std::move(moved);
    // Long text put in shows cut from its start, as a line of the list does.
    if (text.size() > static_cast<std::size_t>(kShownLength)) {
        m_rests.erase(first);
        m_rests.erase(first + breaks);
    }

    m_list->replace(first, from, last, to, text);
    // Counts the shown lines, the trailing empty one included: replacing part of one line among 4
    // by text with one break gives 4 - 0 + 1 = 5.
    const int newBlocks = blocks - (last - first) + breaks;
    // An empty line after the last break is no line of the list.
    if (emptyLast && m_list->count() == newBlocks)
        m_list->replace(newBlocks - 1, 0, newBlocks, 0, {});
    m_trailing = emptyLast || m_list->count() == 0;
    // Moved only now, as the checks and the list's replace above still needed the text.
    change.inserted = std::move(text);
    // If the number of lines stays the same, later layouts remain right under their numbers and
    // only the touched ones go. Offsets after the first line go in either case, since its length
    // may have changed.
    if (last - first == breaks && trailingBefore == m_trailing) {
        for (int line = first; line <= last; ++line)
            m_layouts.erase(line);
        if (static_cast<std::size_t>(first) < m_offsets.size())
            m_offsets.resize(static_cast<std::size_t>(first));
    } else {
        dropLayouts(first);
    }
    return change;
}

// The way of all the user's edits. The places may come in either order and refer to the shown
// text. The typed flag allows joining with the step before; pastes and programmed inserts pass
// false.
void ListMemo::edit(Place from, Place to, const QString &text, bool typed)
{
    if (m_list == nullptr)
        return;
    if (to < from)
        std::swap(from, to);
    // The places are turned into bytes before anything changes, because byteOf reads the present
    // line and its rests.
    const std::size_t fromByte = byteOf(from);
    const std::size_t toByte = byteOf(to);
    std::string bytes = asListText(text);
    // Nothing replaced by nothing leaves no undo step and sends no signal.
    if (from == to && bytes.empty())
        return;
    const int offset = accessibleOn() ? offsetOf(from) : 0;
    // A reader is told what was removed, which can be read only before the edit.
    const QString removedText = accessibleOn() ? textBetween(offset, offsetOf(to)) : QString();
    const Place caretBefore = m_caret;
    const Place anchorBefore = m_anchor;
    Change change = replaceText(from.line, fromByte, to.line, toByte, std::move(bytes));
    change.caretBefore = caretBefore;
    change.anchorBefore = anchorBefore;
    change.typed = typed;
    // What was undone before no longer fits the changed text.
    m_redo.clear();
    // Typing runs into one step of undo, as in any text box.
    if (typed && !m_undo.empty() && change.removed.empty() && m_undo.back().typed &&
        m_undo.back().removed.empty() && change.inserted.find('\n') == std::string::npos) {
        Change &previous = m_undo.back();
        // Joined only when the new text starts where the last step's text ends. After "a" typed at
        // byte 4, a "b" at byte 5 fits, as 4 + 1 = 5, and the step then holds "ab" at 4. Breaks,
        // or text typed over a selection, begin a step of their own.
        if (previous.line == change.line && previous.inserted.find('\n') == std::string::npos &&
            previous.at + previous.inserted.size() == change.at) {
            previous.inserted += change.inserted;
            // Cleared as a sign that the change is already in the step before: the condition below
            // then does not push it.
            change.typed = false; // merged
        }
    }
    // Worked out from bytes after the edit, before the Change is moved into the history.
    const Place place = endOf(from.line, fromByte, change.inserted);
    if (change.typed || !typed)
        m_undo.push_back(std::move(change));
    m_caret = m_anchor = place;
    m_wantedX = -1;
    if (accessibleOn())
        tellChange(offset, removedText, textBetween(offset, offsetOf(place)));
    caretChanged(true, true);
}

// Chooses the event by what is there: only added, only removed, or one replaced by the other.
void ListMemo::tellChange(int offset, const QString &removed, const QString &added)
{
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, offset, added);
        QAccessible::updateAccessibility(&event);
    } else if (added.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, offset, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, offset, removed, added);
        QAccessible::updateAccessibility(&event);
    }
}

// The place right behind text put in at that byte. For "x", a break and "yz" it is byte 2 of the
// next line; without a break it is the start plus the text's size.
ListMemo::Place ListMemo::endOf(int line, std::size_t at, std::string_view text) const
{
    const std::size_t lastBreak = text.rfind('\n');
    if (lastBreak == std::string_view::npos)
        return placeOfByte(line, at + text.size());
    return placeOfByte(line + lineBreaks(text), text.size() - lastBreak - 1);
}

// Serves both undo and redo. The inserted text, still in the list, is replaced by the removed one;
// replaceText returns the opposite change, which goes onto the other stack. This works only if the
// text is just as the change left it, so changes must be applied in stack order.
void ListMemo::apply(Change &change, std::vector<Change> &other)
{
    const int breaks = lineBreaks(change.inserted);
    const int last = change.line + breaks;
    const std::size_t to = breaks == 0 ? change.at + change.inserted.size()
                                       : change.inserted.size() - change.inserted.rfind('\n') - 1;
    // The end of the text about to be replaced, taken while it is still there. It becomes the
    // caret of the opposite change, so a redo puts the caret behind the text it restores.
    const Place redoCaret = placeOfByte(last, to);
    const bool tell = accessibleOn();
    const int offset = tell ? offsetOf(placeOfByte(change.line, change.at)) : 0;
    const QString removedText = tell ? textBetween(offset, offsetOf(redoCaret)) : QString();
    // The removed text is copied, not moved, as it is still needed below for counting lines and
    // telling a reader.
    Change back = replaceText(change.line, change.at, last, to, change.removed);
    // The lines are as they were before the change: so are their cuts.
    const int restored = change.line + lineBreaks(change.removed);
    for (int line = change.line; line <= restored; ++line)
        m_rests.erase(line);
    for (auto &[line, rests] : change.rests)
        m_rests[change.line + line] = rests;
    // The rests changed after replaceText had dropped its layouts, so layouts made from other cuts
    // must go too.
    dropLayouts(change.line);
    back.caretBefore = back.anchorBefore = redoCaret;
    const Place caret = change.caretBefore;
    const Place anchor = change.anchorBefore;
    other.push_back(std::move(back));
    if (tell) {
        const Place end = endOf(change.line, change.at, change.removed);
        tellChange(offset, removedText, textBetween(offset, offsetOf(end)));
    }
    // The anchor is set first and the caret second with the anchor kept, which brings back a
    // selection in its old direction.
    setCaret(anchor);
    setCaret(caret, true);
}

void ListMemo::undo()
{
    if (m_undo.empty())
        return;
    Change change = std::move(m_undo.back());
    m_undo.pop_back();
    apply(change, m_redo);
}

void ListMemo::redo()
{
    if (m_redo.empty())
        return;
    Change change = std::move(m_redo.back());
    m_redo.pop_back();
    apply(change, m_undo);
}

// Replaces the selection, or puts the text at the caret when there is none, as an undo step of its
// own.
void ListMemo::insert(const QString &text)
{
    edit(m_anchor, m_caret, text, false);
}

// Reads the list's bytes, not the shown text, so a selected "…" is copied as the whole stretch it
// stands for.
QString ListMemo::selectedText() const
{
    const auto [first, last] = std::minmax(m_anchor, m_caret);
    return fromUtf8(bytesBetween(first.line, byteOf(first), last.line, byteOf(last)));
}

void ListMemo::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void ListMemo::removeSelected()
{
    if (hasSelection())
        insert(QString());
}

void ListMemo::cut()
{
    if (!hasSelection())
        return;
    // Must come first, as the next call removes the selection.
    copy();
    insert(QString());
}

void ListMemo::paste()
{
    pasteFrom(QGuiApplication::clipboard()->mimeData());
}

// Pasted data that holds no format at all (a clipboard that was never given
// anything) is ignored; of the rest only the text is read.
void ListMemo::pasteFrom(const QMimeData *source)
{
    if (!holdsAFormat(source) || !source->hasText())
        return;
    insert(source->text());
}

// With a selection, removes just that, whatever the direction. Otherwise it removes from the caret
// to where the matching move would go, so at a line's start Backspace joins it to the line before.
void ListMemo::deleteChar(bool forward, bool word)
{
    if (hasSelection()) {
        insert(QString());
        return;
    }
    qreal keepX = -1;
    Place to = placeAfter(forward ? (word ? Move::WordRight : Move::Right)
                                  : (word ? Move::WordLeft : Move::Left),
                          keepX);
    if (!word && !forward && to.line == m_caret.line && m_caret.index > 0) {
        // Backspace takes one character, not a whole cluster.
        to.index = m_caret.index - 1;
        // Stepping back one unit may land inside a surrogate pair. For a pair ending at index 2,
        // index 1 holds the low half, so it goes on to 0. For a letter with a combining accent it
        // stops at 1, and only the accent goes.
        if (to.index > 0 && shownText(to.line).at(to.index).isLowSurrogate())
            --to.index;
    }
    // edit() puts the two places in order and does nothing if they are equal, as at either end of
    // the text. Removed text keeps each deletion a step of its own.
    edit(to, m_caret, QString(), true);
}

// ---------------------------------------------------------------------------
// The caret.

void ListMemo::setCaret(Place place, bool keepAnchor)
{
    // Any numbers may be passed in. The line is clamped first because the limit for the index
    // depends on it.
    place.line = std::clamp(place.line, 0, lineCount() - 1);
    place.index = std::clamp(place.index, 0, shownLength(place.line));
    const bool moved = place != m_caret;
    // Worked out before the members change. With the anchor kept, the selection changes if the
    // caret moves; otherwise it changes if there was one or the anchor moves, which includes a
    // plain caret move.
    const bool selection = keepAnchor ? moved : hasSelection() || m_anchor != place;
    m_caret = place;
    if (!keepAnchor)
        m_anchor = place;
    m_wantedX = -1;
    caretChanged(moved, selection);
}

// Shared by everything that moves the caret. The members must already hold their new values, since
// the view, the clipboard and the signals all read them.
void ListMemo::caretChanged(bool moved, bool selection)
{
    m_caretShown = true;
    // Starting the timer again keeps the caret visible while it moves. Half the flash time is the
    // length of one phase; a time of 0 means no blinking.
    if (hasFocus() && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        m_blink.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    if (isVisible())
        ensureCaretVisible();
    viewport()->update();
    if (hasFocus() && isVisible())
        updateMicroFocus();
    if (selection) {
        // On platforms with a selection clipboard, marked text is offered there at once. An empty
        // selection leaves the earlier content.
        if (hasSelection() && QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        if (accessibleOn()) {
            const auto [first, last] = std::minmax(m_anchor, m_caret);
            QAccessibleTextSelectionEvent event(this, offsetOf(first), offsetOf(last));
            event.setCursorPosition(offsetOf(m_caret));
            QAccessible::updateAccessibility(&event);
        }
        emit selectionChanged();
    }
    if (moved) {
        if (accessibleOn()) {
            QAccessibleTextCursorEvent event(this, offsetOf(m_caret));
            QAccessible::updateAccessibility(&event);
        }
        emit caretMoved();
    }
}

void ListMemo::selectAll()
{
    const int last = lineCount() - 1;
    m_anchor = {0, 0};
    const Place end{last, shownLength(last)};
    const bool moved = end != m_caret;
    m_caret = end;
    caretChanged(moved, true);
}

// Works out where a move leads without moving. The second result is the x position to keep for
// further vertical moves, or -1 after any other move.
ListMemo::Place ListMemo::placeAfter(Move move, qreal &keepX) const
{
    Place place = m_caret;
    const int last = lineCount() - 1;
    const qreal wanted = m_wantedX;
    QTextLayout *layout = layoutOf(place.line);
    const int length = int(layout->text().size());
    const auto vertical = [&](int rows) {
        Row row = rowAt(place);
        // The x of the first vertical move is kept: from x 200 down through a short row, the next
        // long row is entered at 200 again.
        const qreal x = wanted >= 0 ? wanted : layout->lineAt(row.row).cursorToX(place.index);
        bool moved = false;
        for (; rows > 0 && nextRow(row); --rows)
            moved = true;
        for (; rows < 0 && previousRow(row); ++rows)
            moved = true;
        if (!moved) {
            // With no row to go to, Down on the last row goes to the end of the line and Up on the
            // first row to its start.
            place.index = rows > 0 ? shownLength(place.line) : 0;
        } else {
            place.line = row.line;
            place.index = layoutOf(row.line)->lineAt(row.row).xToCursor(x);
        }
        return x;
    };
    keepX = -1;
    switch (move) {
    case Move::Start:
        place = {0, 0};
        break;
    case Move::End:
        place = {last, shownLength(last)};
        break;
    case Move::LineStart:
        place.index = 0;
        break;
    case Move::LineEnd:
        place.index = length;
        break;
    case Move::RowStart:
    case Move::RowEnd: {
        const QTextLine row = layout->lineAt(rowAt(place).row);
        if (move == Move::RowStart) {
            place.index = row.textStart();
        } else {
            place.index = row.textStart() + row.textLength();
            // Before the blank where the row wraps, not after it.
            const bool lastRow = row.lineNumber() + 1 >= layout->lineCount();
            if (!lastRow && place.index > row.textStart() &&
                layout->text().at(place.index - 1).isSpace())
                --place.index;
        }
        break;
    }
    case Move::Left:
    case Move::WordLeft:
        // At index 0 the move goes to the end of the line before, and at the text's start the
        // place stays as it is. Right does the same the other way.
        if (place.index > 0)
            place.index = layout->previousCursorPosition(
                place.index,
                move == Move::Left ? QTextLayout::SkipCharacters : QTextLayout::SkipWords);
        else if (place.line > 0)
            place = {place.line - 1, shownLength(place.line - 1)};
        break;
    case Move::Right:
    case Move::WordRight:
        if (place.index < length)
            place.index = layout->nextCursorPosition(place.index, move == Move::Right
                                                                      ? QTextLayout::SkipCharacters
                                                                      : QTextLayout::SkipWords);
        else if (place.line < last)
            place = {place.line + 1, 0};
        break;
    case Move::Up:
        keepX = vertical(-1);
        break;
    case Move::Down:
        keepX = vertical(1);
        break;
    case Move::PageUp:
        keepX = vertical(-rowsOnScreen());
        break;
    case Move::PageDown:
        keepX = vertical(rowsOnScreen());
        break;
    case Move::NextLine:
        if (place.line < last)
            place = {place.line + 1, 0};
        break;
    }
    return place;
}

void ListMemo::moveCaret(Move move, bool keepAnchor)
{
    qreal keepX = -1;
    // Asked first, since it reads the kept x that setCaret resets.
    const Place place = placeAfter(move, keepX);
    if (move == Move::PageUp || move == Move::PageDown)
        scrollRows(move == Move::PageUp ? -rowsOnScreen() : rowsOnScreen());
    setCaret(place, keepAnchor);
    // Stored after setCaret, which has just cleared it.
    m_wantedX = keepX;
}

// Each entry of m_offsets is the offset of a line's first character, filled in only as far as
// asked. Lines of 3 and 5 characters give 0, 4 and 10, one more each for the break.
int ListMemo::offsetOf(Place place) const
{
    const auto line = static_cast<std::size_t>(std::clamp(place.line, 0, lineCount() - 1));
    if (m_offsets.empty())
        m_offsets.push_back(0);
    while (m_offsets.size() <= line) {
        const int previous = int(m_offsets.size()) - 1;
        m_offsets.push_back(m_offsets.back() + shownLength(previous) + 1);
    }
    return m_offsets[line] + place.index;
}

int ListMemo::characterCount() const
{
    const int last = lineCount() - 1;
    return offsetOf({last, 0}) + shownLength(last);
}

ListMemo::Place ListMemo::placeAt(int offset) const
{
    offset = std::clamp(offset, 0, characterCount()); // builds every line's offset
    const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), offset);
    const int line = int(std::distance(m_offsets.begin(), it)) - 1;
    return {line, std::min(offset - m_offsets[static_cast<std::size_t>(line)], shownLength(line))};
}

// Works on the shown text, so a rest reads as "…". Offsets outside the text are clamped, and an
// end before the start gives an empty string.
QString ListMemo::textBetween(int start, int end) const
{
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    const Place first = placeAt(start);
    const Place last = placeAt(end);
    QString result;
    for (int line = first.line; line <= last.line; ++line) {
        const QString shown = shownText(line);
        const int from = line == first.line ? first.index : 0;
        const int to = line == last.line ? last.index : int(shown.size());
        result += shown.mid(from, to - from);
        if (line < last.line)
            result += QLatin1Char('\n');
    }
    return result;
}

// The screen row holding the place, as offsets in the whole text. An empty row is answered with
// the whole line.
std::pair<int, int> ListMemo::rowOf(Place place) const
{
    const QTextLayout *layout = layoutOf(place.line);
    const QTextLine row = layout->lineAt(rowAt(place).row);
    const int start = offsetOf({place.line, 0});
    if (!row.isValid() || row.textLength() == 0)
        return {start, start + int(layout->text().size())};
    int end = row.textStart() + row.textLength();
    // A row that wraps at a blank ends before it.
    if (row.lineNumber() + 1 < layout->lineCount() && layout->text().at(end - 1).isSpace())
        --end;
    return {start + row.textStart(), start + end};
}

namespace {

// The characters that end a word of their own, as the toolkit's text
// cursor counts them.
bool wordSeparator(QChar c)
{
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

} // namespace

// Returns the start of the piece and the offset just behind it, both counted over the whole text.
std::pair<int, int> ListMemo::pieceAt(int offset, QAccessible::TextBoundaryType type) const
{
    const int count = characterCount();
    // An offset outside the text stands for the caret, as a text cursor
    // keeps its place when told one.
    if (offset < 0 || offset > count)
        offset = offsetOf(m_caret);
    const Place place = placeAt(offset);
    // The offset of the line's first character, to which the results within the line are added.
    const int lineStart = offset - place.index;
    const QTextLayout *layout = layoutOf(place.line);
    const QString &text = layout->text();
    const int length = int(text.size());
    switch (type) {
    case QAccessible::CharBoundary:
        // Takes a whole cluster. At a line's end the character is the break, and at the end of the
        // text the piece is empty.
        if (place.index < length)
            return {offset, lineStart + layout->nextCursorPosition(place.index)};
        return {offset, std::min(offset + 1, count)};
    case QAccessible::WordBoundary: {
        // From the word's start, or the one before the blanks; to its end.
        int start = place.index;
        // At the end of a line, behind a blank or a separator, no word is touched, so the start
        // stays and the piece is empty.
        const bool atEnd = start == length && start > 0 &&
                           (text.at(start - 1).isSpace() || wordSeparator(text.at(start - 1)));
        // Searching back from one further on keeps the first letter of a word in its own word: in
        // "ab cd" index 3 gives 3, while the blank at 2 gives the word before it, from 0.
        if (start > 0 && !atEnd)
            start = layout->previousCursorPosition(start < length ? start + 1 : start,
                                                   QTextLayout::SkipWords);
        int end = start;
        // A run of separators makes a piece of its own; other pieces end at a blank or separator.
        if (end < length && wordSeparator(text.at(end))) {
            while (end < length && wordSeparator(text.at(end)))
                ++end;
        } else {
            while (end < length && !text.at(end).isSpace() && !wordSeparator(text.at(end)))
                ++end;
        }
        return {lineStart + start, lineStart + end};
    }
    case QAccessible::LineBoundary:
        return rowOf(place);
    // Sentences are not told apart: the whole line is given.
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
        return {lineStart, lineStart + length};
    case QAccessible::NoBoundary:
        return {0, count};
    }
    return {offset, offset};
}

// In the viewport's coordinates. A place above the view gets a rectangle just above the edge, with
// no walk up to find its true height.
QRect ListMemo::caretRect(Place place) const
{
    qreal y = topY();
    const Row target = rowAt(place);
    if (std::pair(target.line, target.row) < std::pair(m_top.line, m_top.row))
        return QRect(int(kMargin), -1 - QFontMetrics(font()).height(), 1,
                     QFontMetrics(font()).height());
    Row row = m_top;
    // The walk stops after four heights of the viewport, so a caret far below does not lay out all
    // lines up to it. The y is then only known to lie out of sight.
    while (!(row.line == target.line && row.row == target.row) && y < viewport()->height() * 4) {
        y += layoutOf(row.line)->lineAt(row.row).height();
        if (!nextRow(row))
            break;
    }
    const QTextLine line = layoutOf(place.line)->lineAt(target.row);
    const qreal x = line.cursorToX(place.index);
    return QRect(int(x), int(y), 1, int(std::ceil(line.height())));
}

// Gives the nearest place for any point: above the text the first visible row, below it the last
// row, and beside a row one of its ends.
ListMemo::Place ListMemo::placeAtPoint(QPoint point) const
{
    qreal y = topY();
    Row row = m_top;
    if (point.y() < y)
        return {row.line, layoutOf(row.line)->lineAt(row.row).xToCursor(point.x())};
    for (;;) {
        const QTextLine line = layoutOf(row.line)->lineAt(row.row);
        if (point.y() < y + line.height())
            return {row.line, line.xToCursor(point.x())};
        y += line.height();
        Row next = row;
        if (!nextRow(next))
            return {row.line, line.xToCursor(point.x())};
        row = next;
    }
}

// ---------------------------------------------------------------------------
// Keys, mouse, wheel, focus.

namespace {

struct KeyMove {
    QKeySequence::StandardKey key;
    ListMemo::Move move;
    bool select;
};

// Read by event() to claim the keys and by keyPressEvent() to carry them out, so a new entry works
// in both. The last column keeps the anchor.
constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToNextChar, ListMemo::Move::Right, false},
    {QKeySequence::MoveToPreviousChar, ListMemo::Move::Left, false},
    {QKeySequence::MoveToNextWord, ListMemo::Move::WordRight, false},
    {QKeySequence::MoveToPreviousWord, ListMemo::Move::WordLeft, false},
    {QKeySequence::MoveToNextLine, ListMemo::Move::Down, false},
    {QKeySequence::MoveToPreviousLine, ListMemo::Move::Up, false},
    {QKeySequence::MoveToStartOfLine, ListMemo::Move::RowStart, false},
    {QKeySequence::MoveToEndOfLine, ListMemo::Move::RowEnd, false},
    {QKeySequence::MoveToStartOfBlock, ListMemo::Move::LineStart, false},
    {QKeySequence::MoveToEndOfBlock, ListMemo::Move::LineEnd, false},
    {QKeySequence::MoveToStartOfDocument, ListMemo::Move::Start, false},
    {QKeySequence::MoveToEndOfDocument, ListMemo::Move::End, false},
    {QKeySequence::MoveToNextPage, ListMemo::Move::PageDown, false},
    {QKeySequence::MoveToPreviousPage, ListMemo::Move::PageUp, false},
    {QKeySequence::SelectNextChar, ListMemo::Move::Right, true},
    {QKeySequence::SelectPreviousChar, ListMemo::Move::Left, true},
    {QKeySequence::SelectNextWord, ListMemo::Move::WordRight, true},
    {QKeySequence::SelectPreviousWord, ListMemo::Move::WordLeft, true},
    {QKeySequence::SelectNextLine, ListMemo::Move::Down, true},
    {QKeySequence::SelectPreviousLine, ListMemo::Move::Up, true},
    {QKeySequence::SelectStartOfLine, ListMemo::Move::RowStart, true},
    {QKeySequence::SelectEndOfLine, ListMemo::Move::RowEnd, true},
    {QKeySequence::SelectStartOfBlock, ListMemo::Move::LineStart, true},
    {QKeySequence::SelectEndOfBlock, ListMemo::Move::LineEnd, true},
    {QKeySequence::SelectStartOfDocument, ListMemo::Move::Start, true},
    {QKeySequence::SelectEndOfDocument, ListMemo::Move::End, true},
    {QKeySequence::SelectNextPage, ListMemo::Move::PageDown, true},
    {QKeySequence::SelectPreviousPage, ListMemo::Move::PageUp, true},
};

// A key that types its text, as a plain or shifted key, or by AltGr.
bool typedText(const QKeyEvent &key)
{
    // Shift, the keypad and AltGr may be held; any other modifier, such as Ctrl, makes the key a
    // command. Keys like Tab drop out because their text is not printable.
    const Qt::KeyboardModifiers plain =
        Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    return !key.text().isEmpty() && key.text().at(0).isPrint() && !(key.modifiers() & ~plain);
}

} // namespace

bool ListMemo::event(QEvent *event)
{
    // The keys a text box takes, before the window's shortcuts see them.
    if (event->type() == QEvent::ShortcutOverride) {
        // An accepted override makes the toolkit send the key as an ordinary press to this box
        // instead of running a window shortcut. What is not accepted here can still be a shortcut.
        auto *key = static_cast<QKeyEvent *>(event);
        for (const KeyMove &move : kKeyMoves) {
            if (key->matches(move.key)) {
                event->accept();
                return true;
            }
        }
        // Each of these needs its matching case in keyPressEvent, or the key would be taken from
        // the window and do nothing.
        for (const auto standard :
             {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
              QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete,
              QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord}) {
            if (key->matches(standard)) {
                event->accept();
                return true;
            }
        }
        if (typedText(*key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Tries moves, then commands, then single keys, then typed text; the first match ends it.
void ListMemo::keyPressEvent(QKeyEvent *event)
{
    for (const KeyMove &move : kKeyMoves) {
        if (event->matches(move.key)) {
            moveCaret(move.move, move.select);
            return;
        }
    }
    const struct {
        QKeySequence::StandardKey key;
        void (ListMemo::*action)();
    } actions[] = {
        {QKeySequence::Undo, &ListMemo::undo},
        {QKeySequence::Redo, &ListMemo::redo},
        {QKeySequence::Cut, &ListMemo::cut},
        {QKeySequence::Paste, &ListMemo::paste},
        {QKeySequence::SelectAll, &ListMemo::selectAll},
    };
    for (const auto &[key, action] : actions) {
        if (event->matches(key)) {
            (this->*action)();
            return;
        }
    }
    // Stands apart because copy() is a const method, whose pointer does not fit the table above.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteChar(event->matches(QKeySequence::DeleteEndOfWord), true);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        // With Shift it deletes as without it; other modifiers fall through, as word deletion was
        // already matched above.
        if (!(event->modifiers() & ~Qt::ShiftModifier)) {
            deleteChar(false, false);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (!(event->modifiers() & ~Qt::KeypadModifier)) {
            deleteChar(true, false);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter too starts a new line: no list line holds a soft break.
        edit(m_anchor, m_caret, QStringLiteral("\n"), false);
        return;
    default:
        break;
    }
    if (typedText(*event)) {
        edit(m_anchor, m_caret, event->text(), true);
        return;
    }
    // Passes the key on to the parent widget.
    event->ignore();
}

void ListMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        Place from = std::min(m_anchor, m_caret);
        Place to = std::max(m_anchor, m_caret);
        // An input method replaces text relative to the caret, and only if nothing is selected. At
        // index 10 with a start of -3 and a length of 3, the range is 7 to 10.
        if (event->replacementLength() > 0 && from == to) {
            from.index =
                std::clamp(from.index + event->replacementStart(), 0, shownLength(from.line));
            to.index = std::clamp(from.index + event->replacementLength(), 0, shownLength(to.line));
        }
        edit(from, to, event->commitString(), true);
    }
    event->accept();
}

QVariant ListMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // caretRect counts from the viewport, while the query is answered in the widget's own
        // coordinates.
        return caretRect(m_caret).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Positions count within the caret's line, because that line alone is given as the
        // surrounding text.
        return m_caret.index;
    case Qt::ImAnchorPosition:
        // An anchor in another line cannot be told this way, so it is given as the caret's own
        // position.
        return m_anchor.line == m_caret.line ? m_anchor.index : m_caret.index;
    case Qt::ImSurroundingText:
        return shownText(m_caret.line);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void ListMemo::mousePressEvent(QMouseEvent *event)
{
    const Place place = placeAtPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        setCaret(place, event->modifiers() & Qt::ShiftModifier);
        m_dragging = true;
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // The caret goes to the pointer first, which also ends a selection, so the paste lands
        // there without replacing marked text.
        setCaret(place);
        pasteFrom(QGuiApplication::clipboard()->mimeData(QClipboard::Selection));
    }
}

void ListMemo::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        const QPoint point = event->position().toPoint();
        // Outside the viewport each mouse move scrolls one row, and the caret then goes to the
        // nearest row in view.
        if (point.y() < 0)
            scrollRows(-1);
        else if (point.y() > viewport()->height())
            scrollRows(1);
        setCaret(placeAtPoint(point), true);
    }
}

void ListMemo::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void ListMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Place place = placeAtPoint(event->position().toPoint());
    // The word under the pointer, or the one character there.
    const QString text = shownText(place.line);
    const auto inWord = [&](int i) { return text.at(i).isLetterOrNumber(); };
    // Grows both ways over letters and digits: in "foo bar" a click at 5 selects 4 to 7. If
    // neither side has one, the next character alone is taken, and at the end of the line nothing.
    int start = place.index;
    int end = place.index;
    while (start > 0 && inWord(start - 1))
        --start;
    while (end < text.size() && inWord(end))
        ++end;
    if (start == end && end < text.size())
        ++end;
    setCaret({place.line, start});
    setCaret({place.line, end}, true);
}

void ListMemo::wheelEvent(QWheelEvent *event)
{
    m_wheel += event->angleDelta().y();
    // Fine wheels send less than the 120 of a full step, so the remainder is carried on: three
    // events of 50 make one step and leave 30. Dividing cuts towards zero, so it works the same in
    // both directions.
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    const Row before = m_top;
    if (steps != 0)
        scrollRows(-steps * QApplication::wheelScrollLines());
    // At either end of the text the event is left to the parent. Parts of a step are accepted, as
    // they count towards the next one.
    if (steps != 0 && before.line == m_top.line && before.row == m_top.row)
        event->ignore();
    else
        event->accept();
}

void ListMemo::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_caretShown = true;
    if (QGuiApplication::styleHints()->cursorFlashTime() > 0)
        m_blink.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    viewport()->update();
}

void ListMemo::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Without the focus there is no caret, so the timer need not run.
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

void ListMemo::timerEvent(QTimerEvent *event)
{
    // Other timers of this object are the base class's business.
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // Repaints only the caret's strip, one pixel wider on each side.
    viewport()->update(caretRect(m_caret).adjusted(-1, 0, 1, 0));
}

// The menu of a plain text box, in the toolkit's words.
void ListMemo::contextMenuEvent(QContextMenuEvent *event)
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    // A null text stands for a separator. A null action stands for copying, since the const copy()
    // does not fit the pointer type. Whether an item is enabled is settled when the menu opens.
    const struct {
        const char *text;
        QKeySequence::StandardKey key;
        bool enabled;
        void (ListMemo::*action)();
    } items[] = {
        {"&Undo", QKeySequence::Undo, !m_undo.empty(), &ListMemo::undo},
        {"&Redo", QKeySequence::Redo, !m_redo.empty(), &ListMemo::redo},
        {nullptr, QKeySequence::UnknownKey, false, nullptr},
        {"Cu&t", QKeySequence::Cut, hasSelection(), &ListMemo::cut},
        {"&Copy", QKeySequence::Copy, hasSelection(), nullptr},
        {"&Paste", QKeySequence::Paste, holdsAFormat(clipboard) && clipboard->hasText(),
         &ListMemo::paste},
        {"Delete", QKeySequence::UnknownKey, hasSelection(), &ListMemo::removeSelected},
        {nullptr, QKeySequence::UnknownKey, false, nullptr},
        {"Select All", QKeySequence::SelectAll, true, &ListMemo::selectAll},
    };
    QMenu menu(this);
    for (const auto &item : items) {
        if (item.text == nullptr) {
            menu.addSeparator();
            continue;
        }
        // Looked up under the toolkit's own translation context, so the words come out in the
        // language of its loaded translations.
        QString text = QCoreApplication::translate("QWidgetTextControl", item.text);
        // A menu shows what follows the tab as the shortcut, in a column of its own.
        if (item.key != QKeySequence::UnknownKey)
            text += u'\t' + QKeySequence(item.key).toString(QKeySequence::NativeText);
        QAction *action = menu.addAction(text);
        action->setEnabled(item.enabled);
        const auto slot = item.action;
        connect(action, &QAction::triggered, this, [this, slot] {
            if (slot != nullptr)
                (this->*slot)();
            else
                copy();
        });
    }
    menu.exec(event->globalPos());
}

void ListMemo::dragEnterEvent(QDragEnterEvent *event)
{
    if (holdsAFormat(event->mimeData()) && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListMemo::dragMoveEvent(QDragMoveEvent *event)
{
    if (!holdsAFormat(event->mimeData()) || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The caret follows the pointer to show where the text would land; this ends any selection in
    // the box.
    setCaret(placeAtPoint(event->position().toPoint()));
    event->acceptProposedAction();
}

void ListMemo::dropEvent(QDropEvent *event)
{
    if (!holdsAFormat(event->mimeData()) || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Set again at the drop itself, so the text goes in at the point of release, as one undo step.
    setCaret(placeAtPoint(event->position().toPoint()));
    pasteFrom(event->mimeData());
    event->acceptProposedAction();
}
