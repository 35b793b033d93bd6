#pragma once

#include "game/gamestate.h"
#include "store/knowledge.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <utility>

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
class Label;
class Memo;
class MemoLines;
class Panel;
class PanelButton;
class SpinEdit;
class Tobigr;

// The controls of the window's design that the code names, with their
// classes, in the order of creation: each becomes a member of TForm1 of that
// name, bound to the control the builder made. A control that no code names
// needs no entry.
#define TFORM1_CONTROLS(X)                                                                         \
    X(Label, Label7)                                                                               \
    X(Label, Label8)                                                                               \
    X(Panel, Panel4)                                                                               \
    X(Memo, Memo4)                                                                                 \
    X(Memo, Memo5)                                                                                 \
    X(Memo, Memo6)                                                                                 \
    X(QGroupBox, GroupBox4)                                                                        \
    X(SpinEdit, SpinEdit2)                                                                         \
    X(BitBtn, BitBtn2)                                                                             \
    X(QPushButton, Button3)                                                                        \
    X(Panel, Panel1)                                                                               \
    X(QGroupBox, GroupBox2)                                                                        \
    X(QRadioButton, RadioButton1)                                                                  \
    X(QRadioButton, RadioButton2)                                                                  \
    X(QGroupBox, GroupBox3)                                                                        \
    X(Label, Label5)                                                                               \
    X(Label, Label6)                                                                               \
    X(QRadioButton, RadioButton3)                                                                  \
    X(QRadioButton, RadioButton4)                                                                  \
    X(BitBtn, BitBtn1)                                                                             \
    X(QPushButton, Button2)                                                                        \
    X(PanelButton, P1)                                                                             \
    X(PanelButton, P2)                                                                             \
    X(PanelButton, P3)                                                                             \
    X(Panel, Panel2)                                                                               \
    X(Label, Label1)                                                                               \
    X(Label, Label2)                                                                               \
    X(Label, Label3)                                                                               \
    X(Label, Label4)                                                                               \
    X(QPushButton, Button1)                                                                        \
    X(QLineEdit, Editncol1)                                                                        \
    X(QLineEdit, Editncol2)                                                                        \
    X(QLineEdit, Editncol3)                                                                        \
    X(QWidget, ControlBar1)                                                                        \
    X(QToolBar, ToolBar1)                                                                          \
    X(QToolButton, ToolButton1)                                                                    \
    X(QWidget, ToolButton2)                                                                        \
    X(QToolButton, ToolButton3)                                                                    \
    X(QToolButton, ToolButton4)                                                                    \
    X(QToolButton, ToolButton5)                                                                    \
    X(QToolButton, ToolButton6)                                                                    \
    X(Panel, Panel3)                                                                               \
    X(QPushButton, SvButton4)                                                                      \
    X(Memo, Memo1)                                                                                 \
    X(QPushButton, Button4)                                                                        \
    X(Panel, Panel5)                                                                               \
    X(Memo, Memo3)                                                                                 \
    X(Memo, Memo2)                                                                                 \
    X(QPushButton, Button5)                                                                        \
    X(QPushButton, Button6)                                                                        \
    X(Memo, Memo7)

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

    // The working knowledge lists; the first two live in Memo1 and Memo2.
    zufra::Knowledge knowledge();

    // Handlers, named after their control and event.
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
    void PaintRows(bool Visible);
    void ClearBoard();

    zufra::TGameState State;

    // Controls, in the window's creation order.
    BoardCanvas *Canvas = nullptr; // the client area: the drawing surface
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N2 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;

#define TFORM1_DECLARE_CONTROL(Type, name) Type *name = nullptr;
    TFORM1_CONTROLS(TFORM1_DECLARE_CONTROL)
#undef TFORM1_DECLARE_CONTROL

    Tobigr *obigr = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Also where the focus goes when the control that held it hides.
    bool focusNextPrevChild(bool next) override;

private:
    // Runs a handler; a zufra::Error that it does not catch ends it at that
    // step and shows the failure box.
    void guarded(const std::function<void()> &handler);

    void chooseRow(int row, PanelButton *button);
    void buildControls();
    void connectHandlers();
    // Enter clicks the focused button (a radio button is none), or else the
    // first OK button that is visible and enabled; a memo keeps it as a line
    // break.
    bool pressEnter();

    Dialogs &m_dialogs;
    std::unique_ptr<MemoLines> m_losingTable;    // Memo1
    std::unique_ptr<MemoLines> m_gameReport;     // Memo2
    std::unique_ptr<MemoLines> m_positionRecord; // Memo3
    bool m_shown = false;                        // FormShow runs at the first showing only
    // What became of each file at start-up or at the last restore; until the
    // window is first shown, nothing was loaded and nothing is saved.
    zufra::KnowledgeOutcome m_knowledgeOutcome;
};
