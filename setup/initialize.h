#pragma once
#include <QList>
#include <QString>

// Clearing data in bulk before a new term: timetables, class teachers,
// blocked times, quotas, head teachers, lesson-count results, the roster, or
// all of it. Grades, subjects, periods per day, fixed lessons, users and the
// unit information are never touched. Every clearing is one transaction: it
// happens whole or not at all.
namespace initialize {

// The tables a grade or class can be chosen from.
enum class Source { Timetable, Teachers, Quotas, HeadTeachers };

struct Grade {
    int nj = 0;
    QString njmc;
};
// The grades that have rows in the table, by number.
QList<Grade> grades(Source source);
// The classes of a grade that have rows in the table, by number.
QList<int> classes(Source source, int nj);

// Whole school.
void clearTimetable();
void clearTeachers();
// One grade.
void clearTimetable(int nj);
void clearTeachers(int nj);
void clearQuotas(int nj);
void clearHeadTeachers(int nj);
// One class.
void clearTimetable(int nj, int bj);
void clearTeachers(int nj, int bj);
void clearSubjectBlocks();
void clearTeacherBlocks();
void clearLessonCounts();
void clearRoster();
// Everything above at once.
void clearAll();

// Lessons of a class in the timetable.
int lessons(int nj, int bj);

}  // namespace initialize
