#include "ui/widgets/memo.h"

#include "store/cp1251.h"
#include "ui/widgets/qtext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextObjectInterface>

#include <algorithm>
#include <cstring>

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

// The lines of a table that nothing changes.
class ConstantLines : public PendingLines {
public:
    explicit ConstantLines(const std::vector<std::string> &(*lines)()) : m_lines(lines) {}

    QStringList pendingLines() const override { return qs(m_lines()); }
    const std::vector<std::string> &pendingLineList() override { return m_lines(); }
    void dropPending() override {}

private:
    const std::vector<std::string> &(*m_lines)();
};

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
    // A rest may be tens of megabytes: decoded into the line a byte at a
    // time, into room sized once, never through a copy of its own.
    std::size_t size = 0;
    forEachPiece(
        block, [&](const QString &text) { size += 3 * static_cast<std::size_t>(text.size()); },
        [&](std::string_view rest) {
            for (const char byte : rest)
                size += zufra::Cp1251CharToUtf8(static_cast<unsigned char>(byte)).size();
        });
    std::string line;
    line.reserve(size);
    forEachPiece(
        block, [&](const QString &text) { line += text.toStdString(); },
        [&](std::string_view rest) {
            for (const char byte : rest)
                line += zufra::Cp1251CharToUtf8(static_cast<unsigned char>(byte));
        });
    return line;
}

QStringList Memo::lines() const
{
    if (m_pending)
        return m_pending->pendingLines();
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

void Memo::dropPendingLines()
{
    if (PendingLines *source = m_pending) {
        setPendingLines(nullptr);
        source->dropPending();
    }
}

void Memo::setUtf8Lines(const std::vector<std::string> &lines)
{
    dropPendingLines();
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

void Memo::addLines(const std::vector<std::string> &lines)
{
    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // A last line that the user left without its line break gets one first.
    if (!doc->lastBlock().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    for (const std::string &line : lines) {
        insertLine(cursor, line);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    cursor.endEditBlock();
    doc->clearUndoRedoStacks();
}

void Memo::replaceLine(int index, const std::vector<std::string> &lines)
{
    QTextDocument *doc = document();
    QTextCursor cursor(doc->findBlockByNumber(index));
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        insertLine(cursor, lines[i]);
    }
    cursor.endEditBlock();
    doc->clearUndoRedoStacks();
}

void Memo::setPendingLines(PendingLines *source)
{
    m_pending = source;
    if (!source && m_fontPending) {
        m_fontPending = false;
        document()->setDefaultFont(font());
    }
    if (m_constantLines && source != m_constantLines.get())
        m_constantLines.reset();
}

void Memo::setConstantLines(const std::vector<std::string> &(*lines)())
{
    m_constantLines = std::make_unique<ConstantLines>(lines);
    m_pending = m_constantLines.get();
}

void Memo::takePendingLines()
{
    PendingLines *source = m_pending;
    if (!source)
        return;
    // Kept while the text is read; a constant source goes with the memo's
    // letting it go.
    std::unique_ptr<PendingLines> constant = std::move(m_constantLines);
    setPendingLines(nullptr);
    setUtf8Lines(source->pendingLineList());
    source->dropPending();
}

void Memo::showEvent(QShowEvent *event)
{
    // Before the first paint, so that the lines are there to be seen.
    takePendingLines();
    QPlainTextEdit::showEvent(event);
}

void Memo::changeEvent(QEvent *event)
{
    const bool fontChange =
        event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange;
    if (fontChange && m_pending) {
        // Past QPlainTextEdit, whose only part in it is the document's font.
        m_fontPending = true;
        QAbstractScrollArea::changeEvent(event);
        return;
    }
    QPlainTextEdit::changeEvent(event);
}

void Memo::keyPressEvent(QKeyEvent *event)
{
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
