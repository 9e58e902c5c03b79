#pragma once
// Helpers of the set-up screen tests.
#include "testkit.h"
#include "uikit.h"

// Slot codes whose cell of the grid cmdgrkb reads "不排课".
QList<int> blockedSlots(QWidget* form);
