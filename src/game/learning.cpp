#include "game/learning.h"
