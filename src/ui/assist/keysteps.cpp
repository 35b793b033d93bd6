#include "ui/assist/keysteps.h"

#include "game/turncycle.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formcontrol.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <map>

namespace {

using Control = FormControl;
using Condition = bool (*)(const TForm1 &form);

#define WHEN(test) [](const TForm1 &form) { return test; }

// A place the focus may go next.
struct Target {
    Control control = nullptr; // taken while it shows and is enabled
    Condition when = nullptr;  // and while this holds
    Control panel = nullptr;   // instead: the control that opened this panel, once it has closed
};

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
    // "Брать": the move button, when the number fits.
    {FORM_CONTROL(BitBtn2), {kMoveButton}},
    // A move made: the next player's step; after a win, a new game.
    {FORM_CONTROL(Button3),
     {kCountsAsked, kMoveButton, kRow1, kRow2, kRow3, to(FORM_CONTROL(ToolButton1))}},
    // A game started: the first player's step.
    {FORM_CONTROL(ToolButton1), {kCountsAsked, kMoveButton, kRow1, kRow2, kRow3}},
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

class KeySteps : public QObject {
public:
    explicit KeySteps(TForm1 &form) : QObject(&form), m_form(form)
    {
        // A key reaches the focused control only, and may pass on to its
        // parents.
        qApp->installEventFilter(this);
        // The steps run after the handler, which was connected first.
        for (QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
            // A handler may wait on a dialog, whose keys are none of the
            // press: how the button was pressed is known as it goes down.
            connect(button, &QAbstractButton::pressed, this, [this] { goingDown(); });
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                noteOpeners(button);
                if (m_downByKey)
                    follow(button);
            });
        }
        // A row button opens no panel, and its handler waits on nothing.
        for (PanelButton *button : form.findChildren<PanelButton *>()) {
            connect(button, &PanelButton::clicked, this, [this, button] {
                if (m_key)
                    follow(button);
            });
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &m_form)
                keyBeingDelivered();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            m_key = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A press that happens while a key is being delivered is that key's;
    // once the event loop runs again it is over.
    void keyBeingDelivered()
    {
        m_key = true;
        if (m_keyEndPending)
            return;
        m_keyEndPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_keyEndPending = false;
                m_key = false;
            },
            Qt::QueuedConnection);
    }

    void goingDown()
    {
        m_downByKey = m_key;
        for (const Control panel : kPanels)
            m_shownBefore[panel(m_form)] = panel(m_form)->isVisible();
    }

    // Whatever a press opened, by key or by the mouse, was opened by it.
    void noteOpeners(QWidget *control)
    {
        for (const Control each : kPanels) {
            QWidget *panel = each(m_form);
            if (!m_shownBefore[panel] && panel->isVisible())
                m_openers[panel] = control;
        }
    }

    QWidget *resolve(const Target &target)
    {
        if (target.panel != nullptr) {
            const QWidget *panel = target.panel(m_form);
            if (panel->isVisible())
                return nullptr; // still open: the handler refused
            const auto opener = m_openers.find(panel);
            return opener != m_openers.end() && takesFocus(opener->second) ? opener->second
                                                                           : nullptr;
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

    void follow(const QWidget *pressed)
    {
        for (const KeyStep &step : kKeySteps) {
            if (step.pressed(m_form) != pressed)
                continue;
            for (const Target &target : step.next) {
                if (QWidget *next = resolve(target)) {
                    // As Tab brings it there: an edit selects what it holds,
                    // so that typing replaces it.
                    if (next != QApplication::focusWidget())
                        next->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            return;
        }
    }

    TForm1 &m_form;
    bool m_key = false;           // a key is being delivered to the window
    bool m_keyEndPending = false; // its end is posted
    bool m_downByKey = false;     // the button being pressed went down by a key
    std::map<const QWidget *, bool> m_shownBefore;
    std::map<const QWidget *, QWidget *> m_openers; // panel, the control that opened it last
};

} // namespace

void followMoveByKeys(TForm1 &form)
{
    new KeySteps(form);
}
