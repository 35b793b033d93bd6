#include "ui/spinedit.h"
