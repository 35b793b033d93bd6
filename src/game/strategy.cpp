#include "game/strategy.h"

#include <cstdint>

namespace zufra {

namespace {

constexpr int kDigitCount = 10;

// Row r's digits in RowDigits[r], r = 1..3; slot 0 is unused.
using RowDigitTable = std::array<BinaryDigits, 4>;

std::int64_t DigitsValue(const BinaryDigits &Digits)
{
    std::int64_t value = 0;
    for (int k = 1; k <= kDigitCount; ++k)
        value = value * 2 + Digits[k];
    return value;
}

} // namespace

void ToBinaryDigits(std::int32_t Count, BinaryDigits &Digits)
{
    // Shifting the unsigned form brings in zeros from the left, so a negative
    // count gives the low bits of its two's complement.
    auto bits = static_cast<std::uint32_t>(Count);
    for (int k = kDigitCount; k >= 1; --k) {
        Digits[k] = static_cast<int>(bits & 1u);
        bits >>= 1;
    }
}

ComputerMoveChoice ChooseComputerMove(const RowCounts &Counts)
{
    RowDigitTable RowDigits{};
    for (int r = 1; r <= 3; ++r)
        ToBinaryDigits(Counts[r], RowDigits[r]);

    BinaryDigits XorDigits{};
    for (int k = 1; k <= kDigitCount; ++k)
        XorDigits[k] = RowDigits[1][k] ^ RowDigits[2][k] ^ RowDigits[3][k];

    int column = 0;
    for (int k = 1; k <= kDigitCount && column == 0; ++k)
        if (XorDigits[k] == 1)
            column = k;

    ComputerMoveChoice choice;
    if (column == 0) {
        // No winning move within the ten digits: play for time with one chip.
        // On an empty board no row qualifies and the choice stays "no move".
        for (int r = 1; r <= 3 && choice.row == 0; ++r)
            if (Counts[r] != 0)
                choice.row = r;
        if (choice.row != 0) {
            choice.taken = 1;
            choice.leaves = std::int64_t{Counts[choice.row]} - 1;
        }
        return choice;
    }

    for (int r = 1; r <= 3 && choice.row == 0; ++r)
        if (RowDigits[r][column] == 1)
            choice.row = r;

    BinaryDigits &chosen = RowDigits[choice.row];
    for (int k = column; k <= kDigitCount; ++k)
        if (XorDigits[k] == 1)
            chosen[k] ^= 1;

    choice.leaves = DigitsValue(chosen);
    choice.taken = std::int64_t{Counts[choice.row]} - choice.leaves;
    return choice;
}

} // namespace zufra
