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

    // The same bytes taken as UTF-8 from the window: never longer once
    // encoded, and stable from then on.
    const std::string encoded = zufra::Utf8ToCp1251(bytes);
    if (encoded.size() > bytes.size() ||
        zufra::Utf8ToCp1251(zufra::Cp1251ToUtf8(encoded)) != encoded)
        std::abort();
    return 0;
}
