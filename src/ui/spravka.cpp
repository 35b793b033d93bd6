#include "ui/spravka.h"
