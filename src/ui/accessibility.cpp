#include "ui/accessibility.h"

#include "ui/announcer.h"
#include "ui/boardaccessible.h"
#include "ui/boardcanvas.h"
#include "ui/boardspeech.h"
#include "ui/form1.h"
#include "ui/memo.h"
#include "ui/spinedit.h"
#include "ui/spravka.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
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
    // Named apart from the row buttons, whose captions the labels beside
    // them repeat.
    {"Editncol1", "фишек в 1 ряду"},
    {"Editncol2", "фишек в 2 ряду"},
    {"Editncol3", "фишек в 3 ряду"},
};

constexpr AccessibleName kHelpWindowNames[] = {
    {"Memo1", "правила игры"},
    {"Memo2", "о программе"},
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

} // namespace

void makeAccessible(TForm1 &form)
{
    installAccessibleFactory();
    nameControls(form, kMainWindowNames);
    new SpinValue(*form.SpinEdit2);
    new CoveredMemo(*form.Memo7, *form.Memo2);
    announceBoardChanges(*form.Canvas);
    speakBoardChanges(form, *new Announcer(form));
    // The window itself holds the focus until a key moves it, so that at
    // start no control has it and Enter keeps to the OK buttons.
    form.setFocus();
}

void makeAccessible(Tobigr &help)
{
    installAccessibleFactory();
    nameControls(help, kHelpWindowNames);
}
