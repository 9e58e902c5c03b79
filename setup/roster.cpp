#include "roster.h"

#include "db.h"
#include "names.h"
#include "pinyin.h"

namespace roster {

namespace {

QList<Teacher> read(const QString& where, const QVariantList& args) {
    QSqlQuery q = db::exec(
        QStringLiteral("select ID, xm, py, xk from tbjsmd %1 order by gbk(xm) asc, ID").arg(where), args);
    QList<Teacher> rows;
    while (q.next())
        rows << Teacher{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return rows;
}

Refusal duplicateName() {
    return {QStringLiteral("操作失败，姓名重复\r\n\r\n如确实存有重名，请区别出来，如张三重名，则改为张三小！"),
            QStringLiteral("警告"), {}};
}

}  // namespace

QList<Teacher> all() { return read({}, {}); }

QList<Teacher> ofSubject(const QString& xk) { return read(QStringLiteral("where xk=?"), {xk}); }

QList<Teacher> search(const QString& text) {
    return read(QStringLiteral("where py like ? or xm like ? or xk like ?"),
                {text + u'%', u'%' + text + u'%', u'%' + text + u'%'});
}

QString title(int rows) { return QStringLiteral("　全校 ") + QString::number(rows) + QStringLiteral(" 位教师"); }

int withoutClasses() {
    return db::count(QStringLiteral("select count(*) from tbjsmd")) -
           db::count(QStringLiteral("select count(*) from tbjsmd where xm in (select xm from tbbjjs)"));
}

QString withoutClassesText(int n) {
    return QStringLiteral("当前有 ") + QString::number(n) + QStringLiteral(" 位没任课的教师");
}

int obtainable() {
    return db::count(QStringLiteral("select count(*) from (select distinct xm, xk from tbbjjs where xm<>'') b"
                                    " where not exists (select 1 from tbjsmd j where j.xm=b.xm)"));
}

QString obtainableText(int n) {
    return QStringLiteral("当前可从班级教师中获取 ") + QString::number(n) + QStringLiteral(" 位教师");
}

std::optional<Refusal> check(const QString& typedXm, const QString& typedXk) {
    const QString tip = QStringLiteral("提示");
    const QString xm = names::clean(typedXm), xk = names::clean(typedXk);
    if (xm.isEmpty()) return Refusal{QStringLiteral("请录入姓名！"), tip, QStringLiteral("txtxm")};
    if (xk.isEmpty()) return Refusal{QStringLiteral("请录入学科！"), tip, QStringLiteral("com_xk")};
    if (const QString why = names::problem(xm, QStringLiteral("教师姓名")); !why.isEmpty())
        return Refusal{why, tip, QStringLiteral("txtxm")};
    if (const QString why = names::problem(xk, QStringLiteral("学科名称")); !why.isEmpty())
        return Refusal{why, tip, QStringLiteral("com_xk")};
    return std::nullopt;
}

std::optional<Refusal> add(const QString& typedXm, const QString& typedXk) {
    const QString xm = names::clean(typedXm), xk = names::clean(typedXk);
    if (db::exists(QStringLiteral("select ID from tbjsmd where xm=?"), {xm})) return duplicateName();
    db::insert(QStringLiteral("tbjsmd"), {{"xm", xm}, {"py", get_pinyin_initials(xm)}, {"xk", xk}});
    return std::nullopt;
}

std::optional<Refusal> update(qint64 id, const QString& typedXm, const QString& typedXk) {
    const QString xm = names::clean(typedXm), xk = names::clean(typedXk);
    if (db::exists(QStringLiteral("select ID from tbjsmd where ID<>? and xm=?"), {id, xm})) return duplicateName();
    db::Transaction t;
    QSqlQuery old = db::exec(QStringLiteral("select xm, xk from tbjsmd where ID=?"), {id});
    if (!old.next())
        return Refusal{QStringLiteral("操作失败，该教师已不在名单中，请重新选择！"), QStringLiteral("警告"), {}};
    const QString oldXm = old.value(0).toString();
    const QString oldXk = old.value(1).toString();
    const QString py = get_pinyin_initials(xm);
    db::exec(QStringLiteral("update tbjsmd set xm=?, py=?, xk=? where ID=?"), {xm, py, xk, id});
    if (xk != oldXk) {
        // Null order number when the subject is not in the subject table.
        const QVariant px = db::value(QStringLiteral("select px from tbxueke where xk=?"), {xk});
        db::exec(QStringLiteral("update tbkebiao set xk=?, xkpx=? where xm=?"), {xk, px, oldXm});
        db::exec(QStringLiteral("update tbbjjs set xk=?, xkpx=? where xm=?"), {xk, px, oldXm});
        db::exec(QStringLiteral("update admin_keshi_list set xk=? where xm=?"), {xk, oldXm});
        db::exec(QStringLiteral("update tb_set_js_hd set xk=? where xm=?"), {xk, oldXm});
    }
    if (xm != oldXm) {
        db::exec(QStringLiteral("update tbkebiao set xm=? where xm=?"), {xm, oldXm});
        db::exec(QStringLiteral("update tbbjjs set xm=?, py=? where xm=?"), {xm, py, oldXm});
        db::exec(QStringLiteral("update tb_banzhuren set xm=? where xm=?"), {xm, oldXm});
        db::exec(QStringLiteral("update admin_keshi_list set xm=? where xm=?"), {xm, oldXm});
        // The teacher's blocked times and daily maximum are kept under the name too.
        db::exec(QStringLiteral("update tb_set_js_hd set xm=?, py=? where xm=?"), {xm, py, oldXm});
        db::exec(QStringLiteral("update tb_set_js_zd set xm=? where xm=?"), {xm, oldXm});
    }
    t.commit();
    return std::nullopt;
}

void remove(qint64 id) { db::exec(QStringLiteral("delete from tbjsmd where ID=?"), {id}); }

void remove(const QList<qint64>& ids) {
    db::Transaction t;
    for (qint64 id : ids) remove(id);
    t.commit();
}

int takeFromAssignments() {
    db::Transaction t;
    // Pairs by name, then subject: a teacher with two subjects gets the first.
    QSqlQuery q = db::exec(QStringLiteral(
        "select xm, xk from (select distinct xm, xk from tbbjjs where xm<>'') d order by gbk(xm), gbk(xk)"));
    int added = 0;
    while (q.next()) {
        const QString xm = q.value(0).toString();
        if (db::exists(QStringLiteral("select ID from tbjsmd where xm=?"), {xm})) continue;
        db::insert(QStringLiteral("tbjsmd"), {{"xm", xm}, {"py", get_pinyin_initials(xm)}, {"xk", q.value(1)}});
        ++added;
    }
    t.commit();
    return added;
}

int purgeWithoutClasses() {
    db::Transaction t;
    QSqlQuery q = db::exec(
        QStringLiteral("delete from tbjsmd where not exists (select 1 from tbbjjs b where b.xm=tbjsmd.xm)"));
    const int n = q.numRowsAffected();
    t.commit();
    return n;
}

}  // namespace roster
