#include "game/conversions.h"
