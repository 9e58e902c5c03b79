#include "suggest.h"

#include "appcontext.h"
#include "belltimes.h"
#include "dates.h"
#include "db.h"
#include "gbk.h"
#include "occupancy.h"

#include <QHash>

#include <tuple>

namespace tdk {

namespace {

QSet<QString> names(const QString& sql, const QVariantList& args) {
    QSet<QString> out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) out.insert(q.value(0).toString());
    return out;
}

// "本周代课2节（上限3），本学期9节"
QString coverText(const Candidate& c) {
    QString t = QStringLiteral("本周代课%1节").arg(c.weekCover);
    if (c.cap.week > 0) t += QStringLiteral("（上限%1）").arg(c.cap.week);
    t += QStringLiteral("，本学期%1节").arg(c.termCover);
    if (c.cap.term > 0) t += QStringLiteral("（上限%1）").arg(c.cap.term);
    return t;
}

QString presenceText(const Candidate& c) {
    QString t;
    if (c.onDuty) t = QStringLiteral("当天值班");
    else if (c.between) t = QStringLiteral("前后都有课，在校");
    if (c.next) t += (t.isEmpty() ? QString() : QStringLiteral("，")) + QStringLiteral("紧接本人第%1节课").arg(c.next);
    if (t.isEmpty()) t = c.dayLessons > 0 ? QStringLiteral("前后没有课，可能不在校") : QStringLiteral("当天无课，可能不在校");
    return t;
}

QString reasonText(const Candidate& c, int limit) {
    QString why;
    why.reserve(96);
    if (c.neverAsk) why += QStringLiteral("不安排代课名单，排在最后；");
    else if (c.atCap()) why += QStringLiteral("已达代课上限，排在后面；");
    if (c.preferred) why += QStringLiteral("优先代课名单；");
    QString demoted;
    if (c.daySubstitutions > 0) demoted += QStringLiteral("当天已代课") + QString::number(c.daySubstitutions) + u'节';
    if (c.overLimit) {
        if (!demoted.isEmpty()) demoted += u'，';
        demoted += QStringLiteral("当天已有") + QString::number(c.dayLessons) + QStringLiteral("节课，再代课将超过") +
                   QString::number(limit) + u'节';
    }
    if (!demoted.isEmpty()) why += demoted + QStringLiteral("，排在后面；");
    if (c.sameSubject) why += QStringLiteral("同学科，");
    if (c.headTeacher) why += QStringLiteral("本班班主任，");
    else if (c.teachesClass) why += QStringLiteral("任教本班，");
    else if (c.sameGrade) why += QStringLiteral("同年级，");
    why += QStringLiteral("本月代课") + QString::number(c.monthSubstitutions) + QStringLiteral("节，当天") +
           QString::number(c.dayLessons) + QStringLiteral("节课；") + presenceText(c) + QStringLiteral("；") + coverText(c);
    return why;
}

// Bits of the periods before and after a period.
constexpr int before(int p) { return (1 << p) - 2; }
constexpr int after(int p) { return ~((1 << (p + 1)) - 1); }

}  // namespace

QString reasonOf(const Candidate& c, const Options& options) { return reasonText(c, options.dayLimit); }

void rank(QList<Candidate>& candidates, const Options& options, bool reasons) {
    for (Candidate& c : candidates) {
        c.overLimit = c.dayLessons >= options.dayLimit;
        if (reasons) c.reason = reasonOf(c, options);
    }
    const bool subjectFirst = options.order == Options::Order::SubjectFirst;
    auto key = [subjectFirst](const Candidate& c) {
        const int fit = (c.sameSubject ? 0 : 4) + (c.teachesClass ? 0 : 2) + (c.sameGrade ? 0 : 1);
        const auto first = std::tuple(c.neverAsk, c.atCap(), c.demoted(), c.daySubstitutions, !c.preferred);
        return std::tuple_cat(first, subjectFirst
                                         ? std::tuple(fit, c.presence(), c.monthSubstitutions, c.dayLessons)
                                         : std::tuple(c.monthSubstitutions, c.presence(), c.dayLessons, fit));
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return gbk::compare(a.xm, b.xm) < 0;
    });
}

