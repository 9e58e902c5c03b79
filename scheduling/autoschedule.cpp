#include "autoschedule.h"

#include "autocheck.h"
#include "breaches.h"
#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "initialize.h"
#include "locks.h"
#include "schoolrules.h"
#include "slotcode.h"
#include "twoweek.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace autoschedule {

using scheduling::kRowColumns;
using scheduling::rowOf;
using scheduling::rules::nameKey;
namespace combined = scheduling::combined;
namespace rules = scheduling::rules;

namespace {

bool inWeek(int jc, int periods) { return slot::valid(jc) && slot::period(jc) <= periods; }

const int kDefaultWeights[kRules] = {10, 5, 3, 5, 2, 10, 3, 3};
// Teachers' compact days are asked by some schools only.
const bool kDefaultOn[kRules] = {true, true, true, true, true, true, false, false};

// The scope's lessons and its teachers' lessons elsewhere, as a digest of
// their contents in ID order.
QByteArray watchedDigest(const Scope& scope, const QSet<QString>& teachers) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    QSqlQuery q = db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc from tbkebiao order by ID"));
    while (q.next()) {
        const int nj = q.value(1).toInt(), bj = q.value(2).toInt();
        const bool inScope = (scope.nj == 0 || nj == scope.nj) && (scope.bj == 0 || bj == scope.bj);
        if (!inScope && !teachers.contains(nameKey(q.value(3).toString()))) continue;
        QStringList cells;
        for (int i = 0; i < 6; ++i) cells << q.value(i).toString();
        h.addData(cells.join(u'\x1f').toUtf8());
        h.addData(QByteArrayView("\x1e"));
    }
    return h.result();
}

}  // namespace

QString classText(const QString& njmc, int bj) { return QStringLiteral("【%1（%2） 班】").arg(asText(njmc), asText(bj)); }

int lockedIn(const Scope& s) {
    int n = 0;
    const QSet<qint64> locked = scheduling::locks::all();
    if (locked.isEmpty()) return 0;
    QSqlQuery q = db::exec(QStringLiteral("select ID from tbkebiao where (?=0 or nj=?) and (?=0 or bj=?)"), {s.nj, s.nj, s.bj, s.bj});
    while (q.next()) n += locked.contains(q.value(0).toLongLong());
    return n;
}

QString scopeText(const Scope& s) {
    if (s.nj == 0) return QStringLiteral("全校");
    if (s.bj == 0) return QStringLiteral("【%1 年级】").arg(s.njmc);
    return classText(s.njmc, s.bj);
}

// ---- settings ----------------------------------------------------------------

Settings defaultSettings() {
    Settings s;
    for (int r = 0; r < kRules; ++r) s[r] = {kDefaultOn[r], kDefaultWeights[r], r == NoGap};
    return s;
}

Settings loadSettings() {
    Settings s = defaultSettings();
    s[NoGap].hard = rules::options().gapsHard;
    if (!db::hasTable(QStringLiteral("tb_set_zdpk_gz"))) return s;
    QSqlQuery q = db::exec(QStringLiteral("select gz, qy, qz from tb_set_zdpk_gz order by ID"));
    while (q.next()) {
        const int r = q.value(0).toInt() - 1;
        if (r < 0 || r >= kRules) continue;
        s[r].on = q.value(1).toInt() != 0;
        s[r].weight = std::clamp(q.value(2).toInt(), 1, kMaxWeight);
    }
    return s;
}

void saveSettings(const Settings& s) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_zdpk_gz"));
    for (int r = 0; r < kRules; ++r)
        db::insert(QStringLiteral("tb_set_zdpk_gz"), {{"gz", r + 1}, {"qy", s[r].on ? 1 : 0}, {"qz", s[r].weight}});
    rules::Options o = rules::options();
    o.gapsHard = s[NoGap].hard;
    rules::saveOptions(o);
    t.commit();
}

Weights weightsOf(const Settings& s) {
    Weights w{};
    for (int r = 0; r < kRules; ++r) w[r] = s[r].on && !(r == NoGap && s[r].hard) ? s[r].weight : 0;
    // Few days for a teacher and the days evenly filled cannot both be had: the few days win.
    if (w[TeacherCluster]) w[TeacherDays] = 0;
    return w;
}

Options optionsOf(const Settings& s) {
    Options o;
    o.weights = weightsOf(s);
    o.gapsHard = s[NoGap].on && s[NoGap].hard;
    return o;
}

QString ruleText(Rule r) {
    switch (r) {
    case DailyOnce: return QStringLiteral("同一学科在一个班每天至多一节（每周超过5节的每天至多两节，且不在同一个半天；连堂课算一次）");
    case Spread: return QStringLiteral("同一学科的课尽量隔天上（每周两节的如周一、周三，三节的排周一、三、五；周五和周一不算相邻）");
    case CoreMorning: return QStringLiteral("语文、数学、英语尽量排在上午");
    case TeacherRun: return QStringLiteral("教师连续上课不超过四节");
    case TeacherDays: return QStringLiteral("教师的课分布在各天，每天大致一样多");
    case NoGap: return QStringLiteral("班级每天从第1节起连着上课，中间不留空节（空节只留在一天的最后）");
    case TeacherIdle: return QStringLiteral("教师一天的课之间尽量少有空闲的节次");
    case TeacherCluster: return QStringLiteral("教师的课集中在尽量少的几天（启用时第5条不起作用）");
    case kRules: break;
    }
    return {};
}

// ---- reading -----------------------------------------------------------------

namespace {

// Names numbered as they come, the same number for names the database takes
// for equal (ASCII letters without case). Exact spellings are remembered, so
// that a name repeated in thousands of rows is looked up once.
class Names {
public:
    int id(const QString& name) {
        const auto it = exact_.constFind(name);
        if (it != exact_.cend()) return *it;
        const QString key = nameKey(name);
        auto jt = folded_.constFind(key);
        const int v = jt != folded_.cend() ? *jt : int(folded_.size());
        if (jt == folded_.cend()) folded_.insert(key, v);
        exact_.insert(name, v);
        return v;
    }
    int find(const QString& name) const {
        const auto it = exact_.constFind(name);
        if (it != exact_.cend()) return *it;
        return folded_.value(nameKey(name), -1);
    }

private:
    QHash<QString, int> exact_, folded_;
};

// The sessions (double periods counted once) of staying lessons in the
// slots of mask, by day and half-day, with the doubles among them (at most wanted).
struct Sessions {
    std::array<std::uint8_t, kDays> am{}, pm{};
    int doubles = 0;
};
Sessions sessionsOf(Mask mask, Mask doubleStarts, int morning, int wanted) {
    Sessions out;
    for (int s = 0; s < kBits; ++s) {
        if (!(mask & one(s))) continue;
        if (out.doubles < wanted && (doubleStarts & one(s)) && (mask & one(s + 1))) {
            ++out.doubles;
            mask &= ~one(s + 1);
        }
        (s % 9 < morning ? out.am : out.pm)[s / 9]++;
    }
    return out;
}

}  // namespace

