// Periods per day, fixed lessons, unit information, the bell schedule and the
// menu items that open the set-up screens.
#include "belltimes.h"
#include "db.h"
#include "frmpk_danweixx.h"
#include "frmpkset_gudingpk.h"
#include "frmpkset_sys_jieshu.h"
#include "frmpkset_zuoxi.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "setupkit.h"
#include "slotcode.h"
#include "testkit.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using ui::Answer;

namespace {

const QString kNotSet = QStringLiteral("当前还未设置节数，请务必进行设置");

QRadioButton* option(QWidget* w, int lb) { return child<QRadioButton>(w, QStringLiteral("opt_jieshuPD_%1").arg(lb)); }

// Lessons and fixed lessons in periods 6..9 and a blocked slot of each kind.
void fillSlots(TempSchool& s) {
    s.grade(1, "高一", 2);
    for (int jc : {16, 17, 18, 19, 27, 38, 49, 56, 59}) s.lesson(1, 1, "张三", "语文", jc);
    for (int jc : {17, 26, 28, 39}) s.fixed(jc, "班会");
    s.teacher("张三", "语文");
    s.subjectBlocked("语文", 19);
    s.teacherBlocked("张三", 58);
}

QList<int> codes(const QString& table) {
    QList<int> c;
    QSqlQuery q = db::exec(QStringLiteral("select jc from %1 order by jc").arg(table));
    while (q.next()) c << q.value(0).toInt();
    return c;
}

QList<int> upTo(const QList<int>& all, int jnall) {
    QList<int> kept;
    for (int jc : all)
        if (slot::period(jc) <= jnall) kept << jc;
    return kept;
}

}  // namespace

class SetupSchool : public QObject {
    Q_OBJECT
private slots:
    void periodsLoad();
    void periodsSave_data();
    void periodsSave();
    void periodsRefusals();
    void periodsSaveIsAllOrNothing();
    void fixedLessonsLayout_data();
    void fixedLessonsLayout();
    void fixedLessonsSave();
    void fixedLessonsAskBeforeUnsavedNamesAreLost();
    void unitInformationKeepsOneRow();
    void namesTrimmedAndChecked();
    void menuItemsOpenScreens();
    void bellScheduleDefaults_data();
    void bellScheduleDefaults();
    void bellScheduleScreen();
};

void SetupSchool::periodsLoad() {
    TempSchool school(8);
    FakeUi fake;
    FrmPkSet_sys_jieshu w;
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(w.windowTitle(), QString("每天排课节数设置"));
    QCOMPARE(child<QGroupBox>(&w, "Frame1")->title(), QString("每天排课节数设置"));
    QCOMPARE(option(&w, 1)->text(), QString("每天排 6 节 （其中上午 4 节，下午 2 节）"));
    QCOMPARE(option(&w, 2)->text(), QString("每天排 7 节 （其中上午 4 节，下午 3 节）"));
    QCOMPARE(option(&w, 3)->text(), QString("每天排 8 节 （其中上午 5 节，下午 3 节）"));
    QCOMPARE(option(&w, 4)->text(), QString("每天排 9 节 （其中上午 5 节，下午 4 节）"));
    QVERIFY(option(&w, 3)->isChecked());
    QCOMPARE(child<QPushButton>(&w, "cmd_save")->text(), QString("保 存 设 置"));
    QVERIFY(child<QLabel>(&w, "Label1")->text().contains("系统会自动删除第8、第9节的排课记录"));

    db::exec("delete from tb_set_sys_jieshu");
    FrmPkSet_sys_jieshu empty;
    QCOMPARE(fake.texts(), QStringList{kNotSet});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(fake.last().title, QString("提示"));
    for (int lb = 1; lb <= 4; ++lb) QVERIFY(!option(&empty, lb)->isChecked());
}

void SetupSchool::periodsSave_data() {
    QTest::addColumn<int>("from");  // 0: the table has no row
    QTest::addColumn<int>("to");
    QTest::newRow("first save, 0 to 7") << 0 << 7;
    QTest::newRow("9 to 7 drops periods 8 and 9") << 9 << 7;
    QTest::newRow("6 to 9 drops nothing") << 6 << 9;
    QTest::newRow("6 to 8 finds nothing to drop") << 6 << 8;
    QTest::newRow("9 to 6") << 9 << 6;
}

