#pragma once
#include "termcalendar.h"
#include "changemodel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Who is where on the dates of a span: each teacher's lessons of the
// timetable on those dates, the changes recorded for them, absences and
// blocked times. The one rule of whether a teacher is free at a period of a
// date lives here.
namespace tdk {

class Occupancy {
public:
    struct Scope {
        QDate from, to;
        // 0: every period; otherwise only the lessons of this period are read.
        int period = 0;
        // Empty: every teacher; otherwise only these teachers' lessons and
        // blocked times are read.
        QStringList teachers;
        // Only the changes that concern these teachers (as the lesson's
        // teacher or the one who takes it over): enough to tell when they
        // are free, not for records().
        bool theirChangesOnly = false;
    };
    // Reads what the scope needs. Throws db::Error.
    static Occupancy load(const Calendar& calendar, const Scope& scope);

    const Calendar& calendar() const { return calendar_; }
    const QList<Record>& records() const { return records_; }
    const QList<Absence>& absences() const { return absences_; }

    // Why the teacher cannot teach at a period of a date, naming the clash
    // ("李四 周三第2节 在 高二(4)班 有课"); empty when free. Records in
    // ignore are left out (those about to be replaced).
    QString busy(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore = {}) const;
    // The same as a yes or no (no text made).
    bool isFree(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore = {}) const;
    // The teacher's periods of a date as bits (1 << period): those they
    // cannot take (busy() not empty), and of those, the ones they teach
    // (their own lessons, swapped in, covering, supervising).
    struct Periods {
        int busy = 0;
        int teaching = 0;
    };
    Periods periods(const QString& xm, const QDate& d, const QSet<qint64>& ignore = {}) const;
    // The teacher's absence at a period of a date, or null.
    const Absence* absenceAt(const QString& xm, const QDate& d, int period) const;

    // The teacher's lessons of the timetable on a date (read periods only).
    QList<Lesson> timetable(const QString& xm, const QDate& d) const;
    // The record that takes a lesson away from its teacher: one on the
    // lesson itself, or the swap whose other lesson it is.
    const Record* changeOf(const Lesson& l, const QSet<qint64>& ignore = {}) const;
    // The lessons the teacher gets by swaps on a date (Record::given()).
    QList<Lesson> swappedIn(const QString& xm, const QDate& d) const;
    // The swap that gives a lesson not of the timetable, or null.
    const Record* swapGiving(const Lesson& l, const QSet<qint64>& ignore = {}) const;

    // Lessons the teacher gives on the date: the own ones and those swapped
    // in, not taken away, and the substitutions and supervised study periods.
    // The first form counts the timetable's lessons read (every period);
    // the second starts from the timetable's count given.
    int lessons(const QString& xm, const QDate& d) const;
    int lessons(const QString& xm, const QDate& d, int timetableLessons) const;
    // Substitutions and supervised study periods the teacher gives that day.
    int substitutions(const QString& xm, const QDate& d) const;

    // The teacher's day, period by period (read periods only).
    struct Item {
        enum What { Teaches, Away, Substitutes, Supervises, SwappedIn, Absent, Blocked };
        int period = 0;
        What what = Teaches;
        QString text;
    };
    QList<Item> day(const QString& xm, const QDate& d) const;

private:
    // What keeps a teacher busy: the absence's kind (text), or the class
    // (text the grade's name, bj) of a lesson or change.
    struct Clash {
        enum What { None, Absent, Lesson, Substitutes, Supervises, SwappedIn, Blocked };
        What what = None;
        QString text;
        int bj = 0;
    };
    Clash clash(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore) const;
    struct Row {
        int jc, nj, bj;
        QString njmc, xk;
        int weeks = twoweek::Every;  // 单周, 双周 or every week
    };
    // Whether the timetable's lesson is taught on the date (its weekday and week).
    bool taught(const Row& r, const QDate& d) const;
    // Indexes into records_ of the changes touching a date.
    const QList<int>& recordsOn(const QDate& d) const;

    Calendar calendar_;
    Scope scope_;
    QHash<QString, QList<Row>> lessons_;           // timetable rows by teacher
    QList<Record> records_;
    QHash<QDate, QList<int>> byDate_;              // records touching a date (either lesson)
    QHash<QDate, int> parity_;                     // the week taught on each date of the span
    QList<Absence> absences_;
    QHash<QString, QList<int>> absencesOf_;
    QHash<QString, QSet<int>> blocked_;            // teacher -> slot codes
};

}  // namespace tdk
