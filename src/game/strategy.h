#pragma once

#include "game/gamestate.h"

#include <array>
#include <cstdint>

namespace zufra {

// Ten binary digits of a count, indexed 1 (worth 512) to 10 (worth 1); the
// zero slot is unused.
using BinaryDigits = std::array<int, 11>;

// Fills Digits[10] down to Digits[1] with the lowest ten bits of Count, read as
// an unsigned 32-bit value.
void ToBinaryDigits(std::int32_t Count, BinaryDigits &Digits);

struct ComputerMoveChoice {
    int row = 0;             // 1..3; 0 means "no move": all three counts are 0
    std::int64_t taken = 0;  // Counts[row] minus what the row is left with
    std::int64_t leaves = 0; // what the row is left with

    bool isMove() const { return row != 0; }
};

// The exclusive-or strategy over ten binary digits, with its fixed tie-breaks.
// A pure function of the three counts; computed in 64 bits, so no count can
// overflow it.
ComputerMoveChoice ChooseComputerMove(const RowCounts &Counts);

} // namespace zufra
