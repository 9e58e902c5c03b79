// Grade timetable migration: the choices, the two confirmations and the move.
#include "db.h"
#include "frmpkset_kebiaoqianyi.h"
#include "testkit.h"
#include "twoweek.h"
#include "uikit.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using ui::Answer;

namespace {

// 高一 (3 classes) has lessons and teachers; 高二 (5 classes) has lessons and
// teachers when full; 高三 (4) has neither.
struct School : TempSchool {
    // The flag decides whether 高二 gets a teacher and a lesson in class 5. With it set, 高二 counts
    // as a full target when 高一 is migrated into it. 高一 has 3 classes, so any migration from it
    // rewrites the target's class count to 3.
    explicit School(bool fullTarget) {
        grade(1, "高一", 3);
        grade(2, "高二", 5);
        grade(3, "高三", 4);
        subject("语文", 1);
        assign(1, 1, "语文", "张三");
        assign(1, 3, "语文", "李四");
        lesson(1, 1, "张三", "语文", 11);
        lesson(1, 3, "李四", "语文", 23);
        // Only 高一 gets a quota. The empty-grade migration checks that this quota row keeps grade
        // 1's number and name.
        quota(1, 1, "语文", 5);
        if (fullTarget) {
            assign(2, 5, "语文", "王五");
            lesson(2, 5, "王五", "语文", 34);
        }
    }
};

// Collects every item text in order, including the placeholder at index 0, so a comparison checks
// the whole list and its order.
QStringList items(QComboBox* box) {
    QStringList t;
    for (int i = 0; i < box->count(); ++i) t << box->itemText(i);
    return t;
}

// Joins the rows of all four tables the migration could touch, each ordered by ID. If before and
// after snapshots are equal, no row in any of them was added, removed or changed.
QStringList everything() {
    return query("select * from tbkebiao order by ID") + query("select * from tbbjjs order by ID") +
           query("select * from tbnianji order by ID") + query("select * from tbbjxkkeshi order by ID");
}

// Members are initialised in declaration order, so w exists before the two lookups search it for
// the grade boxes by object name.
struct Screen {
    FrmPkSet_kebiaoqianyi w;
    QComboBox* source = child<QComboBox>(&w, "com_find_nj_1");
    QComboBox* target = child<QComboBox>(&w, "com_find_nj_2");
    Screen() { w.show(); }
    // Arguments are box indices, not grade numbers: index 0 is the placeholder. Example: on
    // School(false), migrate(1, 3) picks 高一 as source and 高三 as target.
    void migrate(int from, int to) {
        source->setCurrentIndex(from);
        target->setCurrentIndex(to);
        QTest::mouseClick(child<QPushButton>(&w, "cmd_kebiao_qianyi"), Qt::LeftButton);
    }
};

}  // namespace

// Each slot builds its own School, FakeUi and Screen, so no test depends on data left by another.
class KebiaoqianyiTest : public QObject {
    Q_OBJECT
private slots:
    void offersGradesWithLessonsAndAllGrades();
    void refusals_data();
    void refusals();
    void migrateIntoAnEmptyGrade();
    void migrateIntoAFullGradeAsksTwice_data();
    void migrateIntoAFullGradeAsksTwice();
    void failedMoveChangesNothing();
    void lessonsKeepTheirWeeks();
};

// The source box lists only grades that have lessons, so 高三 is missing while the target box lists
// all three. Typing into the source box is refused with exactly one message.
void KebiaoqianyiTest::offersGradesWithLessonsAndAllGrades() {
    School school(true);
    FakeUi fake;
    Screen s;
    QCOMPARE(items(s.source), (QStringList{"选择低年级", "1 . 高一", "2 . 高二"}));
    QCOMPARE(items(s.target), (QStringList{"选择高年级", "1 . 高一", "2 . 高二", "3 . 高三"}));
    QTest::keyClick(s.source, Qt::Key_2);
    QCOMPARE(fake.texts(), QStringList{"年级只能选择，不从能键盘录入"});
}

