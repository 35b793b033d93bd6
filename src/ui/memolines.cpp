#include "ui/memolines.h"
