#include "ui/images.h"
