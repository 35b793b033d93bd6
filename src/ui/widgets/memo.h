#pragma once

#include "store/textlist.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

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
// out a line costs time that grows with the square of its length. The rest is
// kept whole beside the document, as the file holds it (Windows-1251, one
// byte a character), and reads back in its place; in editing the "…" is one
// character, which moves with the text around it and, deleted, takes the rest
// with it (undo brings both back).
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
    // and the rests of cut lines, in Windows-1251.
    template <typename Shown, typename Rest>
    void forEachPiece(const QTextBlock &block, Shown &&shown, Rest &&rest) const;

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
    // The rest of a cut line that a fragment of this format stands for, or
    // nullptr.
    const std::string *restOf(const QTextFormat &format) const;
    // A "…" for the rest of a line, given in UTF-8.
    QTextCharFormat restFormat(std::string_view rest);
    // Inserts a line at the cursor, cut if it is too long.
    void insertLine(QTextCursor &cursor, std::string_view line);
    // The document made of these lines, each with its own break.
    void showLines(const std::vector<std::string> &lines);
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
    // The rests of the cut lines in Windows-1251, by the index that their "…"
    // carries. One stays while the undo history may bring its "…" back. A line
    // that a list gives holds only characters of the code page.
    std::vector<std::string> m_rests;
    QObject *m_restMarks = nullptr; // draws the "…"
};

template <typename Shown, typename Rest>
void Memo::forEachPiece(const QTextBlock &block, Shown &&shown, Rest &&rest) const
{
    if (!hasCutLines()) {
        shown(block.text());
        return;
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = fragment.text();
        if (const std::string *hidden = restOf(fragment.charFormat())) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == QChar::ObjectReplacementCharacter)
                    rest(std::string_view(*hidden));
                else
                    shown(text.mid(i, 1));
            }
        } else {
            shown(text);
        }
    }
}
