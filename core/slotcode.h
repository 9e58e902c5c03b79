#pragma once
#include <QList>
#include <QString>
#include <array>

// Slot code jc = weekday (1 Monday .. 5 Friday) * 10 + period (1..9).
namespace slot {

constexpr int day(int jc) { return jc / 10; }
constexpr int period(int jc) { return jc % 10; }
constexpr int code(int day, int period) { return day * 10 + period; }
constexpr bool valid(int jc) { return day(jc) >= 1 && day(jc) <= 5 && period(jc) >= 1 && period(jc) <= 9; }

// The 45 codes 11..59 in order.
constexpr std::array<int, 45> all() {
    std::array<int, 45> a{};
    int i = 0;
    for (int d = 1; d <= 5; ++d)
        for (int p = 1; p <= 9; ++p) a[i++] = code(d, p);
    return a;
}

// Morning periods for a number of periods per day (6, 7: 4; 8, 9: 5); the
// noon bar sits after the last of them.
constexpr int morningPeriods(int jnall) { return jnall >= 8 ? 5 : 4; }

// The week's codes of a day of that many periods: Monday's first.
QList<int> week(int periods);

// "周三.4节" for 34.
QString text(int jc);
// "周三第4节" for 34, as sentences name a slot ("时间代码 67" for no slot of the week).
QString name(int jc);
// "星期一" .. "星期五" (and "星期六", "星期日" for 6, 7: a make-up day's column).
QString dayName(int day);
// "周一" .. "周五", as a slot's name begins.
QString shortDayName(int day);

}  // namespace slot
