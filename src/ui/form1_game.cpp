/*
 * Gives the game side of TForm1 empty bodies, so that calls to them link and return without
 * changing any state.
 */
#include "ui/form1.h"

// Placeholder until these handlers are written.
void TForm1::ToolButton1Click() {}
void TForm1::Button3Click() {}
void TForm1::StartGame() {}
void TForm1::ConfirmMove() {}
void TForm1::ApplyHumanMove() {}
void TForm1::ComputerMove() {}
void TForm1::P1Click() {}
void TForm1::P2Click() {}
void TForm1::P3Click() {}
void TForm1::chooseRow(int, PanelButton *) {}
void TForm1::BitBtn2Click() {}
