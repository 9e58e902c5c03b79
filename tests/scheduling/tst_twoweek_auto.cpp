// The automatic completion of a two-week timetable: half lessons paired in
// one slot (two subjects of a class, one teacher's two classes) or alone in
// their week, the report saying which, quotas met in halves, and generated
// two-week schools completed without a hard rule broken in either week.
#include "autoschedule.h"
#include "db.h"
#include "slotcode.h"
#include "testkit.h"
#include "twoweek.h"

#include <QRegularExpression>
#include <QtTest>

#include <random>

using namespace autoschedule;

namespace {

void quickCommits() {
    if (!db::onServer()) db::exec("pragma synchronous=off");
}

// 高一 of three classes, six periods a day, the two-week cycle; 音乐 张三,
// 美术 李四, 物理 王五, 化学 钱七, 语文 赵六 in every class.
struct School : TempSchool {
    School() : TempSchool(6) {
        quickCommits();
        twoweek::saveCycle({true, {}, false});
        grade(1, "高一", 3);
        subjects({"语文", "物理", "化学", "音乐", "美术"});
        for (auto [xm, xk] : {std::pair{"赵六", "语文"}, {"王五", "物理"}, {"钱七", "化学"}, {"张三", "音乐"}, {"李四", "美术"}}) {
            teacher(xm, xk);
            for (int bj = 1; bj <= 3; ++bj) assign(1, bj, xk, xm);
        }
    }
};

// "1 音乐 1": class, subject, quota in half lessons.
void quotas(School& s, const QString& list) {
    for (const QString& one : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(u' ', Qt::SkipEmptyParts);
        s.halfQuota(1, f[0].toInt(), f[1], f[2].toInt());
    }
}

// "1 张三 音乐 11 单": class, teacher, subject, slot, week (每, 单, 双).
void lessons(School& s, const QString& list) {
    for (const QString& one : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(u' ', Qt::SkipEmptyParts);
        const int parity = f[4] == "单" ? twoweek::Odd : f[4] == "双" ? twoweek::Even : twoweek::Every;
        s.lesson(1, f[0].toInt(), f[1], f[2], f[3].toInt(), parity);
    }
}

// The timetable without its slots: each class's cells ("1 音乐(单)/美术(双)"),
// and each teacher's slots holding more than one lesson ("王五 1物理(单)/2物理(双)").
QStringList shape() {
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    QMap<QString, QList<twoweek::Labelled>> cls, teacher;
    QSqlQuery q = db::exec("select ID, bj, xm, xk, jc from tbkebiao order by ID");
    while (q.next()) {
        const int week = weeks.value(q.value(0).toLongLong());
        cls[q.value(1).toString() + u'/' + q.value(4).toString()] << twoweek::Labelled{q.value(3).toString(), week};
        teacher[q.value(2).toString() + u'/' + q.value(4).toString()]
            << twoweek::Labelled{q.value(1).toString() + q.value(3).toString(), week};
    }
    QStringList out;
    for (auto it = cls.cbegin(); it != cls.cend(); ++it)
        for (const QString& line : twoweek::cellLines(*it)) out << it.key().section(u'/', 0, 0) + u' ' + line;
    for (auto it = teacher.cbegin(); it != teacher.cend(); ++it)
        if (it->size() > 1) out << it.key().section(u'/', 0, 0) + u' ' + twoweek::cellLines(*it).join(u'|');
    out.sort();
    return out;
}

struct Outcome {
    Input in;
    Solution solution;
    Run run;
    QStringList notes;  // what the report says of the half lessons, slots as "某节"
};

Outcome complete(const Scope& scope, bool clear, unsigned seed = 1) {
    Outcome o;
    o.in = read(scope, clear);
    Options options = optionsOf(defaultSettings());
    options.seed = seed;
    options.maxMoves = 400000;
    o.solution = solve(o.in.model, options);
    settleHalves(o.in, o.solution);
    QString why;
    if (!write(o.in, o.solution, &o.run, &why)) qFatal("%s", qPrintable(why));
    for (QString line : halfNotes(o.in, o.solution)) o.notes << line.replace(QRegularExpression("周.第\\d节"), "某节");
    return o;
}

const QString kNone = "单双周的课：0 处一个班的两门课单周、双周合用一节，0 处同一教师的两个班单周、双周合用一节，";

}  // namespace