void SetupSchool::periodsSave() {
    QFETCH(int, from);
    QFETCH(int, to);
    TempSchool school(from ? from : 9);
    fillSlots(school);
    if (!from) db::exec("delete from tb_set_sys_jieshu");
    const QList<int> lessons = codes("tbkebiao"), fixed = codes("tb_gudingPk");
    FakeUi fake;
    FrmPkSet_sys_jieshu w;
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    option(&w, to - 5)->click();
    child<QPushButton>(&w, "cmd_save")->click();

    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.shown[0].title, QString("第一次确认"));
    QCOMPARE(fake.shown[0].text, QString("确认要 更改每天排课节数 吗 ？\r\n\r\n（本次为第一次确认）\r\n\r\n"
                                         "注意：如果按“是”，则进入第二次确认操作！"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    QCOMPARE(fake.shown[0].buttons, ui::Buttons::YesNo);
    QCOMPARE(fake.shown[1].title, QString("第二次清空确认"));
    QCOMPARE(fake.shown[1].text, QString("确认要 更改每天排课节数 吗 ？\r\n\r\n（本次为第二次确认，也是最后一次确认）\r\n\r\n"
                                         "注意：如果按“是”，则将会立即执行更改操作！"));
    QCOMPARE(fake.shown[2].text, QString("操作成功！\r\n\r\n提示：因为一天排课节数由“一天%1节” 修改成了 “一天%2节”，\r\n\r\n"
                                         "为使设置生效，本软件将会自动关闭，您需要在关闭后重新打开本软件，登录后才能进行排课等操作！")
                                     .arg(from)
                                     .arg(to));
    QCOMPARE(fake.shown[2].icon, ui::Icon::Warning);
    QCOMPARE(fake.shown[2].title, QString("提示"));
    QVERIFY(fake.ended);
    QCOMPARE(w.result(), int(QDialog::Accepted));

    static const QStringList rows = {"1|6|4|2", "2|7|4|3", "3|8|5|3", "4|9|5|4"};
    QCOMPARE(query("select lb, jnall, jnam, jnpm from tb_set_sys_jieshu"), QStringList{rows[to - 6]});
    QCOMPARE(codes("tbkebiao"), upTo(lessons, to));
    QCOMPARE(codes("tb_gudingPk"), upTo(fixed, to));
    QCOMPARE(codes("tb_set_xk_hd"), QList<int>{19});
    QCOMPARE(codes("tb_set_js_hd"), QList<int>{58});
}

void SetupSchool::periodsRefusals() {
    TempSchool school(9);
    fillSlots(school);
    const QStringList before = query("select * from tbkebiao") + query("select * from tb_gudingPk");
    FakeUi fake;
    {
        db::exec("delete from tb_set_sys_jieshu");
        FrmPkSet_sys_jieshu w;
        fake.clear();
        child<QPushButton>(&w, "cmd_save")->click();
        QCOMPARE(fake.texts(), QStringList{"操作失败，选择一种排课节数！"});
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
        db::exec("insert into tb_set_sys_jieshu (lb, jnall, jnam, jnpm) values (4, 9, 5, 4)");
    }
    for (const QList<Answer>& answers : {QList<Answer>{Answer::No}, QList<Answer>{Answer::Yes, Answer::No}}) {
        FrmPkSet_sys_jieshu w;
        fake.clear();
        for (Answer a : answers) fake.answer({a});
        option(&w, 2)->click();
        child<QPushButton>(&w, "cmd_save")->click();
        QCOMPARE(fake.shown.size(), answers.size());
        QVERIFY(!fake.ended);
    }
    // The same count is refused only after both confirmations.
    FrmPkSet_sys_jieshu w;
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    child<QPushButton>(&w, "cmd_save")->click();
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.last().text, QString("操作失败\r\n\r\n之前一天排课节数为“一天9节” ，如果要改变一天的节数，请选择不同的情况！"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QVERIFY(!fake.ended);
    QCOMPARE(query("select lb, jnall, jnam, jnpm from tb_set_sys_jieshu"), QStringList{"4|9|5|4"});
    QCOMPARE(query("select * from tbkebiao") + query("select * from tb_gudingPk"), before);
}

void SetupSchool::periodsSaveIsAllOrNothing() {
    TempSchool school(9);
    fillSlots(school);
    const QStringList before = query("select * from tb_set_sys_jieshu") + query("select * from tbkebiao") +
                               query("select * from tb_gudingPk");
    failOn("tb_gudingPk", "delete");
    FakeUi fake;
    FrmPkSet_sys_jieshu w;
    fake.answer({Answer::Yes, Answer::Yes});
    option(&w, 2)->click();
    child<QPushButton>(&w, "cmd_save")->click();
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.last().icon, ui::Icon::Critical);
    QVERIFY(fake.last().text.contains("disk full"));
    QVERIFY(!fake.ended);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(query("select * from tb_set_sys_jieshu") + query("select * from tbkebiao") +
                 query("select * from tb_gudingPk"),
             before);
}

void SetupSchool::fixedLessonsLayout_data() {
    QTest::addColumn<int>("jnall");
    QTest::newRow("6") << 6;
    QTest::newRow("9") << 9;
}

void SetupSchool::fixedLessonsLayout() {
    QFETCH(int, jnall);
    TempSchool school(jnall);
    FakeUi fake;
    FrmPkSet_gudingPk w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("全校固定课设置"));
    QCOMPARE(child<QLabel>(&w, "Label2")->text(), QString("【设置全校固定课】"));
    QCOMPARE(child<QLabel>(&w, "cmdgrxq_5")->text(), QString("星期五"));
    QVERIFY(!w.findChild<QWidget*>("txt_ampmbj"));
    for (int p = 1; p <= 9; ++p) {
        QLabel* label = child<QLabel>(&w, QStringLiteral("cmdgrjc_%1").arg(p));
        QCOMPARE(label->text(), QStringLiteral("第 %1 节").arg(p));
        QCOMPARE(label->isVisible(), p <= jnall);
        for (int d = 1; d <= 5; ++d)
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("cmdgrkb_%1").arg(d * 10 + p))->isVisible(), p <= jnall);
    }
    // The save button follows the last shown row.
    QWidget* last = child<QLineEdit>(&w, QStringLiteral("cmdgrkb_5%1").arg(jnall));
    QPushButton* save = child<QPushButton>(&w, "cmd_save");
    const int gap = save->mapTo(&w, QPoint()).y() - last->mapTo(&w, QPoint(0, last->height())).y();
    QVERIFY2(gap >= 0 && gap < 40, qPrintable(QString::number(gap)));

    // Pressing a box gives it the focus for typing.
    QLineEdit* box = child<QLineEdit>(&w, "cmdgrkb_23");
    w.activateWindow();
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(w.focusWidget(), box);
}

