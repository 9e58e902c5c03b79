#pragma once
#include <QDate>
#include <QString>

// School years and terms: a school year starts in September; its first term
// (上学期) runs from September to February, the second (下学期) from March to
// August.
namespace term {

// The year the school year of a day starts in (2026 for 2027-01-10).
int schoolYearStart(const QDate& day);
// "2026-2027 学年度"
QString schoolYear(int start);
// "上学期" or "下学期"
QString half(const QDate& day);
// What printouts name the term of a day by: "2026-2027 学年度 上学期".
QString name(const QDate& day);

}  // namespace term
