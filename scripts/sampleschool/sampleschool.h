#pragma once
// A believable sample school for trying the program and for the benchmarks.
#include <QDate>
#include <QString>

namespace sample {

struct Size {
    int grades = 3;            // the first grade has no streams, the others do
    int classesPerGrade = 12;
    int subjects = 9;          // taken from the usual subject list, in order
    int teachers = 80;
    double timetableFill = 0.5;  // share of each class's quota already placed
    unsigned seed = 20261213;
    // The school's own scheduling rules: 语文 in double periods in the first
    // grade, two of its classes taking a subject together, a room of one
    // class for a subject of the first grade, 数学's subject meeting on
    // Thursday afternoon.
    bool rules = false;
};

Size small();  // 3 grades x 12 classes, 9 subjects, ~80 teachers, half filled
Size large();  // 6 grades x 25 classes, 15 subjects, ~400 teachers, full

// Fills the database open as the shared connection with a school of this
// size (grades, subjects, roster, class teachers, head teachers, quotas that
// fit the week, the timetable, a fixed class meeting, some subject and
// teacher blocked slots, and the scheduling rules when asked). Base data and
// rules already there are replaced. Everything is written in one transaction.
void build(const Size& size);

// The daily changes of the school open as the shared connection: the term
// around today (autumn: September 1 to January 20, with the National Day
// week off; spring: February 20 to July 10) and the given number of
// teachers with lessons away for two days from today (or the next weekday),
// the first of them ill, the others at training. Earlier ones are replaced.
void changes(const QDate& today, int absent = 2);

// A tight school for the automatic completion: one grade of `size`
// classes, `size` teachers and `size` rooms (one class at a time each), and
// a six-period week in which every class, teacher and room is busy in every
// slot (30 lessons each), made around a timetable planted first, so that a
// complete one exists. A subject is a teacher in a room; the quotas and the
// double periods (the share of pairs of periods planted as doubles) are
// those of the planted week. Replaces the school open as the shared
// connection (its timetable is empty), in one transaction.
struct Tight {
    int size = 4;
    int doublesPercent = 0;
    unsigned seed = 1;
    bool placed = false;  // the planted timetable written as the school's (to check it)
};
struct Planted {
    int lessons = 0;  // to place, all of them
    int subjects = 0;
    int doubles = 0;  // double periods asked
};
Planted tight(const Tight& t);

// Makes the school open as the shared connection one of two weeks (单双周):
// 音乐 and 美术 half a lesson each in every class (where they have one), 生物
// and 地理 1.5 in the first two grades (where they have two); of the
// timetable's lessons, 音乐 in 单周 and 美术 in 双周, moved into the 音乐
// slot where its teacher is free there, and one 生物 and one 地理 lesson of
// each class of those grades in 单周. In one transaction.
void alternate();

// For benchmarks: a throw-away program folder (kept until the process ends)
// holding a new database with a school of this size, open as the shared
// connection, its periods per day in gJnall. Returns the database's path.
// With PAIKE_BENCH_SERVER=postgresql://… the school is made in that server
// database instead (everything in it is dropped first); its URL is returned.
QString openTemporary(const Size& size);

// For benchmarks: copies the folders that ship beside the program (xlt,
// 录入模板) from the executable's folder into the open program folder and
// sends finished files to its folder "out".
void shipFiles();

}  // namespace sample
