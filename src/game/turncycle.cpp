/*
 * Keeps the course of a game as constant tables, with functions that look up their entries and
 * others that check moves and counts. The tables are keyed by mode, turn or side, and hold the
 * texts, the next turn and the button settings for each case. Names are given as pointers to
 * TGameState members, so an entry stays constant while the name is read from the state at hand.
 * Nothing here changes a game: results depend on the arguments alone, and applying them is left to
 * the caller.
 */
#include "game/turncycle.h"

#include <array>
#include <cassert>

namespace zufra {

namespace {

constexpr const char *kTwoPlayers = "Играют два игрока";
constexpr const char *kWithComputer = "Играют человек с компьютером";
constexpr const char *kWhichRow = "! Из какого ряда берешь?";
// The human's first prompt of a game only.
constexpr const char *kWhichRowAtStart = "!   Из какого ряда берешь?";
// Shared by the start, transition and first-mover tables, so that the computer's turn has the same
// caption however it is reached.
constexpr const char *kComputerTakes = "БЕРЕТ КОМПЬЮТЕР";

using enum TTurn;

// Indexed by the turn's value.
constexpr std::array<GameStartEntry, 4> kGameStart{{
    {.turn = turnFirstPlayer,
     .turnText = "Думает 1 игрок",
     .modeText = kTwoPlayers,
     .promptName = &TGameState::Name1,
     .promptEnding = kWhichRow,
     .moveCaption = nullptr},
    {.turn = turnSecondPlayer,
     .turnText = "Думает 2 игрок",
     .modeText = kTwoPlayers,
     .promptName = &TGameState::Name2,
     .promptEnding = kWhichRow,
     .moveCaption = nullptr},
    {.turn = turnHuman,
     .turnText = "Думает игрок",
     .modeText = kWithComputer,
     .promptName = &TGameState::HumanName,
     .promptEnding = kWhichRowAtStart,
     .moveCaption = nullptr},
    {.turn = turnComputer,
     .turnText = "Нажми за компьютера",
     .modeText = kWithComputer,
     .promptName = nullptr,
     .promptEnding = nullptr,
     .moveCaption = kComputerTakes},
}};

// Searched by vsComputer and before, so the order of entries is free, but each pair may occur only
// once. The entries form two closed cycles: first player to second and back, human to computer and
// back. The result text belongs to the side in before, the one that has just moved, while turnText
// and moveCaption belong to the side in after.
constexpr std::array<TurnTransition, 4> kTransitions{{
    {.vsComputer = false,
     .before = turnFirstPlayer,
     .move = MoveKind::Human,
     .modeText = kTwoPlayers,
     .after = turnSecondPlayer,
     .turnText = "Думает второй игрок",
     .moveCaption = "БЕРЕТ ВТОРОЙ ИГРОК",
     .hidesMoveButton = true,
     .promptName = &TGameState::Name2,
     .promptEnding = kWhichRow,
     .result = "ВЫИГРАЛ 1 ИГРОК!!! ",
     .hidesMoveButtonOnWin = false,
     .learnsWhenComputerMovedFirst = false},
    {.vsComputer = false,
     .before = turnSecondPlayer,
     .move = MoveKind::Human,
     .modeText = kTwoPlayers,
     .after = turnFirstPlayer,
     .turnText = "Думает первый игрок",
     .moveCaption = "БЕРЕТ ПЕРВЫЙ ИГРОК",
     .hidesMoveButton = true,
     .promptName = &TGameState::Name1,
     .promptEnding = kWhichRow,
     .result = "ВЫИГРАЛ 2 ИГРОК!!! ",
     .hidesMoveButtonOnWin = false,
     .learnsWhenComputerMovedFirst = false},
    {.vsComputer = true,
     .before = turnHuman,
     .move = MoveKind::Human,
     .modeText = kWithComputer,
     .after = turnComputer,
     .turnText = "Нажми за компьютера",
     .moveCaption = kComputerTakes,
     .hidesMoveButton = false,
     .promptName = nullptr,
     .promptEnding = nullptr,
     .result = "ВЫ ВЫИГРАЛИ!!!  ",
     .hidesMoveButtonOnWin = true,
     .learnsWhenComputerMovedFirst = true},
    {.vsComputer = true,
     .before = turnComputer,
     .move = MoveKind::Computer,
     .modeText = kWithComputer,
     .after = turnHuman,
     .turnText = "Думает игрок",
     .moveCaption = "БЕРЕТ ИГРОК",
     .hidesMoveButton = true,
     .promptName = &TGameState::HumanName,
     .promptEnding = kWhichRow,
     .result = "ВЫ ПРОИГРАЛИ",
     .hidesMoveButtonOnWin = false,
     .learnsWhenComputerMovedFirst = false},
}};

// Indexed by vsComputer.
constexpr std::array<ModeEntry, 2> kModes{{
    {.vsComputer = false,
     .sideOneCaption = "1 Игрок",
     .sideOneName = "Тоу",
     .sideTwoCaption = "2 Игрок",
     .sideTwoName = "Шэм"},
    {.vsComputer = true,
     .sideOneCaption = "Игрок",
     .sideOneName = "Гюф",
     .sideTwoCaption = "Компьютер",
     .sideTwoName = nullptr},
}};

// One entry for each of the four pairs of side and mode; FirstMoverFor relies on none being left
// out. Only the computer's entry enables the move button, as it has no row to choose first.
constexpr std::array<FirstMoverEntry, 4> kFirstMovers{{
    {.side = Side::One,
     .vsComputer = false,
     .moveCaption = "БЕРЕТ ПЕРВЫЙ ИГРОК",
     .turn = turnFirstPlayer,
     .enablesMoveButton = false},
    {.side = Side::One,
     .vsComputer = true,
     .moveCaption = ",БЕРЕТ ИГРОК",
     .turn = turnHuman,
     .enablesMoveButton = false},
    {.side = Side::Two,
     .vsComputer = false,
     .moveCaption = "БЕРЕТ ВТОРОЙ ИГРОК",
     .turn = turnSecondPlayer,
     .enablesMoveButton = false},
    {.side = Side::Two,
     .vsComputer = true,
     .moveCaption = kComputerTakes,
     .turn = turnComputer,
     .enablesMoveButton = true},
}};

// Listed in row order, top row first. The smallest counts that meet these limits are 0, 0 and 1.
constexpr std::array<CountCheckEntry, 3> kCountChecks{{
    {.row = 1,
     .storesTextFirst = false,
     .least = 0,
     .belowLeast = "надо ввести число не меньше чем 0!"},
    {.row = 2,
     .storesTextFirst = true,
     .least = 0,
     .belowLeast = "надо ввести число не меньше чем 0!"},
    // The last row must hold a chip.
    {.row = 3,
     .storesTextFirst = true,
     .least = 1,
     .belowLeast = "надо ввести число больше чем 0!"},
}};

// The initialisers are positional, so their order must follow the fields of NameQuestion.
constexpr std::array<NameQuestion, 2> kTwoPlayerNames{{
    {&TGameState::Name1, "1 игрок введите имя", "Тоу", Side::One},
    {&TGameState::Name2, "2 игрок введите имя", "Шэм", Side::Two},
}};

constexpr std::array<NameQuestion, 1> kHumanName{{
    {&TGameState::HumanName, "Введите имя", "Гюф", Side::One},
}};

// Indexed by vsComputer.
const NameDialogs kNameDialogs[2] = {
    {.hidesSideTwoName = false, .questions = kTwoPlayerNames},
    {.hidesSideTwoName = true, .questions = kHumanName},
};

// A count below 0 holds no chip, which a plain comparison with 0 would miss.
bool holdsChip(const RowCounts &rows, int row)
{
    return rows[row] >= 1;
}

} // namespace

const GameStartEntry &GameStartFor(TTurn turn)
{
    // A negative value would become a huge index here, so the single comparison below covers both
    // ends of the range.
    const auto index = static_cast<std::size_t>(turn);
    assert(index < kGameStart.size());
    return kGameStart[index];
}

// Returns nullptr when the turn does not belong to the mode, such as turnFirstPlayer against the
// computer, so the result must be tested before use. A found entry lives in the constant table and
// stays valid.
const TurnTransition *FindTransition(bool vsComputer, TTurn before)
{
    for (const TurnTransition &entry : kTransitions)
        if (entry.vsComputer == vsComputer && entry.before == before)
            return &entry;
    return nullptr;
}

const ModeEntry &ModeFor(bool vsComputer)
{
    return kModes[vsComputer ? 1 : 0];
}

const FirstMoverEntry &FirstMoverFor(Side side, bool vsComputer)
{
    for (const FirstMoverEntry &entry : kFirstMovers)
        if (entry.side == side && entry.vsComputer == vsComputer)
            return entry;
    // Reached only if a pair is missing from the table. The return after it gives builds without
    // assertions a valid reference.
    assert(false && "every side has an entry in either mode");
    return kFirstMovers[0];
}

const char *RowMessage(RowCheck check)
{
    // There is no default label, so a compiler can warn when a new RowCheck value lacks a message.
    switch (check) {
    case RowCheck::Fits:
        return nullptr;
    case RowCheck::NoChips:
        return "В ЭТОМ РЯДУ ФИШЕК НЕТ";
    case RowCheck::TooMany:
        return "В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ";
    }
    return nullptr;
}

// Tests the upper bound only: with rows 1, 2, 3 and row 2 chosen, taking 3 is TooMany, but 0 or a
// negative number Fits. CheckHumanMove is the stricter test.
RowCheck CheckTake(const RowCounts &rows, int chosenRow, std::int32_t number)
{
    // Covers ChosenRow still being 0 before the first choice, and must come before the row is
    // read, since RowArray asserts an index of 1 to 3.
    if (chosenRow < 1 || chosenRow > 3)
        return RowCheck::NoChips;
    return number > rows[chosenRow] ? RowCheck::TooMany : RowCheck::Fits;
}

RowCheck CheckHumanMove(const RowCounts &rows, int chosenRow, std::int32_t number)
{
    // The range tests come first so that short-circuiting keeps a bad row number from reaching
    // RowArray. An empty row gives NoChips whatever the number.
    if (chosenRow < 1 || chosenRow > 3 || rows[chosenRow] == 0)
        return RowCheck::NoChips;
    // A number below 1 is reported as TooMany too. In a row below 0 no number can fit.
    return number < 1 || number > rows[chosenRow] ? RowCheck::TooMany : RowCheck::Fits;
}

ComputerMoveChoice PlayableComputerMove(const RowCounts &rows)
{
    int firstWithChip = 0;
    // Runs from the bottom up and keeps overwriting, so the topmost row with a chip wins: counts
    // 0, 2, 5 give row 2.
    for (int row = 3; row >= 1; --row)
        if (holdsChip(rows, row))
            firstWithChip = row;
    // The default choice has row 0, so isMove() is false: there is nothing to take.
    if (firstWithChip == 0)
        return {};

    // For rows 1, 2, 4 the exclusive-or is 7, whose highest digit is set in row 3; that row goes
    // from 4 to 3, so one chip is taken.
    const ComputerMoveChoice choice = ChooseComputerMove(rows);
    // Accepts the choice only if it takes at least one chip and its numbers agree with the row.
    // With rows -1, 0, 5 the strategy picks row 1 with 5 left and -6 taken; that is rejected, and
    // the fallback takes one chip from row 3, leaving 4.
    if (choice.isMove() && choice.row >= 1 && choice.row <= 3 && choice.taken >= 1 &&
        choice.leaves >= 0 && choice.leaves == rows[choice.row] - choice.taken)
        return choice;
    // Only a row typed below 0 can lead the strategy astray; one chip from a
    // real row keeps the game going.
    return {firstWithChip, 1, rows[firstWithChip] - 1};
}

bool AllRowsEmpty(const RowCounts &rows)
{
    return rows[1] == 0 && rows[2] == 0 && rows[3] == 0;
}

// The span refers to the constant table, so it may be kept for as long as the program runs.
std::span<const CountCheckEntry> CountChecks()
{
    return kCountChecks;
}

// Equal neighbours are in order: 2, 2, 5 passes, while 3, 2, 5 fails because the second count is
// below the first.
bool CountsOutOfOrder(const RowCounts &counts)
{
    return counts[3] < counts[2] || counts[3] < counts[1] || counts[2] < counts[1];
}

const NameDialogs &NameDialogsFor(bool vsComputer)
{
    return kNameDialogs[vsComputer ? 1 : 0];
}

} // namespace zufra
