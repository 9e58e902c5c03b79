#pragma once
#include <QList>
#include <QSet>

// Locked lessons: lessons the clerk wants to stay where they are. Moving one
// on the workbench asks first, and the automatic completion keeps them when
// it clears its scope. A lock belongs to a row of tbkebiao (by its ID, which
// a move keeps); a lock whose row is gone is forgotten.
namespace scheduling::locks {

// The IDs of the locked rows (possibly of rows gone meanwhile).
QSet<qint64> all();
bool locked(qint64 id);
// Locks or unlocks rows, in one transaction. Throws db::Error.
void set(const QList<qint64>& ids, bool on);
// Forgets the locks of rows that are gone. Throws db::Error.
void purge();

}  // namespace scheduling::locks
