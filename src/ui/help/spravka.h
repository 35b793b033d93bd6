#pragma once

#include <QMargins>
#include <QWidget>

class Memo;

// The help window: the rules of the game or the program information, switched
// by the main window's menu. Closing it only hides it. The window itself is a
// stop of Tab, so that Tab and Shift+Tab leave the one memo that shows.
class Tobigr : public QWidget {
    Q_OBJECT

public:
    explicit Tobigr(QWidget *parent = nullptr);

    // Outer height, frame included where the platform has one; the width and
    // the place stay as they are.
    int outerHeight() const;
    void setOuterHeight(int height);

    Memo *Memo1 = nullptr; // the rules, 40 lines
    Memo *Memo2 = nullptr; // the program information, 10 lines

protected:
    bool event(QEvent *event) override;
    // Escape closes the window as its close button does.
    void keyPressEvent(QKeyEvent *event) override;
    // The window as Tab's stop shows the focus mark along its edges, where the
    // memos leave its ground free.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QMargins frameMargins() const;
    void setWaylandFrame(bool own);

    // The frame a window manager adds is known only once the window is on
    // screen; until then the outer size equals the client size.
    QMargins m_frame;
    // The outer size last asked for: the design's 328 x 519 until a menu
    // choice sets the height.
    QSize m_outer;
    // The frame stands where it is designed to, once it is first known; from
    // then on the window stays where the user puts it.
    bool m_placed = false;
};
