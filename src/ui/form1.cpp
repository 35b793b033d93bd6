#include "ui/form1.h"

#include "core/error.h"
#include "game/learning.h"
#include "store/textlist.h"
#include "ui/accessibility.h"
#include "ui/boardcanvas.h"
#include "ui/desktopfont.h"
#include "ui/dialogs.h"
#include "ui/formbuilder.h"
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

#include <exception>
#include <memory>

namespace {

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

template <typename T> void bindControl(const FormControls &controls, T *&member, const char *name)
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

    const FormControls controls = buildFormControls(*Canvas);
#define TFORM1_BIND_CONTROL(Type, name) bindControl(controls, name, #name);
    TFORM1_CONTROLS(TFORM1_BIND_CONTROL)
#undef TFORM1_BIND_CONTROL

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

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Enter comes here from whichever control has the focus but does not take
    // it for itself.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pressEnter()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TForm1::focusNextPrevChild(bool next)
{
    return keepFocusOnWindow(*this) || QMainWindow::focusNextPrevChild(next);
}

bool TForm1::pressEnter()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<Memo *>(w))
            return false;
    }
    // A focused button, of the toolbar too, clicks itself (a row button takes
    // Enter itself and does the same); a radio button is no button here.
    if (auto *button = qobject_cast<QAbstractButton *>(focus);
        button != nullptr && qobject_cast<QRadioButton *>(focus) == nullptr) {
        button->click();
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
