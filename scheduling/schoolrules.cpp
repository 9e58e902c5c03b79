#include "schoolrules.h"

#include "db.h"
#include "names.h"
#include "slotcode.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace scheduling::rules {

namespace {

bool hasTable(const char* name) {
    return db::hasTable(QString::fromLatin1(name));
}

// Names of the settings in tb_set_zdpk_cs.
const QString kGapsHard = QStringLiteral("kongjie_yg");
const QString kBorders = QStringLiteral("liantang_jg");
const QString kTeacherMax = QStringLiteral("js_meitian_zd");
const QString kCountEachClass = QStringLiteral("heban_meiban");

QString classText(const QString& njmc, int bj) { return QStringLiteral("%1（%2）班").arg(njmc).arg(bj); }

}  // namespace

QString nameKey(const QString& name) { return names::key(name); }

// ---- settings ---------------------------------------------------------------------

Options options() {
    Options o;
    if (!hasTable("tb_set_zdpk_cs")) return o;
    QSqlQuery q = db::exec(QStringLiteral("select mc, z from tb_set_zdpk_cs order by ID"));
    while (q.next()) {
        const QString mc = q.value(0).toString();
        const int z = q.value(1).toInt();
        if (mc == kGapsHard) o.gapsHard = z != 0;
        else if (mc == kBorders) o.borders = z & 0x1FF;
        else if (mc == kTeacherMax) o.teacherMax = std::clamp(z, 0, kMaxDaily);
        else if (mc == kCountEachClass) o.countEachClass = z != 0;
    }
    return o;
}

void saveOptions(const Options& o) {
    db::Transaction t;
    const QList<std::pair<QString, int>> values = {
        {kGapsHard, o.gapsHard ? 1 : 0}, {kBorders, o.borders}, {kTeacherMax, o.teacherMax},
        {kCountEachClass, o.countEachClass ? 1 : 0}};
    for (const auto& [mc, z] : values) {
        db::exec(QStringLiteral("delete from tb_set_zdpk_cs where mc=?"), {mc});
        db::insert(QStringLiteral("tb_set_zdpk_cs"), {{"mc", mc}, {"z", z}});
    }
    t.commit();
}

// ---- double periods -------------------------------------------------------------------

QList<Double> doubles() {
    QList<Double> out;
    if (!hasTable("tb_set_liantang")) return out;
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, ts from tb_set_liantang order by nj, bj, ID"));
    while (q.next()) out << Double{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt()};
    return out;
}

int doublesOf(const QList<Double>& all, int nj, int bj, const QString& xk) {
    const QString k = nameKey(xk);
    int grade = 0;
    for (const Double& d : all) {
        if (d.nj != nj || nameKey(d.xk) != k) continue;
        if (d.bj == bj) return d.count;
        if (d.bj == 0) grade = d.count;
    }
    return grade;
}

QString doublesRefusal(const QList<Double>& rows) {
    // Every class of every grade with its quota of each subject.
    QStringList short_;
    QSqlQuery q = db::exec(QStringLiteral(
        "select k.nj, coalesce(n.njmc, k.njmc), k.bj, k.xk, k.ks from tbbjxkkeshi k left join tbnianji n on n.nj=k.nj "
        "where k.ks>0 and k.ID=(select min(ID) from tbbjxkkeshi y where y.nj=k.nj and y.bj=k.bj and y.xk=k.xk) "
        "order by k.nj, k.bj, k.xkpx"));
    while (q.next()) {
        const int d = doublesOf(rows, q.value(0).toInt(), q.value(2).toInt(), q.value(3).toString());
        if (d * 2 > q.value(4).toInt())
            short_ << QStringLiteral("%1%2每周 %3 节，排不下 %4 次连堂")
                          .arg(classText(q.value(1).toString(), q.value(2).toInt()), q.value(3).toString())
                          .arg(q.value(4).toInt())
                          .arg(d);
    }
    for (const Double& d : rows)
        if (d.count < 0 || d.count > 4) return QStringLiteral("每周连堂次数只能是 0 到 4。");
    if (short_.isEmpty()) return {};
    const int n = int(short_.size());
    if (n > 5) short_ = short_.mid(0, 5) << QStringLiteral("……（共 %1 处）").arg(n);
    return QStringLiteral("连堂课要占两节应排课时，以下班级的课时不够：\r\n\r\n") + short_.join(QStringLiteral("\r\n"));
}

