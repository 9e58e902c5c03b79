#pragma once
#include "autoschedule.h"

// Inside the automatic completion: what the check and the audit share with
// the rest of it (autocheck.cpp).
namespace autoschedule {

inline int popcount(Mask m) { return __builtin_popcountll(m); }
// "【张三】"
inline QString teacherText(const QString& xm) { return QStringLiteral("【") + xm + QStringLiteral("】"); }

// "【高一（3） 班】语文（张三）", "合班【高一 体育：1、2 班】（李四）".
QString eventText(const Input& in, int e);

// Breaches of the school's own rules in the database (double periods,
// combined groups, teachers' daily maxima, rooms, subject meetings), one line
// each, for breaches().
QStringList ruleBreaches(const Scope& scope, const scheduling::combined::Index& groups);

}  // namespace autoschedule
