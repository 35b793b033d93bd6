// The turn cycle and the move input: a game start, the move button, the row
// buttons and "Брать". The texts and transitions come from game/turncycle.h
// and the places from ui/boardgeometry.h; the handlers here hold the order of
// the steps and put each text on its control: Label7 who plays, Label8 whose
// turn it is, Button3 the move button.

#include "ui/mainwindow/form1.h"

#include "core/conversions.h"
#include "game/learning.h"
#include "game/turncycle.h"
#include "ui/board/boardcanvas.h"
#include "ui/board/boardgeometry.h"
#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/qtext.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cstdint>
#include <initializer_list>
#include <optional>

using namespace zufra;

namespace {

QColor btnFace()
{
    return colorOf(ColorName::clBtnFace);
}

void drawText(BoardCanvas *canvas, BoardPoint at, const QString &text)
{
    canvas->textOut(at.x, at.y, text);
}

void clear(BoardCanvas *canvas, BoardRect rect)
{
    canvas->fillRect(rect.left, rect.top, rect.right, rect.bottom);
}

// The board holds which row is chosen; its button stands in blue, the others
// in the button colour.
void showChosenRow(TForm1 &form, int row)
{
    form.Canvas->setChosenRow(row);
    PanelButton *const buttons[] = {form.P1, form.P2, form.P3};
    for (int each = 1; each <= 3; ++each)
        buttons[each - 1]->setColor(each == row ? colorOf(ColorName::clBlue) : btnFace());
}

void showRowMessage(BoardCanvas *canvas, RowCheck check)
{
    drawText(canvas, board::kRowMessageAt, qs(RowMessage(check)));
}

// An auto-exclusive radio button refuses to be unchecked while it is checked;
// lifting the exclusivity for the moment emits toggled(false) only, so no
// handler runs.
void uncheck(QRadioButton *button)
{
    QButtonGroup *group = button->group();
    const bool groupExclusive = group != nullptr && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

// The edits are read untrimmed, one row at a time, so that a refused text
// leaves the rows before it converted.
void readRowsFromEdits(TForm1 &form)
{
    QLineEdit *const edits[] = {form.Editncol1, form.Editncol2, form.Editncol3};
    for (int row = 1; row <= 3; ++row)
        form.State.Rows[row] = StrToInt(edits[row - 1]->text().toStdString());
}

void writeRowsToEdits(TForm1 &form)
{
    QLineEdit *const edits[] = {form.Editncol1, form.Editncol2, form.Editncol3};
    for (int row = 1; row <= 3; ++row)
        edits[row - 1]->setText(qs(IntToStr(form.State.Rows[row])));
}

void drawPrompt(TForm1 &form, NameField name, const char *ending)
{
    drawText(form.Canvas, board::kPromptAt, qs(form.State.*name + ending));
}

// The take box and the row buttons stay usable after "Брать", so the move
// button tests the row and the number again. A text that is no number is left
// to the move, which fails on it after the usual steps.
std::optional<RowCheck> refusedTake(const TForm1 &form)
{
    const std::optional<std::int32_t> number = form.SpinEdit2->number();
    if (!number)
        return std::nullopt;
    const RowCheck check = CheckHumanMove(form.State.Rows, form.State.ChosenRow, *number);
    return check == RowCheck::Fits ? std::nullopt : std::optional(check);
}

// A board without chips: the chip-count panel opens and asks for counts.
void askForCounts(TForm1 &form)
{
    form.Panel2->show();
    drawText(form.Canvas, board::kRequestAt, qs(kRequestCounts));
    clear(form.Canvas, board::kPromptClearAtEnd);
}

} // namespace

void TForm1::ToolButton1Click()
{
    StartGame();
}

void TForm1::Button3Click()
{
    ConfirmMove();
}

void TForm1::StartGame()
{
    Button3->hide();
    PaintRows(false);
    clear(Canvas, board::kResultClear);
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        uncheck(button);
    BitBtn1->setEnabled(false);
    ToolButton3->setEnabled(true);
    ToolButton5->setEnabled(false);
    P1->show();
    P2->show();
    P3->show();
    readRowsFromEdits(*this);
    PaintRows(true);

    const GameStartEntry &start = GameStartFor(State.Turn);
    Label8->setCaption(qs(start.turnText));
    Label7->setCaption(qs(start.modeText));
    if (start.promptName != nullptr)
        drawPrompt(*this, start.promptName, start.promptEnding);
    if (start.moveCaption != nullptr) {
        Button3->show();
        Button3->setText(qs(start.moveCaption));
    }

    State.ComputerMovedFirst = State.Turn == TTurn::turnComputer;
    if (AllRowsEmpty(State.Rows))
        askForCounts(*this);
}

void TForm1::ConfirmMove()
{
    showChosenRow(*this, 0);
    GroupBox4->hide();

    const TurnTransition *step = FindTransition(State.VsComputer, State.Turn);
    if (step == nullptr)
        return; // the turn belongs to the other mode

    if (step->move == MoveKind::Human) {
        if (const std::optional<RowCheck> refused = refusedTake(*this)) {
            // Nothing of the move is done: the prompt stays, and the message
            // shows whole beside the hidden move button, as after "Брать".
            // Choosing a row and taking again shows the button again.
            Button3->hide();
            clear(Canvas, board::kRowMessageClear);
            showRowMessage(Canvas, *refused);
            return;
        }
    }

    clear(Canvas, board::kPromptClearAtMove);
    if (step->move == MoveKind::Human)
        ApplyHumanMove();
    else if (!ComputerMove())
        return; // the computer is still to move

    Label7->setCaption(qs(step->modeText));
    State.Turn = step->after;
    Label8->setCaption(qs(step->turnText));
    Button3->setText(qs(step->moveCaption));
    if (step->hidesMoveButton)
        Button3->hide();
    if (step->promptName != nullptr)
        drawPrompt(*this, step->promptName, step->promptEnding);

    if (!AllRowsEmpty(State.Rows))
        return;
    // The player who just moved took the last chip.
    Label7->hide();
    Label8->hide();
    drawText(Canvas, board::kResultAt, qs(step->result));
    clear(Canvas, board::kPromptClearAtEnd);
    if (step->hidesMoveButtonOnWin)
        Button3->hide();
    if (step->learnsWhenComputerMovedFirst && State.ComputerMovedFirst) {
        Knowledge lists = knowledge();
        const std::int32_t before = State.PositionCount;
        // A recording adds to the table and the report and rewrites the record.
        const std::array<int, 3> changedFrom{lists.LosingTable.count(), lists.GameReport.count(),
                                             0};
        try {
            RecordLosingPosition(State, lists, m_knowledgeOutcome);
        } catch (...) {
            showLists(changedFrom);
            throw;
        }
        showLists(changedFrom);
        // A position learned goes to disk at once; if it cannot, the player
        // is told, and the close tries again.
        if (State.PositionCount != before)
            m_keeper->saveLearned(m_dialogs);
    }
}

// ConfirmMove has refused a move that the rows cannot give before this runs.
void TForm1::ApplyHumanMove()
{
    PaintRows(false);
    State.TakeCount = StrToInt(SpinEdit2->text().toStdString());
    State.Rows[State.ChosenRow] -= State.TakeCount;
    writeRowsToEdits(*this);
    PaintRows(true);
}

// Plays on the position the edits hold now. With no chip on the board it
// makes no move and asks for counts, as a start on an empty board does.
bool TForm1::ComputerMove()
{
    PaintRows(false);
    readRowsFromEdits(*this);
    const ComputerMoveChoice choice = PlayableComputerMove(State.Rows);
    if (!choice.isMove()) {
        PaintRows(true);
        askForCounts(*this);
        return false;
    }
    State.Rows[choice.row] = static_cast<std::int32_t>(choice.leaves);
    writeRowsToEdits(*this);
    PaintRows(false);
    PaintRows(true);
    return true;
}

void TForm1::P1Click()
{
    chooseRow(1);
}

void TForm1::P2Click()
{
    chooseRow(2);
}

void TForm1::P3Click()
{
    chooseRow(3);
}

void TForm1::chooseRow(int row)
{
    showChosenRow(*this, row);
    GroupBox4->show();
    State.ChosenRow = row;
    if (State.Rows[row] != 0) {
        clear(Canvas, board::kRowMessageClear);
    } else {
        GroupBox4->hide();
        showRowMessage(Canvas, RowCheck::NoChips);
    }
    if (State.VsComputer && State.Turn == TTurn::turnComputer)
        GroupBox4->hide();
}

void TForm1::BitBtn2Click()
{
    clear(Canvas, board::kRowMessageClear);
    Button3->show();
    const std::int32_t number = StrToInt(SpinEdit2->text().toStdString());
    const RowCheck check = CheckTake(State.Rows, State.ChosenRow, number);
    if (check != RowCheck::Fits) {
        Button3->hide();
        showRowMessage(Canvas, check);
    }
}
