#include "autoschedule.h"

#include "appcontext.h"
#include "db.h"
#include "initialize.h"
#include "slotcode.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace autoschedule {

namespace {

// Names compare as the database compares them: ASCII letters without case.
QString fold(const QString& s) {
    QString k = s;
    for (QChar& c : k)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return k;
}

int popcount(Mask m) { return __builtin_popcountll(m); }

bool inWeek(int jc, int periods) { return slot::valid(jc) && slot::period(jc) <= periods; }

const int kDefaultWeights[kRules] = {10, 2, 3, 5, 2};

QString teacherText(const QString& xm) { return QStringLiteral("【") + xm + QStringLiteral("】"); }

QString eventText(const Input& in, int e) {
    const Event& E = in.model.events[e];
    const Input::Class& c = in.classes[E.cls];
    QString t = classText(c.njmc, c.bj) + in.subjects[e];
    if (E.teacher >= 0) t += QStringLiteral("（") + in.teachers[E.teacher].xm + QStringLiteral("）");
    return t;
}

Row rowOf(const QSqlQuery& q) {
    Row r;
    r.id = q.value(0).toLongLong();
    r.nj = q.value(1).toInt();
    r.njmc = q.value(2).toString();
    r.bj = q.value(3).toInt();
    r.xm = q.value(4).toString();
    r.xk = q.value(5).toString();
    r.jc = q.value(6).toInt();
    r.ampm = q.value(7);
    r.wl = q.value(8);
    r.xkpx = q.value(9);
    return r;
}

const QString kRowColumns = QStringLiteral("ID, nj, njmc, bj, xm, xk, jc, ampm, wl, xkpx");

}  // namespace

QString classText(const QString& njmc, int bj) { return QStringLiteral("【%1（%2） 班】").arg(asText(njmc), asText(bj)); }

QString scopeText(const Scope& s) {
    if (s.nj == 0) return QStringLiteral("全校");
    if (s.bj == 0) return QStringLiteral("【%1 年级】").arg(s.njmc);
    return classText(s.njmc, s.bj);
}

// ---- settings ----------------------------------------------------------------

Settings defaultSettings() {
    Settings s;
    for (int r = 0; r < kRules; ++r) s[r] = {true, kDefaultWeights[r]};
    return s;
}

Settings loadSettings() {
    Settings s = defaultSettings();
    if (!db::exists(QStringLiteral("select name from sqlite_master where type='table' and name='tb_set_zdpk_gz'")))
        return s;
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
    t.commit();
}

Weights weightsOf(const Settings& s) {
    Weights w{};
    for (int r = 0; r < kRules; ++r) w[r] = s[r].on ? s[r].weight : 0;
    return w;
}

