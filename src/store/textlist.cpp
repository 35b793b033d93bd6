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

} // namespace

ListText::ListText(const ListText &other)
{
    reserve(other.m_size);
    append(other);
}

ListText::ListText(ListText &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{}

ListText &ListText::operator=(ListText other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

ListText::~ListText()
{
    ::operator delete(m_data);
}

void ListText::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    char *room = static_cast<char *>(::operator new(capacity));
    if (m_size > 0)
        std::memcpy(room, m_data, m_size);
    ::operator delete(m_data);
    m_data = room;
    m_capacity = capacity;
}

void ListText::resizeForOverwrite(std::size_t size)
{
    if (size > m_capacity)
        reserve(std::max(size, 2 * m_capacity));
    m_size = size;
}

void ListText::append(std::string_view bytes)
{
    const std::size_t at = m_size;
    resizeForOverwrite(at + bytes.size());
    if (!bytes.empty())
        std::memcpy(m_data + at, bytes.data(), bytes.size());
}

void ListText::replace(std::size_t at, std::size_t count, std::string_view bytes)
{
    const std::size_t tail = m_size - at - count;
    if (bytes.size() > count && m_size - count + bytes.size() > m_capacity) {
        // Into new room: the head, the bytes, the tail, each copied once.
        ListText grown;
        grown.reserve(std::max(m_size - count + bytes.size(), 2 * m_capacity));
        grown.append(std::string_view(m_data, at));
        grown.append(bytes);
        grown.append(std::string_view(m_data + at + count, tail));
        *this = std::move(grown);
        return;
    }
    if (bytes.size() != count && tail > 0)
        std::memmove(m_data + at + bytes.size(), m_data + at + count, tail);
    if (!bytes.empty())
        std::memcpy(m_data + at, bytes.data(), bytes.size());
    m_size = m_size - count + bytes.size();
}

void ListText::shrinkIfLoose()
{
    if (m_capacity <= 2 * m_size + 4096)
        return;
    ListText tight;
    tight.reserve(m_size);
    tight.append(*this);
    *this = std::move(tight);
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

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t kBelowFourteen = kOnes * ('\r' + 1);
constexpr std::string_view kBreak = "\r\n";

std::uint64_t wordAt(const char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Nonzero when some byte of the word is below 14 (CR, LF and NUL among them)
// or above 127: the bytes that a line of plain ASCII never holds.
std::uint64_t notPlain(std::uint64_t word)
{
    // A byte below 14 wraps round to a high bit; one above 127 has its own.
    // A wrap borrows from the byte above it, which may mark that one too,
    // but never a byte below the first one marked.
    return ((word - kBelowFourteen) | word) & kHighs;
}

bool isPlain(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 14 && byte < 0x80;
}

// A file's bytes as lines, appended to text and ends: runs of plain lines
// ended by CR LF, the usual form, are copied whole with their breaks; a line
// that holds bytes above 127 is decoded from there to its break in one pass;
// NULs are left out, and a lone CR or LF becomes CR LF. The bytes are the
// file's from one line's start: all the rest of it where last, else up to a
// break that no byte after them can change (see safeEnd).
void readLines(ListText &text, std::vector<std::size_t> &ends, std::string_view bytes, bool last)
{
    const char *const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t run = 0; // the first byte not yet copied
    const auto copyRun = [&](std::size_t upTo) {
        text.append(std::string_view(data + run, upTo - run));
        run = upTo;
    };
    std::size_t pos = 0;
    while (pos < size) {
        // The next byte that is not plain, eight bytes at a time: the lowest
        // byte that a word's test marks is the first such byte.
        std::uint64_t marks = 0;
        while (pos + 8 <= size && (marks = notPlain(wordAt(data + pos))) == 0)
            pos += 8;
        if (marks != 0)
            pos += static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
        else
            while (pos < size && isPlain(data[pos]))
                ++pos;
        if (pos == size)
            break;
        const auto byte = static_cast<unsigned char>(data[pos]);
        if (byte == '\r' && pos + 1 < size && data[pos + 1] == '\n') {
            ends.push_back(text.size() + (pos - run));
            pos += 2;
        } else if (byte >= 0x80) {
            copyRun(pos);
            // To the line's end: the next CR, LF or NUL, all below 14.
            std::size_t end = pos;
            while (end + 8 <= size &&
                   (((wordAt(data + end) - kBelowFourteen) & kHighs) & ~wordAt(data + end)) == 0)
                end += 8;
            while (end < size && data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
                ++end;
            // Three bytes of UTF-8 at most for each byte, written into room
            // that is not cleared first.
            const std::string_view span(data + pos, end - pos);
            const std::size_t at = text.size();
            text.resizeForOverwrite(at + 3 * span.size() + kUtf8Slack);
            text.resizeForOverwrite(
                static_cast<std::size_t>(WriteUtf8(text.data() + at, span) - text.data()));
            pos = run = end;
        } else if (byte == '\r' || byte == '\n') {
            copyRun(pos);
            ends.push_back(text.size());
            text.append(kBreak);
            ++pos;
            // CR LF is one break, also with NULs between the two.
            if (byte == '\r') {
                std::size_t next = pos;
                while (next < size && data[next] == '\0')
                    ++next;
                if (next < size && data[next] == '\n')
                    pos = next + 1;
            }
            run = pos;
        } else if (byte == '\0') {
            copyRun(pos);
            run = ++pos;
        } else {
            ++pos; // another control byte, kept
        }
    }
    copyRun(size);
    // A last line without its break still counts; NULs after the last break
    // start no further line.
    if (last && text.size() > (ends.empty() ? 0 : ends.back() + kBreak.size())) {
        ends.push_back(text.size());
        text.append(kBreak);
    }
}

// Where bytes read so far may be read as lines without the next ones: after
// the last LF, or else after the last CR that a byte other than NUL and LF
// follows, since a CR, NULs and an LF make one break. 0 where there is none.
std::size_t safeEnd(std::string_view bytes)
{
    const std::size_t lf = bytes.rfind('\n');
    if (lf != std::string_view::npos)
        return lf + 1;
    for (std::size_t pos = bytes.size(); pos >= 2; --pos)
        if (bytes[pos - 2] == '\r' && bytes[pos - 1] != '\0')
            return pos - 1;
    return 0;
}

} // namespace

StringList::StringList(std::vector<std::string> lines)
{
    assign(lines);
}

std::string_view StringList::at(int index) const
{
    CheckLineIndex(index, count());
    const auto line = static_cast<std::size_t>(index);
    const std::size_t start = startOf(line);
    return std::string_view(m_text).substr(start, m_ends[line] - start);
}

void StringList::put(int index, std::string_view line)
{
    CheckLineIndex(index, count());
    replace(index, 0, index, at(index).size(), line);
}

void StringList::add(std::string_view line)
{
    // A name pasted with its break keeps the empty line after it, as put
    // and assign do.
    for (const std::string &piece : SplitLine(line)) {
        m_text.append(piece);
        m_ends.push_back(m_text.size());
        m_text.append(kBreak);
    }
}

void StringList::replace(int first, std::size_t from, int last, std::size_t to,
                         std::string_view text)
{
    const int lines = count();
    CheckLineIndex(first, lines + 1);
    CheckLineIndex(last, lines + 1);
    const auto sizeOf = [&](int line) { return line < lines ? at(line).size() : std::size_t(0); };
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
    const auto firstLine = static_cast<std::size_t>(first);
    const auto lastLine = static_cast<std::size_t>(last);
    // The range in m_text: to the end of the text, its last break included,
    // or to byte `to` of line `last`, whose rest and break stay.
    const std::size_t begin = (first < lines ? startOf(firstLine) : m_text.size()) + from;
    const std::size_t end = toEnd ? m_text.size() : startOf(lastLine) + to;
    // A last line left empty at the end starts no further line.
    if (toEnd && pieces.back().empty() && (pieces.size() > 1 || from == 0))
        pieces.pop_back();
    std::string middle;
    std::vector<std::size_t> newEnds;
    newEnds.reserve(pieces.size());
    std::size_t pos = begin;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        middle += pieces[i];
        pos += pieces[i].size();
        if (!toEnd && i + 1 == pieces.size()) {
            newEnds.push_back(pos + (m_ends[lastLine] - end));
            break;
        }
        newEnds.push_back(pos);
        middle += kBreak;
        pos += kBreak.size();
    }
    const std::size_t shift = middle.size() - (end - begin); // modulo 2^64 when shorter
    m_text.replace(begin, end - begin, middle);
    // A huge line cut short gives back its room.
    m_text.shrinkIfLoose();
    const std::size_t old = toEnd ? m_ends.size() - firstLine : lastLine - firstLine + 1;
    const std::size_t kept = std::min(old, newEnds.size());
    const auto at = m_ends.begin() + first;
    std::copy(newEnds.begin(), newEnds.begin() + static_cast<std::ptrdiff_t>(kept), at);
    if (newEnds.size() > old)
        m_ends.insert(at + static_cast<std::ptrdiff_t>(kept),
                      newEnds.begin() + static_cast<std::ptrdiff_t>(kept), newEnds.end());
    else
        m_ends.erase(at + static_cast<std::ptrdiff_t>(kept), at + static_cast<std::ptrdiff_t>(old));
    for (std::size_t i = firstLine + newEnds.size(); i < m_ends.size(); ++i)
        m_ends[i] += shift;
}

std::vector<std::string> StringList::lines() const
{
    std::vector<std::string> result;
    result.reserve(m_ends.size());
    for (int i = 0; i < count(); ++i)
        result.emplace_back(at(i));
    return result;
}

void StringList::assign(const std::vector<std::string> &lines)
{
    StringList list;
    for (const std::string &line : lines)
        list.add(line);
    *this = std::move(list);
}

void StringList::assignFromFile(std::string_view bytes)
{
    // Into new room, so that a list read again (a restore's read-back) keeps
    // no room of the longer list it held.
    StringList list;
    readLines(list.m_text, list.m_ends, bytes, true);
    *this = std::move(list);
}

std::string StringList::fileBytes() const
{
    // Every line fits the code page and its break is CR LF already: the
    // whole text is encoded in one pass.
    return Utf8ToCp1251(std::string_view(m_text));
}

void StringList::release()
{
    *this = StringList();
}

StringList ReadTextList(std::string_view bytes)
{
    StringList list;
    list.assignFromFile(bytes);
    return list;
}

std::string FormatTextList(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &line : lines) {
        AppendCp1251(bytes, line);
        bytes += kBreak;
    }
    return bytes;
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

void LoadFromFile(StringList &list, const std::string &name)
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
        // A piece at a time, each read as lines up to a break that the next
        // cannot change, the rest carried to the front of the next: the file
        // is held only as the list's text, and the piece stays in the cache.
        const auto fileSize = static_cast<std::size_t>(st.st_size);
        std::size_t room = std::size_t(256) << 10;
        auto piece = std::make_unique_for_overwrite<char[]>(room);
        std::size_t held = 0;
        std::uint64_t total = 0;
        StringList read;
        for (bool end = false; !end;) {
            if (held == room) {
                // One line longer than a piece: a piece twice as long.
                auto longer = std::make_unique_for_overwrite<char[]>(2 * room);
                std::memcpy(longer.get(), piece.get(), held);
                piece = std::move(longer);
                room *= 2;
            }
            const ssize_t got = ::read(fd.get(), piece.get() + held, room - held);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw Error("Cannot open file " + name);
            }
            end = got == 0;
            held += static_cast<std::size_t>(got);
            total += static_cast<std::uint64_t>(got);
            if (total > kMaxFileBytes)
                tooBig(name, "он растёт, пока его читают");
            const std::string_view bytes(piece.get(), held);
            const std::size_t lines = end ? held : safeEnd(bytes);
            if (lines == 0 && !end)
                continue;
            const bool first = read.m_text.capacity() == 0;
            readLines(read.m_text, read.m_ends, bytes.substr(0, lines), end);
            if (first && lines < fileSize) {
                // Room for the whole file at once, as the first piece grew.
                const double grown = double(read.m_text.size()) / double(lines);
                read.m_text.reserve(std::size_t(double(fileSize) * grown * 1.03) + 4096);
                read.m_ends.reserve(std::size_t(double(fileSize) * double(read.m_ends.size() + 1) /
                                                double(lines) * 1.03));
            }
            std::memmove(piece.get(), piece.get() + lines, held - lines);
            held -= lines;
        }
        list = std::move(read);
    } catch (const std::bad_alloc &) {
        tooBig(name, "для его " + std::to_string(st.st_size) + " байт не хватило памяти");
    }
}

} // namespace zufra
