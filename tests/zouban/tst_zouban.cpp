// 选课走班: the choices a model allows, the sheet of choices, the forming of
// teaching groups and blocks, and the groups kept in the database.
#include "assign.h"
#include "choiceimport.h"
#include "choices.h"
#include "edits.h"
#include "forming.h"
#include "sample.h"
#include "sheettable.h"
#include "store.h"
#include "testkit.h"

#include <QtTest>

using namespace zouban;

class Zouban : public QObject {
    Q_OBJECT
private slots:
    void choiceRules_data();
    void choiceRules();
    void comboCounts();
    void sheetProblemsAllListed();
    void sheetReadsWhatPeopleType();
    void formedGradesKeepEveryRule_data();
    void formedGradesKeepEveryRule();
    void boundsAndShortfallsNamed();
    void pinnedGroupsStay();
    void keepTwoKeepsTheClass();
    void teachersAndRoomsNeverTwiceInABlock();
    void handEditsCheckedLive();
    void storedGroupsRoundTrip();
};

void Zouban::choiceRules_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("problem");  // a part of it; empty: allowed
    // Model travels through the data table as an int and is cast back in choiceRules.
    const int m312 = int(Model::FirstPlusTwo), m33 = int(Model::ThreeOfSix);
    QTest::newRow("物化生") << m312 << QStringList{"物理", "化学", "生物"} << "";
    QTest::newRow("order free") << m312 << QStringList{"地理", "历史", "政治"} << "";
    // Under FirstPlusTwo, a choice with both 物理 and 历史, or with neither, gets a message containing
    // 只选一科.
    QTest::newRow("物理 and 历史") << m312 << QStringList{"物理", "历史", "化学"} << "只选一科";
    QTest::newRow("neither first") << m312 << QStringList{"化学", "生物", "政治"} << "只选一科";
    QTest::newRow("two only") << m312 << QStringList{"物理", "化学"} << "选了 2 科";
    QTest::newRow("twice") << m312 << QStringList{"物理", "化学", "化学"} << "选了两次";
    // 技术 is offered by neither model here, and the message names it.
    QTest::newRow("not offered") << m312 << QStringList{"物理", "化学", "技术"} << "技术";
    QTest::newRow("3+3 any three") << m33 << QStringList{"化学", "生物", "政治"} << "";
    QTest::newRow("3+3 not 技术") << m33 << QStringList{"化学", "生物", "技术"} << "技术";
}

void Zouban::choiceRules() {
    QFETCH(int, model);
    QFETCH(QStringList, chosen);
    QFETCH(QString, problem);
    const QString why = choiceProblem(Model(model), chosen);
    // An empty problem means the choice must be allowed; otherwise the message must contain it.
    // The message is printed on failure.
    if (problem.isEmpty()) QVERIFY2(why.isEmpty(), qPrintable(why));
    else QVERIFY2(why.contains(problem), qPrintable(why));
    // The models' menus of combinations as schools know them.
    QCOMPARE(combinations(Model::FirstPlusTwo).size(), 12);
    QCOMPARE(combinations(Model::ThreeOfSix).size(), 20);
    QCOMPARE(combinations(Model::ThreeOfSeven).size(), 35);
}

void Zouban::comboCounts() {
    // The grade has 1000 students in 20 classes from seed 7; the second argument is the class
    // count, as keepTwoKeepsTheClass relies on.
    const QList<Student> grade = sampleGrade(1000, 20, 7);
    const QList<ComboCount> counts = countCombos(Model::FirstPlusTwo, grade);
    int all = 0;
    for (const ComboCount& c : counts) all += c.students;
    // Each student falls in exactly one combination, so the counts add up to the grade.
    QCOMPARE(all, 1000);
    // Skewed as real grades: the physics-chemistry combinations lead, some are a handful.
    QVERIFY(counts.first().combo == "物化生" || counts.first().combo == "物化地");
    QVERIFY(counts.last().students < 20);
    // The counts come sorted from most students to fewest.
    for (int i = 1; i < counts.size(); ++i) QVERIFY(counts[i - 1].students >= counts[i].students);
}

namespace {

// Builds a table as the reader receives it. Empty strings become empty values, and data rows are
// numbered from 2 because row 1 holds the headers.
sheet::Table table(const QStringList& headers, const QList<QStringList>& rows) {
    sheet::Table t;
    for (const QString& h : headers) t.headers << xlsx::Value(h);
    for (int i = 0; i < rows.size(); ++i) {
        QList<xlsx::Value> r;
        for (const QString& v : rows[i]) r << (v.isEmpty() ? xlsx::Value() : xlsx::Value(v));
        t.rows << r;
        t.rowNumbers << i + 2;
    }
    return t;
}

}  // namespace

