#include "ui/boardcanvas.h"
