#pragma once
#include "breaches.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The clash list (冲突检查): every breach of the hard rules in the whole
// school as the rows of a list (kind, grade, classes, slot, teacher,
// subject, what it is), a grade's and a kind's share of them, their count
// per kind, and the list as a spreadsheet.
namespace scheduling::clashes {

struct Row {
    breach::Breach breach;
    // The list's columns: 类型, 年级, 班级, 时间, 教师, 学科, 说明.
    QStringList cells;
    // Where the workbench opens for it: the first class, the slot.
    int nj = 0, bj = 0;
};
QStringList headings();
Row rowOf(const breach::Breach& b);

// Every breach of the whole school, read now, kind by kind in the order of
// the kinds. Throws db::Error.
QList<Row> read();
// Those of a grade (nj 0: every grade) and a kind (-1: every kind).
QList<Row> filtered(const QList<Row>& all, int nj, int kind);
// "教师重课 3 处，学科禁排 1 处" in the order of the kinds; the counts by kind.
QList<std::pair<breach::Kind, int>> counts(const QList<Row>& rows);
QString countText(const QList<Row>& rows);

// Writes the rows into a spreadsheet from the template and tells the clerk
// where it went; title is the sheet's heading ("冲突检查（全校）"), name the
// file's ("冲突检查_全校"). The file, or empty when nothing was written.
QString exportRows(const QList<Row>& rows, const QString& title, const QString& name,
                   const std::function<void()>& beforeMessage = {});

}  // namespace scheduling::clashes