QString ruleText(Rule r) {
    switch (r) {
    case DailyOnce: return QStringLiteral("同一学科在一个班每天至多一节（每周超过5节的每天至多两节，且不在同一个半天）");
    case EvenWeek: return QStringLiteral("同一学科的课在一周内分布均匀（如每周两节的不排在相邻的两天）");
    case CoreMorning: return QStringLiteral("语文、数学、英语尽量排在上午");
    case TeacherRun: return QStringLiteral("教师连续上课不超过四节");
    case TeacherDays: return QStringLiteral("教师的课分布在各天，每天大致一样多");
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
        const QString key = fold(name);
        auto jt = folded_.constFind(key);
        const int v = jt != folded_.cend() ? *jt : int(folded_.size());
        if (jt == folded_.cend()) folded_.insert(key, v);
        exact_.insert(name, v);
        return v;
    }
    int size() const { return int(folded_.size()); }

private:
    QHash<QString, int> exact_, folded_;
};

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
    {
        QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji order by nj, ID"));
        while (q.next()) {
            const int nj = q.value(0).toInt();
            if ((scope.nj != 0 && nj != scope.nj) || gradeClasses.contains(nj)) continue;
            const int bjn = q.value(2).toInt();
            gradeClasses.insert(nj, {int(in.classes.size()) - (scope.bj ? scope.bj - 1 : 0), bjn});
            for (int bj = 1; bj <= bjn; ++bj)
                if (scope.bj == 0 || bj == scope.bj) in.classes.push_back({nj, q.value(1).toString(), bj, usable, 0});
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
    // Quotas of the scope's class subjects (the first row of each) and their
    // teachers (likewise).
    struct Want {
        int cls, x, ks;
        QString xk;
    };
    std::vector<Want> wants;
    {
        QSet<qint64> seen;
        QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, ks from tbbjxkkeshi order by ID"));
        while (q.next()) {
            const int c = classOf(q.value(0).toInt(), q.value(1).toInt());
            if (c < 0) continue;
            const QString xk = q.value(2).toString();
            const int x = subjects.id(xk);
            if (seen.contains(qint64(c) << 32 | x)) continue;
            seen.insert(qint64(c) << 32 | x);
            if (q.value(3).toInt() > 0) wants.push_back({c, x, q.value(3).toInt(), xk});
        }
    }
    struct Assigned {
        QString xm, xk;
    };
    QHash<qint64, Assigned> teacherOf;  // class << 32 | subject
    {
        QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, xm from tbbjjs order by ID"));
        while (q.next()) {
            const int c = classOf(q.value(0).toInt(), q.value(1).toInt());
            if (c < 0) continue;
            const QString xk = q.value(2).toString();
            const qint64 key = qint64(c) << 32 | subjects.id(xk);
            if (!teacherOf.contains(key)) teacherOf.insert(key, {q.value(3).toString(), xk});
        }
    }

    // Blocked slots.
    QHash<int, Mask> subjectBlocked, teacherBlocked;
    {
        QSqlQuery q = db::exec(QStringLiteral("select xk, jc from tb_set_xk_hd"));
        while (q.next())
            if (inWeek(q.value(1).toInt(), in.periods)) subjectBlocked[subjects.id(q.value(0).toString())] |= one(bitOf(q.value(1).toInt()));
        q = db::exec(QStringLiteral("select xm, jc from tb_set_js_hd"));
        while (q.next())
            if (inWeek(q.value(1).toInt(), in.periods)) teacherBlocked[teachers.id(q.value(0).toString())] |= one(bitOf(q.value(1).toInt()));
    }

    // Class subjects, with their teachers numbered as they come.
    QHash<int, int> teacherIndex;  // teacher name number -> model teacher
    QHash<qint64, int> eventIndex;  // class << 32 | subject -> event
    for (const Want& w : wants) {
        const qint64 key = qint64(w.cls) << 32 | w.x;
        const Assigned a = teacherOf.value(key);
        Event e;
        e.cls = w.cls;
        e.quota = w.ks;
        e.need = w.ks;
        const QString xk = a.xk.isEmpty() ? w.xk : a.xk;
        e.core = xk == QStringLiteral("语文") || xk == QStringLiteral("数学") || xk == QStringLiteral("英语");
        if (!a.xm.isEmpty()) {
            const int name = teachers.id(a.xm);
            auto it = teacherIndex.find(name);
            if (it == teacherIndex.end()) {
                it = teacherIndex.insert(name, int(in.teachers.size()));
                in.teachers.push_back({a.xm, usable & ~teacherBlocked.value(name)});
                m.teachers.push_back({});
            }
            e.teacher = *it;
        }
        e.allowed = usable & ~subjectBlocked.value(w.x);
        eventIndex.insert(key, int(m.events.size()));
        m.events.push_back(e);
        in.subjects.push_back(xk);
    }

    // Every lesson. Those of the scope's classes go when the scope is
    // cleared; the others stay: they keep their class and their teacher busy
    // and count for their class subject. Lessons of one teacher in one slot
    // are collected for the clashes.
    QHash<qint64, QList<qint64>> atSlot;  // teacher name << 8 | jc -> IDs
    QHash<qint64, int> classOfRow;
    {
        QSqlQuery q = db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc from tbkebiao order by ID"));
        while (q.next()) {
            ++in.rows;
            const qint64 id = q.value(0).toLongLong();
            in.maxId = std::max(in.maxId, id);
            const int nj = q.value(1).toInt(), bj = q.value(2).toInt();
            // Everything the clearing deletes (also rows of classes a grade no longer has).
            if (clearFirst && (scope.nj == 0 || nj == scope.nj) && (scope.bj == 0 || bj == scope.bj)) continue;
            const int c = classOf(nj, bj);
            const QString xm = q.value(3).toString();
            const int jc = q.value(5).toInt();
            const bool valid = inWeek(jc, in.periods);
            const int name = xm.isEmpty() ? -1 : teachers.id(xm);
            if (c >= 0) {
                ++in.classes[c].staying;
                if (valid) in.classes[c].free &= ~one(bitOf(jc));
                const int e = eventIndex.value(qint64(c) << 32 | subjects.id(q.value(4).toString()), -1);
                if (e >= 0) {
                    Event& E = m.events[e];
                    E.need = std::max(0, E.need - 1);
                    if (valid) (slot::period(jc) <= m.morning ? E.am : E.pm)[slot::day(jc) - 1]++;
                }
            }
            const int t = name < 0 ? -1 : teacherIndex.value(name, -1);
            if (t >= 0) {
                Teacher& T = m.teachers[t];
                ++T.total;
                if (valid) {
                    in.teachers[t].free &= ~one(bitOf(jc));
                    T.periods[slot::day(jc) - 1] |= 1u << (slot::period(jc) - 1);
                    T.count[slot::day(jc) - 1]++;
                }
            }
            if (name >= 0) {
                atSlot[qint64(name) << 8 | (jc & 0xFF)] << id;
                if (c >= 0) classOfRow.insert(id, c);
            }
        }
    }
    if (clearFirst) {
        QSqlQuery q = db::exec(QStringLiteral("select %1 from tbkebiao k where (?=0 or k.nj=?) and (?=0 or k.bj=?) order by ID")
                                   .arg(kRowColumns),
                               {scope.nj, scope.nj, scope.bj, scope.bj});
        while (q.next()) in.cleared << rowOf(q);
    }

    // Clashes that concern the scope (one of its classes or teachers).
    QList<qint64> clashing;
    for (auto it = atSlot.cbegin(); it != atSlot.cend(); ++it) {
        if (it->size() < 2) continue;
        bool concerns = teacherIndex.contains(int(it.key() >> 8));
        for (qint64 id : *it) concerns = concerns || classOfRow.contains(id);
        if (concerns) clashing << *it;
    }
    if (!clashing.isEmpty()) {
        std::sort(clashing.begin(), clashing.end());
        QHash<QString, int> at;  // "name/jc" -> clash
        QSqlQuery q = db::exec(QStringLiteral("select ID, njmc, bj, xm, jc from tbkebiao order by nj, bj, ID"));
        while (q.next()) {
            if (!std::binary_search(clashing.cbegin(), clashing.cend(), q.value(0).toLongLong())) continue;
            const QString key = fold(q.value(3).toString()) + u'/' + q.value(4).toString();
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

    // Where each class subject may go; the teachers' weeks.
    for (Event& E : m.events) {
        E.allowed &= in.classes[E.cls].free;
        if (E.teacher >= 0) {
            E.allowed &= in.teachers[E.teacher].free;
            m.teachers[E.teacher].total += E.need;
        } else {
            E.allowed = 0;
        }
    }
    return in;
}

// ---- the check ---------------------------------------------------------------

int needed(const Input& in) { return in.model.lessons(); }

QList<Problem> check(const Input& in, const Settings& settings) {
    QList<Problem> out;
    const Model& m = in.model;
    Mask morning = 0;
    for (int d = 0; d < kDays; ++d)
        for (int p = 0; p < m.morning; ++p) morning |= one(d * 9 + p);
    std::vector<int> classNeed(in.classes.size()), teacherNeed(in.teachers.size());
    for (const Event& e : m.events) {
        classNeed[e.cls] += e.need;
        if (e.teacher >= 0) teacherNeed[e.teacher] += e.need;
    }
    for (size_t c = 0; c < in.classes.size(); ++c) {
        const Input::Class& k = in.classes[c];
        const int room = popcount(k.free);
        if (classNeed[c] <= room) continue;
        Problem p{Problem::ClassFull};
        p.cls = int(c);
        p.text = QStringLiteral("%1还要排 %2 节课，只有 %3 个空余的时间（每天 %4 节，每周 %5 节；全校固定课占 %6 节，已排的课 %7 节）")
                     .arg(asText(classText(k.njmc, k.bj)), asText(classNeed[c]), asText(room), asText(in.periods), asText(in.periods * kDays), asText(in.fixedSlots), asText(k.staying));
        out << p;
    }
    for (size_t t = 0; t < in.teachers.size(); ++t) {
        const int room = popcount(in.teachers[t].free);
        if (teacherNeed[t] <= room) continue;
        Problem p{Problem::TeacherFull};
        p.teacher = int(t);
        p.text = QStringLiteral("教师%1还要排 %2 节课，只有 %3 个可排的时间（其余的时间已有课、是禁止排课时间或全校固定课）")
                     .arg(asText(teacherText(in.teachers[t].xm)), asText(teacherNeed[t]), asText(room));
        out << p;
    }
    for (size_t i = 0; i < m.events.size(); ++i) {
        const Event& e = m.events[i];
        if (e.need == 0) continue;
        const int ev = int(i);
        if (e.teacher < 0) {
            Problem p{Problem::NoTeacher};
            p.cls = e.cls;
            p.event = ev;
            p.text = QStringLiteral("%1还要排 %2 节课，但没有任课教师（请先设置该班的任课教师）")
                         .arg(asText(eventText(in, ev)), asText(e.need));
            out << p;
            continue;
        }
        const int room = popcount(e.allowed);
        if (e.need > room) {
            Problem p{Problem::SubjectSlots};
            p.cls = e.cls;
            p.teacher = e.teacher;
            p.event = ev;
            p.text = QStringLiteral("%1还要排 %2 节课，只有 %3 个时间可排（该班和教师都空着，又不是学科或教师的禁止排课时间）")
                         .arg(asText(eventText(in, ev)), asText(e.need), asText(room));
            out << p;
            continue;
        }
        if (!settings[DailyOnce].on) continue;
        // Days (or half-days for more than five a week) still open to the subject.
        int open = 0;
        for (int d = 0; d < kDays; ++d) {
            const Mask day = e.allowed >> (d * 9) & 0x1FF;
            const Mask am = (e.allowed & morning) >> (d * 9) & 0x1FF;
            const Mask pm = day & ~am;
            if (e.quota <= 5) open += day && e.am[d] + e.pm[d] == 0;
            else open += (am && e.am[d] == 0) + (pm && e.pm[d] == 0);
        }
        if (e.need > open) {
            Problem p{Problem::SubjectDays};
            p.cls = e.cls;
            p.teacher = e.teacher;
            p.event = ev;
            p.text = e.quota <= 5
                         ? QStringLiteral("%1还要排 %2 节课，只有 %3 天可排，做不到每天至多一节")
                               .arg(asText(eventText(in, ev)), asText(e.need), asText(open))
                         : QStringLiteral("%1还要排 %2 节课，只有 %3 个半天可排，做不到每天至多两节且不在同一个半天")
                               .arg(asText(eventText(in, ev)), asText(e.need), asText(open));
            out << p;
        }
    }
    for (const Input::Clash& c : in.clashes) {
        Problem p{Problem::Clash};
        p.teacher = -1;
        p.text = QStringLiteral("已排的课有冲突：教师%1在 %2 同时有 %3 节课（%4）")
                     .arg(asText(teacherText(c.xm)), asText(slot::text(c.jc)), asText(c.classes.size()), asText(c.classes.join(QStringLiteral("、"))));
        out << p;
    }
    return out;
}

// ---- the outcome -------------------------------------------------------------

QStringList unplaced(const Input& in, const Solution& s, const QList<Problem>& problems) {
    const Model& m = in.model;
    std::vector<int> missing(m.events.size());
    std::vector<Mask> classUsed(in.classes.size()), teacherUsed(in.teachers.size());
    for (size_t i = 0; i < s.where.size(); ++i) {
        const int e = s.lessonEvent[i];
        if (s.where[i] < 0) {
            ++missing[e];
            continue;
        }
        classUsed[m.events[e].cls] |= one(s.where[i]);
        teacherUsed[m.events[e].teacher] |= one(s.where[i]);
    }
    QStringList out;
    for (size_t i = 0; i < m.events.size(); ++i) {
        if (!missing[i]) continue;
        const Event& e = m.events[i];
        QString reason;
        for (const Problem& p : problems) {
            if (!p.blocking()) continue;
            if (p.event == int(i) || (p.kind == Problem::ClassFull && p.cls == e.cls) ||
                (p.kind == Problem::TeacherFull && p.teacher >= 0 && p.teacher == e.teacher)) {
                reason = p.text;
                break;
            }
        }
        if (reason.isEmpty()) {
            const Mask left = e.allowed & ~classUsed[e.cls] & ~teacherUsed[e.teacher];
            reason = left ? QStringLiteral("排课在完成之前停止了")
                          : QStringLiteral("它可排的 %1 个时间都已被该班的其他课或%2在其他班的课占用")
                                .arg(asText(popcount(e.allowed)), asText(teacherText(in.teachers[e.teacher].xm)));
        }
        out << QStringLiteral("%1：%2 节未排。原因：%3").arg(asText(eventText(in, int(i))), asText(missing[i]), asText(reason));
    }
    return out;
}

QString summary(const Input& in, const Solution& s, const Quality& q, const Settings& settings,
                const QStringList& unplacedLines) {
    const int need = needed(in);
    QStringList t;
    t << QStringLiteral("范围：%1。需要排 %2 节课，已排 %3 节，未排 %4 节（用时 %5 秒）。")
             .arg(asText(scopeText(in.scope)), asText(need), asText(s.placed), asText(need - s.placed), asText(QString::number(s.seconds, 'f', 2)));
    if (in.clearFirst) t << QStringLiteral("排课前清除了所选范围内原有的 %1 节课。").arg(in.cleared.size());
    t << QString();
    t << QStringLiteral("软规则（违反次数 × 权重）：");
    for (int r = 0; r < kRules; ++r) {
        const QString head = QStringLiteral("  %1. %2：").arg(asText(r + 1), asText(ruleText(Rule(r))));
        if (!settings[r].on) t << head + QStringLiteral("未启用");
        else t << head + QStringLiteral("违反 %1 次 × %2").arg(asText(q.broken[r]), asText(settings[r].weight));
    }
    t << QStringLiteral("质量分：%1（越小越好）").arg(q.score);
    if (q.events > 0)
        t << QStringLiteral("符合第1条（每天至多一节）的班级学科：%1 / %2（%3%）")
                 .arg(asText(q.spreadOk), asText(q.events), asText(QString::number(100.0 * q.spreadOk / q.events, 'f', 1)));
    if (!unplacedLines.isEmpty()) {
        t << QString() << QStringLiteral("未排的课：");
        for (const QString& l : unplacedLines) t << QStringLiteral("  ") + l;
    }
    return t.join(u'\n');
}

// ---- the hard rules, checked in the database ------------------------------------

QStringList breaches(const Scope& scope) {
    QStringList out;
    const QVariantList where = {scope.nj, scope.nj, scope.bj, scope.bj};
    const QString inScope = QStringLiteral("(?=0 or k.nj=?) and (?=0 or k.bj=?)");
    auto each = [&](const QString& sql, const QVariantList& args, auto&& line) {
        QSqlQuery q = db::exec(sql, args);
        while (q.next()) out << line(q);
    };
    auto where_ = [&](const QSqlQuery& q, int at) { return classText(q.value(at).toString(), q.value(at + 1).toInt()); };
    each(QStringLiteral("select xm, jc, count(*) from tbkebiao where xm<>'' and xm in "
                        "(select k.xm from tbkebiao k where %1) group by xm, jc having count(*)>1 order by jc, xm")
             .arg(inScope),
         where, [](const QSqlQuery& q) {
             return QStringLiteral("教师%1在 %2 有 %3 节课")
                 .arg(asText(teacherText(q.value(0).toString())), asText(slot::text(q.value(1).toInt())), asText(q.value(2).toInt()));
         });
    each(QStringLiteral("select k.njmc, k.bj, k.jc, count(*) from tbkebiao k where %1 "
                        "group by k.nj, k.bj, k.jc having count(*)>1 order by k.nj, k.bj, k.jc").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1在 %2 有 %3 节课").arg(asText(where_(q, 0)), asText(slot::text(q.value(2).toInt())), asText(q.value(3).toInt()));
         });
    each(QStringLiteral("select distinct k.njmc, k.bj, k.xk, k.jc from tbkebiao k join tb_gudingPk g on g.jc=k.jc "
                        "where %1 order by k.nj, k.bj, k.jc").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2排在了全校固定课 %3").arg(where_(q, 0), q.value(2).toString(), slot::text(q.value(3).toInt()));
         });
    each(QStringLiteral("select distinct k.njmc, k.bj, k.xk, k.xm, k.jc from tbkebiao k join tb_set_js_hd h "
                        "on h.xm=k.xm and h.jc=k.jc where %1 order by k.nj, k.bj, k.jc").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2（%3）排在了教师的禁止排课时间 %4")
                 .arg(where_(q, 0), q.value(2).toString(), q.value(3).toString(), slot::text(q.value(4).toInt()));
         });
    each(QStringLiteral("select distinct k.njmc, k.bj, k.xk, k.jc from tbkebiao k join tb_set_xk_hd h "
                        "on h.xk=k.xk and h.jc=k.jc where %1 order by k.nj, k.bj, k.jc").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2排在了学科的禁止排课时间 %3").arg(where_(q, 0), q.value(2).toString(), slot::text(q.value(3).toInt()));
         });
    const int periods = app::g().jnall() >= 6 ? app::g().jnall() : 9;
    each(QStringLiteral("select k.njmc, k.bj, k.xk, k.jc from tbkebiao k where %1 and "
                        "(k.jc % 10 < 1 or k.jc % 10 > ? or k.jc / 10 < 1 or k.jc / 10 > 5) order by k.nj, k.bj, k.jc")
             .arg(inScope),
         where + QVariantList{periods}, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2排在了每天排课节数以外的时间（%3）").arg(asText(where_(q, 0)), asText(q.value(2).toString()), asText(q.value(3).toInt()));
         });
    each(QStringLiteral("select k.njmc, k.bj, k.xk, k.xm, (select b.xm from tbbjjs b where b.nj=k.nj and b.bj=k.bj "
                        "and b.xk=k.xk order by b.ID limit 1) t from tbkebiao k where %1 and k.xm is not "
                        "(select b.xm from tbbjjs b where b.nj=k.nj and b.bj=k.bj and b.xk=k.xk order by b.ID limit 1) "
                        "order by k.nj, k.bj, k.jc").arg(inScope),
         where, [&](const QSqlQuery& q) {
             const QString own = q.value(4).toString();
             return QStringLiteral("%1%2由%3上，而该班的%2教师是%4")
                 .arg(where_(q, 0), q.value(2).toString(), teacherText(q.value(3).toString()),
                      own.isEmpty() ? QStringLiteral("（空）") : teacherText(own));
         });
    each(QStringLiteral("select k.njmc, k.bj, k.xk, k.ks, (select count(*) from tbkebiao x where x.nj=k.nj and "
                        "x.bj=k.bj and x.xk=k.xk) n from tbbjxkkeshi k where %1 and k.ID=(select min(ID) from "
                        "tbbjxkkeshi y where y.nj=k.nj and y.bj=k.bj and y.xk=k.xk) and n<>coalesce(k.ks, 0) "
                        "order by k.nj, k.bj, k.xkpx").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2排了 %3 节，应排 %4 节")
                 .arg(asText(where_(q, 0)), asText(q.value(2).toString()), asText(q.value(4).toInt()), asText(q.value(3).toInt()));
         });
    each(QStringLiteral("select k.njmc, k.bj, k.xk, count(*) from tbkebiao k where %1 and not exists (select 1 from "
                        "tbbjxkkeshi y where y.nj=k.nj and y.bj=k.bj and y.xk=k.xk) group by k.nj, k.bj, k.xk "
                        "order by k.nj, k.bj").arg(inScope),
         where, [&](const QSqlQuery& q) {
             return QStringLiteral("%1%2排了 %3 节，没有应排课时").arg(asText(where_(q, 0)), asText(q.value(2).toString()), asText(q.value(3).toInt()));
         });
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

