#pragma once
#include "twoweek.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The term's calendar: its first and last day, days without lessons
// (holidays, exams) and make-up days that follow another weekday's
// timetable (调休). Every dated part of the daily changes asks it which
// week a date falls in and whose timetable is taught that day.
namespace tdk {

// A day out of the ordinary.
struct SpecialDay {
    enum Kind { NoLessons = 1, MakeUp = 2 };
    QDate date;
    int kind = NoLessons;
    int follows = 0;  // MakeUp: the weekday (1..5) whose timetable is taught
    QString note;     // the reason: "国庆节", "期中考试"
    // MakeUp in a two-week school: the week whose timetable is taught
    // (twoweek::Odd, Even); Every: the week the day stands in.
    int week = twoweek::Every;
};

class Calendar {
public:
    Calendar() = default;
    Calendar(const QDate& first, const QDate& last, const QList<SpecialDay>& days = {});
    // The stored calendar (no term when none is set) with the school's
    // cycle. Throws db::Error.
    static Calendar load();

    bool hasTerm() const { return first_.isValid() && last_.isValid(); }
    QDate first() const { return first_; }
    QDate last() const { return last_; }
    const QList<SpecialDay>& days() const { return days_; }
    bool inTerm(const QDate& d) const { return hasTerm() && d >= first_ && d <= last_; }

    // The weekday (1 Monday .. 5 Friday) whose timetable is taught on a
    // date; 0 when it has no lessons (outside the term, a weekend, a day
    // without lessons).
    int timetableDay(const QDate& d) const;
    // Why a date has no lessons ("周六", "国庆节 放假", "不在本学期"); empty
    // when it has.
    QString noLessonsText(const QDate& d) const;
    // The week of the term (1 from the Monday of the first day's week); 0
    // outside the term.
    int week(const QDate& d) const;
    QDate monday(int week) const;

    // The two-week cycle (every week alike unless set).
    const twoweek::Cycle& cycle() const { return cycle_; }
    void setCycle(const twoweek::Cycle& c) {
        cycle_ = c;
        parities_ = std::make_shared<QHash<int, int>>();
    }
    // The week of the cycle a date stands in: twoweek::Odd (单周) or Even
    // (双周); Every in a school whose weeks are alike, outside the term. The
    // 单周 are the week of the cycle's day (by default the term's first week
    // with lessons) and every second week from there; with the cycle paused
    // in holidays, a week without lessons does not count (the cycle takes up
    // again after it), and such a week itself has the parity of the next week.
    int parity(const QDate& d) const;
    // The week whose timetable is taught on a date: that of the week it
    // stands in, or the one a make-up day follows.
    int timetableParity(const QDate& d) const;
    // Whether a lesson of the timetable at slot jc, taught in weeks (a
    // twoweek::Parity), is taught on a date: the date teaches the slot's
    // weekday and the lesson's week. The one rule every dated part asks.
    bool teaches(const QDate& d, int jc, int weeks) const {
        return timetableDay(d) == jc / 10 && twoweek::meet(weeks, timetableParity(d));
    }
    // The first day from d on (d itself included) that has lessons; null
    // when the term has none left.
    QDate nextLessonDay(const QDate& d) const;

    // A date as the clerk types it (dates::parse); one without a year takes
    // the year that puts it into the term, else today's year.
    QDate parse(const QString& text, const QDate& today) const;

    // What to tell when a date lies outside the term (or no term is set):
    // set the calendar first.
    QString outsideText(const QDate& d) const;

private:
    const SpecialDay* special(const QDate& d) const;

    bool hasLessons(int week) const;

    QDate first_, last_;
    QList<SpecialDay> days_;
    twoweek::Cycle cycle_;
    // The parity of each week of the term as it is asked for (the same for
    // the copies of a calendar, whose days and cycle are the same).
    std::shared_ptr<QHash<int, int>> parities_ = std::make_shared<QHash<int, int>>();
};

// "10月1日（周四）国庆节 放假", "10月11日（周六）上周五的课".
QString specialText(const SpecialDay& s);
// The weekday names of the timetable: "周一" .. "周五".
QString timetableDayName(int weekday);
// What a day teaches when it is not its own weekday's timetable (a make-up
// day): "按周一课表上课", "按单周周一课表上课" when it follows the other week
// of a two-week school; empty when it is (or has no lessons).
QString timetableDayText(const Calendar& c, const QDate& d);

// Why the calendar cannot be stored (first and last day, the days out of the
// ordinary inside the term, each date once, a make-up day's weekday and
// week, their reasons); empty when it can. The reasons are cleaned first.
QString checkCalendar(const Calendar& c);
// Replaces the stored calendar (the cycle is kept apart: twoweek::saveCycle),
// in one transaction. Throws db::Error.
void saveCalendar(const Calendar& c);

}  // namespace tdk
