#pragma once
#include "autosolver.h"
#include "breaches.h"
#include "combined.h"
#include "lessonrow.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <type_traits>
#include <vector>

// Automatic completion of the timetable: what is still missing of the weekly
// quotas of the whole school, a grade or a class is placed under every rule.
// The database is read once at the start (read()), the search runs on the
// arrays (autosolver.h, on any thread), and the result is written at the end
// in one transaction (write()), as the rows the workbench writes. Lessons
// already placed stay where they are.
namespace autoschedule {

// Where to complete the timetable: nj 0 the whole school, bj 0 a whole grade.
struct Scope {
    int nj = 0;
    QString njmc;
    int bj = 0;
};
// A value as the text a message shows. Messages fill all their places in
// one arg() call, so a name holding "%1" is shown as it stands.
template <class T>
QString asText(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) return QString::number(v);
    else return QString(v);
}

// Locked lessons in a scope (they stay when it is cleared).
int lockedIn(const Scope& s);
// "全校", "【高一 年级】", "【高一（3） 班】".
QString scopeText(const Scope& s);
// "【高一（3） 班】"
QString classText(const QString& njmc, int bj);

// The rules as the clerk sets them (table tb_set_zdpk_gz; whether gaps are a
// hard rule is kept with the school's settings, schoolrules.h).
struct RuleSetting {
    bool on = true;
    int weight = 1;
    bool hard = false;  // only the rule of no gaps inside a class's day can be hard
    bool operator==(const RuleSetting&) const = default;
};
using Settings = std::array<RuleSetting, kRules>;
constexpr int kMaxWeight = 100;
Settings defaultSettings();
// The stored settings; a rule without a row (or a database that cannot have
// the table yet) keeps its default.
Settings loadSettings();
// Stores all of them in one transaction. Throws db::Error.
void saveSettings(const Settings& s);
// The weights of the soft rules (0 for a rule that is off or hard).
Weights weightsOf(const Settings& s);
// The search's options for the settings: weights and whether gaps are hard.
Options optionsOf(const Settings& s);
// The rule as the screen names it.
QString ruleText(Rule r);

// A row of tbkebiao.
using Row = scheduling::Row;

// Everything the search needs, read at once.
struct Input {
    Scope scope;
    bool clearFirst = false;
    int periods = 8;
    Model model;

    struct Class {
        int nj = 0;
        QString njmc;
        int bj = 0;
        Mask free = 0;     // slots of the week without a fixed lesson or a lesson that stays
        int staying = 0;   // lessons that stay in the class
        // The same in 单周 and in 双周 (a lesson that stays in one week only
        // leaves the slot free in the other): free is both.
        std::array<Mask, 2> weekFree{};
    };
    std::vector<Class> classes;  // the scope's classes, model.classes of them
    struct Teacher {
        QString xm;
        Mask free = 0;     // slots without a fixed lesson, a lesson that stays, a block or a subject meeting
        int maxDaily = 0;
        std::array<Mask, 2> weekFree{};  // the same in 单周 and in 双周
    };
    std::vector<Teacher> teachers;  // the teachers of the scope's class subjects
    // Per class subject (model.events): the subject as the class teachers'
    // list names it, and the combined group it is the lesson of (-1: none).
    std::vector<QString> subjects;
    std::vector<int> eventGroup;
    std::vector<int> doublesWanted;  // double periods a week the rules ask of it
    // Per event: its lessons when they are half lessons (单双周). Lone: each
    // is one class subject's half lesson (first), taught in 单周 or 双周 as
    // the slot is free, the other week of the slot left free. Pair: two half
    // lessons at one slot, first in one week and second in the other: two
    // subjects of one class (each with its teacher, Event::teacher2), or
    // one teacher's subject in two classes. Every: lessons of every week.
    struct Half {
        std::vector<int> classes;
        QString xk;
        int teacher = -1;
    };
    struct Alternate {
        enum Kind { Every, Lone, Pair } kind = Every;
        Half first, second;
    };
    std::vector<Alternate> alternate;
    QList<scheduling::combined::Group> groups;
    std::vector<QString> roomNames;  // per model room
    int fixedSlots = 0;  // slots of the week holding a fixed lesson

    // Lessons that stay and already clash: one teacher, one slot, two or
    // more rows (a combined group's lesson is none).
    struct Clash {
        QString xm;
        int jc = 0;
        QStringList classes;  // "【高一（1） 班】"
    };
    QList<Clash> clashes;
    // Lessons that stay beyond the periods of the day (the periods were
    // lowered after they were placed): they count for their class subject.
    QList<Row> beyond;
    // What the clerk should know about the combined groups as they stand
    // (classes with different teachers or quotas, lessons placed apart).
    QStringList groupNotes;

