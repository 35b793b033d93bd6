#include "ui/assist/accessibility.h"

#include "core/conversions.h"

#include "ui/assist/announcer.h"
#include "ui/assist/boardaccessible.h"
#include "ui/assist/boardspeech.h"
#include "ui/assist/keysteps.h"
#include "ui/assist/panelspeech.h"
#include "ui/board/boardcanvas.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formcontrol.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct AccessibleName {
    FormControl control;
    const char *name; // UTF-8; never drawn
};

// Controls without a caption of their own, named for what they are or hold.
// Everything with a caption is named by it.
constexpr AccessibleName kMainWindowNames[] = {
    {FORM_CONTROL(Canvas), "игровое поле"},
    {FORM_CONTROL(ControlBar1), "панель инструментов"},
    {FORM_CONTROL(ToolBar1), "кнопки"},
    // The panels by the toolbar buttons that open them.
    {FORM_CONTROL(Panel1), "режим игры"},
    {FORM_CONTROL(Panel2), "количество фишек"},
    {FORM_CONTROL(Panel3), "подсказка"},
    {FORM_CONTROL(Panel4), "начальные списки"},
    {FORM_CONTROL(Panel5), "последняя позиция"},
    {FORM_CONTROL(Memo1), "таблица"},
    {FORM_CONTROL(Memo2), "отчет"},
    {FORM_CONTROL(Memo3), "запись последней позиции"},
    {FORM_CONTROL(Memo4), "начальный отчет"},
    {FORM_CONTROL(Memo5), "начальная таблица проигрышных позиций"},
    {FORM_CONTROL(Memo6), "начальная запись позиции"},
    {FORM_CONTROL(Memo7), "вопрос о восстановлении"},
    // Named apart from the row buttons, whose captions the labels beside
    // them repeat.
    {FORM_CONTROL(Editncol1), "фишек в 1 ряду"},
    {FORM_CONTROL(Editncol2), "фишек в 2 ряду"},
    {FORM_CONTROL(Editncol3), "фишек в 3 ряду"},
};

