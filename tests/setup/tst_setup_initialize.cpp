// System initialisation: the pickers, every clearing with its two (three)
// confirmations, the lesson offer, picker upkeep, and clearings that are all
// or nothing.
#include "db.h"
#include "frmpkset_initialize.h"
#include "initialize.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "setupkit.h"
#include "testkit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using ui::Answer;

namespace {

// Every table a clearing may touch, and those it must never touch.
const QStringList kCleared = {"tbkebiao",     "tbbjjs",       "tbbjxkkeshi",      "tb_banzhuren",      "tb_set_xk_hd",
                              "tb_set_js_hd", "tbjsmd",       "admin_keshi_count", "admin_keshi_list", "count_onejs_kebiao"};
const QStringList kKept = {"tbnianji", "tbxueke", "tb_set_sys_jieshu", "tb_gudingPk", "admin_User", "单位信息"};

// Two grades; grade 1 has classes 1 and 2, grade 2 class 1 (and a grade 3
// with no data anywhere).
void fill(TempSchool& s) {
    s.grade(1, "高一", 2);
    s.grade(2, "高二", 1);
    s.grade(3, "高三", 5);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.teacher("张三", "语文");
    s.teacher("李四", "数学");
    for (auto [nj, bj] : {std::pair{1, 1}, {1, 2}, {2, 1}}) {
        s.assign(nj, bj, "语文", "张三");
        s.assign(nj, bj, "数学", "李四");
        s.quota(nj, bj, "语文", 5);
        s.lesson(nj, bj, "张三", "语文", 11 + bj);
        s.lesson(nj, bj, "李四", "数学", 21 + bj);
    }
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xm", "张三"}});
    db::insert("tb_banzhuren", {{"nj", 2}, {"njmc", "高二"}, {"bj", 1}, {"xm", "李四"}});
    s.subjectBlocked("语文", 21);
    s.teacherBlocked("张三", 31);
    s.fixed(55, "班会");
    db::insert("admin_keshi_count", {{"xnd", "2024"}, {"nj", 1}});
    db::insert("admin_keshi_list", {{"admin_keshi_count_ID", 1}, {"xm", "张三"}});
    db::exec("insert into count_onejs_kebiao (ampm, wl) values (11, 1)");
    db::insert("单位信息", {{"单位名称", "实验中学"}});
}

// Rows of every table, as "table: n".
QStringList counts(const QStringList& tables) {
    QStringList c;
    for (const QString& t : tables) c << QStringLiteral("%1: %2").arg(t).arg(countRows(QStringLiteral("select count(*) from %1").arg(t)));
    return c;
}

struct Screen {
    FrmPkSet_initialize w;
    Screen() {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QComboBox* box(const QString& name) { return child<QComboBox>(&w, name); }
    QPushButton* button(const QString& name) { return child<QPushButton>(&w, name); }
    QStringList items(const QString& name) {
        QStringList l;
        for (int i = 0; i < box(name)->count(); ++i) l << box(name)->itemText(i);
        return l;
    }
    // Chooses an entry with the arrow keys, as the user does.
    void choose(const QString& name, int index) {
        QComboBox* c = box(name);
        c->setFocus();
        while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
        while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
    }
    void press(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
};

}  // namespace

class SetupInitialize : public QObject {
    Q_OBJECT
private slots:
    void pickersListWhatTheTablesHold();
    void eachButton_data();
    void eachButton();
    void noAtEitherConfirmationKeepsEverything();
    void gradeAndClassAreNeeded();
    void classTeachersOfferTheLessons();
    void pickerUpkeep();
    void clearEverythingAsksThreeTimes();
    void aFailureMidwayLeavesEverything_data();
    void aFailureMidwayLeavesEverything();
    void menuItemOpensTheScreen();
};

void SetupInitialize::pickersListWhatTheTablesHold() {
    TempSchool school;
    fill(school);
    db::exec("delete from tbbjxkkeshi where nj=2");
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QString("系统初始化"));
    const QStringList both{"选择年级", "1 . 高一", "2 . 高二"};
    for (const char* p : {"com_find_nj_kb", "com_find_nj", "com_find_nj_jsnj", "com_find_nj_js"}) {
        QCOMPARE(s.items(p), both);
        QCOMPARE(s.box(p)->currentIndex(), 0);
    }
    QCOMPARE(s.items("com_find_nj_keshi"), (QStringList{"选择年级", "1 . 高一"}));
    QCOMPARE(s.items("com_find_nj_bzr"), both);
    QCOMPARE(s.items("com_find_bj"), QStringList{"选择班级"});
    auto* note = child<QLabel>(&s.w, "Label1");
    QVERIFY(note->text().contains("一键清空系统中所有数据"));
    QVERIFY(note->height() >= note->heightForWidth(note->width()));  // the whole note shows