void KebiaoqianyiTest::refusals_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("oldName");  // 高一's lessons carry a name it had before
    QTest::newRow("no source") << 0 << 2 << "选择低年级！" << "提示" << false;
    QTest::newRow("no target") << 1 << 0 << "选择高年级！" << "提示" << false;
    QTest::newRow("same grade") << 1 << 1 << "嘻嘻 ~ 低年级与高年级相同，怎么转移呢？" << "操作失败" << false;
    QTest::newRow("same grade, old name") << 1 << 1 << "嘻嘻 ~ 低年级与高年级相同，怎么转移呢？" << "操作失败" << true;
}

void KebiaoqianyiTest::refusals() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(bool, oldName);
    School school(true);
    // The lessons' grade name is changed before the screen opens, and the source box then shows
    // that name rather than 高一.
    if (oldName) db::exec("update tbkebiao set njmc='初一' where nj=1");
    FakeUi fake;
    Screen s;
    if (oldName) QCOMPARE(s.source->itemText(1), QString("1 . 初一"));
    // Every refusal must show exactly one warning and leave all four tables as they were.
    const QStringList before = everything();
    s.migrate(from, to);
    QCOMPARE(fake.texts(), QStringList{text});
    QCOMPARE(fake.last().title, title);
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(everything(), before);
}

