#include "store/cp1251.h"
