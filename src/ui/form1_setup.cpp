/*
 * Defines the set-up controls' handlers with empty bodies, so their addresses link when bound to
 * signals; running one leaves State unchanged.
 */
#include "ui/form1.h"

// Placeholder until these handlers are written.
void TForm1::ToolButton3Click() {}
void TForm1::ToolButton4Click() {}
void TForm1::ToolButton5Click() {}
void TForm1::RadioButton1Click() {}
void TForm1::RadioButton2Click() {}
void TForm1::RadioButton3Click() {}
void TForm1::RadioButton4Click() {}
void TForm1::BitBtn1Click() {}
void TForm1::Button2Click() {}
void TForm1::Button1Click() {}
