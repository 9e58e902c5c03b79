#pragma once
#include "grids.h"
#include "matrix.h"

#include <QList>
#include <QString>

#include <array>

// What the look-up screens show of one class or one teacher.
namespace views {

// A class's week: each slot lists the subjects of its lessons, one a line.
struct ClassWeek {
    std::array<QString, 45> captions;  // by scheduling::slotIndex
    int lessons = 0;
};
ClassWeek classWeek(int nj, int bj);

// A teacher's week beside a class: "nj.bj" of each of the teacher's lessons,
// one a line; white where the class has a lesson and light blue where it is
// free; the subject's blocked slots light cyan and marked "///" where the
// teacher has no lesson.
struct TeacherWeek {
    std::array<QString, 45> captions;
    std::array<scheduling::Shade, 45> shades{};
    int lessons = 0;  // all of the teacher's lessons
};
TeacherWeek teacherWeek(int nj, int bj, const QString& xm, const QString& xk);

// A class's subject teachers by subject name, with the lessons placed in the
// subject (whoever teaches them) against its quota.
struct SubjectTeacher {
    qint64 id = 0;
    int nj = 0;
    QString njmc;
    int bj = 0;
    QString xk, xm;
    Check check;
};
QList<SubjectTeacher> subjectTeachers(int nj, int bj);

// A class's quotas in subject order, each with the subject's teacher and the
// lessons placed in it.
struct QuotaCheck {
    qint64 id = 0;
    QString xk, xm;
    QString ks;  // as stored
    Check check;
};
QList<QuotaCheck> quotaChecks(int nj, int bj);

}  // namespace views