Input read(const Scope& scope, bool clearFirst) {
    Input in;
    in.scope = scope;
    in.clearFirst = clearFirst;
    int periods = app::g().jnall();
    if (periods < 6 || periods > 9) periods = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu"), {}, 8).toInt();
    in.periods = std::clamp(periods, 6, 9);
    Model& m = in.model;
    m.periods = in.periods;
    m.morning = slot::morningPeriods(in.periods);
    const rules::Options options = rules::options();
    for (int d = 0; d < kDays; ++d)
        for (int p = 1; p < in.periods; ++p)
            if (rules::doubleFits(p, in.periods, options.borders)) m.doubleStarts |= one(d * 9 + p - 1);

    // The week: the periods of each day, without the fixed lessons.
    Mask week = 0;
    for (int jc : slot::all())
        if (inWeek(jc, in.periods)) week |= one(bitOf(jc));
    Mask fixed = 0;
    {
        QSqlQuery q = db::exec(QStringLiteral("select jc from tb_gudingPk"));
        while (q.next()) {
            const int jc = q.value(0).toInt();
            if (inWeek(jc, in.periods)) fixed |= one(bitOf(jc));
        }
    }
    in.fixedSlots = popcount(fixed);
    const Mask usable = week & ~fixed;

    // The scope's classes, numbered grade by grade.
    QHash<int, std::pair<int, int>> gradeClasses;  // nj -> (first class index, bjn)
    QHash<int, int> gradeSize;                     // nj -> bjn, every grade
    {
        QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji order by nj, ID"));
        while (q.next()) {
            const int nj = q.value(0).toInt();
            if (!gradeSize.contains(nj)) gradeSize.insert(nj, q.value(2).toInt());
            if ((scope.nj != 0 && nj != scope.nj) || gradeClasses.contains(nj)) continue;
            const int bjn = q.value(2).toInt();
            gradeClasses.insert(nj, {int(in.classes.size()) - (scope.bj ? scope.bj - 1 : 0), bjn});
            for (int bj = 1; bj <= bjn; ++bj)
                if (scope.bj == 0 || bj == scope.bj) in.classes.push_back({nj, q.value(1).toString(), bj, usable, 0, {usable, usable}});
        }
    }
    m.classes = int(in.classes.size());
    auto classOf = [&](int nj, int bj) {
        const auto it = gradeClasses.constFind(nj);
        if (it == gradeClasses.cend() || bj < 1 || bj > it->second) return -1;
        if (scope.bj != 0 && bj != scope.bj) return -1;
        return it->first + bj - 1;
    };

    Names subjects, teachers;
    // Quotas of the scope's class subjects (the first row of each), in half
    // lessons (twoweek.h).
    struct Want {
        int cls, x, halves;
        QString xk;
    };
    std::vector<Want> wants;
    QHash<qint64, int> quotaOf;  // nj << 40 | bj << 20 | subject -> halves, every class
    {
        const QSet<qint64> half = twoweek::halfQuotas();
        QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, ks, ID from tbbjxkkeshi order by ID"));
        while (q.next()) {
            const int nj = q.value(0).toInt(), bj = q.value(1).toInt();
            const QString xk = q.value(2).toString();
            const int x = subjects.id(xk);
            const qint64 key = qint64(nj) << 40 | qint64(bj) << 20 | x;
            if (quotaOf.contains(key)) continue;
            const int halves = twoweek::halves(std::max(0, q.value(3).toInt()), half.contains(q.value(4).toLongLong()));
            quotaOf.insert(key, halves);
            const int c = classOf(nj, bj);
            if (c >= 0 && halves > 0) wants.push_back({c, x, halves, xk});
        }
    }
    // Class teachers (the first row of each class subject), and who teaches
    // each subject anywhere (for the subject meetings).
    struct Assigned {
        QString xm, xk;
    };
    QHash<qint64, Assigned> teacherOf;  // nj << 40 | bj << 20 | subject, every class
    QHash<int, QSet<int>> subjectTeachers;  // subject -> teacher names
    {
        QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, xm from tbbjjs order by ID"));
        while (q.next()) {
            const QString xk = q.value(2).toString(), xm = q.value(3).toString();
            const int x = subjects.id(xk);
            const qint64 key = qint64(q.value(0).toInt()) << 40 | qint64(q.value(1).toInt()) << 20 | x;
            if (!teacherOf.contains(key)) teacherOf.insert(key, {xm, xk});
            if (!xm.isEmpty()) subjectTeachers[x].insert(teachers.id(xm));
        }
        q = db::exec(QStringLiteral("select xm, xk from tbjsmd where xm<>''"));
        while (q.next()) subjectTeachers[subjects.id(q.value(1).toString())].insert(teachers.id(q.value(0).toString()));
    }

    // Blocked slots, and the half-days of the subject meetings.
    QHash<int, Mask> subjectBlocked, teacherBlocked;
    {
        QSqlQuery q = db::exec(QStringLiteral("select xk, jc from tb_set_xk_hd"));
        while (q.next())
            if (inWeek(q.value(1).toInt(), in.periods)) subjectBlocked[subjects.id(q.value(0).toString())] |= one(bitOf(q.value(1).toInt()));
        q = db::exec(QStringLiteral("select xm, jc from tb_set_js_hd"));
        while (q.next())
            if (inWeek(q.value(1).toInt(), in.periods)) teacherBlocked[teachers.id(q.value(0).toString())] |= one(bitOf(q.value(1).toInt()));
        for (const rules::Meeting& meeting : rules::meetings()) {
            const int d = meeting.halfDay / 10 - 1;
            if (d < 0 || d >= kDays) continue;
            Mask half = 0;
            for (int p = 1; p <= in.periods; ++p)
                if ((p <= m.morning) == (meeting.halfDay % 10 == 1)) half |= one(d * 9 + p - 1);
            for (int name : subjectTeachers.value(subjects.id(meeting.xk))) teacherBlocked[name] |= half;
        }
    }
    QHash<int, int> maxOf;  // teacher name -> most lessons a day
    {
        const QHash<QString, int> own = rules::teacherMaxima();
        for (auto it = own.cbegin(); it != own.cend(); ++it) maxOf.insert(teachers.id(it.key()), it.value());
    }
    const QList<rules::Double> doubles = rules::doubles();

    // Rooms: the room of a subject in a grade.
    const QList<rules::Room> roomList = rules::rooms();
    auto roomOf = [&](int x, int nj) {
        for (int r = 0; r < roomList.size(); ++r)
            for (const rules::RoomUse& u : roomList[r].uses)
                if ((u.nj == 0 || u.nj == nj) && subjects.find(u.xk) == x) return r;
        return -1;
    };
    for (const rules::Room& r : roomList) {
        Room room;
        room.capacity = r.capacity;
        m.rooms.push_back(room);
        in.roomNames.push_back(r.name);
    }

    // Combined groups, with what keeps each from being one lesson.
    const combined::Index groups = combined::Index::load();
    in.groups = groups.groups();
    std::vector<bool> groupUsable(in.groups.size(), false);
    for (int g = 0; g < in.groups.size(); ++g) {
        const combined::Group& G = in.groups[g];
        const int x = subjects.id(G.xk);
        bool inScope = false;
        QStringList names;
        QList<int> quotas;
        bool missing = false;
        for (int bj : G.classes) {
            inScope = inScope || classOf(G.nj, bj) >= 0;
            if (bj > gradeSize.value(G.nj, 0)) missing = true;
            const qint64 key = qint64(G.nj) << 40 | qint64(bj) << 20 | x;
            names << teacherOf.value(key).xm;
            quotas << quotaOf.value(key, 0);
        }
        if (!inScope) continue;
        QString why;
        if (missing) why = QStringLiteral("有的班已不在年级中");
        else if (names.contains(QString())) why = QStringLiteral("有的班没有任课教师");
        else if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return nameKey(n) != nameKey(names[0]); }))
            why = QStringLiteral("各班的任课教师不同（%1）").arg(names.join(QStringLiteral("、")));
        else if (std::any_of(quotas.begin(), quotas.end(), [&](int q) { return q != quotas[0]; })) {
            QStringList each;
            for (int i = 0; i < G.classes.size(); ++i)
                each << QStringLiteral("（%1）班 %2 节").arg(asText(G.classes[i]), asText(twoweek::halvesText(quotas[i])));
            why = QStringLiteral("各班每周应排课时不同（%1）").arg(each.join(QStringLiteral("，")));
        }
        if (why.isEmpty()) groupUsable[g] = true;
        else in.groupNotes << QStringLiteral("合班%1%2，不能合在一起上，各班分别排。").arg(combined::groupText(G), why);
    }
    QHash<int, int> groupAt;  // group id -> index
    for (int g = 0; g < in.groups.size(); ++g) groupAt.insert(in.groups[g].id, g);
    auto groupIndexOf = [&](int nj, int bj, const QString& xk) {
        const combined::Group* g = groups.groupOf(nj, bj, xk);
        if (!g) return -1;
        const int i = groupAt.value(g->id, -1);
        return i >= 0 && groupUsable[i] ? i : -1;
    };

    // The scope's class subjects, with their teachers numbered as they come.
    struct ClassSubject {
        int cls, x, halves, group;  // the quota in half lessons
        QString xk;
        int teacher = -1;
        int staying = 0;   // half lessons that stay (also beyond the day's periods)
        Mask placed = 0;   // where those within the week sit
        int missing() const { return std::max(0, halves - staying); }
    };
    std::vector<ClassSubject> cs;
    QHash<qint64, int> csIndex;  // class << 32 | subject -> cs
    QHash<int, int> teacherIndex;  // teacher name -> model teacher
    for (const Want& w : wants) {
        const Input::Class& k = in.classes[w.cls];
        const Assigned a = teacherOf.value(qint64(k.nj) << 40 | qint64(k.bj) << 20 | w.x);
        ClassSubject c{w.cls, w.x, w.halves, groupIndexOf(k.nj, k.bj, w.xk), a.xk.isEmpty() ? w.xk : a.xk};
        if (!a.xm.isEmpty()) {
            const int name = teachers.id(a.xm);
            auto it = teacherIndex.find(name);
            if (it == teacherIndex.end()) {
                it = teacherIndex.insert(name, int(in.teachers.size()));
                const int max = maxOf.value(name, options.teacherMax);
                const Mask open = usable & ~teacherBlocked.value(name);
                in.teachers.push_back({a.xm, open, max, {open, open}});
                Teacher t;
                t.maxDaily = max;
                m.teachers.push_back(t);
                in.watchedTeachers.insert(nameKey(a.xm));
            }
            c.teacher = *it;
        }
        csIndex.insert(qint64(w.cls) << 32 | w.x, int(cs.size()));
        cs.push_back(c);
    }

    // Every lesson. Those of the scope's classes go when the scope is
    // cleared; the others stay: they keep their class and their teacher busy
    // and count for their class subject. Lessons of one teacher in one slot
    // are collected for the clashes, and a room's lessons for its slots.
    QHash<qint64, QList<qint64>> atSlot;  // teacher name << 8 | jc -> IDs
    QHash<qint64, combined::Index::At> rowAt;  // ID -> class subject, for the clashes
    QSet<qint64> concerning;  // IDs in the scope's classes
    const QSet<qint64> locked = scheduling::locks::all();  // stay also when the scope is cleared
    std::vector<std::array<Mask, 2>> teacherStaying(in.teachers.size(), {0, 0});  // by week
    const QHash<qint64, int> lessonWeeks = twoweek::lessonWeeks();
    std::vector<int> teacherBeyond(in.teachers.size(), 0);
    QSet<QString> roomSlots;  // "room/jc/group or ID": a combined lesson takes its room once
    QHash<qint64, Mask> groupSlotsOutside;  // group << 32 | class of the group outside the scope -> its slots
    {
        QSqlQuery q = db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc, njmc from tbkebiao order by ID"));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const int nj = q.value(1).toInt(), bj = q.value(2).toInt();
            // Everything the clearing deletes (also rows of classes a grade no
            // longer has), except the locked lessons.
            if (clearFirst && (scope.nj == 0 || nj == scope.nj) && (scope.bj == 0 || bj == scope.bj)) {
                if (!locked.contains(id)) continue;
                ++in.lockedKept;
            }
            const int c = classOf(nj, bj);
            const QString xm = q.value(3).toString(), xk = q.value(4).toString();
            const int jc = q.value(5).toInt();
            const bool valid = inWeek(jc, in.periods);
            const int parity = lessonWeeks.value(id, twoweek::Every);
            // The weeks it takes its slot in (bit 0 单周, bit 1 双周).
            const Mask weeks = Mask(twoweek::weeksOf(parity));
            const int name = xm.isEmpty() ? -1 : teachers.id(xm);
            const int x = subjects.id(xk);
            if (c >= 0) {
                ++in.classes[c].staying;
                for (int w = 0; w < 2 && valid; ++w)
                    if (weeks >> w & 1) in.classes[c].weekFree[w] &= ~one(bitOf(jc));
                const int i = csIndex.value(qint64(c) << 32 | x, -1);
                if (i >= 0) {
                    cs[i].staying += parity == twoweek::Every ? 2 : 1;
                    if (valid) cs[i].placed |= one(bitOf(jc));
                }
                if (!valid) {
                    Row r;
                    r.id = id;
                    r.nj = nj;
                    r.njmc = q.value(6).toString();
                    r.bj = bj;
                    r.xm = xm;
                    r.xk = xk;
                    r.jc = jc;
                    in.beyond << r;
                }
            }
            const int t = name < 0 ? -1 : teacherIndex.value(name, -1);
            if (t >= 0) {
                for (int w = 0; w < 2 && valid; ++w)
                    if (weeks >> w & 1) teacherStaying[t][w] |= one(bitOf(jc));
                if (!valid) ++teacherBeyond[t];
            }
            const int g = valid ? groupIndexOf(nj, bj, xk) : -1;
            if (g >= 0 && c < 0) groupSlotsOutside[qint64(g) << 32 | bj] |= one(bitOf(jc));
            if (valid) {
                const int r = roomOf(x, nj);
                if (r >= 0) {
                    const QString key = QStringLiteral("%1/%2/").arg(r).arg(jc) +
                                        (g >= 0 ? QStringLiteral("g%1").arg(g) : QString::number(id));
                    if (!roomSlots.contains(key)) {
                        roomSlots.insert(key);
                        m.rooms[r].used[bitOf(jc)]++;
                    }
                }
            }
            if (name >= 0) {
                atSlot[qint64(name) << 8 | (jc & 0xFF)] << id;
                rowAt.insert(id, {nj, bj, xk});
                if (c >= 0) concerning.insert(id);
            }
        }
    }
    in.watched = watchedDigest(scope, in.watchedTeachers);
    if (clearFirst) {
        QSqlQuery q = db::exec(QStringLiteral("select %1 from tbkebiao k where (?=0 or k.nj=?) and (?=0 or k.bj=?) order by ID")
                                   .arg(kRowColumns),
                               {scope.nj, scope.nj, scope.bj, scope.bj});
        while (q.next())
            if (!locked.contains(q.value(0).toLongLong())) in.cleared << rowOf(q);
    }
    for (Input::Class& k : in.classes) k.free = k.weekFree[0] & k.weekFree[1];
    for (size_t t = 0; t < in.teachers.size(); ++t) {
        // A teacher's day counts a lesson of one week like one of every week.
        const Mask busy = teacherStaying[t][0] | teacherStaying[t][1];
        in.teachers[t].free &= ~busy;
        for (int w = 0; w < 2; ++w) in.teachers[t].weekFree[w] &= ~teacherStaying[t][w];
        Teacher& T = m.teachers[t];
        for (int d = 0; d < kDays; ++d) {
            T.periods[d] = std::uint16_t(busy >> (d * 9) & 0x1FF);
            T.count[d] = std::uint8_t(popcount(busy >> (d * 9) & 0x1FF));
        }
        T.total = popcount(busy) + teacherBeyond[t];
    }

    // Clashes that concern the scope (one of its classes or teachers); one
    // lesson of a combined group is none.
    // Lessons of 单周 and of 双周 meet in their own week only.
    QList<qint64> clashing;
    for (auto it = atSlot.cbegin(); it != atSlot.cend(); ++it) {
        if (it->size() < 2) continue;
        for (const int week : {twoweek::Odd, twoweek::Even}) {
            bool concerns = teacherIndex.contains(int(it.key() >> 8));
            QList<combined::Index::At> where;
            QList<qint64> ids;
            for (qint64 id : *it) {
                if (!twoweek::meet(lessonWeeks.value(id, twoweek::Every), week)) continue;
                concerns = concerns || concerning.contains(id);
                where << rowAt.value(id);
                ids << id;
            }
            if (ids.size() > 1 && concerns && !groups.oneLesson(where))
                for (qint64 id : ids)
                    if (!clashing.contains(id)) clashing << id;
        }
    }
    if (!clashing.isEmpty()) {
        std::sort(clashing.begin(), clashing.end());
        QHash<QString, int> at;  // "name/jc" -> clash
        QSqlQuery q = db::exec(QStringLiteral("select ID, njmc, bj, xm, jc from tbkebiao order by nj, bj, ID"));
        while (q.next()) {
            if (!std::binary_search(clashing.cbegin(), clashing.cend(), q.value(0).toLongLong())) continue;
            const QString key = nameKey(q.value(3).toString()) + u'/' + q.value(4).toString();
            auto it = at.find(key);
            if (it == at.end()) {
                it = at.insert(key, int(in.clashes.size()));
                in.clashes << Input::Clash{q.value(3).toString(), q.value(4).toInt(), {}};
            }
            in.clashes[*it].classes << classText(q.value(1).toString(), q.value(2).toInt());
        }
        std::sort(in.clashes.begin(), in.clashes.end(),
                  [](const Input::Clash& a, const Input::Clash& b) { return a.jc != b.jc ? a.jc < b.jc : a.xm < b.xm; });
    }

    // The class subjects as the search's events: a combined group's class
    // subjects as one event (its lessons still missing in all of its classes;
    // what one class misses beyond that as an event of its own). Quotas are
    // in half lessons: the whole lessons missing go into the event, half a
    // lesson left is paired below.
    m.classBusy.resize(in.classes.size());
    for (size_t c = 0; c < in.classes.size(); ++c) m.classBusy[c] = week & ~in.classes[c].free;
    auto addEvent = [&](const std::vector<int>& members, const ClassSubject& c, int need, Mask stayingSlots,
                        int wanted, Mask anchor, int group) {
        const Input::Class& k = in.classes[members.front()];
        Event e;
        e.classes = members;
        e.teacher = c.teacher;
        e.quota = (c.halves + 1) / 2;
        e.need = std::max(0, need);
        e.core = c.xk == QStringLiteral("语文") || c.xk == QStringLiteral("数学") || c.xk == QStringLiteral("英语");
        e.room = roomOf(c.x, k.nj);
        const Sessions st = sessionsOf(stayingSlots, m.doubleStarts, m.morning, wanted);
        e.am = st.am;
        e.pm = st.pm;
        e.doubles = std::clamp(wanted - st.doubles, 0, e.need / 2);
        if (e.teacher >= 0) {
            Mask allowed = usable & ~subjectBlocked.value(c.x);
            for (int member : members) allowed &= in.classes[member].free;
            if (anchor) {
                // With classes outside the scope: only where those have this lesson.
                allowed &= anchor & ~teacherBlocked.value(teachers.find(in.teachers[e.teacher].xm));
            } else {
                allowed &= in.teachers[e.teacher].free;
            }
            e.allowed = allowed;
            m.teachers[e.teacher].total += e.need;
        }
        m.events.push_back(e);
        in.subjects.push_back(c.xk);
        in.eventGroup.push_back(group);
        in.doublesWanted.push_back(wanted);
        in.alternate.emplace_back();
    };
    // Half lessons still to place: class subjects (cs) with their classes
    // (several for a combined group).
    struct HalfLesson {
        std::vector<int> classes;
        int cs = 0, group = -1;
    };
    std::vector<HalfLesson> halves;
    auto addWhole = [&](const std::vector<int>& members, const ClassSubject& c, int missing, Mask stayingSlots,
                        int wanted, Mask anchor, int group, int csOf) {
        addEvent(members, c, missing / 2, stayingSlots, wanted, anchor, group);
        if (missing % 2) halves.push_back({members, csOf, group});
    };
    std::vector<bool> done(cs.size(), false);
    for (size_t i = 0; i < cs.size(); ++i) {
        if (done[i]) continue;
        const ClassSubject& c = cs[i];
        const Input::Class& k = in.classes[c.cls];
        const int wanted = rules::doublesOf(doubles, k.nj, k.bj, c.xk);
        if (c.group < 0 || c.teacher < 0) {
            addWhole({c.cls}, c, c.missing(), c.placed, wanted, 0, -1, int(i));
            continue;
        }
        const combined::Group& G = in.groups[c.group];
        std::vector<int> members;  // cs of the group's classes in the scope
        Mask anchor = 0, common = ~Mask(0);
        bool outside = false;
        int wantedAll = wanted;
        for (int bj : G.classes) {
            const int cl = classOf(G.nj, bj);
            if (cl < 0) {
                const Mask theirs = groupSlotsOutside.value(qint64(c.group) << 32 | bj);
                anchor = outside ? anchor & theirs : theirs;
                outside = true;
                continue;
            }
            const int j = csIndex.value(qint64(cl) << 32 | c.x, -1);
            if (j < 0) continue;
            members.push_back(j);
            done[j] = true;
            common &= cs[j].placed;
            wantedAll = std::min(wantedAll, rules::doublesOf(doubles, G.nj, bj, c.xk));
        }
        if (outside) anchor &= ~common;
        int need = c.halves;
        std::vector<int> classes;
        for (int j : members) {
            need = std::min(need, cs[j].missing());
            classes.push_back(cs[j].cls);
        }
        if (outside && !anchor) anchor = one(kBits);  // nowhere: the classes outside have no such lesson yet
        addWhole(classes, c, need, members.size() == 1 ? cs[members[0]].placed : common, wantedAll, anchor, c.group,
                 int(i));
        // What a class misses beyond the group's lessons.
        bool apart = false;
        for (int j : members) {
            const int rest = cs[j].missing() - std::max(0, need);
            if (rest <= 0 && cs[j].placed == common) continue;
            apart = true;
            if (rest > 0) addWhole({cs[j].cls}, cs[j], rest, cs[j].placed & ~common, 0, 0, -1, j);
        }
        if (apart)
            in.groupNotes << QStringLiteral("合班%1各班已排的课不在同一时间，还缺的课有一部分各班分别排。").arg(combined::groupText(G));
    }

    // The half lessons: two of one class (different subjects) share a slot,
    // then two of one teacher's subject in two classes, each in its week;
    // the rest go alone. A half may go where its classes and its teacher are
    // free in one week (a lesson of the other week may stay there).
    auto weekOpen = [&](const Input::Half& h, int w) {
        Mask open = usable & ~subjectBlocked.value(subjects.id(h.xk));
        for (int c : h.classes) open &= in.classes[c].weekFree[w];
        if (h.teacher >= 0) open &= in.teachers[h.teacher].weekFree[w];
        return open;
    };
    auto halfOf = [&](const HalfLesson& h) {
        const ClassSubject& c = cs[h.cs];
        return Input::Half{h.classes, c.xk, c.teacher};
    };
    auto addHalves = [&](const HalfLesson& a, const HalfLesson* b) {
        const ClassSubject& c = cs[a.cs];
        Input::Alternate alt;
        alt.kind = b ? Input::Alternate::Pair : Input::Alternate::Lone;
        alt.first = halfOf(a);
        if (b) alt.second = halfOf(*b);
        Event e;
        e.classes = a.classes;
        if (b)
            for (int x : b->classes)
                if (std::find(e.classes.begin(), e.classes.end(), x) == e.classes.end()) e.classes.push_back(x);
        e.teacher = c.teacher;
        if (b && cs[b->cs].teacher != c.teacher) e.teacher2 = cs[b->cs].teacher;
        e.quota = 1;
        e.need = 1;
        e.room = roomOf(c.x, in.classes[a.classes.front()].nj);
        if (b && e.room < 0) e.room = roomOf(cs[b->cs].x, in.classes[b->classes.front()].nj);
        if (e.teacher >= 0) {
            e.allowed = b ? (weekOpen(alt.first, 0) & weekOpen(alt.second, 1)) |
                                (weekOpen(alt.first, 1) & weekOpen(alt.second, 0))
                          : weekOpen(alt.first, 0) | weekOpen(alt.first, 1);
            m.teachers[e.teacher].total += 1;
            if (e.teacher2 >= 0) m.teachers[e.teacher2].total += 1;
        }
        m.events.push_back(e);
        in.subjects.push_back(b && cs[b->cs].xk != c.xk ? c.xk + u'/' + cs[b->cs].xk : c.xk);
        in.eventGroup.push_back(b ? -1 : a.group);
        in.doublesWanted.push_back(0);
        in.alternate.push_back(alt);
    };
    {
        std::vector<bool> paired(halves.size(), false);
        auto single = [&](const HalfLesson& h) { return h.group < 0 && h.classes.size() == 1 && cs[h.cs].teacher >= 0; };
        auto roomsFit = [&](const HalfLesson& a, const HalfLesson& b) {
            const int ra = roomOf(cs[a.cs].x, in.classes[a.classes.front()].nj);
            const int rb = roomOf(cs[b.cs].x, in.classes[b.classes.front()].nj);
            return ra < 0 || rb < 0 || ra == rb;
        };
        for (int pass = 0; pass < 2; ++pass)
            for (size_t a = 0; a < halves.size(); ++a) {
                if (paired[a] || !single(halves[a])) continue;
                for (size_t b = a + 1; b < halves.size(); ++b) {
                    if (paired[b] || !single(halves[b]) || !roomsFit(halves[a], halves[b])) continue;
                    const ClassSubject &x = cs[halves[a].cs], &y = cs[halves[b].cs];
                    const bool fits = pass == 0 ? x.cls == y.cls && x.x != y.x
                                                : x.cls != y.cls && x.x == y.x && x.teacher == y.teacher;
                    if (!fits) continue;
                    paired[a] = paired[b] = true;
                    addHalves(halves[a], &halves[b]);
                    break;
                }
            }
        for (size_t a = 0; a < halves.size(); ++a)
            if (!paired[a]) addHalves(halves[a], nullptr);
    }
    return in;
}

