#include "combined.h"

#include "db.h"
#include "schoolrules.h"
#include "twoweek.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace scheduling::combined {

namespace {

QString key(int nj, int bj, const QString& xk) {
    return QStringLiteral("%1/%2/").arg(nj).arg(bj) + rules::nameKey(xk);
}

bool hasTable() {
    return db::hasTable(QStringLiteral("tb_set_heban"));
}

}  // namespace

QString classesText(const QString& njmc, const QList<int>& classes) {
    QStringList parts;
    for (int bj : classes) parts << QStringLiteral("（%1）").arg(bj);
    return njmc + parts.join(QStringLiteral("、")) + QStringLiteral(" 班");
}

QString groupText(const Group& g) {
    QStringList bj;
    for (int c : g.classes) bj << QString::number(c);
    return QStringLiteral("【%1 %2：%3 班】").arg(g.njmc, g.xk, bj.join(QStringLiteral("、")));
}

QList<Group> all() {
    QList<Group> out;
    if (!hasTable()) return out;
    QHash<int, int> at;  // hb -> index
    QSqlQuery q = db::exec(QStringLiteral(
        "select h.hb, h.nj, coalesce(n.njmc, h.njmc), h.bj, h.xk from tb_set_heban h "
        "left join tbnianji n on n.nj=h.nj order by h.hb, h.bj"));
    while (q.next()) {
        const int hb = q.value(0).toInt();
        auto it = at.find(hb);
        if (it == at.end()) {
            it = at.insert(hb, int(out.size()));
            Group g;
            g.id = hb;
            g.nj = q.value(1).toInt();
            g.njmc = q.value(2).toString();
            g.xk = q.value(4).toString();
            out << g;
        }
        const int bj = q.value(3).toInt();
        if (!out[*it].classes.contains(bj)) out[*it].classes << bj;
    }
    for (Group& g : out) {
        std::sort(g.classes.begin(), g.classes.end());
        g.xm = db::value(QStringLiteral("select xm from tbbjjs where nj=? and bj=? and xk=? order by ID limit 1"),
                         {g.nj, g.classes.value(0), g.xk})
                   .toString();
    }
    std::sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
        if (a.nj != b.nj) return a.nj < b.nj;
        if (a.xk != b.xk) return a.xk < b.xk;
        return a.classes.value(0) < b.classes.value(0);
    });
    return out;
}

Index::Index(const QList<Group>& groups) : groups_(groups) {
    for (int i = 0; i < groups_.size(); ++i)
        for (int bj : groups_[i].classes) of_.insert(key(groups_[i].nj, bj, groups_[i].xk), i);
}

const Group* Index::groupOf(int nj, int bj, const QString& xk) const {
    const auto it = of_.constFind(key(nj, bj, xk));
    return it == of_.cend() ? nullptr : &groups_[*it];
}

QList<int> Index::otherClasses(const Group& g, int bj) {
    QList<int> out;
    for (int c : g.classes)
        if (c != bj) out << c;
    return out;
}

bool Index::oneLesson(const QList<At>& lessons) const {
    if (lessons.size() < 2) return false;
    const Group* g = groupOf(lessons[0].nj, lessons[0].bj, lessons[0].xk);
    if (!g) return false;
    QSet<int> seen;
    for (const At& a : lessons) {
        if (groupOf(a.nj, a.bj, a.xk) != g || seen.contains(a.bj)) return false;
        seen.insert(a.bj);
    }
    return true;
}

std::optional<Group> groupOf(int nj, int bj, const QString& xk) {
    if (!hasTable()) return std::nullopt;
    const QVariant hb = db::value(QStringLiteral("select hb from tb_set_heban where nj=? and bj=? and xk=? limit 1"),
                                  {nj, bj, xk});
    if (hb.isNull()) return std::nullopt;
    for (const Group& g : all())
        if (g.id == hb.toInt()) return g;
    return std::nullopt;
}

std::optional<Group> groupOfLesson(qint64 id) {
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, xm from tbkebiao where ID=?"), {id});
    if (!q.next()) return std::nullopt;
    const std::optional<Group> g = groupOf(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString());
    if (!g || !classesWith(*g, q.value(3).toString(), -1).contains(q.value(1).toInt())) return std::nullopt;
    return g;
}

QList<int> classesWith(const Group& g, const QString& xm, int bj) {
    QList<int> out;
    const QList<QString> xms = teachers(g);
    for (int i = 0; i < g.classes.size(); ++i)
        if (g.classes[i] != bj && !xm.isEmpty() && rules::nameKey(xms[i]) == rules::nameKey(xm)) out << g.classes[i];
    return out;
}

QList<qint64> lessonRows(const Group& g, const QString& xm, int jc) {
    QList<qint64> out;
    QSqlQuery q = db::exec(QStringLiteral("select ID, bj from tbkebiao where nj=? and xk=? and xm=? and jc=? order by bj, ID"),
                           {g.nj, g.xk, xm, jc});
    while (q.next())
        if (g.classes.contains(q.value(1).toInt())) out << q.value(0).toLongLong();
    return out;
}

QList<QString> teachers(const Group& g) {
    QList<QString> out;
    for (int bj : g.classes)
        out << db::value(QStringLiteral("select xm from tbbjjs where nj=? and bj=? and xk=? order by ID limit 1"),
                         {g.nj, bj, g.xk})
                   .toString();
    return out;
}

