#include "ui/widgets/memo.h"

#include "ui/widgets/qtext.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other box of the window.
    setTabChangesFocus(true);
}

Memo::~Memo() = default;

QStringList Memo::lines() const
{
    if (!m_filled)
        return m_constant ? qs(m_constant()) : QStringList{};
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
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        utf8.push_back(line.toStdString());
    setUtf8Lines(utf8);
}

void Memo::setUtf8Lines(const std::vector<std::string> &lines)
{
    // Lines of its own from now on.
    m_constant = nullptr;
    if (!m_filled)
        fill();
    showLines(lines);
}

void Memo::setConstantLines(const std::vector<std::string> &(*lines)())
{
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
    if (m_constant)
        showLines(m_constant());
}

void Memo::showLines(const std::vector<std::string> &lines)
{
    // Each line keeps its own break, so an empty last line survives.
    QString shown;
    for (const std::string &line : lines) {
        shown += QString::fromStdString(line);
        shown += QLatin1Char('\n');
    }
    setPlainText(shown);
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
    // A plain-text box reads only the text of what is pasted; a line
    // separator breaks the line as a line feed does, and a NUL is no
    // character of a line.
    if (source->hasText()) {
        const QString text = source->text();
        QString lines = text;
        lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
        lines.remove(QChar::Null);
        if (lines != text) {
            QMimeData plain;
            plain.setText(lines);
            QPlainTextEdit::insertFromMimeData(&plain);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}