void saveDoubles(const QList<Double>& rows) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_liantang"));
    for (const Double& d : rows) {
        if (d.bj == 0 && d.count == 0) continue;
        const QVariant njmc = db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {d.nj});
        db::insert(QStringLiteral("tb_set_liantang"),
                   {{"nj", d.nj}, {"njmc", njmc}, {"bj", d.bj}, {"xk", d.xk}, {"ts", d.count}});
    }
    t.commit();
}

bool doubleFits(int p, int periods, int borders) {
    if (p < 1 || p + 1 > periods) return false;
    if (p == slot::morningPeriods(periods)) return false;  // the noon break
    return !(borders >> (p - 1) & 1);
}

// ---- rooms --------------------------------------------------------------------------------

QList<Room> rooms() {
    QList<Room> out;
    if (!hasTable("tb_set_changdi")) return out;
    QSqlQuery q = db::exec(QStringLiteral("select ID, mc, rl from tb_set_changdi order by ID"));
    while (q.next()) out << Room{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), {}};
    QSqlQuery u = db::exec(QStringLiteral(
        "select u.cd, u.xk, u.nj from tb_set_changdi_xk u left join tbxueke x on x.xk=u.xk "
        "order by u.cd, u.nj, coalesce(x.px, 999), u.ID"));
    while (u.next())
        for (Room& r : out)
            if (r.id == u.value(0).toLongLong()) r.uses << RoomUse{u.value(1).toString(), u.value(2).toInt()};
    return out;
}

QString useText(const RoomUse& u) {
    if (u.nj == 0) return u.xk;
    const QString njmc = db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {u.nj}).toString();
    return u.xk + QStringLiteral(" ") + (njmc.isEmpty() ? QString::number(u.nj) : njmc);
}

QString roomRefusal(const Room& r) {
    const QString name = names::clean(r.name);
    if (const QString why = names::problem(name, QStringLiteral("场地名称"), 20); !why.isEmpty()) return why;
    if (r.capacity < 1 || r.capacity > kMaxCapacity)
        return QStringLiteral("场地容量（同时上课的班数）只能是 1 到 %1。").arg(kMaxCapacity);
    if (r.uses.isEmpty()) return QStringLiteral("请选择在该场地上课的学科！");
    for (const Room& o : rooms()) {
        if (o.id == r.id) continue;
        if (nameKey(names::clean(o.name)) == nameKey(name)) return QStringLiteral("已有名为“%1”的场地！").arg(name);
        for (const RoomUse& a : r.uses)
            for (const RoomUse& b : o.uses)
                if (nameKey(a.xk) == nameKey(b.xk) && (a.nj == 0 || b.nj == 0 || a.nj == b.nj))
                    return QStringLiteral("%1已在场地“%2”上课，一门学科只能用一个场地。").arg(useText(a), o.name);
    }
    for (int i = 0; i < r.uses.size(); ++i)
        for (int k = 0; k < i; ++k)
            if (nameKey(r.uses[i].xk) == nameKey(r.uses[k].xk) &&
                (r.uses[i].nj == 0 || r.uses[k].nj == 0 || r.uses[i].nj == r.uses[k].nj))
                return QStringLiteral("%1列了两次。").arg(useText(r.uses[i]));
    return {};
}

