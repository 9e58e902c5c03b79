#pragma once
#include "refusal.h"
#include "termcalendar.h"

#include <QDate>
#include <QList>

#include <optional>
#include <utility>

// The term the calendars cover: its first and last day, the days in it
// without lessons (holidays) and the make-up days that follow another
// weekday's timetable. They are the term's calendar (校历), the one the daily
// changes read too.
namespace termdays {

struct Term {
    QDate first, last;
    QList<QDate> off;  // in order, each once
    // Make-up days (in order) and the weekday (1..5) whose lessons they have.
    QList<std::pair<QDate, int>> makeUp;
    // A two-week school's cycle, and the week a make-up day follows when it
    // is not the week it stands in (twoweek::Odd, Even).
    twoweek::Cycle cycle;
    QHash<QDate, int> makeUpWeek;
    bool operator==(const Term&) const = default;
    // The same as the term's calendar, which tells the week of a date.
    tdk::Calendar calendar() const;
};

// The stored term, or the term around today when none is stored (the first
// term from 1 September to 20 January, the second from 1 March to 10 July)
// without holidays.
Term read(const QDate& today = QDate::currentDate());
// Why the term cannot be used: no first or last day, the last before the
// first, longer than a year, a holiday outside the term.
std::optional<Refusal> check(const Term& t);
// Stores the first and last day and the holidays (checked), in one
// transaction. Make-up days inside the term stay as they are; a holiday
// keeps the reason it was given in the calendar.
void save(const Term& t);

// The name printouts give the term: that of the stored first day, else of
// today ("2026-2027 学年度 上学期").
QString termName(const QDate& today = QDate::currentDate());

}  // namespace termdays
