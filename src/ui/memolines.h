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

private:
    Memo &m_memo;
};
