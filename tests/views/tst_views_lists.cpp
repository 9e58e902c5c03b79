// The class teacher lists and the class quotas, driven as a clerk drives
// them: filter the classes, pick a class and a row, add, change, remove,
// answer the questions, export, open the imports.
#include "appcontext.h"
#include "db.h"
#include "frmpksetbjjslist.h"
#include "frmpksetbjxkkeshilist.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "screens.h"
#include "twoweek.h"
#include "viewskit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

const QStringList kClassTeacherColumns{"行", "年级编号", "年级", "班级", "班主任", "语文", "数学", "英语", "物理"};

template <class W>
struct Screen : Shown<W> {
    using Shown<W>::w;
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
    Screen() : Shown<W>(new W) {}
    QTreeWidget* matrix() const { return get<QTreeWidget>(w->objectName() == "frmPkSetbjjslist" ? "lvw_xxjs" : "lvw_xxbjxkks"); }
    QTreeWidget* items() const { return get<QTreeWidget>(w->objectName() == "frmPkSetbjjslist" ? "lvw_bjjs" : "lvw_bjxkks"); }
    QString frame() const {
        return get<QGroupBox>(w->objectName() == "frmPkSetbjjslist" ? "frm_lvw_bjjs" : "frm_lvw_bjxkks")->title();
    }
    QComboBox* grade() const { return get<QComboBox>("com_find_nj"); }
    QComboBox* cls() const { return get<QComboBox>("com_find_bj"); }
    QPushButton* button(const QString& name) const { return get<QPushButton>(name); }
    QToolButton* tool(int i) const { return get<QToolButton>(QString("Toolbar1_%1").arg(i)); }
    void pickClass(const QString& njmc, int bj) {
        for (int i = 0; i < matrix()->topLevelItemCount(); ++i)
            if (matrix()->topLevelItem(i)->text(3) == njmc && matrix()->topLevelItem(i)->text(4) == QString::number(bj))
                return clickRow(matrix(), i);
        QFAIL("no such class row");
    }
    void pickRow(const QString& xk) { clickRow(items(), rowOf(items(), xk)); }
    QString row(int i) const { return rows(matrix()).value(i); }
};

QStringList classTeachers(int nj, int bj) {
    return query("select xk, xm, xkpx, py from tbbjjs where nj=? and bj=? order by xkpx", {nj, bj});
}
QStringList lessons(int nj, int bj) {
    return query("select xm, xk, jc from tbkebiao where nj=? and bj=? order by jc", {nj, bj});
}

}  // namespace

class ViewsLists : public QObject {
    Q_OBJECT
private slots:
    void teachersListEveryClass();
    void filters();
    void pickingAClass();
    void addingASubject_data();
    void addingASubject();
    void removingASubjectTakesItsLessons();
    void headTeacher();
    void changingTeacher_data();
    void changingTeacher();
    void teacherRefusals();
    void failedChangeChangesNothing_data();
    void failedChangeChangesNothing();
    void readOnlyUserBrowsesOnly();
    void teachersExport();
    void importsReopenTheScreen();

    void quotasListEveryClass();
    void addingAQuota_data();
    void addingAQuota();
    void changingAQuota();
    void removingAQuotaKeepsTheLessons();
    void quotasFilterAndExport();

    void menuItemsOpenTheScreens();
};

// ---- class teacher lists ----

