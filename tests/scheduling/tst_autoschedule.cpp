// Automatic scheduling without the screen: the search on many generated
// schools (every hard rule kept, lessons already placed never move, what can
// be placed is placed), the check's reasons, the audit of the hard rules,
// stopping, the single-transaction write, undo and the rule settings table.
#include "appcontext.h"
#include "autoschedule.h"
#include "combined.h"
#include "db.h"
#include "locks.h"
#include "schoolrules.h"
#include "sampleschool.h"
#include "schema.h"
#include "slotcode.h"
#include "testkit.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>
#include <thread>

using namespace autoschedule;
namespace combined = scheduling::combined;
namespace rules = scheduling::rules;

namespace {

const QStringList kSubjects = {"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理", "体育"};

// A generated school whose quotas come from a hidden complete timetable, so
// that every lesson can be placed: the timetable is built at random first,
// each class's day from its first period on (each lesson where its class and
// its teacher are free), blocked slots and fixed lessons are put only where
// it has no lesson, and a share of it is kept as lessons already placed.
// With the school's rules, they too are read off the hidden timetable: its
// double periods, a combined group per grade, a room as full as the hidden
// timetable makes it, teachers' daily maxima and a subject meeting in a
// half-day its teachers have free.
struct Plan {
    int periods = 8;
    int grades = 2;
    int classes = 4;    // per grade
    int subjects = 6;
    int teachers = 10;  // at least one per subject
    double density = 0.8;  // share of a class's week the hidden timetable fills
    double placed = 0.5;   // share of it already placed
    int fixed = 1;         // fixed lessons (in the first period of a day)
    int subjectBlocks = 4;
    int teacherBlocks = 6;
    bool rules = false;
    unsigned seed = 1;
};

QString gradeName(int nj) { return QStringLiteral("%1年级").arg(nj); }

// What the plant tells the test.
struct Hidden {
    bool gapFree = true;  // the hidden timetable has no gap inside a class's day
    int doubles = 0, groups = 0, rooms = 0, maxima = 0, meetings = 0;
};

Hidden plant(const Plan& p) {
    std::mt19937 rng(p.seed);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    Hidden out;
    db::Transaction t;
    const int morning = slot::morningPeriods(p.periods);
    QList<int> week;
    for (int jc : slot::all())
        if (slot::period(jc) <= p.periods) week << jc;
    QSet<int> fixed;
    while (fixed.size() < p.fixed) fixed.insert(slot::code(1 + below(5), 1));
    for (int jc : fixed) db::insert("tb_gudingPk", {{"jc", jc}, {"mc", "班会"}});
    for (int s = 0; s < p.subjects; ++s) db::insert("tbxueke", {{"xk", kSubjects[s]}, {"px", s + 1}});
    // Teachers by subject: every subject one, the rest at random.
    QList<QStringList> pool(p.subjects);
    for (int k = 0; k < std::max(p.teachers, p.subjects); ++k) {
        const int s = k < p.subjects ? k : below(p.subjects);
        const QString xm = QStringLiteral("教师%1").arg(k + 1);
        pool[s] << xm;
        db::insert("tbjsmd", {{"xm", xm}, {"xk", kSubjects[s]}, {"py", "JS"}});
    }
    struct Lesson {
        int nj, bj;
        QString xm, xk;
        int jc;
        int together = -1;  // lessons that stay or go together: a double, a group's lesson
    };
    QList<Lesson> hidden;
    QHash<QString, QSet<int>> teacherBusy, subjectUsed;
    QHash<QString, QSet<int>> classBusy;  // "nj/bj" -> slots
    QMap<std::pair<int, int>, QStringList> teacherOf;
    for (int nj = 1; nj <= p.grades; ++nj) {
        db::insert("tbnianji", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bjn", p.classes}});
        for (int bj = 1; bj <= p.classes; ++bj)
            for (int s = 0; s < p.subjects; ++s) teacherOf[{nj, bj}] << pool[s][below(pool[s].size())];
    }
    int together = 0;
    auto add = [&](int nj, int bj, int s, int jc, int with) {
        const QString& xm = teacherOf[{nj, bj}][s];
        teacherBusy[xm].insert(jc);
        subjectUsed[kSubjects[s]].insert(jc);
        classBusy[QStringLiteral("%1/%2").arg(nj).arg(bj)].insert(jc);
        hidden << Lesson{nj, bj, xm, kSubjects[s], jc, with};
    };
    // A combined group in each grade: two classes, one teacher, lessons first.
    QList<std::tuple<int, int, QList<int>>> groups;  // grade, subject, classes
    std::set<std::tuple<int, int, int>> grouped;          // class subjects of a group
    if (p.rules && p.classes >= 2)
        for (int nj = 1; nj <= p.grades; ++nj) {
            const int s = below(p.subjects);
            const int a = 1 + below(p.classes);
            const int b = 1 + (a + below(p.classes - 1)) % p.classes;
            teacherOf[{nj, b}][s] = teacherOf[{nj, a}][s];
            const QString& xm = teacherOf[{nj, a}][s];
            const int lessons = 1 + below(2);
            for (int k = 0, tries = 0; k < lessons && tries < 50; ++tries) {
                const int jc = week[below(week.size())];
                if (fixed.contains(jc) || teacherBusy[xm].contains(jc) || classBusy[QStringLiteral("%1/%2").arg(nj).arg(a)].contains(jc) ||
                    classBusy[QStringLiteral("%1/%2").arg(nj).arg(b)].contains(jc))
                    continue;
                add(nj, a, s, jc, together);
                add(nj, b, s, jc, together++);
                ++k;
            }
            groups << std::tuple{nj, s, QList<int>{std::min(a, b), std::max(a, b)}};
            grouped.insert({nj, a, s});
            grouped.insert({nj, b, s});
        }
    // Each class's days from the first period on; a day ends where no
    // subject's teacher is free (a lesson placed later in it makes a gap).
    std::map<std::tuple<int, int, int>, int> pairs;  // class subject -> double periods
    for (int nj = 1; nj <= p.grades; ++nj)
        for (int bj = 1; bj <= p.classes; ++bj) {
            QSet<int>& busy = classBusy[QStringLiteral("%1/%2").arg(nj).arg(bj)];
            for (int d = 1; d <= 5; ++d) {
                int length = std::clamp(int(p.density * p.periods + 0.5) - 1 + below(3), 1, p.periods);
                for (int q = 1; q <= p.periods; ++q)
                    if (busy.contains(slot::code(d, q))) length = std::max(length, q);
                for (int q = 1; q <= length; ++q) {
                    const int jc = slot::code(d, q);
                    if (fixed.contains(jc) || busy.contains(jc)) continue;
                    QList<int> order;
                    for (int s = 0; s < p.subjects; ++s) order << s;
                    std::shuffle(order.begin(), order.end(), rng);
                    int chosen = -1;
                    for (int s : order)
                        if (!grouped.count({nj, bj, s}) && !teacherBusy[teacherOf[{nj, bj}][s]].contains(jc)) {
                            chosen = s;
                            break;
                        }
                    if (chosen < 0) break;  // the day ends here
                    const QString& xm = teacherOf[{nj, bj}][chosen];
                    const int next = slot::code(d, q + 1);
                    if (p.rules && below(5) == 0 && q + 1 <= length && q != morning && !fixed.contains(next) &&
                        !busy.contains(next) && !teacherBusy[xm].contains(next)) {
                        add(nj, bj, chosen, jc, together);
                        add(nj, bj, chosen, next, together++);
                        ++pairs[{nj, bj, chosen}];
                        ++q;
                        continue;
                    }
                    add(nj, bj, chosen, jc, -1);
                }
            }
        }
    // Whether a class's day has a gap (a fixed lesson counts as taken).
    for (auto it = classBusy.cbegin(); it != classBusy.cend(); ++it)
        for (int d = 1; d <= 5; ++d) {
            unsigned day = 0;
            for (int q = 1; q <= p.periods; ++q)
                if (it->contains(slot::code(d, q)) || fixed.contains(slot::code(d, q))) day |= 1u << (q - 1);
            if (gapsOf(day)) out.gapFree = false;
        }
    // Quotas and class teachers from the hidden timetable.
    for (int nj = 1; nj <= p.grades; ++nj)
        for (int bj = 1; bj <= p.classes; ++bj)
            for (int s = 0; s < p.subjects; ++s) {
                int n = 0;
                for (const Lesson& l : hidden) n += l.nj == nj && l.bj == bj && l.xk == kSubjects[s];
                db::insert("tbbjjs", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]},
                                      {"xkpx", s + 1}, {"xm", teacherOf[{nj, bj}][s]}, {"py", "JS"}});
                db::insert("tbbjxkkeshi", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]},
                                           {"ks", n}, {"xkpx", s + 1}});
            }
    if (p.rules) {
        for (const auto& [key, n] : pairs) {
            const auto& [nj, bj, s] = key;
            db::insert("tb_set_liantang", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]}, {"ts", n}});
            ++out.doubles;
        }
        int hb = 0;
        for (const auto& [nj, s, bjs] : groups) {
            ++hb;
            for (int bj : bjs) db::insert("tb_set_heban", {{"hb", hb}, {"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]}});
            ++out.groups;
        }
        // A room for one subject, as full as the hidden timetable has it.
        const int rs = below(p.subjects);
        QHash<int, QSet<int>> at;  // jc -> lessons (a group's lesson once)
        for (int i = 0; i < hidden.size(); ++i)
            if (hidden[i].xk == kSubjects[rs]) at[hidden[i].jc].insert(hidden[i].together >= 0 ? -1 - hidden[i].together : i);
        int capacity = 1;
        for (const QSet<int>& l : at) capacity = std::max(capacity, int(l.size()));
        const qint64 room = db::insert("tb_set_changdi", {{"mc", "实验室"}, {"rl", capacity}});
        db::insert("tb_set_changdi_xk", {{"cd", room}, {"xk", kSubjects[rs]}, {"nj", 0}, {"njmc", ""}});
        ++out.rooms;
        // Teachers' maxima: one teacher's own, and one for all, as the hidden timetable has them.
        int all = 0;
        QHash<QString, int> most;
        for (auto it = teacherBusy.cbegin(); it != teacherBusy.cend(); ++it)
            for (int d = 1; d <= 5; ++d) {
                const int n = int(std::count_if(it->begin(), it->end(), [&](int jc) { return slot::day(jc) == d; }));
                most[it.key()] = std::max(most[it.key()], n);
                all = std::max(all, n);
            }
        if (!most.isEmpty()) {
            const QString xm = most.keys()[below(most.size())];
            db::insert("tb_set_js_zd", {{"xm", xm}, {"zd", std::max(1, most[xm])}});
            db::insert("tb_set_zdpk_cs", {{"mc", "js_meitian_zd"}, {"z", all}});
            ++out.maxima;
        }
        // A subject meeting in a half-day when none of its teachers teaches.
        for (int tries = 0; tries < 20; ++tries) {
            const int s = below(p.subjects);
            const int half = (1 + below(5)) * 10 + 1 + below(2);
            QSet<QString> members(pool[s].begin(), pool[s].end());
            for (const Lesson& l : hidden)
                if (l.xk == kSubjects[s]) members.insert(l.xm);
            bool free = true;
            for (const Lesson& l : hidden)
                if (members.contains(l.xm) && slot::day(l.jc) == half / 10 &&
                    (slot::period(l.jc) <= morning) == (half % 10 == 1))
                    free = false;
            if (!free) continue;
            db::insert("tb_set_jyhd", {{"xk", kSubjects[s]}, {"sj", half}});
            ++out.meetings;
            break;
        }
    }
    for (int k = 0; k < p.subjectBlocks; ++k) {
        const QString xk = kSubjects[below(p.subjects)];
        const int jc = week[below(week.size())];
        if (!subjectUsed[xk].contains(jc)) db::insert("tb_set_xk_hd", {{"xk", xk}, {"jc", jc}});
    }
    for (int k = 0; k < p.teacherBlocks; ++k) {
        const QString xm = QStringLiteral("教师%1").arg(1 + below(std::max(p.teachers, p.subjects)));
        const int jc = week[below(week.size())];
        if (!teacherBusy[xm].contains(jc)) db::insert("tb_set_js_hd", {{"xm", xm}, {"xk", ""}, {"py", "JS"}, {"jc", jc}});
    }
    // Lessons already placed: a double's two lessons together, a group's always.
    QHash<int, bool> keep;
    QSet<int> groupLessons;
    for (const auto& [nj, s, bjs] : groups)
        for (const Lesson& l : hidden)
            if (l.nj == nj && l.xk == kSubjects[s] && bjs.contains(l.bj)) groupLessons.insert(l.together);
    for (const Lesson& l : hidden) {
        bool stays;
        if (l.together >= 0 && keep.contains(l.together)) stays = keep[l.together];
        else stays = groupLessons.contains(l.together) && l.together >= 0 ? true : double(rng()) / rng.max() < p.placed;
        if (l.together >= 0) keep[l.together] = stays;
        if (stays)
            db::insert("tbkebiao", {{"nj", l.nj}, {"njmc", gradeName(l.nj)}, {"bj", l.bj}, {"xm", l.xm}, {"xk", l.xk},
                                    {"jc", l.jc}});
    }
    t.commit();
    return out;
}

// Commits need not reach the disk in these tests (the machine's disk is
// shared; what a transaction does is the same).
void quickCommits() {
    if (!db::onServer()) db::exec("pragma synchronous=off");
}

// A program folder with a generated school.
struct Planted : TempSchool {
    Hidden hidden;
    explicit Planted(const Plan& p) : TempSchool(p.periods) {
        quickCommits();
        hidden = plant(p);
    }
};

Plan seeded(unsigned seed) {
    Plan p;
    p.seed = seed;
    return p;
}

QStringList timetable() { return query("select * from tbkebiao order by ID"); }

Settings hardOnly() {
    Settings s = defaultSettings();
    for (RuleSetting& r : s) r.on = false;
    return s;
}

Solution solveWith(const Input& in, const Settings& s, unsigned seed, long long maxMoves = 0, double seconds = 20) {
    Options o = optionsOf(s);
    o.seed = seed;
    o.maxMoves = maxMoves;
    o.seconds = seconds;
    return solve(in.model, o);
}

// A grade of two classes with three subjects and their teachers, six periods a day.
struct Small : TempSchool {
    Small() : TempSchool(6) {
        quickCommits();
        grade(1, "高一", 2);
        subject("语文", 1);
        subject("数学", 2);
        subject("英语", 3);
        subject("物理", 4);
        teacher("张三", "语文");
        teacher("李四", "数学");
        teacher("王五", "英语");
        for (int bj = 1; bj <= 2; ++bj) {
            assign(1, bj, "语文", "张三");
            assign(1, bj, "数学", "李四");
            assign(1, bj, "英语", "王五");
        }
    }
};

// 体育 on the field, which holds one class at a time.
void sportsField() {
    rules::Room r;
    r.name = "操场";
    r.capacity = 1;
    r.uses = {{"体育", 0}};
    rules::saveRoom(r);
}

// The runs that add to the scope's lessons and those that clear it first.
void clearingOrNot() {
    QTest::addColumn<bool>("clear");
    QTest::newRow("adding") << false;
    QTest::newRow("clearing first") << true;
}

QStringList texts(const QList<Problem>& problems, bool blocking) {
    QStringList t;
    for (const Problem& p : problems)
        if (p.blocking() == blocking) t << p.text;
    return t;
}

// Gaps inside the class days of a scope, in the database.
int gapsIn(const Scope& scope, int periods) {
    QHash<QString, unsigned> days;  // "nj/bj/day" -> periods taken
    QSqlQuery q = db::exec("select nj, bj, jc from tbkebiao where (?=0 or nj=?) and (?=0 or bj=?)",
                           {scope.nj, scope.nj, scope.bj, scope.bj});
    while (q.next()) {
        const int jc = q.value(2).toInt();
        if (slot::period(jc) <= periods) days[QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(slot::day(jc))] |= 1u << (slot::period(jc) - 1);
    }
    QList<int> fixed;
    q = db::exec("select jc from tb_gudingPk");
    while (q.next()) fixed << q.value(0).toInt();
    int gaps = 0;
    for (auto it = days.begin(); it != days.end(); ++it) {
        for (int jc : fixed)
            if (slot::day(jc) == it.key().section('/', 2).toInt()) *it |= 1u << (slot::period(jc) - 1);
        gaps += gapsOf(*it);
    }
    return gaps;
}

}  // namespace