class TwoWeekAuto : public QObject {
    Q_OBJECT
private slots:
    void halfLessonsPlaced_data();
    void halfLessonsPlaced();
    void undoRestoresWeeks();
    void loneHalfEndsItsDay();
    void checkCountsInHalves_data();
    void checkCountsInHalves();
    void generatedTwoWeekSchools_data();
    void generatedTwoWeekSchools();
};

void TwoWeekAuto::halfLessonsPlaced_data() {
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("blocked");  // a subject allowed only in one slot: "美术 11"
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("音乐 and 美术 half each in every class")
        << "1 音乐 1;1 美术 1;2 音乐 1;2 美术 1;3 音乐 1;3 美术 1" << "" << ""
        << QStringList{"1 音乐(单)/美术(双)", "2 音乐(单)/美术(双)", "3 音乐(单)/美术(双)"}
        << QStringList{"单双周的课：3 处一个班的两门课单周、双周合用一节，0 处同一教师的两个班单周、双周合用一节，"
                       "0 节排在已有的另一周的课旁，0 节单独占一节。"};
    QTest::newRow("one teacher's half in two classes")
        << "1 物理 1;2 物理 1" << "" << "" << QStringList{"1 物理(单)", "2 物理(双)", "王五 1物理(单)/2物理(双)"}
        << QStringList{"单双周的课：0 处一个班的两门课单周、双周合用一节，1 处同一教师的两个班单周、双周合用一节，"
                       "0 节排在已有的另一周的课旁，0 节单独占一节。"};
    QTest::newRow("a half alone, the other week free")
        << "1 音乐 1" << "" << "" << QStringList{"1 音乐(单)"}
        << QStringList{kNone + "0 节排在已有的另一周的课旁，1 节单独占一节。",
                       "以下班级这一节只在一周有课，另一周空着：【高一（1） 班】某节（音乐双周空）"};
    QTest::newRow("1.5 of two subjects")
        << "1 物理 3;1 化学 3" << "" << "" << QStringList{"1 化学", "1 物理", "1 物理(单)/化学(双)"}
        << QStringList{"单双周的课：1 处一个班的两门课单周、双周合用一节，0 处同一教师的两个班单周、双周合用一节，"
                       "0 节排在已有的另一周的课旁，0 节单独占一节。"};
    QTest::newRow("a half beside a lesson that stays in 单周")
        << "1 音乐 1;1 美术 1" << "1 张三 音乐 11 单" << "美术 11"
        << QStringList{"1 音乐(单)/美术(双)"}
        << QStringList{kNone + "1 节排在已有的另一周的课旁，0 节单独占一节。"};
    QTest::newRow("a teacher's 单周 elsewhere leaves her 双周 free")
        << "1 音乐 1;3 音乐 1" << "3 张三 音乐 11 单" << "音乐 11" << QStringList{"1 音乐(双)", "3 音乐(单)", "张三 3音乐(单)/1音乐(双)"}
        << QStringList{kNone + "0 节排在已有的另一周的课旁，1 节单独占一节。",
                       "以下班级这一节只在一周有课，另一周空着：【高一（1） 班】某节（音乐单周空）"};
    QTest::newRow("a double and a half") << "1 物理 5;1 语文 2" << "" << "" << QStringList{"1 物理", "1 物理", "1 物理(单)", "1 语文"}
                                         << QStringList{kNone + "0 节排在已有的另一周的课旁，1 节单独占一节。",
                                                        "以下班级这一节只在一周有课，另一周空着：【高一（1） 班】某节（物理双周空）"};
}