void ViewsLists::teachersListEveryClass() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    QCOMPARE(s.w->windowTitle(), QString("各班任课教师名单查看与管理"));
    QStringList headers;
    for (int c = 1; c < s.matrix()->columnCount(); ++c) headers << s.matrix()->headerItem()->text(c);
    QCOMPARE(headers, kClassTeacherColumns);
    QVERIFY(s.matrix()->isColumnHidden(0));
    QVERIFY(s.matrix()->isColumnHidden(2));
    // Every class of every grade, with or without assignments.
    QCOMPARE(s.matrix()->topLevelItemCount(), 15);
    QCOMPARE(s.row(0), QString("1|1|高一|1|周九|张三|李四|王五|"));
    QCOMPARE(s.row(1), QString("2|1|高一|2||赵六|||"));
    QCOMPARE(s.row(2), QString("3|1|高一|3|||||"));
    QCOMPARE(s.row(9), QString("10|2|高二|7|||||钱八"));
    QCOMPARE(s.grade()->currentText(), QString("所有年级"));
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增学科或教师，请先从右侧选择班级"));
    QVERIFY(!s.button("cmd_addxkjs")->isEnabled());
    QVERIFY(!s.button("cmd_save")->isEnabled());
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLists::filters() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    // With every grade listed, typing a class is dropped silently and
    // choosing one is explained.
    QTest::keyClicks(s.cls()->lineEdit(), "7");
    QCOMPARE(s.cls()->currentText(), QString());
    QVERIFY(fake.shown.isEmpty());
    choose(s.cls(), 0);
    QCOMPARE(fake.texts(), QStringList{"选择或录入班级之前，请先选择年级"});
    // The grade can only be chosen.
    fake.clear();
    QTest::keyClick(s.grade(), Qt::Key_2);
    QCOMPARE(fake.texts(), QStringList{"年级只能选择，不从能键盘录入"});

    fake.clear();
    choose(s.grade(), "2 . 高二");
    QCOMPARE(s.matrix()->topLevelItemCount(), 12);
    QCOMPARE(s.cls()->count(), 13);
    QCOMPARE(s.cls()->itemText(0), QString("选择班级"));
    QTest::keyClicks(s.cls()->lineEdit(), "1");
    QCOMPARE(column(s.matrix(), 4), QStringList{"1"});
    // 13 is beyond the grade's 12 classes: told, the list stays.
    QTest::keyClicks(s.cls()->lineEdit(), "3");
    QCOMPARE(fake.texts(), QStringList{"班级超出范围，该年级最大班级为：12"});
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(column(s.matrix(), 4), QStringList{"1"});
    fake.clear();
    QTest::keyClick(s.cls()->lineEdit(), Qt::Key_X);
    QCOMPARE(fake.texts(), QStringList{"只能录入数字"});
    // A typed class is one row; an emptied box is the whole grade again.
    retype(s.cls(), "7");
    QCOMPARE(s.row(0), QString("1|2|高二|7|||||钱八"));
    retype(s.cls(), "");
    QCOMPARE(s.matrix()->topLevelItemCount(), 12);
    // Choosing a class that leaves one row picks it.
    choose(s.cls(), "7");
    QCOMPARE(s.matrix()->topLevelItemCount(), 1);
    QCOMPARE(s.frame(), QString("高二(7)班教师1位"));
    QCOMPARE(s.w->focusWidget(), s.matrix());
    // "选择班级" is the whole grade (and no refusal of its text).
    fake.clear();
    choose(s.cls(), 0);
    QCOMPARE(s.matrix()->topLevelItemCount(), 12);
    QCOMPARE(s.cls()->currentText(), QString());
    QApplication::processEvents();
    QVERIFY(fake.shown.isEmpty());

    press(s.button("cmd_reset"));
    QCOMPARE(s.grade()->currentText(), QString("所有年级"));
    QCOMPARE(s.matrix()->topLevelItemCount(), 15);
    QCOMPARE(s.cls()->count(), 1);
}