class AutoScheduleTest : public QObject {
    Q_OBJECT
private slots:
    void completesGeneratedSchools_data();
    void completesGeneratedSchools();
    void sameSeedSameTimetable();
    void softRulesAreFollowed();
    void teachersCompactDays();
    void keepsTheSchoolsRules_data();
    void keepsTheSchoolsRules();
    void combinedGroupReachingBeyondTheScope();
    void finishesFullyBookedSchools_data();
    void finishesFullyBookedSchools();
    void timeLimitHoldsAcrossRestarts();
    void reportsWhatCannotBePlaced_data();
    void reportsWhatCannotBePlaced();
    void unplacedNamesWhatHoldsItsSlots_data();
    void unplacedNamesWhatHoldsItsSlots();
    void auditFindsEveryBreach_data();
    void auditFindsEveryBreach();
    void unplacedSaysHowTheRunEnded_data();
    void unplacedSaysHowTheRunEnded();
    void stopKeepsAValidTimetable();
    void writeIsOneTransaction_data();
    void writeIsOneTransaction();
    void writeRefusesAChangedTimetable_data();
    void writeRefusesAChangedTimetable();
    void undoRestoresTheTimetable_data();
    void undoRestoresTheTimetable();
    void lockedLessonsStayWhenTheScopeIsCleared();
    void undoRefusedAfterChanges_data();
    void undoRefusedAfterChanges();
    void ruleSettingsAndTheirMigration();
};

