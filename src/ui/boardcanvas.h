#pragma once

#include "ui/boardtext.h"
#include "ui/widgets.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The main window's client area as a drawing surface. What is drawn goes into
// an image of the area that every repaint shows, so covering, iconising or
// resizing the window loses nothing. Child controls lie above the surface.
//
// Rectangles are left, top, right, bottom with the right column and the bottom
// row excluded, as the board's geometry is given.
//
// The image grows with the widget and never shrinks, so a window made smaller
// and then larger again shows what it showed before. It is kept in device
// pixels, so drawing stays crisp on high-density screens; all coordinates here
// are logical pixels.
//
// A handler draws hundreds of chips, and what it costs must not grow with
// them: the steps of one handler share one painter and one repaint of the
// area they touched, asked for when control is back in the event loop.
class BoardCanvas : public QWidget {
    Q_OBJECT

public:
    explicit BoardCanvas(QWidget *parent = nullptr);
    ~BoardCanvas() override;

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &color) { m_brush = color; }
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &color) { m_pen = color; }
    QFont canvasFont() const { return m_font; }
    void setCanvasFont(const QFont &font) { m_font = font; }

    // One line of text with its top-left corner at (x, y), in clWindowText on
    // character cells filled with the brush colour (advance width by 13).
    // clWindowText is the surface's own window text colour, as for every
    // caption of the window.
    void textOut(int x, int y, const QString &text);
    // How far textOut reaches to the right of x for this text.
    int textWidth(const QString &text) const;
    // Fills the rectangle with the brush colour.
    void fillRect(int left, int top, int right, int bottom);
    // Outlines the rectangle with the pen and fills its inside with the brush.
    void rectangle(int left, int top, int right, int bottom);

    // The logical size the next drawing step draws on; anything beyond it is
    // cut away.
    QSize surfaceSize() const { return m_logicalSize.expandedTo(size()); }

    // The surface as drawn, one image pixel per logical pixel.
    QImage snapshot() const;

    // The texts that stand on the surface, for reading it aloud.
    const BoardText &text() const { return m_text; }

    // The height of a line of text.
    static constexpr int kLineHeight = 13;
    // The window's colour, clGreen: the surface starts in it and the brush
    // returns to it after every chip.
    static inline const QColor kBackground{kBoardGreen};
    QColor textColor() const { return palette().color(QPalette::Active, QPalette::WindowText); }

signals:
    // What can be read on the surface changed; told once control is back in
    // the event loop, with every step of the handler done.
    void textChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Grows the image to the widget's size and follows a change of the
    // density given, keeping what was drawn.
    void ensureSurface(qreal ratio);
    // Readies the surface for one drawing step: the painter on the image, or
    // nullptr when there is nothing to draw on.
    QPainter *beginStep();
    // Runs once control is back in the event loop after drawing.
    void endSteps();
    // Closes the painter, so that the image holds every step and may be read,
    // copied or replaced.
    void endPainter() const;
    // The rectangle cut to the surface, computed without overflow.
    QRect clipped(long long left, long long top, long long right, long long bottom) const;
    // Adds the rectangle to the area the repaint covers.
    void touched(const QRect &rect);
    // Fills the rectangle, already cut to the surface, with the colour.
    void fill(QPainter &painter, const QRect &rect, const QColor &color);

    QImage m_image;             // device pixels; grows with the widget, never shrinks
    mutable QPainter m_painter; // open on m_image from a handler's first step to its end
    QRect m_dirty;              // drawn since control was last in the event loop
    bool m_drawing = false;     // a step ran since control was last in the event loop
    QSize m_logicalSize;
    QColor m_brush;
    QColor m_pen;
    QFont m_font;
    BoardText m_text;
    int m_toldRevision = 0; // of m_text, when textChanged was last emitted
};
