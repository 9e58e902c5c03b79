#include "countrecords.h"

#include "db.h"

#include <QDateTime>

namespace stats::records {

namespace {

QString number(const QVariant& v) {
    if (v.isNull()) return {};
    const double d = v.toDouble();
    return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
}

QString when(const QVariant& v) {
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-M-d H:mm:ss")) : v.toString();
}

QString range(const QVariant& a, const QVariant& b, bool numbers) {
    auto text = [&](const QVariant& v) { return numbers ? number(v) : (v.isNull() ? QString() : v.toString()); };
    return text(a) + u'~' + text(b);
}

// The conditions of the three pickers, each only when chosen.
QString where(const Filter& f, QVariantList& args) {
    QString w = QStringLiteral(" where ID is not null");
    if (!f.xnd.isEmpty()) {
        w += QStringLiteral(" and xnd=?");
        args << f.xnd;
    }
    if (!f.xueqi.isEmpty()) {
        w += QStringLiteral(" and xueqi=?");
        args << f.xueqi;
    }
    if (f.nj.isValid() && !f.nj.isNull()) {
        w += QStringLiteral(" and nj=?");
        args << f.nj;
    }
    return w;
}

const QString kRecordColumns =
    QStringLiteral("select ID, admin_keshi_count_ID, countdt, xnd, xueqi, zc1, zc2, njmc, xm, xk, jnall, jnwk, jnlk "
                   "from admin_keshi_list");

QList<Record> readRecords(const QString& sql, const QVariantList& args) {
    QList<Record> rows;
    QSqlQuery q = db::exec(sql, args);
    while (q.next())
        rows << Record{q.value(0).toLongLong(), q.value(1).toLongLong(), when(q.value(2)),
                       q.value(3).toString() + q.value(4).toString(), range(q.value(5), q.value(6), true),
                       q.value(7).toString(), q.value(8).toString(), q.value(9).toString(), number(q.value(10)),
                       number(q.value(11)), number(q.value(12))};
    return rows;
}

QStringList column(const QString& sql) {
    QStringList r;
    QSqlQuery q = db::exec(sql);
    while (q.next()) r << q.value(0).toString();
    return r;
}

}  // namespace

QStringList years() { return column(QStringLiteral("select distinct xnd from admin_keshi_count order by xnd desc")); }
QStringList terms() { return column(QStringLiteral("select distinct xueqi from admin_keshi_count order by xueqi")); }

QList<Computation> computations(const Filter& f) {
    QVariantList args;
    QSqlQuery q = db::exec(QStringLiteral("select ID, countdt, xnd, xueqi, zc1, zc2, rq1, rq2, njmc, xq11, xq12, xq21, "
                                          "xq22, xq31, xq32, xq41, xq42, xq51, xq52 from admin_keshi_count") +
                               where(f, args) + QStringLiteral(" order by ID desc"),
                           args);
    QList<Computation> rows;
    while (q.next()) {
        Computation c{q.value(0).toLongLong(), when(q.value(1)), q.value(2).toString() + q.value(3).toString(),
                      range(q.value(4), q.value(5), true), range(q.value(6), q.value(7), false),
                      q.value(8).toString(), {}};
        for (int d = 0; d < 5; ++d)
            c.days[size_t(d)] = number(q.value(9 + 2 * d)) + QStringLiteral(" / ") + number(q.value(10 + 2 * d));
        rows << c;
    }
    return rows;
}

QList<Record> records(const Filter& f) {
    QVariantList args;
    return readRecords(kRecordColumns + where(f, args) + QStringLiteral(" order by ID"), args);
}

QList<Record> recordsOf(qint64 computation) {
    return readRecords(kRecordColumns + QStringLiteral(" where admin_keshi_count_ID=? order by ID asc"), {computation});
}

QList<Record> recordsOfTeacher(const QString& xm) {
    return readRecords(kRecordColumns + QStringLiteral(" where xm=? order by ID asc"), {xm});
}

QList<Record> all() { return readRecords(kRecordColumns + QStringLiteral(" order by ID asc"), {}); }

void remove(const QList<qint64>& computations) {
    db::Transaction t;
    for (qint64 id : computations) {
        db::exec(QStringLiteral("delete from admin_keshi_count where ID=?"), {id});
        db::exec(QStringLiteral("delete from admin_keshi_list where admin_keshi_count_ID=?"), {id});
    }
    t.commit();
}

QStringList headings() {
    return {QStringLiteral("统计日期"), QStringLiteral("学期"),   QStringLiteral("周次段"),
            QStringLiteral("年级"),     QStringLiteral("姓名"),   QStringLiteral("学科"),
            QStringLiteral("总节数"),   QStringLiteral("文科节数"), QStringLiteral("理科节数")};
}

}  // namespace stats::records
