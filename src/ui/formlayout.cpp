#include "ui/formlayout.h"