// ---- the outcome -------------------------------------------------------------

int needed(const Input& in) { return in.model.lessons(); }

namespace {

// Whether a half lesson's classes and teacher are free at slot bit s in week w (0 单周, 1 双周).
bool freeIn(const Input& in, const Input::Half& h, int s, int w) {
    for (int c : h.classes)
        if (!(in.classes[c].weekFree[w] & one(s))) return false;
    return h.teacher < 0 || (in.teachers[h.teacher].weekFree[w] & one(s));
}

// The week of a half event's first half at slot s: 单周 when it (and the
// second in 双周) fits so, else 双周.
int firstWeek(const Input& in, const Input::Alternate& a, int s) {
    const bool odd = freeIn(in, a.first, s, 0) && (a.kind != Input::Alternate::Pair || freeIn(in, a.second, s, 1));
    return odd ? twoweek::Odd : twoweek::Even;
}

}  // namespace

void settleHalves(const Input& in, Solution& s) {
    const Model& m = in.model;
    const size_t n = s.where.size();
    // Who holds each slot, and which lessons are part of a double period.
    std::vector<std::array<int, kBits>> cls(m.classes), teacher(m.teachers.size());
    std::vector<std::array<int, kBits>> room(m.rooms.size());
    for (auto& a : cls) a.fill(-1);
    for (auto& a : teacher) a.fill(-1);
    for (size_t r = 0; r < m.rooms.size(); ++r)
        for (int x = 0; x < kBits; ++x) room[r][x] = m.rooms[r].used[x];
    std::vector<bool> inDouble(n, false);
    for (size_t i = 0, k = 0; i < n; ++i) {
        k = i > 0 && s.lessonEvent[i] == s.lessonEvent[i - 1] ? k + 1 : 0;
        const Event& E = m.events[s.lessonEvent[i]];
        inDouble[i] = int(k) < 2 * std::clamp(E.doubles, 0, E.need / 2);
        const int x = s.where[i];
        if (x < 0) continue;
        for (int c : E.classes) cls[c][x] = int(i);
        for (int t : {E.teacher, E.teacher2})
            if (t >= 0) teacher[t][x] = int(i);
        if (E.room >= 0) room[E.room][x]++;
    }
    for (size_t i = 0; i < n; ++i) {
        const int e = s.lessonEvent[i], x = s.where[i];
        const Event& E = m.events[e];
        const Input::Alternate& a = in.alternate[e];
        if (x < 0 || a.kind != Input::Alternate::Lone || E.classes.size() != 1 || E.teacher < 0) continue;
        const int c = E.cls();
        // Beside a lesson of the other week that stays: no free period.
        const int other = twoweek::other(firstWeek(in, a, x)) - 1;
        if (!(in.classes[c].weekFree[other] & one(x))) continue;
        int last = -1;
        for (int y = x / 9 * 9; y < x / 9 * 9 + 9; ++y)
            if (cls[c][y] >= 0 || (size_t(c) < m.classBusy.size() && (m.classBusy[c] & one(y)))) last = y;
        if (last <= x || cls[c][last] < 0) continue;
        const int j = cls[c][last];
        const Event& F = m.events[s.lessonEvent[j]];
        if (in.alternate[s.lessonEvent[j]].kind != Input::Alternate::Every || F.classes.size() != 1 || F.teacher2 >= 0 ||
            inDouble[j] || !(E.allowed & one(last)) || !(F.allowed & one(x)))
            continue;
        auto held = [&](int t, int y, int by) { return teacher[t][y] >= 0 && teacher[t][y] != by; };
        if (held(E.teacher, last, j) || held(F.teacher, x, int(i))) continue;
        if (E.room != F.room && ((E.room >= 0 && room[E.room][last] >= m.rooms[E.room].capacity) ||
                                 (F.room >= 0 && room[F.room][x] >= m.rooms[F.room].capacity)))
            continue;
        // Swap: the half to the day's last lesson, that lesson into its slot.
        if (E.room != F.room) {
            if (E.room >= 0) room[E.room][x]--, room[E.room][last]++;
            if (F.room >= 0) room[F.room][last]--, room[F.room][x]++;
        }
        if (teacher[E.teacher][x] == int(i)) teacher[E.teacher][x] = -1;
        if (teacher[F.teacher][last] == j) teacher[F.teacher][last] = -1;
        teacher[E.teacher][last] = int(i);
        teacher[F.teacher][x] = j;
        cls[c][last] = int(i);
        cls[c][x] = j;
        s.where[i] = last;
        s.where[j] = x;
    }
}

