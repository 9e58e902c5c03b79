#pragma once
#include "ics.h"
#include "termdays.h"

#include <QString>
#include <QStringList>

// Teachers' and classes' timetables as calendars of the term: every lesson
// an event repeated weekly from the term's first day to its last, at the
// bell times of its period, left out on the days without lessons.
namespace calendars {

// A teacher's: "高一(3) 数学" at the class.
ics::Calendar teacher(const QString& xm, const termdays::Term& t, int jnall);
// A class's: "数学 张三" in the class.
ics::Calendar forClass(int nj, const QString& njmc, int bj, const termdays::Term& t, int jnall);

// One teacher's calendar as a new .ics file in the output folder; its path,
// or empty with a reason.
QString writeTeacher(const QString& xm, const termdays::Term& t, int jnall, QString* error = nullptr);
// Every teacher's with lessons (teachers) or every class's (else), a file
// each, in a new folder of the output folder ("教师日历_<date>"), whole or
// not at all; the folder's path, or empty with a reason.
QString writeAll(bool teachers, const termdays::Term& t, int jnall, QString* error = nullptr);

}  // namespace calendars
