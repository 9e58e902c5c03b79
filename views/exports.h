#pragma once
#include "classes.h"

#include <QString>

#include <functional>
#include <optional>

// The views' lists written into their spreadsheet templates. Each returns the
// written file (empty when nothing was written: the user has been told why).
// beforeMessage runs before a failure is shown (to hide a wait notice).
namespace views::exports {

using Hide = std::function<void()>;

// Row 1: 年级, 班级, 班主任, the subjects; then one row per class.
QString classTeachers(const Scope& s, const Hide& beforeMessage = {});
// Row 1: 年级, 班级, the subjects; then one row per class with its quotas.
QString quotas(const Scope& s, const Hide& beforeMessage = {});
// From row 4 (below the template's headings): one row per class, one column
// per slot; names puts the teacher on a second line; of both weeks or of one
// (week: a twoweek::Parity).
QString summary(const Scope& s, int periods, bool names, const Hide& beforeMessage = {}, int week = 0);
// What the summary's files are called, the workbook's and the printed
// pages' alike: "各班课表汇总_高一", of one week "各班课表汇总_高一（单周）".
QString summaryName(const Scope& s, int week = 0);
// Row 1: 年级, 班级, the subjects; then placed\required per class and subject.
QString checks(const Scope& s, const Hide& beforeMessage = {});
// From row 2 (below the template's headings): grade, subject, teachers.
QString gradeTeachers(std::optional<int> nj, const Hide& beforeMessage = {});

}  // namespace views::exports
