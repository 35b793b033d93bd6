#include "ui/memolines.h"

#include "ui/memo.h"
#include "ui/qtext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

int MemoLines::count() const
{
    // As Memo::lines: an empty last block is no line of its own.
    const QTextDocument *doc = m_memo.document();
    return doc->blockCount() - (doc->lastBlock().text().isEmpty() ? 1 : 0);
}

std::string MemoLines::get(int index) const
{
    zufra::CheckLineIndex(index, count());
    return m_memo.document()->findBlockByNumber(index).text().toStdString();
}

void MemoLines::put(int index, const std::string &line)
{
    zufra::CheckLineIndex(index, count());
    QTextCursor cursor(m_memo.document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString::fromStdString(line));
}

void MemoLines::add(const std::string &line)
{
    QTextDocument *doc = m_memo.document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // A last line that the user left without its line break gets one first.
    QString text;
    if (!doc->lastBlock().text().isEmpty())
        text += QLatin1Char('\n');
    text += QString::fromStdString(line);
    text += QLatin1Char('\n');
    cursor.insertText(text);
}

std::vector<std::string> MemoLines::lines() const
{
    const QStringList lines = m_memo.lines();
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        result.push_back(line.toStdString());
    return result;
}

void MemoLines::assign(std::vector<std::string> lines)
{
    m_memo.setLines(qs(lines));
}
