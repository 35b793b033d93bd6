#include "ui/assist/keysteps.h"

#include "game/turncycle.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formcontrol.h"
// The classes of the controls the tables name.
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <array>
#include <map>

using Control = FormControl;
using Condition = bool (*)(const TForm1 &form);

struct KeySteps::Target {
    Control control = nullptr; // taken while it shows and is enabled
    Condition when = nullptr;  // and while this holds
    Control panel = nullptr;   // instead: the control that opened this panel, once it has closed
};

namespace {

using Target = KeySteps::Target;

#define WHEN(test) [](const TForm1 &form) { return test; }

constexpr Target to(Control control, Condition when = nullptr)
{
    return {control, when, nullptr};
}

constexpr Target openerOf(Control panel)
{
    return {nullptr, nullptr, panel};
}

// The panels that give the focus back, as they close, to the control that
// opened them; the restore question counts as one.
constexpr Control kPanels[] = {FORM_CONTROL(Panel1), FORM_CONTROL(Panel2), FORM_CONTROL(Panel3),
                               FORM_CONTROL(Memo7)};

// The next player's step: the counts while the board has no chip and asks
// for them, the move button while it shows (the computer is to move), else
// the first row that holds chips.
constexpr Target kCountsAsked =
    to(FORM_CONTROL(Editncol1), WHEN(zufra::AllRowsEmpty(form.State.Rows)));
constexpr Target kMoveButton = to(FORM_CONTROL(Button3));
constexpr Target kRow1 = to(FORM_CONTROL(P1), WHEN(form.State.Rows[1] > 0));
constexpr Target kRow2 = to(FORM_CONTROL(P2), WHEN(form.State.Rows[2] > 0));
constexpr Target kRow3 = to(FORM_CONTROL(P3), WHEN(form.State.Rows[3] > 0));

struct KeyStep {
    Control pressed;
    // The first of these that can take the focus gets it; when none can, it
    // stays where the handler left it.
    std::array<Target, 6> next;
};

// After this control is pressed by a key, the focus goes to...
constexpr KeyStep kKeySteps[] = {
    // A row chosen: the take box, when it opened (the row has chips and the
    // computer is not to move).
    {FORM_CONTROL(P1), {to(FORM_CONTROL(SpinEdit2))}},
    {FORM_CONTROL(P2), {to(FORM_CONTROL(SpinEdit2))}},
    {FORM_CONTROL(P3), {to(FORM_CONTROL(SpinEdit2))}},
    // "Брать" pressed on itself: the move button, when the number fits.
    // Enter in the take box presses it and leaves the focus there.
    {FORM_CONTROL(BitBtn2), {kMoveButton}},
    // A move made: the next player's step; after a win, a new game.
    {FORM_CONTROL(Button3),
     {kCountsAsked, kMoveButton, kRow1, kRow2, kRow3, to(FORM_CONTROL(ToolButton1))}},
    // A game started: the first player's step.
    {FORM_CONTROL(ToolButton1), {kCountsAsked, kMoveButton, kRow1, kRow2, kRow3}},
    // A panel opened: its first Tab stop, the chosen one of a group, or for
    // the chip-count panel the first count, before its "ОК"; the restore
    // question: "НЕТ", the answer that changes nothing.
    {FORM_CONTROL(ToolButton3),
     {to(FORM_CONTROL(RadioButton2), WHEN(form.RadioButton2->isChecked())),
      to(FORM_CONTROL(RadioButton1))}},
    {FORM_CONTROL(ToolButton4), {to(FORM_CONTROL(Editncol1))}},
    {FORM_CONTROL(ToolButton6), {to(FORM_CONTROL(SvButton4))}},
    {FORM_CONTROL(Button4), {to(FORM_CONTROL(Button6))}},
    // A panel closed: the control that opened it.
    {FORM_CONTROL(Button2), {openerOf(FORM_CONTROL(Panel1))}},
    {FORM_CONTROL(Button1), {openerOf(FORM_CONTROL(Panel2))}},
    {FORM_CONTROL(SvButton4), {openerOf(FORM_CONTROL(Panel3))}},
    {FORM_CONTROL(Button5), {openerOf(FORM_CONTROL(Memo7))}},
    {FORM_CONTROL(Button6), {openerOf(FORM_CONTROL(Memo7))}},
};

#undef WHEN

bool takesFocus(const QWidget *widget)
{
    return widget != nullptr && widget->isVisible() && widget->isEnabled();
}

// The focus reasons that tell how the user came to a control: true for a key.
// The others (the window taking the focus back from a dialog, a popup or the
// menu bar) tell nothing: the user is still where the last move brought them.
constexpr std::pair<Qt::FocusReason, bool> kArrivals[] = {
    {Qt::TabFocusReason, true},    {Qt::BacktabFocusReason, true}, {Qt::ShortcutFocusReason, true},
    {Qt::MouseFocusReason, false}, {Qt::OtherFocusReason, false},
};

} // namespace

