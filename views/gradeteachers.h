#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Who teaches what in each grade: one row per grade and subject of its class
// assignments (in subject order), with every teacher of that subject in the
// grade once, in name order.
namespace views {

struct GradeSubject {
    int nj = 0;
    QString njmc;
    QString xk;
    QStringList teachers;
    QString joined() const;  // "张三、李四"
};

// One grade, or every grade.
QList<GradeSubject> gradeTeachers(std::optional<int> nj);

}  // namespace views