    // The class picker asks for a grade first.
    QTest::mouseClick(s.box("com_find_bj"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"选择或录入班级之前，请先选择年级"});
    QCOMPARE(fake.last().title, QString("警告"));
    // Choosing a grade fills it with the classes that have lessons, none chosen.
    s.choose("com_find_nj", 1);
    QCOMPARE(s.items("com_find_bj"), (QStringList{"选择班级", "1", "2"}));
    QCOMPARE(s.box("com_find_bj")->currentIndex(), -1);
    s.choose("com_find_nj_js", 2);
    QCOMPARE(s.items("com_find_bj_js"), (QStringList{"选择班级", "1"}));
    s.choose("com_find_nj_js", 0);
    QCOMPARE(s.items("com_find_bj_js"), QStringList{"选择班级"});
    QCOMPARE(fake.shown.size(), 1);
}

void SetupInitialize::eachButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("choices");  // picker=index, in order
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QStringList>("changed");  // tables that lose rows
    QTest::addColumn<QString>("left");         // what remains of the first one: "nj|bj" rows
    const QString sync = "\r\n\r\n提示：为了不使课表与姓名脱节，建议再同步删除%1课表，再执行教师重导，课表重排";
    QTest::newRow("school timetable") << "cmd_del_kebiao_xx" << QStringList{} << "确认要删除 全校各班课表 吗 ？"
                                      << "成功删除全校各班的课表" << QStringList{"tbkebiao"} << "";
    QTest::newRow("grade timetable") << "cmd_del_kebiao_nj" << QStringList{"com_find_nj_kb=1"}
                                     << "确认要删除 【高一 年级】 的课表 吗 ？" << "成功删除【高一 年级】 的课表"
                                     << QStringList{"tbkebiao"} << "2|1,2|1";
    QTest::newRow("class timetable") << "cmd_del_kebiao_bj" << QStringList{"com_find_nj=1", "com_find_bj=2"}
                                     << "确认要删除 【高一（2） 班】 的课表 吗 ？" << "成功删除【高一（2） 班】 的课表"
                                     << QStringList{"tbkebiao"} << "1|1,1|1,2|1,2|1";
    QTest::newRow("school teachers") << "cmd_del_js_xx" << QStringList{} << "确认要删除 全校各班教师 吗 ？"
                                     << "成功删除全校各班的教师" + sync.arg("全校") << QStringList{"tbbjjs"} << "";
    QTest::newRow("grade teachers") << "cmd_del_js_nj" << QStringList{"com_find_nj_jsnj=2"}
                                    << "确认要删除 【高二 年级】 的教师 吗 ？"
                                    << "成功删除【高二 年级】 的教师" + sync.arg("该年级") << QStringList{"tbbjjs"}
                                    << "1|1,1|1,1|2,1|2";
    QTest::newRow("subject blocks") << "cmd_del_xk_paikexianzhi" << QStringList{}
                                    << "确认要 清除各科禁止排课时间限制 吗 ？" << "成功 清除各科禁止排课时间限制"
                                    << QStringList{"tb_set_xk_hd"} << "";
    QTest::newRow("teacher blocks") << "cmd_del_js_paikexianzhi" << QStringList{}
                                    << "确认要 清除部分教师禁止排课时间限制 吗 ？"
                                    << "成功 清除部分教师禁止排课时间限制" << QStringList{"tb_set_js_hd"} << "";
    QTest::newRow("grade quotas") << "cmd_del_xkkeshi" << QStringList{"com_find_nj_keshi=1"}
                                  << "确认要删除 【高一 年级】 的学科应排课时设置 吗 ？"
                                  << "成功删除【高一 年级】 的学科应排课时设置" << QStringList{"tbbjxkkeshi"} << "2|1";
    QTest::newRow("head teachers") << "cmd_del_bzr" << QStringList{"com_find_nj_bzr=2"}
                                   << "确认要删除 【高二 年级】 的班主任名单 吗 ？" << "成功删除【高二 年级】 的班主任名单"
                                   << QStringList{"tb_banzhuren"} << "1|1";
    QTest::newRow("lesson counts") << "cmd_del_keshicount" << QStringList{} << "确认要 删除月课时统计结果 吗 ？"
                                   << "成功 删除月课时统计结果"
                                   << QStringList{"admin_keshi_count", "admin_keshi_list"} << "";
    QTest::newRow("roster") << "cmd_del_js_jichu" << QStringList{} << "确认要删除 全校教师基础名单 吗 ？"
                            << "成功删除 全校教师基础名单" << QStringList{"tbjsmd"} << "";
}