// ---- generated schools ------------------------------------------------------

void AutoScheduleTest::completesGeneratedSchools_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("overloaded");  // quotas raised beyond the hidden timetable
    QTest::addColumn<bool>("rules");       // with the school's own rules read off the hidden timetable
    for (unsigned seed = 1; seed <= 40; ++seed) QTest::addRow("school %u", seed) << seed << false << false;
    for (unsigned seed = 41; seed <= 80; ++seed) QTest::addRow("school %u with its rules", seed) << seed << false << true;
    for (unsigned seed = 81; seed <= 100; ++seed) QTest::addRow("overloaded school %u", seed) << seed << true << (seed % 2 == 0);
}

void AutoScheduleTest::completesGeneratedSchools() {
    QFETCH(unsigned, seed);
    QFETCH(bool, overloaded);
    QFETCH(bool, rules);
    std::mt19937 rng(seed * 7919u);
    auto between = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    Plan p = seeded(seed);
    p.periods = between(6, 9);
    p.grades = between(1, 3);
    p.classes = between(2, 6);
    p.subjects = between(3, 10);
    p.teachers = p.subjects + between(0, p.grades * p.classes);
    p.density = 0.6 + 0.4 * between(0, 100) / 100.0;  // up to a full week
    p.placed = between(0, 7) / 10.0;
    p.fixed = between(0, 3);
    p.subjectBlocks = between(0, 12);
    p.teacherBlocks = between(0, 20);
    p.rules = rules;
    Planted school(p);
    if (overloaded) {
        db::exec("update tbbjxkkeshi set ks=ks+? where ID % 4=0", {between(1, 4)});
        for (int k = 0; k < 10; ++k)
            school.teacherBlocked(QStringLiteral("教师%1").arg(between(1, p.subjects)), slot::code(between(1, 5), between(1, p.periods)));
        // Not on lessons already placed: those stay legal.
        db::exec("delete from tb_set_js_hd where exists (select 1 from tbkebiao k where k.xm=tb_set_js_hd.xm and "
                 "k.jc=tb_set_js_hd.jc)");
    }

    // A scope: the school, a grade or a class; cleared first or not.
    Scope scope;
    const int kind = between(0, 2);
    if (kind > 0) {
        scope.nj = between(1, p.grades);
        scope.njmc = gradeName(scope.nj);
        if (kind > 1) scope.bj = between(1, p.classes);
    }
    const bool clear = between(0, 3) == 0;
    const Settings settings = between(0, 3) ? defaultSettings() : hardOnly();
    const QStringList before = timetable();
    const qint64 lastBefore = db::value("select coalesce(max(ID), 0) from tbkebiao").toLongLong();
    const QVariantList where = {scope.nj, scope.nj, scope.bj, scope.bj};
    const QString inScope = "(?=0 or nj=?) and (?=0 or bj=?)";
    const QStringList outside = query("select * from tbkebiao where not (" + inScope + ") order by ID", where);
    const QStringList inside = query("select * from tbkebiao where " + inScope + " order by ID", where);

    const Input in = read(scope, clear);
    const QList<Problem> problems = check(in, settings);
    // Where the hidden timetable shows a solution, the check finds no obstacle.
    if (!overloaded) QCOMPARE(texts(problems, true), QStringList());
    const Solution s = solveWith(in, settings, seed, 400000);
    // Every lesson of a school that has a timetable is placed; what cannot be
    // placed is named with its number.
    const QStringList lines = unplaced(in, s, problems);
    if (!overloaded) QCOMPARE(s.placed, needed(in));
    int named = 0;
    for (const QString& line : lines) named += QRegularExpression("：(\\d+) 节未排").match(line).captured(1).toInt();
    QCOMPARE(named, needed(in) - s.placed);
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    QCOMPARE(run.inserted.size(), s.placed);
    // No hard rule broken in the scope (doubles, groups, rooms, teachers'
    // maxima and meetings included): at most lessons are missing.
    for (const QString& line : breachLines(scope)) {
        const auto m = QRegularExpression("排了 (\\d+) 节，应排 (\\d+) 节$").match(line);
        QVERIFY2(overloaded && m.hasMatch() && m.captured(1).toInt() < m.captured(2).toInt(), qPrintable(line));
    }
    // Teachers are never twice in one slot anywhere but in a group's lesson.
    const scheduling::combined::Index groups = scheduling::combined::Index::load();
    const QString joined = db::onServer() ? "string_agg(nj || '/' || bj || '/' || xk, ',')"
                                          : "group_concat(nj || '/' || bj || '/' || xk, ',')";
    QSqlQuery q = db::exec("select xm, jc, " + joined + " from tbkebiao group by xm, jc having count(*)>1");
    while (q.next()) {
        QList<scheduling::combined::Index::At> at;
        for (const QString& c : q.value(2).toString().split(','))
            at << scheduling::combined::Index::At{c.section('/', 0, 0).toInt(), c.section('/', 1, 1).toInt(), c.section('/', 2)};
        QVERIFY2(groups.oneLesson(at), qPrintable(q.value(2).toString()));
    }
    // No gap inside a class's day where the check found none that cannot be
    // avoided and the hidden timetable shows none.
    if (!overloaded && school.hidden.gapFree && settings[NoGap].on && texts(problems, false).filter("空节").isEmpty())
        QCOMPARE(gapsIn(scope, p.periods), 0);
    // Lessons already placed stay: outside the scope always, inside unless cleared.
    QCOMPARE(query("select * from tbkebiao where not (" + inScope + ") order by ID", where), outside);
    QCOMPARE(query("select * from tbkebiao where " + inScope + " and ID<=? order by ID", where + QVariantList{lastBefore}),
             clear ? QStringList() : inside);
    // Undo brings back the timetable as it was.
    if (run.empty()) return;  // nothing was missing
    QVERIFY2(undo(run, &why), qPrintable(why));
    QCOMPARE(timetable(), before);
}

void AutoScheduleTest::sameSeedSameTimetable() {
    Plan p = seeded(99);
    p.classes = 6;
    p.rules = true;
    Planted school(p);
    const Input in = read({}, true);
    const Solution a = solveWith(in, defaultSettings(), 5, 200000);
    const Solution b = solveWith(in, defaultSettings(), 5, 200000);
    QCOMPARE(a.placed, needed(in));
    QCOMPARE(a.where, b.where);
    QVERIFY(!a.timedOut || a.moves == 200000);
}

void AutoScheduleTest::softRulesAreFollowed() {
    // Five lessons of each of five subjects, seven of 数学, three of 化学 and
    // two of 生物 in a 40-slot week: the rules can be kept everywhere.
    Plan p = seeded(3);
    p.grades = 2;
    p.classes = 5;
    p.subjects = 8;
    p.teachers = 16;
    p.density = 0;
    p.placed = 0;
    p.fixed = 0;
    p.subjectBlocks = p.teacherBlocks = 0;
    Planted school(p);
    db::exec("update tbbjxkkeshi set ks=5");
    db::exec("update tbbjxkkeshi set ks=7 where xk='数学'");  // more than five: twice a day, not in one half-day
    db::exec("update tbbjxkkeshi set ks=3 where xk='化学'");
    db::exec("update tbbjxkkeshi set ks=2 where xk='生物'");
    db::exec("update tbbjjs set xm=xk || nj || (bj % 2)");  // one teacher a subject for two or three classes
    const Input in = read({}, false);
    // A teacher of three classes with three a week each cannot have the same
    // load every day when they all take Monday, Wednesday and Friday; seven
    // 数学 a week take two afternoons.
    Settings settings = defaultSettings();
    settings[TeacherDays].on = false;
    settings[CoreMorning].on = false;
    Options o = optionsOf(settings);
    o.seed = 11;
    o.seconds = 20;
    Progress progress;
    const Solution soft = solve(in.model, o, &progress);
    const Quality q = evaluate(in.model, soft, o.weights);
    const Quality plain = evaluate(in.model, solveWith(in, hardOnly(), 11), o.weights);
    QCOMPARE(soft.placed, needed(in));
    // The score the search kept is the score counted afresh.
    QCOMPARE(progress.score.load(), q.score);
    QVERIFY2(q.score < plain.score, qPrintable(QString("%1 / %2").arg(q.score).arg(plain.score)));
    QCOMPARE(q.broken[DailyOnce], 0);
    QCOMPARE(q.spreadOk, q.events);
    QCOMPARE(q.broken[TeacherRun], 0);
    QCOMPARE(q.gapDays, 0);
    // Three a week on Monday, Wednesday and Friday; two a week two days apart.
    QCOMPARE(q.threeNeighbours, 0);
    QCOMPARE(q.twoNeighbours, 0);
    QCOMPARE(q.three, 10);
    QCOMPARE(q.two, 10);
}