void TwoWeekAuto::halfLessonsPlaced() {
    QFETCH(QString, quota);
    QFETCH(QString, planted);
    QFETCH(QString, blocked);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, notes);
    School school;
    quotas(school, quota);
    lessons(school, planted);
    if (!blocked.isEmpty()) {
        const QString xk = blocked.section(u' ', 0, 0);
        const int open = blocked.section(u' ', 1, 1).toInt();
        for (int jc : slot::all())
            if (slot::period(jc) <= 6 && jc != open) school.subjectBlocked(xk, jc);
    }
    if (quota.contains("物理 5")) db::insert("tb_set_liantang", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xk", "物理"}, {"ts", 1}});
    const Outcome o = complete({}, false);
    QCOMPARE(o.solution.placed, needed(o.in));
    QCOMPARE(shape(), expected);
    QCOMPARE(o.notes, notes);
    // Every quota met in halves, no hard rule broken in either week, the
    // double period in the same weeks.
    QCOMPARE(breachLines({}), QStringList());
    // The run's report says it.
    const QString report = summary(o.in, o.solution, evaluate(o.in.model, o.solution, optionsOf(defaultSettings()).weights),
                                   defaultSettings(), {});
    QVERIFY2(report.contains(halfNotes(o.in, o.solution).join(u'\n')), qPrintable(report));
}

void TwoWeekAuto::undoRestoresWeeks() {
    School school;
    quotas(school, "1 音乐 1;1 美术 1;2 音乐 1");
    const qint64 odd = school.lesson(1, 2, "张三", "音乐", 21, twoweek::Odd);
    const qint64 even = school.lesson(1, 3, "李四", "美术", 22, twoweek::Even);
    const QStringList before = query("select * from tbkebiao order by ID");
    Outcome o = complete({1, "高一", 0}, true);
    // The cleared lessons are gone, the new ones carry their weeks.
    QCOMPARE(countRows("select count(*) from tbkebiao where ID in (?, ?)", {odd, even}), 0);
    QCOMPARE(o.run.inserted.size(), 3);
    QCOMPARE(shape(), (QStringList{"1 音乐(单)/美术(双)", "2 音乐(单)"}));
    QString why;
    QVERIFY2(undo(o.run, &why), qPrintable(why));
    QCOMPARE(query("select * from tbkebiao order by ID"), before);
    const QHash<qint64, int> after = twoweek::lessonWeeks();
    QCOMPARE(after.value(odd), int(twoweek::Odd));
    QCOMPARE(after.value(even), int(twoweek::Even));
    QCOMPARE(shape(), (QStringList{"2 音乐(单)", "3 美术(双)"}));
}

// The free period a lone half leaves in its other week is at the day's end,
// not inside it: the half is its class's last lesson of the day.
void TwoWeekAuto::loneHalfEndsItsDay() {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        School school;
        quotas(school, "1 语文 8;1 物理 8;1 化学 6;1 音乐 1");
        complete({}, false, seed);
        const int jc = db::value("select jc from tbkebiao where xk='音乐'").toInt();
        const int last = db::value("select max(jc) from tbkebiao where bj=1 and jc/10=?", {jc / 10}).toInt();
        QCOMPARE(jc, last);
        QCOMPARE(breachLines({}), QStringList());
    }
}

// The check before the search counts a pair of halves as one slot of the class.
void TwoWeekAuto::checkCountsInHalves_data() {
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QStringList>("blocking");
    QTest::newRow("29 lessons and two halves fill 30 slots") << "1 语文 58;1 音乐 1;1 美术 1" << QStringList{};
    QTest::newRow("30 lessons and two halves do not")
        << "1 语文 60;1 音乐 1;1 美术 1"
        << QStringList{"【高一（1） 班】还要排 31 节课，只有 30 个空余的时间（每天 6 节，每周 30 节；全校固定课占 0 节，已排的课 0 节）"};
}

void TwoWeekAuto::checkCountsInHalves() {
    QFETCH(QString, quota);
    QFETCH(QStringList, blocking);
    School school;
    quotas(school, quota);
    QStringList found;
    for (const Problem& p : check(read({}, false), defaultSettings()))
        if (p.blocking()) found << p.text;
    QCOMPARE(found, blocking);
}

// ---- generated two-week schools ---------------------------------------------

void TwoWeekAuto::generatedTwoWeekSchools_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 20; ++seed) QTest::addRow("school %u", seed) << seed;
}

