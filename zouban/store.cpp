/*
 * Reads and writes the walking grades in the database. tb_zb_nj holds one settings row per walking
 * grade; tb_zb_xs and tb_zb_xk hold its students and their chosen subjects with their layers;
 * tb_zb_jxb and tb_zb_jxb_xs hold its groups and their members. Every writer deletes the grade's
 * rows and inserts them anew inside a db::Transaction that commits only at the end. Every reader
 * loads the parent rows first, keeps a hash from key to list position, then attaches the child
 * rows through it. freeSlots and teachersOf read the school's timetable tables instead.
 */
#include "store.h"

#include "db.h"
#include "schema.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace zouban::store {

std::optional<Settings> gradeSettings(int nj) {
    QSqlQuery q = db::exec(QStringLiteral("select ms, fs, rl, zx, js, sd, xk, ks1, ks2 from tb_zb_nj where nj=?"), {nj});
    if (!q.next()) return std::nullopt;
    Settings o;
    const int model = q.value(0).toInt();
    // Stored code 2 reads as ThreeOfSix and 3 as ThreeOfSeven; every other value, including a
    // missing one, falls back to FirstPlusTwo.
    o.model = model == 2 ? Model::ThreeOfSix : model == 3 ? Model::ThreeOfSeven : Model::FirstPlusTwo;
    o.keepTwo = q.value(1).toInt() == 2;
    // A capacity or block count of zero or less falls back to the Settings default; minSize and
    // rooms are taken as stored, and a stored 0 rooms means no limit.
    o.capacity = q.value(2).toInt() > 0 ? q.value(2).toInt() : 45;
    o.minSize = q.value(3).toInt();
    o.rooms = q.value(4).toInt();
    o.maxBlocks = q.value(5).toInt() > 0 ? q.value(5).toInt() : 4;
    // Only the stored value 1 makes the 学考 subjects walk; any other value keeps them in the
    // classes.
    o.otherWalks = q.value(6).toInt() == 1;
    if (q.value(7).toInt() > 0) o.hoursChosen = q.value(7).toInt();
    if (q.value(8).toInt() > 0) o.hoursOther = q.value(8).toInt();
    QHash<QString, QStringList> teachers = teachersOf(nj);
    // A subject's limit is the count of its distinct teacher names, so three named teachers give
    // 3; a subject with no named teacher stays out of the hash and has no limit.
    for (auto it = teachers.cbegin(); it != teachers.cend(); ++it) o.teachers.insert(it.key(), int(it.value().size()));
    return o;
}

void saveGradeSettings(int nj, const Settings& o) {
    db::Transaction t;
    // Deleting first keeps this code at one settings row per grade whether the grade was walking
    // before or not.
    db::exec(QStringLiteral("delete from tb_zb_nj where nj=?"), {nj});
    db::insert(QStringLiteral("tb_zb_nj"), {{"nj", nj},
                                            {"ms", int(o.model)},
                                            {"fs", o.keepTwo ? 2 : 1},
                                            {"rl", o.capacity},
                                            {"zx", o.minSize},
                                            {"js", o.rooms},
                                            {"sd", o.maxBlocks},
                                            {"xk", o.otherWalks ? 1 : 0},
                                            {"ks1", o.hoursChosen},
                                            {"ks2", o.hoursOther}});
    t.commit();
}

QList<int> walkingGrades() {
    QList<int> out;
    QSqlQuery q = db::exec(QStringLiteral("select nj from tb_zb_nj order by nj"));
    while (q.next()) out << q.value(0).toInt();
    return out;
}

void removeGrade(int nj) {
    db::Transaction t;
    // Members go before their groups and choices before their students, because each subquery
    // finds its rows through the parent table; the other order would match nothing and leave
    // orphan rows.
    db::exec(QStringLiteral("delete from tb_zb_jxb_xs where jxb in (select ID from tb_zb_jxb where nj=?)"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_jxb where nj=?"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_xk where xh in (select xh from tb_zb_xs where nj=?)"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_xs where nj=?"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_nj where nj=?"), {nj});
    t.commit();
}

QList<Student> students(int nj) {
    QList<Student> out;
    QHash<QString, int> at;
    QSqlQuery q = db::exec(QStringLiteral("select xh, xm, bj from tb_zb_xs where nj=? order by bj, xh"), {nj});
    while (q.next()) {
        // at maps a student number to its place in out; the order is by class, then number.
        at.insert(q.value(0).toString(), int(out.size()));
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), {}, {}});
    }
    // Choices come in insertion order (by ID), so each student's chosen list keeps the order it
    // was written in.
    QSqlQuery c = db::exec(QStringLiteral("select k.xh, k.xk, k.cc from tb_zb_xk k join tb_zb_xs s on s.xh=k.xh "
                                          "where s.nj=? order by k.ID"),
                           {nj});
    while (c.next()) {
        const auto it = at.constFind(c.value(0).toString());
        // A number found in the choices but not in at gets no entry and is skipped.
        if (it == at.cend()) continue;
        Student& s = out[*it];
        s.chosen << c.value(1).toString();
        // Only a non-empty cc becomes a layer; replaceStudents writes an empty cc for a subject
        // without one, so the round trip keeps the layer map unchanged.
        if (!c.value(2).toString().isEmpty()) s.layer.insert(c.value(1).toString(), c.value(2).toString());
    }
    return out;
}

QStringList leavingMembers(int nj, const QList<Student>& list) {
    QSet<QString> kept;
    for (const Student& s : list) kept.insert(s.number);
    QStringList out;
    // Each number appears once, in ascending order, because of distinct and the order by.
    QSqlQuery q = db::exec(QStringLiteral("select distinct m.xh from tb_zb_jxb_xs m join tb_zb_jxb g on g.ID=m.jxb "
                                          "where g.nj=? order by m.xh"),
                           {nj});
    while (q.next())
        if (!kept.contains(q.value(0).toString())) out << q.value(0).toString();
    return out;
}

