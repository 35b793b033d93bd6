#pragma once

#include "store/textlist.h"

#include <string>
#include <vector>

class Memo;

// A knowledge list kept in a memo: the memo's lines are the list, so what the
// user types there and what the program adds are one. Lines are UTF-8 here and
// the memo's own text there.
class MemoLines : public zufra::TextLines {
public:
    explicit MemoLines(Memo &memo) : m_memo(memo) {}

    int count() const override;
    std::string get(int index) const override;
    void put(int index, const std::string &line) override;
    void add(const std::string &line) override;
    std::vector<std::string> lines() const override;
    void assign(std::vector<std::string> lines) override;

    // Whether the list holds what its file held, so that writing it back
    // loses nothing: set by every assign() (the store reads files that way)
    // and by setLoaded() when there was no file to read.
    bool isLoaded() const { return m_loaded; }
    void setLoaded() { m_loaded = true; }

private:
    Memo &m_memo;
    bool m_loaded = false;
};
