#include "game/strategy.h"