// ---- the school's own rules ----------------------------------------------------

void AutoScheduleTest::keepsTheSchoolsRules_data() {
    QTest::addColumn<int>("rule");
    QTest::newRow("double periods") << 0;
    QTest::newRow("double periods apart from a marked break") << 1;
    QTest::newRow("combined group") << 2;
    QTest::newRow("room of one class") << 3;
    QTest::newRow("teachers' daily maximum") << 4;
    QTest::newRow("subject meeting") << 5;
}

void AutoScheduleTest::keepsTheSchoolsRules() {
    QFETCH(int, rule);
    // A grade of four classes, eight periods, from empty.
    TempSchool school(8);
    quickCommits();
    school.grade(1, "高一", 4);
    const QStringList subjects = {"语文", "数学", "英语", "物理", "体育", "信息技术"};
    const int quota[] = {5, 5, 5, 3, 2, 1};
    for (int s = 0; s < subjects.size(); ++s) school.subject(subjects[s], s + 1);
    for (int bj = 1; bj <= 4; ++bj)
        for (int s = 0; s < subjects.size(); ++s) {
            const QString xm = subjects[s] + (s < 3 ? QString::number(bj) : s == 4 ? QString() : QString::number((bj + 1) / 2));
            school.teacher(xm, subjects[s]);
            school.assign(1, bj, subjects[s], xm);
            school.quota(1, bj, subjects[s], quota[s]);
        }
    rules::Options options;
    switch (rule) {
    case 0: rules::saveDoubles({{1, 0, "语文", 1}, {1, 0, "物理", 1}, {1, 2, "物理", 0}}); break;
    case 1:
        rules::saveDoubles({{1, 0, "数学", 2}});
        options.borders = 1 << 1;  // the big break after period 2
        rules::saveOptions(options);
        break;
    case 2: combined::save({0, 1, "高一", "体育", {1, 2, 3, 4}, {}}); break;
    case 3: {
        rules::Room r;
        r.name = "微机室";
        r.capacity = 1;
        r.uses = {{"信息技术", 0}, {"物理", 1}};
        rules::saveRoom(r);
        break;
    }
    case 4:
        options.teacherMax = 2;
        rules::saveOptions(options);
        rules::saveTeacherMax("语文1", 1);
        db::exec("update tbbjxkkeshi set ks=5 where bj=1 and xk='语文'");
        break;
    case 5:
        rules::addMeeting({"数学", 22});
        rules::addMeeting({"物理", 31});
        break;
    }
    const Input in = read({}, false);
    const QList<Problem> problems = check(in, defaultSettings());
    QCOMPARE(texts(problems, true), QStringList());
    const Solution s = solveWith(in, defaultSettings(), 7);
    QCOMPARE(s.placed, needed(in));
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    QCOMPARE(breachLines({}), QStringList());
    QCOMPARE(gapsIn({}, 8), 0);
    auto slotsOf = [](const QString& where) {
        QList<int> jc;
        QSqlQuery q = db::exec("select jc from tbkebiao where " + where + " order by jc");
        while (q.next()) jc << q.value(0).toInt();
        return jc;
    };
    auto doubles = [&](int bj, const QString& xk) {
        int n = 0;
        const QList<int> jc = slotsOf(QStringLiteral("bj=%1 and xk='%2'").arg(bj).arg(xk));
        for (int i = 1; i < jc.size(); ++i)
            if (jc[i] == jc[i - 1] + 1) ++n;
        return n;
    };
    switch (rule) {
    case 0:
        for (int bj = 1; bj <= 4; ++bj) {
            QCOMPARE(doubles(bj, "语文"), 1);
            QCOMPARE(doubles(bj, "物理"), bj == 2 ? 0 : 1);  // the class's own number
        }
        break;
    case 1:
        for (int bj = 1; bj <= 4; ++bj) QCOMPARE(doubles(bj, "数学"), 2);
        // No double across the break after period 2.
        QCOMPARE(countRows("select count(*) from tbkebiao a join tbkebiao b on a.bj=b.bj and a.xk=b.xk and b.jc=a.jc+1 "
                           "where a.xk='数学' and a.jc % 10=2"), 0);
        break;
    case 2:
        for (int bj = 2; bj <= 4; ++bj) QCOMPARE(slotsOf(QStringLiteral("bj=%1 and xk='体育'").arg(bj)), slotsOf("bj=1 and xk='体育'"));
        QCOMPARE(slotsOf("bj=1 and xk='体育'").size(), 2);
        break;
    case 3:
        QCOMPARE(countRows("select count(*) from (select jc from tbkebiao where xk in ('信息技术','物理') group by jc having count(*)>1) d"), 0);
        break;
    case 4:
        QCOMPARE(countRows("select count(*) from (select xm from tbkebiao where xm<>'语文1' group by xm, jc/10 having count(distinct jc)>2) d"), 0);
        QCOMPARE(countRows("select count(*) from (select jc/10 from tbkebiao where xm='语文1' group by jc/10 having count(*)>1) d"), 0);
        break;
    case 5:
        QCOMPARE(countRows("select count(*) from tbkebiao where xk='数学' and jc between 26 and 29"), 0);
        QCOMPARE(countRows("select count(*) from tbkebiao where xk='物理' and jc between 31 and 35"), 0);
        break;
    }
}

void AutoScheduleTest::combinedGroupReachingBeyondTheScope() {
    // Class 1 of a group of two is completed alone: its lessons of the
    // group go where class 2 has them.
    Small school;
    school.teacher("赵六", "物理");
    for (int bj = 1; bj <= 2; ++bj) {
        school.assign(1, bj, "物理", "赵六");
        school.quota(1, bj, "物理", 2);
        school.quota(1, bj, "语文", 3);
    }
    combined::save({0, 1, "高一", "物理", {1, 2}, {}});
    school.lesson(1, 2, "赵六", "物理", 13);
    school.lesson(1, 2, "赵六", "物理", 42);
    const Input in = read({1, "高一", 1}, false);
    QCOMPARE(texts(check(in, defaultSettings()), true), QStringList());
    const Solution s = solveWith(in, defaultSettings(), 3);
    QCOMPARE(s.placed, needed(in));
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    QCOMPARE(query("select jc from tbkebiao where bj=1 and xk='物理' order by jc"), (QStringList{"13", "42"}));
    QCOMPARE(breachLines({}), QStringList{"【高一（2） 班】语文排了 0 节，应排 3 节"});
}

// ---- the check ---------------------------------------------------------------

void AutoScheduleTest::teachersCompactDays() {
    // 张三 has six lessons of 语文 (three in each class): one day holds them
    // all, without a free period between them.
    Small school;
    for (int bj = 1; bj <= 2; ++bj)
        for (const char* xk : {"语文", "数学", "英语"}) school.quota(1, bj, xk, 3);
    const Input in = read({}, false);
    Settings s = hardOnly();
    const Quality loose = evaluate(in.model, solveWith(in, s, 1), weightsOf(s));
    for (Rule r : {TeacherIdle, TeacherCluster}) s[r] = {true, 10, false};
    const Solution done = solveWith(in, s, 1);
    QCOMPARE(done.placed, needed(in));
    const Quality q = evaluate(in.model, done, weightsOf(s));
    QCOMPARE(q.broken[TeacherIdle], 0);
    QCOMPARE(q.broken[TeacherCluster], 0);
    // Without the rules the same teachers teach on more days.
    QVERIFY(loose.broken[TeacherCluster] > 0);
}

// ---- fully booked schools ------------------------------------------------------

// A school of paike-sample --tight: n classes, teachers and rooms, each busy
// in all 30 slots of the week, around a planted timetable.
struct Tight : TempSchool {
    explicit Tight(int n, int doubles, unsigned seed, bool placed = false) : TempSchool(6) {
        quickCommits();
        sample::Tight t;
        t.size = n;
        t.doublesPercent = doubles;
        t.seed = seed;
        t.placed = placed;
        sample::tight(t);
    }
};

void AutoScheduleTest::finishesFullyBookedSchools_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("doubles");  // % of the pairs of periods planted as double periods
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 3; ++seed) {
        for (int n : {4, 5, 6}) QTest::addRow("%d classes, seed %u", n, seed) << n << 0 << seed;
        for (int n : {4, 5}) QTest::addRow("%d classes, a quarter doubles, seed %u", n, seed) << n << 25 << seed;
        QTest::addRow("4 classes, half doubles, seed %u", seed) << 4 << 50 << seed;
    }
}