    QList<Row> cleared;        // rows the clearing removes
    int lockedKept = 0;        // locked lessons of the scope that stay although it is cleared
    // The scope's lessons and its teachers' lessons elsewhere, as read:
    // write() refuses when they differ.
    QByteArray watched;
    QSet<QString> watchedTeachers;  // their names as the database compares them
};
// Reads the school for a scope. clearFirst: the scope's lessons count as
// gone (write() deletes them), except the locked ones, which stay like
// lessons outside the scope. Throws db::Error.
Input read(const Scope& scope, bool clearFirst);

// The check before the search: every reason why the missing lessons cannot
// all be placed, in plain words with the numbers (blocking), and what is
// worth knowing although nothing stays unplaced because of it (notices).
struct Problem {
    enum Kind {
        ClassFull,     // a class's lessons exceed the slots where one of its teachers can come
        TeacherFull,   // a teacher's lessons exceed the slots where the teacher and a class are free
        SubjectSlots,  // a class subject's lessons exceed the slots left to it
        DoubleSlots,   // no room for its double periods (two free periods in a row)
        RoomFull,      // a room's lessons exceed what it holds over the week
        NoTeacher,     // a class subject without a teacher
        // Notices:
        SubjectDays,   // the first soft rule cannot be kept: a subject twice in a day somewhere
        Gap,           // a gap inside a class's day cannot be avoided
        Clash,         // lessons placed already clash
        Beyond,        // lessons that stay beyond the periods of the day
        Group,         // a combined group that cannot be kept as declared
    } kind;
    int cls = -1, teacher = -1, event = -1, room = -1;
    std::vector<int> events;  // the class subjects whose lessons may stay unplaced because of it
    QString text;
    // Lessons will stay unplaced because of it (the others only tell).
    bool blocking() const { return kind <= NoTeacher; }
};
QList<Problem> check(const Input& in, const Settings& settings);

// Lessons to place, lessons a class subject without a teacher leaves out included.
int needed(const Input& in);

// The rule of no free period inside a class's day and the half lessons: the
// search counts a slot taken in one week only as taken (its class has a
// lesson there), so the other week of a lone half lesson's slot is a free
// period of that week, inside the day unless the slot is the day's last.
// After the search, each lone half that is not the last lesson of its class's
// day swaps with that last lesson (one of every week of the same class, not
// of a double period) where both may go and their teachers and rooms are
// free: the free period of the other week moves to the day's end. Changes
// the slots of s only.
void settleHalves(const Input& in, Solution& s);

// A placed lesson as written: the row and its week (twoweek::Parity).
struct Written {
    Row row;
    int week = 0;
};
// The rows a solution writes, in order: a pair's two half lessons each with
// its week (the first in 单周 when both fit so), a lone half lesson in 单周
// when the slot is free in both weeks.
QList<Written> written(const Input& in, const Solution& s);
// What the run's report says of the half lessons: how many were paired and
// which classes have a slot taken in one week only (the other week free).
// Empty without half lessons.
QStringList halfNotes(const Input& in, const Solution& s);

// "【高一（3） 班】语文（张三）：2 节未排。原因：……", one line per class
// subject that keeps lessons unplaced; the reason is the first blocking
// problem that concerns it.
QStringList unplaced(const Input& in, const Solution& s, const QList<Problem>& problems);

// The summary after a run: lessons placed and unplaced, the quality figures.
QString summary(const Input& in, const Solution& s, const Quality& q, const Settings& settings,
                const QStringList& unplacedLines);

// Breaches of the hard rules in the timetable of a scope, found in the
// database itself (independently of the search), as records
// (scheduling/breaches.h): a teacher or a class twice in one slot (a combined
// group's lesson is none), a lesson on a fixed lesson, in a blocked slot, in
// its subject's meeting or outside the periods of the day, by another
// teacher than the class's, a class subject whose lessons differ from its
// quota or that lacks its double periods, a combined group whose classes
// have their lessons apart, a teacher's day beyond the maximum and a room
// holding more classes than it can. Lessons placed by hand count as well.
// Throws db::Error.
QList<scheduling::breach::Breach> breaches(const Scope& scope);
// The same, one line each, as the audit prints them.
QStringList breachLines(const Scope& scope);

// What a run wrote, to undo it.
struct Run {
    QString database;  // the file it was written to
    Scope scope;
    QList<Row> inserted;
    QList<Row> cleared;
    bool empty() const { return inserted.isEmpty() && cleared.isEmpty(); }
};
// Writes the placed lessons, after the clearing when asked (the locked
// lessons stay), in one
// transaction. False with the reason, writing nothing, when the timetable
// changed since it was read. Throws db::Error (nothing written then either).
bool write(const Input& in, const Solution& s, Run* run, QString* why);

// The last run of this program session (empty when there is none to undo).
Run& lastRun();
// Empty when the run can be undone: its rows are all still there as they
// were written, and the rows it cleared can come back without a clash.
// Otherwise why not.
QString undoRefusal(const Run& run);
// Removes the run's rows and puts the cleared ones back, in one transaction;
// the run is emptied. False with the reason when it cannot be undone.
// Throws db::Error.
bool undo(Run& run, QString* why);

}  // namespace autoschedule