void SetupSchool::fixedLessonsSave() {
    TempSchool school(6);
    school.grade(1, "高一", 2);
    school.lesson(1, 1, "张三", "语文", 45);
    school.fixed(11, "班会");
    school.fixed(23, "劳动");
    school.fixed(57, "周会");  // a row above the periods per day
    FakeUi fake;
    FrmPkSet_gudingPk w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto box = [&](int jc) { return child<QLineEdit>(&w, QStringLiteral("cmdgrkb_%1").arg(jc)); };
    QCOMPARE(box(11)->text(), QString("班会"));
    QCOMPARE(box(23)->text(), QString("劳动"));
    QCOMPARE(box(57)->text(), QString("周会"));
    box(23)->clear();
    box(34)->setText("   ");
    box(45)->setText(" 班会 ");
    box(52)->setText("张'三课");
    child<QPushButton>(&w, "cmd_save")->click();
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(query("select jc, mc from tb_gudingPk order by jc"),
             (QStringList{"11|班会", "45|班会", "52|张'三课", "57|周会"}));
    QCOMPARE(box(45)->text(), QString("班会"));  // as stored
    QCOMPARE(countRows("select count(*) from tbkebiao where jc=45"), 1);

    for (int jc : slot::all()) box(jc)->clear();
    child<QPushButton>(&w, "cmd_save")->click();
    QCOMPARE(countRows("select count(*) from tb_gudingPk"), 0);
}

