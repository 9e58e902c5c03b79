// Teacher adjustment driven as a clerk drives it: find the class, pick the
// class's subject teacher or a new teacher, press the buttons, answer.
#include "db.h"
#include "frmpk_jsweitiao.h"
#include "slotgrid.h"
#include "testkit.h"
#include "uikit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

// 高一 with 4 classes.
// 高一(1): 语文 张三, 数学 李四, 英语 王五, 物理 王五;  高一(2): 语文 赵六, 数学 李四;
// 高一(3): 语文 without a teacher.  张三 teaches 高一(1) at 11 and 12, and
// once more at 41 in 高一(4); 赵六 teaches 高一(2) at 11; 王五 高一(1) at 21
// (英语) and 22 (物理).
struct School : TempSchool {
    School() {
        grade(1, "高一", 4);
        subject("语文", 1);
        subject("数学", 2);
        subject("英语", 3);
        subject("物理", 4);
        for (auto [xm, xk] : {std::pair{"张三", "语文"}, {"李四", "数学"}, {"王五", "英语"}, {"赵六", "语文"},
                              {"孙七", "语文"}, {"钱八", "数学"}, {"O'Neil", "语文"}})
            teacher(xm, xk);
        assign(1, 1, "语文", "张三");
        assign(1, 1, "数学", "李四");
        assign(1, 1, "英语", "王五");
        assign(1, 1, "物理", "王五");
        assign(1, 2, "语文", "赵六");
        assign(1, 2, "数学", "李四");
        assign(1, 3, "语文", "");
        quota(1, 1, "语文", 2);
        lesson(1, 1, "张三", "语文", 11);
        lesson(1, 1, "张三", "语文", 12);
        lesson(1, 4, "张三", "语文", 41);
        lesson(1, 2, "赵六", "语文", 11);
        lesson(1, 1, "王五", "英语", 21);
        lesson(1, 1, "王五", "物理", 22);
    }
};

struct Screen {
    std::unique_ptr<FrmPk_jsweitiao> w{FrmPk_jsweitiao::create()};
    Screen() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
    // Types the class number into the class box, as the clerk does.
    void chooseClass(int bj) {
        QLineEdit* box = get<QComboBox>("com_find_bj")->lineEdit();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::number(bj));
    }
    void pickClassTeacher(const QString& xk) {
        auto* list = get<QTreeWidget>("lvw_bjjs");
        clickRow(list, rowOf(list, xk, 2));
    }
    void pickNewTeacher(const QString& xm) {
        auto* list = get<QTreeWidget>("lvw_alljs");
        clickRow(list, rowOf(list, xm, 1));
    }
    void press(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString caption(const char* name) { return get<QPushButton>(name)->text(); }
};

QStringList lessons() { return query("select bj, xm, xk, jc from tbkebiao order by bj, jc"); }
QStringList classTeachers() { return query("select bj, xk, xm, py from tbbjjs order by bj, xkpx"); }

}  // namespace

class JsweitiaoTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithDefaultButtons();
    void replaceWithoutClash_data();
    void replaceWithoutClash();
    void replaceWithClash_data();
    void replaceWithClash();
    void subjectWithoutTeacher();
    void refusals();
    void removeTeacherDeletesAllTheirLessonsInTheClass();
    void failedReplacementChangesNothing();
    void handOverJudgedAgainWhenWritten();
    void otherClassesOnlyThroughTheFinder();
    void classGridRemovalNeedsOnlyAClass();
    void buttonsActOnlyOnAChosenClass_data();
    void buttonsActOnlyOnAChosenClass();
    void nothingChangedIsNoSuccess();
};

