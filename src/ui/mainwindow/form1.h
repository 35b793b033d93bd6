#pragma once

#include "game/gamestate.h"
#include "store/knowledge.h"
#include "ui/widgets/listmemo.h" // the hint panel's boxes, which callers reach

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <span>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

class BitBtn;
class BoardCanvas;
class Dialogs;
class KnowledgeKeeper;
class Label;
class Memo;
class Panel;
class PanelButton;
class SpinEdit;
class Tobigr;
enum class ControlKind;
struct ControlDesign;

// What helps a player beyond what the window shows (a screen reader's
// speech, the focus steps of the keyboard). The window tells it when a
// handler has run to its end, and asks it whether the focus goes on to the
// next Tab stop when the control that holds it hides. The window plays the
// same without it.
class Assistance {
public:
    virtual ~Assistance() = default;
    // Once after each outermost handler, when everything it changed is done;
    // control is the one whose handler it was, or none.
    virtual void handlerDone(const QObject *control) = 0;
    // True when the focus, on a control that a handler has just hidden or
    // disabled, goes on to the next Tab stop rather than to the window.
    virtual bool focusGoesOn() = 0;
};

// The main window: the board, the toolbar and menu, the row buttons and the
// take box, the set-up panels, the hint panel, and the memos that hold the
// knowledge lists. Every handler works on the one game record State.
//
// A move against the computer:
//   1. a row button (P1Click..P3Click) chooses the row and opens the take box;
//   2. "Брать" (BitBtn2Click) checks the number and shows the move button;
//   3. the move button (Button3Click = ConfirmMove) applies the human's move,
//      passes the turn and, on a win, may learn a losing position;
//   4. the move button again makes the computer move (ComputerMove).
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TForm1() override;

    void setHelpWindow(Tobigr *helpWindow) { obigr = helpWindow; }
    void setAssistance(std::unique_ptr<Assistance> assistance);
    // Saves the lists for every way the program ends.
    KnowledgeKeeper &keeper() { return *m_keeper; }

    // The working knowledge lists, which the keeper owns; Memo1, Memo2 and
    // Memo3 show them.
    zufra::Knowledge knowledge();

    // The board's two operations, which the board's tests drive directly.
    void PaintRows(bool Visible);
    void ClearBoard();

    zufra::TGameState State;

    // Controls, in the window's creation order; each but the menu is bound to
    // its row of the window's design (formlayout.cpp).
    BoardCanvas *Canvas = nullptr; // the client area: the drawing surface
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N2 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    Label *Label7 = nullptr;
    Label *Label8 = nullptr;
    Panel *Panel4 = nullptr;
    Memo *Memo4 = nullptr;
    Memo *Memo5 = nullptr;
    Memo *Memo6 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    SpinEdit *SpinEdit2 = nullptr;
    BitBtn *BitBtn2 = nullptr;
    QPushButton *Button3 = nullptr;
    Panel *Panel1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    Label *Label5 = nullptr;
    Label *Label6 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    BitBtn *BitBtn1 = nullptr;
    QPushButton *Button2 = nullptr;
    PanelButton *P1 = nullptr;
    PanelButton *P2 = nullptr;
    PanelButton *P3 = nullptr;
    Panel *Panel2 = nullptr;
    Label *Label1 = nullptr;
    Label *Label2 = nullptr;
    Label *Label3 = nullptr;
    Label *Label4 = nullptr;
    QPushButton *Button1 = nullptr;
    QLineEdit *Editncol1 = nullptr;
    QLineEdit *Editncol2 = nullptr;
    QLineEdit *Editncol3 = nullptr;
    QWidget *ControlBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QWidget *ToolButton2 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QToolButton *ToolButton6 = nullptr;
    Panel *Panel3 = nullptr;
    QPushButton *SvButton4 = nullptr;
    ListMemo *Memo1 = nullptr;
    QPushButton *Button4 = nullptr;
    Panel *Panel5 = nullptr;
    ListMemo *Memo3 = nullptr;
    ListMemo *Memo2 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    Memo *Memo7 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Also where the focus goes when the control that held it hides.
    bool focusNextPrevChild(bool next) override;

private:
    void focusAfter(QWidget &widget);
    // The design's table takes the handlers' addresses.
    friend std::span<const ControlDesign> formLayout();

    // Handlers, named after their control and event; the design's table
    // binds each to its control.
    void FormCreate();
    void FormShow();
    bool FormClose(); // false: a file could not be written, the window stays
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void N5Click();
    void N6Click();
    void P1Click();
    void P2Click();
    void P3Click();
    void BitBtn2Click();
    void Button3Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void BitBtn1Click();
    void Button2Click();
    void Button1Click();
    void SvButton4Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    // The program's own operations on State.
    void StartGame();
    void ConfirmMove();
    void ApplyHumanMove();
    bool ComputerMove(); // false: no chip on the board, no move was made

    // Runs a handler; a zufra::Error that it does not catch ends it at that
    // step and shows the failure box.
    void guarded(const std::function<void()> &handler, const QObject *control = nullptr);
    // The handler of control, guarded, for a signal.
    auto handlerCall(void (TForm1::*handler)(), const QObject *control)
    {
        return
            [this, handler, control] { guarded([this, handler] { (this->*handler)(); }, control); };
    }

    // What start-up tells beyond the loading's own failures: a position
    // record that could not be read whole (report, empty for none), and a
    // folder where what the game learns cannot be kept.
    void tellRecordAndFolder(const std::string &report);

    void chooseRow(int row);
    void buildControls();
    // Runs the handler when the control of that kind is clicked, or for a
    // radio button when it becomes selected.
    void connectHandler(ControlKind kind, QWidget *control, void (TForm1::*handler)());
    // Enter clicks the focused button (a radio button is none), or else the
    // first OK button that is visible and enabled; a memo keeps it as a line
    // break.
    bool pressEnter();

    Tobigr *obigr = nullptr;
    Dialogs &m_dialogs;
    // The memos show the lists anew where the program has changed them:
    // from these lines on, in the order table, report, record.
    void showLists(const std::array<int, 3> &from = {0, 0, 0});

    bool m_shown = false; // FormShow runs at the first showing only
    // What became of each file at start-up or at the last restore; until the
    // window is first shown, nothing was loaded and nothing is saved.
    zufra::KnowledgeOutcome m_knowledgeOutcome;
    std::unique_ptr<KnowledgeKeeper> m_keeper;
    std::unique_ptr<Assistance> m_assistance;
    int m_handlerDepth = 0;                    // handlers running, one inside another's dialog
    const QObject *m_handlerControl = nullptr; // the outermost one's
    // The control a handler hid or disabled while it held the focus, where
    // the focus is to go on from once the handler is done, unless the
    // handler's step has placed it.
    QPointer<QWidget> m_focusLostTo;
};
