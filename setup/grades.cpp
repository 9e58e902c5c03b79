#include "grades.h"

#include "db.h"
#include "names.h"
#include "typed.h"

namespace grades {

namespace {

using typed::asTyped;
using typed::numberOrNull;
using typed::numeric;

// A range of two boxes is illegal when only one of them holds a number or
// when the end lies before the start.
bool rangeIllegal(const QString& from, const QString& to) {
    if (numeric(from) != numeric(to)) return true;
    return !from.isEmpty() && !to.isEmpty() && numberOrNull(to).toDouble() < numberOrNull(from).toDouble();
}

Refusal duplicate(const char* what) {
    return {QStringLiteral("操作失败，%1重复！").arg(QString::fromUtf8(what)), QStringLiteral("警告"), {}};
}

QList<std::pair<QString, QVariant>> columns(const Input& in) {
    return {{"nj", asTyped(in.nj)},
            {"njmc", names::clean(in.njmc)},
            {"bjn", asTyped(in.bjn)},
            {"wkbj1", numberOrNull(in.wkbj1)},
            {"wkbj2", numberOrNull(in.wkbj2)},
            {"lkbj1", numberOrNull(in.lkbj1)},
            {"lkbj2", numberOrNull(in.lkbj2)}};
}

}  // namespace

const QStringList& copyTables() {
    static const QStringList t{QStringLiteral("tbkebiao"),          QStringLiteral("tbbjxkkeshi"),
                               QStringLiteral("tbbjjs"),            QStringLiteral("tb_banzhuren"),
                               QStringLiteral("admin_keshi_count"), QStringLiteral("admin_keshi_list"),
                               // the automatic scheduling's rules by grade
                               QStringLiteral("tb_set_liantang"),   QStringLiteral("tb_set_heban"),
                               QStringLiteral("tb_set_changdi_xk")};
    return t;
}

QList<Row> all() {
    QList<Row> rows;
    QSqlQuery q = db::exec(QStringLiteral(
        "select ID, nj, njmc, bjn, wkbj1, wkbj2, lkbj1, lkbj2 from tbnianji order by nj asc"));
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.nj = q.value(1);
        r.njmc = q.value(2);
        r.bjn = q.value(3);
        r.wkbj1 = q.value(4);
        r.wkbj2 = q.value(5);
        r.lkbj1 = q.value(6);
        r.lkbj2 = q.value(7);
        rows << r;
    }
    return rows;
}

std::optional<Refusal> check(const Input& in) {
    const QString tip = QStringLiteral("提示");
    if (in.nj.isEmpty()) return Refusal{QStringLiteral("请录入年级序号！"), tip, QStringLiteral("txt_nj")};
    const QString njmc = names::clean(in.njmc);
    if (njmc.isEmpty()) return Refusal{QStringLiteral("请录入年级名称！"), tip, QStringLiteral("txt_njmc")};
    if (const QString why = names::problem(njmc, QStringLiteral("年级名称")); !why.isEmpty())
        return Refusal{why, tip, QStringLiteral("txt_njmc")};
    if (in.bjn.isEmpty()) return Refusal{QStringLiteral("请录入班级个数！"), tip, QStringLiteral("txt_bjn")};
    if (rangeIllegal(in.wkbj1, in.wkbj2))
        return Refusal{QStringLiteral("文科起止班级不合法！"), tip, QStringLiteral("txt_wkbj1")};
    if (rangeIllegal(in.lkbj1, in.lkbj2))
        return Refusal{QStringLiteral("理科起止班级不合法！"), tip, QStringLiteral("txt_lkbj1")};
    if (numeric(in.wkbj1) != numeric(in.lkbj1))
        return Refusal{QStringLiteral("设置了文科就须设置理科，设置了理科就要设置文科。不能只设置文科或只设置理科！"),
                       tip, QStringLiteral("txt_lkbj1")};
    return std::nullopt;
}

std::optional<Refusal> add(const Input& in) {
    if (db::exists(QStringLiteral("select ID from tbnianji where nj=?"), {asTyped(in.nj)}))
        return duplicate("年级序号");
    if (db::exists(QStringLiteral("select ID from tbnianji where njmc=?"), {names::clean(in.njmc)}))
        return duplicate("年级名称");
    db::insert(QStringLiteral("tbnianji"), columns(in));
    return std::nullopt;
}

std::optional<Refusal> update(qint64 id, const Input& in) {
    if (!db::exists(QStringLiteral("select ID from tbnianji where ID=?"), {id}))
        return Refusal{QStringLiteral("操作失败，该年级已不存在（可能已被删除），请重新选择！"), QStringLiteral("提示"), {},
                       true};
    const QVariant nj = asTyped(in.nj);
    if (db::exists(QStringLiteral("select ID from tbnianji where ID<>? and nj=?"), {id, nj}))
        return duplicate("年级序号");
    const QString njmc = names::clean(in.njmc);
    if (db::exists(QStringLiteral("select ID from tbnianji where ID<>? and njmc=?"), {id, njmc}))
        return duplicate("年级名称");

    db::Transaction t;
    QSqlQuery old = db::exec(QStringLiteral("select nj, njmc from tbnianji where ID=?"), {id});
    if (!old.next()) throw db::Error(QStringLiteral("该年级已不存在，请重新选择。"), QStringLiteral("tbnianji"));
    const QVariant oldNj = old.value(0);
    const QString oldNjmc = old.value(1).toString();
    old.finish();

    QStringList sets;
    QVariantList args;
    for (const auto& [name, v] : columns(in)) {
        sets << name + QStringLiteral("=?");
        args << v;
    }
    args << id;
    db::exec(QStringLiteral("update tbnianji set %1 where ID=?").arg(sets.join(QLatin1Char(','))), args);

    if (nj != oldNj)
        for (const QString& table : copyTables())
            db::exec(QStringLiteral("update %1 set nj=? where nj=?").arg(table), {nj, oldNj});
    if (njmc != oldNjmc)
        for (const QString& table : copyTables())
            db::exec(QStringLiteral("update %1 set njmc=? where njmc=?").arg(table), {njmc, oldNjmc});
    t.commit();
    return std::nullopt;
}

void remove(qint64 id) { db::exec(QStringLiteral("delete from tbnianji where ID=?"), {id}); }

}  // namespace grades
