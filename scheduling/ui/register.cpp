#include "registerscreens.h"

void registerSchedulingScreens() {}
