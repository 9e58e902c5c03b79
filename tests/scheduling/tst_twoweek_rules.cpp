// The hard rules in a two-week timetable: planted cases per rule and week,
// judged by the one rule of the audit, the 冲突检查 list and the workbench.
#include "breaches.h"
#include "db.h"
#include "testkit.h"
#include "twoweek.h"

#include <QtTest>

using scheduling::breach::Breach;
using scheduling::breach::Kind;

// Registering Kind lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)

namespace {

// 高一 of two classes; 音乐 张三, 美术 李四, 物理 王五 and 钱七, 体育 赵六.
struct School : TempSchool {
    // Each class gets its own 物理 teacher, so the Room cases can put both classes in one slot and
    // trip only the room rule, not a teacher's.
    School() {
        grade(1, "高一", 2);
        subjects({"音乐", "美术", "物理", "体育"});
        for (auto [xm, xk] : {std::pair{"张三", "音乐"}, {"李四", "美术"}, {"王五", "物理"}, {"钱七", "物理"}, {"赵六", "体育"}})
            teacher(xm, xk);
        // 音乐, 美术 and 体育 share one teacher across both classes, so a teacher can be planted in two
        // classes at once and the 体育 group has a single teacher.
        for (int bj : {1, 2}) {
            assign(1, bj, "音乐", "张三");
            assign(1, bj, "美术", "李四");
            assign(1, bj, "体育", "赵六");
        }
        assign(1, 1, "物理", "王五");
        assign(1, 2, "物理", "钱七");
    }
};

// The school's own rules a case needs.
enum Rules { None, Blocked, Doubles, DayMax, Room, Group };

// Each case adds at most one school rule, so only the breach kind under test can fire; None leaves
// the school without extra rules.
void plant(School& s, Rules rules) {
    switch (rules) {
    case None: break;
    // Slot 23 is the slot the Blocked row plants in, shown in its expected text as 周二第3节.
    case Blocked: s.teacherBlocked("张三", 23); break;
    case Doubles:
        db::insert("tb_set_liantang", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xk", "物理"}, {"ts", 1}});
        break;
    // A daily limit of 2 means three lessons in one day and one week breach it, as in the 单周 row.
    case DayMax: db::insert("tb_set_js_zd", {{"xm", "张三"}, {"zd", 2}}); break;
    case Room: {
        // Capacity 1, so two classes in the room in the same week overflow it, while alternate
        // weeks do not.
        const qint64 room = db::insert("tb_set_changdi", {{"mc", "实验室"}, {"rl", 1}});
        db::insert("tb_set_changdi_xk", {{"cd", room}, {"xk", "物理"}, {"nj", 0}, {"njmc", ""}});
        break;
    }
    case Group:
        // Both classes join group 1 for 体育, so their 体育 lessons must share a slot and its weeks.
        for (int bj : {1, 2}) db::insert("tb_set_heban", {{"hb", 1}, {"nj", 1}, {"njmc", "高一"}, {"bj", bj}, {"xk", "体育"}});
        break;
    }
}

// "1 张三 音乐 23 单": class, teacher, subject, slot, week (每, 单, 双).
void lessons(School& s, const QString& list) {
    // An empty list plants nothing because empty parts are skipped; each entry needs all five
    // fields.
    for (const QString& one : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(u' ', Qt::SkipEmptyParts);
        // Any mark other than 单 or 双, such as 每, makes the lesson meet in every week.
        const int parity = f[4] == "单" ? twoweek::Odd : f[4] == "双" ? twoweek::Even : twoweek::Every;
        s.lesson(1, f[0].toInt(), f[1], f[2], f[3].toInt(), parity);
    }
}

// "1 音乐 3": class, subject, quota in half lessons.
void quotas(School& s, const QString& list) {
    for (const QString& one : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(u' ', Qt::SkipEmptyParts);
        // Quotas count half lessons: 3 means 1.5 lessons a week, which the audit reports as 应排 1.5
        // 节.
        s.halfQuota(1, f[0].toInt(), f[1], f[2].toInt());
    }
}

// Only breaches of the kind under test are kept, and sorting makes the comparison independent of
// the order the audit finds them in.
QStringList lines(const QList<Breach>& all, Kind kind) {
    QStringList out;
    for (const Breach& b : all)
        if (b.kind == kind) out << scheduling::breach::text(b);
    out.sort();
    return out;
}

}  // namespace

class TwoWeekRules : public QObject {
    Q_OBJECT
private slots:
    void eachRuleInEachWeek_data();
    void eachRuleInEachWeek();
};

// An empty expected list means the rule sees no breach for that case.
void TwoWeekRules::eachRuleInEachWeek_data() {
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("expected");
    const Kind teacher = Kind::TeacherTwice, cls = Kind::ClassTwice;
    QTest::newRow("teacher in two classes, alternate weeks")
        << None << "1 张三 音乐 23 单;2 张三 音乐 23 双" << "" << teacher << QStringList{};
    QTest::newRow("teacher in two classes, both 单周")
        << None << "1 张三 音乐 23 单;2 张三 音乐 23 单" << "" << teacher
        << QStringList{"教师【张三】在 周二第3节（单周） 有 2 节课"};
    // An every-week lesson fills both weeks, so together with a 双周 lesson it collides only in 双周.
    QTest::newRow("teacher every week and 双周")
        << None << "1 张三 音乐 23 每;2 张三 音乐 23 双" << "" << teacher
        << QStringList{"教师【张三】在 周二第3节（双周） 有 2 节课"};
    QTest::newRow("teacher every week twice")
        << None << "1 张三 音乐 23 每;2 张三 音乐 23 每" << "" << teacher << QStringList{"教师【张三】在 周二第3节 有 2 节课"};
    QTest::newRow("a pair in a class slot") << None << "1 张三 音乐 23 单;1 李四 美术 23 双" << "" << cls << QStringList{};
    QTest::newRow("class with two of 单周")
        << None << "1 张三 音乐 23 单;1 李四 美术 23 单" << "" << cls << QStringList{"【高一（1） 班】在 周二第3节（单周） 有 2 节课"};
    QTest::newRow("class every week and 单周")
        << None << "1 张三 音乐 23 每;1 李四 美术 23 单" << "" << cls << QStringList{"【高一（1） 班】在 周二第3节（单周） 有 2 节课"};
    QTest::newRow("blocked in every week")
        << Blocked << "1 张三 音乐 23 双" << "" << Kind::TeacherBlocked
        << QStringList{"【高一（1） 班】音乐（张三）排在了教师的禁止排课时间 周二第3节"};
    QTest::newRow("1.5 met") << None << "1 张三 音乐 11 每;1 张三 音乐 12 单" << "1 音乐 3" << Kind::Quota << QStringList{};
    // One every-week lesson counts 2 halves against a quota of 3, so the class is half a lesson
    // short.
    QTest::newRow("1.5 short") << None << "1 张三 音乐 11 每" << "1 音乐 3" << Kind::Quota
                               << QStringList{"【高一（1） 班】音乐排了 1 节，应排 1.5 节"};
    QTest::newRow("1 as 单周 and 双周") << None << "1 张三 音乐 11 单;1 张三 音乐 12 双" << "1 音乐 2" << Kind::Quota
                                    << QStringList{};
    QTest::newRow("0.5 taken every week") << None << "1 张三 音乐 11 每" << "1 音乐 1" << Kind::Quota
                                          << QStringList{"【高一（1） 班】音乐排了 1 节，应排 0.5 节"};
    QTest::newRow("double in the same weeks")
        << Doubles << "1 王五 物理 11 每;1 王五 物理 12 单;1 王五 物理 12 双" << "1 物理 4" << Kind::Doubles << QStringList{};
    // 11 meets in both weeks but 12 only in 单周; in 双周 the partner is 14, which is not adjacent, so
    // the required double is counted 0 times.
    QTest::newRow("double split over the weeks")
        << Doubles << "1 王五 物理 11 每;1 王五 物理 12 单;1 王五 物理 14 双" << "1 物理 4" << Kind::Doubles
        << QStringList{"【高一（1） 班】物理每周应有 1 次连堂课（同一个半天里相连的两节），只排了 0 次"};
    QTest::newRow("day's maximum in each week")
        << DayMax << "1 张三 音乐 11 单;1 张三 音乐 12 单;2 张三 音乐 13 双" << "" << Kind::DayMax << QStringList{};
    // In 单周 张三 has 11, 12 and 13 (3 lessons) against a limit of 2; in 双周 only 13, so only 单周 is
    // reported.
    QTest::newRow("day's maximum passed in 单周")
        << DayMax << "1 张三 音乐 11 单;1 张三 音乐 12 单;2 张三 音乐 13 每" << "" << Kind::DayMax
        << QStringList{"教师【张三】周一（单周）有 3 节课，每天最多 2 节"};
    QTest::newRow("room in alternate weeks") << Room << "1 王五 物理 23 单;2 钱七 物理 23 双" << "" << Kind::Room << QStringList{};
    QTest::newRow("room full in 双周") << Room << "1 王五 物理 23 双;2 钱七 物理 23 双" << "" << Kind::Room
                                     << QStringList{"场地“实验室”在 周二第3节（双周） 有 2 个班上课，只能容 1 个班"};
    QTest::newRow("combined lesson in the same week")
        << Group << "1 赵六 体育 31 单;2 赵六 体育 31 单" << "1 体育 1;2 体育 1" << Kind::GroupApart << QStringList{};
    // Both classes are in slot 31 but in different weeks, so the group's lessons never meet
    // together.
    QTest::newRow("combined lesson in different weeks")
        << Group << "1 赵六 体育 31 单;2 赵六 体育 31 双" << "1 体育 1;2 体育 1" << Kind::GroupApart
        << QStringList{"合班【高一 体育：1、2 班】的课不在同一时间：（1）班 周三第1节；（2）班 周三第1节"};
}

void TwoWeekRules::eachRuleInEachWeek() {
    QFETCH(Rules, rules);
    QFETCH(QString, planted);
    QFETCH(QString, quota);
    QFETCH(Kind, kind);
    QFETCH(QStringList, expected);
    FakeUi fake;
    School school;
    plant(school, rules);
    lessons(school, planted);
    quotas(school, quota);
    // The audit reads the whole school from the database, so all planting has to be done before it
    // runs.
    QCOMPARE(lines(scheduling::breach::audit(), kind), expected);
    // The workbench judges the lessons around it by the same rule.
    scheduling::Week::Reach reach;
    reach.everything = true;
    reach.assignments = true;
    // Reading with everything and assignments gives the workbench the full school, so its
    // judgement can match the audit's.
    const scheduling::Week w = scheduling::Week::read(reach);
    QList<int> all;
    // Every lesson index is passed, so the workbench judges all planted lessons and not only a
    // selection.
    for (int i = 0; i < int(w.lessons().size()); ++i) all << i;
    // The workbench comparison is made only for kinds other than Quota and GroupApart; those two
    // rows are checked by the audit alone.
    if (kind != Kind::Quota && kind != Kind::GroupApart) QCOMPARE(lines(scheduling::breach::around(w, all), kind), expected);
}

QTEST_MAIN(TwoWeekRules)
#include "tst_twoweek_rules.moc"
