#pragma once
#include "termcalendar.h"
#include "changemodel.h"
#include "tdkoptions.h"

#include <QDateTime>
#include <QList>
#include <QSet>

// Who can take a lesson whose teacher is away, best first, each with the
// reason it ranks where it does; and the swaps with another lesson of the
// same class in the same week.
namespace tdk {

struct Candidate {
    QString xm, xk;  // the teacher and the roster's subject
    bool sameSubject = false;   // the roster's subject is the lesson's, or teaches it in the grade
    bool headTeacher = false;   // the class's head teacher
    bool teachesClass = false;  // teaches the class (or is its head teacher)
    bool sameGrade = false;     // teaches in the class's grade
    int monthSubstitutions = 0;  // substitutions and supervised study periods this month
    int dayLessons = 0;          // lessons that day, substitutions included
    int daySubstitutions = 0;    // substitutions and study periods that day
    bool overLimit = false;      // dayLessons reaches the day's limit: one more would pass it
    bool demoted() const { return daySubstitutions > 0 || overLimit; }
    QString reason;
};

// Orders candidates by the clerk's choice and writes their reasons: the
// demoted (already substituting that day, or at the day's limit) after the
// others; then the same subject, teaching the class, the same grade, the
// fewest substitutions this month and the fewest lessons that day (or the
// two counts first with Order::WorkloadFirst); the name decides the rest.
void rank(QList<Candidate>& candidates, const Options& options);

struct SwapOption {
    Lesson other;  // the lesson the absent one changes places with
    QString text;  // "与 12月17日（周四）第2节 数学（李四）对调"
};

struct Suggestions {
    QList<Candidate> teachers;  // free at the lesson's period, ranked
    // Same class, same week, both teachers free where they go; lessons not
    // yet begun from the lesson's date on, the nearest first.
    QList<SwapOption> swaps;
};

// Suggestions for one lesson, made at a time (now: the periods of the day
// begin at their bell times). Records in ignore are treated as not made
// (the lesson's own record, which a choice would replace). Throws db::Error.
Suggestions suggest(const Calendar& calendar, const Lesson& lesson, const Options& options, const QSet<qint64>& ignore = {},
                    const QDateTime& now = QDateTime::currentDateTime());

}  // namespace tdk