void JsweitiaoTest::opensWithDefaultButtons() {
    School school;
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w->windowTitle(), QString("任课教师及其排课微调"));
    QCOMPARE(s.caption("cmd_tobjjs"), QString("教师修改 -->>"));
    QCOMPARE(s.caption("cmd_bjjsout"), QString("<<-- 教师移除"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_alljs")->title(), QString("可供修改的教师 7 位"));
    QCOMPARE(s.get<QComboBox>("com_find_nj")->currentText(), QString("1 . 高一"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString());
    QVERIFY(fake.shown.isEmpty());
}

void JsweitiaoTest::replaceWithoutClash_data() {
    QTest::addColumn<bool>("handOver");
    QTest::newRow("hand over") << true;
    QTest::newRow("schedule afresh") << false;
}

void JsweitiaoTest::replaceWithoutClash() {
    QFETCH(bool, handOver);
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    QCOMPARE(s.caption("cmd_bjjsout"), QString("<<-- 将高一(1）班\r\n语文教师 【张三】 移除"));
    // The roster lists the subject's teachers; 孙七 has no lesson at 11 or 12.
    QCOMPARE(rows(s.get<QTreeWidget>("lvw_alljs")).size(), 4);
    s.pickNewTeacher("孙七");
    QCOMPARE(s.caption("cmd_tobjjs"), QString("将高一(1）班\r\n语文教师 【张三】\r\n修改成 【孙七】 -->> "));
    fake.answer({Answer::Yes, handOver ? Answer::Yes : Answer::No});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.texts().mid(0, 1), QStringList{"确认要修改吗？"});
    QCOMPARE(fake.shown[1].text,
             QString("请注意按提示选择：\r\n\r\n“新教师”【 孙七 】与“老教师”【 张三 】的课表 不 冲 突\r\n\r\n"
                     "（1）、需要将原教师【 张三 】在该班的课直接给新教师【孙七】上的话，请按【是】\r\n"
                     "　　　　( 与【孙七】之前的课表不会冲突 )\r\n\r\n（2）、如需给新教师【孙七】全新安排课，请按【否】"));
    QCOMPARE(fake.last().text, QString("操作成功！"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(classTeachers().first(), QString("1|语文|孙七|SQ"));
    const QStringList expected =
        handOver ? QStringList{"1|孙七|语文|11", "1|孙七|语文|12", "1|王五|英语|21", "1|王五|物理|22", "2|赵六|语文|11",
                               "4|张三|语文|41"}
                 : QStringList{"1|王五|英语|21", "1|王五|物理|22", "2|赵六|语文|11", "4|张三|语文|41"};
    QCOMPARE(lessons(), expected);
    // The screen now shows the new teacher.
    QCOMPARE(s.w->selection().xm, QString("孙七"));
    QCOMPARE(s.caption("cmd_tobjjs"), QString("教师修改 -->>"));
    // The remove button no longer names the old teacher: it would remove the new one.
    QCOMPARE(s.caption("cmd_bjjsout"), QString("<<-- 教师移除"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(1)班, 语文, 孙七"));
    QCOMPARE(s.w->board().cmdgrkb->caption(11), handOver ? QString("1.1") : QString());
    QCOMPARE(s.w->board().cmdbjkb->caption(12), handOver ? QString("语文") : QString());
    QCOMPARE(s.get<QTreeWidget>("lvw_onejs_sel")->topLevelItemCount(), 0);
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs_sel")->title(), QString("教师任教班级"));
    // And is ready to place the new teacher's lessons.
    fake.clear();
    QTest::mouseClick(s.w->board().cmdbjkb->widget(13), Qt::LeftButton);
    QVERIFY(lessons().contains("1|孙七|语文|13"));
}

void JsweitiaoTest::replaceWithClash_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("yes") << Answer::Yes;
    QTest::newRow("no") << Answer::No;
}

void JsweitiaoTest::replaceWithClash() {
    // 赵六 teaches 高一(2) at 11, where 张三 teaches 高一(1).
    QFETCH(Answer, answer);
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    s.pickNewTeacher("赵六");
    const QStringList before = lessons();
    fake.answer({Answer::Yes, answer});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.shown[1].text,
             QString("提示：\r\n\r\n如执行修改， 语文 老师【 张三 】在 高一(1) 班 的 “2”节排课 也将同步删除，请慎用！"
                     "\r\n\r\n另，新教师【赵六】在该班的课表需重新安排！"));
    if (answer == Answer::No) {
        QCOMPARE(fake.shown.size(), 2);
        QCOMPARE(lessons(), before);
        QCOMPARE(classTeachers().first(), QString("1|语文|张三|ZS"));
        return;
    }
    QCOMPARE(fake.last().text, QString("操作成功！"));
    QCOMPARE(lessons(), (QStringList{"1|王五|英语|21", "1|王五|物理|22", "2|赵六|语文|11", "4|张三|语文|41"}));
    QCOMPARE(classTeachers().first(), QString("1|语文|赵六|ZL"));
    QCOMPARE(s.w->board().cmdbjkb->caption(11), QString());
}

void JsweitiaoTest::subjectWithoutTeacher() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    fake.clear();
    s.chooseClass(3);  // 语文 kept, without a teacher
    QCOMPARE(fake.texts(), QStringList{"注意：高一(3) 班没有添加“语文”学科教师"});
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::None);
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs")->title(), QString(" 无教师任课表"));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("教师任课表 - 请从先班级教师列表中选择教师"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(3)班, , 语文"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排课时情况"));
    fake.clear();
    s.pickNewTeacher("O'Neil");
    QCOMPARE(s.caption("cmd_tobjjs"), QString("将高一(3）班\r\n语文教师 【】\r\n修改成 【O'Neil】 -->> "));
    fake.answer({Answer::Yes});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.texts(), (QStringList{"确认要修改吗？", "操作成功！"}));
    QCOMPARE(query("select xm, py from tbbjjs where bj=3"), QStringList{"O'Neil|O'NEIL"});
    QCOMPARE(lessons().size(), 6);
}

