#include "ui/form1.h"

#include "game/error.h"
#include "game/learning.h"
#include "store/textlist.h"
#include "ui/accessibility.h"
#include "ui/boardcanvas.h"
#include "ui/desktopfont.h"
#include "ui/dialogs.h"
#include "ui/formlayout.h"
#include "ui/images.h"
#include "ui/memo.h"
#include "ui/memolines.h"
#include "ui/qtext.h"
#include "ui/spinedit.h"
#include "ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Controls = std::map<std::string, QWidget *, std::less<>>;

// The font with every property set of its own, so that nothing of the
// parent's font reaches a widget that is given it.
QFont ownFont(const QFont &font)
{
    QFont result = font;
    result.setFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    if (font.pointSizeF() > 0)
        result.setPointSizeF(font.pointSizeF());
    else
        result.setPixelSize(font.pixelSize());
    result.setWeight(font.weight());
    result.setItalic(font.italic());
    return result;
}

QWidget *makeControl(const ControlDesign &design, QWidget *parent)
{
    const QString caption = design.caption ? qs(design.caption) : QString();
    switch (design.kind) {
    case ControlKind::Panel:
        return new Panel(parent);
    case ControlKind::PanelButton: {
        auto *button = new PanelButton(parent);
        button->setCaption(caption);
        return button;
    }
    case ControlKind::ControlBar:
        return new ControlBar(parent);
    case ControlKind::ToolBar: {
        // The buttons are placed by hand at their designed places, so the
        // toolbar's own layout stays empty.
        auto *toolBar = new QToolBar(parent);
        toolBar->setMovable(false);
        toolBar->setFloatable(false);
        toolBar->setAutoFillBackground(true);
        return toolBar;
    }
    case ControlKind::ToolButton: {
        auto *button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setIcon(QIcon(toolbarImage(design.image)));
        button->setText(caption);
        // Tab reaches it; a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    }
    case ControlKind::ToolSeparator:
        return new ToolSeparator(parent);
    case ControlKind::GroupBox: {
        return new GroupBox(caption, parent);
    }
    case ControlKind::RadioButton: {
        auto *button = new QRadioButton(caption, parent);
        button->setAutoFillBackground(true);
        return button;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(caption, parent);
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::BitBtn: {
        auto *button = new BitBtn(parent);
        if (design.caption)
            button->setText(caption);
        return button;
    }
    case ControlKind::LineEdit: {
        auto *edit = new QLineEdit(parent);
        edit->setText(caption);
        return edit;
    }
    case ControlKind::SpinEdit: {
        auto *edit = new SpinEdit(parent);
        edit->setRange(1, 1000);
        edit->setText(caption);
        return edit;
    }
    case ControlKind::Memo: {
        // Most memos are never shown, or only later: their lines go into a
        // text document at the first showing.
        auto *memo = new Memo(parent);
        if (design.lines)
            memo->setConstantLines(design.lines);
        return memo;
    }
    case ControlKind::Label:
        return new Label(parent);
    }
    Q_UNREACHABLE();
}

// The focus chain walks each parent's children by their tab order, going into
// a container where it stands; only controls that take the focus by Tab are
// linked. Those without a tab order of their own (the toolbar's buttons)
// follow the others in the order of creation, left to right.
void collectTabChain(const Controls &controls, std::string_view parent,
                     std::vector<QWidget *> &chain)
{
    std::vector<const ControlDesign *> children;
    for (const ControlDesign &design : formLayout()) {
        if (design.parent == parent &&
            (design.tabOrder >= 0 || controls.at(design.name)->focusPolicy() & Qt::TabFocus))
            children.push_back(&design);
    }
    const auto order = [](const ControlDesign *design) {
        return design->tabOrder >= 0 ? design->tabOrder : std::numeric_limits<int>::max();
    };
    std::stable_sort(
        children.begin(), children.end(),
        [&](const ControlDesign *a, const ControlDesign *b) { return order(a) < order(b); });
    for (const ControlDesign *design : children) {
        QWidget *widget = controls.at(design->name);
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        collectTabChain(controls, design->name, chain);
    }
}

template <typename T> void bindControl(const Controls &controls, T *&member, const char *name)
{
    member = qobject_cast<T *>(controls.at(name));
    Q_ASSERT_X(member, name, "a control of another kind in the layout");
}

struct HandlerBinding {
    const char *control;
    void (TForm1::*handler)();
};

// Every event that does something, with its handler.
constexpr HandlerBinding kHandlers[] = {
    {"ToolButton1", &TForm1::ToolButton1Click},
    {"ToolButton3", &TForm1::ToolButton3Click},
    {"ToolButton4", &TForm1::ToolButton4Click},
    {"ToolButton5", &TForm1::ToolButton5Click},
    {"ToolButton6", &TForm1::ToolButton6Click},
    {"N5", &TForm1::N5Click},
    {"N6", &TForm1::N6Click},
    {"P1", &TForm1::P1Click},
    {"P2", &TForm1::P2Click},
    {"P3", &TForm1::P3Click},
    {"BitBtn2", &TForm1::BitBtn2Click},
    {"Button3", &TForm1::Button3Click},
    {"RadioButton1", &TForm1::RadioButton1Click},
    {"RadioButton2", &TForm1::RadioButton2Click},
    {"RadioButton3", &TForm1::RadioButton3Click},
    {"RadioButton4", &TForm1::RadioButton4Click},
    {"BitBtn1", &TForm1::BitBtn1Click},
    {"Button2", &TForm1::Button2Click},
    {"Button1", &TForm1::Button1Click},
    {"SvButton4", &TForm1::SvButton4Click},
    {"Button4", &TForm1::Button4Click},
    {"Button5", &TForm1::Button5Click},
    {"Button6", &TForm1::Button6Click},
};

} // namespace

TForm1::TForm1(Dialogs &dialogs, QWidget *parent) : QMainWindow(parent), m_dialogs(dialogs)
{
    installFontSubstitutes();
    nameDesktopFace();
    buildControls();
    // The lists stay in the core until the hint panel first shows them.
    m_losingTable =
        std::make_unique<MemoLines>(*Memo1, zufra::StringList(zufra::BuiltinLosingTable()));
    m_gameReport =
        std::make_unique<MemoLines>(*Memo2, zufra::StringList(zufra::BuiltinGameReport()));
    m_positionRecord =
        std::make_unique<MemoLines>(*Memo3, zufra::StringList(zufra::BuiltinPositionRecord()));
    connectHandlers();
    makeAccessible(*this);
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    const WindowDesign &window = windowDesign();
    setObjectName(qs(window.name));
    setWindowTitle(qs(window.caption));
    setWindowIcon(QIcon(windowIconImage()));
    setFont(controlFont(window.fontHeight));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's own font, not the window's bold one.
    MainMenu1->setFont(ownFont(QApplication::font(MainMenu1)));
    setMenuBar(MainMenu1);
    N2 = MainMenu1->addMenu(QStringLiteral("справка"));
    N2->setObjectName(QStringLiteral("N2"));
    N5 = N2->addAction(QStringLiteral("об игре"));
    N5->setObjectName(QStringLiteral("N5"));
    N6 = N2->addAction(QStringLiteral("о программе"));
    N6->setObjectName(QStringLiteral("N6"));

    Canvas = new BoardCanvas(this);
    Canvas->setObjectName(QStringLiteral("Canvas"));
    setControlColors(Canvas, colorOf(window.color), colorOf(window.fontColor));
    Canvas->setBrushColor(colorOf(window.color));
    Canvas->setCanvasFont(controlFont(window.fontHeight));
    setCentralWidget(Canvas);

    Controls controls{{window.name, Canvas}};
    for (const ControlDesign &design : formLayout()) {
        QWidget *widget = makeControl(design, controls.at(design.parent));
        widget->setObjectName(qs(design.name));
        widget->setGeometry(design.left, design.top, design.width, design.height);
        widget->setFont(controlFont(design.fontHeight));
        setControlColors(widget, colorOf(design.color), colorOf(design.fontColor));
        if (auto *label = qobject_cast<Label *>(widget))
            label->setText(qs(design.caption)); // after the font: it sizes the label
        widget->setVisible(design.visible);
        widget->setEnabled(design.enabled);
        controls.emplace(design.name, widget);
    }

    std::vector<QWidget *> chain;
    collectTabChain(controls, window.name, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    bindControl(controls, Label7, "Label7");
    bindControl(controls, Label8, "Label8");
    bindControl(controls, Panel4, "Panel4");
    bindControl(controls, Memo4, "Memo4");
    bindControl(controls, Memo5, "Memo5");
    bindControl(controls, Memo6, "Memo6");
    bindControl(controls, GroupBox4, "GroupBox4");
    bindControl(controls, SpinEdit2, "SpinEdit2");
    bindControl(controls, BitBtn2, "BitBtn2");
    bindControl(controls, Button3, "Button3");
    bindControl(controls, Panel1, "Panel1");
    bindControl(controls, GroupBox2, "GroupBox2");
    bindControl(controls, RadioButton1, "RadioButton1");
    bindControl(controls, RadioButton2, "RadioButton2");
    bindControl(controls, GroupBox3, "GroupBox3");
    bindControl(controls, Label5, "Label5");
    bindControl(controls, Label6, "Label6");
    bindControl(controls, RadioButton3, "RadioButton3");
    bindControl(controls, RadioButton4, "RadioButton4");
    bindControl(controls, BitBtn1, "BitBtn1");
    bindControl(controls, Button2, "Button2");
    bindControl(controls, P1, "P1");
    bindControl(controls, P2, "P2");
    bindControl(controls, P3, "P3");
    bindControl(controls, Panel2, "Panel2");
    bindControl(controls, Label1, "Label1");
    bindControl(controls, Label2, "Label2");
    bindControl(controls, Label3, "Label3");
    bindControl(controls, Label4, "Label4");
    bindControl(controls, Button1, "Button1");
    bindControl(controls, Editncol1, "Editncol1");
    bindControl(controls, Editncol2, "Editncol2");
    bindControl(controls, Editncol3, "Editncol3");
    bindControl(controls, ControlBar1, "ControlBar1");
    bindControl(controls, ToolBar1, "ToolBar1");
    bindControl(controls, ToolButton1, "ToolButton1");
    bindControl(controls, ToolButton2, "ToolButton2");
    bindControl(controls, ToolButton3, "ToolButton3");
    bindControl(controls, ToolButton4, "ToolButton4");
    bindControl(controls, ToolButton5, "ToolButton5");
    bindControl(controls, ToolButton6, "ToolButton6");
    bindControl(controls, Panel3, "Panel3");
    bindControl(controls, SvButton4, "SvButton4");
    bindControl(controls, Memo1, "Memo1");
    bindControl(controls, Button4, "Button4");
    bindControl(controls, Panel5, "Panel5");
    bindControl(controls, Memo3, "Memo3");
    bindControl(controls, Memo2, "Memo2");
    bindControl(controls, Button5, "Button5");
    bindControl(controls, Button6, "Button6");
    bindControl(controls, Memo7, "Memo7");

    // Enter reaches the window from whichever control has the focus.
    installEventFilter(this);
    Canvas->installEventFilter(this);
    for (QWidget *widget : Canvas->findChildren<QWidget *>())
        widget->installEventFilter(this);

    move(window.left, window.top);
    resize(window.clientWidth, window.clientHeight + MainMenu1->sizeHint().height());
}

void TForm1::connectHandlers()
{
    for (const HandlerBinding &binding : kHandlers) {
        QObject *control = findChild<QObject *>(qs(binding.control));
        const auto run = [this, handler = binding.handler] {
            guarded([this, handler] { (this->*handler)(); });
        };
        if (auto *action = qobject_cast<QAction *>(control)) {
            connect(action, &QAction::triggered, this, run);
        } else if (auto *radio = qobject_cast<QRadioButton *>(control)) {
            // Only becoming selected runs the handler, not a click on the
            // button that is selected already.
            connect(radio, &QRadioButton::toggled, this, [run](bool checked) {
                if (checked)
                    run();
            });
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            connect(button, &QAbstractButton::clicked, this, run);
        } else if (auto *panel = qobject_cast<PanelButton *>(control)) {
            connect(panel, &PanelButton::clicked, this, run);
        } else {
            qFatal("No control %s for its handler", binding.control);
        }
    }
}

void TForm1::guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const zufra::Error &error) {
        m_dialogs.failureBox(QString::fromStdString(error.what()));
    } catch (const std::exception &error) {
        // Nothing else is expected; but an exception must not cross the event
        // loop, which would end the program and lose what it has learned.
        m_dialogs.failureBox(QString::fromStdString(error.what()));
    }
}

