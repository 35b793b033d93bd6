#include "ui/form1.h"

// Placeholder until these handlers are written.
void TForm1::ToolButton6Click() {}
void TForm1::SvButton4Click() {}
void TForm1::Button4Click() {}
void TForm1::Button5Click() {}
void TForm1::Button6Click() {}
void TForm1::N5Click() {}
void TForm1::N6Click() {}
