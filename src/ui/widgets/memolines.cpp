/*
 * Gives one interface to a list of lines that lives first in m_core and later in the memo's
 * document. m_inCore tells which of the two holds the lines, and reads and edits branch on it. The
 * change goes one way, through dropPending, which the memo calls once it has taken the lines in or
 * been given others. fileBytes turns either form into the bytes of the file.
 */
#include "ui/widgets/memolines.h"

#include "store/cp1251.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/qtext.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

MemoLines::MemoLines(Memo &memo, zufra::StringList lines)
    : m_memo(memo), m_core(std::move(lines)), m_inCore(true)
{
    // The memo keeps a plain pointer to this object, which the destructor has to clear.
    m_memo.setPendingLines(this);
}

MemoLines::~MemoLines()
{
    // Once the lines have left m_core the memo has already let go of this object, and clearing
    // then could drop another source.
    if (m_inCore)
        m_memo.setPendingLines(nullptr);
}

QStringList MemoLines::pendingLines() const
{
    return qs(m_core.lines());
}

const std::vector<std::string> &MemoLines::pendingLineList()
{
    return m_core.all();
}

void MemoLines::dropPending()
{
    m_core.release();
    // Never set back: from here on the document alone holds the lines.
    m_inCore = false;
}

int MemoLines::count() const
{
    if (m_inCore)
        return m_core.count();
    // As Memo::lines: an empty last block is no line of its own.
    const QTextDocument *doc = m_memo.document();
    // Blocks "a", "b" and an empty last one count as 2; a document with nothing in it has one
    // empty block and counts as 0.
    return doc->blockCount() - (doc->lastBlock().text().isEmpty() ? 1 : 0);
}

std::string MemoLines::get(int index) const
{
    if (m_inCore)
        return m_core.get(index);
    // The limit is count(), not the number of blocks, so an empty last block is out of range.
    zufra::CheckLineIndex(index, count());
    return m_memo.lineOf(m_memo.document()->findBlockByNumber(index));
}

void MemoLines::put(int index, const std::string &line)
{
    zufra::CheckLineIndex(index, count());
    const std::vector<std::string> lines = zufra::SplitLine(line);
    if (!m_inCore) {
        m_memo.replaceLine(index, lines);
    } else if (lines.size() == 1) {
        m_core.put(index, lines.front());
    } else {
        std::vector<std::string> all = m_core.lines();
        const auto at = all.begin() + index;
        *at = lines.front();
        all.insert(at + 1, lines.begin() + 1, lines.end());
        m_core.assign(std::move(all));
    }
}

void MemoLines::add(const std::string &line)
{
    const std::vector<std::string> lines = zufra::SplitLine(line);
    if (!m_inCore) {
        // Handed over in one call, so the pieces go in as one edit.
        m_memo.addLines(lines);
        return;
    }
    for (const std::string &each : lines)
        m_core.add(each);
}

std::vector<std::string> MemoLines::lines() const
{
    if (m_inCore)
        return m_core.lines();
    std::vector<std::string> result;
    const QTextDocument *doc = m_memo.document();
    result.reserve(static_cast<std::size_t>(doc->blockCount()));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        result.push_back(m_memo.lineOf(block));
    // As Memo::lines: an empty last block is no line of its own.
    if (!result.empty() && result.back().empty())
        result.pop_back();
    return result;
}

void MemoLines::assign(std::vector<std::string> lines)
{
    // Split before either store sees them, so one given string may become several lines.
    std::vector<std::string> given;
    given.reserve(lines.size());
    for (const std::string &line : lines) {
        std::vector<std::string> each = zufra::SplitLine(line);
        given.insert(given.end(), std::make_move_iterator(each.begin()),
                     std::make_move_iterator(each.end()));
    }
    if (m_inCore)
        return m_core.assign(std::move(given));
    m_memo.setUtf8Lines(given);
}

void MemoLines::assignFrom(zufra::StringList lines)
{
    if (m_inCore) {
        // Taken whole, without splitting. The memo points at this object and not at m_core, so its
        // registration stays valid.
        m_core = std::move(lines);
        return;
    }
    m_memo.setUtf8Lines(lines.all());
}

namespace {

// Returns the end of what was written; the callers make room for one byte per UTF-16 unit
// beforehand.
char *writeCp1251(char *out, QStringView text)
{
    return zufra::WriteCp1251(out,
                              std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                  static_cast<std::size_t>(text.size())));
}

} // namespace

std::string MemoLines::fileBytes() const
{
    if (m_inCore)
        return m_core.fileBytes();
    const QTextDocument *doc = m_memo.document();
    if (m_memo.hasCutLines()) {
        std::string bytes;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (!block.next().isValid() && block.text().isEmpty())
                break; // no line of its own
            // Only the text pieces need converting; the rests are already in Windows-1251 and are
            // appended as they are.
            m_memo.forEachPiece(
                block,
                [&](const QString &text) {
                    const std::size_t at = bytes.size();
                    bytes.resize(at + static_cast<std::size_t>(text.size()));
                    // Cuts the room back to the end that writeCp1251 returned.
                    bytes.resize(static_cast<std::size_t>(writeCp1251(bytes.data() + at, text) -
                                                          bytes.data()));
                },
                [&](std::string_view rest) { bytes += rest; });
            bytes += "\r\n";
        }
        return bytes;
    }
    // The document's raw text joins its blocks with the paragraph separator;
    // as in Memo::lines, an empty last block is no line of its own.
    const QString raw = doc->toRawText();
    const QStringView rest(raw);
    // One byte per unit and two per block for the line ends. Blocks "ab", "c" and an empty one
    // give 5 units and 3 blocks, so 11 bytes, of which 7 are used.
    std::string bytes(static_cast<std::size_t>(raw.size()) + 2 * doc->blockCount(), '\0');
    char *out = bytes.data();
    qsizetype start = 0;
    for (;;) {
        // In that example the separators at 2 and 4 end "ab" and "c"; the search from 5 finds
        // none, and the empty remainder ends the loop. A last line without a separator is still
        // written, with its line end.
        const qsizetype end = rest.indexOf(QChar::ParagraphSeparator, start);
        const QStringView line = rest.mid(start, (end < 0 ? rest.size() : end) - start);
        if (end < 0 && line.isEmpty())
            break;
        out = writeCp1251(out, line);
        *out++ = '\r';
        *out++ = '\n';
        if (end < 0)
            break;
        start = end + 1;
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}