void AutoScheduleTest::finishesFullyBookedSchools() {
    QFETCH(int, n);
    QFETCH(int, doubles);
    QFETCH(unsigned, seed);
    {
        // The planted timetable breaks no rule: a complete one exists.
        Tight planted(n, doubles, seed, true);
        QCOMPARE(breachLines({}), QStringList());
    }
    Tight school(n, doubles, seed);
    const Input in = read({}, false);
    QCOMPARE(needed(in), 30 * n);
    QCOMPARE(texts(check(in, defaultSettings()), true), QStringList());
    const Solution s = solveWith(in, defaultSettings(), seed, 0, 60);
    QCOMPARE(s.placed, needed(in));
    QVERIFY(!s.timedOut && !s.stopped);
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    QCOMPARE(breachLines({}), QStringList());
}

void AutoScheduleTest::timeLimitHoldsAcrossRestarts() {
    // Eight classes, half of their periods in doubles: not finished in two
    // seconds, so the search starts again and again until the limit.
    Tight school(8, 50, 1);
    const Input in = read({}, false);
    Options o = optionsOf(defaultSettings());
    o.seconds = 2;
    Progress progress;
    const Solution s = solve(in.model, o, &progress);
    QVERIFY(s.placed < needed(in));
    QVERIFY(s.timedOut && !s.stopped);
    QVERIFY2(s.seconds < o.seconds + 1, qPrintable(QString::number(s.seconds)));
    // The progress shows the best kept; what is left says the time ran out.
    QCOMPARE(progress.placed.load(), s.placed);
    const QStringList lines = unplaced(in, s, check(in, defaultSettings()));
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2((line.contains(QStringLiteral("限定的时间用完时")) || line.contains(QStringLiteral("都已被占用"))) &&
                     !line.contains(QStringLiteral("停止")),
                 qPrintable(line));
}

void AutoScheduleTest::reportsWhatCannotBePlaced_data() {
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");  // lessons left unplaced
    QTest::newRow("class full") << 0 << int(Problem::ClassFull)
                                << "【高一（1） 班】还要排 34 节课，只有 29 个空余的时间（每天 6 节，每周 30 节；全校固定课占 1 节，已排的课 0 节）"
                                << 5;
    QTest::newRow("teacher full") << 1 << int(Problem::TeacherFull)
                                  << "教师【张三】还要排 20 节课，只有 18 个可排的时间（其余的时间已有课、是禁止排课时间、教研活动或全校固定课）"
                                  << 2;
    QTest::newRow("subject slots") << 2 << int(Problem::SubjectSlots)
                                   << "【高一（1） 班】语文（张三）还要排 5 节课，只有 3 个时间可排（该班和教师都空着，又不是学科或教师的禁止排课时间）"
                                   << 2;
    QTest::newRow("no teacher") << 3 << int(Problem::NoTeacher)
                                << "【高一（1） 班】物理还要排 3 节课，但没有任课教师（请先设置该班的任课教师）" << 3;
    // Each teacher alone fits; the class's subjects together do not.
    QTest::newRow("class union") << 4 << int(Problem::ClassFull)
                                 << "【高一（1） 班】的语文、数学还要排 15 节课，只有 14 个时段有其任课教师有空（其余的时段这些教师已有课或不能排课，或是学科的禁止排课时间）"
                                 << 1;
    // Each class alone fits; the teacher's classes together do not.
    QTest::newRow("teacher union") << 5 << int(Problem::TeacherFull)
                                   << "教师【张三】在【高一（1） 班】、【高一（2） 班】的课还要排 12 节，只有 11 个时段教师和班级都有空"
                                   << 1;
    QTest::newRow("double with no room for two in a row") << 6 << int(Problem::DoubleSlots)
                                   << "【高一（1） 班】语文（张三）每周还要排 1 次连堂课（同一个半天里相连的两节），只有 0 处相连的两节都可排"
                                   << 2;
    QTest::newRow("room over capacity") << 7 << int(Problem::RoomFull)
                                        << "场地“操场”同时只能容 1 个班：在它上课的体育还要排 32 节，只能排下 29 节（其余的时间场地已满，或这些班、教师不能排）"
                                        << 3;
    QTest::newRow("teacher's daily maximum") << 8 << int(Problem::TeacherFull)
                                             << "教师【张三】还要排 10 节课，每天最多 1 节，只能排下 5 节" << 5;
    // Notices: nothing stays unplaced because of them.
    QTest::newRow("group with unequal quotas") << 9 << int(Problem::Group)
                                               << "合班【高一 语文：1、2 班】各班每周应排课时不同（（1）班 2 节，（2）班 3 节），不能合在一起上，各班分别排。"
                                               << 0;
    QTest::newRow("subject days") << 10 << int(Problem::SubjectDays)
                                  << "【高一（1） 班】语文（张三）还要排 5 节课，只有 3 天还没有这门课又能排，会有一天上两节" << 0;
    QTest::newRow("clash") << 11 << int(Problem::Clash)
                           << "已排的课有冲突：教师【李四】在 周一第1节 同时有 2 节课（【高一（1） 班】、【高一（2） 班】）" << 0;
    QTest::newRow("beyond the day") << 12 << int(Problem::Beyond)
                                    << "【高一（1） 班】语文（张三）排在了每天排课节数以外的时间（周三第8节）：它算作已排的课，却不在课表中。在“每天排课节数设置”中再保存一次节数可删除它"
                                    << 0;
    QTest::newRow("unavoidable gap") << 13 << int(Problem::Gap)
                                     << "【高一（1） 班】周二第1节没有一门课能排（各科教师此时已有课或不能排课），而这天第3节已有课，这一天会有空节"
                                     << 0;
}

void AutoScheduleTest::reportsWhatCannotBePlaced() {
    QFETCH(int, fixture);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, left);
    Small school;
    for (int bj = 1; bj <= 2; ++bj)
        for (const char* xk : {"语文", "数学", "英语"}) school.quota(1, bj, xk, 2);
    switch (fixture) {
    case 0:
        school.fixed(56, "班会");
        db::exec("update tbbjxkkeshi set ks=12 where bj=1 and xk in ('语文','数学')");
        db::exec("update tbbjxkkeshi set ks=10 where bj=1 and xk='英语'");
        break;
    case 1:
        db::exec("update tbbjxkkeshi set ks=10 where xk='语文'");
        for (int d = 1; d <= 2; ++d)
            for (int p = 1; p <= 6; ++p) school.teacherBlocked("张三", slot::code(d, p));
        break;
    case 2:
        db::exec("update tbbjxkkeshi set ks=5 where bj=1 and xk='语文'");
        db::exec("update tbbjxkkeshi set ks=0 where bj=2 and xk='语文'");
        for (int jc : slot::all())
            if (slot::period(jc) <= 6 && jc != 11 && jc != 23 && jc != 35) school.subjectBlocked("语文", jc);
        break;
    case 3: school.quota(1, 1, "物理", 3); break;
    case 4:
        // 语文 and 数学 of class 1 need 15 of the 14 slots their teachers share.
        db::exec("update tbbjxkkeshi set ks=0 where bj=2");
        db::exec("update tbbjxkkeshi set ks=8 where bj=1 and xk='语文'");
        db::exec("update tbbjxkkeshi set ks=7 where bj=1 and xk='数学'");
        db::exec("update tbbjxkkeshi set ks=0 where bj=1 and xk='英语'");
        for (int jc : slot::all())
            if (slot::period(jc) <= 6 && slot::code(1, 1) <= jc && jc != 0) {
                const int n = (slot::day(jc) - 1) * 6 + slot::period(jc);  // 1..30
                if (n > 14) {
                    school.teacherBlocked("张三", jc);
                    school.teacherBlocked("李四", jc);
                }
            }
        break;
    case 5:
        // Both classes are free in the same 11 slots only; each needs 6 of 语文.
        db::exec("update tbbjxkkeshi set ks=6 where xk='语文'");
        db::exec("update tbbjxkkeshi set ks=19 where bj=1 and xk='数学'");
        db::exec("update tbbjxkkeshi set ks=19 where bj=2 and xk='英语'");
        db::exec("update tbbjxkkeshi set ks=0 where (bj=1 and xk='英语') or (bj=2 and xk='数学')");
        for (int jc : slot::all())
            if (slot::period(jc) <= 6 && (slot::day(jc) - 1) * 6 + slot::period(jc) > 11) {
                school.lesson(1, 1, "李四", "数学", jc);
                school.lesson(1, 2, "王五", "英语", jc);
            }
        break;
    case 6:
        rules::saveDoubles({{1, 1, "语文", 1}});
        // 语文 of class 1 only in the first period of each day.
        for (int jc : slot::all())
            if (slot::period(jc) > 1 && slot::period(jc) <= 6) school.subjectBlocked("语文", jc);
        db::exec("update tbbjxkkeshi set ks=0 where bj=2 and xk='语文'");
        break;
    case 7: {
        // Two grades of class pairs, 体育 8 a week each; the field holds one class.
        school.teacher("体育1", "体育");
        school.teacher("体育2", "体育");
        school.subject("体育", 5);
        school.grade(2, "高二", 2);
        for (int nj = 1; nj <= 2; ++nj)
            for (int bj = 1; bj <= 2; ++bj) {
                school.assign(nj, bj, "体育", QStringLiteral("体育%1").arg(bj));
                school.quota(nj, bj, "体育", 8);
            }
        db::exec("update tbbjxkkeshi set ks=0 where xk<>'体育'");
        school.fixed(11, "升旗");
        sportsField();
        break;
    }
    case 8: {
        db::exec("update tbbjxkkeshi set ks=5 where xk='语文'");
        rules::Options o;
        o.teacherMax = 1;
        rules::saveOptions(o);
        break;
    }
    case 9:
        combined::save({0, 1, "高一", "语文", {1, 2}, {}});
        db::exec("update tbbjxkkeshi set ks=3 where bj=2 and xk='语文'");
        break;
    case 10:
        db::exec("update tbbjxkkeshi set ks=5 where bj=1 and xk='语文'");
        db::exec("update tbbjxkkeshi set ks=0 where bj=2 and xk='语文'");
        for (int d = 1; d <= 2; ++d)
            for (int p = 1; p <= 6; ++p) school.subjectBlocked("语文", slot::code(d, p));
        break;
    case 11:
        school.lesson(1, 1, "李四", "数学", 11);
        school.lesson(1, 2, "李四", "数学", 11);
        break;
    case 12:
        school.lesson(1, 1, "张三", "语文", 38);
        break;
    case 13:
        // Nobody can teach class 1 on Tuesday's first period, and a lesson stays in the third.
        school.lesson(1, 1, "王五", "英语", 23);
        school.teacherBlocked("张三", 21);
        school.teacherBlocked("李四", 21);
        school.teacherBlocked("王五", 21);
        break;
    }
    // The days are a matter of the first soft rule only.
    const Settings settings = kind == Problem::SubjectDays || kind == Problem::Gap ? defaultSettings() : hardOnly();
    const Input in = read({}, false);
    const QList<Problem> problems = check(in, settings);
    QStringList all;
    for (const Problem& p : problems) all << p.text;
    QCOMPARE(all, QStringList{text});
    QCOMPARE(int(problems[0].kind), kind);
    QCOMPARE(problems[0].blocking(), left > 0);
    // Everything else is placed; what is left names the reason.
    const Solution s = solveWith(in, settings, 1, 300000);
    QCOMPARE(needed(in) - s.placed, left);
    int named = 0;
    for (const QString& line : unplaced(in, s, problems)) {
        QVERIFY2(line.contains(QStringLiteral("。原因：") + text), qPrintable(line));
        named += QRegularExpression("：(\\d+) 节未排").match(line).captured(1).toInt();
    }
    QCOMPARE(named, left);
}

