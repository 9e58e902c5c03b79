// Login window, main window and the shared widgets.
#include "appcontext.h"
#include "db.h"
#include "frmlogin.h"
#include "grade.h"
#include "inputs.h"
#include "mdifrm.h"
#include "notice.h"
#include "password.h"
#include "prompt.h"
#include "qtfacade.h"
#include "version.h"
#include "reportlist.h"
#include "screens.h"
#include "settings.h"
#include "slotgrid.h"
#include "testkit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QtTest>

// Qt Test suite that drives the login dialog, the main window, the slot grid, the grade and
// report-list helpers and the real message boxes, checking what the user sees and what lands in
// the global context app::g(). Most tests first create a TempSchool and a FakeUi. The fake records
// every message shown (text, title, icon, buttons), hands out answers queued with answer(), and
// notes in ended whether the program was told to end. Closing an MDIfrm asks to confirm the exit,
// so those tests queue a Yes before close(). The last two tests install the real Qt facades
// instead and clear their hooks again at the end.
class CoreUi : public QObject {
    Q_OBJECT
private slots:
    void loginWindowOffersDefaultAccount();
    void loginWindowWithoutDefaultAccount();
    void loginRefusalsShownInOrder();
    void enterLogsInOnce();
    void wrongPasswordsMakeTheLoginWait();
    void loginFadesIn();
    void mainWindowForAdministrator();
    void mainWindowForReadOnlyUser();
    void exitAsksEveryWay();
    void dropDownButtonExplains();
    void toolBarHiddenFromItsOwnMenu();
    void registeredScreenIsEnabledAndOpens();
    // Data function for slotGridFollowsPeriods: QtTest runs that test once per row, with the
    // period count and the last period before the midday bar.
    void slotGridFollowsPeriods_data();
    void slotGridFollowsPeriods();
    void slotGridReportsPresses();
    void gradeItems();
    void listActsOnKeyUp();
    void messageDuringBusyWorkShowsTheArrow();
    void messageWithAListCanBeCopied();
};

// With the admin account still on the default password, the window is expected to prefill both
// boxes, explain them in tooltips, and fall back to a placeholder unit name in the title and in
// gDwmc.
void CoreUi::loginWindowOffersDefaultAccount() {
    TempSchool school;
    FakeUi fake;
    FrmLogin w;
    auto* user = w.findChild<QLineEdit*>("Text1");
    auto* pass = w.findChild<QLineEdit*>("txtPass");
    // The hint needs a password check, so it comes after the window shows.
    QVERIFY(!w.hintDecided());
    w.show();
    // QTRY_VERIFY keeps processing events until the condition holds or its default timeout runs
    // out, so the check that decides the hint gets to run.
    QTRY_VERIFY(w.hintDecided());
    QCOMPARE(user->text(), QString("admin"));
    QCOMPARE(pass->text(), settings::defaultPassword());
    QVERIFY(user->toolTip().contains("admin"));
    QVERIFY(pass->toolTip().contains(settings::defaultPassword()));
    QCOMPARE(user->font().pointSize(), 13);
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // The test expects one '*' per character, so the masked text is exactly as long as the default
    // password.
    QCOMPARE(pass->displayText(), QString("*").repeated(settings::defaultPassword().size()));
    QCOMPARE(w.windowTitle(), QString("单位信息未知 - 松石智能排课软件登录"));
    // Building the login window also stores the unit name globally; MDIfrm later shows gDwmc in
    // its title and status bar.
    QCOMPARE(app::g().gDwmc, QString("单位信息未知"));
    // Editing either box drops the hint.
    QTest::keyClick(user, Qt::Key_X);
    QVERIFY(user->toolTip().isEmpty());
    QCOMPARE(pass->toolTip(), QString("输好密码后，按回车即可快速登录"));
}

