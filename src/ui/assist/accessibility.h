#pragma once

class TForm1;

// Readies the main window for the keyboard alone and for a screen reader: names for
// the controls that have no caption of their own, the chip-count edits named
// by their labels, the take box's number, the board's text and its changes,
// what each handler made appear, said once it is done, and the focus that
// follows a move made by keys (keysteps.h). Nothing here changes what the
// window shows to a user of the mouse.
void makeAccessible(TForm1 &form);

// Lets Qt build the program's own accessible interfaces. Qt keeps the first
// interface made for a widget, and Qt 6.8 makes one as soon as a widget
// changes: this comes before the main window is built. Safe to call more
// than once.
void installAccessibleInterfaces();
