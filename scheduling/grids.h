#pragma once
#include "workbench.h"

#include <QString>

#include <array>

// The painting rules of the two week grids. A whole grid is read with one
// statement per table; a single slot is read with the same statements
// narrowed to the slot and composed by the same code, so that redrawing one
// slot after a change shows exactly what a full repaint would show.
namespace scheduling {

// Index 0..44 of a slot code 11..59.
constexpr int slotIndex(int jc) { return (jc / 10 - 1) * 9 + jc % 10 - 1; }

// Background of a teacher-grid slot; blocked times take precedence.
enum class Shade {
    Lesson,          // the chosen class has a lesson here: white
    Free,            // the chosen class has none: light blue (196, 223, 251)
    SubjectBlocked,  // the subject may not be placed here: light cyan (196, 255, 255)
    TeacherBlocked,  // the teacher may not be placed here: light yellow (255, 255, 128)
};
struct Rgb {
    int r, g, b;
};
Rgb rgb(Shade s);

inline const QString kFixedMark = QStringLiteral("\\\\\\");  // three backslashes
inline const QString kBlockedMark = QStringLiteral("///");

// Class grid: the fixed lesson's name, then the subject of each lesson of
// the class, one per line; lessons of 单周 and 双周 on one line marked with
// their week ("音乐(单)/美术(双)"), their teachers in the slot's tip
// ("单周：音乐（张三）").
struct ClassGrid {
    std::array<QString, 45> captions;
    std::array<QString, 45> tips;
    int lessons = 0;  // all of the class's lessons
};
ClassGrid classGrid(int nj, int bj);
QString classSlot(int nj, int bj, int jc);
QString classSlotTip(int nj, int bj, int jc);
// The tip of a class slot with lessons of 单周 or 双周: each of them with its
// teacher ("单周：音乐（张三）").
struct SlotLesson {
    QString xk, xm;
    int parity = 0;
};
QString weekTip(const QList<SlotLesson>& lessons);
int classLessonCount(int nj, int bj);

// Teacher grid: fixed-lesson marker, then "nj.bj" for each of the teacher's
// lessons ("1.2(单)" for one of 单周), the blocked marker when the slot shows
// nothing else.
struct TeacherCell {
    QString caption;
    QString tip;
    Shade shade = Shade::Free;
};
struct TeacherGrid {
    std::array<TeacherCell, 45> cells;
    int lessons = 0;  // all of the teacher's lessons
};
// Uses the class (for the shading), the teacher and the subject of s.
TeacherGrid teacherGrid(const Selection& s);
TeacherCell teacherSlot(const Selection& s, int jc);

// What the grids show over the captions: the breaches of the hard rules
// at each slot's lessons (breaches.h: those of the slot, the teacher's day,
// the double periods, the rooms), as their tooltips, and whether it
// holds a locked lesson, for the class and the teacher of s; and how many
// breaches concern each of them (those beyond the day's periods too).
struct SlotMarks {
    QStringList breaches;
    bool locked = false;
};
struct Sight {
    std::array<SlotMarks, 45> classSlots, teacherSlots;
    int classBreaches = 0, teacherBreaches = 0;
};
Sight sight(const Selection& s);

}  // namespace scheduling