void ViewsLists::pickingAClass() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    s.pickClass("高一", 1);
    QCOMPARE(s.frame(), QString("高一(1)班教师3位"));
    QCOMPARE(rows(s.items()), (QStringList{"班主任|周九", "语文|张三", "数学|李四", "英语|王五"}));
    auto* add = s.get<QComboBox>("com_xk_add");
    QCOMPARE(add->count(), 2);
    QCOMPARE(add->itemText(1), QString("物理"));
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增高一(1)班\n的学科或教师"));
    QVERIFY(!s.button("cmd_addxkjs")->isEnabled());

    s.pickRow("语文");
    QCOMPARE(s.get<QLineEdit>("txtxk")->text(), QString("语文"));
    auto* xm = s.get<QComboBox>("com_xkxm");
    QCOMPARE(xm->currentText(), QString("张三"));
    // The roster's teachers of the subject, after an empty entry.
    QStringList names;
    for (int i = 0; i < xm->count(); ++i) names << xm->itemText(i);
    QCOMPARE(names, (QStringList{"", "O'Neil", "孙七", "张三", "赵六"}));
    QVERIFY(s.button("cmd_save")->isEnabled() && s.button("cmd_del")->isEnabled());
    // The arrow keys choose too: the next row, then the next class.
    QTest::keyClick(s.items(), Qt::Key_Down);
    QCOMPARE(s.get<QLineEdit>("txtxk")->text(), QString("数学"));
    QCOMPARE(xm->currentText(), QString("李四"));
    QTest::keyClick(s.matrix(), Qt::Key_Down);
    QCOMPARE(s.frame(), QString("高一(2)班教师2位"));
    QCOMPARE(rows(s.items()), (QStringList{"班主任|", "语文|赵六", "数学|"}));
    QVERIFY(!s.button("cmd_save")->isEnabled());
    // Another class resets both frames.
    s.pickClass("高一", 3);
    QCOMPARE(s.frame(), QString("高一(3)班教师0位"));
    QCOMPARE(rows(s.items()), QStringList{"班主任|"});
    QVERIFY(!s.button("cmd_save")->isEnabled());
    QCOMPARE(s.get<QLineEdit>("txtxk")->text(), QString());
    QCOMPARE(add->count(), 5);
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLists::addingASubject_data() {
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("with its teacher") << "钱八" << "新增高一(1)班\n物理：钱八" << "操作成功！";
    QTest::newRow("without a teacher") << "" << "新增高一(1)班\n学科物理，教师无"
                                       << "操作成功！\r\n目前您尚未添加该学科的任课教师，\r\n您可通过修改的方式增加";
}

void ViewsLists::addingASubject() {
    QFETCH(QString, teacher);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    auto* subject = s.get<QComboBox>("com_xk_add");
    auto* who = s.get<QComboBox>("com_xkjsxm_add");
    // Before a class is chosen, the choice is explained.
    choose(subject, "英语");
    QCOMPARE(fake.texts(), QStringList{"要新增班级学科或教师，请先从右边选择班级！"});
    fake.clear();

    s.pickClass("高一", 1);
    choose(subject, "物理");
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增高一(1)班\n学科物理，教师无"));
    QVERIFY(s.button("cmd_addxkjs")->isEnabled());
    QCOMPARE(who->count(), 2);
    choose(who, teacher);
    QCOMPARE(s.button("cmd_addxkjs")->text(), caption);
    press(s.button("cmd_addxkjs"));
    QCOMPARE(fake.texts(), QStringList{message});
    QCOMPARE(classTeachers(1, 1).last(), "物理|" + teacher + "|4|" + (teacher.isEmpty() ? "" : "QB"));
    QCOMPARE(s.frame(), QString("高一(1)班教师4位"));
    QCOMPARE(rows(s.items()).last(), "物理|" + teacher);
    QCOMPARE(s.row(0), "1|1|高一|1|周九|张三|李四|王五|" + teacher);
    // The subject is not offered twice.
    QCOMPARE(subject->count(), 1);
    QVERIFY(!s.button("cmd_addxkjs")->isEnabled());
}