struct SubstitutePool::Data {
    Calendar calendar;
    Options options;
    Occupancy occ;
    QList<std::pair<QString, QString>> roster;  // teacher and subject, each once, in the roster's order
    QHash<int, QSet<QString>> grade;            // nj -> who teaches in the grade
    QHash<qint64, QSet<QString>> cls;           // nj * 1000 + bj -> who teaches the class
    QHash<QString, QSet<QString>> subject;      // nj|xk -> who teaches the subject in the grade
    QHash<qint64, QString> head;                // nj * 1000 + bj -> head teacher
    QHash<QString, QMap<QDate, int>> covered;   // lessons covered by date, around the span (and planned)
    QHash<QString, int> termCovered;            // in the whole term (and planned)
    QHash<QString, QHash<QDate, int>> planned;  // periods taken by a plan, as bits
    QHash<QString, QHash<QDate, int>> plannedCover;  // of those, lessons covered
    // A teacher's day as read: the periods busy and teaching, lessons and
    // cover (ignoring nothing).
    struct Day {
        Occupancy::Periods periods;
        int lessons = 0;
        int substitutions = 0;
    };
    mutable QHash<QString, Day> days;  // by teacher|julian day

    Day day(const QString& xm, const QDate& d) const {
        const QString k = xm + u'|' + QString::number(d.toJulianDay());
        auto it = days.constFind(k);
        if (it != days.constEnd()) return *it;
        const Day made{occ.periods(xm, d), occ.lessons(xm, d), occ.substitutions(xm, d)};
        days.insert(k, made);
        return made;
    }
    int coveredBetween(const QString& xm, const QDate& from, const QDate& to) const {
        int n = 0;
        const auto found = covered.constFind(xm);
        if (found == covered.cend()) return 0;
        const QMap<QDate, int>& m = *found;
        for (auto it = m.lowerBound(from); it != m.cend() && it.key() <= to; ++it) n += *it;
        return n;
    }
};

SubstitutePool SubstitutePool::load(const Calendar& calendar, const QDate& from, const QDate& to, const Options& options) {
    SubstitutePool pool;
    pool.d_ = std::make_shared<Data>();
    Data& d = *pool.d_;
    d.calendar = calendar;
    d.options = options;
    d.occ = Occupancy::load(calendar, {from, to, 0, {}});
    QSet<QString> seen;
    QSqlQuery r = db::exec(QStringLiteral("select xm, xk from tbjsmd order by ID"));
    while (r.next()) {
        const QString xm = r.value(0).toString();
        if (xm.isEmpty() || seen.contains(xm)) continue;
        seen.insert(xm);
        d.roster.append({xm, r.value(1).toString()});
    }
    QSqlQuery g = db::exec(QStringLiteral("select nj, bj, xk, xm from tbbjjs"));
    while (g.next()) {
        const int nj = g.value(0).toInt();
        const QString xm = g.value(3).toString();
        d.grade[nj].insert(xm);
        d.cls[nj * 1000 + g.value(1).toInt()].insert(xm);
        d.subject[QString::number(nj) + u'|' + g.value(2).toString()].insert(xm);
    }
    QSqlQuery h = db::exec(QStringLiteral("select nj, bj, xm from tb_banzhuren order by ID"));
    while (h.next()) {
        const qint64 k = h.value(0).toInt() * 1000 + h.value(1).toInt();
        if (!d.head.contains(k)) d.head.insert(k, h.value(2).toString());
    }
    // Cover by date over the months and weeks of the span; in the term.
    const QDate first = std::min(QDate(from.year(), from.month(), 1), from.addDays(1 - from.dayOfWeek()));
    const QDate last = std::max(QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1), to.addDays(7 - to.dayOfWeek()));
    const QVariantList kinds{kindText(Kind::Substitute), kindText(Kind::Study)};
    QSqlQuery c = db::exec(QStringLiteral("select dkxm, rq, count(*) from tb_tdk_jl where lx in (?, ?) and rq between ? and ? "
                                          "group by dkxm, rq"),
                           kinds + QVariantList{dates::iso(first), dates::iso(last)});
    while (c.next())
        d.covered[c.value(0).toString()][QDate::fromString(c.value(1).toString(), Qt::ISODate)] += c.value(2).toInt();
    if (calendar.hasTerm()) {
        QSqlQuery t = db::exec(
            QStringLiteral("select dkxm, count(*) from tb_tdk_jl where lx in (?, ?) and rq between ? and ? group by dkxm"),
            kinds + QVariantList{dates::iso(calendar.first()), dates::iso(calendar.last())});
        while (t.next()) d.termCovered[t.value(0).toString()] += t.value(1).toInt();
    }
    return pool;
}

