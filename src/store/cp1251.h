#pragma once

#include <string>
#include <string_view>

namespace zufra {

// Windows-1251 bytes to UTF-8. Every byte value maps to one character; byte
// 152, which Windows leaves unassigned, maps to U+0098 so that it survives a
// round trip.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251. A character that the code page cannot hold, and a
// malformed UTF-8 sequence, become "?".
std::string Utf8ToCp1251(std::string_view text);

} // namespace zufra
