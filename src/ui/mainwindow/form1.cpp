#include "ui/mainwindow/form1.h"

#include "core/error.h"
#include "game/learning.h"
#include "store/textlist.h"
#include "ui/board/boardcanvas.h"
#include "ui/mainwindow/formbuilder.h"
#include "ui/mainwindow/formlayout.h"
#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/desktopfont.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/images.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/qtext.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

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
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <memory>
#include <optional>
#include <string>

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

} // namespace

TForm1::TForm1(Dialogs &dialogs, QWidget *parent) : QMainWindow(parent), m_dialogs(dialogs)
{
    installFontSubstitutes();
    nameDesktopFace();
    buildControls();
    m_keeper = std::make_unique<KnowledgeKeeper>(m_knowledgeOutcome);
    // The memos are views of the keeper's lists; each lays out only the lines
    // it shows.
    Memo1->setList(&m_keeper->losingTable());
    Memo2->setList(&m_keeper->gameReport());
    Memo3->setList(&m_keeper->positionRecord());
    guarded([this] { FormCreate(); });
    // The board holds the focus until the user moves it, so that at start no
    // control has it and Enter keeps to the OK buttons. Not the window
    // itself: a screen reader that finds the focus on the window looks for
    // it anew at the next key, and then takes the control that key moved it
    // to for one it has presented already.
    Canvas->setFocus();
}

TForm1::~TForm1()
{
    // Its objects hang on the window's controls, which go with the window.
    m_assistance.reset();
}

void TForm1::setAssistance(std::unique_ptr<Assistance> assistance)
{
    m_assistance = std::move(assistance);
}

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
    // F10 opens the menu, as it does on the desktops; Alt reaches the bar too.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, MainMenu1,
            [this] { MainMenu1->setActiveAction(N2->menuAction()); });

    Canvas = new BoardCanvas(this);
    Canvas->setObjectName(QStringLiteral("Canvas"));
    setControlColors(Canvas, colorOf(window.color), colorOf(window.fontColor));
    Canvas->setBrushColor(colorOf(window.color));
    Canvas->setCanvasFont(controlFont(window.fontHeight));
    setCentralWidget(Canvas);

    const std::vector<QWidget *> controls = buildFormControls(*Canvas);
    const std::span<const ControlDesign> designs = formLayout();
    for (std::size_t row = 0; row < designs.size(); ++row) {
        const ControlDesign &design = designs[row];
        if (design.member.bind != nullptr)
            design.member.bind(*this, controls[row]);
        if (design.handler != nullptr)
            connectHandler(design.kind, controls[row], design.handler);
    }
    connect(N5, &QAction::triggered, this, handlerCall(&TForm1::N5Click, N5));
    connect(N6, &QAction::triggered, this, handlerCall(&TForm1::N6Click, N6));

    move(window.left, window.top);
    resize(window.clientWidth, window.clientHeight + MainMenu1->sizeHint().height());
}

void TForm1::connectHandler(ControlKind kind, QWidget *control, void (TForm1::*handler)())
{
    // The builder made the control as its kind's class, and the design's
    // table gives handlers only to the kinds below.
    switch (kind) {
    case ControlKind::RadioButton:
        // Only becoming selected runs the handler, not a click on the button
        // that is selected already.
        connect(static_cast<QRadioButton *>(control), &QRadioButton::toggled, this,
                [run = handlerCall(handler, control)](bool checked) {
                    if (checked)
                        run();
                });
        return;
    case ControlKind::PanelButton:
        connect(static_cast<PanelButton *>(control), &PanelButton::clicked, this,
                handlerCall(handler, control));
        return;
    case ControlKind::ToolButton:
    case ControlKind::PushButton:
    case ControlKind::BitBtn:
        connect(static_cast<QAbstractButton *>(control), &QAbstractButton::clicked, this,
                handlerCall(handler, control));
        return;
    default:
        Q_UNREACHABLE();
    }
}

