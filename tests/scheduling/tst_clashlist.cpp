// 冲突检查 driven as a clerk does it: opened from the 排课 menu and its tool
// button, every breach of the school in the list with its kind and slot, the
// grade and kind filters with the counts, refresh, the export's cells, and a
// double-click that opens the workbench on the row's class, teacher and slot.
#include "db.h"
#include "frmpaike.h"
#include "frmpkclash.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "scheduleboard.h"
#include "slotgrid.h"
#include "testkit.h"
#include "uikit.h"
#include "xlsx.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using ui::Answer;

namespace {

// 高一 of two classes and 高二 of one. Planted: 张三 teaches 高一(1) and (2)
// both on 周二第3节; 高一(1)'s 数学 on 数学's blocked 周三第4节; 高二(1)'s 英语
// on 王五's blocked 周四第5节; 高一(1) 语文 and 高二(1) 英语 each one lesson
// short of their quota.
struct School : TempSchool {
    School() {
        grade(1, "高一", 2);
        grade(2, "高二", 1);
        subject("语文", 1);
        subject("数学", 2);
        subject("英语", 3);
        for (auto [xm, xk] : {std::pair{"张三", "语文"}, {"李四", "数学"}, {"王五", "英语"}}) teacher(xm, xk);
        for (int bj : {1, 2}) assign(1, bj, "语文", "张三");
        assign(1, 1, "数学", "李四");
        assign(2, 1, "英语", "王五");
        quota(1, 1, "语文", 2);
        quota(1, 2, "语文", 1);
        quota(1, 1, "数学", 1);
        quota(2, 1, "英语", 2);
        subjectBlocked("数学", 34);
        teacherBlocked("王五", 45);
        lesson(1, 1, "张三", "语文", 23);
        lesson(1, 2, "张三", "语文", 23);
        lesson(1, 1, "李四", "数学", 34);
        lesson(2, 1, "王五", "英语", 45);
    }
};

// The list's columns without the last one (说明): 类型|年级|班级|时间|教师|学科.
QStringList shortRows(QTreeWidget* list) {
    QStringList out;
    for (const QString& r : rows(list)) out << r.section(QLatin1Char('|'), 0, 5);
    out.sort();
    return out;
}

struct Screen {
    FrmPkClash w;
    Screen() {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <class T>
    T* get(const char* name) { return child<T>(&w, name); }
    QTreeWidget* list() { return get<QTreeWidget>("lvw_ct"); }
    QString counts() { return get<QLabel>("lbl_tj")->text(); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    void choose(const char* name, const QString& text) { chooseItem(get<QComboBox>(name), text); }
    QStringList kinds() {
        QStringList out;
        auto* box = get<QComboBox>("com_lx");
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
};

const QStringList kAll = {
    "学科禁排|高一|(1)|周三第4节|李四|数学",     "教师禁排|高二|(1)|周四第5节|王五|英语",
    "教师重课|高一|(1)、(2)|周二第3节|张三|语文",    "课时不符|高一|(1)|||语文",
    "课时不符|高二|(1)|||英语",
};

}  // namespace

class ClashListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerSchedulingScreens(); }
    void openedFromTheMenuAndTheToolBar();
    void listsEveryBreachWithFiltersAndCounts();
    void refreshShowsNewBreaches();
    void exportWritesTheRowsShown();
    void doubleClickOpensTheWorkbenchThere();
};

void ClashListTest::openedFromTheMenuAndTheToolBar() {
    School school;
    FakeUi fake;
    MDIfrm main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QAction* item = main.item("munPkClash");
    QCOMPARE(item->text(), QString("冲突检查"));
    QCOMPARE(main.menu("munPk")->actions().indexOf(item), 2);  // after 自动排课
    auto* button = child<QToolButton>(&main, "Toolbar1_clash");
    QCOMPARE(button->text(), QString("冲突检查"));
    QCOMPARE(button->toolTip(), QString("冲突检查"));
    // Beside 自动排课, after 排 课 (position 5); the numbered positions stay.
    const auto tools = main.findChild<QToolBar*>("Toolbar1")->actions();
    QCOMPARE(tools.indexOf(main.findChild<QAction*>("Toolbar1_clash_action")),
             tools.indexOf(main.findChild<QAction*>("Toolbar1_auto_action")) + 1);
    QCOMPARE(openedModally([&] { item->trigger(); }), QString("frmPkClash"));
    QCOMPARE(openedModally([&] { QTest::mouseClick(button, Qt::LeftButton); }), QString("frmPkClash"));
    fake.answer({Answer::Yes});
    main.close();
}

void ClashListTest::listsEveryBreachWithFiltersAndCounts() {
    School school;
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QString("冲突检查"));
    QCOMPARE(shortRows(s.list()), kAll);
    // Kind by kind, the clashes in a slot first.
    QStringList kinds;
    for (int i = 0; i < s.list()->topLevelItemCount(); ++i) kinds << s.list()->topLevelItem(i)->text(1);
    QCOMPARE(kinds, (QStringList{"教师重课", "教师禁排", "学科禁排", "课时不符", "课时不符"}));
    // The line says what each is.
    const int clash = rowOf(s.list(), "教师重课");
    QCOMPARE(s.list()->topLevelItem(clash)->text(7),
             QString("教师【张三】在 周二第3节 有 2 节课"));
    QCOMPARE(s.counts(), QString("全校共 5 处：教师重课 1 处，教师禁排 1 处，学科禁排 1 处，课时不符 2 处。"));
    QCOMPARE(s.kinds(), (QStringList{"所有类型（5）", "教师重课（1）", "教师禁排（1）", "学科禁排（1）", "课时不符（2）"}));
    // A grade narrows the list and its counts; the kinds stay those of the school.
    s.choose("com_find_nj", "2 . 高二");
    QCOMPARE(shortRows(s.list()), (QStringList{kAll[1], kAll[4]}));
    QCOMPARE(s.counts(), QString("高二共 2 处：教师禁排 1 处，课时不符 1 处。"));
    // And a kind within it.
    s.choose("com_lx", "课时不符（2）");
    QCOMPARE(shortRows(s.list()), QStringList{kAll[4]});
    s.choose("com_find_nj", "所有年级");
    QCOMPARE(shortRows(s.list()), (QStringList{kAll[3], kAll[4]}));
    QCOMPARE(s.counts(), QString("全校共 2 处：课时不符 2 处。"));
    // A kind the grade does not have: an empty list, nothing to export.
    s.choose("com_lx", "教师重课（1）");
    s.choose("com_find_nj", "2 . 高二");
    QCOMPARE(s.list()->topLevelItemCount(), 0);
    QCOMPARE(s.counts(), QString("高二没有违反硬规则的地方。"));
    QVERIFY(!s.get<QPushButton>("cmd_export")->isEnabled());
    QVERIFY(fake.shown.isEmpty());
}