void ViewsLists::removingASubjectTakesItsLessons() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    s.pickClass("高一", 1);
    s.pickRow("语文");
    const QString question =
        "确认要删除【 语文 】学科吗 ？\r\n\r\n（注意：删除【 语文 】学科后，\r\n\r\n该【 语文  】学科的 任教教师【 张三 】 在 "
        "高一(1) 班 的 任课表 也将同步删除，请慎用！）\r\n\r\n\r\n提示：此操作建议在有多余的学科的时候使用，如仅仅是 "
        "教师的更改，请直接使用“修改教师”按键。\r\n ";
    fake.answer({Answer::No});
    press(s.button("cmd_del"));
    QCOMPARE(fake.texts(), QStringList{question});
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QCOMPARE(classTeachers(1, 1).size(), 3);

    fake.clear();
    fake.answer({Answer::Yes});
    press(s.button("cmd_del"));
    QCOMPARE(fake.last().text, QString("删除学科成功！"));
    QCOMPARE(classTeachers(1, 1), (QStringList{"数学|李四|2|LS", "英语|王五|3|WW"}));
    // Every lesson of the subject in the class goes, 孙七's too; other
    // classes keep theirs.
    QCOMPARE(lessons(1, 1), (QStringList{"李四|数学|21", "李四|数学|22", "李四|数学|23", "李四|数学|24", "王五|英语|31"}));
    QCOMPARE(countRows("select count(*) from tbkebiao where xk='语文'"), 2);
    QCOMPARE(s.row(0), QString("1|1|高一|1|周九||李四|王五|"));
    QCOMPARE(s.get<QComboBox>("com_xk_add")->itemText(1), QString("语文"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
}

void ViewsLists::headTeacher() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    // A class without a head teacher gets its row.
    s.pickClass("高一", 2);
    s.pickRow("班主任");
    auto* xm = s.get<QComboBox>("com_xkxm");
    QCOMPARE(xm->count(), 1);  // nobody teaches "班主任": the name is typed
    retype(xm, "不在名单");
    press(s.button("cmd_save"));
    QCOMPARE(fake.last().title, QString("错误提示"));
    QCOMPARE(countRows("select count(*) from tb_banzhuren"), 1);
    // Any subject's teacher may be a head teacher.
    fake.clear();
    retype(xm, "李四");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"成功修改了班主任姓名！"});
    QCOMPARE(query("select nj, njmc, bj, xm from tb_banzhuren order by ID"),
             (QStringList{"1|高一|1|周九", "1|高一|2|李四"}));
    QCOMPARE(s.row(1), QString("2|1|高一|2|李四|赵六|||"));
    QCOMPARE(rows(s.items()).first(), QString("班主任|李四"));
    // Saving it again is no change.
    fake.clear();
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"如要修改，请选择或录入不同的教师！"});

    // Removing it asks nothing.
    fake.clear();
    s.pickClass("高一", 1);
    s.pickRow("班主任");
    press(s.button("cmd_del"));
    QCOMPARE(fake.texts(), QStringList{"成功删除了该班主任姓名！"});
    QCOMPARE(query("select bj, xm from tb_banzhuren"), QStringList{"2|李四"});
    QCOMPARE(s.row(0), QString("1|1|高一|1||张三|李四|王五|"));
}

void ViewsLists::changingTeacher_data() {
    QTest::addColumn<QString>("newXm");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QStringList>("classLessons");
    auto noClash = [](const QString& xm) {
        return "确认要修改吗？\r\n\r\n注：“新教师”【 " + xm + " 】与“老教师”【 张三 】的课表 不 冲 突";
    };
    auto handOver = [](const QString& xm) {
        return "请注意按提示选择：\r\n\r\n（1）、需要将原教师【 张三 】在该班的课直接给新教师【" + xm +
               "】上的话，请按【是】\r\n　　　　( 与 【" + xm + "】之前的课表不会冲突 )\r\n\r\n（2）、如需给新教师【" + xm +
               "】全新安排课，则请按【否】";
    };
    auto his = [](const QString& xm) { return QStringList{xm + "|语文|11", xm + "|语文|12"}; };
    const QStringList others{"李四|数学|21", "李四|数学|22", "李四|数学|23", "李四|数学|24", "王五|英语|31", "孙七|语文|51"};
    QTest::newRow("hand over") << "赵六" << QList<Answer>{Answer::Yes, Answer::Yes}
                               << QStringList{noClash("赵六"), handOver("赵六")} << "赵六" << his("赵六") + others;
    QTest::newRow("schedule afresh") << "赵六" << QList<Answer>{Answer::Yes, Answer::No}
                                     << QStringList{noClash("赵六"), handOver("赵六")} << "赵六" << others;
    QTest::newRow("no to the first question") << "赵六" << QList<Answer>{Answer::No} << QStringList{noClash("赵六")}
                                              << "张三" << his("张三") + others;
    // 孙七 teaches 高二(1) at 11, one of 张三's two slots here.
    const QString clash = "确认要修改吗？\r\n\r\n注：如执行修改， 语文 老师【 张三 】在 高一(1) 班 的 “2”节排课 也将同步删除，"
                          "请慎用！\r\n\r\n另，新教师【孙七】在该班的课表需重新安排！";
    QTest::newRow("clash") << "孙七" << QList<Answer>{Answer::Yes} << QStringList{clash} << "孙七" << others;
    QTest::newRow("clash, no") << "孙七" << QList<Answer>{Answer::No} << QStringList{clash} << "张三"
                               << his("张三") + others;
    const QString removal = "确认要修改吗？\r\n\r\n注：如果执行修改，原【 语文 】老师【 张三 】在 高一(1) 班 的 “2”节排课 "
                            "也将同步删除，请慎用！）";
    QTest::newRow("no teacher") << "" << QList<Answer>{Answer::Yes} << QStringList{removal} << "" << others;
    // A quote in a name is a name like any other.
    QTest::newRow("quote in the name") << "O'Neil" << QList<Answer>{Answer::Yes, Answer::Yes}
                                       << QStringList{noClash("O'Neil"), handOver("O'Neil")} << "O'Neil"
                                       << his("O'Neil") + others;
}

