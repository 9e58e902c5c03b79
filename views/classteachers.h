#pragma once
#include "adjust.h"
#include "classes.h"

#include <QString>

#include <optional>

// Changing who teaches a class: head teachers, subject teachers and the
// timetable lessons that follow a subject teacher. Every change runs in one
// transaction with its lessons.
namespace views::teachers {

inline const QString kHeadRow = QStringLiteral("班主任");

struct HeadTeacher {
    qint64 id = 0;  // 0 when the class has none
    QString xm;
};
HeadTeacher headTeacher(int nj, int bj);
// Creates the class's head-teacher row or rewrites its name (an empty name
// stays a row without a name).
void setHeadTeacher(const ClassRef& c, const QString& xm);
void removeHeadTeacher(int nj, int bj);

// A subject teacher must be on the roster with that subject; a head teacher
// only needs to be on it (xk empty).
bool onRoster(const QString& xm, const QString& xk = {});

// The subject leaves the class: its assignment row and every lesson of the
// subject in the class, whoever teaches it. Returns the lessons deleted.
int removeSubject(qint64 id, int nj, int bj, const QString& xk);

using scheduling::adjust::Lessons;
// The assignment row gets newXm (empty: no teacher); the old teacher's lessons
// in the class (all subjects) are kept, handed over or deleted. False, with
// nothing changed, when the overlap the clerk was asked on (asked) no longer
// holds: ask again.
bool changeTeacher(qint64 id, int nj, int bj, const QString& oldXm, const QString& newXm, Lessons lessons,
                   const scheduling::adjust::Overlap& asked);

// Questions and messages; line breaks are "\r\n".
QString removeSubjectQuestion(const QString& xk, const QString& xm, const QString& njmc, int bj);
QString removeTeacherQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons);
QString clashQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons,
                      const QString& newXm);
QString noClashQuestion(const QString& oldXm, const QString& newXm);
QString handOverQuestion(const QString& oldXm, const QString& newXm);
QString notOnRosterText();
QString addedWithoutTeacherText();

}  // namespace views::teachers