// Once the admin password no longer matches the default, both boxes must stay empty; the loop
// checks this for two unit names.
void CoreUi::loginWindowWithoutDefaultAccount() {
    TempSchool school;
    FakeUi fake;
    // db::exec binds the listed values to the ? placeholders in order.
    db::exec("update admin_User set pwd=?", {password::hash("changed")});
    for (const char* unit : {"示范市实验中学", "第一中学"}) {
        // Each pass leaves exactly one unit row, and a fresh window rereads it.
        db::exec("delete from 单位信息");
        db::exec("insert into 单位信息 (单位名称) values (?)", {QString::fromUtf8(unit)});
        FrmLogin w;
        // The window is never shown here, yet the hint is still expected to be decided once events
        // are processed.
        QTRY_VERIFY(w.hintDecided());
        QVERIFY(w.findChild<QLineEdit*>("Text1")->text().isEmpty());
        QVERIFY(w.findChild<QLineEdit*>("txtPass")->text().isEmpty());
        QCOMPARE(w.findChild<QLineEdit*>("txtPass")->toolTip(), QString("输好密码后，按回车即可快速登录"));
        QCOMPARE(app::g().gDwmc, QString::fromUtf8(unit));
        // For the unit 示范市实验中学 the title is expected without the unit prefix; any other unit is
        // prefixed with " - ".
        QCOMPARE(w.windowTitle(), QString::fromUtf8(unit) == "示范市实验中学"
                                      ? QString("松石智能排课软件登录")
                                      : QString("第一中学 - 松石智能排课软件登录"));
    }
}