void JsweitiaoTest::refusals() {
    School school;
    FakeUi fake;
    Screen s;
    s.press("cmd_tobjjs");
    s.press("cmd_bjjsout");
    QCOMPARE(fake.texts(), (QStringList{"要修改教师，请先从右侧选择班级，再从左侧选择用来修改的教师！",
                                        "要移除教师，请先从右侧选择班级，再选择要移除的教师！"}));
    QCOMPARE(fake.last().title, QString("提示"));
    // A candidate whose subject the class does not have, and the current
    // teacher himself, leave the button at its default.
    s.chooseClass(2);
    s.pickClassTeacher("语文");
    fake.clear();
    QTest::mouseClick(s.get<QPushButton>("cmd_findjs"), Qt::LeftButton);
    s.pickNewTeacher("王五");  // 英语: 高一(2) has none
    QCOMPARE(s.caption("cmd_tobjjs"), QString("教师修改 -->>"));
    // One row per class and subject the teacher has.
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs_sel")->title(), QString("王五 (2个班2节课)"));
    QCOMPARE(rows(s.get<QTreeWidget>("lvw_onejs_sel")),
             (QStringList{"1|高一|1|2|21,22|英语", "1|高一|1|2|21,22|物理"}));
    s.pickNewTeacher("赵六");
    QCOMPARE(s.caption("cmd_tobjjs"), QString("教师修改 -->>"));
    s.press("cmd_tobjjs");
    QCOMPARE(fake.texts(), QStringList{"要修改教师，请先从右侧选择班级，再从左侧选择用来修改的教师！"});
    // Declining the first question changes nothing.
    s.pickNewTeacher("孙七");
    fake.clear();
    fake.answer({Answer::No});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.texts(), QStringList{"确认要修改吗？"});
    QCOMPARE(query("select xm from tbbjjs where bj=2 and xk='语文'"), QStringList{"赵六"});
}

