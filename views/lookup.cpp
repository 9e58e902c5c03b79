#include "lookup.h"

#include "db.h"
#include "slotcode.h"
#include "twoweek.h"
#include "workbench.h"

namespace views {

using scheduling::Shade;
using scheduling::slotIndex;

ClassWeek classWeek(int nj, int bj) {
    ClassWeek w;
    twoweek::Cells cells;
    QSqlQuery q = db::exec(QStringLiteral("select jc, xk, ID from tbkebiao where nj=? and bj=? order by jc, ID"), {nj, bj});
    while (q.next()) cells.add(q.value(0).toInt(), q.value(1).toString(), q.value(2).toLongLong());
    w.lessons = cells.lessons();
    for (qint64 jc : cells.keys())
        if (slot::valid(int(jc))) w.captions[slotIndex(int(jc))] = cells.lines(jc).join(u'\n');
    return w;
}

TeacherWeek teacherWeek(int nj, int bj, const QString& xm, const QString& xk) {
    TeacherWeek w;
    w.shades.fill(Shade::Free);
    QSqlQuery c = db::exec(QStringLiteral("select distinct jc from tbkebiao where nj=? and bj=?"), {nj, bj});
    while (c.next())
        if (const int jc = c.value(0).toInt(); slot::valid(jc)) w.shades[slotIndex(jc)] = Shade::Lesson;
    twoweek::Cells cells;
    QSqlQuery q = db::exec(QStringLiteral("select jc, nj, bj, ID from tbkebiao where xm=? order by jc, ID"), {xm});
    while (q.next())
        cells.add(q.value(0).toInt(), q.value(1).toString() + u'.' + q.value(2).toString(), q.value(3).toLongLong());
    w.lessons = cells.lessons();
    for (qint64 jc : cells.keys())
        if (slot::valid(int(jc))) w.captions[slotIndex(int(jc))] = cells.lines(jc).join(u'\n');
    QSqlQuery b = db::exec(QStringLiteral("select jc from tb_set_xk_hd where xk=? order by jc"), {xk});
    while (b.next()) {
        const int jc = b.value(0).toInt();
        if (!slot::valid(jc)) continue;
        w.shades[slotIndex(jc)] = Shade::SubjectBlocked;
        if (w.captions[slotIndex(jc)].isEmpty()) w.captions[slotIndex(jc)] = scheduling::kBlockedMark;
    }
    return w;
}

QList<SubjectTeacher> subjectTeachers(int nj, int bj) {
    QSqlQuery q = db::exec(
        QStringLiteral("select b.ID, b.nj, b.njmc, b.bj, b.xk, b.xm,"
                       " (select count(*) from tbkebiao k where k.nj=b.nj and k.bj=b.bj and k.xk=b.xk),"
                       " (select ks from tbbjxkkeshi q where q.nj=b.nj and q.bj=b.bj and q.xk=b.xk order by ID limit 1)"
                       " from tbbjjs b where b.nj=? and b.bj=? order by gbk(b.xk) asc, b.ID"),
        {nj, bj});
    QList<SubjectTeacher> out;
    while (q.next())
        out << SubjectTeacher{q.value(0).toLongLong(), q.value(1).toInt(),  q.value(2).toString(),
                              q.value(3).toInt(),      q.value(4).toString(), q.value(5).toString(),
                              check(q.value(6).toInt(), q.value(7))};
    return out;
}

QList<QuotaCheck> quotaChecks(int nj, int bj) {
    QSqlQuery q = db::exec(
        QStringLiteral("select q.ID, q.xk, q.ks,"
                       " (select xm from tbbjjs b where b.nj=q.nj and b.bj=q.bj and b.xk=q.xk order by ID limit 1),"
                       " (select count(*) from tbkebiao k where k.nj=q.nj and k.bj=q.bj and k.xk=q.xk)"
                       " from tbbjxkkeshi q where q.nj=? and q.bj=? order by q.xkpx asc, q.ID"),
        {nj, bj});
    QList<QuotaCheck> out;
    while (q.next())
        out << QuotaCheck{q.value(0).toLongLong(), q.value(1).toString(), q.value(3).toString(), q.value(2).toString(),
                          check(q.value(4).toInt(), q.value(2))};
    return out;
}

}  // namespace views
