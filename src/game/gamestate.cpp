/*
 * Sets start-up names, mode and turn together, so that turnHuman agrees with VsComputer.
 */
#include "game/gamestate.h"

namespace zufra {

void SetStartupDefaults(TGameState &state)
{
    state.Name1 = kDefaultName1;
    state.Name2 = kDefaultName2;
    state.HumanName = kDefaultHumanName;
    state.VsComputer = true;
    state.Turn = TTurn::turnHuman;
}

} // namespace zufra
