#pragma once

#include "game/gamestate.h"
#include "game/strategy.h"

#include <cstdint>
#include <span>
#include <string>

// The texts and transitions of the turn cycle and of the set-up panels, as
// data. The window's handlers hold only the order of their steps and walk
// these tables for everything that depends on the mode and the turn.
//
// A move against the computer, as the handlers take it:
//   1. a row button chooses the row and opens the take box;
//   2. "Брать" checks the number and shows the move button;
//   3. the move button applies the human's move (CheckHumanMove guards it),
//      passes the turn to the computer and may end the game;
//   4. the move button again makes the computer move (PlayableComputerMove),
//      passes the turn back or ends the game with the computer's win.
namespace zufra {

// What the board asks for when there is no chip to play on.
inline constexpr const char *kRequestCounts = " ВВЕДИТЕ КОЛИЧЕСТВО ФИШЕК";

// The name field of the game record that a prompt starts with.
using NameField = std::string TGameState::*;

// What a game start shows for the turn it begins with. The mode is not
// consulted: the turn alone picks the row.
struct GameStartEntry {
    TTurn turn;
    const char *turnText; // whose turn it is
    const char *modeText; // who plays
    NameField promptName; // nullptr: no prompt, the move button is shown instead
    const char *promptEnding;
    const char *moveCaption; // the move button's, once shown; nullptr: left as it is
};

const GameStartEntry &GameStartFor(TTurn turn);

enum class MoveKind { Human, Computer };

// One click of the move button: the move, the texts after it, the next turn
// and what a win shows.
struct TurnTransition {
    bool vsComputer;
    TTurn before;
    MoveKind move;
    const char *modeText;
    TTurn after;
    const char *turnText;
    const char *moveCaption;
    bool hidesMoveButton; // false: the button stays shown for the computer's move
    NameField promptName; // nullptr: no prompt
    const char *promptEnding;
    const char *result; // drawn when the move has emptied the board
    bool hidesMoveButtonOnWin;
    bool learnsWhenComputerMovedFirst;
};

// The transition for this mode and turn; nullptr when the turn belongs to the
// other mode (left there by a mode change without a new first mover).
const TurnTransition *FindTransition(bool vsComputer, TTurn before);

// The two sides of a game: side one is the first player or the human, side
// two the second player or the computer.
enum class Side { One, Two };

// The two modes, two players and a player against the computer: what each
// side's first-mover choice says and the fixed default name it shows.
struct ModeEntry {
    bool vsComputer;
    const char *sideOneCaption;
    const char *sideOneName;
    const char *sideTwoCaption;
    const char *sideTwoName; // nullptr: side two shows no name
};

const ModeEntry &ModeFor(bool vsComputer);

// The choice of the side that moves first, read with the mode that is set
// when it is made.
struct FirstMoverEntry {
    Side side;
    bool vsComputer;
    const char *moveCaption;
    TTurn turn;
    bool enablesMoveButton;
};

const FirstMoverEntry &FirstMoverFor(Side side, bool vsComputer);

// The row messages of the move input.
enum class RowCheck { Fits, NoChips, TooMany };

const char *RowMessage(RowCheck check); // nullptr for Fits

// "Брать": only a number above the row's count is refused; an unchosen row
// (unreachable from the window) counts as one without chips.
RowCheck CheckTake(const RowCounts &rows, int chosenRow, std::int32_t number);

// The move button: the move is applied only when the chosen row holds chips
// and the number is 1 up to the row's count. The take box and the row buttons
// stay usable after "Брать", so this is tested again when the move is made.
RowCheck CheckHumanMove(const RowCounts &rows, int chosenRow, std::int32_t number);

// The computer's move on counts that may have been typed below 0: the
// strategy's choice when it takes at least one chip and leaves the row at 0 or
// more, else one chip from the lowest-numbered row that holds one. No move
// (row 0) when no row holds a chip.
ComputerMoveChoice PlayableComputerMove(const RowCounts &rows);

bool AllRowsEmpty(const RowCounts &rows);

// The chip-count panel's check, one entry per row in the order it is made.
struct CountCheckEntry {
    int row;
    bool storesTextFirst;   // the typed text is kept before the conversion
    std::int32_t least;     // counts below it are refused
    const char *belowLeast; // the message for them
};

std::span<const CountCheckEntry> CountChecks();

inline constexpr const char *kNoNumber = "нет ввода числа!";
inline constexpr const char *kCountsOutOfOrder =
    "введите числа так,чтобы в 3ряду было не меньше чем во 2ряду, во 2ряду - не меньше чем в 1ряду";

// True when the counts do not rise from row 1 to row 3.
bool CountsOutOfOrder(const RowCounts &counts);

// The name dialogs of "регистрация".
inline constexpr const char *kNameDialogCaption = "регистрация";
inline constexpr const char *kNameMissing = "зарегистрируйтесь";

struct NameQuestion {
    NameField name;
    const char *prompt;
    const char *defaultName;
    Side side; // whose name it is
};

struct NameDialogs {
    bool hidesSideTwoName; // before the panel is enabled
    std::span<const NameQuestion> questions;
};

const NameDialogs &NameDialogsFor(bool vsComputer);

} // namespace zufra
