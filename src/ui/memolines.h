#pragma once

#include "store/textlist.h"
#include "ui/memo.h"

#include <string>
#include <string_view>
#include <vector>

// The lines that one line handed to a knowledge list becomes once its file is
// written and read back: split at CR LF, a lone CR and a lone LF, NUL bytes
// dropped, and a character that the code page cannot hold as "?". A list
// that applies it to every line it is given holds in memory what its file
// will give, whether a memo shows it or not.
std::vector<std::string> LinesAfterReload(std::string_view line);

// A knowledge list shown in a memo: the memo's lines are the list, so what the
// user types there and what the program adds are one. Lines are UTF-8 here and
// the memo's own text there. Every line given to the list goes in as
// LinesAfterReload makes it.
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
    std::string_view pendingText() override;
    void dropPending() override;

    Memo &m_memo;
    zufra::StringList m_core;
    bool m_inCore = false;
};
