#include "game/turncycle.h"
