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

QString reasonOf(const Candidate& c, int limit) {
    QString why;
    why.reserve(64);
    if (c.daySubstitutions > 0) why += QStringLiteral("当天已代课") + QString::number(c.daySubstitutions) + u'节';
    if (c.overLimit) {
        if (!why.isEmpty()) why += u'，';
        why += QStringLiteral("当天已有") + QString::number(c.dayLessons) + QStringLiteral("节课，再代课将超过") +
               QString::number(limit) + u'节';
    }
    if (!why.isEmpty()) why += QStringLiteral("，排在后面；");
    if (c.sameSubject) why += QStringLiteral("同学科，");
    if (c.headTeacher) why += QStringLiteral("本班班主任，");
    else if (c.teachesClass) why += QStringLiteral("任教本班，");
    else if (c.sameGrade) why += QStringLiteral("同年级，");
    why += QStringLiteral("本月代课") + QString::number(c.monthSubstitutions) + QStringLiteral("节，当天") +
           QString::number(c.dayLessons) + QStringLiteral("节课");
    return why;
}

}  // namespace

void rank(QList<Candidate>& candidates, const Options& options) {
    for (Candidate& c : candidates) {
        c.overLimit = c.dayLessons >= options.dayLimit;
        c.reason = reasonOf(c, options.dayLimit);
    }
    const bool subjectFirst = options.order == Options::Order::SubjectFirst;
    auto key = [subjectFirst](const Candidate& c) {
        const int fit = (c.sameSubject ? 0 : 4) + (c.teachesClass ? 0 : 2) + (c.sameGrade ? 0 : 1);
        return subjectFirst ? std::tuple(c.demoted(), fit, c.monthSubstitutions, c.dayLessons)
                            : std::tuple(c.demoted(), c.monthSubstitutions, c.dayLessons, fit);
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return gbk::compare(a.xm, b.xm) < 0;
    });
}

Suggestions suggest(const Calendar& calendar, const Lesson& lesson, const Options& options, const QSet<qint64>& ignore,
                    const QDateTime& now) {
    Suggestions out;
    // Nothing to suggest for a date that does not teach the lesson's weekday.
    if (calendar.timetableDay(lesson.date) != lesson.jc / 10) return out;
    const int p = lesson.period();
    const Occupancy day = Occupancy::load(calendar, {lesson.date, lesson.date, p, {}});

    // Who teaches in the grade, in the class, the lesson's subject there.
    QSet<QString> grade, cls, subject;
    {
        QSqlQuery g = db::exec(QStringLiteral("select xm, bj, xk from tbbjjs where nj=?"), {lesson.nj});
        while (g.next()) {
            const QString xm = g.value(0).toString();
            grade.insert(xm);
            if (g.value(1).toInt() == lesson.bj) cls.insert(xm);
            if (g.value(2).toString() == lesson.xk) subject.insert(xm);
        }
    }
    const QString head = db::value(QStringLiteral("select xm from tb_banzhuren where nj=? and bj=? order by ID limit 1"),
                                   {lesson.nj, lesson.bj})
                             .toString();
    // Every teacher of the roster with the timetable's lessons that weekday
    // and the substitutions and study periods this month (both through
    // indexes by teacher).
    const int w = lesson.jc / 10;
    const QDate monthFirst(lesson.date.year(), lesson.date.month(), 1);
    QSqlQuery r = db::exec(
        QStringLiteral("select j.xm, j.xk,"
                       " (select count(*) from tbkebiao k where k.xm=j.xm and k.jc between ? and ?),"
                       " (select count(*) from tb_tdk_jl c where c.dkxm=j.xm and c.rq between ? and ? and c.lx in (?, ?))"
                       " from tbjsmd j order by j.ID"),
        {w * 10 + 1, w * 10 + 9, dates::iso(monthFirst), dates::iso(monthFirst.addMonths(1).addDays(-1)),
         kindText(Kind::Substitute), kindText(Kind::Study)});
    // The records being replaced (the lesson's own, on its date) count for nobody.
    QHash<QString, int> replaced;
    for (const Record& rec : day.records())
        if (ignore.contains(rec.id) && rec.kind != Kind::Swap && rec.lesson.date == lesson.date) ++replaced[rec.other];
    QSet<QString> seen;
    while (r.next()) {
        const QString xm = r.value(0).toString();
        if (xm.isEmpty() || xm == lesson.xm || seen.contains(xm)) continue;
        seen.insert(xm);
        if (!day.isFree(xm, lesson.date, p, ignore)) continue;
        Candidate c;
        c.xm = xm;
        c.xk = r.value(1).toString();
        c.sameSubject = c.xk == lesson.xk || subject.contains(xm);
        c.headTeacher = xm == head;
        c.teachesClass = c.headTeacher || cls.contains(xm);
        c.sameGrade = c.teachesClass || grade.contains(xm);
        c.monthSubstitutions = r.value(3).toInt() - replaced.value(xm);
        c.dayLessons = day.lessons(xm, lesson.date, r.value(2).toInt());
        c.daySubstitutions = day.substitutions(xm, lesson.date);
        out.teachers << c;
    }
    rank(out.teachers, options);

    // Swaps: another lesson of the class in the same week whose teacher is
    // free at this period, while the absent teacher is free at that one;
    // only lessons still to come (from the lesson's date on, and not one
    // that has begun by now). None for a lesson a swap gave: it is not
    // exchanged again.
    if (day.swapGiving(lesson)) return out;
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
                out.swaps << SwapOption{other, QStringLiteral("与 %1第%2节 %3（%4）对调")
                                                   .arg(dates::dayText(d2))
                                                   .arg(other.period())
                                                   .arg(other.xk, b)};
            }
        }
    }
    // The nearest days first, then the periods.
    std::stable_sort(out.swaps.begin(), out.swaps.end(), [](const SwapOption& a, const SwapOption& b) {
        return std::tuple(a.other.date, a.other.period()) < std::tuple(b.other.date, b.other.period());
    });
    return out;
}

}  // namespace tdk
