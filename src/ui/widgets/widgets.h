#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QValidator>

class QLineEdit;

// The named colours of the window. The system colours (clBtnFace, clWindow,
// clWindowText) are those of the design's light scheme, whatever the
// desktop's theme: the design's fixed colours (clRed on clBtnFace, clBlue on
// clWindow...) stay readable only on them.
enum class ColorName {
    clGreen,
    clNavy,
    clRed,
    clBlue,
    clYellow,
    clBlack,
    clMoneyGreen,
    clSkyBlue,
    clBtnFace,
    clWindow,
    clWindowText,
    clInactiveCaptionText,
};

QColor colorOf(ColorName name);

// The palette of the program's windows: the light scheme that the design's
// system colours come from, the same on every desktop. The desktop's own
// boxes keep the desktop's palette.
QPalette designPalette();

// clGreen, the board's colour: the window, its drawing surface and the game's
// pictures share it.
inline constexpr QRgb kBoardGreen = qRgb(0, 128, 0);

// The family the window's texts are set in: MS Sans Serif where it is
// installed, else the installed face that stands in for it.
QString controlFontFamily();

// The window's font, MS Sans Serif (or its stand-in) bold, for a platform
// font height (-11, -13, -19: the character height in pixels, given as a
// negative number).
QFont controlFont(int height);

// Lets "MS Sans Serif" fall back on a font that is installed and holds
// Cyrillic. Safe to call more than once.
void installFontSubstitutes();

// Gives a control its background colour (every colour group) and its text
// colour (active and inactive only, so that a disabled control still greys
// its text).
void setControlColors(QWidget *widget, const QColor &background, const QColor &text);

// What a one-line box keeps of a change from before to after, the cursor at
// cursor after it: of the text that the change brought in, the part before its
// first line break (CR, LF, U+2028, U+2029) or NUL; what stood around it stays.
// Pasted "Вася⏎" gives "Вася". The cursor ends after what was kept.
QString keepOneLine(const QString &before, const QString &after, int &cursor);

// Holds a line edit to one line, whatever brings the text in: typing, a paste,
// a drop, an input method, the program. It keeps the edit's text as it last
// let it through, to tell what a change brought in.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &input, int &pos) const override;

private:
    mutable QString m_before;
};

// Gives a line edit a OneLineValidator.
void keepToOneLine(QLineEdit *edit);

// A plain panel: a raised one-pixel bevel on its own colour.
class Panel : public QFrame {
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);
};

// A panel that acts as a button: the caption centred, a click on releasing the
// mouse inside after pressing it there, or on Space or Enter. Tab gives it the
// keyboard focus, a mouse click does not, so clicking it leaves the focus
// where it was.
class PanelButton : public Panel {
    Q_OBJECT

public:
    explicit PanelButton(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // As a click of the mouse.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_caption;
    bool m_pressed = false;
    bool m_spacePressed = false;
};

// A group box in the classic look: an etched frame on the box's own colour,
// the title set into its top line.
class GroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit GroupBox(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A caption on its parent's surface. The width follows the caption: every
// setText (or setCaption) sizes the label to it; the height stays as placed.
class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    // Hides QLabel::setText, so that callers through a Label always resize it.
    void setText(const QString &caption);

    // Sizes the width to the caption as it stands.
    void fitCaption();
};

// A push button of the OK kind: a green check mark left of the caption
// (greyed while disabled), and "OK" until it is given a caption of its own.
class BitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit BitBtn(QWidget *parent = nullptr);
};

// The band along the top edge of the client area that holds the toolbar. It
// keeps to the whole width of its parent when the parent is resized.
class ControlBar : public QFrame {
    Q_OBJECT

public:
    explicit ControlBar(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The gap between two groups of toolbar buttons, with an etched line.
class ToolSeparator : public QWidget {
    Q_OBJECT

public:
    explicit ToolSeparator(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
