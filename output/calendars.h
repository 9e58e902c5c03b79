#pragma once
#include "ics.h"
#include "termdays.h"

#include <QString>
#include <QStringList>

#include <functional>

// Teachers' and classes' timetables as calendars of the term: every lesson
// an event repeated weekly from the term's first day to its last, at the
// bell times of its period, left out on the days without lessons.
namespace calendars {

// A dated change of a teacher's lessons (from the daily changes): a lesson
// of the timetable that does not take place on a date (Cancelled), or takes
// place at another slot instead (Moved: a swap), or a lesson of someone
// else the teacher gives on a date (Extra: a cover, a supervised study
// period).
struct DatedChange {
    enum What { Cancelled, Moved, Extra };
    What what = Cancelled;
    QDate date;   // the timetable's occurrence (Cancelled, Moved), or when (Extra)
    int jc = 0;   // its slot code
    int nj = 0, bj = 0;  // the class
    QDate toDate;  // Moved: where it goes
    int toJc = 0;
    QString summary;  // Moved, Extra: what the event says; Cancelled: nothing
    QString location, description;
};

// A teacher's: "高一(3) 数学" at the class; with the dated changes as
// exceptions of the weekly events (a lesson cancelled left out with
// EXDATE, one moved as an event with RECURRENCE-ID) and events of their own.
ics::Calendar teacher(const QString& xm, const termdays::Term& t, int jnall, const QList<DatedChange>& changes = {});
// A class's: "数学 张三" in the class.
ics::Calendar forClass(int nj, const QString& njmc, int bj, const termdays::Term& t, int jnall);

// One teacher's calendar as a new .ics file in the output folder; its path,
// or empty with a reason.
QString writeTeacher(const QString& xm, const termdays::Term& t, int jnall, QString* error = nullptr,
                     const QList<DatedChange>& changes = {});
// Every teacher's with lessons (teachers) or every class's (else), a file
// each, in a new folder of the output folder ("教师日历_<date>"), whole or
// not at all; the folder's path, or empty with a reason.
// changes: a teacher's dated changes (none when not given).
using ChangesOf = std::function<QList<DatedChange>(const QString& xm)>;
QString writeAll(bool teachers, const termdays::Term& t, int jnall, QString* error = nullptr, const ChangesOf& changes = {});

}  // namespace calendars
