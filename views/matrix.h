#pragma once
#include "classes.h"

#include <QStringList>
#include <QVariant>

#include <vector>

// The class-by-subject matrices: one row per class of a scope, one column per
// subject in subject order. Each is read with one statement per table and
// grouped in memory.
namespace views {

template <class Cell>
struct ClassGrid {
    QStringList subjects;
    QList<ClassRef> classes;
    std::vector<Cell> cells;  // row by row

    const Cell& at(int row, int col) const { return cells[size_t(row) * size_t(subjects.size()) + size_t(col)]; }
    Cell& at(int row, int col) { return cells[size_t(row) * size_t(subjects.size()) + size_t(col)]; }
    int rows() const { return int(classes.size()); }
    int columns() const { return int(subjects.size()); }
};

// Each class's subject teacher (from tbbjjs) and head teacher (from
// tb_banzhuren): the first row of each class and subject; a row without a
// name shows nothing.
struct TeacherMatrix : ClassGrid<QString> {
    QStringList heads;  // by row
};
TeacherMatrix teacherMatrix(const Scope& s);

// Each class's weekly quota of each subject (tbbjxkkeshi.ks as stored; null
// where the class has none).
ClassGrid<QVariant> quotaMatrix(const Scope& s);

// Lessons placed against the quota, in their displayed forms ("_ " for none).
struct Check {
    QString placed;
    QString required;
    bool ok() const { return placed == required; }
    // "4/5否", "5/5", "_ /_ " with the given separator between the numbers.
    QString text(QChar separator) const;
};
// Placed counts every lesson of the class in the subject, whoever teaches it.
ClassGrid<Check> checkMatrix(const Scope& s);
// The same for one class and subject.
Check check(int placed, const QVariant& ks);

}  // namespace views
