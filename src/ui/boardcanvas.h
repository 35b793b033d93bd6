#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

// The main window's client area as a drawing surface. What is drawn goes into
// an image of the area that every repaint shows, so covering, iconising or
// resizing the window loses nothing. Child controls lie above the surface.
//
// Rectangles are left, top, right, bottom with the right column and the bottom
// row excluded, as the board's geometry is given.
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
    void textOut(int x, int y, const QString &text);
    // Fills the rectangle with the brush colour.
    void fillRect(int left, int top, int right, int bottom);
    // Outlines the rectangle with the pen and fills its inside with the brush.
    void rectangle(int left, int top, int right, int bottom);

    // The surface as drawn, one image pixel per logical pixel.
    QImage snapshot() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image; // device pixels; grows with the widget, never shrinks
    QColor m_brush;
    QColor m_pen;
    QFont m_font;
};
