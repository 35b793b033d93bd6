#pragma once

class TForm1;

// The focus follows the move for a player of the keyboard: once a key has
// pressed a control (Space or Enter on it, or Enter that presses "Брать" from
// the take box), the focus goes to what the move needs next: a chosen row to
// the take box, "Брать" to the move button, the move button to the next
// player's step; a panel's closing button back to the control that opened the
// panel. A click of the mouse moves no focus.
void followMoveByKeys(TForm1 &form);
