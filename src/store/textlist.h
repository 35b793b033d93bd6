#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zufra {

class StringList;

// An ordered list of text lines (UTF-8, no line breaks), indexed from 0. The
// window keeps some lists inside its text boxes, so the store works on this
// interface rather than on one container.
class TextLines {
public:
    virtual ~TextLines() = default;

    virtual int count() const = 0;
    virtual std::string get(int index) const = 0;
    virtual void put(int index, const std::string &line) = 0;
    virtual void add(const std::string &line) = 0;
    virtual std::vector<std::string> lines() const = 0;
    virtual void assign(std::vector<std::string> lines) = 0;

    // Takes the lines of a list read from a file. A list that keeps its lines
    // as a StringList takes them over whole; the others copy them.
    virtual void assignFrom(StringList lines);
    // Takes the lines of a file's bytes (see ReadTextList); by default
    // through assignFrom.
    virtual void assignFromFile(std::string_view bytes);
    // The list as its file holds it (see FormatTextList).
    virtual std::string fileBytes() const;
};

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

// The plain in-memory list. Every line it is given goes through SplitLine.
class StringList : public TextLines {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> lines);

    int count() const override;
    std::string get(int index) const override;
    // The line itself, not a copy: valid while the list is unchanged. Throws
    // as get does.
    std::string_view at(int index) const;
    // A line that SplitLine cuts in several takes the place of the one at
    // index, followed by the rest.
    void put(int index, const std::string &line) override;
    void add(const std::string &line) override;
    // Takes the list as its file's text, each line followed by its break, and
    // replaces what runs from byte `from` of line `first` to byte `to` of line
    // `last` with text, whose lines go through SplitLine as put's do. Line
    // count() stands for the end of the text, after the last break (byte 0).
    // A break at the end of a text that runs to the end, or an empty text
    // there, starts no further line. Only the text is split: the kept parts of
    // the two lines are taken as they are, so that an edit inside a line of
    // megabytes costs what the edit does. Throws Error("List index out of
    // bounds (<index>)") for a line or byte outside the list.
    void replace(int first, std::size_t from, int last, std::size_t to, std::string_view text);
    std::vector<std::string> lines() const override { return m_lines; }
    // The lines themselves, not a copy: valid while the list is unchanged.
    const std::vector<std::string> &all() const { return m_lines; }
    void assign(std::vector<std::string> lines) override;
    void assignFrom(StringList lines) override { *this = std::move(lines); }
    // Writes over the lines it holds, keeping their room: a list loaded again
    // (a restore's read-back) allocates little.
    void assignFromFile(std::string_view bytes) override;
    std::string fileBytes() const override;

    // Empties the list and gives its memory back.
    void release();

private:
    friend StringList ReadTextList(std::string_view bytes);

    std::vector<std::string> m_lines;
};

// The file format: Windows-1251 bytes, each line ended by CR LF when written;
// read back split at CR LF, lone CR and lone LF, with NUL bytes skipped, so
// that a zeroed block costs no line. FormatTextList writes the lines as they
// are given; a StringList's lines have been through SplitLine.
StringList ReadTextList(std::string_view bytes);
std::vector<std::string> ParseTextList(std::string_view bytes);
std::string FormatTextList(const std::vector<std::string> &lines);

// True for an existing regular file (following links), false for folders.
bool FileExists(const std::string &name);

// Replaces the list's lines with the file's; throws Error("Cannot open file
// <name>") when it cannot be read, and a Russian Error naming the file and why
// when it is too big to be held.
void LoadFromFile(TextLines &list, const std::string &name);

} // namespace zufra