void nameControls(const TForm1 &form)
{
    for (const AccessibleName &entry : kMainWindowNames)
        entry.control(form)->setAccessibleName(QString::fromUtf8(entry.name));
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
        // An emptied box has no number to tell: a reader would say 0.
        if (number && QAccessible::isActive()) {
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

// The tree as a reader walks it. The toolbar's band is a child widget of the
// board, which lies under it, but it belongs to the window: a reader entering
// the toolbar would otherwise pass through the board first.
QWidget *toolbarBand(const QWidget *window)
{
    const auto *form = qobject_cast<const TForm1 *>(window);
    return form != nullptr ? form->ControlBar1 : nullptr;
}

bool isToolbarBand(const QObject *object)
{
    return qobject_cast<const ControlBar *>(object) != nullptr;
}

// An interface whose children are the objects that Derived::children lists,
// in that order.
template <class Base, class Derived> class ListedChildren : public Base {
public:
    using Base::Base;

    int childCount() const override { return int(listed().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> kids = listed();
        return index >= 0 && index < kids.size()
                   ? QAccessible::queryAccessibleInterface(kids[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(listed().indexOf(child->object())) : -1;
    }
    // The listed child that shows at the point, the one above where two
    // overlap, as the widgets themselves stack.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QWidget *self = Base::widget();
        QWidget *hit = self->childAt(self->mapFromGlobal(QPoint(x, y)));
        const QList<QObject *> kids = listed();
        for (; hit != nullptr && hit != self; hit = hit->parentWidget()) {
            if (kids.contains(hit))
                return QAccessible::queryAccessibleInterface(hit);
        }
        return nullptr;
    }

private:
    QList<QObject *> listed() const { return static_cast<const Derived *>(this)->children(); }
};

// The main window: its own children, with the toolbar's band before the
// board.
class MainWindowAccessible : public ListedChildren<QAccessibleWidget, MainWindowAccessible> {
public:
    explicit MainWindowAccessible(QWidget *window) : ListedChildren(window, QAccessible::Window) {}

    QList<QObject *> children() const
    {
        QList<QObject *> kids;
        QWidget *band = toolbarBand(widget());
        for (QObject *kid : widget()->children()) {
            // The widgets Qt itself shows as a window's children.
            auto *w = qobject_cast<QWidget *>(kid);
            if (w == nullptr || w->isWindow() || qobject_cast<QMenu *>(w) ||
                qobject_cast<QFocusFrame *>(w) || w->objectName() == QLatin1String("qt_rubberband"))
                continue;
            if (band != nullptr && qobject_cast<BoardCanvas *>(w))
                kids << band;
            kids << w;
        }
        return kids;
    }
};

// The board without the toolbar's band.
class WindowBoardAccessible : public ListedChildren<BoardAccessible, WindowBoardAccessible> {
public:
    using ListedChildren::ListedChildren;

    QList<QObject *> children() const
    {
        QList<QObject *> kids;
        for (int i = 0; i < BoardAccessible::childCount(); ++i) {
            QObject *kid = BoardAccessible::child(i)->object();
            if (!isToolbarBand(kid))
                kids << kid;
        }
        return kids;
    }
};

// The toolbar's band, a child of the window.
class ToolbarBandAccessible : public QAccessibleWidget {
public:
    explicit ToolbarBandAccessible(QWidget *band) : QAccessibleWidget(band, QAccessible::Pane) {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->window());
    }
};

// A group box whose caption its controls say already (the radio buttons as
// their group, the take box's number as its name): exposed as a filler,
// which a screen reader passes by as it enters, so the caption is heard once.
constexpr const char *kSaidByTheirControls[] = {"GroupBox2", "GroupBox3", "GroupBox4"};

bool saidByItsControls(const QObject *box)
{
    return std::any_of(
        std::begin(kSaidByTheirControls), std::end(kSaidByTheirControls),
        [box](const char *name) { return box->objectName() == QLatin1String(name); });
}

// Qt keeps the first interface made for an object, and Qt 6.8 makes one at
// the first change, before the builder has named the control: what depends
// on the name is asked when it is read.
class GroupAccessible : public QAccessibleWidget {
public:
    explicit GroupAccessible(QWidget *box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QAccessible::Role role() const override
    {
        return saidByItsControls(object()) ? QAccessible::Client : QAccessible::Grouping;
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<const QGroupBox *>(widget())->title();
        return QAccessibleWidget::text(type);
    }
};

// A label says its caption; the captions the design gives a few labels
// before the game sets them are their names, which never show.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name)
            return QAccessibleWidget::text(type);
        const QString caption = static_cast<const Label *>(widget())->caption();
        return caption == object()->objectName() ? QString() : caption;
    }
};

QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("TForm1"))
        return new MainWindowAccessible(widget);
    if (className == QLatin1String("BoardCanvas"))
        return new WindowBoardAccessible(widget);
    if (className == QLatin1String("ControlBar"))
        return new ToolbarBandAccessible(widget);
    if (className == QLatin1String("GroupBox"))
        return new GroupAccessible(widget);
    if (className == QLatin1String("Label"))
        return new LabelAccessible(widget);
    return nullptr;
}

} // namespace

// After the factory of the board's own interfaces: Qt asks the factory
// installed last first.
void installAccessibleInterfaces()
{
    static const bool installed = [] {
        installAccessibleFactory();
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    (void)installed;
}

namespace {

// The names the window shows beside the first-mover choices, which a reader
// hears with them.
struct Beside {
    FormControl control;
    FormControl label;
};

constexpr Beside kShownBeside[] = {
    {FORM_CONTROL(RadioButton3), FORM_CONTROL(Label5)},
    {FORM_CONTROL(RadioButton4), FORM_CONTROL(Label6)},
};

void describeByWhatIsBeside(const TForm1 &form)
{
    for (const Beside &beside : kShownBeside) {
        const auto *label = static_cast<const Label *>(beside.label(form));
        const QString description = label->isVisibleTo(&form) ? label->caption() : QString();
        QWidget *control = beside.control(form);
        if (control->accessibleDescription() != description)
            control->setAccessibleDescription(description);
    }
}

// Tells the panels' speech of a box shown from within a handler: the
// program's boxes are modal.
class BoxWatch : public QObject {
public:
    explicit BoxWatch(PanelSpeech &panels) : m_panels(panels) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched) &&
            static_cast<QWidget *>(watched)->isModal())
            m_panels.boxShown();
        return QObject::eventFilter(watched, event);
    }

private:
    PanelSpeech &m_panels;
};