void JsweitiaoTest::removeTeacherDeletesAllTheirLessonsInTheClass() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("英语");
    QCOMPARE(s.caption("cmd_bjjsout"), QString("<<-- 将高一(1）班\r\n英语教师 【王五】 移除"));
    fake.answer({Answer::No});
    s.press("cmd_bjjsout");
    QCOMPARE(fake.last().text,
             QString("确认 <<-- 将高一(1）班\r\n英语教师 【王五】 移除 ？\r\n\r\n（注：移除之后，此教师的在该班的排课也将会删除，请慎用）"));
    QCOMPARE(lessons().size(), 6);
    fake.clear();
    fake.answer({Answer::Yes});
    s.press("cmd_bjjsout");
    QCOMPARE(fake.last().text, QString("操作成功！\r\n 高一(1）班 英语教师 【王五】  \r\n在该班的名单及排课已经清除"));
    QCOMPARE(query("select xk, xm, py from tbbjjs where bj=1 and xk in ('英语','物理') order by xkpx"),
             (QStringList{"英语||", "物理|王五|WW"}));
    QCOMPARE(lessons(), (QStringList{"1|张三|语文|11", "1|张三|语文|12", "2|赵六|语文|11", "4|张三|语文|41"}));
    QCOMPARE(s.caption("cmd_bjjsout"), QString("<<-- 教师移除"));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("个人课程表"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(1)班, 英语, "));
    QCOMPARE(s.w->board().cmdbjkb->caption(21), QString());
}

void JsweitiaoTest::failedReplacementChangesNothing() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    s.pickNewTeacher("孙七");
    const QStringList lessonsBefore = lessons(), teachersBefore = classTeachers();
    failOn("tbbjjs", "update");
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.last().title, QString("数据库错误"));
    QCOMPARE(lessons(), lessonsBefore);  // the hand-over was rolled back
    QCOMPARE(classTeachers(), teachersBefore);
    QCOMPARE(s.w->board().cmdgrkb->caption(11), QString("1.1"));
}

void JsweitiaoTest::handOverJudgedAgainWhenWritten() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    s.pickNewTeacher("孙七");
    // While the clerk is asked whether 孙七 takes over 张三's lessons (孙七
    // free at them then), another clerk places 孙七 at 周一第2节 in 高一(3).
    // The hand-over is judged again when written: it would double-book 孙七
    // now, so the clerk is asked again, on the clash; No changes nothing.
    bool placed = false;
    fake.whileShown = [&](const ui::Message& m) {
        if (placed || !m.text.contains("课表 不 冲 突")) return;
        placed = true;
        db::exec("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (1, '高一', 3, '孙七', '语文', 12)");
    };
    const QStringList teachersBefore = classTeachers();
    fake.answer({Answer::Yes, Answer::Yes, Answer::No});
    s.press("cmd_tobjjs");
    QVERIFY(placed);
    QCOMPARE(fake.texts().size(), 3);
    QVERIFY2(fake.texts()[2].contains("也将同步删除") && fake.texts()[2].contains("新教师【孙七】"),
             qPrintable(fake.texts()[2]));
    QCOMPARE(classTeachers(), teachersBefore);
    QVERIFY(lessons().contains("1|张三|语文|11"));
    QVERIFY(lessons().contains("1|张三|语文|12"));
    QVERIFY(lessons().contains("3|孙七|语文|12"));
    // Asked again and answered Yes: 张三's lessons go, 孙七 is the class's teacher.
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_tobjjs");
    QVERIFY2(fake.texts()[1].contains("也将同步删除"), qPrintable(fake.texts().join("\n")));
    QVERIFY(!lessons().contains("1|张三|语文|11"));
    QVERIFY(classTeachers().contains("1|语文|孙七|SQ"));
}

void JsweitiaoTest::otherClassesOnlyThroughTheFinder() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("数学");
    s.pickNewTeacher("李四");
    fake.clear();
    for (const char* list : {"lvw_onejs", "lvw_onejs_sel"}) {
        clickRow(s.get<QTreeWidget>(list), 1);
        QCOMPARE(fake.last().text, QString("如需要切换班级，为了不混淆班级，请通过班级查找的方式切换！"));
    }
    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(s.w->selection().bj, QString("1"));
}

