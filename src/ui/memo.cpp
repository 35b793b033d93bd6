#include "ui/memo.h"

#include <QTextBlock>

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QStringList Memo::lines() const
{
    QStringList result;
    const QTextDocument *doc = document();
    result.reserve(doc->blockCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    // The empty block after a final line break is no line of its own.
    if (!result.isEmpty() && result.constLast().isEmpty())
        result.removeLast();
    return result;
}

void Memo::setLines(const QStringList &lines)
{
    // Each line keeps its own break, so an empty last line survives.
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    setPlainText(text);
}
