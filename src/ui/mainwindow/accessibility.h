#pragma once

class TForm1;

// Readies the main window for the keyboard alone and for a screen reader: names for
// the controls that have no caption of their own, the chip-count edits named
// by their labels, the take box's number, the board's text and its changes,
// and the focus that follows a move made by keys (keysteps.h). Nothing here
// changes what the window shows to a user of the mouse.
void makeAccessible(TForm1 &form);

// For a control that a handler has just hidden or disabled while it held the
// focus: the focus goes on to the next Tab stop only if the user came to that
// control by a key; otherwise the window itself takes it, so that no control
// the user never chose, and that shows no mark, answers Enter. True when the
// window took it.
bool keepFocusOnWindow(TForm1 &form);
