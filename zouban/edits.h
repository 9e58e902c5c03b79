#pragma once
#include "forming.h"

#include <QList>
#include <QString>

// The clerk's changes to formed teaching groups, each checked before it is
// taken: empty when done, otherwise why not (the groups unchanged).
namespace zouban {

// Moves a student to another group of the same course in the same block.
QString moveStudent(QList<Group>& groups, int from, int to, const QString& number, const Settings& o);
// Splits a group in two of the same course and block (the second half into
// a new group without teacher and room).
QString splitGroup(QList<Group>& groups, int g, const Settings& o);
// Merges group other into group into (same course, same block, within the capacity).
QString mergeGroups(QList<Group>& groups, int into, int other, const Settings& o);
// Gives a group a teacher and a room; refused when the teacher has another
// group in that block, the room is taken then, or the room is too small.
QString setTeacherAndRoom(QList<Group>& groups, int g, const QString& teacher, const QString& room, int seats);

}  // namespace zouban