void AutoScheduleTest::unplacedNamesWhatHoldsItsSlots_data() {
    // Obstacles the check cannot see (each class, teacher and room on its own
    // has room enough): what is left says what holds the slots it could take.
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QStringList>("named");  // one of them in every line
    QTest::addColumn<QString>("also");       // in some line
    QTest::newRow("two doubles, the same two periods")
        << 0 << QStringList{"周一第1、2节：【高一（1） 班】已有"} << QStringLiteral("连堂课可排的相连两节有");
    QTest::newRow("a room and a class together")
        << 1 << QStringList{"场地“操场”已满", "【高一（1） 班】已有体育", "【高一（1） 班】已有语文"}
        << QStringLiteral("个时间是固定课、已排好的课、禁止排课时间或教研活动");
    QTest::newRow("a teacher and a class together")
        << 2 << QStringList{"教师【张三】在【高一（2） 班】有课", "教师【张三】在【高一（1） 班】有课", "【高一（1） 班】已有"}
        << QStringLiteral("都已被占用");
}

void AutoScheduleTest::unplacedNamesWhatHoldsItsSlots() {
    QFETCH(int, fixture);
    QFETCH(QStringList, named);
    QFETCH(QString, also);
    Small school;
    auto only = [&](const char* xk, std::initializer_list<int> open) {
        for (int jc : slot::all())
            if (slot::period(jc) <= 6 && std::find(open.begin(), open.end(), jc) == open.end()) school.subjectBlocked(xk, jc);
    };
    switch (fixture) {
    case 0:
        // 语文 and 数学 of class 1 each a double period; 语文 may only take
        // Monday's periods 1, 2 and 4, 数学 periods 1 to 3: both need 1-2.
        school.quota(1, 1, "语文", 2);
        school.quota(1, 1, "数学", 2);
        rules::saveDoubles({{1, 1, "语文", 1}, {1, 1, "数学", 1}});
        only("语文", {11, 12, 14});
        only("数学", {11, 12, 13});
        break;
    case 1: {
        // 体育 of both classes on the field (one class at a time), class 2's
        // only at Monday's first period; class 1's 语文 only at the second.
        school.subject("体育", 5);
        school.teacher("体育1", "体育");
        school.teacher("体育2", "体育");
        for (int bj = 1; bj <= 2; ++bj) {
            school.assign(1, bj, "体育", QStringLiteral("体育%1").arg(bj));
            school.quota(1, bj, "体育", 1);
        }
        school.quota(1, 1, "语文", 1);
        only("体育", {11, 12});
        only("语文", {12});
        school.teacherBlocked("体育2", 12);
        sportsField();
        break;
    }
    case 2:
        // 张三 teaches 语文 in both classes: class 2's only at Monday's first
        // period, class 1's at the first or second; class 1's 数学 only at the second.
        school.quota(1, 1, "语文", 1);
        school.quota(1, 2, "语文", 1);
        school.quota(1, 1, "数学", 1);
        only("语文", {11, 12});
        only("数学", {12});
        school.quota(1, 2, "英语", 1);
        school.lesson(1, 2, "王五", "英语", 12);
        break;
    }
    const Input in = read({}, false);
    const QList<Problem> problems = check(in, hardOnly());
    QCOMPARE(texts(problems, true), QStringList());
    const Solution s = solveWith(in, hardOnly(), 1, 0, 2);
    QCOMPARE(needed(in) - s.placed, fixture == 0 ? 2 : 1);
    const QStringList lines = unplaced(in, s, problems);
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2(std::any_of(named.begin(), named.end(), [&](const QString& n) { return line.contains(n); }), qPrintable(line));
    QVERIFY2(lines.join('\n').contains(also), qPrintable(lines.join('\n')));
}

// ---- the audit of the hard rules -----------------------------------------------

void AutoScheduleTest::auditFindsEveryBreach_data() {
    // The line the audit prints and its record: kind|classes|slot|teacher|subject.
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("record");
    QTest::newRow("none") << 0 << QStringList() << QString();
    QTest::newRow("teacher twice") << 1 << QStringList{"教师【张三】在 周一第1节 有 2 节课"}
                                   << "教师重课|高一（1） 班、高一（2） 班|周一第1节|张三|语文";
    QTest::newRow("class twice") << 2 << QStringList{"【高一（1） 班】在 周一第2节 有 2 节课"}
                                 << "班级重课|高一（1） 班|周一第2节||语文、数学";
    QTest::newRow("fixed lesson") << 3 << QStringList{"【高一（1） 班】语文排在了全校固定课 周一第3节"}
                                  << "占用固定课|高一（1） 班|周一第3节|张三|语文";
    QTest::newRow("teacher blocked") << 4 << QStringList{"【高一（1） 班】语文（张三）排在了教师的禁止排课时间 周一第4节"}
                                     << "教师禁排|高一（1） 班|周一第4节|张三|语文";
    QTest::newRow("subject blocked") << 5 << QStringList{"【高一（1） 班】语文排在了学科的禁止排课时间 周一第5节"}
                                     << "学科禁排|高一（1） 班|周一第5节|张三|语文";
    QTest::newRow("beyond the day") << 6 << QStringList{"【高一（1） 班】语文排在了每天排课节数以外的时间（周一第7节）"}
                                    << "超出每天节数|高一（1） 班|周一第7节|张三|语文";
    QTest::newRow("other teacher") << 7 << QStringList{"【高一（1） 班】语文由【王五】上，而该班的语文教师是【张三】"}
                                   << "任课教师不符|高一（1） 班|周二第1节|王五|语文";
    QTest::newRow("quota") << 8 << QStringList{"【高一（1） 班】语文排了 1 节，应排 2 节"} << "课时不符|高一（1） 班|||语文";
    QTest::newRow("no quota") << 9 << QStringList{"【高一（1） 班】数学排了 1 节，没有应排课时"}
                              << "没有应排课时|高一（1） 班|||数学";
    QTest::newRow("a group's lesson is no clash") << 10 << QStringList() << QString();
    QTest::newRow("group apart") << 11 << QStringList{"合班【高一 语文：1、2 班】的课不在同一时间：（1）班 周一第1节；（2）班 周二第2节"}
                                 << "合班不同时|高一（1） 班、高一（2） 班||张三|语文";
    QTest::newRow("double missing") << 12 << QStringList{"【高一（1） 班】语文每周应有 1 次连堂课（同一个半天里相连的两节），只排了 0 次"}
                                    << "连堂不足|高一（1） 班|||语文";
    QTest::newRow("teacher's day beyond the maximum") << 13 << QStringList{"教师【张三】周一有 2 节课，每天最多 1 节"}
                                                      << "超过每天最多节数|高一（1） 班||张三|";
    QTest::newRow("room over capacity") << 14 << QStringList{"场地“语音室”在 周一第1节 有 2 个班上课，只能容 1 个班"}
                                        << "场地超员|高一（1） 班、高一（2） 班|周一第1节||";
    QTest::newRow("subject meeting") << 15 << QStringList{"【高一（1） 班】语文（张三）排在了语文的教研活动时间 周一第1节"}
                                     << "教研活动|高一（1） 班|周一第1节|张三|语文";
}