void ClashListTest::refreshShowsNewBreaches() {
    School school;
    FakeUi fake;
    Screen s;
    s.choose("com_lx", "教师重课（1）");
    // Meanwhile 张三 gets a second class on 周五第1节 too.
    school.lesson(1, 1, "张三", "语文", 51);
    school.lesson(1, 2, "张三", "语文", 51);
    QCOMPARE(s.list()->topLevelItemCount(), 1);
    s.click("cmd_refresh");
    QCOMPARE(shortRows(s.list()), (QStringList{"教师重课|高一|(1)、(2)|周二第3节|张三|语文", "教师重课|高一|(1)、(2)|周五第1节|张三|语文"}));
    // The kind chosen stays, its count anew.
    QCOMPARE(s.get<QComboBox>("com_lx")->currentText(), QString("教师重课（2）"));
    // Both lessons taken away: the kind is gone and the whole school shows.
    db::exec("delete from tbkebiao where jc in (23, 51)");
    s.click("cmd_refresh");
    QCOMPARE(s.get<QComboBox>("com_lx")->currentIndex(), 0);
    QCOMPARE(rowOf(s.list(), "教师重课"), -1);
    QVERIFY(fake.shown.isEmpty());
}

void ClashListTest::exportWritesTheRowsShown() {
    School school;
    school.shipTemplates();
    FakeUi fake;
    Screen s;
    s.choose("com_find_nj", "2 . 高二");
    s.click("cmd_export");
    QCOMPARE(fake.opened.size(), 1);
    QVERIFY(fake.opened[0].contains("冲突检查_高二"));
    QString why;
    const auto book = xlsx::read(fake.opened[0], &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& sheet = book->sheets.first();
    QCOMPARE(sheet.cell(1, 1).text(),
             QString("冲突检查（高二）　2 处　") + QDate::currentDate().toString("yyyy-MM-dd"));
    QStringList heads;
    for (int c = 1; c <= 7; ++c) heads << sheet.cell(2, c).text();
    QCOMPARE(heads, (QStringList{"类型", "年级", "班级", "时间", "教师", "学科", "说明"}));
    // Every row as the list shows it, and nothing after.
    for (int r = 0; r < 2; ++r) {
        QStringList cells, shown;
        for (int c = 1; c <= 7; ++c) {
            cells << sheet.cell(r + 3, c).text();
            shown << s.list()->topLevelItem(r)->text(c);
        }
        QCOMPARE(cells, shown);
    }
    QVERIFY(sheet.cell(5, 1).text().isEmpty());
    QVERIFY(sheet.cell(3, 7).text().contains("王五"));
    QVERIFY(fake.shown.isEmpty());
}

void ClashListTest::doubleClickOpensTheWorkbenchThere() {
    School school;
    FakeUi fake;
    Screen s;
    const int row = rowOf(s.list(), "学科禁排");
    QVERIFY(row >= 0);
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FrmPaike*>(QApplication::activeModalWidget());
        if (!w) return;
        const auto& sel = w->selection();
        seen = QStringList{sel.njmc, sel.bj, sel.xm, sel.xk, QString::number(w->board().cmdbjkb->current())}.join('|');
        // Taken away there with a right-click, as 排课 does.
        QTest::mouseClick(w->board().cmdbjkb->widget(34), Qt::RightButton);
        w->close();
    });
    clickRow(s.list(), row, true);
    QCOMPARE(seen, QString("高一|1|李四|数学|34"));
    // The list is read again when the workbench closes: the blocked slot is
    // free, and 数学 now lacks its lesson.
    QCOMPARE(shortRows(s.list()), (QStringList{kAll[1], kAll[2], "课时不符|高一|(1)|||数学", kAll[3], kAll[4]}));
    // A quota names no teacher: the workbench chooses the subject's.
    seen.clear();
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<FrmPaike*>(QApplication::activeModalWidget())) {
            seen = QStringList{w->selection().njmc, w->selection().bj, w->selection().xm, w->selection().xk}.join('|');
            w->close();
        }
    });
    s.choose("com_find_nj", "2 . 高二");
    clickRow(s.list(), rowOf(s.list(), "课时不符"), true);
    QCOMPARE(seen, QString("高二|1|王五|英语"));
    QVERIFY(fake.shown.isEmpty());
}

QTEST_MAIN(ClashListTest)
#include "tst_clashlist.moc"
