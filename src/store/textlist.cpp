#include "store/textlist.h"

#include "core/error.h"
#include "store/cp1251.h"
#include "store/filedescriptor.h"
#include "store/fileset.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zufra {

namespace {

// The one rule of line breaks, for a file's bytes and for a text given to a
// list alike: CR LF, a lone CR and a lone LF each end a line, and NUL bytes
// are skipped as if they were not there (also between a CR and its LF).
class BreakRule {
public:
    enum class Byte { Skip, Break, Keep };

    Byte next(char c)
    {
        if (c == '\0')
            return Byte::Skip;
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            return Byte::Skip;
        }
        m_afterCr = c == '\r';
        return c == '\r' || c == '\n' ? Byte::Break : Byte::Keep;
    }

private:
    bool m_afterCr = false;
};

// The UTF-8 line and paragraph separators, which a text box takes as breaks.
bool separatorAt(std::string_view text, std::size_t pos)
{
    const std::string_view rest = text.substr(pos, 3);
    return rest == "\u2028" || rest == "\u2029";
}

// A text that SplitLine gives back as it is: no break, no NUL, nothing the
// code page cannot hold. Nearly every line is one; it is taken as it is, as a
// line of tens of megabytes must not be built up a byte at a time.
bool isWholeLine(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\0' || c == '\r' || c == '\n' || separatorAt(text, pos))
            return false;
    }
    return FitsCp1251(text);
}

void appendSplit(std::vector<std::string> &lines, std::string line)
{
    if (isWholeLine(line)) {
        lines.push_back(std::move(line));
        return;
    }
    for (std::string &piece : SplitLine(line))
        lines.push_back(std::move(piece));
}

std::string formatLines(const std::vector<std::string> &lines)
{
    // Room for the lines as they are, which their code-page bytes never pass,
    // taken once and filled as it goes rather than cleared first.
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string &line : lines) {
        if (IsAscii(line)) {
            bytes.append(line);
        } else {
            const std::size_t at = bytes.size();
            bytes.resize(at + line.size());
            const char *end = WriteCp1251(bytes.data() + at, line);
            bytes.resize(static_cast<std::size_t>(end - bytes.data()));
        }
        bytes.append("\r\n", 2);
    }
    return bytes;
}

} // namespace

void TextLines::assignFrom(StringList lines)
{
    assign(lines.lines());
}

void TextLines::assignFromFile(std::string_view bytes)
{
    assignFrom(ReadTextList(bytes));
}

std::string TextLines::fileBytes() const
{
    return formatLines(lines());
}

void CheckLineIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

std::vector<std::string> SplitLine(std::string_view text)
{
    if (isWholeLine(text))
        return {std::string(text)};
    std::vector<std::string> lines(1);
    BreakRule rule;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        switch (rule.next(text[pos])) {
        case BreakRule::Byte::Skip:
            break;
        case BreakRule::Byte::Break:
            lines.emplace_back();
            break;
        case BreakRule::Byte::Keep:
            if (separatorAt(text, pos)) {
                lines.emplace_back();
                pos += 2;
            } else {
                lines.back() += text[pos];
            }
            break;
        }
    }
    // What the code page cannot hold comes back from the file as "?".
    for (std::string &line : lines) {
        if (!FitsCp1251(line))
            line = Cp1251ToUtf8(Utf8ToCp1251(line));
    }
    return lines;
}

StringList::StringList(std::vector<std::string> lines)
{
    assign(std::move(lines));
}

int StringList::count() const
{
    return static_cast<int>(m_lines.size());
}

std::string StringList::get(int index) const
{
    CheckLineIndex(index, count());
    return m_lines[static_cast<std::size_t>(index)];
}

std::string_view StringList::at(int index) const
{
    CheckLineIndex(index, count());
    return m_lines[static_cast<std::size_t>(index)];
}

void StringList::put(int index, const std::string &line)
{
    CheckLineIndex(index, count());
    const auto at = m_lines.begin() + index;
    std::vector<std::string> pieces = SplitLine(line);
    *at = std::move(pieces.front());
    m_lines.insert(at + 1, std::make_move_iterator(pieces.begin() + 1),
                   std::make_move_iterator(pieces.end()));
}

void StringList::add(const std::string &line)
{
    appendSplit(m_lines, line);
}

