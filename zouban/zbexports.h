#pragma once
#include "pdf.h"

#include <QString>

// 选课走班's lists written into their spreadsheet templates. Each returns the
// written file (empty when nothing was written: the clerk has been told why).
// Throw db::Error.
namespace zouban::exports {

// The students per combination of the grade, largest first.
QString combos(int nj);
// Every teaching group of the grade with its students, a printed page a group.
QString rosters(int nj);

// The same as pages: a group a page (title the group, its block, teacher and
// room; 序号, 学号, 姓名, 行政班).
pdf::Document rosterPages(int nj);
// Written as a PDF file in the output folder (the clerk told where).
QString rosterPdf(int nj);

}  // namespace zouban::exports
