/*
 * Helpers for slot codes (day*10+period): the codes of a school week, their display texts and
 * weekday names. Names are looked up in fixed lists indexed by day−1, and invalid input is guarded
 * before indexing.
 */
#include "slotcode.h"

#include <QStringList>

namespace slot {

QList<int> week(int periods) {
    // Days 1 to 5 with periods 1..periods, so week(6) yields 30 codes: 11..16, 21..26, and so on
    // up to 56.
    QList<int> out;
    for (int d = 1; d <= 5; ++d)
        for (int p = 1; p <= periods; ++p) out << code(d, p);
    return out;
}

namespace {
const QStringList& shortDays() {
    static const QStringList days{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                  QStringLiteral("周四"), QStringLiteral("周五")};
    return days;
}
}  // namespace

QString text(int jc) {
    // The guard keeps the day−1 index inside the five-entry list; 67 comes back as "67".
    if (!valid(jc)) return QString::number(jc);
    return QStringLiteral("%1.%2节").arg(shortDays()[day(jc) - 1]).arg(period(jc));
}

QString name(int jc) {
    if (!valid(jc)) return QStringLiteral("时间代码 %1").arg(jc);
    return QStringLiteral("%1第%2节").arg(shortDays()[day(jc) - 1]).arg(period(jc));
}

QString dayName(int d) {
    static const QStringList days{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                  QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                  QStringLiteral("星期日")};
    return d >= 1 && d <= 7 ? days[d - 1] : QString();
}

// Limited to 1..5. Takes the last character of the long name, e.g. 3 → "星期三" → "周三".
QString shortDayName(int d) { return d >= 1 && d <= 5 ? QStringLiteral("周") + dayName(d).right(1) : QString(); }

}  // namespace slot