QList<Written> written(const Input& in, const Solution& s) {
    QList<Written> out;
    auto add = [&](const std::vector<int>& classes, const QString& xk, int teacher, int jc, int week) {
        for (int cls : classes) {
            const Input::Class& c = in.classes[cls];
            Written w;
            w.row.nj = c.nj;
            w.row.njmc = c.njmc;
            w.row.bj = c.bj;
            w.row.xm = teacher >= 0 ? in.teachers[teacher].xm : QString();
            w.row.xk = xk;
            w.row.jc = jc;
            w.week = week;
            out << w;
        }
    };
    for (size_t i = 0; i < s.where.size(); ++i) {
        if (s.where[i] < 0) continue;
        const int e = s.lessonEvent[i];
        const Event& E = in.model.events[e];
        const int jc = codeOf(s.where[i]);
        const Input::Alternate& a = in.alternate[e];
        if (a.kind == Input::Alternate::Every) {
            add(E.classes, in.subjects[e], E.teacher, jc, twoweek::Every);
            continue;
        }
        const int week = firstWeek(in, a, s.where[i]);
        add(a.first.classes, a.first.xk, a.first.teacher, jc, week);
        if (a.kind == Input::Alternate::Pair) add(a.second.classes, a.second.xk, a.second.teacher, jc, twoweek::other(week));
    }
    return out;
}