void ViewsLists::changingTeacher() {
    QFETCH(QString, newXm);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, assigned);
    QFETCH(QStringList, classLessons);
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    s.pickClass("高一", 1);
    s.pickRow("语文");
    retype(s.get<QComboBox>("com_xkxm"), newXm);
    for (Answer a : answers) fake.answer({a});
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts().mid(0, answers.size()), questions);
    const bool changed = assigned != "张三";
    QCOMPARE(fake.texts().size(), answers.size() + (changed ? 1 : 0));
    if (changed) QCOMPARE(fake.last().text, QString("修改成功！"));
    QCOMPARE(query("select xm from tbbjjs where nj=1 and bj=1 and xk='语文'"), QStringList{assigned});
    QStringList placed = lessons(1, 1);
    std::sort(placed.begin(), placed.end());
    std::sort(classLessons.begin(), classLessons.end());
    QCOMPARE(placed, classLessons);
    // Other classes are untouched.
    QCOMPARE(lessons(2, 1), QStringList{"孙七|语文|11"});
    QCOMPARE(s.row(0).split('|').at(5), assigned);
    QCOMPARE(rows(s.items()).at(1), "语文|" + assigned);
}

void ViewsLists::teacherRefusals() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    s.pickClass("高一", 1);
    s.pickRow("语文");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"如要修改，请选择或录入不同的教师！"});
    // A subject teacher must be on the roster with that subject.
    fake.clear();
    retype(s.get<QComboBox>("com_xkxm"), "李四");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"报错：该学科、该教师不在系统的基础名单中 (如是修改班主任，则不限制学科，只需要系统有该姓名即可)"
                                       "\r\n\r\n请先到“系统设置/教师总名单（基础名单）管理”菜单中添加该教师！"});
    QCOMPARE(fake.last().title, QString("错误提示"));
    QCOMPARE(classTeachers(1, 1).first(), QString("语文|张三|1|ZS"));
    // Removing a subject without a chosen row.
    fake.clear();
    s.pickClass("高一", 2);
    QVERIFY(!s.button("cmd_del")->isEnabled());
}

void ViewsLists::failedChangeChangesNothing_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("newXm");
    QTest::newRow("hand over, assignment fails") << "tbbjjs" << "update" << "cmd_save" << "赵六";
    QTest::newRow("removal, assignment fails") << "tbbjjs" << "update" << "cmd_save" << "";
    QTest::newRow("subject removal, lessons fail") << "tbkebiao" << "delete" << "cmd_del" << "";
}

void ViewsLists::failedChangeChangesNothing() {
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, button);
    QFETCH(QString, newXm);
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    const QStringList before = query("select * from tbkebiao order by ID") + query("select * from tbbjjs order by ID");
    s.pickClass("高一", 1);
    s.pickRow("语文");
    if (button == "cmd_save") retype(s.get<QComboBox>("com_xkxm"), newXm);
    failOn(table, event);
    fake.answer({Answer::Yes, Answer::Yes});
    press(s.button(button));
    QVERIFY(fake.last().text.contains("disk full"));
    QCOMPARE(query("select * from tbkebiao order by ID") + query("select * from tbbjjs order by ID"), before);
}

void ViewsLists::readOnlyUserBrowsesOnly() {
    ViewSchool school;
    app::g().gQx = app::kRoleReadOnly;
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    QVERIFY(s.tool(2)->isVisible());
    QVERIFY(s.tool(6)->isVisible());
    QVERIFY(!s.tool(4)->isVisible());
    QVERIFY(!s.tool(5)->isVisible());
    QVERIFY(!s.get<QGroupBox>("frm_add")->isVisible());
    QVERIFY(!s.button("cmd_del")->isVisible());
    QVERIFY(!s.button("cmd_save")->isVisible());
    // Browsing still works.
    s.pickClass("高一", 1);
    QCOMPARE(s.frame(), QString("高一(1)班教师3位"));
    QVERIFY(s.get<QGroupBox>("frm_upd")->isVisible());
}

