#pragma once
// Helpers of the set-up screen tests.
#include "testkit.h"
#include "uikit.h"

// Slot codes whose cell of the grid cmdgrkb reads "不排课".
QList<int> blockedSlots(QWidget* form);

// Types as the user does: Latin keys one by one, anything else as an input
// method commits it.
void typeInto(QWidget* w, const QString& text);
// Pastes text into a box with Ctrl+V, as text copied from elsewhere arrives
// (with whatever invisible characters it carries).
void pasteInto(QWidget* w, const QString& text);
