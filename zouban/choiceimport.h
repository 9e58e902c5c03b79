#pragma once
#include "choices.h"
#include "imports.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sheet {
struct Table;
}

// The students' choices from a workbook: 学号, 姓名, 行政班 and the chosen
// subjects (首选 and 再选1/再选2 for 3+1+2, 选科1..选科3 for 3+3, or one
// column 选科组合 holding "物化生"); a subject may carry its layer ("化学A").
// Every problem is listed with its cell; nothing is taken unless the whole
// sheet is sound.
namespace zouban {

struct ChoiceSheet {
    QList<Student> students;
    QStringList problems;  // "C5：……", in the sheet's order
};

// classes: the grade's classes (1..classes); gradeName: the grade's name a
// 行政班 cell may start with ("高一(3)", "高一3班").
ChoiceSheet readChoices(const sheet::Table& t, Model m, int classes, const QString& gradeName);

// The template's header row for the model.
QStringList templateHeaders(Model m);

// A 学号 as typed: full-width digits and letters made half-width, blanks
// around dropped.
QString cleanNumber(const QString& text);


// The template below 录入模板.
inline const QString kChoicesTemplate = QStringLiteral("学生选科录入模板.xlsx");

// Imports the choices of grade nj's students from Sheet1 of a workbook:
// every problem listed in the remark and a message, nothing written; a sound
// sheet replaces the grade's students (after asking when some of those it
// drops are in teaching groups) in one transaction, and the remark shows the
// count per combination.
imports::Outcome importChoices(const QString& path, int nj, const imports::Remark& remark);

}  // namespace zouban
