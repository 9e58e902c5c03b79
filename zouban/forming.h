#pragma once
#include "choices.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// 教学班编排: the students of a 走班 grade split into teaching groups (教学班),
// and the groups arranged into parallel blocks (走班时段): all groups of a
// block meet at the same slots, so a student is in at most one group of a
// block. The 选考 groups and the 学考 groups have blocks of their own, since
// their weekly hours differ.
namespace zouban {

enum class Kind { Chosen = 0, Other = 1 };

// What a group teaches: a subject at a level ("选考", "学考", or "选考A" for
// a layer); class > 0 for a group kept within one 行政班 (定二走一).
struct Course {
    QString subject;
    QString level;
    Kind kind = Kind::Chosen;
    int classNo = 0;
    QString name() const { return subject + level; }
    bool operator==(const Course& o) const {
        return subject == o.subject && level == o.level && kind == o.kind && classNo == o.classNo;
    }
};

struct Group {
    Course course;
    int block = 0;     // from 0 within its kind (block 0 of 选考 is 选考A)
    int number = 1;    // from 1 within its course
    QStringList members;  // 学号
    QString teacher;
    QString room;
    bool pinned = false;
    // "物理选考3班"; a group kept within a class names it: "物理选考(3)班".
    QString name() const;
};

// The name of a block as the timetable shows it: "走班A" ... for 选考,
// "学考A" ... for 学考.
QString blockName(Kind kind, int block);

struct Settings {
    Model model = Model::FirstPlusTwo;
    int capacity = 45;       // students a group may hold
    int minSize = 10;        // fewer students than this make a group the report names
    int rooms = 0;           // groups a block may hold (0: no limit)
    int maxBlocks = 4;       // blocks of one kind the week can hold
    bool otherWalks = true;  // the 学考 subjects are taught in groups too
    bool keepTwo = false;    // 定二走一: the class's two most shared subjects stay in the class
    QHash<QString, int> teachers;  // subject -> teachers the grade has for it (missing: no limit)
    int hoursChosen = 5;     // lessons a week of a 选考 block
    int hoursOther = 2;      // of a 学考 block
    unsigned seed = 1;
};

struct Unplaced {
    QString number;
    QString reason;
};

// What one kind of blocks came to.
struct KindReport {
    int blocks = 0;      // blocks used
    int lowerBound = 0;  // no arrangement needs fewer
    QString boundWhy;    // what sets the bound
    int groups = 0;
    int spread = 0;      // largest minus smallest group of a course, at most
    int smallGroups = 0; // groups below the minimum size
};

struct Formed {
    QList<Group> groups;
    KindReport kinds[2];
    QList<Unplaced> unplaced;
    QStringList notes;   // lines that explain the result to the clerk
};

// The courses a student takes in groups of one kind.
QList<Course> coursesOf(const Student& s, const Settings& o, Kind kind);

// Forms the groups and blocks. Pinned groups keep their block and members;
// the others are formed around them.
Formed form(const QList<Student>& students, const Settings& o, const QList<Group>& pinned = {});

// Why the blocks formed do not fit into the week, with the numbers ("需要 4
// 个走班时段，每周只能排下 3 个"); empty when they do. free: the slots of the
// week a class of the grade has beside its other lessons and the fixed ones.
QString weekProblem(const Formed& f, const Settings& o, int free);

// Checks an arrangement: every student in exactly one group of each of her
// courses, never in two groups of one block, no group above the capacity,
// no teacher or room in two groups of a block, no block with more groups than
// rooms. One line per problem; empty when sound.
QStringList audit(const QList<Student>& students, const Settings& o, const QList<Group>& groups);

}  // namespace zouban
