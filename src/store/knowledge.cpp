#include "store/knowledge.h"