void StringList::replace(int first, std::size_t from, int last, std::size_t to,
                         std::string_view text)
{
    const int lines = count();
    CheckLineIndex(first, lines + 1);
    CheckLineIndex(last, lines + 1);
    const auto sizeOf = [&](int line) {
        return line < lines ? m_lines[static_cast<std::size_t>(line)].size() : std::size_t(0);
    };
    const auto outOfBounds = [](auto index) {
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    };
    if (last < first)
        outOfBounds(last);
    if (from > sizeOf(first))
        outOfBounds(from);
    if (to > sizeOf(last) || (first == last && to < from))
        outOfBounds(to);
    std::vector<std::string> pieces = SplitLine(text);
    const bool toEnd = last == lines;
    if (!toEnd && first == last && pieces.size() == 1) {
        // Typing within one line: in place, the rest of the line not copied.
        m_lines[static_cast<std::size_t>(first)].replace(from, to - from, pieces.front());
        return;
    }
    if (!toEnd)
        pieces.back().append(m_lines[static_cast<std::size_t>(last)], to);
    if (first < lines) {
        std::string &head = m_lines[static_cast<std::size_t>(first)];
        head.replace(from, std::string::npos, pieces.front());
        // A huge line cut short gives back its room.
        if (head.capacity() > 2 * head.size() + 64)
            head.shrink_to_fit();
        pieces.front() = std::move(head);
    }
    if (toEnd && pieces.back().empty())
        pieces.pop_back();
    const auto at = m_lines.begin() + first;
    const std::size_t old = static_cast<std::size_t>((toEnd ? lines : last + 1) - first);
    const std::size_t kept = std::min(old, pieces.size());
    std::move(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(kept), at);
    if (pieces.size() > old) {
        m_lines.insert(at + static_cast<std::ptrdiff_t>(kept),
                       std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(kept)),
                       std::make_move_iterator(pieces.end()));
    } else {
        m_lines.erase(at + static_cast<std::ptrdiff_t>(kept),
                      at + static_cast<std::ptrdiff_t>(old));
    }
}

void StringList::assign(std::vector<std::string> lines)
{
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::string &line : lines)
        appendSplit(kept, std::move(line));
    m_lines = std::move(kept);
}

std::string StringList::fileBytes() const
{
    return formatLines(m_lines);
}

void StringList::release()
{
    std::vector<std::string>().swap(m_lines);
}

namespace {

// A line of the file: its bytes up to the next break or the end, and what
// they hold.
struct Span {
    std::size_t end;
    bool hasNul = false;
    bool ascii = true;
};

// Finds the next break from pos. Eight bytes at a time: one look at a word
// tells whether it holds a control byte below 14 (CR, LF and NUL among them)
// and gathers its high bits for the ASCII test; only a word that holds one is
// gone through byte by byte. This one pass in place of three searches and a
// test keeps the start-up with 100,000-line files within its budget.
Span scanToBreak(std::string_view bytes, std::size_t pos)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    constexpr std::uint64_t kBelow = kOnes * ('\r' + 1);
    const char *const data = bytes.data();
    std::uint64_t seen = 0;
    Span span{bytes.size()};
    while (pos + sizeof seen <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        // Nonzero when some byte is below 14.
        if ((word - kBelow) & ~word & kHighs)
            break;
        seen |= word;
        pos += sizeof word;
    }
    for (; pos < bytes.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(data[pos]);
        if (byte == '\r' || byte == '\n') {
            span.end = pos;
            break;
        }
        span.hasNul = span.hasNul || byte == 0;
        seen |= byte;
    }
    span.ascii = (seen & kHighs) == 0;
    return span;
}

// Decodes a span of the file without breaks into lines[index], made anew at
// the end of lines, NUL bytes, rare, left out. The UTF-8 is written into scratch, which keeps its
// room from line to line, and copied into the line at its own size: one pass, no sizing pass and no
// clearing. A line that has room enough from an earlier load keeps it, unless it has far too much.
void decodeLine(std::vector<std::string> &lines, std::size_t index, std::string_view span,
                bool hasNul, bool ascii, std::string &scratch)
{
    std::string kept;
    if (hasNul) {
        kept.reserve(span.size());
        for (std::size_t pos = 0; pos < span.size();) {
            const std::size_t nul = std::min(span.find('\0', pos), span.size());
            kept.append(span.substr(pos, nul - pos));
            pos = nul + 1;
        }
        span = kept;
        ascii = IsAscii(span);
    }
    constexpr std::size_t kScratchLine = 65536;
    if (!ascii && span.size() > kScratchLine) {
        // A long line goes straight into room of its own size: a scratch
        // three times as large would weigh more than the line.
        const std::size_t size = Utf8SizeOfCp1251(span);
        if (index == lines.size())
            lines.emplace_back();
        std::string &line = lines[index];
        line = std::string();
        line.resize(size + kUtf8Slack);
        WriteUtf8(line.data(), span);
        line.resize(size);
        return;
    }
    if (!ascii) {
        // Three bytes of UTF-8 at most for each byte of the code page.
        if (scratch.size() < 3 * span.size() + kUtf8Slack)
            scratch.resize(3 * span.size() + kUtf8Slack);
        const char *end = WriteUtf8(scratch.data(), span);
        span = std::string_view(scratch.data(), static_cast<std::size_t>(end - scratch.data()));
    }
    // A new line is made at its size at once.
    if (index == lines.size()) {
        lines.emplace_back(span);
        return;
    }
    std::string &line = lines[index];
    if (line.capacity() > 2 * span.size() + 64)
        line = std::string();
    line.assign(span);
}

