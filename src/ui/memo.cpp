#include "ui/memo.h"

#include "ui/qtext.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {

// The lines of a table that nothing changes.
class ConstantLines : public PendingLines {
public:
    explicit ConstantLines(const std::vector<std::string> &(*lines)()) : m_lines(lines) {}

    QStringList pendingLines() const override { return qs(m_lines()); }
    QString takePendingText() override
    {
        QString text;
        for (const std::string &line : m_lines()) {
            text += qs(line);
            text += QLatin1Char('\n');
        }
        return text;
    }
    void dropPending() override {}

private:
    const std::vector<std::string> &(*m_lines)();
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
}

QStringList Memo::lines() const
{
    if (m_pending)
        return m_pending->pendingLines();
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
    if (PendingLines *source = m_pending) {
        setPendingLines(nullptr);
        source->dropPending();
    }
    // Each line keeps its own break, so an empty last line survives.
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    setPlainText(text);
}

void Memo::setPendingLines(PendingLines *source)
{
    m_pending = source;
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
    const QString text = source->takePendingText();
    setPendingLines(nullptr);
    setPlainText(text);
}

void Memo::showEvent(QShowEvent *event)
{
    // Before the first paint, so that the lines are there to be seen.
    takePendingLines();
    QPlainTextEdit::showEvent(event);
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

} // namespace

bool Memo::canInsertFromMimeData(const QMimeData *source) const
{
    return holdsAFormat(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData *source)
{
    if (holdsAFormat(source))
        QPlainTextEdit::insertFromMimeData(source);
}
