#pragma once
#include "breaches.h"
#include "history.h"
#include "lessonrow.h"
#include "week.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Rearranging a timetable by hand (调课): a lesson picked up from a class's
// week is judged against every slot of it (move there, swap with the lesson
// there, possible but breaking a rule, refused), moved or swapped, or taken
// there by a chain of swaps that breaks no rule. The rules are those of the
// audit (breaches.h): a move breaks a rule when it adds a breach.
namespace scheduling::rearrange {

// The lesson picked up: its rows (a combined group's lesson has one in each
// class of the group where its teacher gives it, the picked class's first)
// and what its class and its teacher held then, to see a change meanwhile.
struct Picked {
    QList<Row> rows;
    bool locked = false;
    QList<Row> seen;
    const Row& row() const { return rows.first(); }
    int jc() const { return rows.first().jc; }
};
// The lesson to pick up in a class slot: the one of preferTeacher when it
// has one there, else the first by subject; none in an empty slot or one
// holding only a fixed lesson. Throws db::Error.
std::optional<Picked> pick(int nj, int bj, int jc, const QString& preferTeacher = {});
// Whether the picked lesson, its class's and its teacher's lessons are still
// as they were picked. Throws db::Error.
bool unchanged(const Picked& p);
// Inside a transaction, before a drop at jc is judged: on the server the
// picked lesson's slot and jc, its grade, its teacher, the teachers of its
// class's lessons at jc and whatever the moves also touch (a chain's other
// slots and lessons) stay this transaction's, all taken at once in the one
// order of locks (history.h lockFor). False when another clerk changed the
// class's lessons at jc meanwhile.
struct Move;
bool lockDrop(const Picked& p, int jc, const QList<Move>& also = {});

enum class Colour {
    None,     // the picked lesson's own slot, or a slot beyond the day
    Move,     // green: the lesson can go there
    Swap,     // blue: a swap with the lesson there keeps every rule
    Breaks,   // amber: possible, but it breaks a rule
    Refused,  // red: a fixed lesson, the teacher already in the class then, ...
};

struct Verdict {
    Colour colour = Colour::None;
    QList<Row> partner;      // the lesson there to swap with
    QStringList reasons;     // what it breaks (Breaks), why not (Refused)
    // It breaks a rule only because the teacher teaches another class then:
    // a chain may take it there without breaking one.
    bool chainable = false;
    // What a move or swap that breaks no rule makes worse of the school's
    // norms in the class (a subject twice in a day, a free period inside a
    // day, a subject of three a week on neighbouring days): the tint is
    // lighter and the tooltip says so.
    QStringList norms;
    QString tip;             // what the slot's tooltip says
};

// Judges the slots of the picked lesson's class, on its week read once
// around it (its classes, its teacher, the teachers of its class, the rooms).
class Judge {
public:
    // Throws db::Error.
    explicit Judge(const Picked& p);
    Verdict at(int jc);
    // Every slot of the week (index 0..44 by slot code).
    std::array<Verdict, 45> all();

private:
    Week w_;
    Picked p_;
    QList<int> picked_;  // its lessons in w_
    int cls_ = -1;
    int teacher_ = -1;
};

struct Move {
    Row row;  // as it is, at its slot
    int to = 0;
};
// "高一(3) 语文 周二第3节→周四第1节"
QString moveText(const Move& m);
// The moves that take the picked lesson to jc as judged (the lesson there
// goes to the picked slot in a swap).
QList<Move> movesFor(const Picked& p, int jc, const Verdict& v);

// The shortest chain of moves that takes the picked lesson to jc without
// breaking a rule, the picked lesson's first: the Kempe chain of the two
// slots (every lesson there that shares a class or a teacher with one that
// moves, swapped with it), or one across jc and another slot that takes the
// teacher's other lesson away from jc first. Empty when there is none.
// Locked lessons other than the picked one never move. Throws db::Error.
QList<Move> chain(const Picked& p, int jc);
// The same on a week in memory (every lesson read).
QList<Move> chain(Week& w, const Picked& p, int jc);

bool sameMoves(const QList<Move>& a, const QList<Move>& b);

// What a drop at jc would do, judged on the week as it is read: the verdict,
// the moves of the direct move or swap, and the chain that breaks no rule
// when the direct one breaks a rule only by the teacher's other lesson then.
// The clerk is asked on a plan; the plan is made again under the drop's
// locks, and the moves are written only when it is still the same.
struct DropPlan {
    Verdict v;
    QList<Move> direct;
    QList<Move> chain;
    bool operator==(const DropPlan& o) const;
};
// Throws db::Error.
DropPlan planDrop(const Picked& p, int jc);

// Writes the moves in the caller's transaction, each row checked first to
// be still where it was as it was: false with the reason, nothing written,
// otherwise. Throws db::Error.
bool apply(const QList<Move>& moves, Change* done, QString* why);

// The lesson's lock and its group's rows: lock or unlock them all. Throws db::Error.
void setLocked(const Picked& p, bool on);

}  // namespace scheduling::rearrange
