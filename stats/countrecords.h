#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// Stored lesson counts: the computations and their rows per teacher and
// subject, found by school year, term, grade, computation or teacher.
namespace stats::records {

struct Computation {
    qint64 id = 0;
    QString countdt;  // when it was computed
    QString term;     // school year and term
    QString weeks;    // "1~4"
    QString dates;    // "2013-09-01~2013-09-30"
    QString njmc;
    std::array<QString, 5> days;  // "4 / 4" per weekday
};

struct Record {
    qint64 id = 0, countId = 0;
    QString countdt, term, weeks, njmc, xm, xk, total, wk, lk;
    // The nine cells shown and exported, in order.
    QStringList cells() const { return {countdt, term, weeks, njmc, xm, xk, total, wk, lk}; }
};

// Filter of the three pickers; empty or null parts are not chosen.
struct Filter {
    QString xnd, xueqi;
    QVariant nj;
};

QStringList years();  // newest first
QStringList terms();
QList<Computation> computations(const Filter& f = {});
QList<Record> records(const Filter& f);
QList<Record> recordsOf(qint64 computation);
QList<Record> recordsOfTeacher(const QString& xm);
QList<Record> all();

// Deletes computations with their rows, all or nothing.
void remove(const QList<qint64>& computations);

// Headings of the export's second row.
QStringList headings();

}  // namespace stats::records
