#include "termcalendar.h"

#include "dates.h"
#include "db.h"
#include "names.h"

#include <QSet>

namespace tdk {

Calendar::Calendar(const QDate& first, const QDate& last, const QList<SpecialDay>& days)
    : first_(first), last_(last), days_(days) {}

Calendar Calendar::load() {
    Calendar c;
    QSqlQuery t = db::exec(QStringLiteral("select ksrq, jsrq from tb_tdk_xq order by ID desc limit 1"));
    if (t.next()) {
        c.first_ = QDate::fromString(t.value(0).toString(), Qt::ISODate);
        c.last_ = QDate::fromString(t.value(1).toString(), Qt::ISODate);
    }
    QSqlQuery d = db::exec(QStringLiteral("select rq, lx, xq, bz from tb_tdk_rq order by rq, ID"));
    while (d.next()) {
        SpecialDay s;
        s.date = QDate::fromString(d.value(0).toString(), Qt::ISODate);
        s.kind = d.value(1).toInt() == SpecialDay::MakeUp ? SpecialDay::MakeUp : SpecialDay::NoLessons;
        s.follows = d.value(2).toInt();
        s.note = d.value(3).toString();
        if (s.date.isValid()) c.days_ << s;
    }
    if (db::hasTable(QStringLiteral("tb_tdk_rq_zhou"))) {
        QSqlQuery w = db::exec(QStringLiteral("select rq, dsz from tb_tdk_rq_zhou order by ID"));
        while (w.next()) {
            const QDate day = QDate::fromString(w.value(0).toString(), Qt::ISODate);
            const int week = w.value(1).toInt();
            for (SpecialDay& s : c.days_)
                if (s.date == day && s.kind == SpecialDay::MakeUp && (week == twoweek::Odd || week == twoweek::Even))
                    s.week = week;
        }
    }
    c.setCycle(twoweek::cycle());
    return c;
}

const SpecialDay* Calendar::special(const QDate& d) const {
    for (const SpecialDay& s : days_)
        if (s.date == d) return &s;
    return nullptr;
}

int Calendar::timetableDay(const QDate& d) const {
    if (!inTerm(d)) return 0;
    if (const SpecialDay* s = special(d))
        return s->kind == SpecialDay::MakeUp && s->follows >= 1 && s->follows <= 5 ? s->follows : 0;
    return d.dayOfWeek() <= 5 ? d.dayOfWeek() : 0;
}

QString Calendar::noLessonsText(const QDate& d) const {
    if (!inTerm(d)) return QStringLiteral("不在本学期");
    if (const SpecialDay* s = special(d); s && s->kind == SpecialDay::NoLessons)
        return (s->note.isEmpty() ? QString() : s->note + u' ') + QStringLiteral("放假");
    if (timetableDay(d) == 0) return dates::weekdayName(d);
    return {};
}

int Calendar::week(const QDate& d) const {
    if (!inTerm(d)) return 0;
    return int(monday(1).daysTo(d) / 7) + 1;
}

QDate Calendar::monday(int week) const {
    if (!hasTerm()) return {};
    return first_.addDays(1 - first_.dayOfWeek()).addDays(7 * (week - 1));
}

bool Calendar::hasLessons(int week) const {
    const QDate mon = monday(week);
    for (int i = 0; i < 7; ++i)
        if (timetableDay(mon.addDays(i)) > 0) return true;
    return false;
}

int Calendar::parity(const QDate& d) const {
    if (!cycle_.alternating || !inTerm(d)) return twoweek::Every;
    const int asked = week(d);
    if (const auto it = parities_->constFind(asked); it != parities_->constEnd()) return *it;
    // The 单周 the cycle counts from, as a week of the term (it may lie before the term).
    int start = 1;
    if (cycle_.firstOdd.isValid()) {
        const QDate mon = cycle_.firstOdd.addDays(1 - cycle_.firstOdd.dayOfWeek());
        start = int(monday(1).daysTo(mon) / 7) + 1;  // both are Mondays
    } else if (const QDate day = nextLessonDay(first_); day.isValid()) {
        start = week(day);
    }
    int w = week(d);
    int steps = 0;
    if (!cycle_.pause) {
        steps = w - start;
    } else {
        // A week without lessons takes the parity of the next week that has some.
        const int weeks = week(last_);
        while (w < weeks && !hasLessons(w)) ++w;
        for (int x = std::min(start, w); x < std::max(start, w); ++x)
            if (x < 1 || x > weeks || hasLessons(x)) ++steps;
    }
    const int parity = steps % 2 == 0 ? twoweek::Odd : twoweek::Even;
    parities_->insert(asked, parity);
    return parity;
}

int Calendar::timetableParity(const QDate& d) const {
    const int own = parity(d);
    if (own == twoweek::Every) return own;
    if (const SpecialDay* s = special(d); s && s->kind == SpecialDay::MakeUp && s->week != twoweek::Every) return s->week;
    return own;
}

QDate Calendar::nextLessonDay(const QDate& d) const {
    if (!hasTerm()) return {};
    for (QDate x = std::max(d, first_); x <= last_; x = x.addDays(1))
        if (timetableDay(x) > 0) return x;
    return {};
}

QDate Calendar::parse(const QString& text, const QDate& today) const {
    const QDate plain = dates::parse(text, today.year());
    if (!plain.isValid() || dates::parse(text).isValid() || inTerm(plain)) return plain;
    // Typed without a year: the year that puts it into the term, when one does.
    for (int y : {today.year() + 1, today.year() - 1})
        if (const QDate other = dates::parse(text, y); inTerm(other)) return other;
    return plain;
}

QString Calendar::outsideText(const QDate& d) const {
    if (!hasTerm())
        return QStringLiteral("还没有设置本学期的校历。\r\n请先在“调代课 / 校历设置”中设置学期的第一天和最后一天。");
    return QStringLiteral("%1 不在本学期（%2 至 %3）内。\r\n请先在“调代课 / 校历设置”中设置这个学期的校历。")
        .arg(dates::iso(d), dates::iso(first_), dates::iso(last_));
}

QString timetableDayName(int weekday) {
    static const char16_t* const names[] = {u"周一", u"周二", u"周三", u"周四", u"周五"};
    return weekday >= 1 && weekday <= 5 ? QString::fromUtf16(names[weekday - 1]) : QString();
}

QString timetableDayText(const Calendar& c, const QDate& d) {
    const int follows = c.timetableDay(d);
    // In a two-week school, a make-up day may follow the other week.
    const int week = c.timetableParity(d);
    const bool otherWeek = week != c.parity(d);
    if (follows == 0 || (follows == d.dayOfWeek() && !otherWeek)) return {};
    return QStringLiteral("按") + (otherWeek ? twoweek::name(week) : QString()) + timetableDayName(follows) +
           QStringLiteral("课表上课");
}

QString specialText(const SpecialDay& s) {
    const QString day = dates::dayText(s.date);
    if (s.kind == SpecialDay::MakeUp)
        return day + QStringLiteral("上") + timetableDayName(s.follows) +
               (s.week == twoweek::Every ? QString() : QStringLiteral("（") + twoweek::name(s.week) + QStringLiteral("）")) +
               QStringLiteral("的课") +
               (s.note.isEmpty() ? QString() : QStringLiteral("（") + s.note + QStringLiteral("）"));
    return day + (s.note.isEmpty() ? QString() : s.note + u' ') + QStringLiteral("放假");
}

QString checkCalendar(const Calendar& c) {
    if (!c.first().isValid()) return QStringLiteral("请输入学期的第一天！");
    if (!c.last().isValid()) return QStringLiteral("请输入学期的最后一天！");
    if (c.last() < c.first()) return QStringLiteral("学期的最后一天不能早于第一天！");
    if (c.first().daysTo(c.last()) > 366) return QStringLiteral("一个学期不能超过一年！");
    QSet<QDate> seen;
    for (const SpecialDay& s : c.days()) {
        const QString day = dates::dayText(s.date);
        if (!s.date.isValid()) return QStringLiteral("日期不合法！");
        if (!c.inTerm(s.date)) return day + QStringLiteral("不在本学期内！");
        if (seen.contains(s.date)) return day + QStringLiteral("登记了两次！");
        seen.insert(s.date);
        if (s.kind == SpecialDay::MakeUp && (s.follows < 1 || s.follows > 5))
            return day + QStringLiteral("要上哪一天的课？请选择星期一至星期五！");
        if (s.kind == SpecialDay::MakeUp && s.week != twoweek::Every && s.week != twoweek::Odd && s.week != twoweek::Even)
            return day + QStringLiteral("要上哪一周的课？请选择单周或双周！");
        if (const QString why = names::problem(names::clean(s.note), QStringLiteral("说明"), 20);
            !why.isEmpty() && !names::clean(s.note).isEmpty())
            return day + QStringLiteral("的") + why;
    }
    return {};
}

void saveCalendar(const Calendar& c) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_tdk_xq"));
    db::exec(QStringLiteral("delete from tb_tdk_rq"));
    db::insert(QStringLiteral("tb_tdk_xq"), {{"ksrq", dates::iso(c.first())}, {"jsrq", dates::iso(c.last())}});
    for (const SpecialDay& s : c.days())
        db::insert(QStringLiteral("tb_tdk_rq"),
                   {{"rq", dates::iso(s.date)},
                    {"lx", s.kind},
                    {"xq", s.kind == SpecialDay::MakeUp ? QVariant(s.follows) : QVariant(QMetaType(QMetaType::Int))},
                    {"bz", names::clean(s.note)}});
    db::exec(QStringLiteral("delete from tb_tdk_rq_zhou"));
    for (const SpecialDay& s : c.days())
        if (s.kind == SpecialDay::MakeUp && (s.week == twoweek::Odd || s.week == twoweek::Even))
            db::insert(QStringLiteral("tb_tdk_rq_zhou"), {{"rq", dates::iso(s.date)}, {"dsz", s.week}});
    t.commit();
}

}  // namespace tdk
