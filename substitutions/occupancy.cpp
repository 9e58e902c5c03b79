#include "occupancy.h"

#include "appcontext.h"
#include "dates.h"
#include "db.h"

namespace tdk {

namespace {

// "?,?,?" for n values.
QString marks(qsizetype n) {
    QStringList m(n, QStringLiteral("?"));
    return m.join(u',');
}

}  // namespace

Occupancy Occupancy::load(const Calendar& calendar, const Scope& scope) {
    Occupancy o;
    o.calendar_ = calendar;
    o.scope_ = scope;
    // The slot codes of the weekdays taught on the span's dates.
    QSet<int> weekdays;
    for (QDate d = scope.from; d.isValid() && d <= scope.to; d = d.addDays(1))
        if (const int w = calendar.timetableDay(d)) weekdays.insert(w);
    QVariantList codes;
    for (int w : weekdays)
        for (int p = 1; p <= 9; ++p)
            if (scope.period == 0 || p == scope.period) codes << w * 10 + p;
    QVariantList names;
    for (const QString& t : scope.teachers) names << t;
    const QString onlyThem = names.isEmpty() ? QString() : QStringLiteral(" and xm in (%1)").arg(marks(names.size()));

    // In a two-week school, the week each date of the span teaches and the
    // lessons of one week only.
    const bool alternating = calendar.cycle().alternating;
    if (alternating)
        for (QDate d = scope.from; d.isValid() && d <= scope.to; d = d.addDays(1)) o.parity_.insert(d, calendar.timetableParity(d));
    const QHash<qint64, int> weeks = alternating ? twoweek::lessonWeeks() : QHash<qint64, int>();

    if (!codes.isEmpty()) {
        // Named teachers are read through the teacher index, the slots kept here.
        const QSet<int> wanted = [&] {
            QSet<int> w;
            for (const QVariant& c : codes) w.insert(c.toInt());
            return w;
        }();
        const QString where = names.isEmpty() ? QStringLiteral("jc in (%1)").arg(marks(codes.size()))
                                              : QStringLiteral("xm in (%1)").arg(marks(names.size()));
        const QVariantList args = names.isEmpty() ? codes : names;
        QSqlQuery q = db::exec(
            QStringLiteral("select xm, jc, nj, njmc, bj, xk, ID from tbkebiao where %1 order by jc, nj, bj, ID").arg(where), args);
        while (q.next()) {
            const int jc = q.value(1).toInt();
            if (!wanted.contains(jc)) continue;
            o.lessons_[q.value(0).toString()].append(Row{jc, q.value(2).toInt(), q.value(4).toInt(), q.value(3).toString(),
                                                         q.value(5).toString(), weeks.value(q.value(6).toLongLong())});
        }
        QSqlQuery b = db::exec(QStringLiteral("select xm, jc from tb_set_js_hd where %1").arg(where), args);
        while (b.next())
            if (wanted.contains(b.value(1).toInt())) o.blocked_[b.value(0).toString()].insert(b.value(1).toInt());
    }

    const QString from = dates::iso(scope.from), to = dates::iso(scope.to);
    // The span's changes; only those of the named teachers, through the
    // indexes by teacher, when that is enough.
    const QString span = QStringLiteral("((rq between ? and ?) or (rq2 between ? and ?))");
    QString where = span;
    QVariantList args{from, to, from, to};
    if (scope.theirChangesOnly && !names.isEmpty()) {
        where = QStringLiteral("(xm in (%1) and %2) or (dkxm in (%1) and %2)").arg(marks(names.size()), span);
        args = names + args + names + args;
    }
    QSqlQuery r = db::exec(
        QStringLiteral("select %1 from tb_tdk_jl where %2 order by rq, jc, ID").arg(kRecordColumns, where), args);
    while (r.next()) {
        const Record rec = recordFrom(r);
        const int i = int(o.records_.size());
        o.records_ << rec;
        o.byDate_[rec.lesson.date] << i;
        if (rec.kind == Kind::Swap && rec.date2.isValid() && rec.date2 != rec.lesson.date) o.byDate_[rec.date2] << i;
    }
    QSqlQuery a = db::exec(
        QStringLiteral("select %1 from tb_tdk_qj where rq2 >= ? and rq1 <= ?%2 order by rq1, jie1, ID").arg(kAbsenceColumns, onlyThem),
        QVariantList{from, to} + names);
    while (a.next()) {
        o.absencesOf_[a.value(1).toString()] << int(o.absences_.size());
        o.absences_ << absenceFrom(a);
    }
    return o;
}

bool Occupancy::taught(const Row& r, const QDate& d) const {
    if (r.weeks == twoweek::Every) return calendar_.timetableDay(d) == r.jc / 10;
    const auto it = parity_.constFind(d);
    if (it == parity_.constEnd()) return calendar_.teaches(d, r.jc, r.weeks);
    return calendar_.timetableDay(d) == r.jc / 10 && twoweek::meet(r.weeks, *it);
}

const QList<int>& Occupancy::recordsOn(const QDate& d) const {
    static const QList<int> none;
    const auto it = byDate_.constFind(d);
    return it == byDate_.constEnd() ? none : *it;
}

const Absence* Occupancy::absenceAt(const QString& xm, const QDate& d, int period) const {
    for (int i : absencesOf_.value(xm))
        if (absences_[i].covers(d, period)) return &absences_[i];
    return nullptr;
}

QList<Lesson> Occupancy::timetable(const QString& xm, const QDate& d) const {
    QList<Lesson> out;
    if (calendar_.timetableDay(d) == 0) return out;
    for (const Row& r : lessons_.value(xm))
        if (taught(r, d)) out << Lesson{d, r.jc, r.nj, r.njmc, r.bj, xm, r.xk};
    return out;
}

const Record* Occupancy::changeOf(const Lesson& l, const QSet<qint64>& ignore) const {
    for (int i : recordsOn(l.date)) {
        const Record* r = &records_[i];
        if (ignore.contains(r->id)) continue;
        if (r->lesson.sameAs(l)) return r;
        if (r->kind == Kind::Swap && r->date2 == l.date && r->jc2 == l.jc && r->lesson.nj == l.nj &&
            r->lesson.bj == l.bj && r->other == l.xm)
            return r;
    }
    return nullptr;
}

QList<Lesson> Occupancy::swappedIn(const QString& xm, const QDate& d) const {
    QList<Lesson> out;
    if (!calendar_.timetableDay(d)) return out;
    for (int i : recordsOn(d)) {
        const Record& r = records_[i];
        if (r.kind != Kind::Swap) continue;
        for (const Lesson& g : r.given())
            if (g.date == d && g.xm == xm) out << g;
    }
    return out;
}

const Record* Occupancy::swapGiving(const Lesson& l, const QSet<qint64>& ignore) const {
    for (int i : recordsOn(l.date)) {
        const Record* r = &records_[i];
        if (r->kind != Kind::Swap || ignore.contains(r->id)) continue;
        for (const Lesson& g : r->given())
            if (g.sameAs(l)) return r;
    }
    return nullptr;
}

Occupancy::Clash Occupancy::clash(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore) const {
    if (const Absence* a = absenceAt(xm, d, period)) return {Clash::Absent, a->kind, 0};
    const int w = calendar_.timetableDay(d);
    for (const Row& r : lessons_.value(xm)) {
        if (r.jc != w * 10 + period || !taught(r, d)) continue;
        if (!changeOf(Lesson{d, r.jc, r.nj, r.njmc, r.bj, xm, r.xk}, ignore)) return {Clash::Lesson, r.njmc, r.bj};
    }
    for (int i : recordsOn(d)) {
        const Record* r = &records_[i];
        if (ignore.contains(r->id)) continue;
        // A lesson swapped in keeps its teacher busy unless someone covers it.
        if (r->lesson.date == d && r->lesson.period() == period && r->other == xm &&
            (r->kind != Kind::Swap || !changeOf(r->given()[1], ignore)))
            return {r->kind == Kind::Substitute ? Clash::Substitutes : r->kind == Kind::Study ? Clash::Supervises : Clash::SwappedIn,
                    r->lesson.njmc, r->lesson.bj};
        if (r->kind == Kind::Swap && r->date2 == d && r->period2() == period && r->lesson.xm == xm &&
            !changeOf(r->given()[0], ignore))
            return {Clash::SwappedIn, r->lesson.njmc, r->lesson.bj};
    }
    if (w && blocked_.value(xm).contains(w * 10 + period)) return {Clash::Blocked, {}, 0};
    return {};
}

bool Occupancy::isFree(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore) const {
    return clash(xm, d, period, ignore).what == Clash::None;
}

QString Occupancy::busy(const QString& xm, const QDate& d, int period, const QSet<qint64>& ignore) const {
    const Clash c = clash(xm, d, period, ignore);
    const QString who = xm + u' ' + slotText(d, period) + u' ';
    const QString cls = classText(c.text, c.bj);
    switch (c.what) {
    case Clash::None: return {};
    case Clash::Absent: return who + QStringLiteral("请假（%1）").arg(c.text);
    case Clash::Lesson: return who + QStringLiteral("在 %1 有课").arg(cls);
    case Clash::Substitutes: return who + QStringLiteral("已为 %1 代课").arg(cls);
    case Clash::Supervises: return who + QStringLiteral("在 %1 看自习").arg(cls);
    case Clash::SwappedIn: return who + QStringLiteral("在 %1 有调来的课").arg(cls);
    case Clash::Blocked: return who + QStringLiteral("是其禁止排课时间");
    }
    return {};
}

Occupancy::Periods Occupancy::periods(const QString& xm, const QDate& d, const QSet<qint64>& ignore) const {
    Periods out;
    for (int p = 1; p <= 9; ++p) {
        const Clash::What w = clash(xm, d, p, ignore).what;
        if (w == Clash::None) continue;
        out.busy |= 1 << p;
        if (w != Clash::Absent && w != Clash::Blocked) out.teaching |= 1 << p;
    }
    return out;
}

int Occupancy::lessons(const QString& xm, const QDate& d) const {
    int n = 0;
    for (const Row& r : lessons_.value(xm))
        if (taught(r, d)) ++n;
    return lessons(xm, d, n);
}

int Occupancy::lessons(const QString& xm, const QDate& d, int timetableLessons) const {
    if (calendar_.timetableDay(d) == 0) return 0;
    int n = timetableLessons;
    for (int i : recordsOn(d)) {
        const Record* r = &records_[i];
        if (r->lesson.date == d) {
            if (r->lesson.xm == xm) --n;
            if (r->other == xm) ++n;
        }
        if (r->kind == Kind::Swap && r->date2 == d) {
            if (r->other == xm) --n;
            if (r->lesson.xm == xm) ++n;
        }
    }
    return std::max(n, 0);
}

int Occupancy::substitutions(const QString& xm, const QDate& d) const {
    int n = 0;
    for (int i : recordsOn(d)) {
        const Record& r = records_[i];
        if (r.lesson.date == d && r.kind != Kind::Swap && r.other == xm) ++n;
    }
    return n;
}

QList<Occupancy::Item> Occupancy::day(const QString& xm, const QDate& d) const {
    QList<Item> items;
    const int w = calendar_.timetableDay(d);
    for (const Lesson& l : timetable(xm, d)) {
        const QString what = l.classText() + u' ' + l.xk;
        if (const Record* r = changeOf(l)) {
            const QString how = r->lesson.sameAs(l) ? r->choiceText()
                                                    : QStringLiteral("调课：") + swapText(r->lesson.date, r->lesson.period(),
                                                                                           r->lesson.xk, r->lesson.xm);
            items << Item{l.period(), Item::Away, what + QStringLiteral("（") + how + QStringLiteral("）")};
        } else {
            items << Item{l.period(), Item::Teaches, what};
        }
    }
    // A lesson swapped in, or taken away again when someone covers it.
    auto swappedIn = [&](const Lesson& g, const QString& with) {
        const QString what = QStringLiteral("%1 %2（调课，与%3对调").arg(g.classText(), g.xk, with);
        if (const Record* c = changeOf(g))
            items << Item{g.period(), Item::Away, what + QStringLiteral("；") + c->choiceText() + QStringLiteral("）")};
        else
            items << Item{g.period(), Item::SwappedIn, what + QStringLiteral("）")};
    };
    for (int i : recordsOn(d)) {
        const Record* r = &records_[i];
        const QString cls = r->lesson.classText();
        if (r->lesson.date == d && r->other == xm) {
            if (r->kind == Kind::Substitute)
                items << Item{r->lesson.period(), Item::Substitutes,
                              QStringLiteral("%1 %2（代%3）").arg(cls, r->lesson.xk, r->lesson.xm)};
            else if (r->kind == Kind::Study)
                items << Item{r->lesson.period(), Item::Supervises,
                              QStringLiteral("%1 自习看管（%2 %3）").arg(cls, r->lesson.xk, r->lesson.xm)};
            else
                swappedIn(r->given()[1], r->lesson.xm);
        }
        if (r->kind == Kind::Swap && r->date2 == d && r->lesson.xm == xm) swappedIn(r->given()[0], r->other);
    }
    // Absent and blocked periods where the teacher has nothing else.
    QSet<int> taken;
    for (const Item& i : items) taken.insert(i.period);
    const int periods = app::g().jnall() >= 6 ? app::g().jnall() : 9;
    if (w)
        for (int p = 1; p <= periods; ++p) {
            if (taken.contains(p)) continue;
            if (const Absence* a = absenceAt(xm, d, p))
                items << Item{p, Item::Absent, QStringLiteral("请假（%1）").arg(a->kind)};
            else if (blocked_.value(xm).contains(w * 10 + p))
                items << Item{p, Item::Blocked, QStringLiteral("禁止排课时间")};
        }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.period < b.period; });
    return items;
}

}  // namespace tdk
