/*
 * Turns text into 32-bit integers and back, and trims text. StrToInt drops leading spaces, picks
 * the hexadecimal or decimal parser by prefix, and turns a false result from either into an Error.
 * Both parsers write their output argument only on success.
 */
#include "core/conversions.h"

#include "core/error.h"

#include <cstdint>
#include <string>

namespace zufra {

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the hexadecimal prefix at the start of text, 0 when there is none.
std::size_t hexPrefixLength(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        return 2;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return 1;
    return 0;
}

bool parseHex(std::string_view digits, std::int32_t &value)
{
    if (digits.empty())
        return false;
    std::uint32_t bits = 0;
    // Leading zeros are not significant: "$0000000001" gives 1, while "$100000000" is refused at
    // its ninth digit.
    int significant = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return false;
        // At most eight significant digits get here, so no set bit is shifted out; "$FFFFFFFF"
        // ends as -1.
        bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    // Two's complement: the conversion to a signed type is modular since C++20.
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool parseDecimal(std::string_view text, std::int32_t &value)
{
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches a lone sign as well as empty text; the loop would let both through as 0.
    if (text.empty())
        return false;
    // One past the largest magnitude, so that the sum below never overflows.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 2;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!isDecimalDigit(c))
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked at each digit, so long input cannot overflow 64 bits. 2147483648 still passes,
        // for the sake of "-2147483648"; without the minus, the range check below refuses it.
        if (magnitude >= limit)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

} // namespace

std::string NotAnIntegerMessage(std::string_view text)
{
    std::string message = "'";
    message += text;
    message += "' is not a valid integer value";
    return message;
}

std::int32_t StrToInt(std::string_view text)
{
    std::string_view rest = text;
    while (rest.starts_with(' '))
        rest.remove_prefix(1);

    std::int32_t value = 0;
    const std::size_t prefix = hexPrefixLength(rest);
    const bool ok = prefix > 0 ? parseHex(rest.substr(prefix), value) : parseDecimal(rest, value);
    // The message quotes the text as given, leading spaces included.
    if (!ok)
        throw Error(NotAnIntegerMessage(text));
    return value;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(static_cast<long long>(value));
}

std::string Trim(std::string_view text)
{
    // Without the unsigned cast, bytes from 128 up would be negative where char is signed, and
    // UTF-8 letters at the ends would be trimmed away.
    const auto isSpaceOrControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isSpaceOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpaceOrControl(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace zufra
