#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zufra {

// Every list answers an index outside 0..count-1 the same way: it throws
// Error("List index out of bounds (<index>)").
void CheckLineIndex(int index, int count);

// The lines that a text given to a list as one line becomes, so that a list
// always holds what its file will read back as: the text cut at each CR LF,
// lone CR, lone LF, U+2028 and U+2029, its NUL bytes dropped, and what the
// code page cannot hold turned into "?", as the file gives it. A break at the
// end leaves an empty line after it, as the file's own CR LF would; an empty
// text is one empty line.
std::vector<std::string> SplitLine(std::string_view text);

// The bytes of a list's lines, in room of its own rather than a
// std::string's: a file's lines are decoded into it without the room being
// cleared first, which for a table of a million lines would be one more pass
// over fresh memory.
class ListText {
public:
    ListText() = default;
    ListText(const ListText &other);
    ListText(ListText &&other) noexcept;
    ListText &operator=(ListText other) noexcept;
    ~ListText();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    const char *data() const { return m_data; }
    char *data() { return m_data; }
    operator std::string_view() const { return {m_data, m_size}; }

    void reserve(std::size_t capacity);
    // Sets the size; bytes past the old size are the caller's to write.
    void resizeForOverwrite(std::size_t size);
    void append(std::string_view bytes);
    // Replaces count bytes from at with bytes.
    void replace(std::size_t at, std::size_t count, std::string_view bytes);
    // Gives back room beyond twice the size.
    void shrinkIfLoose();

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// An ordered list of text lines (UTF-8, no line breaks), indexed from 0.
// Every line it is given goes through SplitLine.
//
// The lines stand in one buffer, each followed by CR LF, as their file has
// them: a million lines are one allocation rather than a million, runs of
// plain lines are read from their file by one copy, and an ASCII list's file
// bytes are the buffer itself.
class StringList {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> lines);

    int count() const { return static_cast<int>(m_ends.size()); }
    std::string get(int index) const { return std::string(at(index)); }
    // The line itself, not a copy: valid while the list is unchanged. Throws
    // as get does.
    std::string_view at(int index) const;
    // A line that SplitLine cuts in several takes the place of the one at
    // index, followed by the rest.
    void put(int index, std::string_view line);
    void add(std::string_view line);
    // Takes the list as its file's text, each line followed by its break, and
    // replaces what runs from byte `from` of line `first` to byte `to` of line
    // `last` with text, whose lines go through SplitLine as put's do. Line
    // count() stands for the end of the text, after the last break (byte 0).
    // A break at the end of a text that runs to the end, or an empty text
    // there, starts no further line. Only the text is split: the kept parts of
    // the two lines are taken as they are, so that an edit costs what the
    // edit does. Throws Error("List index out of bounds (<index>)") for a
    // line or byte outside the list.
    void replace(int first, std::size_t from, int last, std::size_t to, std::string_view text);
    // A copy of the lines.
    std::vector<std::string> lines() const;
    void assign(const std::vector<std::string> &lines);
    // Takes the lines of a file's bytes (see ReadTextList).
    void assignFromFile(std::string_view bytes);
    // The list as its file holds it (see FormatTextList).
    std::string fileBytes() const;
    // Empties the list and gives its memory back.
    void release();

private:
    friend void LoadFromFile(StringList &list, const std::string &name);

    std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : m_ends[index - 1] + 2; }

    // The lines' UTF-8, each followed by CR LF.
    ListText m_text;
    // Where each line ends in m_text, before its CR LF.
    std::vector<std::size_t> m_ends;
};

// The file format: Windows-1251 bytes, each line ended by CR LF when written;
// read back split at CR LF, lone CR and lone LF, with NUL bytes skipped, so
// that a zeroed block costs no line. FormatTextList writes the lines as they
// are given; a StringList's lines have been through SplitLine.
StringList ReadTextList(std::string_view bytes);
std::string FormatTextList(const std::vector<std::string> &lines);

// True for an existing regular file (following links), false for folders.
bool FileExists(const std::string &name);

// Replaces the list's lines with the file's; throws Error("Cannot open file
// <name>") when it cannot be read, and a Russian Error naming the file and why
// when it is too big to be held.
void LoadFromFile(StringList &list, const std::string &name);

} // namespace zufra