// A school whose quotas come from a hidden two-week timetable: each class's
// days from the first period, a slot holding a lesson of every week or two
// alternating lessons (one of them may be missing: a lone half), each
// teacher free in the weeks she teaches; a share of it stays placed with its
// weeks. The completion places every lesson and breaks no hard rule in
// either week; every quota is met in halves.
void TwoWeekAuto::generatedTwoWeekSchools() {
    QFETCH(unsigned, seed);
    std::mt19937 rng(seed);
    auto between = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    TempSchool school(7);
    quickCommits();
    twoweek::saveCycle({true, {}, false});
    const QStringList subjects = {"语文", "数学", "英语", "物理", "音乐", "美术"};
    const int grades = between(1, 2), classes = between(2, 4), periods = 7;
    school.subjects(subjects);
    QList<QStringList> pool(subjects.size());
    for (int s = 0; s < subjects.size(); ++s)
        for (int k = 0; k < between(1, 2); ++k) {
            const QString xm = QStringLiteral("%1教师%2").arg(subjects[s]).arg(k + 1);
            school.teacher(xm, subjects[s]);
            pool[s] << xm;
        }
    struct Lesson {
        int nj, bj;
        QString xm, xk;
        int jc, week;
    };
    QList<Lesson> hidden;
    QHash<QString, int> busy;  // "teacher/jc" -> weeks taught (bit 1 单周, bit 2 双周)
    QMap<std::tuple<int, int, int>, int> halves;  // class subject -> quota in halves
    db::Transaction t;
    for (int nj = 1; nj <= grades; ++nj) {
        school.grade(nj, QStringLiteral("%1年级").arg(nj), classes);
        for (int bj = 1; bj <= classes; ++bj) {
            QStringList teacherOf;
            for (int s = 0; s < subjects.size(); ++s) {
                teacherOf << pool[s][between(0, pool[s].size() - 1)];
                school.assign(nj, bj, subjects[s], teacherOf[s]);
            }
            auto freeIn = [&](int s, int jc, int weeks) { return !(busy.value(teacherOf[s] + u'/' + QString::number(jc)) & weeks); };
            auto add = [&](int s, int jc, int week) {
                busy[teacherOf[s] + u'/' + QString::number(jc)] |= twoweek::weeksOf(week);
                hidden << Lesson{nj, bj, teacherOf[s], subjects[s], jc, week};
                halves[{nj, bj, s}] += week == twoweek::Every ? 2 : 1;
            };
            for (int d = 1; d <= 5; ++d) {
                const int length = between(5, periods);
                for (int q = 1; q <= length; ++q) {
                    const int jc = slot::code(d, q);
                    if (between(0, 4) == 0) {
                        // Alternating: 音乐 or 美术 with another subject, or alone.
                        const int a = between(4, 5), b = between(0, 5);
                        if (!freeIn(a, jc, 1)) continue;
                        add(a, jc, twoweek::Odd);
                        if (b != a && between(0, 2) && freeIn(b, jc, 2)) add(b, jc, twoweek::Even);
                        continue;
                    }
                    for (int tries = 0; tries < 6; ++tries) {
                        const int s = between(0, 5);
                        if (!freeIn(s, jc, 3)) continue;
                        add(s, jc, twoweek::Every);
                        break;
                    }
                }
            }
        }
    }
    for (auto it = halves.cbegin(); it != halves.cend(); ++it) {
        const auto& [nj, bj, s] = it.key();
        school.halfQuota(nj, bj, subjects[s], *it);
    }
    QVERIFY(std::any_of(hidden.begin(), hidden.end(), [](const Lesson& l) { return l.week != twoweek::Every; }));
    // A third stays placed, with its weeks.
    for (const Lesson& l : hidden)
        if (between(0, 2) == 0) school.lesson(l.nj, l.bj, l.xm, l.xk, l.jc, l.week);
    t.commit();

    Scope scope;
    if (between(0, 1)) scope = {1, QStringLiteral("1年级"), 0};
    const Outcome o = complete(scope, between(0, 3) == 0, seed);
    QCOMPARE(o.solution.placed, needed(o.in));
    // The independent audit, week by week: nothing broken in the scope,
    // every quota met in halves.
    QCOMPARE(breachLines(scope), QStringList());
}

QTEST_GUILESS_MAIN(TwoWeekAuto)
#include "tst_twoweek_auto.moc"
