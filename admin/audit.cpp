/*
 * Reads the server's change log table tb_audit. latest() fetches the newest rows by descending ID,
 * optionally for one account only, and turns each row into a Change with the table name
 * lower-cased and the operation keyword replaced by its display word. accounts() lists the
 * distinct non-null accounts in the log.
 */
#include "audit.h"

#include "db.h"

#include <QSqlQuery>

namespace audit {

namespace {

// The match ignores case, so "insert" and "Insert" both map to the same word; any other value,
// including an empty one, passes through unchanged.
QString opText(const QString& op) {
    if (op.compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0) return QStringLiteral("添加");
    if (op.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0) return QStringLiteral("修改");
    if (op.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0) return QStringLiteral("删除");
    return op;
}

}  // namespace

QList<Change> latest(int limit, const QString& who) {
    QList<Change> out;
    QSqlQuery q = who.isEmpty()
                      ? db::exec(QStringLiteral("select sj, yh, bm, cz, jl from tb_audit order by ID desc limit ?"), {limit})
                      : db::exec(QStringLiteral("select sj, yh, bm, cz, jl from tb_audit where yh=? order by ID desc limit ?"),
                                 {who, limit});
    while (q.next())
        out << Change{q.value(0).toString(), q.value(1).toString(), q.value(2).toString().toLower(),
                      opText(q.value(3).toString()), q.value(4).toString()};
    return out;
}

QStringList accounts() {
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("select distinct yh from tb_audit where yh is not null order by yh"));
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace audit