qint64 saveRoom(const Room& r) {
    db::Transaction t;
    qint64 id = r.id;
    const QString name = names::clean(r.name);
    if (id == 0) {
        id = db::insert(QStringLiteral("tb_set_changdi"), {{"mc", name}, {"rl", r.capacity}});
    } else {
        db::exec(QStringLiteral("update tb_set_changdi set mc=?, rl=? where ID=?"), {name, r.capacity, id});
        db::exec(QStringLiteral("delete from tb_set_changdi_xk where cd=?"), {id});
    }
    for (const RoomUse& u : r.uses) {
        const QVariant njmc =
            u.nj == 0 ? QVariant(QString()) : db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {u.nj});
        db::insert(QStringLiteral("tb_set_changdi_xk"), {{"cd", id}, {"xk", u.xk}, {"nj", u.nj}, {"njmc", njmc}});
    }
    t.commit();
    return id;
}

void removeRoom(qint64 id) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_changdi_xk where cd=?"), {id});
    db::exec(QStringLiteral("delete from tb_set_changdi where ID=?"), {id});
    t.commit();
}

// ---- teachers -----------------------------------------------------------------------------

QHash<QString, int> teacherMaxima() {
    QHash<QString, int> out;
    if (!hasTable("tb_set_js_zd")) return out;
    QSqlQuery q = db::exec(QStringLiteral("select xm, zd from tb_set_js_zd where zd>0 order by ID"));
    while (q.next()) out.insert(q.value(0).toString(), std::min(q.value(1).toInt(), kMaxDaily));
    return out;
}

void saveTeacherMax(const QString& xm, int max) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_js_zd where xm=?"), {xm});
    if (max > 0) db::insert(QStringLiteral("tb_set_js_zd"), {{"xm", xm}, {"zd", std::min(max, kMaxDaily)}});
    t.commit();
}

void saveTeacherMaxima(const QHash<QString, int>& maxima) {
    db::Transaction t;
    for (auto it = maxima.cbegin(); it != maxima.cend(); ++it) saveTeacherMax(it.key(), it.value());
    t.commit();
}

QList<Meeting> meetings() {
    QList<Meeting> out;
    if (!hasTable("tb_set_jyhd")) return out;
    QSqlQuery q = db::exec(QStringLiteral(
        "select j.xk, j.sj from tb_set_jyhd j left join tbxueke x on x.xk=j.xk order by j.sj, coalesce(x.px, 999), j.ID"));
    while (q.next()) out << Meeting{q.value(0).toString(), q.value(1).toInt()};
    return out;
}

void addMeeting(const Meeting& m) {
    db::Transaction t;
    if (!db::exists(QStringLiteral("select ID from tb_set_jyhd where xk=? and sj=?"), {m.xk, m.halfDay}))
        db::insert(QStringLiteral("tb_set_jyhd"), {{"xk", m.xk}, {"sj", m.halfDay}});
    t.commit();
}

void removeMeeting(const Meeting& m) {
    db::exec(QStringLiteral("delete from tb_set_jyhd where xk=? and sj=?"), {m.xk, m.halfDay});
}

QString halfDayText(int halfDay) {
    const QString day = QStringList{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                    QStringLiteral("周四"), QStringLiteral("周五")}
                            .value(halfDay / 10 - 1);
    return day + (halfDay % 10 == 1 ? QStringLiteral("上午") : QStringLiteral("下午"));
}

QStringList meetingTeachers(const QString& xk) {
    QStringList out;
    QSet<QString> seen;
    QSqlQuery q = db::exec(QStringLiteral("select xm from (select xm from tbjsmd where xk=? and xm<>'' union "
                                          "select xm from tbbjjs where xk=? and xm<>'') u order by gbk(xm)"),
                           {xk, xk});
    while (q.next()) {
        const QString xm = q.value(0).toString();
        if (seen.contains(nameKey(xm))) continue;
        seen.insert(nameKey(xm));
        out << xm;
    }
    return out;
}

}  // namespace scheduling::rules
