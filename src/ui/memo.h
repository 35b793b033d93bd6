#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// Lines that a memo shows but does not hold yet. The memo takes them into its
// text document only when it is first shown, so that a memo nobody looks at
// costs no document, whatever the length of its lines.
class PendingLines {
public:
    virtual ~PendingLines() = default;
    // The memo's lines meanwhile.
    virtual QStringList pendingLines() const = 0;
    // The text for the document, each line followed by "\n". The source gives
    // its own lines up: from now on the memo holds them.
    virtual QString takePendingText() = 0;
    // The memo was given other lines before it was shown: the source's lines
    // are no longer the memo's.
    virtual void dropPending() = 0;
};

// A multi-line text box: editable, lines wrapped at its width, no scroll
// bars. Its lines are those of the knowledge-list file format: a line break at
// the very end starts no further line.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget *parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList &lines);

    // Lines to take in at the first showing, from a source that outlives the
    // memo or clears itself (nullptr) before it goes; or constant lines.
    void setPendingLines(PendingLines *source);
    void setConstantLines(const std::vector<std::string> &(*lines)());
    bool hasPendingLines() const { return m_pending != nullptr; }
    // Takes the pending lines into the document now.
    void takePendingLines();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Pasted or dropped data that holds no format at all (a clipboard that
    // was never given anything) is ignored; Qt would read its first format.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void showEvent(QShowEvent *event) override;

private:
    PendingLines *m_pending = nullptr;
    std::unique_ptr<PendingLines> m_constantLines; // when m_pending is constant
};
