#pragma once
#include <QList>
#include <QString>
#include <QVariant>

// Moving a grade's timetable and class teachers to another grade at the start
// of a school year: the target's own timetable and teachers go, the source's
// rows take the target's number and name, and the target gets the source's
// class count.
namespace scheduling::migration {

struct GradeItem {
    int nj = 0;
    QString njmc;
};
// Grades that have lessons (the sources) and all grades (the targets).
QList<GradeItem> sources();
QList<GradeItem> targets();

struct Facts {
    bool targetHasLessons = false;
    bool targetHasTeachers = false;
    QVariant sourceClasses;  // bjn, null when the grade has no row
    QVariant targetClasses;
};
Facts facts(int source, int target);

// The description both confirmations show.
QString description(const QString& source, const QString& target, const Facts& f);
QString firstConfirmation(const QString& description);
QString secondConfirmation(const QString& description);
QString doneText(const QString& source, const QString& target);

// The move itself, all or nothing.
void migrate(int source, int target, const QString& targetName, const QVariant& sourceClasses);

}  // namespace scheduling::migration
