#pragma once

#include <QProxyStyle>

// The desktop's own style, but for two things. The extension buttons of the
// menu bar and the toolbar: their icon is read from its image files only when
// it is first drawn. The buttons show only when the window is too narrow for
// the items, so as a rule it is never read, and start-up loads no image
// plugins for it. And the focus: the control that has it always shows a mark,
// however the focus came there, not only once a key has moved it; the mark is
// a one-pixel line in black or white, whichever stands out from the ground,
// in place of the desktop's faint one. The menu bar lights its item while the
// keyboard is in it.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT

public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // Makes the style the application's, unless it is already.
    static void install();
};
