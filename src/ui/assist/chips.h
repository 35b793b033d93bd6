#pragma once

#include <QString>

// A number of chips in words, by the one Russian rule for counted nouns:
// "1 фишка", "3 фишки", "5 фишек", "11 фишек", "21 фишка"; taken, "1 фишку".
enum class ChipsCase { Nominative, Accusative };

QString chipsCounted(int count, ChipsCase grammaticalCase = ChipsCase::Nominative);
