#include "teacherblocks.h"

#include "db.h"

namespace teacherblocks {

namespace {

const QString kSearch = QStringLiteral(" (py like ? escape '\\' or xm like ? escape '\\') ");

QVariantList searchArgs(const QString& search) {
    const QString s = db::likeLiteral(search);
    return {s + QLatin1Char('%'), QLatin1Char('%') + s + QLatin1Char('%')};
}

Teacher teacher(const QSqlQuery& q) { return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}; }

}  // namespace

QList<Teacher> available(const QString& search, const QString& subject) {
    QString sql = QStringLiteral("select distinct xm, py, xk, xkpx from tbbjjs where ID is not null");
    QVariantList args;
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and") + kSearch;
        args << searchArgs(search);
    }
    if (!subject.isEmpty()) {
        sql += QStringLiteral(" and xk like ? escape '\\'");
        args << QLatin1Char('%') + db::likeLiteral(subject) + QLatin1Char('%');
    }
    sql += QStringLiteral(" and xm<>'' and xm not in (select distinct xm from tb_set_js_hd where xm is not null)"
                          " order by xkpx");
    QList<Teacher> list;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) list << teacher(q);
    return list;
}

bool searchHitsStored(const QString& search) {
    return db::exists(QStringLiteral("select ID from tb_set_js_hd where") + kSearch + QStringLiteral("limit 1"),
                      searchArgs(search));
}

QList<Teacher> stored() {
    QList<Teacher> list;
    QSqlQuery q = db::exec(QStringLiteral("select xm, py, xk from (select distinct xm, py, xk from tb_set_js_hd "
                                          "where ID is not null and xm<>'') d order by gbk(xm)"));
    while (q.next()) list << teacher(q);
    return list;
}

QSet<int> blocked(const QString& xm) {
    QSet<int> s;
    QSqlQuery q = db::exec(QStringLiteral("select jc from tb_set_js_hd where xm=? order by jc"), {xm});
    while (q.next()) s.insert(q.value(0).toInt());
    return s;
}

void block(const QList<Teacher>& teachers, int jc) {
    db::Transaction t;
    for (const Teacher& x : teachers) {
        if (db::exists(QStringLiteral("select ID from tb_set_js_hd where xm=? and jc=?"), {x.xm, jc})) continue;
        db::insert(QStringLiteral("tb_set_js_hd"), {{"xm", x.xm}, {"xk", x.xk}, {"py", x.py}, {"jc", jc}});
    }
    t.commit();
}

void unblock(const QStringList& names, int jc) {
    db::Transaction t;
    for (const QString& xm : names) db::exec(QStringLiteral("delete from tb_set_js_hd where xm=? and jc=?"), {xm, jc});
    t.commit();
}

void clear(const QStringList& names) {
    db::Transaction t;
    for (const QString& xm : names) db::exec(QStringLiteral("delete from tb_set_js_hd where xm=?"), {xm});
    t.commit();
}

}  // namespace teacherblocks
