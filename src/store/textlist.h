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
    // The list as its file holds it (see FormatTextList).
    virtual std::string fileBytes() const;
};

// Every list answers an index outside 0..count-1 the same way: it throws
// Error("List index out of bounds (<index>)").
void CheckLineIndex(int index, int count);

// The plain in-memory list: all lines in one buffer, so that a list of any
// length costs about what its file weighs, and a file is read and written in
// one pass.
class StringList : public TextLines {
public:
    StringList() = default;
    explicit StringList(const std::vector<std::string> &lines);

    int count() const override;
    std::string get(int index) const override;
    void put(int index, const std::string &line) override;
    void add(const std::string &line) override;
    std::vector<std::string> lines() const override;
    void assign(std::vector<std::string> lines) override;
    void assignFrom(StringList lines) override { *this = std::move(lines); }
    std::string fileBytes() const override;

    std::string_view line(int index) const; // 0 <= index < count()
    // Every line followed by "\n": the text of a box that shows the list.
    std::string_view text() const { return {m_text.data(), m_text.size()}; }
    // Empties the list and gives its memory back.
    void release();

private:
    friend StringList ReadTextList(std::string_view bytes);
    friend void LoadFromFile(TextLines &list, const std::string &name);

    // Bytes in a block of their own: unlike a std::string's, the block can be
    // written before its size is known and then shrunk where it stands.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(const Bytes &other);
        Bytes(Bytes &&other) noexcept;
        Bytes &operator=(Bytes other) noexcept;
        ~Bytes();

        char *data() { return m_data; }
        const char *data() const { return m_data; }
        std::size_t size() const { return m_size; }
        std::size_t capacity() const { return m_capacity; }
        // Room for at least capacity bytes; what is there stays.
        void reserve(std::size_t capacity);
        void append(std::string_view bytes);
        void replace(std::size_t pos, std::size_t count, std::string_view bytes);
        // After writing into the reserved room: the bytes kept, and the rest
        // of the block given back.
        void shrinkTo(std::size_t size);
        // Counts bytes written into the reserved room.
        void grow(std::size_t count) { m_size += count; }

    private:
        char *m_data = nullptr;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };

    // A file's bytes turned into its lines where they stand.
    static StringList fromFileBytes(Bytes bytes);

    std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : m_ends[index - 1] + 1; }

    Bytes m_text;                    // the lines, each followed by "\n"
    std::vector<std::size_t> m_ends; // where each line's "\n" stands in m_text
};

// The file format: Windows-1251 bytes, each line ended by CR LF when written;
// read back split at CR LF, lone CR and lone LF, stopping at a NUL byte.
StringList ReadTextList(std::string_view bytes);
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
