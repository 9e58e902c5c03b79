#include "lessonrow.h"

#include "db.h"

#include <QSqlQuery>

namespace scheduling {

Row rowOf(const QSqlQuery& q) {
    Row r;
    r.id = q.value(0).toLongLong();
    r.nj = q.value(1).toInt();
    r.njmc = q.value(2).toString();
    r.bj = q.value(3).toInt();
    r.xm = q.value(4).toString();
    r.xk = q.value(5).toString();
    r.jc = q.value(6).toInt();
    r.ampm = q.value(7);
    r.wl = q.value(8);
    r.xkpx = q.value(9);
    return r;
}

QList<Row> rowsWhere(const QString& condition, const QVariantList& args) {
    QList<Row> out;
    QSqlQuery q = db::exec(QStringLiteral("select %1 from tbkebiao where %2 order by ID").arg(kRowColumns, condition), args);
    while (q.next()) out << rowOf(q);
    return out;
}

void insertRow(const Row& r) {
    db::insert(QStringLiteral("tbkebiao"), {{"ID", r.id}, {"nj", r.nj}, {"njmc", r.njmc}, {"bj", r.bj}, {"xm", r.xm},
                                            {"xk", r.xk}, {"jc", r.jc}, {"ampm", r.ampm}, {"wl", r.wl}, {"xkpx", r.xkpx}});
}

QString lessonText(const Row& r) { return r.njmc + u'(' + QString::number(r.bj) + QStringLiteral(") ") + r.xk; }

}  // namespace scheduling
