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
constexpr const char *kComputerTakes = "БЕРЕТ КОМПЬЮТЕР";

using enum TTurn;

// Indexed by the turn's value.
constexpr std::array<GameStartEntry, 4> kGameStart{{
    {turnFirstPlayer, "Думает 1 игрок", kTwoPlayers, &TGameState::Name1, kWhichRow, nullptr},
    {turnSecondPlayer, "Думает 2 игрок", kTwoPlayers, &TGameState::Name2, kWhichRow, nullptr},
    {turnHuman, "Думает игрок", kWithComputer, &TGameState::HumanName, kWhichRowAtStart, nullptr},
    {turnComputer, "Нажми за компьютера", kWithComputer, nullptr, nullptr, kComputerTakes},
}};

constexpr std::array<TurnTransition, 4> kTransitions{{
    {false, turnFirstPlayer, MoveKind::Human, kTwoPlayers, turnSecondPlayer, "Думает второй игрок",
     "БЕРЕТ ВТОРОЙ ИГРОК", true, &TGameState::Name2, kWhichRow, "ВЫИГРАЛ 1 ИГРОК!!! ", false,
     false},
    {false, turnSecondPlayer, MoveKind::Human, kTwoPlayers, turnFirstPlayer, "Думает первый игрок",
     "БЕРЕТ ПЕРВЫЙ ИГРОК", true, &TGameState::Name1, kWhichRow, "ВЫИГРАЛ 2 ИГРОК!!! ", false,
     false},
    {true, turnHuman, MoveKind::Human, kWithComputer, turnComputer, "Нажми за компьютера",
     kComputerTakes, false, nullptr, nullptr, "ВЫ ВЫИГРАЛИ!!!  ", true, true},
    {true, turnComputer, MoveKind::Computer, kWithComputer, turnHuman, "Думает игрок",
     "БЕРЕТ ИГРОК", true, &TGameState::HumanName, kWhichRow, "ВЫ ПРОИГРАЛИ", false, false},
}};

constexpr std::array<ModeEntry, 2> kModes{{
    {1, false, "1 Игрок", "Тоу", "2 Игрок", "Шэм"},
    {2, true, "Игрок", "Гюф", "Компьютер", nullptr},
}};

constexpr std::array<FirstMoverEntry, 4> kFirstMovers{{
    {3, false, "БЕРЕТ ПЕРВЫЙ ИГРОК", turnFirstPlayer, false},
    {3, true, ",БЕРЕТ ИГРОК", turnHuman, false},
    {4, false, "БЕРЕТ ВТОРОЙ ИГРОК", turnSecondPlayer, false},
    {4, true, kComputerTakes, turnComputer, true},
}};

constexpr std::array<CountCheckEntry, 3> kCountChecks{{
    {1, false, 0, "надо ввести число не меньше чем 0!"},
    {2, true, 0, "надо ввести число не меньше чем 0!"},
    {3, true, 1, "надо ввести число больше чем 0!"}, // the last row must hold a chip
}};

constexpr std::array<NameQuestion, 2> kTwoPlayerNames{{
    {&TGameState::Name1, "1 игрок введите имя", "Тоу", NameLabel::Label5},
    {&TGameState::Name2, "2 игрок введите имя", "Шэм", NameLabel::Label6},
}};

constexpr std::array<NameQuestion, 1> kHumanName{{
    {&TGameState::HumanName, "Введите имя", "Гюф", NameLabel::Label5},
}};

const NameDialogs kNameDialogs[2] = {
    {false, false, kTwoPlayerNames},
    {true, true, kHumanName},
};

bool holdsChip(const RowCounts &rows, int row)
{
    return rows[row] >= 1;
}

} // namespace

const GameStartEntry &GameStartFor(TTurn turn)
{
    const auto index = static_cast<std::size_t>(turn);
    assert(index < kGameStart.size());
    return kGameStart[index];
}

const TurnTransition *FindTransition(bool vsComputer, TTurn before)
{
    for (const TurnTransition &entry : kTransitions)
        if (entry.vsComputer == vsComputer && entry.before == before)
            return &entry;
    return nullptr;
}

const ModeEntry &ModeFor(int radioButton)
{
    assert(radioButton == 1 || radioButton == 2);
    return kModes[static_cast<std::size_t>(radioButton - 1)];
}

const FirstMoverEntry &FirstMoverFor(int radioButton, bool vsComputer)
{
    for (const FirstMoverEntry &entry : kFirstMovers)
        if (entry.radioButton == radioButton && entry.vsComputer == vsComputer)
            return entry;
    assert(false && "first-mover buttons are RadioButton3 and RadioButton4");
    return kFirstMovers[0];
}

const char *RowMessage(RowCheck check)
{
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

RowCheck CheckTake(const RowCounts &rows, int chosenRow, std::int32_t number)
{
    if (chosenRow < 1 || chosenRow > 3)
        return RowCheck::NoChips;
    return number > rows[chosenRow] ? RowCheck::TooMany : RowCheck::Fits;
}

RowCheck CheckHumanMove(const RowCounts &rows, int chosenRow, std::int32_t number)
{
    if (chosenRow < 1 || chosenRow > 3 || rows[chosenRow] == 0)
        return RowCheck::NoChips;
    return number < 1 || number > rows[chosenRow] ? RowCheck::TooMany : RowCheck::Fits;
}

ComputerMoveChoice PlayableComputerMove(const RowCounts &rows)
{
    int firstWithChip = 0;
    for (int row = 3; row >= 1; --row)
        if (holdsChip(rows, row))
            firstWithChip = row;
    if (firstWithChip == 0)
        return {};

    const ComputerMoveChoice choice = ChooseComputerMove(rows);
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

std::span<const CountCheckEntry> CountChecks()
{
    return kCountChecks;
}

bool CountsOutOfOrder(const RowCounts &counts)
{
    return counts[3] < counts[2] || counts[3] < counts[1] || counts[2] < counts[1];
}

const NameDialogs &NameDialogsFor(bool vsComputer)
{
    return kNameDialogs[vsComputer ? 1 : 0];
}

} // namespace zufra
