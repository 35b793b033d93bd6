#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zufra {

// Windows-1251 bytes to UTF-8. Every byte value maps to one character; byte
// 152, which Windows leaves unassigned, maps to U+0098 so that it survives a
// round trip.
std::string Cp1251ToUtf8(std::string_view bytes);
// The UTF-8 form of one byte, as above.
std::string_view Cp1251CharToUtf8(unsigned char byte);
// The size of Cp1251ToUtf8(bytes), and the same conversion into room the
// caller has sized so, with kUtf8Slack bytes more that it may write over;
// returns the end of what it wrote.
inline constexpr std::size_t kUtf8Slack = 3;
std::size_t Utf8SizeOfCp1251(std::string_view bytes);
char *WriteUtf8(char *out, std::string_view bytes);

// Whether every byte is below 128: text that both code pages spell alike.
bool IsAscii(std::string_view text);

// UTF-8 to Windows-1251. A character that the code page cannot hold, and a
// malformed UTF-8 sequence, become "?".
std::string Utf8ToCp1251(std::string_view text);
// The same, appended to out.
void AppendCp1251(std::string &out, std::string_view text);
// The same into room the caller has sized (never more bytes than text has);
// returns the end of what it wrote.
char *WriteCp1251(char *out, std::string_view text);
// Whether Utf8ToCp1251 keeps every character of text, so that Cp1251ToUtf8
// gives text back unchanged.
bool FitsCp1251(std::string_view text);

// From UTF-16 (the toolkit's own text) into a buffer the caller has sized
// (never more bytes than code units), with the rules of Utf8ToCp1251: a
// character outside the code page, and a lone surrogate, become "?". Returns
// the end of what it wrote.
char *WriteCp1251(char *out, std::u16string_view text);

} // namespace zufra
