// StrToInt on any text: it either gives a value whose decimal text reads back
// as the same value, or refuses with exactly its message. An independent
// reading of the same rules checks the answer.
#include "core/conversions.h"
#include "core/error.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> referenceValue(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);

    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!text.starts_with(prefix) || text.size() == prefix.size())
            continue;
        std::uint64_t value = 0;
        for (const char c : text.substr(prefix.size())) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu)
                return std::nullopt; // more than eight significant digits
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto expected = referenceValue(text);
    try {
        const std::int32_t value = zufra::StrToInt(text);
        if (!expected || *expected != value)
            std::abort();
        if (zufra::StrToInt(zufra::IntToStr(value)) != value)
            std::abort();
    } catch (const zufra::Error &error) {
        if (expected)
            std::abort();
        // what() is a C string: a text holding a NUL is cut short there.
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        if (std::string_view(error.what()) !=
            std::string_view(message).substr(0, message.find('\0')))
            std::abort();
    }
    return 0;
}
