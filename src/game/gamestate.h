#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <utility>

namespace zufra {

// Whose move it is. The first two values belong to the two-player mode, the
// last two to the game against the computer.
enum class TTurn : std::int32_t {
    turnFirstPlayer = 0,
    turnSecondPlayer = 1,
    turnHuman = 2,
    turnComputer = 3,
};

// Three values indexed by row number, 1 (the top row) to 3.
template <typename T> class RowArray {
public:
    RowArray() = default;
    RowArray(T row1, T row2, T row3) : m_values{std::move(row1), std::move(row2), std::move(row3)}
    {}

    T &operator[](int row)
    {
        assert(row >= 1 && row <= 3);
        return m_values[static_cast<std::size_t>(row - 1)];
    }
    const T &operator[](int row) const
    {
        assert(row >= 1 && row <= 3);
        return m_values[static_cast<std::size_t>(row - 1)];
    }
    bool operator==(const RowArray &) const = default;

private:
    std::array<T, 3> m_values{};
};

using RowCounts = RowArray<std::int32_t>;

// The one record of game variables that all handlers of the main window share.
struct TGameState {
    RowCounts StartCounts;            // counts last accepted by the chip-count panel
    RowArray<std::string> StartTexts; // the same counts as typed, untrimmed
    std::string Name1;                // two players: first player
    std::string Name2;                // two players: second player
    std::string HumanName;            // against the computer
    RowCounts Rows;                   // chips in each row now
    std::int32_t ChosenRow = 0;       // 0 until the first row choice, then 1..3
    std::int32_t TakeCount = 0;       // chips taken by the last human move
    bool ComputerMovedFirst = false;  // the current game began at turnComputer
    bool VsComputer = false;          // false: two players; true: against the computer
    TTurn Turn = TTurn::turnFirstPlayer;
    std::string PositionText;       // PositionCount as last recorded, empty before
    std::int32_t PositionCount = 0; // number of the last recorded losing position
    RowCounts LastPosition;         // that position's counts, as read at start-up

    bool operator==(const TGameState &) const = default;
};

inline constexpr const char *kDefaultName1 = "Тоу   ";
inline constexpr const char *kDefaultName2 = "Шэм   ";
inline constexpr const char *kDefaultHumanName = "Гюф   ";

// The values the main window sets when it is created: default names, against
// the computer, the human to move. Every other field stays as it is.
void SetStartupDefaults(TGameState &state);

} // namespace zufra