void Zouban::sheetProblemsAllListed() {
    const QStringList h = templateHeaders(Model::FirstPlusTwo);
    // The columns run number, name, class, then the three choices in D to F.
    const sheet::Table t = table(h, {{"1001", "王一", "1", "物理", "化学", "生物"},
                                     {"1002", "王二", "9", "物理", "化学", "生物"},      // no class 9
                                     {"1003", "王三", "2", "物理", "历史", "生物"},      // two first choices
                                     {"1001", "王四", "2", "历史", "政治", "地理"},      // the 学号 again
                                     {"1005", "王五", "3", "物理", "化学", "音乐"},      // not a choice
                                     {"1006", "", "3", "物理", "化学", "地理"}});       // no name
    // 4 is the grade's class count, so class 9 is beyond it.
    const ChoiceSheet r = readChoices(t, Model::FirstPlusTwo, 4, "高一");
    QVERIFY(r.students.isEmpty());  // nothing taken from an unsound sheet
    // Each problem begins with its cell. C3 is class 9 on the second data row, D4 the two first
    // choices, A5 the repeated 学号, F6 the 音乐 choice and B7 the missing name.
    const QStringList want = {"C3：", "D4：", "A5：", "F6：", "B7："};
    QCOMPARE(r.problems.size(), want.size());
    for (int i = 0; i < want.size(); ++i) QVERIFY2(r.problems[i].startsWith(want[i]), qPrintable(r.problems[i]));
    // The repeated 学号 problem points back to row 2, where 1001 first appears.
    QVERIFY(r.problems[2].contains("第 2 行"));

    // A sheet without its columns names them.
    const ChoiceSheet bare = readChoices(table({"学号", "姓名"}, {{"1", "王"}}), Model::FirstPlusTwo, 4, "高一");
    QCOMPARE(bare.problems.size(), 1);
    QVERIFY(bare.problems[0].contains("行政班"));
}

void Zouban::sheetReadsWhatPeopleType() {
    // The headers have spaces and the values use full-width digits. Classes are written as 高一(3),
    // 4班 or ２, and choices as one word or a list split by a full-width comma, with a layer letter
    // after 化学.
    const sheet::Table t =
        table({" 学号 ", "姓名", "班级", "选科组合"}, {{"２０２５０１", "  李 雷 ", "高一(3)", "物化生"},
                                                     {"202502", "韩梅梅", "4班", "史政地"},
                                                     {"", "", "", ""},  // a separator row
                                                     {"202503", "张三", "２", "物理，化学A，地理"}});
    const ChoiceSheet r = readChoices(t, Model::FirstPlusTwo, 4, "高一");
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    // The all-empty row is skipped without a problem, leaving three students.
    QCOMPARE(r.students.size(), 3);
    // Full-width digits are read as ASCII, and the name loses its outer spaces but keeps the inner
    // one. 史政地 expands to 历史, 政治, 地理, and the A after 化学 becomes that subject's layer.
    QCOMPARE(r.students[0].number, QString("202501"));
    QCOMPARE(r.students[0].name, QString("李 雷"));
    QCOMPARE(r.students[0].classNo, 3);
    QCOMPARE(r.students[1].chosen, (QStringList{"历史", "政治", "地理"}));
    QCOMPARE(r.students[2].classNo, 2);
    QCOMPARE(r.students[2].layer.value("化学"), QString("A"));
}

void Zouban::formedGradesKeepEveryRule_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("other");
    QTest::newRow("seed 1, 选考") << 1u << false;
    QTest::newRow("seed 2, 选考 and 学考") << 2u << true;
    QTest::newRow("seed 3, 选考 and 学考") << 3u << true;
}