const Occupancy& SubstitutePool::occupancy() const { return d_->occ; }
const Calendar& SubstitutePool::calendar() const { return d_->calendar; }

void SubstitutePool::take(const QString& xm, const QDate& day, int period, bool cover) {
    d_->planned[xm][day] |= 1 << period;
    if (!cover) return;
    ++d_->plannedCover[xm][day];
    ++d_->covered[xm][day];
    if (d_->calendar.inTerm(day)) ++d_->termCovered[xm];
}

bool SubstitutePool::taken(const QString& xm, const QDate& day, int period) const {
    return d_->planned.value(xm).value(day) & (1 << period);
}

QList<Candidate> SubstitutePool::candidates(const Lesson& lesson, const QSet<qint64>& ignore, bool reasons) const {
    QList<Candidate> out;
    const Data& d = *d_;
    if (d.calendar.timetableDay(lesson.date) != lesson.jc / 10) return out;
    const int p = lesson.period();
    const QDate day = lesson.date;
    const qint64 cls = lesson.nj * 1000 + lesson.bj;
    const QSet<QString>& grade = d.grade[lesson.nj];
    const QSet<QString>& inClass = d.cls[cls];
    const QSet<QString>& subject = d.subject[QString::number(lesson.nj) + u'|' + lesson.xk];
    const QString head = d.head.value(cls);
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    const QDate monthFirst(day.year(), day.month(), 1);
    // The records being replaced (the lesson's own, on its date) count for
    // nobody, and free whom they name.
    QHash<QString, int> replaced;
    QSet<QString> freed;
    for (const Record& rec : d.occ.records()) {
        if (!ignore.contains(rec.id)) continue;
        freed << rec.other << rec.lesson.xm;
        if (rec.kind != Kind::Swap && rec.lesson.date == day) ++replaced[rec.other];
    }
    for (const auto& [xm, xk] : d.roster) {
        if (xm == lesson.xm || !d.occ.isFree(xm, day, p, ignore)) continue;
        Data::Day t = d.day(xm, day);
        if (freed.contains(xm)) t.periods = d.occ.periods(xm, day, ignore);
        const int plan = d.planned.value(xm).value(day);
        if ((t.periods.busy | plan) & (1 << p)) continue;
        const int teaching = t.periods.teaching | plan;
        int planCover = 0;
        for (int b = plan; b; b &= b - 1) ++planCover;
        Candidate c;
        c.xm = xm;
        c.xk = xk;
        c.sameSubject = xk == lesson.xk || subject.contains(xm);
        c.headTeacher = xm == head;
        c.teachesClass = c.headTeacher || inClass.contains(xm);
        c.sameGrade = c.teachesClass || grade.contains(xm);
        const int gone = replaced.value(xm);
        c.monthSubstitutions = d.coveredBetween(xm, monthFirst, monthFirst.addMonths(1).addDays(-1)) - gone;
        c.weekCover = d.coveredBetween(xm, monday, monday.addDays(6)) - gone;
        c.termCover = d.termCovered.value(xm) - gone;
        c.dayLessons = t.lessons + planCover;
        c.daySubstitutions = t.substitutions + d.plannedCover.value(xm).value(day);
        c.between = (teaching & before(p)) && (teaching & after(p));
        c.next = teaching & (1 << (p - 1)) ? p - 1 : teaching & (1 << (p + 1)) ? p + 1 : 0;
        c.onDuty = d.options.onDuty(xm, day.dayOfWeek());
        c.neverAsk = d.options.neverAsk.contains(xm);
        c.preferred = d.options.preferred.contains(xm);
        c.cap = d.options.capOf(xm);
        out << c;
    }
    rank(out, d.options, reasons);
    return out;
}