void SetupSchool::fixedLessonsAskBeforeUnsavedNamesAreLost() {
    TempSchool school;
    school.fixed(11, "班会");
    FakeUi fake;
    FrmPkSet_gudingPk w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = child<QLineEdit>(&w, "cmdgrkb_23");
    QTest::mouseClick(box, Qt::LeftButton);
    QInputMethodEvent commit;  // typed through a Chinese input method
    commit.setCommitString("劳动");
    QApplication::sendEvent(box, &commit);
    fake.answer({Answer::No});
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QCOMPARE(box->text(), QString("劳动"));
    // Saved names leave without a question.
    fake.clear();
    child<QPushButton>(&w, "cmd_save")->click();
    QVERIFY(w.close());
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    // Changed again, Yes leaves without saving.
    w.show();
    box->clear();
    fake.answer({Answer::Yes});
    QVERIFY(w.close());
    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(query("select jc, mc from tb_gudingPk order by jc"), (QStringList{"11|班会", "23|劳动"}));
}

void SetupSchool::unitInformationKeepsOneRow() {
    TempSchool school;
    FakeUi fake;
    auto values = [] { return query("select 单位名称, 负责人, 联系电话, 移动电话 from 单位信息"); };
    {
        FrmPk_danweixx w;
        QCOMPARE(w.windowTitle(), QString("单位信息设置"));
        QPushButton* edit = child<QPushButton>(&w, "cmdBJ");
        QPushButton* save = child<QPushButton>(&w, "cmdBC");
        QGroupBox* frame = child<QGroupBox>(&w, "Frame1");
        QCOMPARE(edit->text(), QString("新  增"));
        QCOMPARE(save->text(), QString("保  存"));
        QVERIFY(!frame->isEnabled());
        QVERIFY(!save->isEnabled());
        const int limits[] = {50, 10, 30, 30};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("Text1_%1").arg(i))->maxLength(), limits[i]);

        edit->click();
        QVERIFY(frame->isEnabled() && save->isEnabled() && !edit->isEnabled());
        save->click();
        QCOMPARE(fake.texts(), QStringList{"请填写单位名称！"});
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
        QCOMPARE(countRows("select count(*) from 单位信息"), 0);

        child<QLineEdit>(&w, "Text1_0")->setText("示范中学");
        save->click();
        QCOMPARE(fake.last().text, QString("单位信息已保存！ 下次登录时单位名称生效"));
        QCOMPARE(fake.last().icon, ui::Icon::Information);
        QCOMPARE(fake.last().title, QString("提示"));
        QVERIFY(!frame->isEnabled() && !save->isEnabled() && edit->isEnabled());
        QCOMPARE(edit->text(), QString("编  辑"));
        QCOMPARE(values().size(), 1);

        edit->click();
        child<QLineEdit>(&w, "Text1_0")->setText("张'三中学");
        child<QLineEdit>(&w, "Text1_1")->setText("李四");
        save->click();
        QCOMPARE(values().size(), 1);
        QCOMPARE(values().first(), QString("张'三中学|李四||"));
    }
    FrmPk_danweixx again;
    QCOMPARE(child<QPushButton>(&again, "cmdBJ")->text(), QString("编  辑"));
    QCOMPARE(child<QLineEdit>(&again, "Text1_0")->text(), QString("张'三中学"));
    QCOMPARE(child<QLineEdit>(&again, "Text1_1")->text(), QString("李四"));
    child<QPushButton>(&again, "cmdBJ")->click();
    child<QLineEdit>(&again, "Text1_3")->setText("13800000000");
    child<QPushButton>(&again, "cmdBC")->click();
    QCOMPARE(values(), QStringList{"张'三中学|李四||13800000000"});
}

