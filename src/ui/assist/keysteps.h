#pragma once

#include <QObject>

#include <map>

class QWidget;
class TForm1;

// The focus follows the move for a player of the keyboard: once a key has
// pressed a control on itself (Space or Enter on it), the focus goes to what
// the move needs next: a chosen row to the take box, "Брать" to the move
// button, the move button to the next player's step; a panel's closing button
// back to the control that opened the panel. A step never takes the focus
// out of an open panel, and Enter that presses an OK button from an edit
// leaves the focus in the edit. A click of the pointer moves no focus.
class KeySteps : public QObject {
public:
    explicit KeySteps(TForm1 &form);

    // Once a handler of the window has run to its end; control is the one
    // whose handler it was, or none.
    void handlerDone(const QObject *control);
    // Whether the user came to the control that holds the focus by a key; a
    // press of the pointer, also on that control, counts as none.
    bool arrivedByKey() const { return m_arrivedByKey; }

    struct Target; // a place the focus may go next

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteOpeners(const QObject *control);
    QWidget *resolve(const Target &target);
    QWidget *openPanelOf(const QWidget *widget) const;
    void follow(const QObject *pressed);

    TForm1 &m_form;
    bool m_lastByKey = false;                       // the last input to the window was a key
    QWidget *m_keyTarget = nullptr;                 // the control that key went to
    bool m_arrivedByKey = false;                    // the focus came to its control by a key
    std::map<const QWidget *, bool> m_shownBefore;  // each panel, after the last handler
    std::map<const QWidget *, QWidget *> m_openers; // panel, the control that opened it last
};