// 高三 has neither lessons nor teachers, so both of the first two notes say the move can go ahead,
// and its class count goes from 4 to 3.
void KebiaoqianyiTest::migrateIntoAnEmptyGrade() {
    School school(false);
    FakeUi fake;
    Screen s;
    // One Yes for each confirmation, so three messages are shown: the two confirmations, then the
    // success note.
    fake.answer({Answer::Yes, Answer::Yes});
    s.migrate(1, 3);
    const QString description =
        "确认要将 【高一 年级 的课表】 迁移至 【高三 年级】 吗 ？\r\n\r\n\r\n注意，如确定迁移，则会有如下情况：\r\n\r\n"
        "（1）、目标年级【高三】 年级当前没有课表，可放心执行迁移\r\n\r\n"
        "（2）、目标年级【高三】 年级当前没有任课教师，可放心执行迁移\r\n\r\n"
        "（3）、目标年级【高三】 年级的 班级数 会由【4】修改成【3】\r\n\r\n"
        "（4）、转移成功后，原低年级【高一】 年级的 课表及任课教师 要以目标年级【高三】的名义查询";
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.shown[0].text,
             description + "\r\n\r\n\r\n*-*-*  本次为第一次迁移确认，按 “是” 将进入第二次迁移确认  *-*-*");
    QCOMPARE(fake.shown[0].title, QString("第一次迁移确认"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    QCOMPARE(fake.shown[1].text, description + "\r\n\r\n\r\n*-*-*  本次为第二次迁移确认，按 “是” 将执行迁移操作  *-*-*");
    QCOMPARE(fake.shown[1].title, QString("第二次迁移确认"));
    QCOMPARE(fake.last().text, QString("成功将 【高一 年级 的课表】 迁移至 【高三 年级】"));
    QCOMPARE(query("select nj, njmc, bj, xm, jc from tbkebiao order by jc"),
             (QStringList{"3|高三|1|张三|11", "3|高三|3|李四|23"}));
    QCOMPARE(query("select nj, njmc, bj, xm from tbbjjs order by bj"), (QStringList{"3|高三|1|张三", "3|高三|3|李四"}));
    // Only the target's class count changes; 高一 keeps 3 and 高二 keeps 5.
    QCOMPARE(query("select nj, bjn from tbnianji order by nj"), (QStringList{"1|3", "2|5", "3|3"}));
    QCOMPARE(query("select nj, njmc from tbbjxkkeshi"), QStringList{"1|高一"});  // quotas stay
    // After the move, 高一 no longer has lessons and drops out of the source box, 高三 takes its
    // place, and the selection goes back to the placeholder.
    QCOMPARE(items(s.source), (QStringList{"选择低年级", "3 . 高三"}));
    QCOMPARE(s.source->currentIndex(), 0);
}

void KebiaoqianyiTest::migrateIntoAFullGradeAsksTwice_data() {
    QTest::addColumn<int>("yeses");
    QTest::newRow("no at first") << 0;
    QTest::newRow("no at second") << 1;
    QTest::newRow("yes twice") << 2;
}

void KebiaoqianyiTest::migrateIntoAFullGradeAsksTwice() {
    QFETCH(int, yeses);
    School school(true);
    FakeUi fake;
    Screen s;
    const QStringList before = everything();
    // Example: yeses = 1 answers Yes then No, so the second confirmation appears and nothing
    // moves.
    fake.answer({yeses > 0 ? Answer::Yes : Answer::No, yeses > 1 ? Answer::Yes : Answer::No});
    s.migrate(1, 2);
    QVERIFY(fake.shown[0].text.contains("（1）、目标年级【高二】 年级当前存在课表，该年级的 【 课表 将会 清除 】"));
    QVERIFY(fake.shown[0].text.contains("（2）、目标年级【高二】 年级当前有任课教师，该年级的 【 任课教师 将会 清除 】"));
    QVERIFY(fake.shown[0].text.contains("（3）、目标年级【高二】 年级的 班级数 会由【5】修改成【3】"));
    if (yeses < 2) {
        // Each Yes opens the next confirmation, so yeses + 1 messages are shown. Any No must leave
        // the data untouched.
        QCOMPARE(fake.shown.size(), yeses + 1);
        QCOMPARE(everything(), before);
        return;
    }
    // The target's own lessons and teachers (class 5 included) are gone.
    QCOMPARE(query("select nj, bj, xm from tbkebiao order by jc"), (QStringList{"2|1|张三", "2|3|李四"}));
    QCOMPARE(query("select nj, bj, xm from tbbjjs order by bj"), (QStringList{"2|1|张三", "2|3|李四"}));
    QCOMPARE(query("select bjn from tbnianji where nj=2"), QStringList{"3"});
}

void KebiaoqianyiTest::failedMoveChangesNothing() {
    School school(true);
    FakeUi fake;
    Screen s;
    const QStringList before = everything();
    // The test requires all four tables unchanged afterwards, so writes made before the failing
    // update must be undone with it.
    failOn("tbbjjs", "update");  // the relabelling of the teachers fails
    fake.answer({Answer::Yes, Answer::Yes});
    s.migrate(1, 2);
    QCOMPARE(fake.last().title, QString("数据库错误"));
    QVERIFY(!fake.texts().join("").contains("成功将"));
    QCOMPARE(everything(), before);
}

// In a two-week school the lessons moved keep their weeks; the target's own
// lessons go with theirs.
void KebiaoqianyiTest::lessonsKeepTheirWeeks() {
    School school(true);
    twoweek::saveCycle({true, {}, false});
    // odd is 高一's class-1 lesson at 11, marked odd; gone is 高二's single lesson, marked even.
    const qint64 odd = db::value("select ID from tbkebiao where nj=1 and jc=11").toLongLong();
    const qint64 gone = db::value("select ID from tbkebiao where nj=2").toLongLong();
    twoweek::setLessonWeek(odd, twoweek::Odd);
    twoweek::setLessonWeek(gone, twoweek::Even);
    FakeUi fake;
    Screen s;
    fake.answer({Answer::Yes, Answer::Yes});
    s.migrate(1, 2);
    // The moved lesson keeps its ID, which is why it can be found by ID after the move.
    QCOMPARE(query("select nj, bj, xm from tbkebiao where ID=?", {odd}), QStringList{"2|1|张三"});
    // Only the moved lesson's week mark remains: the target's deleted lesson takes its mark with
    // it, leaving one row in the week table.
    QCOMPARE(twoweek::lessonWeeks(), (QHash<qint64, int>{{odd, twoweek::Odd}}));
    QCOMPARE(query("select count(*) from tb_kebiao_dsz"), QStringList{"1"});
}

// Builds the test main, which runs each private slot in turn and feeds the rows of each _data
// function to its test.
QTEST_MAIN(KebiaoqianyiTest)
#include "tst_kebiaoqianyi.moc"