void ViewsLists::teachersExport() {
    ViewSchool school;
    school.shipTemplates();
    FakeUi fake;
    Screen<FrmPkSetbjjslist> s;
    choose(s.grade(), "1 . 高一");
    press(s.tool(2));
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(fake.opened.size(), 1);
    QCOMPARE(sheetRows(fake.opened[0], 1, 5, 8),
             (QStringList{"年级|班级|班主任|语文|数学|英语|物理|", "高一|1|周九|张三|李四|王五||",
                          "高一|2||赵六||||", "高一|3||||||", "|||||||"}));
    // The class filter applies too; the class is a number.
    fake.clear();
    retype(s.cls(), "2");
    press(s.tool(2));
    QCOMPARE(sheetRows(fake.opened[0], 2, 2, 4), (QStringList{"高一|2||赵六", "|||"}));
    QCOMPARE(xlsx::read(fake.opened[0])->sheets[0].cell(2, 2).type(), xlsx::Value::Type::Number);
}

void ViewsLists::importsReopenTheScreen() {
    ViewSchool school;
    FakeUi fake;
    registerViewScreens();
    {
        // Without an import screen the buttons leave the screen as it is.
        Screen<FrmPkSetbjjslist> s;
        press(s.tool(4));
        QApplication::processEvents();
        QVERIFY(s.w->isVisible());
    }
    for (const char* import : {"munxlsin_bjjs", "munxlsin_banzhuren"}) {
        // An import stands in that adds a head teacher.
        screens::add(import, screens::Mode::Command, [](QWidget*) -> QWidget* {
            db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 3}, {"xm", "新来"}});
            return nullptr;
        });
        Screen<FrmPkSetbjjslist> s;
        press(s.tool(QString(import) == "munxlsin_bjjs" ? 4 : 5));
        QTRY_VERIFY(!s.w->isVisible());
        QWidget* again = nullptr;
        QTRY_VERIFY((again = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmPkSetbjjslist" && w->isVisible()) return w;
            return static_cast<QWidget*>(nullptr);
        }()));
        QCOMPARE(rows(child<QTreeWidget>(again, "lvw_xxjs")).at(2), QString("3|1|高一|3|新来||||"));
        again->close();
        db::exec("delete from tb_banzhuren where xm='新来'");
    }
}

// ---- class quotas ----

