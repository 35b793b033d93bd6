#include "ui/widgets/memo.h"

#include "store/cp1251.h"
#include "ui/widgets/qtext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextObjectInterface>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kRestObject = QTextFormat::UserObject + 1;
constexpr int kRestIndex = QTextFormat::UserProperty + 1;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// How many bytes of a UTF-8 line make its first Memo::kShownLength
// characters of the toolkit; the whole line when it is no longer.
std::size_t shownBytes(std::string_view line)
{
    if (line.size() <= static_cast<std::size_t>(Memo::kShownLength))
        return line.size(); // never more characters than bytes
    std::size_t units = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte & 0xC0) == 0x80)
            continue;                  // inside a character
        units += byte >= 0xF0 ? 2 : 1; // four bytes: a surrogate pair
        if (units > static_cast<std::size_t>(Memo::kShownLength))
            return i;
    }
    return line.size();
}

// The rest of a line in Windows-1251, a piece at a time, so that converting
// it takes no more room than it ends up in.
std::string toCp1251(std::string_view text)
{
    constexpr std::size_t kPiece = 65536;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; })));
    while (!text.empty()) {
        std::size_t end = std::min(kPiece, text.size());
        while (end < text.size() && (text[end] & 0xC0) == 0x80)
            ++end; // a piece ends where a character does
        bytes += zufra::Utf8ToCp1251(text.substr(0, end));
        text.remove_prefix(end);
    }
    return bytes;
}

// Draws the "…" that stands for the rest of a cut line, in the memo's font.
class RestMarks : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit RestMarks(QObject *parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &) override
    {
        const QFontMetricsF metrics(doc->defaultFont());
        return {metrics.horizontalAdvance(mark()), metrics.ascent()};
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                    const QTextFormat &) override
    {
        painter->save();
        painter->setFont(doc->defaultFont());
        painter->drawText(QPointF(rect.left(), rect.bottom()), mark());
        painter->restore();
    }

private:
    static QString mark() { return QStringLiteral("…"); }
};

} // namespace

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other box of the window.
    setTabChangesFocus(true);
    auto *marks = new RestMarks(this);
    m_restMarks = marks;
    document()->documentLayout()->registerHandler(kRestObject, marks);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { takeEdit(position, added); });
}

Memo::~Memo() = default;

const std::string *Memo::restOf(const QTextFormat &format) const
{
    // Text typed after a "…" takes on its properties, but not its kind.
    if (format.objectType() != kRestObject)
        return nullptr;
    const int index = format.intProperty(kRestIndex);
    return index >= 0 && static_cast<std::size_t>(index) < m_rests.size()
               ? &m_rests[static_cast<std::size_t>(index)]
               : nullptr;
}

QTextCharFormat Memo::restFormat(std::string_view rest)
{
    QTextCharFormat format;
    format.setObjectType(kRestObject);
    format.setProperty(kRestIndex, static_cast<int>(m_rests.size()));
    m_rests.push_back(toCp1251(rest));
    return format;
}

std::string Memo::lineOf(const QTextBlock &block) const
{
    // A rest may be tens of megabytes: converted into the line in one pass,
    // into room sized once, never through a copy of its own.
    std::size_t size = 0;
    forEachPiece(
        block, [&](const QString &text) { size += 3 * static_cast<std::size_t>(text.size()); },
        [&](std::string_view rest) { size += zufra::Utf8SizeOfCp1251(rest); });
    std::string line(size + zufra::kUtf8Slack, '\0');
    char *out = line.data();
    forEachPiece(
        block,
        [&](const QString &text) {
            const QByteArray utf8 = text.toUtf8();
            out = std::copy(utf8.begin(), utf8.end(), out);
        },
        [&](std::string_view rest) { out = zufra::WriteUtf8(out, rest); });
    line.resize(static_cast<std::size_t>(out - line.data()));
    return line;
}

QStringList Memo::lines() const
{
    if (m_list)
        return qs(m_list->all());
    if (!m_filled)
        return m_constant ? qs(m_constant()) : QStringList{};
    QStringList result;
    const QTextDocument *doc = document();
    result.reserve(doc->blockCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!hasCutLines()) {
            result.append(block.text());
            continue;
        }
        QString line;
        forEachPiece(
            block, [&](const QString &text) { line += text; },
            [&](std::string_view rest) { line += fromUtf8(zufra::Cp1251ToUtf8(rest)); });
        result.append(line);
    }
    // The empty block after a final line break is no line of its own.
    if (!result.isEmpty() && result.constLast().isEmpty())
        result.removeLast();
    return result;
}

void Memo::setLines(const QStringList &lines)
{
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        utf8.push_back(line.toStdString());
    setUtf8Lines(utf8);
}

void Memo::setUtf8Lines(const std::vector<std::string> &lines)
{
    if (m_list) {
        m_list->assign(lines);
        if (m_filled)
            showLines(m_list->all());
        else
            fill();
        return;
    }
    // Lines of its own from now on.
    m_constant = nullptr;
    m_filled = true;
    showLines(lines);
}

void Memo::setList(zufra::StringList *list)
{
    m_list = list;
    m_constant = nullptr;
    if (m_filled)
        showLines(m_list ? m_list->all() : std::vector<std::string>{});
}

void Memo::setConstantLines(const std::vector<std::string> &(*lines)())
{
    m_list = nullptr;
    m_constant = lines;
    if (m_filled)
        showLines(lines());
}

void Memo::fill()
{
    if (m_filled)
        return;
    m_filled = true;
    if (m_fontPending) {
        m_fontPending = false;
        document()->setDefaultFont(font());
    }
    if (m_list)
        showLines(m_list->all());
    else if (m_constant)
        showLines(m_constant());
}