QStringList halfNotes(const Input& in, const Solution& s) {
    int classPairs = 0, teacherPairs = 0, lone = 0, beside = 0, unplaced = 0;
    QStringList lonely;
    for (size_t i = 0; i < s.where.size(); ++i) {
        const int e = s.lessonEvent[i];
        const Input::Alternate& a = in.alternate[e];
        if (a.kind == Input::Alternate::Every) continue;
        if (s.where[i] < 0) {
            ++unplaced;
            continue;
        }
        if (a.kind == Input::Alternate::Pair) {
            ++(a.first.classes == a.second.classes ? classPairs : teacherPairs);
            continue;
        }
        // Beside a lesson that stays in the other week, or alone in its slot.
        const int week = firstWeek(in, a, s.where[i]);
        const int other = twoweek::other(week) - 1;
        bool alone = false;
        for (int c : a.first.classes)
            if (in.classes[c].weekFree[other] & one(s.where[i])) {
                alone = true;
                lonely << QStringLiteral("%1%2（%3%4空）")
                              .arg(asText(classText(in.classes[c].njmc, in.classes[c].bj)), asText(slot::name(codeOf(s.where[i]))),
                                   asText(a.first.xk), asText(twoweek::name(other + 1)));
            }
        ++(alone ? lone : beside);
    }
    QStringList out;
    if (!classPairs && !teacherPairs && !lone && !beside && !unplaced) return out;
    out << QStringLiteral("单双周的课：%1 处一个班的两门课单周、双周合用一节，%2 处同一教师的两个班单周、双周合用一节，"
                          "%3 节排在已有的另一周的课旁，%4 节单独占一节。")
               .arg(asText(classPairs), asText(teacherPairs), asText(beside), asText(lone));
    if (!lonely.isEmpty())
        out << QStringLiteral("以下班级这一节只在一周有课，另一周空着：") + lonely.join(QStringLiteral("、"));
    return out;
}