// How many LFs the bytes hold, eight bytes at a time (each byte's match
// counted in its own lane): the room for a file's lines is then taken once,
// rather than grown and copied, which at 100,000 lines costs the start-up
// thousands of pages.
std::size_t countLineFeeds(std::string_view bytes)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        // Up to 255 words a round, so that no lane overflows.
        std::uint64_t lanes = 0;
        for (int word = 0; word < 255 && pos + 8 <= bytes.size(); ++word, pos += 8) {
            std::uint64_t value;
            std::memcpy(&value, bytes.data() + pos, sizeof value);
            const std::uint64_t x = value ^ (kOnes * '\n');
            // The high bit of each byte that is zero in x, and of no other.
            lanes += (~(((x & kLows) + kLows) | x | kLows)) >> 7;
        }
        // The eight lanes, up to 255 each, summed in four of sixteen bits.
        constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFu;
        const std::uint64_t pairs = (lanes & kEven) + ((lanes >> 8) & kEven);
        count += static_cast<std::size_t>((pairs * 0x0001000100010001u) >> 48);
    }
    for (; pos < bytes.size(); ++pos)
        count += bytes[pos] == '\n';
    return count;
}

// The file's bytes into lines, as ReadTextList tells; lines that a list held
// before are written over rather than made anew.
void readLines(std::vector<std::string> &lines, std::string_view bytes)
{
    // Room for the file's lines taken once where the list has far less room
    // than the bytes may fill: a first load, also over the few built-in lines
    // a list starts with. A list loaded again has its room from before, which
    // grows if need be, without a pass to count.
    constexpr std::size_t kShortLine = 64;
    if (lines.capacity() < bytes.size() / kShortLine) {
        const std::size_t needed = countLineFeeds(bytes) + 1;
        if (lines.capacity() < needed)
            lines.reserve(needed);
    }
    std::size_t count = 0;
    std::size_t pos = 0;
    std::string scratch;
    while (pos < bytes.size()) {
        const Span span = scanToBreak(bytes, pos);
        const std::size_t end = span.end;
        decodeLine(lines, count, bytes.substr(pos, end - pos), span.hasNul, span.ascii, scratch);
        if (end == bytes.size()) {
            // A last line without its break still counts; NULs after the
            // last break start no further line.
            count += !lines[count].empty();
            break;
        }
        ++count;
        pos = end + 1;
        if (bytes[end] == '\r') {
            // CR LF is one break, also with NULs between the two.
            std::size_t next = pos;
            while (next < bytes.size() && bytes[next] == '\0')
                ++next;
            if (next < bytes.size() && bytes[next] == '\n')
                pos = next + 1;
        }
    }
    lines.resize(count);
}

} // namespace

StringList ReadTextList(std::string_view bytes)
{
    StringList list;
    readLines(list.m_lines, bytes);
    return list;
}

void StringList::assignFromFile(std::string_view bytes)
{
    readLines(m_lines, bytes);
}

std::vector<std::string> ParseTextList(std::string_view bytes)
{
    return ReadTextList(bytes).lines();
}

std::string FormatTextList(const std::vector<std::string> &lines)
{
    return formatLines(lines);
}

bool FileExists(const std::string &name)
{
    struct stat st = {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// What a list can be loaded from: far beyond any table a game builds, and
// within what the window can show.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(1) << 30;

[[noreturn]] void tooBig(const std::string &name, const std::string &reason)
{
    throw Error("Файл " + name + " слишком велик: " + reason +
                ". Он не прочитан и не будет перезаписан");
}

} // namespace

void LoadFromFile(TextLines &list, const std::string &name)
{
    // O_NONBLOCK: opening a pipe for reading must not wait for a writer; it is
    // refused below like every other file that is not a regular one.
    // OpenInFolder: in a shared sticky folder another user's link is not
    // followed.
    FileDescriptor fd(OpenInFolder(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot open file " + name);
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
        tooBig(name, std::to_string(st.st_size) + " байт, больше чем " +
                         std::to_string(kMaxFileBytes) + " байт, которые игра может прочитать");
    try {
        // One read as a rule: the size the file had when opened, and one
        // byte more to see its end in the same read; room the read fills,
        // not cleared first.
        std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
        auto bytes = std::make_unique_for_overwrite<char[]>(room);
        std::size_t size = 0;
        for (;;) {
            if (size == room) {
                if (room > kMaxFileBytes)
                    tooBig(name, "он растёт, пока его читают");
                auto more = std::make_unique_for_overwrite<char[]>(2 * room);
                std::memcpy(more.get(), bytes.get(), size);
                bytes = std::move(more);
                room *= 2;
            }
            const ssize_t got = ::read(fd.get(), bytes.get() + size, room - size);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw Error("Cannot open file " + name);
            }
            size += static_cast<std::size_t>(got);
        }
        list.assignFromFile(std::string_view(bytes.get(), size));
    } catch (const std::bad_alloc &) {
        tooBig(name, "для его " + std::to_string(st.st_size) + " байт не хватило памяти");
    }
}

} // namespace zufra