bool write(const Input& in, const Solution& s, Run* run, QString* why) {
    db::Transaction t;
    QSqlQuery state = db::exec(QStringLiteral("select count(*), coalesce(max(ID), 0) from tbkebiao"));
    state.next();
    if (state.value(0).toInt() != in.rows || state.value(1).toLongLong() != in.maxId) {
        if (why) *why = QStringLiteral("课表在自动排课期间已被改动，本次结果没有保存。请重新自动排课。");
        return false;
    }
    if (in.clearFirst) {
        if (in.scope.nj == 0) initialize::clearTimetable();
        else if (in.scope.bj == 0) initialize::clearTimetable(in.scope.nj);
        else initialize::clearTimetable(in.scope.nj, in.scope.bj);
    }
    Run done;
    done.database = app::databasePath();
    done.scope = in.scope;
    done.cleared = in.cleared;
    for (size_t i = 0; i < s.where.size(); ++i) {
        if (s.where[i] < 0) continue;
        const Event& e = in.model.events[s.lessonEvent[i]];
        const Input::Class& c = in.classes[e.cls];
        Row r;
        r.nj = c.nj;
        r.njmc = c.njmc;
        r.bj = c.bj;
        r.xm = in.teachers[e.teacher].xm;
        r.xk = in.subjects[s.lessonEvent[i]];
        r.jc = codeOf(s.where[i]);
        done.inserted << r;
    }
    // The rows above the highest ID read at the start are exactly this run's,
    // in the order written: the transaction holds the database.
    {
        const QString sql = QStringLiteral("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (?,?,?,?,?,?)");
        QSqlQuery insert(db::connection());
        auto fail = [&] {
            const int code = db::codeOf(insert.lastError());
            return db::Error(db::explain(code, insert.lastError().databaseText()), sql, code);
        };
        if (!insert.prepare(sql)) throw fail();
        for (const Row& r : done.inserted) {
            insert.bindValue(0, r.nj);
            insert.bindValue(1, r.njmc);
            insert.bindValue(2, r.bj);
            insert.bindValue(3, r.xm);
            insert.bindValue(4, r.xk);
            insert.bindValue(5, r.jc);
            if (!insert.exec()) throw fail();
        }
    }
    QSqlQuery q = db::exec(QStringLiteral("select ID, nj, njmc, bj, xm, xk, jc from tbkebiao where ID>? order by ID"),
                           {in.maxId});
    qsizetype i = 0;
    for (; q.next(); ++i) {
        if (i >= done.inserted.size() || !same(done.inserted[i], q))
            throw db::Error(QStringLiteral("写入的课表与排好的不一致。"), q.lastQuery());
        done.inserted[i].id = q.value(0).toLongLong();
    }
    if (i != done.inserted.size()) throw db::Error(QStringLiteral("写入的课表与排好的不一致。"), q.lastQuery());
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
    // The slots the other lessons use, for putting the cleared ones back.
    QSet<QString> classBusy, teacherBusy;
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
        teacherBusy.insert(fold(q.value(4).toString()) + u'/' + q.value(6).toString());
    }
    if (found != run.inserted.size()) return changed;
    for (const Row& r : run.cleared) {
        if (ids.contains(r.id) ||
            classBusy.contains(QStringLiteral("%1/%2/%3").arg(asText(r.nj), asText(r.bj), asText(r.jc))) ||
            (!r.xm.isEmpty() && teacherBusy.contains(fold(r.xm) + u'/' + QString::number(r.jc))))
            return QStringLiteral("清除前原有的课（%1 %2 %3）的位置之后已排了别的课，不能撤销。")
                .arg(classText(r.njmc, r.bj), slot::text(r.jc), r.xk);
    }
    return {};
}

bool undo(Run& run, QString* why) {
    db::Transaction t;
    const QString refusal = undoRefusal(run);
    if (!refusal.isEmpty()) {
        if (why) *why = refusal;
        return false;
    }
    for (const Row& r : run.inserted) db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {r.id});
    for (const Row& r : run.cleared)
        db::insert(QStringLiteral("tbkebiao"), {{"ID", r.id}, {"nj", r.nj}, {"njmc", r.njmc}, {"bj", r.bj},
                                                {"xm", r.xm}, {"xk", r.xk}, {"jc", r.jc}, {"ampm", r.ampm},
                                                {"wl", r.wl}, {"xkpx", r.xkpx}});
    t.commit();
    run = Run{};
    return true;
}

}  // namespace autoschedule