// Fixed lessons and the unit's particulars are stored without blanks around
// them; a control character is refused in the box that holds it.
void SetupSchool::namesTrimmedAndChecked() {
    TempSchool school;
    FakeUi fake;
    {
        FrmPkSet_gudingPk w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto box = [&](int jc) { return child<QLineEdit>(&w, QStringLiteral("cmdgrkb_%1").arg(jc)); };
        QTest::mouseClick(box(15), Qt::LeftButton);
        typeInto(box(15), QStringLiteral("\u3000班会 "));
        pasteInto(box(23), QStringLiteral("劳\u202e动"));
        QTest::mouseClick(child<QPushButton>(&w, "cmd_save"), Qt::LeftButton);
        QCOMPARE(fake.texts(),
                 QStringList{"星期二第 3 节的固定课程名称含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"});
        QCOMPARE(w.focusWidget(), box(23));
        QCOMPARE(countRows("select count(*) from tb_gudingPk"), 0);
        box(23)->clear();
        typeInto(box(23), QStringLiteral("劳动\u00a0"));
        QTest::mouseClick(child<QPushButton>(&w, "cmd_save"), Qt::LeftButton);
        QCOMPARE(fake.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(query("select jc, mc from tb_gudingPk order by jc"), (QStringList{"15|班会", "23|劳动"}));
        fake.clear();
        QVERIFY(w.close());  // what is shown is what was saved: no question
        QVERIFY(fake.shown.isEmpty());
    }
    {
        FrmPk_danweixx w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto box = [&](int i) { return child<QLineEdit>(&w, QStringLiteral("Text1_%1").arg(i)); };
        QTest::mouseClick(child<QPushButton>(&w, "cmdBJ"), Qt::LeftButton);
        typeInto(box(0), QStringLiteral(" \u3000"));
        QTest::mouseClick(child<QPushButton>(&w, "cmdBC"), Qt::LeftButton);
        QCOMPARE(fake.texts(), QStringList{"请填写单位名称！"});
        QCOMPARE(w.focusWidget(), box(0));
        typeInto(box(0), QStringLiteral("示范 中学\u00a0"));
        typeInto(box(1), QStringLiteral(" 李四"));
        pasteInto(box(2), QStringLiteral("0571\n8888"));
        QTest::mouseClick(child<QPushButton>(&w, "cmdBC"), Qt::LeftButton);
        QCOMPARE(fake.last().text, QStringLiteral("联系电话含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"));
        QCOMPARE(w.focusWidget(), box(2));
        QCOMPARE(countRows("select count(*) from 单位信息"), 0);
        box(2)->clear();
        typeInto(box(2), QStringLiteral("0571-8888 "));
        QTest::mouseClick(child<QPushButton>(&w, "cmdBC"), Qt::LeftButton);
        QCOMPARE(fake.last().text, QStringLiteral("单位信息已保存！ 下次登录时单位名称生效"));
        QCOMPARE(query("select 单位名称, 负责人, 联系电话, 移动电话 from 单位信息"), QStringList{"示范 中学|李四|0571-8888|"});
        QCOMPARE(box(0)->text(), QStringLiteral("示范 中学"));
    }
}

void SetupSchool::menuItemsOpenScreens() {
    TempSchool school(7);
    FakeUi fake;
    registerSetupScreens();
    MDIfrm main;
    const QList<std::pair<QString, QString>> screens = {
        {"munSet_sys_jieshu", "frmPkSet_sys_jieshu"}, {"munSet_nianji", "frmPkSet_nianji"},
        {"munSetXuke", "frmPkSetXuke"},               {"munSet_jsnopksj", "frmPkSet_js_nopksj"},
        {"munSet_gudingPk", "frmPkSet_gudingPk"},     {"munSet_danweixx", "frmPk_danweixx"},
        {"munSet_zuoxi", "frmPkSet_zuoxi"}};
    auto* drop = child<QToolButton>(&main, "Toolbar1_2")->menu();
    for (const auto& [item, form] : screens) {
        QAction* a = main.item(item);
        QVERIFY(a->isEnabled());
        // The tool bar drop-down offers the same item.
        QAction* copy = nullptr;
        for (QAction* c : drop->actions())
            if (c->text() == a->text()) copy = c;
        QVERIFY(copy && copy->isEnabled());
        QString opened;
        bool modal = false;
        bool keptOnEscape = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            opened = w->objectName();
            modal = w->isModal();
            // Esc does not close a set-up screen: its own buttons and the
            // close box do.
            QTest::keyClick(w, Qt::Key_Escape);
            keptOnEscape = w->isVisible();
            w->close();
        });
        copy->trigger();
        QCOMPARE(opened, form);
        QVERIFY(modal);
        QVERIFY(keptOnEscape);
    }
    QVERIFY(!fake.ended);
    fake.answer({Answer::Yes});
    main.close();
}

