// The set-up panels: the mode panel, the chip-count panel and the name
// dialogs of "регистрация". Their texts come from game/turncycle.h.

#include "ui/mainwindow/form1.h"

#include "core/conversions.h"
#include "core/error.h"
#include "game/turncycle.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qtext.h"
#include "ui/widgets/widgets.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace zufra;

namespace {

// A side's controls on the mode panel: its first-mover button and its name.
struct SideControls {
    // This and name are borrowed pointers to controls the form already holds, so the struct is
    // cheap to return by value and frees nothing.
    QRadioButton *firstMover;
    Label *name;
};

// Side::One gives RadioButton3 and Label5; a side of another value falls through to RadioButton4
// and Label6.
SideControls controlsOf(const TForm1 &form, Side side)
{
    if (side == Side::One)
        return {form.RadioButton3, form.Label5};
    return {form.RadioButton4, form.Label6};
}

// Both mode buttons end here, each with its own ModeEntry. GroupBox3 starts disabled in the
// layout, so choosing a mode is one of the ways to open it; the registration button is the other.
void chooseMode(TForm1 &form, const ModeEntry &mode)
{
    const SideControls one = controlsOf(form, Side::One);
    const SideControls two = controlsOf(form, Side::Two);
    one.firstMover->setText(qs(mode.sideOneCaption));
    one.name->show();
    one.name->setCaption(qs(mode.sideOneName));
    two.firstMover->setText(qs(mode.sideTwoCaption));
    // A null name means the mode has no text for this label. It is hidden then, so the other
    // branch has to show it again when a mode with a name follows.
    if (mode.sideTwoName != nullptr) {
        two.name->show();
        two.name->setCaption(qs(mode.sideTwoName));
    } else {
        two.name->hide();
    }
    // chooseFirstMover and ToolButton5Click look up their entries by this flag.
    form.State.VsComputer = mode.vsComputer;
    form.GroupBox3->setEnabled(true);
    form.ToolButton5->setEnabled(true);
    form.ClearBoard();
}

// The entry depends on the side and the mode together, so State.VsComputer has to be set before
// this runs.
void chooseFirstMover(TForm1 &form, Side side)
{
    const FirstMoverEntry &entry = FirstMoverFor(side, form.State.VsComputer);
    form.Button3->setText(qs(entry.moveCaption));
    form.State.Turn = entry.turn;
    // An entry without the flag leaves Button3 in the state it already has; nothing here disables
    // it.
    if (entry.enablesMoveButton)
        form.Button3->setEnabled(true);
    // BitBtn1 starts disabled in the layout, so it can confirm only after a first mover was
    // chosen.
    form.BitBtn1->setEnabled(true);
}

} // namespace

void TForm1::ToolButton3Click()
{
    ClearBoard();
    Panel1->show();
}

void TForm1::ToolButton4Click()
{
    Panel2->show();
}

void TForm1::ToolButton5Click()
{
    const NameDialogs &names = NameDialogsFor(State.VsComputer);
    if (names.hidesSideTwoName)
        controlsOf(*this, Side::Two).name->hide();
    GroupBox3->setEnabled(true);
    for (const NameQuestion &question : names.questions) {
        Label *label = controlsOf(*this, question.side).name;
        // question.name is a pointer to a member of State, so the table decides where each answer
        // is stored.
        std::string &name = State.*question.name;
        // Only an empty name is missing; blanks are a name.
        do {
            name =
                m_dialogs
                    .inputBox(qs(kNameDialogCaption), qs(question.prompt), qs(question.defaultName))
                    .toStdString();
            label->setCaption(QString::fromStdString(name));
            if (name.empty())
                m_dialogs.showMessage(qs(kNameMissing));
        } while (name.empty());
    }
}

void TForm1::RadioButton1Click()
{
    chooseMode(*this, ModeFor(false));
}

void TForm1::RadioButton2Click()
{
    chooseMode(*this, ModeFor(true));
}

void TForm1::RadioButton3Click()
{
    chooseFirstMover(*this, Side::One);
}

void TForm1::RadioButton4Click()
{
    chooseFirstMover(*this, Side::Two);
}

void TForm1::BitBtn1Click()
{
    GroupBox3->setEnabled(false);
}

void TForm1::Button2Click()
{
    Panel1->hide();
}

// The one place that catches a refused conversion itself: a wrong count is
// answered with a message, the edit emptied and focused.
void TForm1::Button1Click()
{
    // Rows count from 1 and this array from 0, so row 3 reads edits[2], Editncol3. StartCounts and
    // StartTexts are indexed by the row itself.
    QLineEdit *const edits[] = {Editncol1, Editncol2, Editncol3};
    // The callback captures edit and empty by value, so it does not depend on these parameters
    // still existing when it runs.
    const auto refuse = [this](QLineEdit *edit, const char *message, bool empty) {
        m_dialogs.messageDlg(qs(message), Dialogs::Kind::Error, [edit, empty] {
            if (empty)
                edit->clear();
            edit->setFocus();
        });
    };

    for (const CountCheckEntry &check : CountChecks()) {
        QLineEdit *edit = edits[check.row - 1];
        if (edit->text().isEmpty()) {
            refuse(edit, kNoNumber, false);
            return;
        }
        const std::string typed = edit->text().toStdString();
        // With the flag set, a text that fails to convert is still kept; without it, the text is
        // stored only after the conversion succeeds.
        if (check.storesTextFirst)
            State.StartTexts[check.row] = typed;
        std::int32_t value = 0;
        try {
            value = StrToInt(Trim(typed));
        } catch (const zufra::Error &) {
            refuse(edit, kNoNumber, true);
            return;
        }
        // Stored before the check against least, so a refused small count stays in State, as do
        // the counts of earlier entries.
        State.StartCounts[check.row] = value;
        if (!check.storesTextFirst)
            State.StartTexts[check.row] = typed;
        if (value < check.least) {
            refuse(edit, check.belowLeast, true);
            return;
        }
    }
    // Whichever pair is out of order, the last row is the one asked again.
    if (CountsOutOfOrder(State.StartCounts)) {
        refuse(Editncol3, kCountsOutOfOrder, true);
        return;
    }

    // Reached only when no check refused; each refusal returns earlier and leaves Panel2 open for
    // another try.
    ClearBoard();
    Panel2->hide();
}
