#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zufra {

// Text to a signed 32-bit integer. Leading blanks are skipped; then either an
// optional sign with decimal digits in range, or one of the prefixes "$", "x",
// "X", "0x", "0X" with at most eight significant hex digits, read as two's
// complement. Anything else throws Error("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

// The message of that refusal for the given text.
std::string NotAnIntegerMessage(std::string_view text);

// Decimal text, a minus sign for values below 0, no leading zeros or blanks.
std::string IntToStr(std::int64_t value);

// Removes leading and trailing characters whose code is 32 or less.
std::string Trim(std::string_view text);

} // namespace zufra
