#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <string>
#include <vector>

// A multi-line text box of a few lines of its own: editable, lines wrapped at
// its width, no scroll bars. Its lines are those of the knowledge-list file
// format: a line break at the very end starts no further line. (The boxes
// over the knowledge lists themselves are ListMemo.)
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget *parent = nullptr);
    ~Memo() override;

    // Constant lines, a table that nothing changes.
    void setConstantLines(const std::vector<std::string> &(*lines)());

    QStringList lines() const;
    // Replaces the lines, and makes the document of them.
    void setLines(const QStringList &lines);
    void setUtf8Lines(const std::vector<std::string> &lines);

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
    // The document made of these lines, each with its own break.
    void showLines(const std::vector<std::string> &lines);

    const std::vector<std::string> &(*m_constant)() = nullptr;
    bool m_filled = false;
    // A font change before the filling: the empty document would lay out its
    // one empty line in it, opening a face nobody sees yet.
    bool m_fontPending = false;
};