void SetupInitialize::eachButton() {
    QFETCH(QString, button);
    QFETCH(QStringList, choices);
    QFETCH(QString, question);
    QFETCH(QString, done);
    QFETCH(QStringList, changed);
    QFETCH(QString, left);
    TempSchool school;
    fill(school);
    QStringList unchanged = kCleared;
    for (const QString& t : changed) unchanged.removeAll(t);
    const QStringList before = counts(unchanged + kKept);
    FakeUi fake;
    Screen s;
    for (const QString& c : choices) s.choose(c.section('=', 0, 0), c.section('=', 1).toInt());
    fake.answer({Answer::Yes, Answer::Yes});
    s.press(button);

    const QString warning = button == "cmd_del_keshicount" ? "（清空后不能恢复，慎重！）" : "（删除后不能恢复，慎重！）";
    QCOMPARE(fake.texts(), (QStringList{question + "\r\n\r\n" + warning + "\r\n\r\n注意：如果按“是”，则将进入第二次删除确认",
                                        question + "\r\n\r\n（本次为第二次删除确认）\r\n\r\n注意：如果按“是”，则将会立即执行删除操作！",
                                        done}));
    QCOMPARE(fake.shown[0].title, QString("第一次删除确认"));
    QCOMPARE(fake.shown[1].title, QString("第二次删除确认"));
    for (int i : {0, 1}) {
        QCOMPARE(fake.shown[i].icon, ui::Icon::Information);
        QCOMPARE(fake.shown[i].buttons, ui::Buttons::YesNo);
    }
    QCOMPARE(fake.shown[2].icon, ui::Icon::Warning);
    QCOMPARE(fake.shown[2].title, QString("提示"));
    // What is left of the table: the classes of the rows (nothing at all for
    // the tables without classes).
    const bool byClass = QStringList{"tbkebiao", "tbbjjs", "tbbjxkkeshi", "tb_banzhuren"}.contains(changed[0]);
    QCOMPARE(query(QStringLiteral("select %1 from %2 order by 1, 2").arg(byClass ? "nj, bj" : "ID, ID", changed[0])).join(','),
             left);
    for (const QString& t : changed.mid(1)) QCOMPARE(countRows(QStringLiteral("select count(*) from %1").arg(t)), 0);
    QCOMPARE(counts(unchanged + kKept), before);
}

void SetupInitialize::noAtEitherConfirmationKeepsEverything() {
    TempSchool school;
    fill(school);
    const QStringList before = counts(kCleared + kKept);
    FakeUi fake;
    Screen s;
    fake.answer({Answer::No});
    s.press("cmd_del_kebiao_xx");
    fake.answer({Answer::Yes, Answer::No});
    s.press("cmd_del_js_jichu");
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.shown[2].title, QString("第二次删除确认"));
    QCOMPARE(counts(kCleared + kKept), before);
}