// Every refusal must show exactly one warning, for the first rule that fails: a missing user comes
// before a missing password, so "" with "x" still complains about the user.
void CoreUi::loginRefusalsShownInOrder() {
    TempSchool school;
    FakeUi fake;
    db::insert("admin_User", {{"login", "viewer"}, {"pwd", password::hash("viewp")}, {"xm", "查看员"}, {"qx", "只读用户"}});
    FrmLogin w;
    w.show();
    auto* user = w.findChild<QLineEdit*>("Text1");
    auto* pass = w.findChild<QLineEdit*>("txtPass");
    // Pairs typed input with the expected message and the box that should get focus; nullptr means
    // focus is not checked.
    struct Case {
        QString user;
        QString pass;
        QString text;
        QLineEdit* focus;
    };
    const Case cases[] = {
        {"", "", "请输入登录用户！", user},
        {"", "x", "请输入登录用户！", user},
        {"  \u3000", "x", "请输入登录用户！", user},
        {"viewer", "", "请输入密码！", pass},
        {QString(65, 'v'), "x", "用户名不能超过 64 个字符！", user},
        {"viewer", QString(65, 'p'), "密码不能超过 64 个字符！", pass},
        {"nobody", "x", "用户名不存在！", nullptr},
        {"viewer", "wrong", "密码错误！", pass},
    };
    for (const Case& c : cases) {
        fake.clear();
        user->setText(c.user);
        pass->setText(c.pass);
        w.findChild<QPushButton*>("Image1")->click();
        // Exactly one message per click proves the checks stop at the first failure.
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.last().text, c.text);
        QCOMPARE(fake.last().title, QString("错误提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
        // Also passes when the application has no focus widget at all, so the check does not
        // depend on the window being active.
        if (c.focus) QVERIFY(c.focus->hasFocus() || !QApplication::focusWidget());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    fake.clear();
    // Surrounding spaces and upper case are still expected to log in as viewer.
    user->setText(" VIEWER ");
    pass->setText("viewp");
    QTest::keyClick(pass, Qt::Key_Return);  // Enter logs in
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // gLogin holds the stored name viewer, not the typed " VIEWER ", and the role text 只读用户 maps
    // to kRoleReadOnly.
    QCOMPARE(app::g().gLogin, QString("viewer"));
    QCOMPARE(app::g().gXm, QString("查看员"));
    QCOMPARE(app::g().gQx, app::kRoleReadOnly);
}

namespace {

// The login window shown, its default-account hint decided.
struct ShownLogin {
    // Members are initialised in declaration order, so the window exists before the spy and the
    // box lookups use it.
    FrmLogin w;
    QSignalSpy accepted{&w, &QDialog::accepted};
    QLineEdit* user = w.findChild<QLineEdit*>("Text1");
    QLineEdit* pass = w.findChild<QLineEdit*>("txtPass");
    ShownLogin() {
        w.show();
        // Waits until the window is really on screen before waiting for the hint.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.hintDecided());
    }
};

}  // namespace

void CoreUi::enterLogsInOnce() {
    TempSchool school;
    FakeUi fake;
    ShownLogin login;
    // Names the four members of ShownLogin in declaration order.
    auto& [w, accepted, user, pass] = login;
    // The hint left the default password in the box, so it is emptied before typing.
    pass->clear();
    QTest::keyClicks(pass, "wrong");
    QTest::keyClick(pass, Qt::Key_Return);
    QCOMPARE(fake.texts(), QStringList{"密码错误！"});
    // A refused login must not leave an override cursor behind.
    QVERIFY(!QApplication::overrideCursor());
    fake.clear();
    pass->clear();
    QTest::keyClicks(pass, settings::defaultPassword());
    QCOMPARE(pass->displayText(), QString("*").repeated(settings::defaultPassword().size()));
    // Watch the cursor while the password is checked (the window's events go on meanwhile).
    QList<Qt::CursorShape> seen;
    // The 1 ms timer samples the cursor each time events are processed; if no wait cursor is seen
    // while the login is checked, the test fails.
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, [&] {
        seen << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    watch.start();
    // Key_Enter on the user box, unlike Return on the password box above, must also log in.
    QTest::keyClick(user, Qt::Key_Enter);
    watch.stop();
    QVERIFY(fake.shown.isEmpty());
    // The spy counts exactly one accepted signal, so a single key press logs in once.
    QCOMPARE(accepted.count(), 1);
    QVERIFY(seen.contains(Qt::WaitCursor));
    // The wait cursor is removed after a successful login as well.
    QVERIFY(!QApplication::overrideCursor());
}

// After three wrong passwords the window counts the wait down, the login
// button is off and Enter does nothing; other login names are not held up.
void CoreUi::wrongPasswordsMakeTheLoginWait() {
    TempSchool school;
    FakeUi fake;
    db::insert("admin_User", {{"login", "viewer"}, {"pwd", password::hash("viewp")}, {"xm", "查看员"}, {"qx", "只读用户"}});
    ShownLogin login;
    auto& [w, accepted, user, pass] = login;
    auto* button = w.findChild<QPushButton*>("Image1");
    auto* wait = w.findChild<QLabel*>("lbl_wait");
    // Clears and types through real key events, as a user would, instead of setting the text.
    auto retype = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    };
    // The user box still holds the prefilled admin, so all three wrong guesses count against
    // admin.
    for (const char* guess : {"guess1", "guess2", "guess3"}) {
        retype(pass, guess);
        QTest::keyClick(pass, Qt::Key_Return);
    }
    QCOMPARE(fake.texts(), QStringList(3, "密码错误！"));
    // The test expects the wait label to show the failure count and the seconds left, and the
    // login button to be disabled.
    QCOMPARE(wait->text(), QString("密码已连续输错 3 次，请 1 秒后再登录"));
    QVERIFY(wait->isVisible());
    QVERIFY(!button->isEnabled());
    // Even the right password waits: no check, no message.
    fake.clear();
    retype(pass, settings::defaultPassword());
    QTest::keyClick(pass, Qt::Key_Return);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(accepted.count(), 0);
    // Another name is not held up; back to the first, the countdown is there again.
    retype(user, "viewer");
    QVERIFY(button->isEnabled());
    QVERIFY(wait->text().isEmpty());
    retype(user, "admin");
    QVERIFY(!button->isEnabled());
    // The second passes (here: as if it had), the count goes on by itself.
    db::exec("update tb_login_fail set zhsj = zhsj - 1000");
    // No further input is given, so the window must notice on its own that the wait is over.
    QTRY_VERIFY(button->isEnabled());
    QVERIFY(wait->text().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(accepted.count(), 1);
    // After a successful login no failure rows remain in tb_login_fail.
    QCOMPARE(countRows("select count(*) from tb_login_fail"), 0);
}

void CoreUi::loginFadesIn() {
    TempSchool school;
    FakeUi fake;
    FrmLogin w;
    // Timer1 runs every 20 ms while the window fades in; it must stop by itself within 5 s with
    // the opacity step at 255.
    auto* timer = w.findChild<QTimer*>("Timer1");
    QCOMPARE(timer->interval(), 20);
    QVERIFY(timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    QCOMPARE(w.opacityStep(), 255);
}

// A main window built with gDwmc and gXm set is expected to show the full menu bar, the shortcuts,
// the tool bar and the status bar.
void CoreUi::mainWindowForAdministrator() {
    TempSchool school;
    FakeUi fake;
    app::g().gDwmc = "第一中学";
    app::g().gXm = "系统管理员";
    MDIfrm w;
    // PAIKE_VERSION is a string literal joined at compile time; the double space after the dash
    // and the trailing space are part of the expected title.
    QCOMPARE(w.windowTitle(), QString("第一中学 -  松石智能排课软件V" PAIKE_VERSION " "));  // project(VERSION ...)
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible()) menus << a->text();
    QCOMPARE(menus, (QStringList{"系统设置(&S)", "数据导入(&I)", "排课(&F)", "调代课(&T)", "选课走班(&Z)", "查看与管理(&V)",
                                 "月课时计算(&C)", "课表打印(&P)", "用户管理(&U)", "数据库管理(&D)", "帮助(&H)",
                                 "退出(&X)"}));
    const QList<QPair<QString, QString>> shortcuts = {
        {"munSet_initialize", "Ctrl+I"}, {"munSet_nianji", "Ctrl+N"},  {"munSetjsmd", "Ctrl+B"},
        {"munSetXuke", "Ctrl+V"},        {"munPaike", "Ctrl+K"},       {"munSet_kebiaoqianyi", "F4"},
        {"munPkkbview", "Ctrl+F"},       {"munSetbjkebiaolist", "Ctrl+G"}, {"munSetbjjslist", "Ctrl+H"},
        {"munnjjs_view", "Ctrl+J"},      {"munSetbjxkkeshiView", "Ctrl+E"}, {"munSetbjxkkeshilist", "Ctrl+R"},
        {"munSetks_count", "Ctrl+T"},    {"munSetks_view", "Ctrl+Y"},  {"munPrint_kebiaobj", "Ctrl+O"},
        {"munPrint_kebiaojs", "Ctrl+P"}, {"munDLYHGL", "Ctrl+U"},      {"munMMXG", "Ctrl+M"},
        {"munSJBF", "Ctrl+D"},           {"munSJHY", "Ctrl+Z"},        {"munXTBZ", "F1"},
        {"munGY", "F3"},                 {"munExitSoft", "Ctrl+X"},
    };
    for (const auto& [name, key] : shortcuts) {
        // QVERIFY2 prints the item name when the lookup fails.
        QVERIFY2(w.item(name), qPrintable(name));
        QCOMPARE(w.item(name)->shortcut(), QKeySequence(key));
        QVERIFY(w.item(name)->isVisible());
    }
    QCOMPARE(w.menu("munSys")->actions().size(), 10);
    QCOMPARE(w.menu("munView")->actions().size(), 6);
    // Unbuilt screens are shown but disabled.
    QVERIFY(!w.item("munGY")->isEnabled());
    QVERIFY(w.item("munExitSoft")->isEnabled());
    // The file's upkeep, or the server's; a restore works on both.
    for (const char* item : {"munSJyasuo", "munSJServer"})
        QVERIFY2(w.item(item)->isVisible() != db::onServer(), item);
    QVERIFY(w.item("munSJHY")->isVisible());
    QVERIFY(w.item("munSJLocal")->isVisible() == db::onServer());
    // Tool bar: buttons at their positions, separators between the groups.
    const QMap<int, QString> captions = {{2, "系统设置"}, {3, "数据导入"}, {5, "排 课"}, {6, "课表微调"},
                                         {7, "课表迁移"}, {9, "课表查询"}, {10, "课表汇总"}, {12, "班级教师"},
                                         {13, "教师简表"}, {15, "已排课时"}, {16, "应排课时"}, {18, "课时统计"},
                                         {19, "课时查看"}, {21, "班课表打印"}, {22, "课表打印"}, {24, "退出"}};
    // Their tooltips tell the menu item and its shortcut.
    const QMap<int, QString> tips = {
        {2, "系统设置 (Alt+S)"}, {3, "数据导入 (Alt+I)"}, {5, "排课 (Ctrl+K)"}, {6, "班级任课教师微调"},
        {7, "年级课表迁移 (F4)"}, {9, "课表查询 (Ctrl+F)"}, {10, "各班课表汇总 (Ctrl+G)"},
        {12, "各班任课教师名单查看与管理 (Ctrl+H)"}, {13, "年级教师简表 (Ctrl+J)"}, {15, "各班实际已排课时检索 (Ctrl+E)"},
        {16, "各班学科应排课时查看与管理 (Ctrl+R)"}, {18, "月课时统计 (Ctrl+T)"}, {19, "月课时查看 (Ctrl+Y)"},
        {21, "班级课表打印 (Ctrl+O)"}, {22, "教师课表打印 (Ctrl+P)"}, {24, "退出软件 (Ctrl+X)"}};
    // Positions without a caption (1, 4, 8, 11, 14, 17, 20, 23) must be separators; each button is
    // found by the name Toolbar1_<pos>.
    for (int pos = 1; pos <= 24; ++pos) {
        QAction* a = w.toolButton(pos);
        QVERIFY(a);
        QVERIFY(a->isVisible());
        if (captions.contains(pos)) {
            auto* b = w.findChild<QToolButton*>(QString("Toolbar1_%1").arg(pos));
            QCOMPARE(b->text(), captions[pos]);
            QCOMPARE(b->toolTip(), tips[pos]);
        } else {
            QVERIFY(a->isSeparator());
        }
    }
    // Status bar panels.
    QCOMPARE(w.findChild<QLabel*>("StatusBar1_1")->text(), QString("使用权归：第一中学"));
    QCOMPARE(w.findChild<QLabel*>("StatusBar1_2")->text(), QString("操作员： 系统管理员"));
    // The status-bar clock must read year-month-day hour:minute:second, with month and day never
    // zero-padded and a one- or two-digit hour.
    QVERIFY(QRegularExpression("^\\d{4}-[1-9]\\d?-[1-9]\\d? \\d{1,2}:\\d\\d:\\d\\d$")
                .match(w.findChild<QLabel*>("StatusBar1_3")->text()).hasMatch());
    // The toggles show and hide the bars.
    w.show();
    // The first trigger hides the tool bar and the second shows it again; the status bar is only
    // hidden.
    w.item("munShowToolbar")->trigger();
    QVERIFY(!w.findChild<QToolBar*>("Toolbar1")->isVisible());
    w.item("munShowStatusbar")->trigger();
    QVERIFY(!w.statusBar()->isVisible());
    w.item("munShowToolbar")->trigger();
    QVERIFY(w.findChild<QToolBar*>("Toolbar1")->isVisible());
    // Queued so that the exit question close() asks gets Yes and the window really closes.
    fake.answer({ui::Answer::Yes});
    w.close();
}

// A read-only user keeps just five top menus; any entry that writes must be hidden or disabled.
void CoreUi::mainWindowForReadOnlyUser() {
    TempSchool school;
    FakeUi fake;
    app::g().gQx = app::kRoleReadOnly;
    MDIfrm w;
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible()) menus << a->text();
    QCOMPARE(menus, (QStringList{"查看与管理(&V)", "课表打印(&P)", "用户管理(&U)", "帮助(&H)", "退出(&X)"}));
    for (const char* hidden : {"munSetbjjslist", "munSetbjxkkeshilist", "munDLYHGL", "munPaike", "munSet_nianji"})
        QVERIFY2(!w.item(hidden)->isVisible() || !w.item(hidden)->isEnabled(), hidden);
    QVERIFY(!w.item("munSetbjjslist")->isVisible());
    // munPaike is only checked as disabled, while munSetbjjslist must be hidden.
    QVERIFY(!w.item("munPaike")->isEnabled());
    // Restoring writes: not even its shortcut reaches it (on the file or the server).
    QVERIFY(!w.item("munSJHY")->isEnabled());
    for (const char* shown : {"munPkkbview", "munSetbjkebiaolist", "munnjjs_view", "munSetbjxkkeshiView", "munMMXG",
                              "munPrint_kebiaobj", "munGY", "munExitSoft"})
        QVERIFY2(w.item(shown)->isVisible(), shown);
    // Separators 4, 8 and 20 are hidden along with their groups, while separators 1, 11, 14, 17
    // and 23 stay visible.
    const QSet<int> hiddenTools = {2, 3, 4, 5, 6, 7, 8, 12, 16, 18, 19, 20};
    for (int pos = 1; pos <= 24; ++pos) QCOMPARE(w.toolButton(pos)->isVisible(), !hiddenTools.contains(pos));
    fake.answer({ui::Answer::Yes});
    w.close();
}

// The exit menu item, tool-bar button 24 and close() must each ask the same question; No keeps the
// window open and does not end the program.
void CoreUi::exitAsksEveryWay() {
    TempSchool school;
    FakeUi fake;
    MDIfrm w;
    w.show();
    auto expectQuestion = [&] {
        QCOMPARE(fake.last().text, QString("确认要退出系统吗?"));
        QCOMPARE(fake.last().title, QString("提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Information);
        QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    };
    // The answer is queued before each trigger because the question is asked and answered while
    // the trigger call runs.
    fake.answer({ui::Answer::No});
    w.item("munExitSoft")->trigger();
    expectQuestion();
    QVERIFY(w.isVisible());
    QVERIFY(!fake.ended);
    fake.answer({ui::Answer::No});
    w.findChild<QToolButton*>("Toolbar1_24")->click();
    expectQuestion();
    QVERIFY(w.isVisible());
    fake.answer({ui::Answer::No});
    QVERIFY(!w.close());
    QVERIFY(!fake.ended);
    fake.answer({ui::Answer::Yes});
    // With Yes, close() succeeds and fake.ended is set; four questions have been shown in all.
    QVERIFY(w.close());
    expectQuestion();
    QVERIFY(fake.ended);
    QCOMPARE(fake.shown.size(), 4);
}

void CoreUi::dropDownButtonExplains() {
    TempSchool school;
    FakeUi fake;
    MDIfrm w;
    // Buttons 2 and 3 carry drop-down menus; clicking the main part of the button only shows a
    // warning pointing to the arrow.
    for (int pos : {2, 3}) {
        fake.clear();
        auto* b = w.findChild<QToolButton*>(QString("Toolbar1_%1").arg(pos));
        QVERIFY(b->menu());
        b->click();
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.last().text, QString("请点击右边的倒△，打开下拉菜单！"));
        QCOMPARE(fake.last().title, QString("提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
    }
    // The system-settings drop-down holds 10 actions, the same count as the munSys menu checked in
    // mainWindowForAdministrator.
    QCOMPARE(w.findChild<QToolButton*>("Toolbar1_2")->menu()->actions().size(), 10);
    const auto imports = w.findChild<QToolButton*>("Toolbar1_3")->menu()->actions();
    QCOMPARE(imports.size(), 4);
    QCOMPARE(imports[3]->text(), QString("教师基础名单导入(可从任课名单导入时自动获取)(可选项)"));
    fake.answer({ui::Answer::Yes});
    w.close();
}

void CoreUi::toolBarHiddenFromItsOwnMenu() {
    TempSchool school;
    FakeUi fake;
    MDIfrm w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = w.findChild<QToolBar*>("Toolbar1");
    QAction* item = w.item("munShowToolbar");
    // Right-click the tool bar and untick it in the menu that opens.
    QTimer::singleShot(50, [bar] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a == bar->toggleViewAction()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        QFAIL("the tool bar is not in the menu");
    });
    // through the window, as the window system delivers a right click
    const QPoint at = bar->mapTo(&w, bar->rect().bottomRight() - QPoint(5, 5));
    QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, at);
    // Hiding through the context menu must also untick munShowToolbar, and triggering the item
    // brings the bar back ticked.
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(!item->isChecked());
    item->trigger();  // the menu item shows it again
    QVERIFY(bar->isVisible());
    QVERIFY(item->isChecked());
    fake.answer({ui::Answer::Yes});
    w.close();
}

void CoreUi::registeredScreenIsEnabledAndOpens() {
    TempSchool school;
    FakeUi fake;
    int opened = 0;
    // Registers a command handler for munGY before the window is built; munGY is disabled without
    // one (see mainWindowForAdministrator). The handler only counts calls and returns no widget.
    screens::add("munGY", screens::Mode::Command, [&](QWidget*) {
        ++opened;
        return nullptr;
    });
    MDIfrm w;
    QVERIFY(w.item("munGY")->isEnabled());
    w.item("munGY")->trigger();
    QCOMPARE(opened, 1);
    fake.answer({ui::Answer::Yes});
    w.close();
}

void CoreUi::slotGridFollowsPeriods_data() {
    QTest::addColumn<int>("jnall");
    QTest::addColumn<int>("noonAfter");
    QTest::newRow("6") << 6 << 4;
    QTest::newRow("7") << 7 << 4;
    QTest::newRow("8") << 8 << 5;
    QTest::newRow("9") << 9 << 5;
}

void CoreUi::slotGridFollowsPeriods() {
    QFETCH(int, jnall);
    QFETCH(int, noonAfter);
    // The four names are the cell prefix, the day header prefix, the period header prefix and the
    // midday bar. A cell is named prefix_<day*10+period>, so day 3, period 4 is cmdbjkb_34.
    SlotGrid grid({"cmdbjkb", "cmdbxq", "cmdjc", "txt_ampmbj"});
    grid.setPeriods(jnall);
    grid.resize(500, 420);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.findChild<QLabel*>("cmdbxq_3")->text(), QString("星期三"));
    // All nine possible periods are checked: rows up to jnall are visible, rows after it hidden,
    // in the header and on all five days.
    for (int p = 1; p <= 9; ++p) {
        QCOMPARE(grid.findChild<QLabel*>(QString("cmdjc_%1").arg(p))->isVisible(), p <= jnall);
        for (int d = 1; d <= 5; ++d)
            QCOMPARE(grid.findChild<QWidget*>(QString("cmdbjkb_%1").arg(d * 10 + p))->isVisible(), p <= jnall);
    }
    QWidget* bar = grid.findChild<QWidget*>("txt_ampmbj");
    // With jnall 7 and noonAfter 4, period 4 of each day must end above the bar's middle and
    // period 5 start below it.
    const int barY = bar->geometry().center().y();
    for (int d = 1; d <= 5; ++d) {
        QVERIFY(grid.widget(d * 10 + noonAfter)->geometry().bottom() < barY);
        QVERIFY(grid.widget(d * 10 + noonAfter + 1)->geometry().top() > barY);
    }
    // Hidden rows free their height.
    SlotGrid full({"a", "b", "c", "d"});
    full.setPeriods(9);
    QVERIFY(grid.sizeHint().height() < full.sizeHint().height() || jnall == 9);
}

void CoreUi::slotGridReportsPresses() {
    SlotGrid grid({"cmdgrkb", "cmdgrxq", "cmdgrjc", "txt_ampmgr"});
    grid.resize(500, 420);
    grid.show();
    QList<int> left, right;
    // Both signals carry the day*10+period number; a middle click must emit neither.
    connect(&grid, &SlotGrid::leftPressed, [&](int jc) { left << jc; });
    connect(&grid, &SlotGrid::rightPressed, [&](int jc) { right << jc; });
    QTest::mouseClick(grid.widget(34), Qt::LeftButton);
    QTest::mouseClick(grid.widget(59), Qt::RightButton);
    QTest::mouseClick(grid.widget(11), Qt::MiddleButton);
    QCOMPARE(left, QList<int>{34});
    QCOMPARE(right, QList<int>{59});
    grid.setCaption(34, "语文\n数学");
    grid.setBackground(34, QColor(196, 223, 251));
    grid.setTip(34, "提示");
    QCOMPARE(grid.caption(34), QString("语文\n数学"));
    QCOMPARE(grid.cell(34)->background(), QColor(196, 223, 251));
    QCOMPARE(grid.widget(34)->toolTip(), QString("提示"));
    // clear() empties the captions and resets the background to white.
    grid.clear();
    QVERIFY(grid.caption(34).isEmpty());
    QCOMPARE(grid.cell(34)->background(), QColor(Qt::white));

    // Text boxes made by a factory still get their press (the cursor goes in)
    // and the grid still reports it.
    SlotGrid boxes({"txt", "d", "p", ""}, nullptr, [](int, QWidget* parent) { return new QLineEdit(parent); });
    boxes.resize(500, 420);
    boxes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&boxes));
    QList<int> pressed;
    connect(&boxes, &SlotGrid::leftPressed, [&](int jc) { pressed << jc; });
    QTest::mouseClick(boxes.widget(23), Qt::LeftButton);
    QCOMPARE(pressed, QList<int>{23});
    QVERIFY(boxes.widget(23)->hasFocus());
    boxes.setCaption(23, "班会");
    // On a line-edit cell, setCaption sets the box's text.
    QCOMPARE(qobject_cast<QLineEdit*>(boxes.widget(23))->text(), QString("班会"));
}

