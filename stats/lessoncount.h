#pragma once
#include "termcalendar.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// Lesson counts: for one grade and a period of weeks or dates, every
// teacher's lessons per subject over the period, from the week's timetable
// and the number of weeks in which each half-day of the week took place.
namespace stats {

// The ten half-days in the order of their codes: 11 (Monday morning), 12,
// 21, ... 52 (Friday afternoon).
constexpr std::array<int, 10> kHalfDays{11, 12, 21, 22, 31, 32, 41, 42, 51, 52};

// What the clerk typed, as typed.
struct Input {
    QString xnd, xueqi;   // school year, term
    QString zc1, zc2;     // first and last week
    QString rq1, rq2;     // first and last date
    QString grade;        // the grade picker's text, "nj . njmc" or "选择年级"
    std::array<QString, 10> weeks;  // xq11 .. xq52
    bool byName = false;  // rows ordered by name, else by subject
};

// A date as the clerk may type it (2013-9-1, 2013/9/1, 2013.9.1, 20130901,
// 2013年9月1日: dates::parse); invalid when it is none of them.
QDate parseDate(const QString& text);

struct Refusal {
    QString text;
    QString focus;  // control name
};
// The checks in order; nothing when all pass.
std::optional<Refusal> check(const Input& in);

// The school years offered ("2026-2027 学年度" and the five before it) and
// the year and term preselected for a day.
struct Presets {
    QStringList years;
    int year = 0;         // index into years
    QString term;         // "上学期" or "下学期"
};
Presets presets(const QDate& today);

// A checked input in the form it is stored in.
struct Request {
    QString xnd, xueqi;
    QVariant zc1, zc2;  // whole numbers or null
    QVariant rq1, rq2;  // dates or null
    int nj = 0;
    QString njmc;       // as in the picker (untrimmed)
    std::array<int, 10> weeks{};
    bool byName = false;
    bool byWeeks() const { return !zc1.isNull(); }
};
Request request(const Input& in);

// An earlier computation of the same grade and period (weeks when given,
// else dates), to be replaced after two confirmations.
std::optional<qint64> earlier(const Request& r);
QString replaceQuestion(const Request& r);
QString replaceAgainQuestion();

// The dates of the period: weeks through the term's calendar, else the
// dates typed; nullopt when neither tells them.
std::optional<std::pair<QDate, QDate>> span(const Request& r, const tdk::Calendar& calendar);
// With a term's calendar the half-day counts come from the real days of the
// period (those in the term): each day that has lessons counts for both
// halves of the weekday whose timetable it teaches, so holidays drop out and
// a make-up day counts for the weekday it follows. Nullopt without a
// calendar, or for a period that does not meet its term: the counts typed
// hold then.
std::optional<std::array<int, 10>> calendarWeeks(const Request& r, const tdk::Calendar& calendar);
// The same apart for the weeks of a two-week school: a day counts for 单周
// or 双周 by the week whose timetable it teaches (Calendar::timetableParity;
// every day in odd when the weeks are alike). A lesson of every week counts
// both, one of 单周 or 双周 its own; odd + even is calendarWeeks().
struct WeekCounts {
    std::array<int, 10> odd{}, even{};
    int lessons(int halfDayIndex, int weeks) const;  // weeks: the lesson's twoweek::Parity
};
std::optional<WeekCounts> calendarWeekCounts(const Request& r, const tdk::Calendar& calendar);
// The counts typed, without a calendar to tell the weeks: of n weeks a
// lesson of 单周 counts (n + 1) / 2 (the period starting in 单周), one of
// 双周 n / 2.
WeekCounts typedWeekCounts(const std::array<int, 10>& weeks);

struct Row {
    QString xm, xk;
    qint64 total = 0;  // lessons over the period
    qint64 wk = 0;     // in liberal-arts classes
    qint64 lk = 0;     // in science classes
};
struct Result {
    qint64 headerId = 0;
    QList<Row> rows;
};

// Marks the whole timetable (half-days, streams, subject order), replaces
// the earlier result when given, stores the header and one row per teacher
// and subject of the grade, all in one transaction. The half-day counts are
// the term calendar's when it has them (calendarWeeks()), else those typed;
// the header keeps those used. A grade without lessons stores nothing and
// gives no rows.
Result compute(const Request& r, std::optional<qint64> replace);

// The substitutions of the period beside the rows (the daily changes): the
// lessons each teacher taught for others in the grade's classes, on the
// teacher's row of the roster subject (else the first row), and the lessons
// of a row others taught whose kind counts against pay. A teacher who taught
// for others in the grade without a row of their own gets one after the
// others (with no lessons of the timetable). Weeks become dates through the
// term's calendar; without one (or without dates) the figures are unknown.
struct Substitutions {
    bool known = false;
    QList<Row> rows;                       // the rows given, then the added ones
    QList<std::pair<int, int>> figures;    // per row: taught for others, taken by others (counted)
};
Substitutions substitutions(const Request& r, const QList<Row>& rows);

// The half-day of a slot for a number of periods per day (0 for none).
int halfDay(int jc, int periodsPerDay);

// The workbook's title (row 1, column 1).
QString title(const Request& r, int rows, const QDate& today);
QString doneText(int rows);
inline const QString kNoLessons = QStringLiteral("该年级无排课记录!");

}  // namespace stats
