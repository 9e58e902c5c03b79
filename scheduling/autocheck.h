#pragma once
#include "autoschedule.h"

// Inside the automatic completion: what the check and the audit share with
// the rest of it (autocheck.cpp).
namespace autoschedule {

// "【张三】"
inline QString teacherText(const QString& xm) { return QStringLiteral("【") + xm + QStringLiteral("】"); }

// "【高一（3） 班】语文（张三）", "合班【高一 体育：1、2 班】（李四）".
QString eventText(const Input& in, int e);

// A time limit worth trying after a run that ran out of time: twice what it
// had, in whole tens of seconds.
int longerLimit(const Solution& s);

// The most double periods that fit into mask: two consecutive slots each,
// starting where a double may start.
int pairsIn(Mask mask, Mask starts);

}  // namespace autoschedule
