#include "assignments.h"

#include "db.h"
#include "pinyin.h"
#include "twoweek.h"
#include "workbench.h"

namespace views {

namespace {

struct Table {
    QString name;
    QString column;
};

Table table(Kind k) {
    return k == Kind::Teachers ? Table{QStringLiteral("tbbjjs"), QStringLiteral("xm")}
                               : Table{QStringLiteral("tbbjxkkeshi"), QStringLiteral("ks")};
}

}  // namespace

QList<ClassItem> classItems(Kind k, int nj, int bj) {
    const Table t = table(k);
    QSqlQuery q = db::exec(
        QStringLiteral("select ID, xk, %1 from %2 where nj=? and bj=? order by xkpx asc, ID").arg(t.column, t.name),
        {nj, bj});
    // A quota with its half lesson reads "1.5".
    const QSet<qint64> halves = k == Kind::Quotas ? twoweek::halfQuotas() : QSet<qint64>();
    QList<ClassItem> out;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        out << ClassItem{id, q.value(1).toString(), scheduling::withHalf(q.value(2), halves.contains(id))};
    }
    return out;
}

QStringList missingSubjects(Kind k, int nj, int bj) {
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbxueke where xk not in "
                                          "(select xk from %1 where nj=? and bj=? and xk is not null) order by px, ID")
                               .arg(table(k).name),
                           {nj, bj});
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

qint64 addItem(Kind k, const ClassRef& c, const QString& xk, const QVariant& given) {
    // A subject without a teacher yet has an empty name.
    const QVariant value = k == Kind::Teachers && given.toString().isNull() ? QVariant(QStringLiteral("")) : given;
    const QVariant px = db::value(QStringLiteral("select px from tbxueke where xk=? order by ID limit 1"), {xk});
    QList<std::pair<QString, QVariant>> cols{
        {QStringLiteral("nj"), c.nj}, {QStringLiteral("njmc"), c.njmc}, {QStringLiteral("bj"), c.bj},
        {QStringLiteral("xk"), xk},   {QStringLiteral("xkpx"), px},     {table(k).column, value}};
    if (k == Kind::Teachers) cols << std::pair{QStringLiteral("py"), QVariant(get_pinyin_initials(value.toString()))};
    return db::insert(table(k).name, cols);
}

namespace addcaption {

QString initial(const QString& word) {
    return QStringLiteral("新增学科或") + word + QStringLiteral("，请先从右侧选择班级");
}

QString prefix(const QString& njmc, int bj) {
    return QStringLiteral("新增") + njmc + u'(' + QString::number(bj) + QStringLiteral(")班\n");
}

QString forClass(const QString& njmc, int bj, const QString& word) {
    return prefix(njmc, bj) + QStringLiteral("的学科或") + word;
}

QString withoutValue(const QString& njmc, int bj, const QString& xk, const QString& word) {
    return prefix(njmc, bj) + QStringLiteral("学科") + xk + QStringLiteral("，") + word + QStringLiteral("无");
}

QString withValue(const QString& njmc, int bj, const QString& xk, const QString& value) {
    return prefix(njmc, bj) + xk + QStringLiteral("：") + value;
}

QString noSubject(bool classChosen, const QString& word) {
    return classChosen ? QStringLiteral("新增学科及") + word
                       : QStringLiteral("新增学科或") + word + QStringLiteral("\n请先从右边选择班级");
}

QString noClassWarning(const QString& word) {
    return QStringLiteral("要新增班级学科或") + word + QStringLiteral("，请先从右边选择班级！");
}

}  // namespace addcaption

}  // namespace views
