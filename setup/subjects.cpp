#include "subjects.h"

#include "db.h"
#include "names.h"
#include "typed.h"

namespace subjects {

using typed::asTyped;

QList<Row> all() {
    QList<Row> rows;
    QSqlQuery q = db::exec(QStringLiteral("select ID, px, xk from tbxueke order by px asc"));
    while (q.next()) rows << Row{q.value(0).toLongLong(), q.value(1), q.value(2).toString()};
    return rows;
}

QStringList names() {
    QStringList n;
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbxueke order by px"));
    while (q.next()) n << q.value(0).toString();
    return n;
}

std::optional<Refusal> check(const QString& px, const QString& typedXk) {
    const QString tip = QStringLiteral("提示");
    const QString xk = names::clean(typedXk);
    if (px.isEmpty()) return Refusal{QStringLiteral("请录入序号！"), tip, QStringLiteral("txtpx")};
    if (xk.isEmpty()) return Refusal{QStringLiteral("请录入学科！"), tip, QStringLiteral("txtxk")};
    if (const QString why = names::problem(xk, QStringLiteral("学科名称")); !why.isEmpty())
        return Refusal{why, tip, QStringLiteral("txtxk")};
    return std::nullopt;
}

std::optional<Refusal> add(const QString& px, const QString& typedXk) {
    const QString xk = names::clean(typedXk);
    if (db::exists(QStringLiteral("select ID from tbxueke where px=?"), {asTyped(px)}))
        return Refusal{QStringLiteral("操作失败，序号重复！"), QStringLiteral("警告"), {}};
    if (db::exists(QStringLiteral("select ID from tbxueke where xk=?"), {xk}))
        return Refusal{QStringLiteral("操作失败，学科重复！"), QStringLiteral("警告"), {}};
    db::insert(QStringLiteral("tbxueke"), {{"px", asTyped(px)}, {"xk", xk}});
    return std::nullopt;
}

std::optional<Refusal> update(qint64 id, const QString& px, const QString& typedXk) {
    const QString xk = names::clean(typedXk);
    if (!db::exists(QStringLiteral("select ID from tbxueke where ID=?"), {id}))
        return Refusal{QStringLiteral("操作失败，该学科已不存在（可能已被删除），请重新选择！"), QStringLiteral("提示"), {},
                       true};
    if (db::exists(QStringLiteral("select ID from tbxueke where ID<>? and xk=?"), {id, xk}))
        return Refusal{QStringLiteral("操作失败，学科重复！"), QStringLiteral("警告"), {}};
    db::exec(QStringLiteral("update tbxueke set px=?, xk=? where ID=?"), {asTyped(px), xk, id});
    return std::nullopt;
}

void remove(qint64 id) { db::exec(QStringLiteral("delete from tbxueke where ID=?"), {id}); }

QSet<int> blocked(const QString& xk) {
    QSet<int> s;
    QSqlQuery q = db::exec(QStringLiteral("select jc from tb_set_xk_hd where xk=? order by jc"), {xk});
    while (q.next()) s.insert(q.value(0).toInt());
    return s;
}

void block(const QString& xk, int jc) {
    if (db::exists(QStringLiteral("select ID from tb_set_xk_hd where xk=? and jc=?"), {xk, jc})) return;
    db::insert(QStringLiteral("tb_set_xk_hd"), {{"xk", xk}, {"jc", jc}});
}

void unblock(const QString& xk, int jc) {
    db::exec(QStringLiteral("delete from tb_set_xk_hd where xk=? and jc=?"), {xk, jc});
}

}  // namespace subjects