QList<int> quotas(const Group& g) {
    QList<int> out;
    for (int bj : g.classes) {
        QSqlQuery q = db::exec(QStringLiteral("select ks, ID from tbbjxkkeshi where nj=? and bj=? and xk=? order by ID limit 1"),
                               {g.nj, bj, g.xk});
        out << (q.next() ? twoweek::halves(q.value(0).toInt(), twoweek::hasHalf(q.value(1).toLongLong())) : 0);
    }
    return out;
}

QStringList subjectsOf(int nj) {
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbbjjs where nj=? and xm<>'' group by xk order by min(xkpx), xk"), {nj});
    while (q.next()) out << q.value(0).toString();
    return out;
}

QStringList teachersOf(int nj, const QString& xk) {
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("select xm from (select distinct xm from tbbjjs where nj=? and xk=? and xm<>'') d "
                                          "order by gbk(xm)"),
                           {nj, xk});
    while (q.next()) out << q.value(0).toString();
    return out;
}

QList<Choice> classesOf(int nj, const QString& xk, const QString& xm) {
    QList<Choice> out;
    QSqlQuery q = db::exec(QStringLiteral("select distinct b.bj, (select ks from tbbjxkkeshi k where k.nj=b.nj and "
                                          "k.bj=b.bj and k.xk=b.xk order by k.ID limit 1) from tbbjjs b where b.nj=? and "
                                          "b.xk=? and b.xm=? order by b.bj"),
                           {nj, xk, xm});
    while (q.next()) out << Choice{q.value(0).toInt(), q.value(1).toInt()};
    return out;
}

QString refusal(const Group& g) {
    if (g.nj == 0) return QStringLiteral("请选择年级！");
    if (g.xk.trimmed().isEmpty()) return QStringLiteral("请选择学科！");
    if (g.classes.size() < 2) return QStringLiteral("合班至少要有两个班！");
    const QList<QString> xm = teachers(g);
    QList<int> without;
    for (int i = 0; i < g.classes.size(); ++i)
        if (xm[i].isEmpty()) without << g.classes[i];
    if (!without.isEmpty())
        return QStringLiteral("%1的%2没有任课教师，不能合班。").arg(classesText(g.njmc, without), g.xk);
    for (int i = 1; i < g.classes.size(); ++i)
        if (rules::nameKey(xm[i]) != rules::nameKey(xm[0]))
            return QStringLiteral("%1的%2由不同的教师上（%3、%4），合班的课要由同一位教师上。")
                .arg(classesText(g.njmc, {g.classes[0], g.classes[i]}), g.xk, xm[0], xm[i]);
    const QList<int> ks = quotas(g);
    for (int i = 1; i < g.classes.size(); ++i)
        if (ks[i] != ks[0]) {
            QStringList each;
            for (int k = 0; k < g.classes.size(); ++k)
                each << QStringLiteral("（%1）班 %2 节").arg(g.classes[k]).arg(twoweek::halvesText(ks[k]));
            return QStringLiteral("%1的%2每周应排课时不同（%3），合班的各班课时要相同。")
                .arg(classesText(g.njmc, g.classes), g.xk, each.join(QStringLiteral("，")));
        }
    if (ks[0] == 0) return QStringLiteral("%1的%2没有应排课时。").arg(classesText(g.njmc, g.classes), g.xk);
    for (int bj : g.classes) {
        const QVariant other = db::value(
            QStringLiteral("select hb from tb_set_heban where nj=? and bj=? and xk=? and hb<>? limit 1"),
            {g.nj, bj, g.xk, g.id});
        if (!other.isNull())
            return QStringLiteral("%1的%2已在另一个合班中。").arg(classesText(g.njmc, {bj}), g.xk);
    }
    return {};
}

int save(const Group& g) {
    db::Transaction t;
    int hb = g.id;
    if (hb == 0) hb = db::value(QStringLiteral("select coalesce(max(hb), 0) + 1 from tb_set_heban")).toInt();
    db::exec(QStringLiteral("delete from tb_set_heban where hb=?"), {hb});
    for (int bj : g.classes)
        db::insert(QStringLiteral("tb_set_heban"), {{"hb", hb}, {"nj", g.nj}, {"njmc", g.njmc}, {"bj", bj}, {"xk", g.xk}});
    t.commit();
    return hb;
}

void remove(int id) { db::exec(QStringLiteral("delete from tb_set_heban where hb=?"), {id}); }

QList<qint64> repeatedRows(int nj) {
    QList<qint64> out;
    for (const Group& g : all()) {
        if (g.nj != nj || g.xm.isEmpty()) continue;
        QSet<int> seen;  // slots already counted
        QSqlQuery q = db::exec(
            QStringLiteral("select ID, bj, jc from tbkebiao where nj=? and xk=? and xm=? order by jc, bj, ID"),
            {nj, g.xk, g.xm});
        while (q.next()) {
            if (!g.classes.contains(q.value(1).toInt())) continue;
            const int jc = q.value(2).toInt();
            if (seen.contains(jc)) out << q.value(0).toLongLong();
            else seen.insert(jc);
        }
    }
    return out;
}

}  // namespace scheduling::combined
