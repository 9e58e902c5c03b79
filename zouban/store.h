#pragma once
#include "forming.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The 走班 grades, their students and teaching groups in the database. Each
// change is one transaction. Throw db::Error.
namespace zouban::store {

// The grade's way of walking; nothing when the grade does not walk.
std::optional<Settings> gradeSettings(int nj);
// Marks the grade as walking with these settings (or changes them).
void saveGradeSettings(int nj, const Settings& o);
QList<int> walkingGrades();
// The grade walks no more: its settings, students, choices and groups go.
void removeGrade(int nj);

QList<Student> students(int nj);
// The students of the grade who are in a teaching group but not in the list
// (they would leave their groups).
QStringList leavingMembers(int nj, const QList<Student>& students);
// Replaces the grade's students and their choices; those no longer in the
// list leave their groups.
void replaceStudents(int nj, const QList<Student>& students);

QList<Group> groups(int nj);
// Replaces the grade's teaching groups and their members.
void saveGroups(int nj, const QList<Group>& groups);

// The slots of the week a class of the grade has for 走班 blocks: the week's
// slots less the school's fixed lessons and the most lessons of the other
// subjects (those not in walking) a class of the grade has.
int freeSlots(int nj, const QStringList& walking);

// Each subject's teachers in the grade (who teach it in one of its classes).
QHash<QString, QStringList> teachersOf(int nj);

}  // namespace zouban::store
