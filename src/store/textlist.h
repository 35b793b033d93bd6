#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zufra {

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
};

// Every list answers an index outside 0..count-1 the same way: it throws
// Error("List index out of bounds (<index>)").
void CheckLineIndex(int index, int count);

// The plain in-memory list.
class StringList : public TextLines {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    int count() const override;
    std::string get(int index) const override;
    void put(int index, const std::string &line) override;
    void add(const std::string &line) override;
    std::vector<std::string> lines() const override { return m_lines; }
    void assign(std::vector<std::string> lines) override { m_lines = std::move(lines); }

private:
    std::vector<std::string> m_lines;
};

// The file format: Windows-1251 bytes, each line ended by CR LF when written;
// read back split at CR LF, lone CR and lone LF, stopping at a NUL byte.
std::vector<std::string> ParseTextList(std::string_view bytes);
std::string FormatTextList(const std::vector<std::string> &lines);

// True for an existing regular file (following links), false for folders.
bool FileExists(const std::string &name);

// Replaces the list's lines with the file's; throws Error("Cannot open file
// <name>") when it cannot be read.
void LoadFromFile(TextLines &list, const std::string &name);

// Writes the list to a temporary file beside <name>, flushes it to disk and
// renames it over <name>, so the old file stays whole on any failure. Throws
// Error("Cannot create file <name>").
void SaveToFile(const TextLines &list, const std::string &name);

} // namespace zufra
