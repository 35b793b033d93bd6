#pragma once

#include "store/textlist.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTextCharFormat;
class QTextFormat;

// A multi-line text box: editable, lines wrapped at its width, no scroll
// bars. Its lines are those of the knowledge-list file format: a line break at
// the very end starts no further line.
//
// A line longer than kShownLength characters is shown cut: its first
// kShownLength characters, then a "…" that stands for the rest, since laying
// out a line costs time that grows with the square of its length. The rest
// stays where it is, in the list's line (for a memo of lines of its own, in a
// copy beside the document), and reads back in its place; in editing the "…"
// is one character, which moves with the text around it and, deleted, takes
// the rest with it (undo brings both back).
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kShownLength = 4096; // characters of the toolkit (UTF-16)

    explicit Memo(QWidget *parent = nullptr);
    ~Memo() override;

    // A memo shows either a list that the program owns, or lines of its own.
    //
    // Shown over a list, the memo is a view of it: the list holds the lines,
    // what the user types goes into the list at once, and lines() reads the
    // list. The program changes the list itself and then tells the memo from
    // which line on to show it anew (showListFrom). The list outlives the memo.
    void setList(zufra::StringList *list);
    // Constant lines, a table that nothing changes.
    void setConstantLines(const std::vector<std::string> &(*lines)());
    // The list's lines have changed from line `from` on: the memo shows them.
    // The program's own changes stay out of the undo history, which they
    // empty, so that Undo never takes back what the program wrote, nor typing
    // whose places those changes have moved.
    void showListFrom(int from);

    QStringList lines() const;
    // Replaces the lines (the list's, for a memo over one), and makes the
    // document of them.
    void setLines(const QStringList &lines);
    void setUtf8Lines(const std::vector<std::string> &lines);

    // Whether some line is shown cut; when none is, a block's text is its line.
    bool hasCutLines() const { return !m_rests.empty(); }
    // The whole line that a block shows, in UTF-8.
    std::string lineOf(const QTextBlock &block) const;
    // The pieces of a block's line in order: text as the document holds it,
    // and the rests of cut lines, in UTF-8.
    template <typename Shown, typename Hidden>
    void forEachPiece(const QTextBlock &block, Shown &&shown, Hidden &&rest) const;

    // Whether the text document holds the lines yet: it takes them at the
    // first showing, so that a memo nobody looks at costs no document.
    bool filled() const { return m_filled; }
    // Takes the lines into the document now.
    void fill();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Pasted or dropped data that holds no format at all (a clipboard that
    // was never given anything) is ignored; Qt would read its first format.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The rest of a cut line: in the list, at a byte of one of its lines, or
    // held here while no list holds it (a memo of lines of its own, or a "…"
    // the user deleted, which undo may bring back). A rest whose "…" the undo
    // history can no longer bring back holds nothing.
    struct Rest {
        std::size_t size = 0; // bytes of UTF-8
        int line = -1;        // in the list, or -1
        std::size_t at = 0;
        std::string held;
    };

    // The index of the rest that a fragment of this format stands for, or -1.
    int restIndex(const QTextFormat &format) const;
    const Rest *restOf(const QTextFormat &format) const;
    std::string_view restText(const Rest &rest) const;
    // A "…" for the rest of a line, given in UTF-8, which the list holds at
    // byte `at` of line `line` for a memo over one.
    QTextCharFormat restFormat(std::string_view rest, int line, std::size_t at);
    // Inserts list line `index` at the cursor, cut if it is too long.
    void insertLine(QTextCursor &cursor, std::string_view line, int index);
    // The document made of these lines, each with its own break.
    void showLines(const std::vector<std::string> &lines);
    void showLines(int count, const std::function<std::string_view(int)> &lineAt);
    void showList();
    // The document's text from start to stop within a block, a piece at a
    // time: text, and the indexes of the rests whose "…" stand there.
    template <typename Shown, typename Mark>
    void forEachPieceIn(const QTextBlock &block, int start, int stop, Shown &&shown,
                        Mark &&mark) const;
    // The bytes that the text from start to stop within a block takes in the
    // list's line.
    std::size_t listBytes(const QTextBlock &block, int start, int stop) const;
    // An edit of the document, as contentsChange tells it, into the list.
    void takeEdit(int position, int added);

    zufra::StringList *m_list = nullptr;
    const std::vector<std::string> &(*m_constant)() = nullptr;
    bool m_filled = false;
    bool m_programWrites = false; // the document changes by the program, not the user
    int m_blocks = 1;             // the document's blocks after the last change taken
    // A font change before the filling: the empty document would lay out its
    // one empty line in it, opening a face nobody sees yet.
    bool m_fontPending = false;
    // The rests of the cut lines, by the index that their "…" carries.
    std::vector<Rest> m_rests;
    QObject *m_restMarks = nullptr; // draws the "…"
};

template <typename Shown, typename Mark>
void Memo::forEachPieceIn(const QTextBlock &block, int start, int stop, Shown &&shown,
                          Mark &&mark) const
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int begin = std::max(start, fragment.position());
        const int end = std::min(stop, fragment.position() + fragment.length());
        if (begin >= end)
            continue;
        const QString text = fragment.text().mid(begin - fragment.position(), end - begin);
        const int index = restIndex(fragment.charFormat());
        if (index < 0) {
            shown(text);
            continue;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QChar::ObjectReplacementCharacter)
                mark(std::size_t(index));
            else
                shown(text.mid(i, 1));
        }
    }
}

template <typename Shown, typename Hidden>
void Memo::forEachPiece(const QTextBlock &block, Shown &&shown, Hidden &&rest) const
{
    if (!hasCutLines()) {
        shown(block.text());
        return;
    }
    forEachPieceIn(block, block.position(), block.position() + block.length() - 1, shown,
                   [&](std::size_t index) { rest(restText(m_rests[index])); });
}