void ViewsLists::quotasListEveryClass() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshilist> s;
    QCOMPARE(s.w->windowTitle(), QString("各班学科应排课时管理与导入"));
    QCOMPARE(s.matrix()->topLevelItemCount(), 15);
    QCOMPARE(s.row(0), QString("1|1|高一|1|5|4|0|"));
    QCOMPARE(s.row(1), QString("2|1|高一|2|2|||"));
    QCOMPARE(s.row(2), QString("3|1|高一|3||||"));
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增学科或课时，请先从右侧选择班级"));
    // A click into the quota box before a class is chosen is explained.
    auto* quota = s.get<QLineEdit>("txt_addxkks");
    QTest::mouseClick(quota, Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"要新增班级学科或课时，请先从右边选择班级！"});
    QCOMPARE(fake.last().title, QString("提示"));
    fake.clear();
    s.pickClass("高一", 1);
    QCOMPARE(s.frame(), QString("高一(1)班学科3个"));
    QCOMPARE(rows(s.items()), (QStringList{"语文|5", "数学|4", "英语|0"}));
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增高一(1)班\n的学科或课时"));
    // Then it only tells what would be added: nothing yet.
    QTest::mouseClick(quota, Qt::LeftButton);
    QCOMPARE(s.button("cmd_addxkjs")->text(), QString("新增学科及课时"));
    QVERIFY(!s.button("cmd_addxkjs")->isEnabled());
    s.pickRow("数学");
    QCOMPARE(s.get<QLineEdit>("txtxk")->text(), QString("数学"));
    QCOMPARE(s.get<QLineEdit>("txt_xkks")->text(), QString("4"));
    QVERIFY(s.button("cmd_save")->isEnabled());
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLists::addingAQuota_data() {
    QTest::addColumn<bool>("twoWeeks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString refused = "课时必须为数字（如该科不排课则填 0 ）！";
    const QString halfRefused = "课时必须为整数或半节（如 1.5、0.5；如该科不排课则填 0 ）！";
    const QString noHalves = "本校每周的课表相同，课时不能有半节（%1）！\r\n\r\n如单周、双周的课不同，请先在“每天排课节数设置”中选择“单双周”。";
    QTest::newRow("0") << false << "0" << "操作成功！" << "0" << "0";
    QTest::newRow("45") << false << "45" << "操作成功！" << "45" << "45";
    QTest::newRow("full-width digits") << false << "５" << "操作成功！" << "5" << "5";
    QTest::newRow("empty") << false << "" << refused << "" << "";
    QTest::newRow("2.5 in a school of one week") << false << "2.5" << noHalves.arg("2.5") << "" << "";
    QTest::newRow("46") << false << "46" << refused << "" << "";
    QTest::newRow("-1") << false << "-1" << refused << "" << "";
    QTest::newRow("1.5 with 单双周") << true << "1.5" << "操作成功！" << "1" << "1.5";
    QTest::newRow("0.5 with 单双周") << true << "0.5" << "操作成功！" << "0" << "0.5";
    QTest::newRow("1.25 with 单双周") << true << "1.25" << halfRefused << "" << "";
    QTest::newRow("一节半 with 单双周") << true << "一节半" << halfRefused << "" << "";
}

void ViewsLists::addingAQuota() {
    QFETCH(bool, twoWeeks);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ViewSchool school;
    if (twoWeeks) twoweek::saveCycle({true, {}, false});
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshilist> s;
    auto* quota = s.get<QLineEdit>("txt_addxkks");
    s.pickClass("高一", 2);
    retype(quota, typed);
    // Without a subject the button says what it would add, and refuses.
    if (!typed.isEmpty()) {
        QCOMPARE(s.button("cmd_addxkjs")->text(), "新增高一(2)班\n选择学科：" + typed);
        press(s.button("cmd_addxkjs"));
        QCOMPARE(fake.last().text, QString("操作失败，请选择学科！"));
    }
    fake.clear();
    choose(s.get<QComboBox>("com_xk_add"), "物理");
    press(s.button("cmd_addxkjs"));
    QCOMPARE(fake.texts(), QStringList{message});
    QCOMPARE(query("select ks from tbbjxkkeshi where nj=1 and bj=2 and xk='物理'"),
             stored.isEmpty() ? QStringList{} : QStringList{stored});
    QCOMPARE(countRows("select count(*) from tb_keshi_ban"), shown.contains('.') ? 1 : 0);
    if (!stored.isEmpty()) {
        QCOMPARE(s.row(1), "2|1|高一|2|2|||" + shown);
        QCOMPARE(rows(s.items()).last(), "物理|" + shown);
        QCOMPARE(quota->text(), QString());
        QCOMPARE(s.get<QComboBox>("com_xk_add")->findText("物理"), -1);
    }
}

void ViewsLists::changingAQuota() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshilist> s;
    s.pickClass("高一", 1);
    s.pickRow("数学");
    auto* quota = s.get<QLineEdit>("txt_xkks");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"如要修改，请录入不同的课时！"});
    fake.clear();
    retype(quota, "3.5");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"本校每周的课表相同，课时不能有半节（3.5）！\r\n\r\n如单周、双周的课不同，请先在“每天排课节数设置”中选择“单双周”。"});
    fake.clear();
    retype(quota, "3.x");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"课时必须为数字（如该科不排课则填 0 ）！"});
    fake.clear();
    retype(quota, "6");
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(query("select ks from tbbjxkkeshi where nj=1 and bj=1 and xk='数学'"), QStringList{"6"});
    QCOMPARE(s.row(0), QString("1|1|高一|1|5|6|0|"));
    QCOMPARE(rows(s.items()).at(1), QString("数学|6"));
    // What was saved is no change any more.
    fake.clear();
    press(s.button("cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"如要修改，请录入不同的课时！"});
    // With 单双周 a half is kept beside the whole lessons, and taken away again.
    twoweek::saveCycle({true, {}, false});
    for (const auto& [typed, ks, halves] : {std::tuple{"5.5", "5", 1}, {"4", "4", 0}}) {
        fake.clear();
        retype(quota, typed);
        press(s.button("cmd_save"));
        QCOMPARE(fake.texts(), QStringList{"修改成功！"});
        QCOMPARE(query("select ks from tbbjxkkeshi where nj=1 and bj=1 and xk='数学'"), QStringList{ks});
        QCOMPARE(countRows("select count(*) from tb_keshi_ban"), halves);
        QCOMPARE(rows(s.items()).at(1), QString("数学|") + typed);
    }
}

void ViewsLists::removingAQuotaKeepsTheLessons() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshilist> s;
    s.pickClass("高一", 1);
    s.pickRow("数学");
    fake.answer({Answer::No});
    press(s.button("cmd_del"));
    QCOMPARE(fake.texts(), QStringList{"确认要删除【 数学 】学科吗 ？\r\n\r\n提示：此操作建议在有多余的学科的时候使用\r\n\r\n"
                                       "如仅仅是 课时 的更改，请直接使用“修改课时”按钮。\r\n "});
    QCOMPARE(countRows("select count(*) from tbbjxkkeshi"), 4);
    fake.clear();
    fake.answer({Answer::Yes});
    press(s.button("cmd_del"));
    QCOMPARE(fake.texts().last(), QString("删除学科成功！"));
    QCOMPARE(query("select xk from tbbjxkkeshi where nj=1 and bj=1 order by xkpx"), (QStringList{"语文", "英语"}));
    QCOMPARE(countRows("select count(*) from tbkebiao where xk='数学'"), 4);
    QCOMPARE(s.row(0), QString("1|1|高一|1|5||0|"));
    QCOMPARE(s.get<QComboBox>("com_xk_add")->findText("数学"), 1);
    QVERIFY(!s.button("cmd_del")->isEnabled());
}