void Memo::showLines(const std::vector<std::string> &lines)
{
    const QScopedValueRollback<bool> program(m_programWrites, true);
    m_rests.clear();
    // Each line keeps its own break, so an empty last line survives. A line
    // too long to show whole shows its start; the rest follows as a mark.
    std::vector<std::pair<int, std::string_view>> cut;
    QString shown;
    int number = 0;
    for (const std::string &line : lines) {
        const std::size_t keep = shownBytes(line);
        shown += fromUtf8(std::string_view(line).substr(0, keep));
        shown += QLatin1Char('\n');
        if (keep < line.size())
            cut.emplace_back(number, std::string_view(line).substr(keep));
        ++number;
    }
    setPlainText(shown);
    for (const auto &[line, rest] : cut) {
        QTextCursor cursor(document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), restFormat(rest));
    }
    document()->clearUndoRedoStacks();
    m_blocks = document()->blockCount();
}

void Memo::insertLine(QTextCursor &cursor, std::string_view line)
{
    const std::size_t keep = shownBytes(line);
    // A plain format: the text must not take on that of a "…" beside it.
    cursor.insertText(fromUtf8(line.substr(0, keep)), QTextCharFormat());
    if (keep < line.size()) {
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          restFormat(line.substr(keep)));
    }
}

void Memo::showListFrom(int from)
{
    if (!m_list || !m_filled)
        return; // read from the list when the document is made
    const QScopedValueRollback<bool> program(m_programWrites, true);
    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (from < doc->blockCount()) {
        cursor.setPosition(doc->findBlockByNumber(from).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        // The last line, which the user left without its break, gets one.
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    const std::vector<std::string> &lines = m_list->all();
    for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i) {
        insertLine(cursor, lines[i]);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    cursor.endEditBlock();
    doc->clearUndoRedoStacks();
    m_blocks = doc->blockCount();
}

void Memo::takeEdit(int position, int added)
{
    if (!m_list || m_programWrites || !m_filled)
        return;
    const QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    // The blocks outside the change are as they were, and as many stand
    // before it: the changed blocks first..lastNew were first..lastOld.
    const int first = doc->findBlock(position).blockNumber();
    const int lastNew =
        doc->findBlock(std::min(position + added, doc->characterCount() - 1)).blockNumber();
    const int lastOld = lastNew - (blocks - m_blocks);
    m_blocks = blocks;
    // The list holds every block but an empty last one.
    const int oldCount = m_list->count();
    const int newCount = blocks - (doc->lastBlock().text().isEmpty() ? 1 : 0);
    const int oldEnd = std::min(lastOld + 1, oldCount); // list lines [first, oldEnd) go
    const int newEnd = std::min(lastNew + 1, newCount); // block lines [first, newEnd) come
    QTextBlock block = doc->findBlockByNumber(first);
    if (oldEnd == first) {
        // Typed into the empty block after the last break: lines at the end.
        for (int line = first; line < newEnd; ++line, block = block.next())
            m_list->add(lineOf(block));
        return;
    }
    if (newEnd >= oldEnd) {
        // Typing within lines, and lines broken: each old line in place, the
        // last one followed by the lines that came after it, which the list
        // puts in after it as it does with any text given as one line.
        int line = first;
        for (; line < oldEnd - 1; ++line, block = block.next())
            m_list->put(line, lineOf(block));
        std::string last = lineOf(block);
        for (block = block.next(); ++line < newEnd; block = block.next())
            (last += '\n') += lineOf(block);
        m_list->put(oldEnd - 1, last);
        return;
    }
    // Lines joined or taken away: the list is made anew, since a line can
    // be taken out of it only so.
    std::vector<std::string> all = m_list->lines();
    std::vector<std::string> taken;
    for (int line = first; line < newEnd; ++line, block = block.next())
        taken.push_back(lineOf(block));
    all.erase(all.begin() + first, all.begin() + oldEnd);
    all.insert(all.begin() + first, std::make_move_iterator(taken.begin()),
               std::make_move_iterator(taken.end()));
    m_list->assign(std::move(all));
}

void Memo::showEvent(QShowEvent *event)
{
    // Before the first paint, so that the lines are there to be seen.
    fill();
    QPlainTextEdit::showEvent(event);
}

void Memo::changeEvent(QEvent *event)
{
    const bool fontChange =
        event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange;
    if (fontChange && !m_filled) {
        // Past QPlainTextEdit, whose only part in it is the document's font.
        m_fontPending = true;
        QAbstractScrollArea::changeEvent(event);
        return;
    }
    QPlainTextEdit::changeEvent(event);
}

void Memo::keyPressEvent(QKeyEvent *event)
{
    // No edit may reach a document that does not hold the lines yet.
    fill();
    // Shift+Enter would put a soft break inside a line, which no list line
    // may hold: it starts a new line like Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

namespace {

bool holdsAFormat(const QMimeData *source)
{
    return source != nullptr && !source->formats().isEmpty();
}

// Pasted text as lines of the list: a line separator breaks the line as a
// line feed does, and a NUL, or a "…" copied without the rest it stood for,
// is no character of a line.
QString asListText(QString text)
{
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::Null);
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

bool Memo::canInsertFromMimeData(const QMimeData *source) const
{
    return holdsAFormat(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData *source)
{
    if (!holdsAFormat(source))
        return;
    fill();
    // A plain-text box reads only the text of what is pasted.
    if (source->hasText()) {
        const QString text = source->text();
        const QString lines = asListText(text);
        if (lines != text) {
            QMimeData plain;
            plain.setText(lines);
            QPlainTextEdit::insertFromMimeData(&plain);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

#include "memo.moc"
