#include "termdays.h"

#include "db.h"
#include "term.h"

#include <algorithm>

namespace termdays {

namespace {

QDate stored(const char* column) {
    return QDate::fromString(
        db::value(QStringLiteral("select %1 from tb_set_xueqi order by ID limit 1").arg(QLatin1String(column))).toString(),
        Qt::ISODate);
}

}  // namespace

bool stored() { return stored("ksrq").isValid() && stored("jsrq").isValid(); }

Term read(const QDate& today) {
    Term t;
    t.first = stored("ksrq");
    t.last = stored("jsrq");
    if (t.first.isValid() && t.last.isValid()) {
        QSqlQuery q = db::exec(QStringLiteral("select rq from tb_set_fkrq order by rq"));
        while (q.next()) {
            const QDate d = QDate::fromString(q.value(0).toString(), Qt::ISODate);
            if (d.isValid() && (t.off.isEmpty() || t.off.last() != d)) t.off << d;
        }
        return t;
    }
    const int y = term::schoolYearStart(today);
    if (term::half(today) == QStringLiteral("上学期")) {
        t.first = QDate(y, 9, 1);
        t.last = QDate(y + 1, 1, 20);
    } else {
        t.first = QDate(y + 1, 3, 1);
        t.last = QDate(y + 1, 7, 10);
    }
    return t;
}

std::optional<Refusal> check(const Term& t) {
    const QString title = QStringLiteral("提示");
    if (!t.first.isValid()) return Refusal{QStringLiteral("请录入学期的第一天"), title, QStringLiteral("dt_ksrq")};
    if (!t.last.isValid()) return Refusal{QStringLiteral("请录入学期的最后一天"), title, QStringLiteral("dt_jsrq")};
    if (t.last < t.first)
        return Refusal{QStringLiteral("学期的最后一天不能早于第一天"), title, QStringLiteral("dt_jsrq")};
    if (t.first.daysTo(t.last) > 366)
        return Refusal{QStringLiteral("一个学期不能超过一年"), title, QStringLiteral("dt_jsrq")};
    for (const QDate& d : t.off)
        if (d < t.first || d > t.last)
            return Refusal{QStringLiteral("放假日期 %1 不在学期之内").arg(d.toString(Qt::ISODate)), title,
                           QStringLiteral("lvw_fkrq")};
    return std::nullopt;
}

void save(const Term& t) {
    db::Transaction tr;
    db::exec(QStringLiteral("delete from tb_set_xueqi"));
    db::exec(QStringLiteral("delete from tb_set_fkrq"));
    db::insert(QStringLiteral("tb_set_xueqi"),
               {{"ksrq", t.first.toString(Qt::ISODate)}, {"jsrq", t.last.toString(Qt::ISODate)}});
    QList<QDate> off = t.off;
    std::sort(off.begin(), off.end());
    off.erase(std::unique(off.begin(), off.end()), off.end());
    for (const QDate& d : off) db::insert(QStringLiteral("tb_set_fkrq"), {{"rq", d.toString(Qt::ISODate)}});
    tr.commit();
}

QString termName(const QDate& today) {
    const QDate first = stored("ksrq");
    return term::name(first.isValid() ? first : today);
}

}  // namespace termdays
