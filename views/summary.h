#pragma once
#include "classes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Every class's week in one table: one row per class, one column per slot of
// the week (Monday's periods first), each holding the first lesson placed in
// that slot (a slot holding two lessons shows one of them). In a two-week
// school a slot of alternating lessons holds the first of 单周 and the first
// of 双周, marked ("音乐(单)/美术(双)", "张三(单)/李四(双)"); a summary of one
// week alone holds that week's first lesson, unmarked.
namespace views {

struct SlotLesson {
    QString xk, xm;
    bool isEmpty() const { return xk.isEmpty() && xm.isEmpty(); }
    // The subject, or subject + separator + teacher when names are wanted;
    // empty for a free slot.
    QString text(bool names, const QString& separator) const;
};

struct Summary {
    QList<int> codes;  // the week's slot codes in column order
    QList<ClassRef> classes;
    std::vector<SlotLesson> cells;  // row by row
    const SlotLesson& at(int row, int col) const { return cells[size_t(row) * size_t(codes.size()) + size_t(col)]; }
};

// periods is the number of periods per day (6..9); week: both weeks
// (twoweek::Every) or 单周 or 双周 alone.
Summary summary(const Scope& s, int periods, int week = 0);
// "周一.1节" .. for the slot columns.
QStringList slotHeaders(int periods);

}  // namespace views