void Zouban::formedGradesKeepEveryRule() {
    QFETCH(unsigned, seed);
    QFETCH(bool, other);
    const QList<Student> grade = sampleGrade(1000, 20, seed);
    Settings o;
    // Capacity 45, 26 rooms and nine teachers per subject leave enough room that every student
    // must be placed.
    o.capacity = 45;
    o.rooms = 26;
    o.otherWalks = other;
    o.seed = seed;
    for (const QString& s : subjectsOf(o.model)) o.teachers.insert(s, 9);
    const Formed f = form(grade, o);
    QVERIFY2(f.unplaced.isEmpty(), qPrintable(f.unplaced.value(0).reason));
    // audit rechecks the formed groups against the grade and the settings; the first five problems
    // are printed on failure.
    const QStringList problems = audit(grade, o, f.groups);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join('\n')));
    for (Kind kind : {Kind::Chosen, Kind::Other}) {
        const KindReport& k = f.kinds[int(kind)];
        if (kind == Kind::Other && !other) continue;
        QVERIFY(k.blocks >= k.lowerBound);
        QVERIFY(k.blocks <= o.maxBlocks);
        QCOMPARE(k.lowerBound, 3);  // three courses a student, enough rooms and teachers
        QVERIFY2(k.spread <= 8, qPrintable(f.notes.join('\n')));
    }
    // Each student's groups: one per course, each in a block of its own (the audit's rules seen from her side).
    QHash<QString, QSet<int>> blocks;
    for (const Group& g : f.groups)
        for (const QString& m : g.members) blocks[m].insert(int(g.course.kind) * 100 + g.block);
    for (const Student& s : grade) QCOMPARE(blocks.value(s.number).size(), other ? 6 : 3);
    // form records notes on its work, which are printed when the spread check fails.
    QVERIFY(!f.notes.isEmpty());
}

void Zouban::boundsAndShortfallsNamed() {
    const QList<Student> grade = sampleGrade(300, 6, 4);
    Settings o;
    o.otherWalks = false;
    // Too few blocks for three courses a student.
    o.maxBlocks = 2;
    Formed f = form(grade, o);
    QCOMPARE(f.unplaced.size(), 300);
    QVERIFY(f.unplaced[0].reason.contains("需要 3 个走班时段，每周只能排下 2 个"));
    QVERIFY(f.groups.isEmpty());

    // One physics teacher for a grade whose physics needs several groups: the
    // bound names the subject, and students beyond what the blocks hold are named.
    o.maxBlocks = 4;
    // A single 物理 teacher can take only one group per block, which pushes the lower bound past the
    // four blocks allowed. The bound's reason names 物理, and the overflow students are unplaced
    // with a reason naming it.
    o.teachers.insert("物理", 1);
    f = form(grade, o);
    QVERIFY2(f.kinds[0].boundWhy.contains("物理"), qPrintable(f.kinds[0].boundWhy));
    QVERIFY(f.kinds[0].lowerBound > 4);
    QVERIFY(!f.unplaced.isEmpty());
    QVERIFY(f.unplaced[0].reason.contains("物理教学班超过该科教师数"));
    QVERIFY(audit({}, o, f.groups).isEmpty());  // what was formed keeps the rules

    // Four 选考 blocks of five lessons where the classes have sixteen slots left.
    Formed four;
    four.kinds[0].blocks = 4;
    // Sixteen free slots hold three blocks of five lessons, so four blocks are refused; twenty
    // slots hold all four.
    QVERIFY(weekProblem(four, o, 16).startsWith("需要 4 个走班时段，每周只能排下 3 个（"));
    QVERIFY(weekProblem(four, o, 20).isEmpty());
}

void Zouban::pinnedGroupsStay() {
    const QList<Student> grade = sampleGrade(400, 8, 5);
    Settings o;
    o.otherWalks = false;
    Formed f = form(grade, o);
    QVERIFY(!f.groups.isEmpty());
    // A copy of a formed group is pinned and passed to a search with another seed.
    Group pin = f.groups[0];
    pin.pinned = true;
    o.seed = 99;  // another search
    const Formed again = form(grade, o, {pin});
    bool found = false;
    for (const Group& g : again.groups)
        if (g.pinned) {
            found = true;
            // The pinned group returns in the same block with the same members and number, and the
            // result still passes audit.
            QCOMPARE(g.block, pin.block);
            QCOMPARE(g.members, pin.members);
            QCOMPARE(g.number, pin.number);
        }
    QVERIFY(found);
    QVERIFY(audit(grade, o, again.groups).isEmpty());
}

void Zouban::keepTwoKeepsTheClass() {
    const QList<Student> grade = sampleGrade(400, 8, 6);
    Settings o;
    o.otherWalks = false;
    o.keepTwo = true;
    const Formed f = form(grade, o);
    QVERIFY(f.unplaced.isEmpty());
    QVERIFY(audit(grade, o, f.groups).isEmpty());
    int classGroups = 0;
    for (const Group& g : f.groups) {
        // A class number of 0 leaves a group open to the grade. Any other number ties it to that
        // class, whose students alone may be its members.
        if (g.course.classNo == 0) continue;
        ++classGroups;
        for (const QString& m : g.members)
            for (const Student& s : grade)
                if (s.number == m) QCOMPARE(s.classNo, g.course.classNo);
    }
    QVERIFY(classGroups >= 2 * 8);  // two kept subjects in every class
}

