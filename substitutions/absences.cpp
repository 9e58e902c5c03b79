#include "absences.h"

#include "dates.h"
#include "db.h"
#include "lessonchanges.h"
#include "names.h"
#include "occupancy.h"
#include "tdkoptions.h"

#include <algorithm>

namespace tdk {

QList<Absence> absences(const AbsenceFilter& f) {
    QString sql = QStringLiteral("select %1 from tb_tdk_qj where 1=1").arg(kAbsenceColumns);
    QVariantList args;
    if (f.to.isValid()) {
        sql += QStringLiteral(" and rq1 <= ?");
        args << dates::iso(f.to);
    }
    if (f.from.isValid()) {
        sql += QStringLiteral(" and rq2 >= ?");
        args << dates::iso(f.from);
    }
    if (!names::clean(f.teacher).isEmpty()) {
        sql += QStringLiteral(" and xm like ? escape '\\'");
        args << u'%' + db::likeLiteral(names::clean(f.teacher)) + u'%';
    }
    sql += QStringLiteral(" order by rq1, jie1, gbk(xm), ID");
    QList<Absence> out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) out << absenceFrom(q);
    return out;
}

int lessonsCovered(const Calendar& calendar, const Absence& a) {
    // The teacher's lessons of those days, and those swaps gave her.
    const QString xm = names::clean(a.xm);
    const Occupancy occ = Occupancy::load(calendar, {a.from, a.to, 0, {xm}, true});
    int n = 0;
    for (QDate d = a.from; d.isValid() && d <= a.to; d = d.addDays(1))
        for (const Lesson& l : occ.timetable(xm, d) + occ.swappedIn(xm, d))
            if (a.covers(d, l.period())) ++n;
    return n;
}

QList<Record> lessonsTaken(const Calendar& calendar, const Absence& a) {
    const QString xm = names::clean(a.xm);
    const Occupancy occ = Occupancy::load(calendar, {a.from, a.to, 0, {xm}, true});
    QList<Record> out;
    for (const Record& r : occ.records()) {
        const bool takes = r.kind == Kind::Swap ? std::ranges::any_of(r.given(), [&](const Lesson& g) {
            return g.xm == xm && a.covers(g.date, g.period()) && !occ.changeOf(g);
        })
                                                : r.other == xm && a.covers(r.lesson.date, r.lesson.period());
        if (takes) out << r;
    }
    return out;
}

QString checkAbsence(const Calendar& calendar, const Absence& in, int periodsPerDay) {
    const QString xm = names::clean(in.xm);
    if (const QString why = names::problem(xm, QStringLiteral("请假教师")); !why.isEmpty()) return why;
    if (!db::exists(QStringLiteral("select ID from tbjsmd where xm=? limit 1"), {xm}))
        return QStringLiteral("“%1”不在教师总名单中，请从名单中选择教师！").arg(xm);
    if (!kAbsenceKinds.contains(in.kind)) return QStringLiteral("请选择请假类别！");
    if (!in.from.isValid()) return QStringLiteral("请输入正确的开始日期，如 2026-12-14、2026/12/14 或 12月14日！");
    if (!in.to.isValid()) return QStringLiteral("请输入正确的结束日期，如 2026-12-14、2026/12/14 或 12月14日！");
    for (int p : {in.fromPeriod, in.toPeriod})
        if (p < 1 || p > periodsPerDay) return QStringLiteral("节次只能是第1节至第%1节！").arg(periodsPerDay);
    if (in.to < in.from || (in.to == in.from && in.toPeriod < in.fromPeriod))
        return QStringLiteral("请假的结束时间不能早于开始时间！");
    for (const QDate& d : {in.from, in.to})
        if (!calendar.inTerm(d)) return calendar.outsideText(d);
    if (const QString why = names::noteProblem(names::clean(in.note)); !why.isEmpty()) return why;
    // Some period of the absence must fall on a day with lessons.
    bool lessons = false;
    QStringList without;
    for (QDate d = in.from; d <= in.to; d = d.addDays(1)) {
        if (calendar.timetableDay(d)) {
            lessons = true;
            break;
        }
        if (without.size() < 5) without << dates::dayText(d) + calendar.noLessonsText(d);
    }
    if (!lessons)
        return QStringLiteral("所选时间没有课，不必登记请假：\r\n") + without.join(QStringLiteral("\r\n")) +
               (in.from.daysTo(in.to) >= 5 ? QStringLiteral("\r\n……") : QString());
    Absence a = in;
    a.xm = xm;
    for (const Absence& other : absences({in.from, in.to, QString()}))
        if (other.xm == xm && other.id != in.id && other.overlaps(a))
            return QStringLiteral("%1 在这段时间已经登记了请假（%2，%3），请修改那一条，不要重复登记！")
                .arg(xm, other.rangeText(), other.kind);
    return {};
}

QList<Record> recordsLeftOut(qint64 absenceId, const Absence* changed) {
    QList<Record> out;
    if (absenceId <= 0) return out;
    QSqlQuery q = db::exec(QStringLiteral("select %1 from tb_tdk_jl where qjid=? order by rq, jc, ID").arg(kRecordColumns),
                           {absenceId});
    QSet<qint64> listed;
    while (q.next()) {
        const Record r = recordFrom(q);
        if (changed && changed->xm == r.lesson.xm && changed->covers(r.lesson.date, r.lesson.period())) continue;
        // A swap that goes takes the covers of the lessons it gave along.
        for (const Record& x : QList<Record>{r} + coversOf(r))
            if (!listed.contains(x.id)) {
                listed.insert(x.id);
                out << x;
            }
    }
    return out;
}

qint64 saveAbsence(const Absence& in) {
    Absence a = in;
    a.xm = names::clean(a.xm);
    a.note = names::clean(a.note);
    db::Transaction t;
    a.xk = db::value(QStringLiteral("select xk from tbjsmd where xm=? order by ID limit 1"), {a.xm}).toString();
    const QList<std::pair<QString, QVariant>> values{
        {"xm", a.xm},         {"xk", a.xk},   {"rq1", dates::iso(a.from)}, {"jie1", a.fromPeriod},
        {"rq2", dates::iso(a.to)}, {"jie2", a.toPeriod}, {"lb", a.kind},    {"bz", a.note}};
    qint64 id = a.id;
    if (id > 0) {
        for (const Record& r : recordsLeftOut(id, &a)) db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {r.id});
        QStringList sets;
        QVariantList args;
        for (const auto& [name, value] : values) {
            sets << name + QStringLiteral("=?");
            args << value;
        }
        args << id;
        db::exec(QStringLiteral("update tb_tdk_qj set %1 where ID=?").arg(sets.join(u',')), args);
        // The kind counts for pay: the records keep the absence's kind.
        db::exec(QStringLiteral("update tb_tdk_jl set qjlb=? where qjid=?"), {a.kind, id});
    } else {
        id = db::insert(QStringLiteral("tb_tdk_qj"), values);
    }
    t.commit();
    return id;
}

void removeAbsence(qint64 absenceId) {
    db::Transaction t;
    for (const Record& r : recordsLeftOut(absenceId, nullptr)) db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {r.id});
    db::exec(QStringLiteral("delete from tb_tdk_qj where ID=?"), {absenceId});
    t.commit();
}

}  // namespace tdk