void AutoScheduleTest::auditFindsEveryBreach() {
    QFETCH(int, fixture);
    QFETCH(QStringList, expected);
    QFETCH(QString, record);
    Small school;
    school.quota(1, 1, "语文", 1);
    school.quota(1, 2, "语文", fixture == 1 || fixture == 10 || fixture == 11 ? 1 : 0);
    const int jc[] = {11, 11, 12, 13, 14, 15, 17, 21, 22, 23, 11, 11, 11, 11, 11, 11};
    school.lesson(1, 1, fixture == 7 ? "王五" : fixture == 9 ? "李四" : "张三", fixture == 9 ? "数学" : "语文",
                  jc[fixture]);
    switch (fixture) {
    case 1: school.lesson(1, 2, "张三", "语文", 11); break;
    case 2:
        school.quota(1, 1, "数学", 1);
        school.lesson(1, 1, "李四", "数学", 12);
        break;
    case 3: school.fixed(13, "班会"); break;
    case 4: school.teacherBlocked("张三", 14); break;
    case 5: school.subjectBlocked("语文", 15); break;
    case 8: db::exec("update tbbjxkkeshi set ks=2 where bj=1 and xk='语文'"); break;
    case 9: db::exec("update tbbjxkkeshi set ks=0 where bj=1 and xk='语文'"); break;
    case 10:
        combined::save({0, 1, "高一", "语文", {1, 2}, {}});
        school.lesson(1, 2, "张三", "语文", 11);
        break;
    case 11:
        combined::save({0, 1, "高一", "语文", {1, 2}, {}});
        school.lesson(1, 2, "张三", "语文", 22);
        break;
    case 12:
        db::exec("update tbbjxkkeshi set ks=2 where bj=1 and xk='语文'");
        school.lesson(1, 1, "张三", "语文", 13);
        rules::saveDoubles({{1, 0, "语文", 1}});
        db::exec("update tbbjxkkeshi set ks=2 where bj=1 and xk='语文'");
        break;
    case 13: {
        db::exec("update tbbjxkkeshi set ks=2 where bj=1 and xk='语文'");
        school.lesson(1, 1, "张三", "语文", 12);
        rules::saveTeacherMax("张三", 1);
        break;
    }
    case 14: {
        school.quota(1, 2, "英语", 1);
        school.lesson(1, 2, "王五", "英语", 11);
        rules::Room r;
        r.name = "语音室";
        r.uses = {{"语文", 0}, {"英语", 1}};
        rules::saveRoom(r);
        break;
    }
    case 15: rules::addMeeting({"语文", 11}); break;
    }
    QCOMPARE(breachLines({}), expected);
    QStringList records;
    for (const scheduling::breach::Breach& b : breaches({})) {
        QStringList places;
        for (const scheduling::breach::Place& p : b.places) places << scheduling::breach::placeText(p);
        records << QStringList{scheduling::breach::kindText(b.kind), places.join("、"), b.jc ? slot::name(b.jc) : QString(),
                               b.xm, b.xk}
                       .join('|');
    }
    QCOMPARE(records.join('\n'), record);
    // A scope sees its own classes.
    if (fixture == 2) QCOMPARE(breachLines({1, "高一", 2}), QStringList());
}

// ---- stopping, writing, undoing -------------------------------------------------

void AutoScheduleTest::unplacedSaysHowTheRunEnded_data() {
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stopped") << true << false << QStringLiteral("排课被停止时还没有为它找到位置");
    QTest::newRow("out of time") << false << true << QStringLiteral("限定的时间用完时还没有为它找到位置");
    QTest::newRow("neither") << false << false << QStringLiteral("会在班级的一天中留下空节");
}

void AutoScheduleTest::unplacedSaysHowTheRunEnded() {
    // A finished run with one lesson taken out again: its slot is free for
    // its class and teacher, so the reason is how the run ended, and never
    // that it stopped when nothing stopped it.
    QFETCH(bool, stopped);
    QFETCH(bool, timedOut);
    QFETCH(QString, reason);
    Plan p = seeded(7);
    p.placed = 0;
    Planted school(p);
    const Input in = read({}, false);
    Solution s = solveWith(in, hardOnly(), 1);
    QCOMPARE(s.placed, needed(in));
    s.where[0] = -1;
    --s.placed;
    s.stopped = stopped;
    s.timedOut = timedOut;
    const QStringList lines = unplaced(in, s, {});
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("1 节未排")) && lines[0].contains(reason), qPrintable(lines[0]));
    if (!stopped) QVERIFY2(!lines[0].contains(QStringLiteral("停止")), qPrintable(lines[0]));
}

void AutoScheduleTest::stopKeepsAValidTimetable() {
    Plan p = seeded(42);
    p.grades = 3;
    p.classes = 8;
    p.subjects = 9;
    p.teachers = 30;
    p.density = 0.95;
    p.placed = 0;
    Planted school(p);
    const Input in = read({}, false);
    Options o = optionsOf(defaultSettings());
    o.seconds = 60;
    Progress progress;
    Solution s;
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] { s = solve(in.model, o, &progress); });
    while (progress.placed.load() == 0) std::this_thread::yield();
    progress.stop = true;
    worker.join();
    QVERIFY(s.stopped);
    QVERIFY(!s.timedOut);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // What it kept breaks no rule: written, only lessons may be missing.
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    for (const QString& line : breachLines({}))
        QVERIFY2(line.contains("应排"), qPrintable(line));
    QCOMPARE(run.inserted.size(), s.placed);

    // Stopped before it starts: nothing placed, nothing broken.
    Progress early;
    early.stop = true;
    const Solution none = solve(in.model, o, &early);
    QVERIFY(none.stopped);
    QCOMPARE(none.placed, 0);
}

void AutoScheduleTest::writeIsOneTransaction_data() { clearingOrNot(); }

void AutoScheduleTest::writeIsOneTransaction() {
    QFETCH(bool, clear);
    Planted school(seeded(8));
    const QStringList before = timetable();
    QVERIFY(!before.isEmpty());
    const Input in = read({1, gradeName(1), 0}, clear);
    const Solution s = solveWith(in, hardOnly(), 1);
    QVERIFY(s.placed > 0);
    failOn("tbkebiao", "insert");
    Run run;
    QString why;
    QVERIFY_THROWS_EXCEPTION(db::Error, write(in, s, &run, &why));
    QCOMPARE(timetable(), before);
    QVERIFY(run.empty());
}

void AutoScheduleTest::writeRefusesAChangedTimetable_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a lesson placed by hand meanwhile") << 0 << true;
    QTest::newRow("a lesson moved") << 1 << true;
    QTest::newRow("one removed, another placed") << 2 << true;
    QTest::newRow("the scope's teacher's lesson in another grade moved") << 3 << true;
    QTest::newRow("another grade's own lesson moved") << 4 << false;
}

void AutoScheduleTest::writeRefusesAChangedTimetable() {
    QFETCH(int, change);
    QFETCH(bool, refused);
    Small school;
    school.quota(1, 1, "语文", 3);
    school.lesson(1, 2, "李四", "数学", 12);
    school.grade(2, "高二", 1);
    school.teacher("孙七", "英语");
    school.assign(2, 1, "语文", "张三");
    school.assign(2, 1, "英语", "孙七");
    school.lesson(2, 1, "张三", "语文", 31);
    school.lesson(2, 1, "孙七", "英语", 32);
    const qint64 inClass2 = db::value("select ID from tbkebiao where nj=1 and bj=2").toLongLong();
    const Input in = read({1, "高一", 0}, false);
    const Solution s = solveWith(in, hardOnly(), 1);
    switch (change) {
    case 0: school.lesson(1, 2, "张三", "语文", 11); break;
    case 1: db::exec("update tbkebiao set jc=13 where ID=?", {inClass2}); break;
    case 2:
        db::exec("delete from tbkebiao where ID=?", {inClass2});
        school.lesson(1, 2, "李四", "数学", 12);
        break;
    case 3: db::exec("update tbkebiao set jc=33 where xm='张三' and nj=2"); break;
    case 4: db::exec("update tbkebiao set jc=34 where xm='孙七'"); break;
    }
    const QStringList before = timetable();
    Run run;
    QString why;
    QCOMPARE(write(in, s, &run, &why), !refused);
    if (!refused) return;
    QCOMPARE(why, QString("课表在自动排课期间已被改动，本次结果没有保存。请重新自动排课。"));
    QCOMPARE(timetable(), before);
}

