#pragma once

#include <QString>

class QWidget;

// The modal dialogs of the program, behind one interface so that tests can
// answer them without a person.
class Dialogs {
public:
    enum class Kind { Error, Warning };

    virtual ~Dialogs() = default;

    // The box for a failure that no handler caught: the message with a full
    // stop added, an error icon, one OK button, the title "Зуфра".
    virtual void failureBox(const QString &message) = 0;
    // A message box with one OK button and the icon of its kind.
    virtual void messageDlg(const QString &text, Kind kind) = 0;
    // A one-line input; the edited text on OK, the default on cancel or close.
    virtual QString inputBox(const QString &caption, const QString &prompt,
                             const QString &defaultText) = 0;
    // A plain box with the text and one OK button.
    virtual void showMessage(const QString &text) = 0;
    // A question with the buttons "Да" and "Нет", "Нет" the default, the title
    // "Зуфра"; true for "Да", false for "Нет", Escape or closing the box.
    virtual bool question(const QString &text) = 0;
};

// The real dialogs, on QMessageBox and QInputDialog.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void failureBox(const QString &message) override;
    void messageDlg(const QString &text, Kind kind) override;
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override;
    void showMessage(const QString &text) override;
    bool question(const QString &text) override;

private:
    QWidget *m_parent;
};
