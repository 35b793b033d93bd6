#pragma once

#include "ui/boardmodel.h"
#include "ui/widgets.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The main window's client area as a drawing surface. What is drawn goes into
// the board's model, which every repaint shows, so covering, iconising or
// resizing the window loses nothing, and which a screen reader reads. Child
// controls lie above the surface.
//
// Rectangles are left, top, right, bottom with the right column and the bottom
// row excluded, as the board's geometry is given.
//
// The surface grows with the widget and never shrinks, so a window made
// smaller and then larger again shows what it showed before. The repaint
// draws at the screen's own density; all coordinates here are logical pixels.
//
// A handler draws hundreds of chips: the steps of one handler share one
// repaint of the area they touched, asked for when control is back in the
// event loop.
class BoardCanvas : public QWidget {
    Q_OBJECT

public:
    explicit BoardCanvas(QWidget *parent = nullptr);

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
    // The row whose button stands chosen, 1 to 3, or 0.
    void setChosenRow(int row);

    // The logical size the next drawing step draws on; anything beyond it is
    // cut away.
    QSize surfaceSize() const { return m_logicalSize.expandedTo(size()); }

    // The surface as drawn, one image pixel per logical pixel.
    QImage snapshot() const;

    // What the board shows, for painting and for reading it aloud.
    const BoardModel &model() const { return m_model; }

    // The height of a line of text.
    static constexpr int kLineHeight = 13;
    // The window's colour, clGreen: the surface starts in it and the brush
    // returns to it after every chip.
    static inline const QColor kBackground{kBoardGreen};
    QColor textColor() const { return palette().color(QPalette::Active, QPalette::WindowText); }

signals:
    // What can be read on the board, its texts or the chosen row, changed;
    // told once control is back in the event loop, with every step of the
    // handler done.
    void changed(const BoardModel::Reading &before, const BoardModel::Reading &now);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Readies the surface for one drawing step; false when there is nothing
    // to draw on.
    bool beginStep();
    // Runs once control is back in the event loop after drawing.
    void endSteps();
    // The rectangle cut to the surface, computed without overflow.
    QRect clipped(long long left, long long top, long long right, long long bottom) const;
    // Adds the rectangle to the area the repaint covers.
    void touched(const QRect &rect);

    BoardModel m_model{kBackground};
    QRect m_dirty;          // drawn since control was last in the event loop
    bool m_drawing = false; // a step ran since control was last in the event loop
    QSize m_logicalSize;
    QColor m_brush;
    QColor m_pen;
    QFont m_font;
    BoardModel::Reading m_told; // when changed was last emitted
    int m_toldRevision = 0;     // of m_model, then
};