QString summary(const Input& in, const Solution& s, const Quality& q, const Settings& settings,
                const QStringList& unplacedLines) {
    const int need = needed(in);
    QStringList t;
    t << QStringLiteral("范围：%1。需要排 %2 节课，已排 %3 节，未排 %4 节（用时 %5 秒）。")
             .arg(asText(scopeText(in.scope)), asText(need), asText(s.placed), asText(need - s.placed), asText(QString::number(s.seconds, 'f', 2)));
    // How the run ended, when lessons are left: the time given or the clerk.
    if (s.placed < need && s.timedOut)
        t << QStringLiteral("到了时间上限时还有课未排，可以把时间限制加长到 %1 秒后再试。")
                 .arg(asText(longerLimit(s)));
    else if (s.placed < need && s.stopped)
        t << QStringLiteral("排课按“停止”结束，保留了此前找到的最好结果。");
    if (in.clearFirst) {
        t << QStringLiteral("排课前清除了所选范围内原有的 %1 节课。").arg(in.cleared.size());
        if (in.lockedKept) t.last() += QStringLiteral("锁定的 %1 节课保留在原位置。").arg(in.lockedKept);
    }
    t << halfNotes(in, s);
    t << QString();
    t << QStringLiteral("规则（违反次数 × 权重）：");
    for (int r = 0; r < kRules; ++r) {
        const QString head = QStringLiteral("  %1. %2：").arg(asText(r + 1), asText(ruleText(Rule(r))));
        if (!settings[r].on) t << head + QStringLiteral("未启用");
        else if (settings[r].hard) t << head + QStringLiteral("硬规则，%1 处空节").arg(q.broken[r]);
        else t << head + QStringLiteral("违反 %1 次 × %2").arg(asText(q.broken[r]), asText(settings[r].weight));
    }
    t << QStringLiteral("质量分：%1（越小越好）").arg(q.score);
    if (q.events > 0)
        t << QStringLiteral("符合第1条（每天至多一节）的班级学科：%1 / %2（%3%）")
                 .arg(asText(q.spreadOk), asText(q.events), asText(QString::number(100.0 * q.spreadOk / q.events, 'f', 1)));
    if (q.three > 0 || q.two > 0)
        t << QStringLiteral("每周三节的班级学科有相邻两天上课的：%1 / %2；每周两节的：%3 / %4")
                 .arg(asText(q.threeNeighbours), asText(q.three), asText(q.twoNeighbours), asText(q.two));
    t << QStringLiteral("中间有空节（或第1节空着）的班级天数：%1").arg(q.gapDays);
    if (!unplacedLines.isEmpty()) {
        t << QString() << QStringLiteral("未排的课：");
        for (const QString& l : unplacedLines) t << QStringLiteral("  ") + l;
    }
    return t.join(u'\n');
}

