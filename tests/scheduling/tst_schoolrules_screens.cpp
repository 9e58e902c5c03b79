// The set-up screens of the school's own scheduling rules, driven by clicks
// and keys: double periods (连堂课设置), combined classes (合班设置), rooms
// (场地设置), teachers' daily maxima and subject meetings (教师课时与教研活动设置);
// their menu items, and what each stores or refuses.
#include "appcontext.h"
#include "combined.h"
#include "db.h"
#include "frmpkchangdi.h"
#include "frmpkheban.h"
#include "frmpkjiaoshi.h"
#include "frmpkliantang.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "schoolrules.h"
#include "testkit.h"
#include "uikit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using ui::Answer;
namespace combined = scheduling::combined;
namespace rules = scheduling::rules;

namespace {

// 高一 of three classes: 语文 5 (张三 in 1 and 2, 赵六 in 3), 体育 2 (王五 in all),
// 信息技术 1 (李四 in all, 2 in class 3).
struct School : TempSchool {
    School() : TempSchool(8) {
        grade(1, "高一", 3);
        subject("语文", 1);
        subject("体育", 2);
        subject("信息技术", 3);
        teacher("张三", "语文");
        teacher("赵六", "语文");
        teacher("王五", "体育");
        teacher("李四", "信息技术");
        for (int bj = 1; bj <= 3; ++bj) {
            assign(1, bj, "语文", bj < 3 ? "张三" : "赵六");
            assign(1, bj, "体育", "王五");
            assign(1, bj, "信息技术", "李四");
            quota(1, bj, "语文", 5);
            quota(1, bj, "体育", 2);
            quota(1, bj, "信息技术", bj == 3 ? 2 : 1);
        }
    }
};

template <class W>
struct Screen {
    W w;
    Screen() {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <class T>
    T* get(const char* name) { return child<T>(&w, name); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    void choose(const char* name, const QString& text) { chooseItem(get<QComboBox>(name), text); }
    void type(QSpinBox* box, int value) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QCOMPARE(box->value(), value);
    }
};

// Chinese typed through the input method, as the clerk types it.
void typeChinese(QLineEdit* box, const QString& text) {
    box->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(box, &e);
}

// Ticks the row of a check list that starts with text (Space on the current row).
void tick(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text)) {
            list->setFocus();
            list->setCurrentRow(i);
            QTest::keyClick(list, Qt::Key_Space);
            return;
        }
    QFAIL(qPrintable("no row " + text));
}

}  // namespace

class SchoolRulesScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerSchedulingScreens(); }
    void menuItemsOpenTheScreens();
    void doublePeriods();
    void combinedClasses();
    void rooms();
    void teachersAndMeetings();
};

void SchoolRulesScreensTest::menuItemsOpenTheScreens() {
    School school;
    FakeUi fake;
    {
        MDIfrm main;
        const QStringList items = {"munPkLiantang", "munPkHeban", "munPkChangdi", "munPkJiaoshi"};
        const QStringList captions = {"连堂课设置", "合班设置", "场地设置", "教师课时与教研活动设置"};
        const QStringList forms = {"frmPkLiantang", "frmPkHeban", "frmPkChangdi", "frmPkJiaoshi"};
        for (int i = 0; i < items.size(); ++i) {
            QAction* item = main.item(items[i]);
            QCOMPARE(item->text(), captions[i]);
            QCOMPARE(main.menu("munPk")->actions().indexOf(item), 3 + i);  // after 自动排课 and 冲突检查
            QCOMPARE(openedModally([&] { item->trigger(); }), forms[i]);
        }
        fake.answer({Answer::Yes});
        main.close();
    }
    // A read-only user sees none of them.
    app::g().gQx = app::kRoleReadOnly;
    MDIfrm main;
    for (const char* name : {"munPkLiantang", "munPkHeban", "munPkChangdi", "munPkJiaoshi"}) {
        QVERIFY(!main.item(name)->isEnabled());
        QVERIFY(!main.menu("munPk")->menuAction()->isVisible());
    }
    fake.answer({Answer::Yes});
    main.close();
}

