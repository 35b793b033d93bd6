#pragma once

class TForm1;
class Tobigr;

// Readies a window for the keyboard alone and for a screen reader: names for
// the controls that have no caption of their own, the chip-count edits named
// by their labels, the take box's number, the board's text and its changes.
// Nothing here changes what the window shows.
void makeAccessible(TForm1 &form);
void makeAccessible(Tobigr &help);
