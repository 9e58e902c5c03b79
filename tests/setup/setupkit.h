#pragma once
// Helpers of the set-up screen tests.
#include "uikit.h"

// Slot codes whose cell of the grid cmdgrkb reads "不排课".
QList<int> blockedSlots(QWidget* form);

// Rows of a query, columns joined with "|".
QStringList query(const QString& sql, const QVariantList& args = {});

// Makes the next statement of the given kind on a table fail.
void failOn(const QString& table, const QString& event);