void SetupInitialize::gradeAndClassAreNeeded() {
    TempSchool school;
    fill(school);
    FakeUi fake;
    Screen s;
    for (const char* b : {"cmd_del_kebiao_nj", "cmd_del_js_nj", "cmd_del_xkkeshi", "cmd_del_bzr"}) {
        fake.clear();
        s.press(b);
        QCOMPARE(fake.texts(), QStringList{"请选择年级！"});
        QCOMPARE(fake.last().title, QString("提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
    }
    QCOMPARE(s.w.focusWidget(), s.box("com_find_nj_bzr"));
    fake.clear();
    s.press("cmd_del_kebiao_bj");
    QCOMPARE(fake.texts(), QStringList{"请选择年级！"});
    QCOMPARE(s.w.focusWidget(), s.box("com_find_nj"));
    // A grade without a class chosen, then "选择班级" itself.
    s.choose("com_find_nj_js", 1);
    fake.clear();
    s.press("cmd_del_js_bj");
    s.choose("com_find_bj_js", 0);
    s.press("cmd_del_js_bj");
    QCOMPARE(fake.texts(), (QStringList{"请选择班级！", "请选择班级！"}));
    QCOMPARE(s.w.focusWidget(), s.box("com_find_bj_js"));
    QCOMPARE(countRows("select count(*) from tbbjjs"), 6);
}

void SetupInitialize::classTeachersOfferTheLessons() {
    TempSchool school;
    fill(school);
    db::exec("delete from tbkebiao where nj=1 and bj=2");
    FakeUi fake;
    Screen s;
    const QString rest = "  【高一（1） 班】 存在【2 条】排课记录。\r\n\r\n为了避免教师名单与班级课表产生冲突，建议同步删除该班的课表，"
                         "\r\n\r\n按“是”，则将会立即执行同步删除课表操作！";
    // No to the offer: the teachers are gone, the lessons stay.
    s.choose("com_find_nj_js", 1);
    s.choose("com_find_bj_js", 1);
    fake.answer({Answer::Yes, Answer::Yes, Answer::No});
    s.press("cmd_del_js_bj");
    QCOMPARE(fake.shown.size(), 4);
    QCOMPARE(fake.shown[3].text, "警告：" + rest);
    QCOMPARE(fake.shown[3].title, QString("删除确认"));
    QCOMPARE(query("select nj, bj from tbbjjs where nj=1 group by nj, bj"), QStringList{"1|2"});
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=1 and bj=1"), 2);
    QCOMPARE(s.items("com_find_bj_js"), (QStringList{"选择班级", "2"}));

    // Yes twice deletes them.
    initialize::clearTeachers(2);
    db::exec("insert into tbbjjs (nj, njmc, bj, xk, xm) values (1, '高一', 1, '语文', '张三')");
    s.choose("com_find_nj_js", 0);
    s.choose("com_find_nj_js", 1);
    s.choose("com_find_bj_js", 1);
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes});
    s.press("cmd_del_js_bj");
    QCOMPARE(fake.texts().mid(3), (QStringList{"警告：" + rest, "同步删除课表第二次确认：" + rest, "成功同步删除课表！"}));
    QCOMPARE(fake.shown[4].title, QString("同步删除课表第二次确认"));
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=1 and bj=1"), 0);
    QCOMPARE(countRows("select count(*) from tbkebiao"), 2);

    // A class without lessons gets no offer.
    fake.clear();
    s.choose("com_find_bj_js", 1);  // class 2
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_del_js_bj");
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.unanswered, 0);
    QCOMPARE(countRows("select count(*) from tbbjjs"), 0);
}

