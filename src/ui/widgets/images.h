#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <functional>

// The window's pictures, drawn in code.

// The toolbar pictures, 16 x 16 on a transparent ground: 0 a running figure,
// 1 a window with a check mark, 2 a pocket calculator, 3 a pencil on a sheet,
// 4 a page of text.
inline constexpr int kToolbarImageCount = 5;
QPixmap toolbarImage(int index);

// The program's icon, the same picture in the window and in the installed
// icons: a green field with navy chips in rows of one, two and three, stacked
// as a pyramid. Painted at each size on whole pixels.
QImage applicationIconImage(int size);
// The window's icon: that picture at every size asked for, 32 x 32 among
// those offered.
QIcon windowIconImage();

// The check mark of the OK buttons, with a greyed picture for the disabled
// state; drawn when first used, since the OK buttons are hidden at start.
QIcon okGlyph();
QSize okGlyphSize();

// An icon that is made by the function given when it is first used: asked for
// its pictures, its sizes or to paint itself.
QIcon deferredIcon(std::function<QIcon()> make);