void ViewsLists::quotasFilterAndExport() {
    ViewSchool school;
    school.shipTemplates();
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshilist> s;
    choose(s.grade(), "2 . 高二");
    retype(s.cls(), "7");
    QCOMPARE(rows(s.matrix()), QStringList{"1|2|高二|7||||"});
    press(s.tool(2));
    QCOMPARE(fake.opened.size(), 1);
    QCOMPARE(sheetRows(fake.opened[0], 1, 3, 6), (QStringList{"年级|班级|语文|数学|英语|物理", "高二|7||||", "|||||"}));
    fake.clear();
    press(s.button("cmd_reset"));
    press(s.tool(2));
    QCOMPARE(sheetRows(fake.opened[0], 2, 2, 6), (QStringList{"高一|1|5|4|0|", "高一|2|2|||"}));
    QCOMPARE(xlsx::read(fake.opened[0])->sheets[0].cell(2, 3).type(), xlsx::Value::Type::Number);
    QCOMPARE(xlsx::read(fake.opened[0])->sheets[0].rows(), 16);
}

// ---- the menu items ----

void ViewsLists::menuItemsOpenTheScreens() {
    ViewSchool school;
    FakeUi fake;
    registerViewScreens();
    MDIfrm main;
    main.show();
    // The two child windows: maximised in the main window, one at a time.
    for (const char* name : {"munSetbjjslist", "munSetbjkebiaolist"}) {
        QAction* item = main.item(name);
        QVERIFY(item->isEnabled());
        item->trigger();
        QMdiSubWindow* sub = main.area()->activeSubWindow();
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QCOMPARE(main.area()->subWindowList().size(), 1);
    }
    QCOMPARE(main.area()->activeSubWindow()->widget()->objectName(), QString("frmPkbjkebiaolist"));
    // The others are modal.
    const QList<std::pair<const char*, const char*>> modal{{"munSetbjxkkeshilist", "frmPkSetbjxkkeshilist"},
                                                           {"munPkkbview", "frmPkkbview"},
                                                           {"munSetbjxkkeshiView", "frmPkSetbjxkkeshiView"},
                                                           {"munnjjs_view", "frmPknjjs_view"}};
    for (auto [item, form] : modal) {
        // The screen shows after its loading notice: closed once it is up.
        QString opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->objectName();
                w->close();
            }
        });
        poll.start(10);
        main.item(item)->trigger();
        QCOMPARE(opened, QString(form));
    }
    QVERIFY(fake.shown.isEmpty());
}

QTEST_MAIN(ViewsLists)
#include "tst_views_lists.moc"
