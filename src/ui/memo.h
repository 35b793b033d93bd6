#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text box: editable, lines wrapped at its width, no scroll
// bars. Its lines are those of the knowledge-list file format: a line break at
// the very end starts no further line.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget *parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList &lines);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Pasted or dropped data that holds no format at all (a clipboard that
    // was never given anything) is ignored; Qt would read its first format.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
