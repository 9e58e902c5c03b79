#pragma once
#include "termcalendar.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// A class's or a teacher's timetable in one real week: each weekday column
// holds what is taught on that date, the changes of the date marked (the
// lesson that does not take place struck through, what replaces it in its
// place), days without lessons told.
namespace tdk {

struct DatedWeek {
    std::array<QDate, 5> dates;        // Monday .. Friday
    std::array<QString, 5> dayNotes;   // "国庆节 放假", "上周五的课", "不在本学期"; empty for an ordinary day
    std::array<bool, 5> hasLessons{};  // the date teaches some weekday's timetable
    // By grid slot (weekday column 1..5 and period): index (day - 1) * 9 + period - 1.
    std::array<QString, 45> captions;  // one line a lesson
    std::array<QList<int>, 45> struck; // lines that do not take place
    std::array<QString, 45> tips;      // the changes in words
    std::array<bool, 45> changed{};
    QStringList otherDays;  // weekend days of the week with lessons, which the grid does not show
    int lessons = 0;        // lessons that take place in the five columns
};

// The week of the date without lessons: its dates and their notes.
DatedWeek weekOf(const Calendar& calendar, const QDate& day);
// The tables a dated week is read from besides the timetable's: the term's
// calendar, the absences and the changes of lessons.
const QSet<QString>& datedTables();
// The week of the date. Throws db::Error.
DatedWeek datedClassWeek(const Calendar& calendar, const QDate& day, int nj, int bj);
DatedWeek datedTeacherWeek(const Calendar& calendar, const QDate& day, const QString& xm);

}  // namespace tdk