void CoreUi::gradeItems() {
    // Items read "<number> . <name>"; parse splits them back into number and name and returns
    // false for 所有年级, which has no such form.
    QCOMPARE(grade::item(2, "高二"), QString("2 . 高二"));
    QString nj, njmc;
    QVERIFY(grade::parse("12 . 高三(复读)", &nj, &njmc));
    QCOMPARE(nj, QString("12"));
    QCOMPARE(njmc, QString("高三(复读)"));
    QVERIFY(!grade::parse("所有年级", &nj, &njmc));
}


void CoreUi::listActsOnKeyUp() {
    QTreeWidget list;
    // The ID column 0 is expected hidden, and currentId reads the id given to add for the current
    // row.
    reportlist::setup(&list, {"ID", "教师"});
    reportlist::add(&list, 7, {"张三"});
    reportlist::add(&list, 9, {"李四"});
    list.setCurrentItem(list.topLevelItem(0));
    QStringList acted;
    // The action runs on key release: keyClick presses Down, which moves to the second row, and
    // the release then reports id 9.
    reportlist::onKeyUp(&list, [&] { acted << QString::number(reportlist::currentId(&list)); });
    list.show();
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(acted, QStringList{"9"});
    QCOMPARE(reportlist::currentText(&list, 1), QString("李四"));
    // A release without its press (the Enter that closed a message box) does nothing.
    QTest::keyRelease(&list, Qt::Key_Return);
    QCOMPARE(acted, QStringList{"9"});
    QVERIFY(list.isColumnHidden(0));
}

