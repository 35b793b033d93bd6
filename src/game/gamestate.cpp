#include "game/gamestate.h"