void replaceStudents(int nj, const QList<Student>& list) {
    db::Transaction t;
    // Computed inside the transaction before any delete, while the old memberships are still there
    // to compare with.
    const QStringList leaving = leavingMembers(nj, list);
    for (const QString& xh : leaving)
        db::exec(QStringLiteral("delete from tb_zb_jxb_xs where xh=? and jxb in (select ID from tb_zb_jxb where nj=?)"), {xh, nj});
    // Choices are deleted through the grade's students, so this must run before those students are
    // deleted.
    db::exec(QStringLiteral("delete from tb_zb_xk where xh in (select xh from tb_zb_xs where nj=?)"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_xs where nj=?"), {nj});
    for (const Student& s : list) {
        db::insert(QStringLiteral("tb_zb_xs"), {{"xh", s.number}, {"xm", s.name}, {"nj", nj}, {"bj", s.classNo}});
        for (const QString& subject : s.chosen)
            db::insert(QStringLiteral("tb_zb_xk"), {{"xh", s.number}, {"xk", subject}, {"cc", s.layer.value(subject)}});
    }
    t.commit();
}

QList<Group> groups(int nj) {
    QList<Group> out;
    // at maps a group's row ID to its position in out so the members can be attached.
    QHash<qint64, int> at;
    QSqlQuery q = db::exec(QStringLiteral("select ID, xk, cc, lb, sd, bh, bj, js, cd, gd from tb_zb_jxb where nj=? "
                                          "order by lb, sd, xk, cc, bh"),
                           {nj});
    while (q.next()) {
        Group g;
        // lb 2 reads as Kind::Other; any other value reads as Kind::Chosen, which saveGroups
        // writes as 1.
        g.course = {q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() == 2 ? Kind::Other : Kind::Chosen,
                    q.value(6).toInt()};
        g.block = q.value(4).toInt();
        g.number = q.value(5).toInt();
        g.teacher = q.value(7).toString();
        g.room = q.value(8).toString();
        g.pinned = q.value(9).toInt() == 1;
        at.insert(q.value(0).toLongLong(), int(out.size()));
        out.append(g);
    }
    QSqlQuery m = db::exec(QStringLiteral("select m.jxb, m.xh from tb_zb_jxb_xs m join tb_zb_jxb g on g.ID=m.jxb "
                                          "where g.nj=? order by m.jxb, m.xh"),
                           {nj});
    while (m.next()) {
        const auto it = at.constFind(m.value(0).toLongLong());
        // Members whose group ID is not among the loaded groups are dropped; each group's members
        // come in ascending number order.
        if (it != at.cend()) out[*it].members << m.value(1).toString();
    }
    return out;
}

void saveGroups(int nj, const QList<Group>& list) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_zb_jxb_xs where jxb in (select ID from tb_zb_jxb where nj=?)"), {nj});
    db::exec(QStringLiteral("delete from tb_zb_jxb where nj=?"), {nj});
    for (const Group& g : list) {
        // Every save gives each group a new ID, and its members are linked through the ID this
        // insert returns.
        const qint64 id = db::insert(QStringLiteral("tb_zb_jxb"), {{"nj", nj},
                                                                 {"xk", g.course.subject},
                                                                 {"cc", g.course.level},
                                                                 {"lb", g.course.kind == Kind::Other ? 2 : 1},
                                                                 {"sd", g.block},
                                                                 {"bh", g.number},
                                                                 {"bj", g.course.classNo},
                                                                 {"js", g.teacher},
                                                                 {"cd", g.room},
                                                                 {"gd", g.pinned ? 1 : 0}});
        for (const QString& xh : g.members) db::insert(QStringLiteral("tb_zb_jxb_xs"), {{"jxb", id}, {"xh", xh}});
    }
    t.commit();
}

int freeSlots(int nj, const QStringList& walking) {
    // The week's slots minus the school's fixed lessons: with 8 periods a day and 6 fixed rows, 40
    // − 6 = 34.
    const int week = 5 * schema::periodsPerDay() - db::count(QStringLiteral("select count(*) from tb_gudingPk"));
    QString sql = QStringLiteral("select bj, sum(ks) from tbbjxkkeshi where nj=?");
    QVariantList args{nj};
    if (!walking.isEmpty()) {
        // One placeholder per walking subject, so three subjects append " and xk not in (?,?,?)"
        // and three arguments.
        sql += QStringLiteral(" and xk not in (%1)").arg(QStringList(walking.size(), QStringLiteral("?")).join(u','));
        for (const QString& s : walking) args << s;
    }
    QSqlQuery q = db::exec(sql + QStringLiteral(" group by bj"), args);
    int most = 0;
    while (q.next()) most = std::max(most, q.value(1).toInt());
    // Clamped, so a grade whose other lessons exceed the week reports 0 rather than a negative
    // count.
    return std::max(0, week - most);
}

QHash<QString, QStringList> teachersOf(int nj) {
    QHash<QString, QStringList> out;
    // Null and empty teacher names are skipped, and each name appears once per subject, sorted by
    // subject and name.
    QSqlQuery q = db::exec(QStringLiteral("select distinct xk, xm from tbbjjs where nj=? and xm is not null and xm<>'' "
                                          "order by xk, xm"),
                           {nj});
    while (q.next()) out[q.value(0).toString()] << q.value(1).toString();
    return out;
}

}  // namespace zouban::store
