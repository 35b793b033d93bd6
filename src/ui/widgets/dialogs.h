#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QInputDialog;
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
    // A message box with one OK button and the icon of its kind. closing is
    // what the caller does once the box is answered, such as placing the
    // focus: it runs as the box goes, before the window under it takes the
    // keyboard back, so that the window comes back with the focus already
    // where it is to be and a screen reader hears only that control.
    virtual void messageDlg(const QString &text, Kind kind,
                            const std::function<void()> &closing = {}) = 0;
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
//
// A box, once made, lives on hidden for the next: Qt 6.8 tells a screen
// reader that a box has closed only after it has gone, and Orca 48 then asks
// for the gone box again and again.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    ~QtDialogs() override;
    void setParent(QWidget *parent) { m_parent = parent; }

    void failureBox(const QString &message) override;
    void messageDlg(const QString &text, Kind kind,
                    const std::function<void()> &closing = {}) override;
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override;
    void showMessage(const QString &text) override;
    bool question(const QString &text) override;

    // The program ends: each open box returns from its loop as if cancelled,
    // and none opens any more (one asked for returns at once, cancelled).
    void closeForTheEnd();

private:
    // One that is not open; a box opened from within another gets one of its
    // own.
    class MessageBox;
    MessageBox &messageBox();
    QInputDialog &inputDialog();
    void okBox(int icon, const QString &title, const QString &text,
               const std::function<void()> &closing = {});
    int exec(QDialog &box);

    QWidget *m_parent;
    // Owned by the parent once it has one.
    std::vector<QPointer<MessageBox>> m_boxes;
    std::vector<QPointer<QInputDialog>> m_inputs;
    bool m_ended = false;
};
