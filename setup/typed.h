#pragma once
#include <QString>
#include <QVariant>

// Values of the numeric boxes of the set-up screens.
namespace typed {

// True when the text reads as a number.
bool numeric(const QString& text);
// The number in the text, or Null when it holds none (an empty box too).
QVariant numberOrNull(const QString& text);
// The number in the text, or the text itself: a box's content stored as typed.
QVariant asTyped(const QString& text);

}  // namespace typed
