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
    std::array<QDate, 7> dates;        // Monday .. Sunday
    std::array<QString, 7> dayNotes;   // "国庆节 放假", "按周五课表上课", "不在本学期"; empty for an ordinary day
    std::array<bool, 7> hasLessons{};  // the date teaches some weekday's timetable
    std::array<int, 7> follows{};      // which (1..5; 0: none)
    // By grid slot (day column 1..7 and period): index (day - 1) * 9 + period - 1.
    // Saturday and Sunday have lessons only as make-up days.
    std::array<QString, 63> captions;  // one line a lesson
    std::array<QList<int>, 63> struck; // lines that do not take place
    std::array<QString, 63> tips;      // the changes in words
    std::array<bool, 63> changed{};
    QStringList otherDays;  // weekend days of the week with lessons: "12月19日（周六）按周一课表上课"
    int lessons = 0;        // lessons that take place in the week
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