void TForm1::guarded(const std::function<void()> &handler, const QObject *control)
{
    if (m_handlerDepth++ == 0)
        m_handlerControl = control;
    try {
        handler();
    } catch (const zufra::Error &error) {
        m_dialogs.failureBox(QString::fromStdString(error.what()));
    } catch (const std::exception &error) {
        // Nothing else is expected; but an exception must not cross the event
        // loop, which would end the program and lose what it has learned.
        m_dialogs.failureBox(QString::fromStdString(error.what()));
    }
    // A handler run from within another's dialog is part of that one.
    if (--m_handlerDepth == 0 && m_assistance) {
        m_assistance->handlerDone(m_handlerControl);
        if (QWidget *lost = m_focusLostTo.data(); lost != nullptr && focusWidget() == nullptr)
            focusAfter(*lost);
        m_focusLostTo = nullptr;
    }
}

// The next Tab stop after widget.
void TForm1::focusAfter(QWidget &widget)
{
    for (QWidget *w = widget.nextInFocusChain(); w != nullptr && w != &widget;
         w = w->nextInFocusChain()) {
        if (w->window() == this && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

zufra::Knowledge TForm1::knowledge()
{
    return m_keeper->lists();
}

void TForm1::showLists(const std::array<int, 3> &from)
{
    Memo1->showListFrom(from[0]);
    Memo2->showListFrom(from[1]);
    Memo3->showListFrom(from[2]);
}

void TForm1::FormCreate()
{
    zufra::SetStartupDefaults(State);
    Button3->setText(QStringLiteral("БЕРЕТ ИГРОК"));
}

void TForm1::FormShow()
{
    zufra::Knowledge lists = knowledge();
    std::string notice;
    guarded([&] { zufra::LoadKnowledge(lists, m_knowledgeOutcome, &notice); });
    showLists();
    if (!notice.empty())
        m_dialogs.messageDlg(QString::fromStdString(notice), Dialogs::Kind::Warning);
    // The counters come from the record as it stands, loaded or not.
    std::string report;
    guarded([&] {
        report = zufra::ReadPositionRecord(State, lists.PositionRecord, lists.LosingTable);
    });
    tellRecordAndFolder(report);
}

void TForm1::tellRecordAndFolder(const std::string &report)
{
    // The program's own boxes for what start-up could not do, as for a
    // file that could not be read.
    if (!report.empty())
        m_dialogs.failureBox(QString::fromStdString(report));
    if (const std::optional<QString> notice = m_keeper->learnedCannotBeKept())
        m_dialogs.failureBox(*notice);
}

bool TForm1::FormClose()
{
    // Once a close could not save, the box is not shown again: the user is
    // asked whether to leave without saving, or stays.
    if (m_keeper->closeFailed())
        return m_keeper->saveQuietly() || m_keeper->closeWithoutSaving(m_dialogs);
    bool saved = false;
    guarded([&] {
        m_keeper->saveAtClose();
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A held key is one press: its repeats press nothing.
        if (event->isAutoRepeat() || pressEnter()) {
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool TForm1::focusNextPrevChild(bool next)
{
    // The control that held the focus has just been hidden or disabled: the
    // board takes it, as at start, so that no control the user never chose,
    // and that shows no mark, answers Enter.
    QWidget *focus = focusWidget();
    const bool lost = focus != nullptr && focus != this && focus != Canvas &&
                      !(focus->isVisible() && focus->isEnabled());
    if (lost && !(m_assistance && m_assistance->focusGoesOn())) {
        Canvas->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Within a handler the focus waits, on nothing, for the handler's end:
    // the step that follows it may place it, and a screen reader then hears
    // no control that the focus only passed through.
    if (lost && m_handlerDepth > 0) {
        m_focusLostTo = focus;
        focus->clearFocus();
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

bool TForm1::pressEnter()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<Memo *>(w) || qobject_cast<ListMemo *>(w))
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
