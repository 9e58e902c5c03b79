// Automatic scheduling without the screen: the search on many generated
// schools (every hard rule kept, lessons already placed never move, what can
// be placed is placed), the check's reasons, the audit of the hard rules,
// stopping, the single-transaction write, undo and the rule settings table.
#include "appcontext.h"
#include "autoschedule.h"
#include "db.h"
#include "schema.h"
#include "slotcode.h"
#include "testkit.h"

#include <QtTest>

#include <random>
#include <thread>

using namespace autoschedule;

namespace {

const QStringList kSubjects = {"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理", "体育"};

// A generated school whose quotas come from a hidden complete timetable, so
// that every lesson can be placed: the timetable is built at random first
// (each lesson where its class and its teacher are free), blocked slots and
// fixed lessons are put only where it has no lesson, and a share of it is
// kept as lessons already placed.
struct Plan {
    int periods = 8;
    int grades = 2;
    int classes = 4;    // per grade
    int subjects = 6;
    int teachers = 10;  // at least one per subject
    double density = 0.8;  // share of a class's week the hidden timetable fills
    double placed = 0.5;   // share of it already placed
    int fixed = 1;
    int subjectBlocks = 4;
    int teacherBlocks = 6;
    unsigned seed = 1;
};

QString gradeName(int nj) { return QStringLiteral("%1年级").arg(nj); }

void plant(const Plan& p) {
    std::mt19937 rng(p.seed);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    db::Transaction t;
    QList<int> week;
    for (int jc : slot::all())
        if (slot::period(jc) <= p.periods) week << jc;
    QSet<int> fixed;
    while (fixed.size() < p.fixed) fixed.insert(week[below(week.size())]);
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
    QHash<QString, QSet<int>> teacherBusy, subjectUsed;
    struct Lesson {
        int nj, bj;
        QString xm, xk;
        int jc;
    };
    QList<Lesson> hidden;
    for (int nj = 1; nj <= p.grades; ++nj) {
        db::insert("tbnianji", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bjn", p.classes}});
        for (int bj = 1; bj <= p.classes; ++bj) {
            QStringList teacherOf;
            for (int s = 0; s < p.subjects; ++s) {
                teacherOf << pool[s][below(pool[s].size())];
                db::insert("tbbjjs", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]},
                                      {"xkpx", s + 1}, {"xm", teacherOf[s]}, {"py", "JS"}});
            }
            QList<int> free;
            for (int jc : week)
                if (!fixed.contains(jc)) free << jc;
            std::shuffle(free.begin(), free.end(), rng);
            const int lessons = int(p.density * free.size() + 0.5);
            QList<int> count(p.subjects, 0);
            for (int k = 0; k < lessons; ++k) {
                const int s = below(p.subjects);
                const QString& xm = teacherOf[s];
                for (int i = 0; i < free.size(); ++i) {
                    const int jc = free[i];
                    if (teacherBusy[xm].contains(jc)) continue;
                    teacherBusy[xm].insert(jc);
                    subjectUsed[kSubjects[s]].insert(jc);
                    hidden << Lesson{nj, bj, xm, kSubjects[s], jc};
                    free.removeAt(i);
                    ++count[s];
                    break;
                }
            }
            for (int s = 0; s < p.subjects; ++s)
                db::insert("tbbjxkkeshi", {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", kSubjects[s]},
                                           {"ks", count[s]}, {"xkpx", s + 1}});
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
    for (const Lesson& l : hidden)
        if (double(rng()) / rng.max() < p.placed)
            db::insert("tbkebiao", {{"nj", l.nj}, {"njmc", gradeName(l.nj)}, {"bj", l.bj}, {"xm", l.xm}, {"xk", l.xk},
                                    {"jc", l.jc}});
    t.commit();
}

// Commits need not reach the disk in these tests (the machine's disk is
// shared; what a transaction does is the same).
void quickCommits() { db::exec("pragma synchronous=off"); }

// A program folder with a generated school.
struct Planted : TempSchool {
    explicit Planted(const Plan& p) : TempSchool(p.periods) {
        quickCommits();
        plant(p);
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
    Options o;
    o.weights = weightsOf(s);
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

// The runs that add to the scope's lessons and those that clear it first.
void clearingOrNot() {
    QTest::addColumn<bool>("clear");
    QTest::newRow("adding") << false;
    QTest::newRow("clearing first") << true;
}

int kindCount(const QList<Problem>& problems, Problem::Kind kind) {
    return int(std::count_if(problems.begin(), problems.end(), [&](const Problem& p) { return p.kind == kind; }));
}

}  // namespace

class AutoScheduleTest : public QObject {
    Q_OBJECT
private slots:
    void completesGeneratedSchools_data();
    void completesGeneratedSchools();
    void sameSeedSameTimetable();
    void softRulesAreFollowed();
    void reportsWhatCannotBePlaced_data();
    void reportsWhatCannotBePlaced();
    void auditFindsEveryBreach_data();
    void auditFindsEveryBreach();
    void stopKeepsAValidTimetable();
    void writeIsOneTransaction_data();
    void writeIsOneTransaction();
    void writeRefusesAChangedTimetable();
    void undoRestoresTheTimetable_data();
    void undoRestoresTheTimetable();
    void undoRefusedAfterChanges_data();
    void undoRefusedAfterChanges();
    void ruleSettingsAndTheirMigration();
};

// ---- generated schools ------------------------------------------------------

void AutoScheduleTest::completesGeneratedSchools_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("overloaded");  // quotas raised beyond the hidden timetable
    for (unsigned seed = 1; seed <= 60; ++seed) QTest::addRow("school %u", seed) << seed << false;
    for (unsigned seed = 61; seed <= 90; ++seed) QTest::addRow("overloaded school %u", seed) << seed << true;
}

void AutoScheduleTest::completesGeneratedSchools() {
    QFETCH(unsigned, seed);
    QFETCH(bool, overloaded);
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
    const Settings settings = between(0, 1) ? defaultSettings() : hardOnly();
    const QStringList before = timetable();
    const qint64 lastBefore = db::value("select coalesce(max(ID), 0) from tbkebiao").toLongLong();
    const QVariantList where = {scope.nj, scope.nj, scope.bj, scope.bj};
    const QString inScope = "(?=0 or nj=?) and (?=0 or bj=?)";
    const QStringList outside = query("select * from tbkebiao where not (" + inScope + ") order by ID", where);
    const QStringList inside = query("select * from tbkebiao where " + inScope + " order by ID", where);

    const Input in = read(scope, clear);
    const QList<Problem> problems = check(in, settings);
    if (!overloaded)
        for (const Problem& pr : problems) QVERIFY2(!pr.blocking(), qPrintable(pr.text));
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
    // No hard rule broken in the scope: at most lessons are missing.
    for (const QString& line : breaches(scope)) {
        const auto m = QRegularExpression("排了 (\\d+) 节，应排 (\\d+) 节$").match(line);
        QVERIFY2(overloaded && m.hasMatch() && m.captured(1).toInt() < m.captured(2).toInt(), qPrintable(line));
    }
    // Teachers are never twice in one slot anywhere.
    QCOMPARE(countRows("select count(*) from (select xm, jc from tbkebiao group by xm, jc having count(*)>1)"), 0);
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
    Planted school(p);
    const Input in = read({}, true);
    const Solution a = solveWith(in, defaultSettings(), 5, 200000);
    const Solution b = solveWith(in, defaultSettings(), 5, 200000);
    QCOMPARE(a.placed, needed(in));
    QCOMPARE(a.where, b.where);
    QVERIFY(!a.timedOut || a.moves == 200000);
}

void AutoScheduleTest::softRulesAreFollowed() {
    // Five lessons of each of four subjects in a 40-slot week: the first
    // rule can be kept everywhere.
    Plan p = seeded(3);
    p.grades = 2;
    p.classes = 5;
    p.subjects = 4;
    p.teachers = 10;
    p.density = 0;
    p.subjectBlocks = p.teacherBlocks = 0;
    Planted school(p);
    db::exec("update tbbjxkkeshi set ks=5");
    db::exec("update tbbjxkkeshi set ks=7 where xk='数学'");  // more than five: twice a day, not in one half-day
    db::exec("update tbbjjs set xm=xk || nj");  // one teacher a subject in each grade
    const Input in = read({}, false);
    const Settings settings = defaultSettings();
    Options o;
    o.weights = weightsOf(settings);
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
}

// ---- the check ---------------------------------------------------------------

void AutoScheduleTest::reportsWhatCannotBePlaced_data() {
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");  // lessons left unplaced
    QTest::newRow("class full") << 0 << int(Problem::ClassFull)
                                << "【高一（1） 班】还要排 34 节课，只有 29 个空余的时间（每天 6 节，每周 30 节；全校固定课占 1 节，已排的课 0 节）"
                                << 5;
    QTest::newRow("teacher full") << 1 << int(Problem::TeacherFull)
                                  << "教师【张三】还要排 20 节课，只有 18 个可排的时间（其余的时间已有课、是禁止排课时间或全校固定课）"
                                  << 2;
    QTest::newRow("subject slots") << 2 << int(Problem::SubjectSlots)
                                   << "【高一（1） 班】语文（张三）还要排 5 节课，只有 3 个时间可排（该班和教师都空着，又不是学科或教师的禁止排课时间）"
                                   << 2;
    QTest::newRow("subject days") << 3 << int(Problem::SubjectDays)
                                  << "【高一（1） 班】语文（张三）还要排 5 节课，只有 3 天可排，做不到每天至多一节" << 0;
    QTest::newRow("no teacher") << 4 << int(Problem::NoTeacher)
                                << "【高一（1） 班】物理还要排 3 节课，但没有任课教师（请先设置该班的任课教师）" << 3;
    QTest::newRow("clash") << 5 << int(Problem::Clash)
                           << "已排的课有冲突：教师【李四】在 周一.1节 同时有 2 节课（【高一（1） 班】、【高一（2） 班】）" << 0;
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
    case 3:
        db::exec("update tbbjxkkeshi set ks=5 where bj=1 and xk='语文'");
        db::exec("update tbbjxkkeshi set ks=0 where bj=2 and xk='语文'");
        for (int d = 1; d <= 2; ++d)
            for (int p = 1; p <= 6; ++p) school.subjectBlocked("语文", slot::code(d, p));
        break;
    case 4: school.quota(1, 1, "物理", 3); break;
    case 5:
        school.lesson(1, 1, "李四", "数学", 11);
        school.lesson(1, 2, "李四", "数学", 11);
        break;
    }
    // The days are a matter of the first soft rule only.
    const Settings settings = kind == Problem::SubjectDays ? defaultSettings() : hardOnly();
    const Input in = read({}, false);
    const QList<Problem> problems = check(in, settings);
    QCOMPARE(kindCount(problems, Problem::Kind(kind)), 1);
    QStringList texts;
    for (const Problem& p : problems) texts << p.text;
    QCOMPARE(texts, QStringList{text});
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

// ---- the audit of the hard rules -----------------------------------------------

void AutoScheduleTest::auditFindsEveryBreach_data() {
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("teacher twice") << 1 << QStringList{"教师【张三】在 周一.1节 有 2 节课"};
    QTest::newRow("class twice") << 2 << QStringList{"【高一（1） 班】在 周一.2节 有 2 节课"};
    QTest::newRow("fixed lesson") << 3 << QStringList{"【高一（1） 班】语文排在了全校固定课 周一.3节"};
    QTest::newRow("teacher blocked") << 4 << QStringList{"【高一（1） 班】语文（张三）排在了教师的禁止排课时间 周一.4节"};
    QTest::newRow("subject blocked") << 5 << QStringList{"【高一（1） 班】语文排在了学科的禁止排课时间 周一.5节"};
    QTest::newRow("beyond the day") << 6 << QStringList{"【高一（1） 班】语文排在了每天排课节数以外的时间（17）"};
    QTest::newRow("other teacher") << 7 << QStringList{"【高一（1） 班】语文由【王五】上，而该班的语文教师是【张三】"};
    QTest::newRow("quota") << 8 << QStringList{"【高一（1） 班】语文排了 1 节，应排 2 节"};
    QTest::newRow("no quota") << 9 << QStringList{"【高一（1） 班】数学排了 1 节，没有应排课时"};
}

void AutoScheduleTest::auditFindsEveryBreach() {
    QFETCH(int, fixture);
    QFETCH(QStringList, expected);
    Small school;
    school.quota(1, 1, "语文", 1);
    school.quota(1, 2, "语文", fixture == 1 ? 1 : 0);
    const int jc[] = {11, 11, 12, 13, 14, 15, 17, 21, 22, 23};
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
    }
    QCOMPARE(breaches({}), expected);
    // A scope sees its own classes.
    if (fixture == 2) QCOMPARE(breaches({1, "高一", 2}), QStringList());
}