zufra::Knowledge TForm1::knowledge()
{
    return {*m_losingTable, *m_gameReport, *m_positionRecord};
}

void TForm1::FormCreate()
{
    zufra::SetStartupDefaults(State);
    Button3->setText(QStringLiteral("БЕРЕТ ИГРОК"));
}

void TForm1::FormShow()
{
    zufra::Knowledge lists = knowledge();
    guarded([&] { zufra::LoadKnowledge(lists, m_knowledgeOutcome); });
    // The counters come from the record as it stands, loaded or not.
    guarded([&] { zufra::ReadPositionRecord(State, *m_positionRecord); });
}

bool TForm1::FormClose()
{
    bool saved = false;
    guarded([&] {
        zufra::SaveKnowledge(knowledge(), m_knowledgeOutcome);
        saved = true;
    });
    return saved;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shown again after being iconised, the window loads nothing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pressEnter())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::pressEnter()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<Memo *>(w))
            return false;
    }
    // A focused button, of the toolbar or a row too, clicks itself; a radio
    // button is no button here.
    if (auto *button = qobject_cast<QAbstractButton *>(focus);
        button != nullptr && qobject_cast<QRadioButton *>(focus) == nullptr) {
        button->click();
        return true;
    }
    if (auto *row = qobject_cast<PanelButton *>(focus)) {
        row->click();
        return true;
    }
    // The OK buttons in the order of creation.
    for (QPushButton *button :
         {static_cast<QPushButton *>(BitBtn2), static_cast<QPushButton *>(BitBtn1)}) {
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}
