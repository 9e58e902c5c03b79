#pragma once
#include "refusal.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Grades (tbnianji) and the copies of a grade's number and name in the tables
// that follow it.
namespace grades {

// The seven boxes of the grade screen, as typed.
struct Input {
    QString nj, njmc, bjn, wkbj1, wkbj2, lkbj1, lkbj2;
};

struct Row {
    qint64 id = 0;
    QVariant nj, njmc, bjn, wkbj1, wkbj2, lkbj1, lkbj2;
};

// Tables that hold a grade's number and name beside their own data.
const QStringList& copyTables();

// All grades ordered by number.
QList<Row> all();

// The checks of the boxes, in order; nothing when they pass. The grade name
// is taken without the blanks around it, here and when it is stored.
std::optional<Refusal> check(const Input& in);

// Adds a grade (after check()); refuses a number or name already in use.
std::optional<Refusal> add(const Input& in);

// Rewrites grade id and carries a changed number or name into the copies,
// all or nothing; refuses a number or name of another grade.
std::optional<Refusal> update(qint64 id, const Input& in);

// Deletes the grade's own row only.
void remove(qint64 id);

}  // namespace grades
