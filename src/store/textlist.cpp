#include "store/textlist.h"