// ---- the hard rules, checked in the database ------------------------------------

QList<scheduling::breach::Breach> breaches(const Scope& scope) { return scheduling::breach::audit(scope.nj, scope.bj); }

QStringList breachLines(const Scope& scope) {
    QStringList out;
    for (const scheduling::breach::Breach& b : breaches(scope)) out << scheduling::breach::text(b);
    return out;
}

// ---- writing and undoing -----------------------------------------------------

namespace {

// A row read with the columns ID, nj, njmc, bj, xm, xk, jc holds r.
bool same(const Row& a, const QSqlQuery& q) {
    return q.value(1).toInt() == a.nj && q.value(2).toString() == a.njmc && q.value(3).toInt() == a.bj &&
           q.value(4).toString() == a.xm && q.value(5).toString() == a.xk && q.value(6).toInt() == a.jc;
}

}  // namespace

namespace {

// Inserts rows into "table (columns)", many a statement: on a server each
// statement is a round trip. Throws db::Error.
void insertRows(const QString& into, const QList<QVariantList>& values) {
    if (values.isEmpty()) return;
    constexpr qsizetype kBatch = 200;
    const qsizetype columns = values.first().size();
    const QString one = u'(' + QStringList(columns, QStringLiteral("?")).join(u',') + u')';
    auto statement = [&](qsizetype rows) {
        return QStringLiteral("insert into ") + into + QStringLiteral(" values ") + QStringList(rows, one).join(u',');
    };
    QSqlQuery insert(db::connection());
    QString sql;
    auto fail = [&] {
        const int code = db::codeOf(insert.lastError());
        return db::Error(db::explain(code, insert.lastError().databaseText()), sql, code);
    };
    for (qsizetype from = 0; from < values.size(); from += kBatch) {
        const qsizetype rows = std::min(kBatch, values.size() - from);
        if (const QString next = statement(rows); next != sql) {
            sql = next;
            if (!insert.prepare(sql)) throw fail();
        }
        int v = 0;
        for (qsizetype k = from; k < from + rows; ++k)
            for (const QVariant& value : values[k]) insert.bindValue(v++, value);
        if (!insert.exec()) throw fail();
    }
}

}  // namespace