void JsweitiaoTest::classGridRemovalNeedsOnlyAClass() {
    School school;
    school.lesson(1, 3, "孙七", "语文", 31);
    FakeUi fake;
    Screen s;
    s.chooseClass(3);  // no subject chosen yet, nobody selected
    QCOMPARE(s.w->board().cmdbjkb->caption(31), QString("语文"));
    QTest::mouseClick(s.w->board().cmdbjkb->widget(32), Qt::LeftButton);
    QTest::mouseClick(s.w->board().cmdbjkb->widget(31), Qt::RightButton);
    QCOMPARE(query("select count(*) from tbkebiao where bj=3"), QStringList{"0"});
    QCOMPARE(s.w->board().cmdbjkb->caption(31), QString());
}

void JsweitiaoTest::buttonsActOnlyOnAChosenClass_data() {
    QTest::addColumn<bool>("switchGrade");
    QTest::newRow("class box emptied") << false;
    QTest::newRow("grade switched") << true;
}

// Both captions are set for 高一(1); then the class is gone from the finder.
// Neither button may act on "no class" (it used to update nothing and say
// "操作成功！").
void JsweitiaoTest::buttonsActOnlyOnAChosenClass() {
    QFETCH(bool, switchGrade);
    School school;
    school.grade(2, "高二", 2);
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    s.pickNewTeacher("孙七");
    QVERIFY(s.caption("cmd_tobjjs") != QString("教师修改 -->>"));
    QVERIFY(s.caption("cmd_bjjsout") != QString("<<-- 教师移除"));
    if (switchGrade) {
        auto* grades = s.get<QComboBox>("com_find_nj");
        grades->setFocus();
        QTest::keyClick(grades, Qt::Key_Down);
        QCOMPARE(grades->currentText(), QString("2 . 高二"));
    } else {
        QLineEdit* box = s.get<QComboBox>("com_find_bj")->lineEdit();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    const QStringList lessonsBefore = lessons(), teachersBefore = classTeachers();
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes});
    s.press("cmd_tobjjs");
    s.press("cmd_bjjsout");
    QCOMPARE(fake.texts(), (QStringList{"请先选择班级！", "请先选择班级！"}));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(lessons(), lessonsBefore);
    QCOMPARE(classTeachers(), teachersBefore);
}

// The class lost the subject behind the screen's back (another screen):
// the replacement writes nothing, hands no lesson over and says so.
void JsweitiaoTest::nothingChangedIsNoSuccess() {
    School school;
    FakeUi fake;
    Screen s;
    s.chooseClass(1);
    s.pickClassTeacher("语文");
    s.pickNewTeacher("孙七");
    db::exec("delete from tbbjjs where bj=1 and xk='语文'");
    const QStringList lessonsBefore = lessons(), teachersBefore = classTeachers();
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_tobjjs");
    QCOMPARE(fake.texts().size(), 3);
    QCOMPARE(fake.texts().last(), QString("未作修改：高一(1）班已没有“语文”学科，请重新选择班级！"));
    QCOMPARE(lessons(), lessonsBefore);  // 张三's lessons were not handed over
    QCOMPARE(classTeachers(), teachersBefore);

    // Removing 英语 after the class lost it and its teacher's lessons there.
    s.chooseClass(1);
    s.pickClassTeacher("英语");
    db::exec("delete from tbbjjs where bj=1 and xk='英语'");
    db::exec("delete from tbkebiao where bj=1 and xm='王五'");
    fake.clear();
    fake.answer({Answer::Yes});
    s.press("cmd_bjjsout");
    QCOMPARE(fake.texts().last(), QString("未作修改：高一(1）班已没有“英语”学科，请重新选择班级！"));
}

QTEST_MAIN(JsweitiaoTest)
#include "tst_jsweitiao.moc"