// ---- stopping, writing, undoing -------------------------------------------------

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
    Options o;
    o.weights = weightsOf(defaultSettings());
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
    for (const QString& line : breaches({}))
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

void AutoScheduleTest::writeRefusesAChangedTimetable() {
    Small school;
    school.quota(1, 1, "语文", 3);
    const Input in = read({}, false);
    const Solution s = solveWith(in, hardOnly(), 1);
    school.lesson(1, 2, "张三", "语文", 11);  // placed by hand meanwhile
    const QStringList before = timetable();
    Run run;
    QString why;
    QVERIFY(!write(in, s, &run, &why));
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

void AutoScheduleTest::undoRefusedAfterChanges_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("why");
    const QString changed = "本次自动排课排的课之后已被修改或删除，不能撤销。";
    QTest::newRow("a lesson of the run moved") << 0 << changed;
    QTest::newRow("a lesson of the run removed") << 1 << changed;
    QTest::newRow("a cleared slot taken") << 2 << "清除前原有的课（【高一（1） 班】 周一.1节 语文）的位置之后已排了别的课，不能撤销。";
}

void AutoScheduleTest::undoRefusedAfterChanges() {
    QFETCH(int, change);
    QFETCH(QString, why);
    Small school;
    school.quota(1, 1, "语文", 2);
    school.quota(1, 2, "数学", 2);
    school.lesson(1, 1, "张三", "语文", 11);
    const Input in = read({1, "高一", 1}, true);
    // Class 1's 语文 goes anywhere but 周一.1节.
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
    Settings s = defaultSettings();
    s[EvenWeek] = {false, 7};
    s[TeacherRun].weight = kMaxWeight;
    saveSettings(s);
    QCOMPARE(loadSettings(), s);
    saveSettings(s);  // stored again, still one row a rule
    QCOMPARE(countRows("select count(*) from tb_set_zdpk_gz"), int(kRules));
    QCOMPARE(weightsOf(s), (Weights{10, 0, 3, kMaxWeight, 2}));

    // A database of the previous version has no such table: it is accepted as
    // it is, reads the defaults, and gets the table when brought up to date.
    db::exec("drop table tb_set_zdpk_gz");
    db::exec("pragma user_version = 1");
    QVERIFY(schema::verify(db::connection()).isEmpty());
    QCOMPARE(loadSettings(), defaultSettings());
    schema::upgrade();
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(countRows("select count(*) from tb_set_zdpk_gz"), 0);
    saveSettings(s);
    QCOMPARE(loadSettings(), s);
    // A current database without it is damaged.
    db::exec("drop table tb_set_zdpk_gz");
    QVERIFY(schema::verify(db::connection()).contains("tb_set_zdpk_gz"));
}

QTEST_GUILESS_MAIN(AutoScheduleTest)
#include "tst_autoschedule.moc"