void SchoolRulesScreensTest::doublePeriods() {
    School school;
    FakeUi fake;
    Screen<FrmPkLiantang> s;
    auto* table = s.get<QTableWidget>("tbl_liantang");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), 3);
    // 信息技术 once a week cannot have a double: refused, naming the classes.
    auto typeCell = [&](int row, int column, const QString& text) {
        table->setFocus();
        table->setCurrentCell(row, column);
        QTest::keyClicks(table, text);  // typing opens the cell's box
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();  // the table takes the box's text after the key
    };
    typeCell(0, 2, "1");
    QCOMPARE(table->item(0, 2)->text(), QString("1"));
    s.click("cmd_save");
    QCOMPARE(fake.last().text, QString("连堂课要占两节应排课时，以下班级的课时不够：\r\n\r\n"
                                       "高一（1）班信息技术每周 1 节，排不下 1 次连堂\r\n"
                                       "高一（2）班信息技术每周 1 节，排不下 1 次连堂"));
    QCOMPARE(rules::doubles(), QList<rules::Double>());
    // 语文 once for the grade, class 3 also 信息技术 once, class 2 no 语文 double; the big break after period 2.
    typeCell(0, 2, "0");
    typeCell(0, 0, "1");
    s.choose("com_find_nj", "1 . 高一");
    s.choose("com_find_bj", "高一（3）班");
    s.choose("com_xk", "信息技术");
    s.type(s.get<QSpinBox>("txt_ts"), 1);
    s.click("cmd_bj_set");
    s.choose("com_find_bj", "高一（2）班");
    s.choose("com_xk", "语文");
    s.type(s.get<QSpinBox>("txt_ts"), 0);
    s.click("cmd_bj_set");
    QTest::mouseClick(s.get<QCheckBox>("chk_kj_2"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(!s.get<QCheckBox>("chk_kj_5")->isEnabled());  // noon: always
    fake.clear();
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    QCOMPARE(rules::doubles(), (QList<rules::Double>{{1, 0, "语文", 1}, {1, 2, "语文", 0}, {1, 3, "信息技术", 1}}));
    QCOMPARE(rules::doublesOf(rules::doubles(), 1, 2, "语文"), 0);
    QCOMPARE(rules::options().borders, 1 << 1);
    // Shown again as stored; a change not saved is asked about on closing.
    Screen<FrmPkLiantang> again;
    QCOMPARE(again.get<QTableWidget>("tbl_liantang")->item(0, 0)->text(), QString("1"));
    QCOMPARE(again.get<QTreeWidget>("lvw_bj")->topLevelItemCount(), 2);
    QVERIFY(again.get<QCheckBox>("chk_kj_2")->isChecked());
    fake.clear();
    QVERIFY(again.w.close());
    QVERIFY(fake.shown.isEmpty());
    QTest::mouseClick(s.get<QCheckBox>("chk_kj_3"), Qt::LeftButton, {}, QPoint(8, 8));
    fake.answer({Answer::No});
    QVERIFY(!s.w.close());
    QCOMPARE(fake.last().text, QString("连堂课设置已修改，但还没有保存。\r\n\r\n确认要不保存而关闭窗口吗？"));
}

void SchoolRulesScreensTest::combinedClasses() {
    School school;
    FakeUi fake;
    Screen<FrmPkHeban> s;
    s.choose("com_find_nj", "1 . 高一");
    s.choose("com_xk", "信息技术");
    s.choose("com_js", "李四");
    auto* classes = s.get<QListWidget>("lst_bj");
    QCOMPARE(classes->count(), 3);
    QCOMPARE(classes->item(2)->text(), QString("高一（3）班　每周 2 节"));
    // Unequal quotas are refused, naming the classes.
    tick(classes, "高一（1）班");
    tick(classes, "高一（3）班");
    s.click("cmd_save");
    QCOMPARE(fake.last().text, QString("高一（1）、（3） 班的信息技术每周应排课时不同（（1）班 1 节，（3）班 2 节），合班的各班课时要相同。"));
    QCOMPARE(combined::all(), QList<combined::Group>());
    // 体育 of all three classes together.
    s.choose("com_xk", "体育");
    s.choose("com_js", "王五");
    for (const char* c : {"高一（1）班", "高一（2）班", "高一（3）班"}) tick(classes, c);
    fake.clear();
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    QCOMPARE(combined::all(), (QList<combined::Group>{{1, 1, "高一", "体育", {1, 2, 3}, "王五"}}));
    auto* list = s.get<QTreeWidget>("lvw_heban");
    QCOMPARE(rows(list), QStringList{"高一|体育|王五|（1）、（2）、（3） 班|2"});
    // Changed to two classes through the list.
    clickRow(list, 0);
    QCOMPARE(s.get<QPushButton>("cmd_save")->text(), QString("保存修改"));
    tick(classes, "高一（3）班");
    fake.clear();
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    QCOMPARE(combined::all().value(0).classes, (QList<int>{1, 2}));
    // The monthly count: once a slot unless each class is chosen.
    QVERIFY(s.get<QRadioButton>("rad_ks_1")->isChecked());
    QTest::mouseClick(s.get<QRadioButton>("rad_ks_2"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(rules::options().countEachClass);
    // Deleted after a question.
    clickRow(list, 0);
    fake.clear();
    fake.answer({Answer::Yes});
    s.click("cmd_del");
    QCOMPARE(fake.texts(), QStringList{"确认要删除这个合班吗？\r\n\r\n（已排的课不变，以后各班分别排。）"});
    QCOMPARE(combined::all(), QList<combined::Group>());
    QCOMPARE(list->topLevelItemCount(), 0);
}

void SchoolRulesScreensTest::rooms() {
    School school;
    FakeUi fake;
    Screen<FrmPkChangdi> s;
    auto* name = s.get<QLineEdit>("txt_mc");
    // Nothing to teach there yet.
    typeChinese(name, "微机室");
    s.click("cmd_save");
    QCOMPARE(fake.last().text, QString("请选择在该场地上课的学科！"));
    s.choose("com_xk", "信息技术");
    s.click("cmd_add_xk");
    fake.clear();
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    QCOMPARE(rules::rooms().value(0).uses, (QList<rules::RoomUse>{{"信息技术", 0}}));
    QCOMPARE(rows(s.get<QTreeWidget>("lvw_changdi")), QStringList{"微机室|1 个班|信息技术"});
    // A second room for the same subject of 高一 is refused; 体育 of 高一 on the field of four.
    typeChinese(name, "操场");
    s.type(s.get<QSpinBox>("txt_rl"), 4);
    s.choose("com_xk", "信息技术");
    s.choose("com_find_nj", "1 . 高一");
    s.click("cmd_add_xk");
    s.click("cmd_save");
    QCOMPARE(fake.last().text, QString("信息技术 高一已在场地“微机室”上课，一门学科只能用一个场地。"));
    auto* uses = s.get<QTreeWidget>("lvw_xk");
    uses->setCurrentItem(uses->topLevelItem(0));
    s.click("cmd_del_xk");
    s.choose("com_xk", "体育");
    s.click("cmd_add_xk");
    QCOMPARE(uses->topLevelItemCount(), 1);
    QCOMPARE(uses->topLevelItem(0)->text(0) + "|" + uses->topLevelItem(0)->text(1), QString("体育|高一"));
    fake.clear();
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    const rules::Room field = rules::rooms().value(1);
    QCOMPARE(field.name, QString("操场"));
    QCOMPARE(field.capacity, 4);
    QCOMPARE(field.uses, (QList<rules::RoomUse>{{"体育", 1}}));
}

void SchoolRulesScreensTest::teachersAndMeetings() {
    School school;
    FakeUi fake;
    Screen<FrmPkJiaoshi> s;
    // Every teacher at most five a day.
    s.type(s.get<QSpinBox>("txt_all"), 5);
    s.click("cmd_all_save");
    QCOMPARE(fake.last().text, QString("保存成功！全校教师每天最多上 5 节课。"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);  // a success, no warning
    QCOMPARE(rules::options().teacherMax, 5);
    // 张三 and 赵六 (the 语文 teachers) at most three.
    s.choose("com_xk", "语文");
    auto* list = s.get<QTreeWidget>("lvw_js");
    QCOMPARE(list->topLevelItemCount(), 2);
    list->setFocus();
    list->selectAll();
    s.type(s.get<QSpinBox>("txt_js"), 3);
    s.click("cmd_js_set");
    QCOMPARE(rules::teacherMaxima(), (QHash<QString, int>{{"张三", 3}, {"赵六", 3}}));
    QCOMPARE(list->topLevelItem(0)->text(3), QString("3 节"));
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    s.click("cmd_js_clear");
    QCOMPARE(rules::teacherMaxima().size(), 1);
    QCOMPARE(list->topLevelItem(0)->text(3), QString("（同全校）"));
    // 语文's meeting on Tuesday afternoon: both of its teachers.
    s.choose("com_jy_xk", "语文");
    s.choose("com_jy_sj", "周二下午");
    s.click("cmd_jy_add");
    QCOMPARE(rules::meetings(), (QList<rules::Meeting>{{"语文", 22}}));
    auto* meetings = s.get<QTreeWidget>("lvw_jy");
    QCOMPARE(meetings->topLevelItem(0)->text(2), QString("2 位"));
    meetings->setCurrentItem(meetings->topLevelItem(0));
    s.click("cmd_jy_del");
    QCOMPARE(rules::meetings(), QList<rules::Meeting>());
}

QTEST_MAIN(SchoolRulesScreensTest)
#include "tst_schoolrules_screens.moc"
