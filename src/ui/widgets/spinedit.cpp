#include "ui/widgets/spinedit.h"

#include "core/conversions.h"
#include "core/error.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <optional>

SpinEdit::SpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setText(QStringLiteral("1"));
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void SpinEdit::setRange(int minValue, int maxValue)
{
    m_min = minValue;
    m_max = std::max(minValue, maxValue);
}

std::optional<std::int32_t> SpinEdit::number() const
{
    try {
        return zufra::StrToInt(text().toStdString());
    } catch (const zufra::Error &) {
        return std::nullopt;
    }
}

int SpinEdit::value() const
{
    const std::optional<std::int32_t> typed = number();
    return typed ? std::clamp<int>(*typed, m_min, m_max) : m_min;
}

void SpinEdit::setValue(int value)
{
    setText(QString::number(std::clamp(value, m_min, m_max)));
}

void SpinEdit::setText(const QString &text)
{
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps)
{
    // Every step is one, whatever modifier Qt would multiply it by (Ctrl on
    // a key or an arrow). It goes from the number as typed, then the result
    // is brought into range: 5000 stepped down gives 1000, -5 stepped up
    // gives the least value.
    const int step = (steps > 0) - (steps < 0);
    const std::optional<std::int32_t> typed = number();
    const long long from = typed ? *typed : m_min;
    setText(QString::number(std::clamp<long long>(from + step, m_min, m_max)));
    selectAll();
}

QValidator::State SpinEdit::validate(QString &input, int &pos) const
{
    // Typed characters are sorted out in keyPressEvent; pasted text stays,
    // held to one line.
    input = keepOneLine(m_before, input, pos);
    m_before = input;
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString &) const {}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

bool SpinEdit::acceptsTyped(const QString &typed) const
{
    const QString separator = locale().decimalPoint();
    return std::all_of(typed.begin(), typed.end(), [&](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || separator.contains(ch);
    });
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Only the arrows step.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is the window's: it presses the OK button on the number as
        // typed, so the box leaves the number and its selection alone.
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool printable = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(),
                                                           [](QChar ch) { return ch.isPrint(); });
    if (printable && !command && !acceptsTyped(typed)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Only a move of the focus to another control counts as leaving it, not
    // another window, a popup or the menu bar (a tap of Alt) taking the focus
    // for a moment.
    switch (event->reason()) {
    case Qt::MenuBarFocusReason:
        m_inMenuBar = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        bringIntoRange();
        break;
    }
    QAbstractSpinBox::focusOutEvent(event);
}

// From the menu bar the focus comes back here, or it goes on to another
// control of the window: that is leaving the box after all.
void SpinEdit::focusMoved(QWidget *now)
{
    if (!m_inMenuBar || now == nullptr || qobject_cast<QMenuBar *>(now) != nullptr)
        return;
    if (now == this) {
        m_inMenuBar = false;
    } else if (now->window() == window()) {
        m_inMenuBar = false;
        bringIntoRange();
    }
}

void SpinEdit::bringIntoRange()
{
    const std::optional<std::int32_t> typed = number();
    if (typed && (*typed < m_min || *typed > m_max))
        setText(QString::number(std::clamp<int>(*typed, m_min, m_max)));
}