QList<SwapOption> swapsFor(const Calendar& calendar, const Occupancy& day, const Lesson& lesson, const QSet<qint64>& ignore,
                           const QDateTime& now) {
    // Swaps: another lesson of the class in the same week whose teacher is
    // free at this period, while the absent teacher is free at that one;
    // only lessons still to come (from the lesson's date on, and not one
    // that has begun by now). None for a lesson a swap gave: it is not
    // exchanged again.
    QList<SwapOption> out;
    if (day.swapGiving(lesson)) return out;
    const int p = lesson.period();
    const QDate monday = lesson.date.addDays(1 - lesson.date.dayOfWeek());
    const QDate earliest = std::max(lesson.date, now.date());
    QHash<int, QTime> starts;
    for (const belltimes::Period& b : belltimes::read(app::g().jnall() >= 6 ? app::g().jnall() : 9)) starts.insert(b.period, b.start);
    auto begun = [&](const QDate& d, int period) {
        return d < now.date() || (d == now.date() && starts.value(period, QTime(0, 0)) <= now.time());
    };
    // Only the class's teachers free at this period can take it.
    QStringList teachers{lesson.xm};
    for (const QString& t : names(QStringLiteral("select distinct xm from tbkebiao where nj=? and bj=?"),
                                  {lesson.nj, lesson.bj}))
        if (!t.isEmpty() && t != lesson.xm && day.isFree(t, lesson.date, p, ignore)) teachers << t;
    const Occupancy week = Occupancy::load(calendar, {monday, monday.addDays(6), 0, teachers, true});
    for (QDate d2 = earliest; d2 <= monday.addDays(6); d2 = d2.addDays(1)) {
        if (!calendar.timetableDay(d2)) continue;
        for (const QString& b : teachers.mid(1)) {
            for (const Lesson& other : week.timetable(b, d2)) {
                if (other.nj != lesson.nj || other.bj != lesson.bj) continue;
                if (other.date == lesson.date && other.jc == lesson.jc) continue;
                if (begun(d2, other.period())) continue;
                if (week.changeOf(other, ignore)) continue;
                if (!week.isFree(lesson.xm, d2, other.period(), ignore)) continue;
                out << SwapOption{other, QStringLiteral("与 %1第%2节 %3（%4）对调")
                                             .arg(dates::dayText(d2))
                                             .arg(other.period())
                                             .arg(other.xk, b)};
            }
        }
    }
    // The nearest days first, then the periods.
    std::stable_sort(out.begin(), out.end(), [](const SwapOption& a, const SwapOption& b) {
        return std::tuple(a.other.date, a.other.period()) < std::tuple(b.other.date, b.other.period());
    });
    return out;
}

Suggestions suggest(const Calendar& calendar, const Lesson& lesson, const Options& options, const QSet<qint64>& ignore,
                    const QDateTime& now) {
    Suggestions out;
    // Nothing to suggest for a date that does not teach the lesson's weekday.
    if (calendar.timetableDay(lesson.date) != lesson.jc / 10) return out;
    const SubstitutePool pool = SubstitutePool::load(calendar, lesson.date, lesson.date, options);
    out.teachers = pool.candidates(lesson, ignore);
    out.swaps = swapsFor(calendar, pool.occupancy(), lesson, ignore, now);
    return out;
}

}  // namespace tdk