// The real message box, asked while a wait cursor is up: answered with the
// arrow, and the wait cursor is back afterwards.
void CoreUi::messageDuringBusyWorkShowsTheArrow() {
    installQtFacades();
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Starts at BlankCursor, so the test fails if the box has no override cursor at all, rather
    // than the arrow.
    Qt::CursorShape seen = Qt::BlankCursor;
    {
        // BusyCursor sets the wait cursor for this block and removes it when the block ends.
        const BusyCursor busy;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The zero timer fires inside the message box's modal loop, records the cursor there and
        // clicks Yes.
        QTimer::singleShot(0, [&] {
            if (const QCursor* c = QApplication::overrideCursor()) seen = c->shape();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(ui::askYesNo(QStringLiteral("继续吗？")));
        // The wait cursor must be back once the box is answered.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(seen, Qt::ArrowCursor);
    QVERIFY(!QApplication::overrideCursor());
    // A statement waiting for another program shows the wait cursor as well.
    ui::waitIndicator().begin();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::waitIndicator().end();
    QVERIFY(!QApplication::overrideCursor());
    // Resets the hooks installQtFacades set up.
    ui::setPrompter(nullptr);
    ui::setFileDialogs(nullptr);
    ui::setLauncher(nullptr);
    ui::setTerminator(nullptr);
    ui::setWaitIndicator(nullptr);
}

// The real message with a list below (every problem of a refused file): all
// lines in a scrolling box, copied whole by its button, closed with Enter.
void CoreUi::messageWithAListCanBeCopied() {
    installQtFacades();
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QStringList lines;
    // 200 lines numbered 2 to 201, enough that the details box has to scroll.
    for (int i = 2; i <= 201; ++i) lines << QStringLiteral("第 %1 行 A%1：年级是空的").arg(i);
    QString shownText, listed;
    bool scrolls = false, closed = false;
    // Cleared first, so the clipboard check cannot pass on text left from before.
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // If the active modal widget is not the list box, nothing is recorded and the checks below
        // fail.
        if (!box || box->objectName() != QLatin1String("frmMessageList")) return;
        shownText = box->windowTitle() + u'|' + box->findChild<QLabel*>("lbl_text")->text();
        auto* list = box->findChild<QPlainTextEdit*>("txt_details");
        listed = list->toPlainText();
        // A scroll-bar maximum above 0 means the list is taller than the box.
        scrolls = list->verticalScrollBar()->maximum() > 0;
        QTest::mouseClick(box->findChild<QPushButton*>("cmd_copy"), Qt::LeftButton);
        QVERIFY(box->isVisible());  // copying keeps the message up
        // When PAIKE_SHOTS is set, a picture of the box is saved into that folder.
        if (!qEnvironmentVariableIsEmpty("PAIKE_SHOTS"))
            box->grab().save(qEnvironmentVariable("PAIKE_SHOTS") + "/frmMessageList.png");
        QTest::keyClick(box, Qt::Key_Return);
        closed = !box->isVisible();
    });
    ui::warning(QStringLiteral("操作失败！\r\n\r\n共有 200 处问题"), QStringLiteral("错误"), lines);
    // The \r\n pairs in the message are expected to arrive as plain \n in the label.
    QCOMPARE(shownText, QStringLiteral("错误|操作失败！\n\n共有 200 处问题"));
    QCOMPARE(listed, lines.join(u'\n'));
    QVERIFY(scrolls);
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
    QVERIFY(closed);
    ui::setPrompter(nullptr);
    ui::setFileDialogs(nullptr);
    ui::setLauncher(nullptr);
    ui::setTerminator(nullptr);
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because CoreUi, a Q_OBJECT class, is declared in this source file.
QTEST_MAIN(CoreUi)
#include "tst_core_ui.moc"
