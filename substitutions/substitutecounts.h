#pragma once
#include "termcalendar.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Substitutions counted for pay: per teacher, the lessons taught for others
// and the lessons others taught for them, by kind of absence. Swaps count
// for nobody: both teachers still teach their lessons.
namespace tdk {

struct CountRow {
    QString xm, xk;
    int substituted = 0;       // lessons taught for others (代课)
    int supervised = 0;        // study periods supervised for others (自习)
    QMap<QString, int> away;   // own lessons others took, by kind (countKinds())
    int counted = 0;           // of those, the kinds that count against pay
    int termBalance = 0;       // balance() over the whole term
    int balance() const { return substituted + supervised - counted; }
};
// Every teacher with a figure between the dates (inclusive), in name order.
// Throws db::Error.
QList<CountRow> counts(const Calendar& calendar, const QDate& from, const QDate& to, const QStringList& countedKinds);

// The columns of the counts as listed and exported, and one row's cells.
QStringList countHeadings();
QStringList countCells(const CountRow& r);

// The same figures for one grade's month count: lessons taught for others
// in the grade's classes by teacher, and by teacher and subject ("xm|xk")
// the grade's lessons others taught for them whose kind counts.
struct GradeFigures {
    QHash<QString, int> taught;
    QHash<QString, int> counted;
};
GradeFigures gradeFigures(int nj, const QDate& from, const QDate& to, const QStringList& countedKinds);

}  // namespace tdk
