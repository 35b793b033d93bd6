#include "ui/form1.h"

// Placeholder until these handlers are written.
void TForm1::PaintRows(bool) {}
void TForm1::ClearBoard() {}