bool write(const Input& in, const Solution& s, Run* run, QString* why) {
    db::Transaction t;
    // No clerk places a lesson of the scope or of its teachers between the
    // check below and the end of the write; other grades' work goes on.
    QStringList teachers;
    for (const Input::Teacher& x : in.teachers) teachers << x.xm;
    dialect::lockScope(in.scope.nj, teachers);
    if (watchedDigest(in.scope, in.watchedTeachers) != in.watched) {
        if (why) *why = QStringLiteral("课表在自动排课期间已被改动，本次结果没有保存。请重新自动排课。");
        return false;
    }
    // The scope's lessons as read (they have not changed), the locked ones kept.
    for (const Row& r : in.cleared) db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {r.id});
    const qint64 maxId = db::value(QStringLiteral("select coalesce(max(ID), 0) from tbkebiao")).toLongLong();
    Run done;
    done.database = app::databasePath();
    done.scope = in.scope;
    done.cleared = in.cleared;
    const QList<Written> rows = written(in, s);
    for (const Written& w : rows) done.inserted << w.row;
    // The rows of the scope above the highest ID before the insertion are
    // exactly this run's, in the order written: the transaction holds the
    // scope.
    {
        QList<QVariantList> values;
        for (const Row& r : done.inserted) values << QVariantList{r.nj, r.njmc, r.bj, r.xm, r.xk, r.jc};
        insertRows(QStringLiteral("tbkebiao (nj, njmc, bj, xm, xk, jc)"), values);
    }
    // Other clerks may add lessons of other grades meanwhile; the scope's
    // grade is this write's alone.
    QSqlQuery q = db::exec(
        QStringLiteral("select ID, nj, njmc, bj, xm, xk, jc from tbkebiao where ID>? and (?=0 or nj=?) order by ID"),
        {maxId, in.scope.nj, in.scope.nj});
    qsizetype i = 0;
    for (; q.next(); ++i) {
        if (i >= done.inserted.size() || !same(done.inserted[i], q))
            throw db::Error(QStringLiteral("写入的课表与排好的不一致。"), q.lastQuery());
        done.inserted[i].id = q.value(0).toLongLong();
    }
    if (i != done.inserted.size()) throw db::Error(QStringLiteral("写入的课表与排好的不一致。"), q.lastQuery());
    // The weeks of the half lessons, for rows of new IDs (undo deletes the
    // rows, and their weeks with them mean nothing; the cleared rows come
    // back with their IDs and find their weeks again).
    {
        QList<QVariantList> weeks;
        for (qsizetype k = 0; k < rows.size(); ++k)
            if (rows[k].week != twoweek::Every) weeks << QVariantList{done.inserted[k].id, rows[k].week};
        insertRows(QStringLiteral("tb_kebiao_dsz (kbid, dsz)"), weeks);
    }
    t.commit();
    if (run) *run = done;
    return true;
}

Run& lastRun() {
    static Run run;
    return run;
}

QString undoRefusal(const Run& run) {
    const QString changed = QStringLiteral("本次自动排课排的课之后已被修改或删除，不能撤销。");
    if (run.empty()) return QStringLiteral("没有可以撤销的自动排课。");
    if (run.database != app::databasePath()) return changed;
    // Every row of the run, unchanged.
    QHash<qint64, const Row*> mine;
    for (const Row& r : run.inserted) mine.insert(r.id, &r);
    int found = 0;
    QSqlQuery q = db::exec(QStringLiteral("select %1 from tbkebiao order by ID").arg(kRowColumns));
    // The slots the other lessons use, for putting the cleared ones back (a
    // combined group's lesson in its other classes is the same lesson).
    QSet<QString> classBusy;
    QHash<QString, QList<combined::Index::At>> teacherBusy;
    QSet<qint64> ids;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        ids.insert(id);
        if (const Row* r = mine.value(id)) {
            if (!same(*r, q)) return changed;
            ++found;
            continue;
        }
        classBusy.insert(QStringLiteral("%1/%2/%3").arg(asText(q.value(1).toInt()), asText(q.value(3).toInt()), asText(q.value(6).toInt())));
        teacherBusy[nameKey(q.value(4).toString()) + u'/' + q.value(6).toString()]
            << combined::Index::At{q.value(1).toInt(), q.value(3).toInt(), q.value(5).toString()};
    }
    if (found != run.inserted.size()) return changed;
    const combined::Index groups = combined::Index::load();
    auto teacherTaken = [&](const Row& r) {
        if (r.xm.isEmpty()) return false;
        QList<combined::Index::At> at = teacherBusy.value(nameKey(r.xm) + u'/' + QString::number(r.jc));
        if (at.isEmpty()) return false;
        at << combined::Index::At{r.nj, r.bj, r.xk};
        return !groups.oneLesson(at);
    };
    for (const Row& r : run.cleared) {
        if (ids.contains(r.id) ||
            classBusy.contains(QStringLiteral("%1/%2/%3").arg(asText(r.nj), asText(r.bj), asText(r.jc))) ||
            teacherTaken(r))
            return QStringLiteral("清除前原有的课（%1 %2 %3）的位置之后已排了别的课，不能撤销。")
                .arg(classText(r.njmc, r.bj), slot::name(r.jc), r.xk);
    }
    return {};
}

bool undo(Run& run, QString* why) {
    db::Transaction t;
    QStringList teachers;
    for (const QList<Row>* rows : {&run.inserted, &run.cleared})
        for (const Row& r : *rows) teachers << r.xm;
    dialect::lockScope(run.scope.nj, teachers);
    const QString refusal = undoRefusal(run);
    if (!refusal.isEmpty()) {
        if (why) *why = refusal;
        return false;
    }
    for (const Row& r : run.inserted) db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {r.id});
    for (const Row& r : run.cleared) scheduling::insertRow(r);
    t.commit();
    run = Run{};
    return true;
}

}  // namespace autoschedule