KeySteps::KeySteps(TForm1 &form) : QObject(&form), m_form(form)
{
    // Keys and clicks reach the control under them only.
    qApp->installEventFilter(this);
    noteOpeners(nullptr);
}

bool KeySteps::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_form)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The control a key goes to first; its parents may see it after.
        if (watched == QApplication::focusWidget()) {
            m_lastByKey = true;
            m_keyTarget = static_cast<QWidget *>(watched);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Also on the control that has the focus already: the user has taken
        // the pointer.
        m_lastByKey = false;
        m_keyTarget = nullptr;
        m_arrivedByKey = false;
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        for (const auto &[known, byKey] : kArrivals) {
            if (known == reason)
                m_arrivedByKey = byKey;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeySteps::handlerDone(const QObject *control)
{
    // A step only for a control that a key pressed on itself: Enter in an
    // edit that presses an OK button leaves the focus where it is.
    const bool pressedByKey = m_lastByKey && control != nullptr && control == m_keyTarget;
    noteOpeners(control);
    if (pressedByKey)
        follow(control);
}

// Whatever a handler opened, by key or by the pointer, was opened by its
// control.
void KeySteps::noteOpeners(const QObject *control)
{
    for (const Control each : kPanels) {
        QWidget *panel = each(m_form);
        const bool shown = panel->isVisible();
        if (shown && !m_shownBefore[panel] && control != nullptr && control->isWidgetType())
            m_openers[panel] = const_cast<QWidget *>(static_cast<const QWidget *>(control));
        m_shownBefore[panel] = shown;
    }
}

QWidget *KeySteps::resolve(const Target &target)
{
    if (target.panel != nullptr) {
        const QWidget *panel = target.panel(m_form);
        if (panel->isVisible())
            return nullptr; // still open: the handler refused
        const auto opener = m_openers.find(panel);
        return opener != m_openers.end() && takesFocus(opener->second) ? opener->second : nullptr;
    }
    if (target.control == nullptr)
        return nullptr;
    QWidget *widget = target.control(m_form);
    if (!takesFocus(widget))
        return nullptr;
    if (target.when != nullptr && !target.when(m_form))
        return nullptr;
    return widget;
}

// The open panel that holds widget, or none.
QWidget *KeySteps::openPanelOf(const QWidget *widget) const
{
    for (const Control each : kPanels) {
        QWidget *panel = each(m_form);
        if (widget != nullptr && panel->isVisible() &&
            (panel == widget || panel->isAncestorOf(widget)))
            return panel;
    }
    return nullptr;
}

void KeySteps::follow(const QObject *pressed)
{
    for (const KeyStep &step : kKeySteps) {
        if (step.pressed(m_form) != pressed)
            continue;
        // The focus leaves no open panel for the board.
        const QWidget *focus = QApplication::focusWidget();
        const QWidget *panel = openPanelOf(focus);
        for (const Target &target : step.next) {
            if (QWidget *next = resolve(target)) {
                if (panel != nullptr && openPanelOf(next) != panel)
                    return;
                // As Tab brings it there: an edit selects what it holds,
                // so that typing replaces it.
                if (next != focus)
                    next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        return;
    }
}
