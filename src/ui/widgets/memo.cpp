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

// A piece of a block's text as the list holds it: NULs dropped, what the
// code page cannot hold as "?", a line separator as a break (which the
// document then has to be shown anew for).
void appendListText(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
    if (bytes.find('\0') == std::string_view::npos && zufra::FitsCp1251(bytes)) {
        out.append(bytes);
        return;
    }
    const std::vector<std::string> lines = zufra::SplitLine(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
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

int Memo::restIndex(const QTextFormat &format) const
{
    // Text typed after a "…" takes on its properties, but not its kind.
    if (format.objectType() != kRestObject)
        return -1;
    const int index = format.intProperty(kRestIndex);
    return index >= 0 && static_cast<std::size_t>(index) < m_rests.size() ? index : -1;
}

const Memo::Rest *Memo::restOf(const QTextFormat &format) const
{
    const int index = restIndex(format);
    return index < 0 ? nullptr : &m_rests[static_cast<std::size_t>(index)];
}

std::string_view Memo::restText(const Rest &rest) const
{
    if (rest.line < 0 || !m_list)
        return rest.held;
    // Lines the program changed and has not shown yet hold no rest of ours.
    if (rest.line >= m_list->count())
        return {};
    const std::string_view line = m_list->at(rest.line);
    return rest.at <= line.size() ? line.substr(rest.at, rest.size) : std::string_view();
}

QTextCharFormat Memo::restFormat(std::string_view rest, int line, std::size_t at)
{
    QTextCharFormat format;
    format.setObjectType(kRestObject);
    format.setProperty(kRestIndex, static_cast<int>(m_rests.size()));
    Rest &added = m_rests.emplace_back();
    added.size = rest.size();
    if (m_list) {
        added.line = line;
        added.at = at;
    } else {
        added.held = std::string(rest);
    }
    return format;
}

std::string Memo::lineOf(const QTextBlock &block) const
{
    // A rest may be tens of megabytes: copied into the line once, into room
    // sized once.
    std::size_t size = 0;
    forEachPiece(
        block, [&](const QString &text) { size += 3 * static_cast<std::size_t>(text.size()); },
        [&](std::string_view rest) { size += rest.size(); });
    std::string line;
    line.reserve(size);
    forEachPiece(
        block, [&](const QString &text) { line += text.toStdString(); },
        [&](std::string_view rest) { line += rest; });
    return line;
}

std::size_t Memo::listBytes(const QTextBlock &block, int start, int stop) const
{
    std::size_t size = 0;
    std::string piece;
    forEachPieceIn(
        block, start, stop,
        [&](const QString &text) {
            piece.clear();
            appendListText(piece, text);
            size += piece.size();
        },
        [&](std::size_t index) { size += m_rests[index].size; });
    return size;
}

QStringList Memo::lines() const
{
    if (m_list) {
        QStringList result;
        result.reserve(m_list->count());
        for (int i = 0; i < m_list->count(); ++i)
            result.append(fromUtf8(m_list->at(i)));
        return result;
    }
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
            [&](std::string_view rest) { line += fromUtf8(rest); });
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
            showList();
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
        showList();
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
        showList();
    else if (m_constant)
        showLines(m_constant());
}

void Memo::showList()
{
    if (!m_list)
        showLines({});
    else
        showLines(m_list->count(), [this](int index) { return m_list->at(index); });
}

void Memo::showLines(const std::vector<std::string> &lines)
{
    showLines(static_cast<int>(lines.size()), [&lines](int index) {
        return std::string_view(lines[static_cast<std::size_t>(index)]);
    });
}

void Memo::showLines(int count, const std::function<std::string_view(int)> &lineAt)
{
    const QScopedValueRollback<bool> program(m_programWrites, true);
    m_rests.clear();
    // Each line keeps its own break, so an empty last line survives. A line
    // too long to show whole shows its start; the rest follows as a mark.
    std::vector<std::pair<int, std::string_view>> cut;
    QString shown;
    for (int number = 0; number < count; ++number) {
        const std::string_view line = lineAt(number);
        const std::size_t keep = shownBytes(line);
        shown += fromUtf8(line.substr(0, keep));
        shown += QLatin1Char('\n');
        if (keep < line.size())
            cut.emplace_back(number, line.substr(keep));
    }
    setPlainText(shown);
    for (const auto &[line, rest] : cut) {
        QTextCursor cursor(document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        const std::size_t at = lineAt(line).size() - rest.size();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), restFormat(rest, line, at));
    }
    document()->clearUndoRedoStacks();
    m_blocks = document()->blockCount();
}