void Zouban::teachersAndRoomsNeverTwiceInABlock() {
    const QList<Student> grade = sampleGrade(400, 8, 8);
    Settings o;
    o.otherWalks = false;
    // There are three teachers per subject, named after it as 物理1 to 物理3 below.
    for (const QString& s : subjectsOf(o.model)) o.teachers.insert(s, 3);
    Formed f = form(grade, o);
    QHash<QString, QStringList> teachers;
    for (const QString& s : subjectsOf(o.model))
        for (int i = 1; i <= 3; ++i) teachers[s] << s + QString::number(i);
    QHash<int, QString> classRoom;
    for (int c = 1; c <= 8; ++c) classRoom.insert(c, QString("高一(%1)").arg(c));
    QHash<QString, int> klass;
    for (const Student& s : grade) klass.insert(s.number, s.classNo);
    // Suggestions use the per-subject teacher lists, each class's own room, two labs of 60 seats
    // and each student's class. The returned notes report what could not be filled.
    const QStringList notes = suggestTeachersAndRooms(f.groups, teachers, classRoom, {{"实验室1", 60}, {"实验室2", 60}}, klass);
    QVERIFY(audit(grade, o, f.groups).isEmpty());  // no teacher or room twice in a block
    QList<Group> twice = f.groups;
    // Putting every group of the first group's block in 实验室1 must make audit report a room used
    // twice.
    for (Group& g : twice)
        if (g.block == twice[0].block) g.room = "实验室1";
    QVERIFY(audit(grade, o, twice).join('\n').contains("同时是"));
    QSet<QString> rooms;
    for (const Group& g : f.groups) {
        QVERIFY2(!g.room.isEmpty() || !notes.isEmpty(), qPrintable(g.name()));
        if (g.room.isEmpty()) continue;
        // Kind, block and room make the key, so a room appearing twice in one block of one kind
        // fails.
        const QString key = QString("%1/%2/%3").arg(int(g.course.kind)).arg(g.block).arg(g.room);
        QVERIFY2(!rooms.contains(key), qPrintable(key));
        rooms.insert(key);
    }
}

void Zouban::handEditsCheckedLive() {
    const QList<Student> grade = sampleGrade(300, 6, 10);
    Settings o;
    o.otherWalks = false;
    o.capacity = 40;
    const Formed f = form(grade, o);
    // Two groups of one course in one block, and a group of another course in that block.
    int a = -1, b = -1, other = -1;
    // Looks for two groups of one course sharing a block. The break leaves the inner loop, and b's
    // new value stops the outer one.
    for (int i = 0; i < f.groups.size() && b < 0; ++i)
        for (int j = i + 1; j < f.groups.size(); ++j)
            if (f.groups[i].course == f.groups[j].course && f.groups[i].block == f.groups[j].block) {
                a = i, b = j;
                break;
            }
    QVERIFY(a >= 0);
    // other ends as the last group of a different course in that block.
    for (int i = 0; i < f.groups.size(); ++i)
        if (f.groups[i].block == f.groups[a].block && !(f.groups[i].course == f.groups[a].course)) other = i;
    QVERIFY(other >= 0);
    // who is a member of a, the source of the moves below; moving him out of b must be refused
    // with 不在.
    const QString who = f.groups[a].members.first();

    struct Case {
        const char* name;
        std::function<QString(QList<Group>&)> edit;
        QString refusal;  // a part of it; empty: taken
    };
    // full allows one room, so a split has nowhere to go. small sets the capacity to b's size, so
    // b can take no one more.
    Settings full = o;
    full.rooms = 1;
    Settings small = o;
    small.capacity = int(f.groups[b].members.size());
    const Case cases[] = {
        {"move within the course", [&](QList<Group>& g) { return moveStudent(g, a, b, who, o); }, ""},
        {"move to another subject", [&](QList<Group>& g) { return moveStudent(g, a, other, who, o); }, "同一时段的同科"},
        {"move beyond the capacity", [&](QList<Group>& g) { return moveStudent(g, a, b, who, small); }, "超过了容量"},
        {"move someone not there", [&](QList<Group>& g) { return moveStudent(g, b, a, who, o); }, "不在"},
        {"split", [&](QList<Group>& g) { return splitGroup(g, a, o); }, ""},
        {"split without a room", [&](QList<Group>& g) { return splitGroup(g, a, full); }, "间教室"},
        {"merge beyond the capacity", [&](QList<Group>& g) { return mergeGroups(g, a, b, o); }, "超过了容量"},
        {"merge two subjects", [&](QList<Group>& g) { return mergeGroups(g, a, other, o); }, "不能合并"},
        {"teacher twice in a block",
         [&](QList<Group>& g) {
             // The teacher set on a directly is then given to other in the same block, which must
             // be refused.
             g[a].teacher = "钱";
             return setTeacherAndRoom(g, other, "钱", "", 0);
         },
         "同一时段不能再教"},
        {"room too small", [&](QList<Group>& g) { return setTeacherAndRoom(g, a, "孙", "小教室", 10); }, "只能容纳"},
    };
    // Each case edits a fresh copy. An accepted edit must leave groups that pass audit. A refused
    // one must return a message containing the refusal and leave every group's members as they
    // were.
    for (const Case& c : cases) {
        QList<Group> groups = f.groups;
        const QList<Group> before = groups;
        const QString why = c.edit(groups);
        if (c.refusal.isEmpty()) {
            QVERIFY2(why.isEmpty(), c.name);
            QVERIFY2(audit(grade, o, groups).isEmpty(), c.name);
        } else {
            QVERIFY2(why.contains(c.refusal), qPrintable(QString("%1: %2").arg(c.name, why)));
            QCOMPARE(groups.size(), before.size());
            for (int i = 0; i < groups.size(); ++i) QCOMPARE(groups[i].members, before[i].members);
        }
    }
}

