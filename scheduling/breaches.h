#pragma once
#include "week.h"

#include <QList>
#include <QString>
#include <QStringList>

// Breaches of the timetable's hard rules, as records: what kind, which
// classes, which slot, teacher and subject, and the line the audit prints.
// One rule for every place that looks for them: the automatic completion's
// audit, the 冲突检查 list, the red slots of the workbench's grids and the
// workbench's judgement of a move before it is made.
namespace scheduling::breach {

enum class Kind {
    TeacherTwice,    // a teacher in two classes at once (not one lesson of a combined group)
    ClassTwice,      // a class with two lessons at once
    OnFixed,         // a lesson on a school-wide fixed lesson
    TeacherBlocked,  // a lesson in its teacher's blocked slot
    SubjectBlocked,  // a lesson in its subject's blocked slot
    Meeting,         // a lesson of a teacher in a subject meeting the teacher is kept free for
    Beyond,          // a lesson beyond the periods of the day
    OtherTeacher,    // given by another teacher than the class's teacher of the subject
    Quota,           // a class subject whose lessons differ from its quota
    NoQuota,         // lessons of a class subject without a quota
    Doubles,         // a class subject with fewer double periods than asked
    GroupApart,      // a combined group whose classes have their lessons at different times
    DayMax,          // a teacher's day beyond the teacher's maximum
    Room,            // a room holding more classes at once than it can
};
constexpr int kKinds = int(Kind::Room) + 1;
// "教师重课", "班级重课", ...: how a list names the kind.
QString kindText(Kind k);
// The kinds that sit in one slot of a class's or a teacher's week (drawn red in the grids).
bool inSlot(Kind k);

struct Place {
    int nj = 0;
    QString njmc;
    int bj = 0;
    bool operator==(const Place&) const = default;
};
// "高一（3） 班"
QString placeText(const Place& p);

struct Breach {
    Kind kind = Kind::TeacherTwice;
    QList<Place> places;  // the classes concerned, by grade and class (none for a teacher's day)
    int jc = 0;           // the slot (0: none, e.g. a quota)
    int day = 0;          // a teacher's day (DayMax)
    QString xm;           // the teacher concerned (may be empty)
    QString xk;           // the subject concerned (may be empty)
    int count = 0;        // lessons (twice, quota, day, room), double periods found
    int limit = 0;        // quota, double periods asked, the day's maximum, the room's capacity
    QString other;        // the class's own teacher, the fixed lesson, the meeting's subject, the room, the group
    QString detail;       // a combined group's classes and slots apart
    QList<qint64> lessons;  // the rows of tbkebiao concerned
    // Where lessons of 单周 and 双周 make a breach of lessons together (in a
    // slot, a day, a room) in one week only: that week; else Every.
    int week = twoweek::Every;
};
// The line the audit prints for it.
QString text(const Breach& b);
// "教师重课：" and the line, with the classes where the line does not name them.
QString tip(const Breach& b);

// Each rule holds in each week: lessons of 单周 and of 双周 (twoweek.h) meet
// only the lessons of every week and of their own week, and a quota counts
// in half lessons.
//
// Every breach of the hard rules in the timetable of a scope (nj 0: the
// whole school; bj 0: a whole grade), read from the database: slot kinds
// first, then the other teachers, the quotas and the school's own rules.
// Throws db::Error.
QList<Breach> audit(int nj = 0, int bj = 0);
// The same on a week read whole (with assignments).
QList<Breach> audit(const Week& w, int nj = 0, int bj = 0);

// The breaches in a week in memory that concern some of its lessons (by
// index): the slot kinds at their slots, their teachers' days, their class
// subjects' double periods and their rooms. What the week holds around them
// must have been read (Week::Reach: their classes, teachers, rooms).
QList<Breach> around(const Week& w, const QList<int>& lessons);

// Which of after are new against before: not there at all, or worse (more
// lessons in a slot, a day or a room, fewer double periods).
QList<Breach> added(const QList<Breach>& before, const QList<Breach>& after);

}  // namespace scheduling::breach
