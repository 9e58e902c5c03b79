#pragma once
#include "termcalendar.h"
#include "changemodel.h"
#include "tdkoptions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <memory>

// Who can take a lesson whose teacher is away, best first, each with the
// reason it ranks where it does; and the swaps with another lesson of the
// same class in the same week.
namespace tdk {

class Occupancy;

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
    bool preferred = false;  // on the list of staff asked first
    bool neverAsk = false;   // on the list of staff never asked
    bool onDuty = false;     // on duty at school that weekday
    bool between = false;    // teaches before and after the period that day
    int next = 0;            // the period of their own lesson right before or after (0: none)
    int weekCover = 0;       // lessons covered (代课, 自习) in the lesson's week
    int termCover = 0;       // and in the term
    Options::Cap cap;        // their cap (0: none)
    // One more would pass the cap of the week or of the term.
    bool atCap() const { return (cap.week > 0 && weekCover >= cap.week) || (cap.term > 0 && termCover >= cap.term); }
    // Certainly at school at the period: lessons before and after, or on duty.
    bool atSchool() const { return between || onDuty; }
    // 0 at school and next to an own lesson, 1 at school, 2 next to an own
    // lesson only, 3 neither (maybe not at school at all).
    int presence() const { return (atSchool() ? 0 : 2) + (next ? 0 : 1); }
    QString reason;
};

// Orders candidates by the clerk's choice and writes their reasons: those
// never asked last, before them those at their cap, before them the demoted
// (already substituting that day, the fewest first, or at the day's limit);
// the preferred first of the rest; then the same subject, teaching the
// class, the same grade, being at school (presence()), the fewest
// substitutions this month and the fewest lessons that day (or the counts
// first with Order::WorkloadFirst: substitutions this month, being at
// school, lessons that day, then the fit); the name decides the rest.
// Without reasons: those are left empty (reasonOf() writes one later).
void rank(QList<Candidate>& candidates, const Options& options, bool reasons = true);
// The reason of a ranked candidate.
QString reasonOf(const Candidate& c, const Options& options);

// What ranking the substitutes of some days needs, read once: the roster,
// who teaches which class and subject, the head teachers, everybody's day
// and the lessons each covered in the weeks, months and the term. Lessons
// planned but not stored yet are added with take().
class SubstitutePool {
public:
    // Throws db::Error.
    static SubstitutePool load(const Calendar& calendar, const QDate& from, const QDate& to, const Options& options);
    // Who is free to take the lesson (and not taken by a plan), ranked.
    // Records in ignore are treated as not made.
    QList<Candidate> candidates(const Lesson& lesson, const QSet<qint64>& ignore = {}, bool reasons = true) const;
    // Counts a planned change: the teacher is busy at the period of the
    // date, teaching; cover counts it too.
    void take(const QString& xm, const QDate& d, int period, bool cover);
    // Whether a plan took the teacher at the period of the date.
    bool taken(const QString& xm, const QDate& d, int period) const;
    const Occupancy& occupancy() const;
    const Calendar& calendar() const;

private:
    struct Data;
    std::shared_ptr<Data> d_;
};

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

// The swaps for one lesson on a day's occupancy (see Suggestions::swaps).
// Throws db::Error.
QList<SwapOption> swapsFor(const Calendar& calendar, const Occupancy& day, const Lesson& lesson, const QSet<qint64>& ignore,
                           const QDateTime& now);

// Suggestions for one lesson, made at a time (now: the periods of the day
// begin at their bell times). Records in ignore are treated as not made
// (the lesson's own record, which a choice would replace). Throws db::Error.
Suggestions suggest(const Calendar& calendar, const Lesson& lesson, const Options& options, const QSet<qint64>& ignore = {},
                    const QDateTime& now = QDateTime::currentDateTime());

}  // namespace tdk
