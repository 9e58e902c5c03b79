#pragma once
#include <QString>

// 选课走班's lists written into their spreadsheet templates. Each returns the
// written file (empty when nothing was written: the clerk has been told why).
// Throw db::Error.
namespace zouban::exports {

// The students per combination of the grade, largest first.
QString combos(int nj);
// Every teaching group of the grade with its students, a printed page a group.
QString rosters(int nj);

}  // namespace zouban::exports