void Zouban::storedGroupsRoundTrip() {
    TempSchool school;
    school.grade(1, "高一", 4);
    school.subjects({"物理", "历史", "化学", "生物", "政治", "地理"});
    school.assign(1, 1, "物理", "钱");
    school.assign(1, 2, "物理", "孙");
    const QList<Student> grade = sampleGrade(120, 4, 9);
    Settings o;
    o.capacity = 40;
    o.otherWalks = true;
    o.keepTwo = true;
    // Settings and students are saved for grade 1, then read back.
    store::saveGradeSettings(1, o);
    store::replaceStudents(1, grade);
    const std::optional<Settings> back = store::gradeSettings(1);
    QVERIFY(back);
    QCOMPARE(back->capacity, 40);
    QVERIFY(back->keepTwo && back->otherWalks);
    // The 2 matches the two teachers assigned 物理 above, 钱 and 孙.
    QCOMPARE(back->teachers.value("物理"), 2);
    // Grade 1 is now listed as a walking grade.
    QCOMPARE(store::walkingGrades(), QList<int>{1});
    // The week's 45 slots, less a fixed lesson and the class's most lessons of other subjects.
    school.quota(1, 1, "语文", 6);
    school.quota(1, 1, "物理", 5);
    school.quota(1, 2, "语文", 7);
    school.fixed(11, "升旗");
    // 45 − 1 − 7 = 37. The fixed 升旗 at slot 11 takes one slot, and 7 is class 2's 语文, the most of
    // either class over class 1's 6. 物理's quota is not counted, being a walking subject.
    QCOMPARE(store::freeSlots(1, subjectsOf(Model::FirstPlusTwo)), 45 - 1 - 7);

    const QList<Student> read = store::students(1);
    QCOMPARE(read.size(), grade.size());
    QCOMPARE(read[0].chosen, grade[0].chosen);

    // Groups are formed from the read-back students and settings, and the first gets a teacher and
    // a pin. After saving and reading back, the group count, total members and audit all match.
    Formed f = form(read, *back);
    f.groups[0].teacher = "钱";
    f.groups[0].pinned = true;
    store::saveGroups(1, f.groups);
    const QList<Group> groups = store::groups(1);
    QCOMPARE(groups.size(), f.groups.size());
    int members = 0;
    for (const Group& g : groups) members += int(g.members.size());
    int formed = 0;
    for (const Group& g : f.groups) formed += int(g.members.size());
    QCOMPARE(members, formed);
    QVERIFY(audit(read, *back, groups).isEmpty());

    // A student who leaves the grade leaves her groups too.
    QList<Student> fewer = read;
    const QString gone = fewer.takeFirst().number;
    // Before the replace, leavingMembers names the student dropped from the new list. After it,
    // her rows in tb_zb_jxb_xs are gone and no one is left to name.
    QCOMPARE(store::leavingMembers(1, fewer), QStringList{gone});
    store::replaceStudents(1, fewer);
    QCOMPARE(countRows("select count(*) from tb_zb_jxb_xs where xh=?", {gone}), 0);
    QVERIFY(store::leavingMembers(1, fewer).isEmpty());
}

QTEST_MAIN(Zouban)
#include "tst_zouban.moc"