void AutoScheduleTest::undoRestoresTheTimetable_data() { clearingOrNot(); }

void AutoScheduleTest::undoRestoresTheTimetable() {
    QFETCH(bool, clear);
    Planted school(seeded(21));
    // Counted lessons carry their stamps; they come back with them. A lesson
    // of a class the grade no longer has goes with the clearing, and back.
    db::exec("update tbkebiao set ampm=11, wl=2, xkpx=3");
    school.lesson(2, 99, "教师1", "语文", 11);
    const QStringList before = timetable();
    const int gradeRows = countRows("select count(*) from tbkebiao where nj=2");
    const Input in = read({2, gradeName(2), 0}, clear);
    const Solution s = solveWith(in, defaultSettings(), 1, 100000);
    Run run;
    QString why;
    QVERIFY(write(in, s, &run, &why));
    QCOMPARE(run.cleared.size(), clear ? gradeRows : 0);
    QCOMPARE(countRows("select count(*) from tbkebiao where bj=99"), clear ? 0 : 1);
    QVERIFY(timetable() != before);
    // Another class's lessons may change meanwhile without harm.
    db::exec("update tbkebiao set ampm=12 where nj=1");
    const QStringList changed = query("select * from tbkebiao where nj=1 order by ID");
    QVERIFY(undoRefusal(run).isEmpty());
    QVERIFY2(undo(run, &why), qPrintable(why));
    QVERIFY(run.empty());
    QStringList others;
    for (const QString& r : before)
        if (r.section('|', 1, 1) != "1") others << r;
    QCOMPARE(query("select * from tbkebiao where nj<>1 order by ID"), others);
    QCOMPARE(query("select * from tbkebiao where nj=1 order by ID"), changed);
    // Once only.
    QCOMPARE(undoRefusal(run), QString("没有可以撤销的自动排课。"));
}

void AutoScheduleTest::lockedLessonsStayWhenTheScopeIsCleared() {
    Planted school(seeded(21));
    const QStringList locked = query("select * from tbkebiao where nj=2 order by ID limit 3");
    QCOMPARE(locked.size(), 3);
    QList<qint64> ids;
    for (const QString& r : locked) ids << r.section('|', 0, 0).toLongLong();
    scheduling::locks::set(ids, true);
    QCOMPARE(lockedIn({2, gradeName(2), 0}), 3);
    QCOMPARE(lockedIn({1, gradeName(1), 0}), 0);
    const int unlockedNeed = needed(read({2, gradeName(2), 0}, false));
    const Input in = read({2, gradeName(2), 0}, true);
    // They count as staying: three lessons fewer to place than with all cleared.
    QCOMPARE(in.lockedKept, 3);
    scheduling::locks::set(ids, false);
    const int allCleared = needed(read({2, gradeName(2), 0}, true));
    scheduling::locks::set(ids, true);
    QCOMPARE(needed(in), allCleared - 3);
    QVERIFY(needed(in) >= unlockedNeed);
    for (const Row& r : in.cleared) QVERIFY(!ids.contains(r.id));
    const Solution s = solveWith(in, defaultSettings(), 1, 100000);
    Run run;
    QString why;
    QVERIFY2(write(in, s, &run, &why), qPrintable(why));
    QCOMPARE(query(QString("select * from tbkebiao where ID in (%1,%2,%3) order by ID").arg(ids[0]).arg(ids[1]).arg(ids[2])),
             locked);
    QVERIFY(summary(in, s, evaluate(in.model, s, weightsOf(defaultSettings())), defaultSettings(), {})
                .contains("锁定的 3 节课保留在原位置。"));
    // Placed around them: nobody twice in a slot.
    for (const scheduling::breach::Breach& b : breaches({2, gradeName(2), 0}))
        QVERIFY2(b.kind != scheduling::breach::Kind::TeacherTwice && b.kind != scheduling::breach::Kind::ClassTwice,
                 qPrintable(text(b)));
}

void AutoScheduleTest::undoRefusedAfterChanges_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("why");
    const QString changed = "本次自动排课排的课之后已被修改或删除，不能撤销。";
    QTest::newRow("a lesson of the run moved") << 0 << changed;
    QTest::newRow("a lesson of the run removed") << 1 << changed;
    QTest::newRow("a cleared slot taken") << 2 << "清除前原有的课（【高一（1） 班】 周一第1节 语文）的位置之后已排了别的课，不能撤销。";
}

void AutoScheduleTest::undoRefusedAfterChanges() {
    QFETCH(int, change);
    QFETCH(QString, why);
    Small school;
    school.quota(1, 1, "语文", 2);
    school.quota(1, 2, "数学", 2);
    school.lesson(1, 1, "张三", "语文", 11);
    const Input in = read({1, "高一", 1}, true);
    // Class 1's 语文 goes anywhere but 周一第1节.
    Input moved = in;
    for (Event& e : moved.model.events) e.allowed &= ~one(bitOf(11));
    const Solution s = solveWith(moved, hardOnly(), 1);
    Run run;
    QString reason;
    QVERIFY(write(moved, s, &run, &reason));
    QCOMPARE(run.cleared.size(), 1);
    const qint64 first = run.inserted.first().id;
    switch (change) {
    case 0: db::exec("update tbkebiao set jc=jc+1 where ID=?", {first}); break;
    case 1: db::exec("delete from tbkebiao where ID=?", {first}); break;
    case 2: school.lesson(1, 1, "李四", "数学", 11); break;
    }
    const QStringList before = timetable();
    QCOMPARE(undoRefusal(run), why);
    QVERIFY(!undo(run, &reason));
    QCOMPARE(reason, why);
    QCOMPARE(timetable(), before);
    QVERIFY(!run.empty());
}

// ---- rule settings -----------------------------------------------------------

void AutoScheduleTest::ruleSettingsAndTheirMigration() {
    TempSchool school;
    QCOMPARE(loadSettings(), defaultSettings());
    QVERIFY(defaultSettings()[NoGap].hard);
    Settings s = defaultSettings();
    s[Spread] = {false, 7, false};
    s[TeacherRun].weight = kMaxWeight;
    s[NoGap].hard = false;  // gaps as a soft rule with its weight
    saveSettings(s);
    QCOMPARE(loadSettings(), s);
    saveSettings(s);  // stored again, still one row a rule
    QCOMPARE(countRows("select count(*) from tb_set_zdpk_gz"), int(kRules));
    QCOMPARE(weightsOf(s), (Weights{10, 0, 3, kMaxWeight, 2, 10, 0, 0}));
    // Teachers' compact days are off until asked for; few days, when on, win over even days.
    QVERIFY(!s[TeacherIdle].on && !s[TeacherCluster].on);
    s[TeacherCluster].on = true;
    QCOMPARE(weightsOf(s)[TeacherDays], 0);
    s[TeacherCluster].on = false;
    QVERIFY(!optionsOf(s).gapsHard);
    s[NoGap].hard = true;  // hard: no weight, the search keeps gaps to the fewest above all
    QCOMPARE(weightsOf(s)[NoGap], 0);
    QVERIFY(optionsOf(s).gapsHard);

    // A database of version 1 has none of the tables: it is accepted as it
    // is, reads the defaults, and gets them when brought up to date.
    for (const schema::Table& t : schema::tables())
        if (t.since > 1) db::exec("drop table " + t.name);
    setSchemaVersion(1);
    QVERIFY(schema::verify(db::connection()).isEmpty());
    QCOMPARE(loadSettings(), defaultSettings());
    QCOMPARE(rules::doubles(), QList<rules::Double>());
    QCOMPARE(combined::all(), QList<combined::Group>());
    schema::upgrade();
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(countRows("select count(*) from tb_set_zdpk_gz"), 0);
    QCOMPARE(countRows("select count(*) from tb_set_heban"), 0);
    saveSettings(s);
    QCOMPARE(loadSettings(), s);
    // A current database without them is damaged.
    db::exec("drop table tb_set_zdpk_gz");
    db::exec("drop table tb_set_liantang");
    const QString damage = schema::verify(db::connection());
    QVERIFY(damage.contains("tb_set_zdpk_gz") && damage.contains("tb_set_liantang"));
}

QTEST_GUILESS_MAIN(AutoScheduleTest)
#include "tst_autoschedule.moc"