// A losing position learned by the move just made, which nothing on the
// window shows.
QString learned(const zufra::TGameState &state)
{
    QStringList counts;
    for (int row = 1; row <= 3; ++row)
        counts << QString::fromStdString(zufra::Trim(state.StartTexts[row]));
    return QStringLiteral("Записана проигрышная позиция №%1: %2.")
        .arg(QString::fromStdString(state.PositionText), counts.join(QStringLiteral(", ")));
}

// Orca 43 cannot read the name change that Qt 6.4 sends for the focused
// control, and after a message it shows the braille line as the focus left
// it: the move button kept its old caption. It draws the focused control's
// line anew, saying nothing, at a text selection change there; so one is sent
// when a handler has changed the focused control's name, before the message.
// Orca 48 reads the name change itself.
class BrailleRefresh : public QObject {
public:
    BrailleRefresh()
    {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *now) { remember(now); });
    }

    void handlerDone()
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus != nullptr && focus == m_focus && nameOf(focus) != m_name &&
            QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(focus, -1, -1);
            QAccessible::updateAccessibility(&event);
        }
        remember(focus);
    }

private:
    static QString nameOf(QWidget *widget)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        return iface != nullptr ? iface->text(QAccessible::Name) : QString();
    }
    void remember(QWidget *focus)
    {
        m_focus = focus;
        m_name = focus != nullptr ? nameOf(focus) : QString();
    }

    QPointer<QWidget> m_focus;
    QString m_name; // the focused control's name as the reader last drew it
};

constexpr bool kRefreshBrailleOnRename = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// The assistance the window calls on: after each handler, the descriptions
// that follow what the window shows, the focus step of the keyboard, then what
// the handler made appear, said as one utterance.
class WindowAssistance : public Assistance {
public:
    WindowAssistance(TForm1 &form, Announcer &announcer)
        : m_form(form), m_announcer(announcer), m_keySteps(*new KeySteps(form)), m_board(form),
          m_panels(form), m_boxes(m_panels), m_positionCount(form.State.PositionCount)
    {}

    void handlerDone(const QObject *control) override
    {
        describeByWhatIsBeside(m_form);
        tellBoardChanges(*m_form.Canvas);
        // The window's own focus: while a box closes, the window may not be
        // active yet.
        const QWidget *focus = m_form.focusWidget();
        m_keySteps.handlerDone(control);
        const bool stepped = m_form.focusWidget() != focus;
        QStringList said{m_board.handlerDone(control == m_form.ToolButton1),
                         m_panels.handlerDone(control, stepped)};
        // Only the move button's handler learns; the start-up reads the
        // record.
        if (std::exchange(m_positionCount, m_form.State.PositionCount) !=
                m_form.State.PositionCount &&
            control == m_form.Button3)
            said << learned(m_form.State);
        said.removeAll(QString());
        if (m_refresh)
            m_refresh->handlerDone();
        m_announcer.say(said.join(u' '));
    }
    // Where the user came to the hidden control by a key, the next Tab stop
    // is where a key would go on.
    bool focusGoesOn() override { return m_keySteps.arrivedByKey(); }

private:
    const TForm1 &m_form;
    Announcer &m_announcer;
    KeySteps &m_keySteps; // a child of the window
    BoardSpeech m_board;
    PanelSpeech m_panels;
    BoxWatch m_boxes;
    std::int32_t m_positionCount; // as the last handler left it
    std::unique_ptr<BrailleRefresh> m_refresh =
        kRefreshBrailleOnRename ? std::make_unique<BrailleRefresh>() : nullptr;
};

// Orca 43 brailles a spin box by its label alone, and takes no label that
// holds the box, as its group box does: with Qt 6.4 the take box gets a label
// of its own beside it, never shown. (Orca 48 takes the group box, and would
// read two.)
void labelTakeBox(const TForm1 &form)
{
    if (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0))
        return;
    auto *label = new QLabel(form.GroupBox4->title(), form.GroupBox4);
    label->setObjectName(QStringLiteral("TakeBoxLabel"));
    label->setBuddy(form.SpinEdit2);
    label->hide();
}

} // namespace

void makeAccessible(TForm1 &form)
{
    installAccessibleInterfaces();
    nameControls(form);
    labelTakeBox(form);
    new SpinValue(*form.SpinEdit2);
    new CoveredMemo(*form.Memo7, *form.Memo2);
    announceBoardChanges(*form.Canvas);
    form.setAssistance(std::make_unique<WindowAssistance>(form, *new Announcer(form)));
}
