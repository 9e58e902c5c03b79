#include "registerscreens.h"

void registerSetupScreens() {}