void SetupInitialize::pickerUpkeep() {
    TempSchool school;
    fill(school);
    FakeUi fake;
    Screen s;
    // One grade's timetable: gone from both pickers of the frame; the used
    // one keeps its position, the other returns to its first entry.
    s.choose("com_find_nj", 2);
    s.choose("com_find_nj_kb", 1);
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_del_kebiao_nj");
    QCOMPARE(s.items("com_find_nj_kb"), (QStringList{"选择年级", "2 . 高二"}));
    QCOMPARE(s.box("com_find_nj_kb")->currentText(), QString("2 . 高二"));
    QCOMPARE(s.items("com_find_nj"), (QStringList{"选择年级", "2 . 高二"}));
    QCOMPARE(s.box("com_find_nj")->currentIndex(), 0);
    QCOMPARE(s.items("com_find_bj"), QStringList{"选择班级"});
    // The last grade: the picker falls back to its first entry.
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_del_kebiao_nj");
    QCOMPARE(s.items("com_find_nj_kb"), QStringList{"选择年级"});
    QCOMPARE(s.box("com_find_nj_kb")->currentIndex(), 0);
    QCOMPARE(countRows("select count(*) from tbkebiao"), 0);

    // The whole school's teachers: the frame's pickers are emptied.
    s.choose("com_find_nj_js", 1);
    fake.answer({Answer::Yes, Answer::Yes});
    s.press("cmd_del_js_xx");
    QCOMPARE(s.items("com_find_nj_jsnj"), QStringList{"选择年级"});
    QCOMPARE(s.items("com_find_nj_js"), QStringList{"选择年级"});
    QCOMPARE(s.items("com_find_bj_js"), QStringList{"选择班级"});
}

void SetupInitialize::clearEverythingAsksThreeTimes() {
    TempSchool school;
    fill(school);
    const QStringList kept = counts(kKept);
    FakeUi fake;
    Screen s;
    const QString q = "确认要 清空系统中所有数据 吗 ？";
    fake.answer({Answer::Yes, Answer::Yes, Answer::No});
    s.press("cmd_del_sysall");
    QCOMPARE(fake.texts(),
             (QStringList{q + "\r\n\r\n申明：如需要预览本软件功能，请务执行原始数据的清除操作！（清空后不能恢复，慎重！）"
                              "\r\n\r\n注意：如果按“是”，则将进入第二次清空确认",
                          q + "\r\n\r\n（本次为第二次清空确认）\r\n\r\n注意：如果按“是”，则将进入第三次清空确认！",
                          q + "\r\n\r\n（本次为第三次清空确认，也是最后一次确认）\r\n\r\n注意：如果按“是”，则将会立即执行清空操作！"}));
    QCOMPARE((QStringList{fake.shown[0].title, fake.shown[1].title, fake.shown[2].title}),
             (QStringList{"第一次清空确认", "第二次清空确认", "第三次清空确认"}));
    QCOMPARE(countRows("select count(*) from tbkebiao"), 6);

    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes, Answer::Yes});
    s.press("cmd_del_sysall");
    QCOMPARE(fake.last().text,
             QString("成功 清空系统中所有数据，  您不必再点击本窗口中的其他删除按钮了，请关闭本窗口进行排课流程"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    for (const QString& t : kCleared) QCOMPARE(countRows(QStringLiteral("select count(*) from %1").arg(t)), 0);
    QCOMPARE(counts(kKept), kept);
}

void SetupInitialize::aFailureMidwayLeavesEverything_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("answers");
    QTest::newRow("everything, at the roster") << "cmd_del_sysall" << "tbjsmd" << 3;
    QTest::newRow("everything, at the last table") << "cmd_del_sysall" << "tbkebiao" << 3;
    QTest::newRow("lesson counts, at the second table") << "cmd_del_keshicount" << "admin_keshi_list" << 2;
}

void SetupInitialize::aFailureMidwayLeavesEverything() {
    QFETCH(QString, button);
    QFETCH(QString, failing);
    QFETCH(int, answers);
    TempSchool school;
    fill(school);
    const QStringList before = counts(kCleared + kKept);
    failOn(failing, "delete");
    FakeUi fake;
    Screen s;
    for (int i = 0; i < answers; ++i) fake.answer({Answer::Yes});
    s.press(button);
    QCOMPARE(fake.last().title, QString("数据库错误"));
    QVERIFY(!fake.texts().join('\n').contains("成功"));
    QCOMPARE(counts(kCleared + kKept), before);
}

void SetupInitialize::menuItemOpensTheScreen() {
    TempSchool school;
    FakeUi fake;
    registerSetupScreens();
    MDIfrm main;
    QAction* item = main.item("munSet_initialize");
    QVERIFY(item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence("Ctrl+I"));
    QCOMPARE(openedModally([&] { item->trigger(); }), QStringLiteral("frmPkSet_initialize"));
    fake.answer({Answer::Yes});
    main.close();
}

QTEST_MAIN(SetupInitialize)
#include "tst_setup_initialize.moc"
