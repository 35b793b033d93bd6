#pragma once

#include <QFont>

// The desktop's font often names a family alias ("Sans Serif") that the
// font configuration resolves to an installed face. Qt looks an alias up
// with the platform's fallback search, at every first use of a size; named by
// its face, the same glyphs come without it.

// The font with its family named by the installed face it resolves to; the
// font as it is when it names one already, or when the face is not known.
QFont installedFace(const QFont &font);

// Names the installed face in the application's font, once, before the
// first text box lays out its empty document in it.
void nameDesktopFace();
