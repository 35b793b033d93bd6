/*
 * Sends each call to whichever place holds the list: the core list while m_inCore is set, the
 * memo's document after. The change goes one way, through dropPending, either when the memo takes
 * the text in or when it is given other lines first. The core side speaks UTF-8 and the document
 * UTF-16, so text is converted where the two meet.
 */
#include "ui/memolines.h"

#include "store/cp1251.h"
#include "ui/memo.h"
#include "ui/qtext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MemoLines::MemoLines(Memo &memo, zufra::StringList lines)
    : m_memo(memo), m_core(std::move(lines)), m_inCore(true)
{
    m_memo.setPendingLines(this);
}

MemoLines::~MemoLines()
{
    // While the list is held here the memo points at this object, and would be left with a
    // dangling pointer.
    if (m_inCore)
        m_memo.setPendingLines(nullptr);
}

QStringList MemoLines::pendingLines() const
{
    return qs(m_core.lines());
}

QString MemoLines::takePendingText()
{
    // Both conversions come before dropPending, which releases the core list they read.
    const std::string text = m_core.text();
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    dropPending();
    return result;
}

void MemoLines::dropPending()
{
    m_core.release();
    m_inCore = false;
}

int MemoLines::count() const
{
    if (m_inCore)
        return m_core.count();
    // As Memo::lines: an empty last block is no line of its own.
    const QTextDocument *doc = m_memo.document();
    // "a" and "b" with their breaks make three blocks, the last one empty: 3 - 1 = 2. Without the
    // final break there are two blocks and nothing is taken off. An empty document still has one
    // block, so it counts 0.
    return doc->blockCount() - (doc->lastBlock().text().isEmpty() ? 1 : 0);
}

std::string MemoLines::get(int index) const
{
    if (m_inCore)
        return m_core.get(index);
    // Checked against count(), not the number of blocks, so that the empty last block is out of
    // range.
    zufra::CheckLineIndex(index, count());
    return m_memo.document()->findBlockByNumber(index).text().toStdString();
}

void MemoLines::put(int index, const std::string &line)
{
    if (m_inCore)
        return m_core.put(index, line);
    zufra::CheckLineIndex(index, count());
    QTextCursor cursor(m_memo.document()->findBlockByNumber(index));
    // The selection stops short of the block's break, so the line is replaced without joining the
    // next one.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString::fromStdString(line));
}

void MemoLines::add(const std::string &line)
{
    if (m_inCore)
        return m_core.add(line);
    QTextDocument *doc = m_memo.document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // A last line that the user left without its line break gets one first.
    QString text;
    // With "a" left unfinished, adding "b" inserts "\nb\n"; without the first break the two would
    // become one line "ab".
    if (!doc->lastBlock().text().isEmpty())
        text += QLatin1Char('\n');
    text += QString::fromStdString(line);
    text += QLatin1Char('\n');
    cursor.insertText(text);
}

std::vector<std::string> MemoLines::lines() const
{
    if (m_inCore)
        return m_core.lines();
    const QStringList lines = m_memo.lines();
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        result.push_back(line.toStdString());
    return result;
}

void MemoLines::assign(std::vector<std::string> lines)
{
    if (m_inCore)
        return m_core.assign(std::move(lines));
    m_memo.setLines(qs(lines));
}

void MemoLines::assignFrom(zufra::StringList lines)
{
    if (m_inCore) {
        // The memo asks for the lines only when it needs them, so it needs no notice of the
        // change.
        m_core = std::move(lines);
        return;
    }
    // The list's text is already the document's: every line followed by "\n".
    const std::string text = lines.text();
    m_memo.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string MemoLines::fileBytes() const
{
    if (m_inCore)
        return m_core.fileBytes();
    // The document's raw text joins its blocks with the paragraph separator;
    // as in Memo::lines, an empty last block is no line of its own.
    const QString raw = m_memo.document()->toRawText();
    const QStringView rest(raw);
    // Room for one byte per UTF-16 unit and two per block for CR LF; the resize at the end cuts
    // what is left over. For blocks "a" and "b" that is 3 + 2 * 2 = 7 bytes, of which 6 are used.
    std::string bytes(static_cast<std::size_t>(raw.size()) + 2 * m_memo.document()->blockCount(),
                      '\0');
    char *out = bytes.data();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = rest.indexOf(QChar::ParagraphSeparator, start);
        const QStringView line = rest.mid(start, (end < 0 ? rest.size() : end) - start);
        // Only the last block has no separator after it. A blank line in the middle has one, so it
        // is still written.
        if (end < 0 && line.isEmpty())
            break;
        out = zufra::WriteCp1251(
            out, std::u16string_view(reinterpret_cast<const char16_t *>(line.utf16()),
                                     static_cast<std::size_t>(line.size())));
        *out++ = '\r';
        *out++ = '\n';
        if (end < 0)
            break;
        start = end + 1;
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}
