// Reading any bytes as a knowledge list: writing the lines and reading them
// again gives the same lines, also into a list that held others; NULs are skipped, costing no line;
// bytes without NUL, CR and LF survive the trip through UTF-8 unchanged; and the same bytes given
// to a list as one line become the lines that a file of them, with its CR LF, reads back as.
#include "store/cp1251.h"
#include "store/textlist.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const auto lines = zufra::ReadTextList(bytes).lines();
    // A list loaded again holds the new lines alone.
    zufra::StringList reloaded = zufra::ReadTextList(bytes.substr(bytes.size() / 2));
    reloaded.assignFromFile(bytes);
    if (reloaded.lines() != lines)
        std::abort();
    const std::string written = zufra::FormatTextList(lines);
    if (zufra::ReadTextList(written).lines() != lines)
        std::abort();
    if (zufra::FormatTextList(zufra::ReadTextList(written).lines()) != written)
        std::abort();

    std::string plain;
    std::string withoutNuls;
    for (const char c : bytes) {
        if (c != '\0')
            withoutNuls += c;
        if (c != '\0' && c != '\r' && c != '\n')
            plain += c;
    }
    if (zufra::ReadTextList(withoutNuls).lines() != lines)
        std::abort();
    if (zufra::Utf8ToCp1251(zufra::Cp1251ToUtf8(plain)) != plain)
        std::abort();

    const std::string text = zufra::Cp1251ToUtf8(bytes);
    const std::string asFile = std::string(bytes) + "\r\n";
    if (zufra::SplitLine(text) != zufra::ReadTextList(asFile).lines())
        std::abort();
    zufra::StringList list({"before"});
    list.add(text);
    list.put(0, text);
    if (zufra::ReadTextList(list.fileBytes()).lines() != list.lines())
        std::abort();

    // A range replaced by text, as the window's editing does, gives the
    // lines that the list's file text with the same range replaced reads
    // back as: the kept parts and the new text side by side.
    if (!lines.empty() && size >= 4) {
        zufra::StringList edited = zufra::ReadTextList(bytes);
        const int count = edited.count();
        const int first = data[0] % (count + 1);
        const int last = first + data[1] % (count + 1 - first);
        const std::size_t firstSize = first < count ? edited.at(first).size() : 0;
        const std::size_t lastSize = last < count ? edited.at(last).size() : 0;
        std::size_t from = firstSize == 0 ? 0 : data[2] % (firstSize + 1);
        std::size_t to = lastSize == 0 ? 0 : data[3] % (lastSize + 1);
        if (first == last && to < from)
            std::swap(from, to);
        // Whole characters only, as the window cuts: the bytes of the code
        // page's upper half are two or three here.
        const auto toCharacter = [](std::string_view line, std::size_t at) {
            while (at > 0 && at < line.size() &&
                   (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
                --at;
            return at;
        };
        if (first < count)
            from = toCharacter(edited.at(first), from);
        if (last < count)
            to = toCharacter(edited.at(last), to);
        if (first == last && to < from)
            to = from;
        const std::string inserted = zufra::Cp1251ToUtf8(bytes.substr(4, 16));
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(edited.at(i)) + "\r\n";
        const auto offset = [&](int line, std::size_t at) {
            std::size_t start = 0;
            for (int i = 0; i < line; ++i)
                start += edited.at(i).size() + 2;
            return start + at;
        };
        const std::size_t begin = offset(first, from);
        const std::size_t end = offset(last, to);
        const std::string model =
            zufra::Utf8ToCp1251(text.substr(0, begin) + inserted + text.substr(end));
        edited.replace(first, from, last, to, inserted);
        if (edited.lines() != zufra::ReadTextList(model).lines())
            std::abort();
    }

    // The same bytes taken as UTF-8 from the window: never longer once
    // encoded, and stable from then on.
    const std::string encoded = zufra::Utf8ToCp1251(bytes);
    if (encoded.size() > bytes.size() ||
        zufra::Utf8ToCp1251(zufra::Cp1251ToUtf8(encoded)) != encoded)
        std::abort();
    return 0;
}
