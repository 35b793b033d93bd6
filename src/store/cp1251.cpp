#include "store/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zufra {

namespace {

// Code points of bytes 128..255. Byte 152 is unassigned in Windows-1251; it
// maps to the C1 control of the same number, so that no byte is lost.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

constexpr char32_t codePointOf(unsigned char byte)
{
    return byte < 0x80 ? byte : kHighHalf[byte - 0x80];
}

// The UTF-8 form of every byte.
struct alignas(8) Utf8Form {
    char bytes[kUtf8Slack + 1] = {}; // room for the widest form, padded to a word
    unsigned char size = 0;
};

constexpr std::array<Utf8Form, 256> kUtf8 = [] {
    std::array<Utf8Form, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        const char32_t cp = codePointOf(static_cast<unsigned char>(byte));
        Utf8Form &form = table[byte];
        if (cp < 0x80) {
            form.size = 1;
            form.bytes[0] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            form.size = 2;
            form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            form.size = 3;
            form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return table;
}();

// The high half turned round and sorted by code point, for a binary search.
using ReverseEntry = std::pair<char32_t, unsigned char>;
constexpr std::array<ReverseEntry, 128> kReverse = [] {
    std::array<ReverseEntry, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}();

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at text[pos] and moves pos past it. A malformed
// sequence gives kInvalid and is skipped as one maximal invalid part (the
// lead byte and the continuation bytes that were still acceptable), so that
// one broken character becomes one "?".
char32_t decodeUtf8(std::string_view text, std::size_t &pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;

    int extra = 0;
    char32_t cp = 0;
    unsigned char low = 0x80; // allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return kInvalid;
    }

    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size())
            return kInvalid;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < low || byte > high)
            return kInvalid;
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (byte & 0x3F);
        ++pos;
    }
    return cp;
}

char encodeCp1251(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    // The letters А..я, most of the text beyond ASCII, stand in one run.
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(0xC0 + (cp - 0x0410));
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{cp, 0});
    if (it != kReverse.end() && it->first == cp)
        return static_cast<char>(it->second);
    return '?';
}

} // namespace

std::string_view Cp1251CharToUtf8(unsigned char byte)
{
    const Utf8Form &form = kUtf8[byte];
    return {form.bytes, form.size};
}

bool IsAscii(std::string_view text)
{
    // Eight bytes at a time: a knowledge file is mostly blanks and digits,
    // and this test decides whether a line is copied whole.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const char *at = text.data();
    std::size_t left = text.size();
    std::uint64_t seen = 0;
    for (; left >= sizeof seen; at += sizeof seen, left -= sizeof seen) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        seen |= word;
    }
    for (; left > 0; ++at, --left)
        seen |= static_cast<unsigned char>(*at);
    return (seen & kHighBits) == 0;
}

std::size_t Utf8SizeOfCp1251(std::string_view bytes)
{
    std::size_t size = 0;
    for (const char byte : bytes)
        size += kUtf8[static_cast<unsigned char>(byte)].size;
    return size;
}

char *WriteUtf8(char *out, std::string_view bytes)
{
    for (const char byte : bytes) {
        // Every form is written whole, its padding too, and the next one
        // overwrites what lies past its end: no branch on the form's size,
        // which in Russian text changes at every blank.
        const Utf8Form &form = kUtf8[static_cast<unsigned char>(byte)];
        std::memcpy(out, form.bytes, sizeof form.bytes);
        out += form.size;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    const std::size_t size = Utf8SizeOfCp1251(bytes);
    std::string out(size + kUtf8Slack, '\0');
    WriteUtf8(out.data(), bytes);
    out.resize(size);
    return out;
}

char *WriteCp1251(char *out, std::string_view text)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            // A run of ASCII, most of a knowledge file, is copied as it is.
            std::size_t run = pos + 1;
            for (std::uint64_t word; run + sizeof word <= text.size(); run += sizeof word) {
                std::memcpy(&word, text.data() + run, sizeof word);
                if ((word & kHighBits) != 0)
                    break;
            }
            while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80)
                ++run;
            std::memcpy(out, text.data() + pos, run - pos);
            out += run - pos;
            pos = run;
            continue;
        }
        // The letters А..я, most of the text beyond ASCII, without the
        // general decoder: D0 90..BF is А..п, D1 80..8F is р..я.
        if (pos + 1 < text.size() && (lead == 0xD0 || lead == 0xD1)) {
            const auto next = static_cast<unsigned char>(text[pos + 1]);
            if (lead == 0xD0 ? next >= 0x90 && next <= 0xBF : next >= 0x80 && next <= 0x8F) {
                *out++ = static_cast<char>(next + (lead == 0xD0 ? 0x30 : 0x70));
                pos += 2;
                continue;
            }
        }
        const char32_t cp = decodeUtf8(text, pos);
        *out++ = cp == kInvalid ? '?' : encodeCp1251(cp);
    }
    return out;
}

void AppendCp1251(std::string &out, std::string_view text)
{
    // One byte a character is never more than the UTF-8 it comes from.
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char *const end = WriteCp1251(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool FitsCp1251(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = decodeUtf8(text, pos);
        if (cp == kInvalid || (encodeCp1251(cp) == '?' && cp != U'?'))
            return false;
    }
    return true;
}

std::string Utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendCp1251(out, text);
    return out;
}

char *WriteCp1251(char *out, std::u16string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t unit = text[pos++];
        if (unit < 0xD800 || unit > 0xDFFF) {
            *out++ = encodeCp1251(unit);
            continue;
        }
        // A pair is one character outside the code page; a lone half is
        // malformed. Either gives one "?".
        if (unit <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF)
            ++pos;
        *out++ = '?';
    }
    return out;
}

} // namespace zufra