void SetupSchool::bellScheduleDefaults_data() {
    QTest::addColumn<int>("jnall");
    QTest::addColumn<QStringList>("times");
    // 08:00, 45 minutes, 10-minute breaks; the afternoon from 14:00.
    QTest::newRow("6 periods") << 6
                               << QStringList{"08:00-08:45", "08:55-09:40", "09:50-10:35", "10:45-11:30", "14:00-14:45",
                                              "14:55-15:40"};
    QTest::newRow("9 periods") << 9
                               << QStringList{"08:00-08:45", "08:55-09:40", "09:50-10:35", "10:45-11:30", "11:40-12:25",
                                              "14:00-14:45", "14:55-15:40", "15:50-16:35", "16:45-17:30"};
}

void SetupSchool::bellScheduleDefaults() {
    QFETCH(int, jnall);
    QFETCH(QStringList, times);
    TempSchool school(jnall);
    QStringList read;
    for (const belltimes::Period& p : belltimes::read(jnall)) read << belltimes::text(p);
    QCOMPARE(read, times);
    // A stored row that makes no sense keeps the default.
    db::exec("insert into tb_set_zuoxi (jc, kssj, jssj) values (1, '09:00', '08:00'), (2, 'x', '10:00')");
    QCOMPARE(belltimes::text(belltimes::read(jnall)[0]), times[0]);
    QCOMPARE(belltimes::text(belltimes::read(jnall)[1]), times[1]);
}

void SetupSchool::bellScheduleScreen() {
    TempSchool school(8);
    FakeUi fake;
    FrmPkSet_zuoxi w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), "作息时间设置");
    auto box = [&](const QString& name) { return child<QTimeEdit>(&w, name); };
    QCOMPARE(box("kssj1")->time(), QTime(8, 0));
    QCOMPARE(box("jssj5")->time(), QTime(12, 25));
    QCOMPARE(box("kssj6")->time(), QTime(14, 0));
    QVERIFY(!w.findChild<QTimeEdit*>("kssj9"));
    auto type = [&](const QString& name, const QString& hhmm) {
        QTimeEdit* t = box(name);
        t->setFocus();
        t->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(t, hhmm.left(2));
        t->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(t, hhmm.right(2));
        QCOMPARE(t->time().toString("HH:mm"), hhmm);
    };
    auto save = [&] { QTest::mouseClick(child<QPushButton>(&w, "cmd_save"), Qt::LeftButton); };
    type("jssj2", "08:50");
    save();
    QCOMPARE(fake.last().text, "第2节的下课时间必须晚于上课时间");
    QCOMPARE(QApplication::focusWidget(), box("jssj2"));
    type("jssj2", "09:40");
    type("kssj3", "09:30");
    save();
    QCOMPARE(fake.last().text, "第3节的上课时间早于上一节的下课时间");
    QCOMPARE(countRows("select count(*) from tb_set_zuoxi"), 0);
    type("kssj3", "09:50");
    type("kssj1", "07:50");
    save();
    QCOMPARE(fake.last().text, "作息时间已保存！");
    QCOMPARE(countRows("select count(*) from tb_set_zuoxi"), 8);
    QCOMPARE(belltimes::text(belltimes::read(8)[0]), "07:50-08:45");
    // The defaults come back into the boxes, and are kept once saved.
    QTest::mouseClick(child<QPushButton>(&w, "cmd_default"), Qt::LeftButton);
    QCOMPARE(box("kssj1")->time(), QTime(8, 0));
    QCOMPARE(belltimes::text(belltimes::read(8)[0]), "07:50-08:45");
    save();
    QCOMPARE(belltimes::read(8), belltimes::defaults(8));
}

QTEST_MAIN(SetupSchool)
#include "tst_setup_school.moc"
