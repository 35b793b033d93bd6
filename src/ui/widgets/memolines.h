#pragma once

#include "store/textlist.h"
#include "ui/widgets/memo.h"

#include <string>
#include <string_view>
#include <vector>

// A knowledge list shown in a memo: the memo's lines are the list, so what the
// user types there and what the program adds are one. Lines are UTF-8 here and
// the memo's own text there. Every line given to the list goes in as
// zufra::SplitLine makes it, as the core's list does, so both save the same
// bytes.
//
// A list given its lines at construction keeps them here, as the core's list,
// until the memo is first shown; from then on the memo's document holds them
// and this list only reads and writes it. There is one list at any moment.
class MemoLines : public zufra::TextLines, private PendingLines {
public:
    // The memo holds the list from the start.
    explicit MemoLines(Memo &memo) : m_memo(memo) {}
    // The list held here until the memo is first shown.
    MemoLines(Memo &memo, zufra::StringList lines);
    MemoLines(const MemoLines &) = delete;
    MemoLines &operator=(const MemoLines &) = delete;
    ~MemoLines() override;

    int count() const override;
    std::string get(int index) const override;
    void put(int index, const std::string &line) override;
    void add(const std::string &line) override;
    std::vector<std::string> lines() const override;
    void assign(std::vector<std::string> lines) override;
    void assignFrom(zufra::StringList lines) override;
    // Straight from the list while it is held here; from the memo's text,
    // read once, after.
    std::string fileBytes() const override;

    // Whether the memo's document holds the list yet.
    bool inMemo() const { return !m_inCore; }

private:
    QStringList pendingLines() const override;
    const std::vector<std::string> &pendingLineList() override;
    void dropPending() override;

    Memo &m_memo;
    zufra::StringList m_core;
    bool m_inCore = false;
};