void Memo::insertLine(QTextCursor &cursor, std::string_view line, int index)
{
    const std::size_t keep = shownBytes(line);
    // A plain format: the text must not take on that of a "…" beside it.
    cursor.insertText(fromUtf8(line.substr(0, keep)), QTextCharFormat());
    if (keep < line.size()) {
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          restFormat(line.substr(keep), index, keep));
    }
}

void Memo::showListFrom(int from)
{
    if (!m_list || !m_filled)
        return; // read from the list when the document is made
    const QScopedValueRollback<bool> program(m_programWrites, true);
    // The lines from `from` on are new, and the undo history is about to go:
    // no rest of the lines shown before is needed any more.
    for (Rest &rest : m_rests) {
        if (rest.line < 0 || rest.line >= from)
            rest = Rest();
    }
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
    for (int i = from; i < m_list->count(); ++i) {
        insertLine(cursor, m_list->at(i), i);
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
    const int end = std::min(position + added, doc->characterCount() - 1);
    const QTextBlock firstBlock = doc->findBlock(position);
    const QTextBlock lastBlock = doc->findBlock(end);
    const int first = firstBlock.blockNumber();
    const int lastNew = lastBlock.blockNumber();
    const int count = m_list->count();
    const int lastOld = std::min(lastNew - (blocks - m_blocks), count);
    m_blocks = blocks;
    // In the list's text, each line followed by its break, the edit took
    // what ran from byte `from` of line `first` to byte `to` of line lastOld
    // (line count() is the end): the text before it in its first block is
    // as it was, and so is the text after it in its last.
    const std::size_t from = listBytes(firstBlock, firstBlock.position(), position);
    const std::size_t after =
        listBytes(lastBlock, end, lastBlock.position() + lastBlock.length() - 1);
    const std::size_t oldSize = lastOld < count ? m_list->at(lastOld).size() : 0;
    const std::size_t to = oldSize - std::min(after, oldSize);

    // The rests that the edit took are held here, for an undo that brings
    // their "…" back.
    for (Rest &rest : m_rests) {
        const bool before = rest.line < first || (rest.line == first && rest.at < from);
        const bool behind = rest.line > lastOld || (rest.line == lastOld && rest.at >= to);
        if (rest.line >= 0 && !before && !behind) {
            rest.held = std::string(m_list->at(rest.line).substr(rest.at, rest.size));
            rest.line = -1;
        }
    }
    // The text that came, in the list's terms, and where the rests whose "…"
    // it brings back go.
    std::string text;
    int line = 0;              // of the text
    std::size_t lineStart = 0; // where that line starts in text
    struct Placed {
        std::size_t rest;
        int line;       // of the text
        std::size_t at; // byte of that line
    };
    std::vector<Placed> placed;
    bool showAgain = false;
    for (QTextBlock block = firstBlock;; block = block.next()) {
        forEachPieceIn(
            block, std::max(position, block.position()),
            std::min(end, block.position() + block.length() - 1),
            [&](const QString &piece) {
                showAgain = showAgain || piece.contains(QChar::LineSeparator);
                appendListText(text, piece);
            },
            [&](std::size_t index) {
                Rest &rest = m_rests[index];
                placed.push_back({index, line, text.size() - lineStart});
                text += rest.held;
                std::string().swap(rest.held);
            });
        if (block == lastBlock)
            break;
        text += '\n';
        ++line;
        lineStart = text.size();
    }
    // The rests after the edit move with the text before them.
    const std::size_t tail = text.size() - lineStart + (line == 0 ? from : 0);
    for (Rest &rest : m_rests) {
        if (rest.line < 0 || rest.line < first || (rest.line == first && rest.at < from))
            continue;
        if (rest.line == lastOld) {
            rest.at = rest.at - to + tail;
            rest.line = first + line;
        } else {
            rest.line += line - (lastOld - first);
        }
    }
    for (const Placed &mark : placed) {
        Rest &rest = m_rests[mark.rest];
        rest.line = first + mark.line;
        rest.at = mark.at + (mark.line == 0 ? from : 0);
    }
    m_list->replace(first, from, lastOld, to, text);
    // The list holds every block but an empty last one; the list's text
    // ends in a break which the document's may lack.
    const bool emptyLast = doc->lastBlock().length() == 1;
    if (emptyLast && m_list->count() == blocks)
        m_list->replace(blocks - 1, 0, blocks, 0, {});
    if (showAgain || m_list->count() != blocks - (emptyLast ? 1 : 0))
        showListFrom(first); // a break that the document shows as none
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
