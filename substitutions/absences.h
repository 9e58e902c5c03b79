#pragma once
#include "termcalendar.h"
#include "changemodel.h"

#include <QList>
#include <QString>

// Absences of teachers: registered, listed, changed and removed. Removing an
// absence, or narrowing it, removes the changes recorded for its lessons
// that it no longer covers.
namespace tdk {

struct AbsenceFilter {
    QDate from, to;   // absences overlapping these dates; null: no bound
    QString teacher;  // name or part of it; empty: everybody
};
// In order of their start, then the teacher.
QList<Absence> absences(const AbsenceFilter& filter);
// The lessons an absence covers: the teacher's lessons of the timetable, and
// those swaps gave her on those days. Throws db::Error.
int lessonsCovered(const Calendar& calendar, const Absence& a);
// The changes that give the teacher lessons of others in the absence's time
// (substitutions, study periods, swaps whose lesson is not covered yet):
// to be arranged again. By date and period. Throws db::Error.
QList<Record> lessonsTaken(const Calendar& calendar, const Absence& a);

// Why the absence cannot be registered (the names and remark cleaned first):
// no teacher or one not on the roster, a kind not offered, periods beyond
// the day, the end before the start, dates outside the term (set the
// calendar first), no day with lessons in it, or an absence of the same
// teacher that it overlaps. Empty when it can. Throws db::Error.
QString checkAbsence(const Calendar& calendar, const Absence& a, int periodsPerDay);

// The changes recorded for an absence's lessons that a changed absence (or
// none, when removed) would no longer cover, with the covers of the lessons
// the swaps among them gave.
QList<Record> recordsLeftOut(qint64 absenceId, const Absence* changed);

// Stores a new absence (id 0) or rewrites one, with the teacher's subject
// from the roster, and removes the records recordsLeftOut() names, in one
// transaction. Returns the absence's id. Throws db::Error.
qint64 saveAbsence(const Absence& a);
// Removes an absence and the changes recorded for it, in one transaction.
void removeAbsence(qint64 absenceId);

}  // namespace tdk
