#include "substitutecounts.h"

#include "dates.h"
#include "db.h"
#include "gbk.h"
#include "changemodel.h"
#include "tdkoptions.h"

namespace tdk {

namespace {

// Taught for others and taken by others, by teacher, between two dates (and
// in one grade when nj is not 0).
struct Tally {
    QHash<QString, std::pair<int, int>> taught;               // teacher -> 代课, 自习
    QHash<QString, QMap<QString, int>> away;                   // teacher -> kind -> lessons
    QHash<QString, QString> subjectAway;                        // teacher -> subject of a lesson taken
    QHash<std::pair<QString, QString>, QMap<QString, int>> awayBySubject;
};

Tally tally(const QDate& from, const QDate& to, int nj) {
    Tally t;
    const QString grade = nj > 0 ? QStringLiteral(" and nj=?") : QString();
    QVariantList args{dates::iso(from), dates::iso(to), kindText(Kind::Substitute), kindText(Kind::Study)};
    if (nj > 0) args << nj;
    QSqlQuery q = db::exec(
        QStringLiteral("select dkxm, lx, count(*) from tb_tdk_jl where rq between ? and ? and lx in (?, ?)%1 group by dkxm, lx")
            .arg(grade),
        args);
    while (q.next()) {
        auto& v = t.taught[q.value(0).toString()];
        (q.value(1).toString() == kindText(Kind::Substitute) ? v.first : v.second) += q.value(2).toInt();
    }
    QSqlQuery a = db::exec(
        QStringLiteral("select xm, xk, qjlb, count(*) from tb_tdk_jl where rq between ? and ? and lx in (?, ?)%1 "
                       "group by xm, xk, qjlb")
            .arg(grade),
        args);
    while (a.next()) {
        const QString xm = a.value(0).toString(), xk = a.value(1).toString();
        QString kind = a.value(2).toString();
        if (kind.isEmpty()) kind = kAgreed;
        t.away[xm][kind] += a.value(3).toInt();
        t.awayBySubject[{xm, xk}][kind] += a.value(3).toInt();
        if (!t.subjectAway.contains(xm)) t.subjectAway.insert(xm, xk);
    }
    return t;
}

int countedOf(const QMap<QString, int>& away, const QStringList& countedKinds) {
    int n = 0;
    for (auto it = away.begin(); it != away.end(); ++it)
        if (countedKinds.contains(it.key())) n += it.value();
    return n;
}

}  // namespace

QList<CountRow> counts(const Calendar& calendar, const QDate& from, const QDate& to, const QStringList& countedKinds) {
    const Tally span = tally(from, to, 0);
    const bool wholeTerm = !calendar.hasTerm() || (from == calendar.first() && to == calendar.last());
    const Tally term = wholeTerm ? span : tally(calendar.first(), calendar.last(), 0);
    QSet<QString> teachers;
    for (auto it = span.taught.begin(); it != span.taught.end(); ++it) teachers.insert(it.key());
    for (auto it = span.away.begin(); it != span.away.end(); ++it) teachers.insert(it.key());
    QHash<QString, QString> roster;
    QSqlQuery r = db::exec(QStringLiteral("select xm, xk from tbjsmd order by ID desc"));
    while (r.next()) roster.insert(r.value(0).toString(), r.value(1).toString());
    QList<CountRow> out;
    for (const QString& xm : teachers) {
        CountRow row;
        row.xm = xm;
        row.xk = roster.value(xm, span.subjectAway.value(xm));
        row.substituted = span.taught.value(xm).first;
        row.supervised = span.taught.value(xm).second;
        row.away = span.away.value(xm);
        row.counted = countedOf(row.away, countedKinds);
        const auto t = term.taught.value(xm);
        row.termBalance = t.first + t.second - countedOf(term.away.value(xm), countedKinds);
        out << row;
    }
    std::sort(out.begin(), out.end(), [](const CountRow& a, const CountRow& b) { return gbk::compare(a.xm, b.xm) < 0; });
    return out;
}

GradeFigures gradeFigures(int nj, const QDate& from, const QDate& to, const QStringList& countedKinds) {
    GradeFigures g;
    const Tally t = tally(from, to, nj);
    for (auto it = t.taught.begin(); it != t.taught.end(); ++it) g.taught.insert(it.key(), it->first + it->second);
    for (auto it = t.awayBySubject.begin(); it != t.awayBySubject.end(); ++it)
        if (const int n = countedOf(it.value(), countedKinds))
            g.counted.insert(it.key().first + u'|' + it.key().second, n);
    return g;
}

QStringList countHeadings() {
    QStringList h{QStringLiteral("教师"), QStringLiteral("学科"), QStringLiteral("代课"), QStringLiteral("看自习")};
    for (const QString& k : countKinds()) h << QStringLiteral("被代(") + k + u')';
    h << QStringLiteral("计入扣减") << QStringLiteral("本期结余") << QStringLiteral("学期结余");
    return h;
}

QStringList countCells(const CountRow& r) {
    QStringList c{r.xm, r.xk, QString::number(r.substituted), QString::number(r.supervised)};
    for (const QString& k : countKinds()) c << QString::number(r.away.value(k));
    c << QString::number(r.counted) << QString::number(r.balance()) << QString::number(r.termBalance);
    return c;
}

}  // namespace tdk

