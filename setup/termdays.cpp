#include "termdays.h"

#include "term.h"
#include "termcalendar.h"

#include <algorithm>

namespace termdays {

Term read(const QDate& today) {
    Term t;
    const tdk::Calendar c = tdk::Calendar::load();
    if (c.hasTerm()) {
        t.first = c.first();
        t.last = c.last();
        for (const tdk::SpecialDay& s : c.days()) {
            if (s.kind == tdk::SpecialDay::MakeUp) {
                t.makeUp << std::pair{s.date, s.follows};
                if (s.week != twoweek::Every) t.makeUpWeek.insert(s.date, s.week);
            } else if (t.off.isEmpty() || t.off.last() != s.date)
                t.off << s.date;
        }
        t.cycle = c.cycle();
        return t;
    }
    const int y = term::schoolYearStart(today);
    if (term::half(today) == QStringLiteral("上学期")) {
        t.first = QDate(y, 9, 1);
        t.last = QDate(y + 1, 1, 20);
    } else {
        t.first = QDate(y + 1, 3, 1);
        t.last = QDate(y + 1, 7, 10);
    }
    return t;
}

tdk::Calendar Term::calendar() const {
    QList<tdk::SpecialDay> days;
    for (const QDate& d : off) days << tdk::SpecialDay{d, tdk::SpecialDay::NoLessons, 0, {}};
    for (const auto& [d, follows] : makeUp)
        days << tdk::SpecialDay{d, tdk::SpecialDay::MakeUp, follows, {}, makeUpWeek.value(d, twoweek::Every)};
    tdk::Calendar c(first, last, days);
    c.setCycle(cycle);
    return c;
}

std::optional<Refusal> check(const Term& t) {
    const QString title = QStringLiteral("提示");
    if (!t.first.isValid()) return Refusal{QStringLiteral("请录入学期的第一天"), title, QStringLiteral("dt_ksrq")};
    if (!t.last.isValid()) return Refusal{QStringLiteral("请录入学期的最后一天"), title, QStringLiteral("dt_jsrq")};
    if (t.last < t.first)
        return Refusal{QStringLiteral("学期的最后一天不能早于第一天"), title, QStringLiteral("dt_jsrq")};
    if (t.first.daysTo(t.last) > 366)
        return Refusal{QStringLiteral("一个学期不能超过一年"), title, QStringLiteral("dt_jsrq")};
    for (const QDate& d : t.off)
        if (d < t.first || d > t.last)
            return Refusal{QStringLiteral("放假日期 %1 不在学期之内").arg(d.toString(Qt::ISODate)), title,
                           QStringLiteral("lvw_fkrq")};
    return std::nullopt;
}

void save(const Term& t) {
    const tdk::Calendar old = tdk::Calendar::load();
    QList<QDate> off = t.off;
    std::sort(off.begin(), off.end());
    off.erase(std::unique(off.begin(), off.end()), off.end());
    QList<tdk::SpecialDay> days;
    for (const QDate& d : off) {
        tdk::SpecialDay s{d, tdk::SpecialDay::NoLessons, 0, {}};
        for (const tdk::SpecialDay& o : old.days())
            if (o.date == d && o.kind == tdk::SpecialDay::NoLessons) s.note = o.note;
        days << s;
    }
    // A make-up day stays unless it has become a holiday or left the term.
    for (const tdk::SpecialDay& o : old.days())
        if (o.kind == tdk::SpecialDay::MakeUp && o.date >= t.first && o.date <= t.last &&
            !std::binary_search(off.begin(), off.end(), o.date))
            days << o;
    std::sort(days.begin(), days.end(),
              [](const tdk::SpecialDay& a, const tdk::SpecialDay& b) { return a.date < b.date; });
    tdk::saveCalendar(tdk::Calendar(t.first, t.last, days));
}

QString termName(const QDate& today) {
    const tdk::Calendar c = tdk::Calendar::load();
    return term::name(c.hasTerm() ? c.first() : today);
}

}  // namespace termdays
