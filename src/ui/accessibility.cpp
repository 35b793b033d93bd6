#include "ui/accessibility.h"

#include "ui/boardaccessible.h"
#include "ui/boardcanvas.h"
#include "ui/form1.h"
#include "ui/memo.h"
#include "ui/spinedit.h"
#include "ui/spravka.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include <optional>

namespace {

struct AccessibleName {
    const char *control;
    const char *name; // UTF-8; never drawn
};

// Controls without a caption of their own, named for what they are or hold.
// Everything with a caption is named by it.
constexpr AccessibleName kMainWindowNames[] = {
    {"Canvas", "игровое поле"},
    {"ControlBar1", "панель инструментов"},
    {"ToolBar1", "кнопки"},
    {"Panel1", "режим игры"},
    {"Panel2", "количество фишек"},
    {"Panel3", "подсказка"},
    {"Panel4", "начальные списки"},
    {"Panel5", "последняя позиция"},
    {"Memo1", "таблица проигрышных позиций"},
    {"Memo2", "отчет"},
    {"Memo3", "запись последней позиции"},
    {"Memo4", "начальный отчет"},
    {"Memo5", "начальная таблица проигрышных позиций"},
    {"Memo6", "начальная запись позиции"},
    {"Memo7", "вопрос о восстановлении"},
};

constexpr AccessibleName kHelpWindowNames[] = {
    {"Memo1", "правила игры"},
    {"Memo2", "о программе"},
};

// The chip-count edits take the captions of the labels left of them.
constexpr std::pair<const char *, const char *> kEditLabels[] = {
    {"Label2", "Editncol1"},
    {"Label3", "Editncol2"},
    {"Label4", "Editncol3"},
};

template <std::size_t N> void nameControls(QWidget &window, const AccessibleName (&names)[N])
{
    for (const AccessibleName &entry : names) {
        QWidget *control = entry.control == window.objectName()
                               ? &window
                               : window.findChild<QWidget *>(QString::fromLatin1(entry.control));
        Q_ASSERT_X(control, entry.control, "no control of that name");
        control->setAccessibleName(QString::fromUtf8(entry.name));
    }
}

// Qt reads a spin box's number from its properties "value", "minimum",
// "maximum" and "stepSize"; these follow what the take box shows, and a
// number that assistive technology sets there is typed into it.
class SpinValue : public QObject {
public:
    explicit SpinValue(SpinEdit &spin) : QObject(&spin), m_spin(spin)
    {
        spin.setProperty("minimum", spin.minValue());
        spin.setProperty("maximum", spin.maxValue());
        spin.setProperty("stepSize", 1);
        follow();
        if (auto *edit = spin.findChild<QLineEdit *>())
            connect(edit, &QLineEdit::textChanged, this, &SpinValue::follow);
        spin.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_following && event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "value") {
            const QVariant value = m_spin.property("value");
            if (value.isValid() && QVariant(m_spin.number().value_or(0)) != value)
                m_spin.setText(QString::number(value.toInt()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        const std::optional<std::int32_t> number = m_spin.number();
        const QVariant value = number ? QVariant(*number) : QVariant();
        if (m_spin.property("value") == value)
            return;
        m_following = true;
        m_spin.setProperty("value", value);
        m_following = false;
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(&m_spin, value);
            QAccessible::updateAccessibility(&event);
        }
    }

    SpinEdit &m_spin;
    bool m_following = false; // the property is being set from the text
};

// While the restore question lies over the report, the report cannot be
// seen, so Tab passes it by.
class CoveredMemo : public QObject {
public:
    CoveredMemo(QWidget &cover, QWidget &covered)
        : QObject(&cover), m_covered(covered), m_policy(covered.focusPolicy())
    {
        cover.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_covered.setFocusPolicy(Qt::NoFocus);
        else if (event->type() == QEvent::Hide)
            m_covered.setFocusPolicy(m_policy);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_covered;
    Qt::FocusPolicy m_policy;
};

// The focus reasons that tell how the user came to a control: true for a key.
// The others (the window taking the focus back from a dialog, a popup or the
// menu bar) tell nothing: the user is still where the last move brought them.
constexpr std::pair<Qt::FocusReason, bool> kArrivals[] = {
    {Qt::TabFocusReason, true},    {Qt::BacktabFocusReason, true}, {Qt::ShortcutFocusReason, true},
    {Qt::MouseFocusReason, false}, {Qt::OtherFocusReason, false},
};

// Remembers whether the control that holds the window's focus was reached by
// a key. A click into a control that takes the focus, or the program's
// setting it, counts as no key.
class FocusArrival : public QObject {
    Q_OBJECT

public:
    explicit FocusArrival(TForm1 &form) : QObject(&form), m_form(form)
    {
        // A control's focus-in reaches only the control itself.
        qApp->installEventFilter(this);
    }

    bool byKey() const { return m_byKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == &m_form) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            for (const auto &[known, byKey] : kArrivals) {
                if (known == reason)
                    m_byKey = byKey;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
    bool m_byKey = false;
};

} // namespace

bool keepFocusOnWindow(TForm1 &form)
{
    QWidget *focus = form.focusWidget();
    if (focus == nullptr || focus == &form || (focus->isVisible() && focus->isEnabled()))
        return false;
    const auto *arrival = form.findChild<FocusArrival *>(QString(), Qt::FindDirectChildrenOnly);
    if (arrival != nullptr && arrival->byKey())
        return false;
    form.setFocus(Qt::OtherFocusReason);
    return true;
}

void makeAccessible(TForm1 &form)
{
    installAccessibleFactory();
    nameControls(form, kMainWindowNames);
    for (const auto &[label, edit] : kEditLabels) {
        form.findChild<QLabel *>(QString::fromLatin1(label))
            ->setBuddy(form.findChild<QWidget *>(QString::fromLatin1(edit)));
    }
    new SpinValue(*form.SpinEdit2);
    new CoveredMemo(*form.Memo7, *form.Memo2);
    announceBoardChanges(*form.Canvas);
    new FocusArrival(form);
    // The window itself holds the focus until a key moves it, so that at
    // start no control has it and Enter keeps to the OK buttons.
    form.setFocus();
}

void makeAccessible(Tobigr &help)
{
    installAccessibleFactory();
    nameControls(help, kHelpWindowNames);
}

#include "accessibility.moc"
