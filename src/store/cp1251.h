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

// The same conversions into a buffer the caller has sized, for whole files:
// Utf8Size gives the exact size of the UTF-8 form, and a Windows-1251 form is
// never longer than the text it comes from. Each returns the end of what it
// wrote.
std::size_t Utf8Size(std::string_view bytes);
char *WriteUtf8(char *out, std::string_view bytes);
char *WriteCp1251(char *out, std::string_view text);
// From UTF-16 (the toolkit's own text), with the rules of Utf8ToCp1251: a
// character outside the code page, and a lone surrogate, become "?".
char *WriteCp1251(char *out, std::u16string_view text);

} // namespace zufra
