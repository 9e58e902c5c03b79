// Login users: the e-mail rule, the user screen's checks in order, adding,
// changing and deleting with the last-administrator rule, and the own
// password change followed by a login with the new password.
#include "appcontext.h"
#include "db.h"
#include "frmpkset_user.h"
#include "frmpkset_user_pwd_upd.h"
#include "login.h"
#include "mdifrm.h"
#include "password.h"
#include "registerscreens.h"
#include "testkit.h"
#include "uikit.h"
#include "users.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using ui::Answer;

namespace {

// Replaces a box's text as the user does: select all, delete, type (Chinese
// arrives as an input method's commit).
void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(box, &e);
}

void addUser(const QString& login, const QString& pwd, const QString& qx, const QString& email = {}) {
    db::insert("admin_User", {{"login", login}, {"pwd", password::hash(pwd)}, {"xm", login + "名"},
                              {"qx", qx}, {"sj", "139"}, {"Email", email}});
}

struct UserScreen {
    FrmPkSet_User w;
    UserScreen() {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(&w, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    QRadioButton* role(int i) { return child<QRadioButton>(&w, QStringLiteral("Opt_qx_%1").arg(i)); }
    QTreeWidget* list() { return child<QTreeWidget>(&w, "lvw_all"); }
    // login, password, name, mobile, e-mail; role 0, 1 or -1 (none). The
    // address first: leaving its box checks it.
    void fill(const QStringList& v, int qx) {
        const char* boxes[] = {"txt_login", "txt_pwd", "txt_xm", "txt_sj", "txt_email"};
        type(box("txt_email"), v.value(4));
        for (int i = 0; i < 4; ++i) type(box(boxes[i]), v.value(i));
        if (qx >= 0) QTest::mouseClick(role(qx), Qt::LeftButton, {}, QPoint(6, role(qx)->height() / 2));
    }
    QStringList typed() {
        QStringList t;
        for (const char* b : {"txt_login", "txt_pwd", "txt_xm", "txt_sj", "txt_email"}) t << box(b)->text();
        return t;
    }
    void press(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void pick(const QString& login) { clickRow(list(), rowOf(list(), login, 1)); }
};

struct PasswordScreen {
    FrmPkSet_User_pwd_upd w;
    PasswordScreen() {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(&w, name); }
    void press() { QTest::mouseClick(child<QPushButton>(&w, "cmdQDXG"), Qt::LeftButton); }
};

QString storedPassword(const QString& login) {
    return db::value("select pwd from admin_User where login=?", {login}).toString();
}

}  // namespace

class AdminUsers : public QObject {
    Q_OBJECT
private slots:
    void emailRule_data();
    void emailRule();
    void listAndPick();
    void addChecksInOrder_data();
    void addChecksInOrder();
    void addStoresTheSafeFormAndLogsIn();
    void changeKeepsOrReplacesThePassword();
    void lastAdministrator_data();
    void lastAdministrator();
    void deleteAsks();
    void leavingTheEmailBoxChecksIt();
    void passwordChangeChecksInOrder_data();
    void passwordChangeChecksInOrder();
    void passwordChangeThenLogin();
    void readOnlyUserChangesOnlyTheirOwn();
    void unknownUserCannotChange();
    void menuItems();
    void namesStoredWithoutBlanks();
    void saveWaitsForAnotherProgramUnderTheWaitIndicator();
};

void AdminUsers::emailRule_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "zhang.san_1-x@mail.school.cn" << true;
    QTest::newRow("three letters") << "a@b.com" << true;
    QTest::newRow("upper case") << "Li@Mail.ORG" << true;
    QTest::newRow("one letter after dot") << "a@b.c" << false;
    QTest::newRow("four letters after dot") << "a@b.info" << false;
    QTest::newRow("no dot in domain") << "a@localhost" << false;
    QTest::newRow("two dots") << "a..b@c.com" << false;
    QTest::newRow("two dots in domain") << "a@b..com" << false;
    QTest::newRow("no at") << "ab.com" << false;
    QTest::newRow("two ats") << "a@b@c.com" << false;
    QTest::newRow("empty name") << "@b.com" << false;
    QTest::newRow("empty domain") << "a@" << false;
    QTest::newRow("name starts with dot") << ".a@b.com" << false;
    QTest::newRow("name ends with dot") << "a.@b.com" << false;
    QTest::newRow("domain starts with dot") << "a@.b.com" << false;
    QTest::newRow("blank") << "a b@c.com" << false;
    QTest::newRow("Chinese") << "张@c.com" << false;
    QTest::newRow("plus") << "a+b@c.com" << false;
}

void AdminUsers::emailRule() {
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(users::isValidEmail(address), valid);
    // Saving refuses what the box lets through (the box checks on leaving).
    const auto r = users::check({"wang", "abcde", "王五", "138", address, app::kRoleAdmin}, true);
    QCOMPARE(r.has_value(), !valid);
    if (r) QCOMPARE(r->text, users::kBadEmail);
}

void AdminUsers::listAndPick() {
    TempSchool school;
    addUser("reader", "secret", app::kRoleReadOnly, "r@s.cn");
    FakeUi fake;
    UserScreen s;
    QCOMPARE(s.w.windowTitle(), QString("用户管理"));
    QCOMPARE(child<QGroupBox>(&s.w, "frm_lvw_all")->title(), QString("共 2 个用户"));
    QStringList headers;
    for (int c = 0; c < s.list()->columnCount(); ++c) headers << s.list()->headerItem()->text(c);
    QCOMPARE(headers, (QStringList{"xm_ID", "用户名", "姓名", "角色", "手机", "Email"}));
    QVERIFY(s.list()->isColumnHidden(0));
    QCOMPARE(rows(s.list()), (QStringList{"admin|系统管理员|超级管理员||", "reader|reader名|只读用户|139|r@s.cn"}));
    QCOMPARE(s.role(0)->text(), QString("超级管理员(拥有全部权限)"));
    QCOMPARE(s.role(1)->text(), QString("只读用户(拥有课表、课时等的查看权限)"));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled() && !s.button("cmd_quxiao")->isEnabled());

    type(s.box("txt_pwd"), "typed");
    s.pick("reader");
    QCOMPARE(s.typed(), (QStringList{"reader", "typed", "reader名", "139", "r@s.cn"}));
    QVERIFY(s.role(1)->isChecked() && !s.role(0)->isChecked());
    QCOMPARE(s.button("cmd_save")->text(), QString("保存修改"));
    QVERIFY(s.button("cmd_del")->isEnabled() && s.button("cmd_quxiao")->isEnabled());
    s.list()->setFocus();
    QTest::keyClick(s.list(), Qt::Key_Up);
    QCOMPARE(s.box("txt_login")->text(), QString("admin"));
    QVERIFY(s.role(0)->isChecked());

    s.press("cmd_quxiao");
    QCOMPARE(s.typed(), QStringList(5, QString()));
    QVERIFY(!s.role(0)->isChecked() && !s.role(1)->isChecked());
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    QVERIFY(fake.shown.isEmpty());
}

void AdminUsers::addChecksInOrder_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("emailAfter");
    const QStringList ok{"wang", "abcde", "王五", "138", "w@x.cn"};
    auto with = [&](int i, const QString& v) {
        QStringList t = ok;
        t[i] = v;
        return t;
    };
    QTest::newRow("no user name") << with(0, "") << -1 << "请录入用户名！" << "提示" << "txt_login" << "w@x.cn";
    QTest::newRow("no full name") << with(2, "") << -1 << "请录入真实姓名！" << "提示" << "txt_xm" << "w@x.cn";
    QTest::newRow("no mobile") << with(3, "") << -1 << "请录入手机号！" << "提示" << "txt_sj" << "w@x.cn";
    QTest::newRow("no role") << ok << -1 << "请选择一种角色！" << "提示" << "" << "w@x.cn";
    QTest::newRow("no password") << with(1, "") << 0 << "请录入密码！" << "提示" << "txt_pwd" << "w@x.cn";
    QTest::newRow("five characters, two Chinese") << with(1, "密码12a") << 0 << "" << "" << "" << "";
    QTest::newRow("short password") << with(1, "abcd") << 0 << "密码至少要5位数！" << "提示" << "txt_pwd" << "w@x.cn";
    QTest::newRow("user name taken, any case") << with(0, "ADMIN") << 1 << "操作失败，用户名重复！" << "警告" << ""
                                               << "w@x.cn";
    QTest::newRow("user name taken, blanks around") << with(0, "  admin ") << 1 << "操作失败，用户名重复！" << "警告"
                                                    << "" << "w@x.cn";
    QTest::newRow("user name of blanks only") << with(0, "   ") << 1 << "请录入用户名！" << "提示" << "txt_login"
                                              << "w@x.cn";
    QTest::newRow("user name too long") << with(0, QString(65, 'w')) << 1 << "用户名不能超过 64 个字符！" << "提示"
                                        << "txt_login" << "w@x.cn";
    QTest::newRow("user name of 64 characters") << with(0, QString(64, 'w')) << 1 << "" << "" << "" << "";
    QTest::newRow("password too long") << with(1, QString(65, 'p')) << 1 << "密码不能超过 64 个字符！" << "提示"
                                       << "txt_pwd" << "w@x.cn";
    QTest::newRow("e-mail taken") << with(4, "taken@x.cn") << 1 << "操作失败，email重复！" << "警告" << ""
                                  << "taken@x.cn";
}

void AdminUsers::addChecksInOrder() {
    QFETCH(QStringList, typed);
    QFETCH(int, role);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    QFETCH(QString, emailAfter);
    TempSchool school;
    addUser("other", "secret", app::kRoleReadOnly, "taken@x.cn");
    FakeUi fake;
    UserScreen s;
    s.fill(typed, role);
    s.press("cmd_save");
    if (message.isEmpty()) {  // five characters, two of them Chinese: accepted
        QCOMPARE(fake.texts(), QStringList{"新增成功！"});
        return;
    }
    QCOMPARE(fake.texts(), QStringList{message});
    QCOMPARE(fake.last().title, title);
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    if (!focus.isEmpty()) QCOMPARE(s.w.focusWidget(), s.box(focus.toUtf8().constData()));
    QCOMPARE(s.box("txt_email")->text(), emailAfter);
    QCOMPARE(countRows("select count(*) from admin_User"), 2);
}

void AdminUsers::addStoresTheSafeFormAndLogsIn() {
    TempSchool school;
    FakeUi fake;
    UserScreen s;
    s.fill({"zhao", "赵老师的密码", "赵六", "13900000000", ""}, 1);
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(s.typed(), QStringList(5, QString()));
    QVERIFY(!s.role(0)->isChecked() && !s.role(1)->isChecked());
    QCOMPARE(rows(s.list()).last(), QString("zhao|赵六|只读用户|13900000000|"));
    QCOMPARE(child<QGroupBox>(&s.w, "frm_lvw_all")->title(), QString("共 2 个用户"));
    const QString stored = storedPassword("zhao");
    QVERIFY2(stored.startsWith("$argon2id$"), qPrintable(stored));
    QVERIFY(!stored.contains("赵老师"));
    QVERIFY(stored != password::legacyDigest("赵老师的密码"));
    // A second user without an address: empty addresses are no duplicates.
    s.fill({"qian", "abcdef", "钱七", "137", ""}, 0);
    s.press("cmd_save");
    QCOMPARE(fake.last().text, QString("新增成功！"));

    QCOMPARE(login::authenticate("zhao", "赵老师的密码"), login::Refusal::None);
    QCOMPARE(app::g().gQx, app::kRoleReadOnly);
    QCOMPARE(login::authenticate("zhao", "赵老师的密"), login::Refusal::WrongPassword);
}

void AdminUsers::changeKeepsOrReplacesThePassword() {
    TempSchool school;
    addUser("reader", "secret", app::kRoleReadOnly, "r@s.cn");
    addUser("other", "secret", app::kRoleReadOnly, "o@s.cn");
    const QString before = storedPassword("reader");
    FakeUi fake;
    UserScreen s;
    // Own name and address pass the duplicate checks; no password keeps it.
    s.pick("reader");
    type(s.box("txt_xm"), "读者");
    type(s.box("txt_pwd"), "");
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(storedPassword("reader"), before);
    QCOMPARE(query("select login, xm, qx, sj, Email from admin_User where login='reader'"),
             QStringList{"reader|读者|只读用户|139|r@s.cn"});
    QCOMPARE(s.typed(), QStringList(5, QString()));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());

    // Another user's name or address is refused.
    fake.clear();
    s.pick("reader");
    type(s.box("txt_login"), "other");
    s.press("cmd_save");
    type(s.box("txt_login"), "reader");
    type(s.box("txt_email"), "o@s.cn");
    s.press("cmd_save");
    QCOMPARE(fake.texts(), (QStringList{"操作失败，用户名重复！", "操作失败，email重复！"}));

    // Any length of password is taken here, and the role may change.
    fake.clear();
    type(s.box("txt_email"), "r@s.cn");
    type(s.box("txt_pwd"), "abc");
    QTest::mouseClick(s.role(0), Qt::LeftButton, {}, QPoint(6, s.role(0)->height() / 2));
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(login::authenticate("reader", "abc"), login::Refusal::None);
    QCOMPARE(app::g().gQx, app::kRoleAdmin);

    // The logged-in user renamed: the password-change screen still finds them.
    fake.clear();
    s.pick("reader");
    type(s.box("txt_login"), "root");
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(app::g().gLogin, QString("root"));
    PasswordScreen own;
    QCOMPARE(child<QLineEdit>(&own.w, "txt_login")->text(), QString("root"));
    QVERIFY(child<QPushButton>(&own.w, "cmdQDXG")->isEnabled());
}

void AdminUsers::lastAdministrator_data() {
    QTest::addColumn<bool>("secondAdmin");
    QTest::addColumn<bool>("demote");  // else delete
    QTest::addColumn<QString>("refusal");
    const QString del = "操作失败，不能删除唯一存在的“超级管理员”！\r\n\r\n 如需要删除超级管理员，请先新建超级管理员后再做删除！";
    const QString demote =
        "操作失败，不能将唯一存在的“超级管理员”改为“只读用户”！\r\n\r\n 如需要更改，请先新建超级管理员后再做修改！";
    QTest::newRow("delete the only one") << false << false << del;
    QTest::newRow("demote the only one") << false << true << demote;
    QTest::newRow("delete one of two") << true << false << "";
    QTest::newRow("demote one of two") << true << true << "";
}

void AdminUsers::lastAdministrator() {
    QFETCH(bool, secondAdmin);
    QFETCH(bool, demote);
    QFETCH(QString, refusal);
    TempSchool school;
    addUser("reader", "secret", app::kRoleReadOnly);
    if (secondAdmin) addUser("boss", "secret", app::kRoleAdmin);
    FakeUi fake;
    UserScreen s;
    s.pick("admin");
    if (demote) {
        type(s.box("txt_sj"), "136");
        QTest::mouseClick(s.role(1), Qt::LeftButton, {}, QPoint(6, s.role(1)->height() / 2));
        s.press("cmd_save");
    } else {
        fake.answer({Answer::Yes});
        s.press("cmd_del");
    }
    const QString admin = query("select qx from admin_User where login='admin'").join(',');
    if (refusal.isEmpty()) {
        QCOMPARE(admin, demote ? app::kRoleReadOnly : QString());
        QCOMPARE(fake.last().text, demote ? QString("修改成功！") : QString("确认要删除 系统管理员 吗 ？\r\n "));
        return;
    }
    QCOMPARE(fake.last().text, refusal);
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(admin, app::kRoleAdmin);
    QCOMPARE(countRows("select count(*) from admin_User"), 2);
}

void AdminUsers::deleteAsks() {
    TempSchool school;
    addUser("reader", "secret", app::kRoleReadOnly);
    FakeUi fake;
    UserScreen s;
    s.press("cmd_del");  // disabled: nothing chosen
    QVERIFY(fake.shown.isEmpty());
    s.pick("reader");
    fake.answer({Answer::No});
    s.press("cmd_del");
    QCOMPARE(fake.last().text, QString("确认要删除 reader名 吗 ？\r\n "));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(countRows("select count(*) from admin_User"), 2);
    fake.answer({Answer::Yes});
    s.press("cmd_del");
    QCOMPARE(countRows("select count(*) from admin_User"), 1);
    QCOMPARE(rows(s.list()).size(), 1);
    QCOMPARE(s.typed(), QStringList(5, QString()));
    QVERIFY(!s.button("cmd_del")->isEnabled());
}

void AdminUsers::leavingTheEmailBoxChecksIt() {
    TempSchool school;
    FakeUi fake;
    UserScreen s;
    s.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    type(s.box("txt_email"), "a@b");
    QTest::keyClick(s.box("txt_email"), Qt::Key_Tab);
    QCOMPARE(fake.texts(), QStringList{"请录入正确的Email地址！"});
    QCOMPARE(s.box("txt_email")->text(), QString());
    type(s.box("txt_email"), "a@b.cn");
    QTest::keyClick(s.box("txt_email"), Qt::Key_Tab);
    QCOMPARE(fake.shown.size(), 1);
}

void AdminUsers::passwordChangeChecksInOrder_data() {
    QTest::addColumn<QStringList>("typed");  // old, new, repeated, mobile, e-mail
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("new without old") << QStringList{"", "newpass", "newpass", "139", "a@b.cn"}
                                     << "要修改密码，得请您您输入旧密码！" << "txtJMM"
                                     << QStringList{"", "newpass", "newpass", "139", "a@b.cn"};
    QTest::newRow("repeated without old") << QStringList{"", "", "x", "139", "a@b.cn"}
                                          << "要修改密码，得请您您输入旧密码！" << "txtJMM"
                                          << QStringList{"", "", "x", "139", "a@b.cn"};
    QTest::newRow("wrong old") << QStringList{"wrong", "newpass", "newpass", "139", "a@b.cn"} << "您输入的旧密码不对！"
                               << "txtJMM" << QStringList{"", "newpass", "newpass", "139", "a@b.cn"};
    QTest::newRow("differ") << QStringList{"老密码abc", "newpass", "newpasx", "139", "a@b.cn"} << "两次输入的密码不一致！"
                            << "txtXMM" << QStringList{"老密码abc", "", "", "139", "a@b.cn"};
    QTest::newRow("no mobile") << QStringList{"", "", "", "", "a@b.cn"} << "请录入手机号！" << "txt_sj"
                               << QStringList{"", "", "", "", "a@b.cn"};
    QTest::newRow("no e-mail") << QStringList{"", "", "", "139", ""} << "请录入email！" << "txt_email"
                               << QStringList{"", "", "", "139", ""};
    QTest::newRow("bad e-mail, emptied on leaving") << QStringList{"", "", "", "139", "a@b"}
                                                << "请录入正确的Email地址！|请录入email！" << "txt_email"
                                                << QStringList{"", "", "", "139", ""};
    QTest::newRow("another user's e-mail") << QStringList{"", "", "", "139", "o@s.cn"} << "操作失败，email重复！"
                                           << "txt_email" << QStringList{"", "", "", "139", "o@s.cn"};
    QTest::newRow("short new") << QStringList{"老密码abc", "abcd", "abcd", "139", "a@b.cn"} << "密码至少要5位数！"
                               << "txtXMM" << QStringList{"老密码abc", "abcd", "abcd", "139", "a@b.cn"};
    const QString overlong(65, 'n');
    QTest::newRow("new too long") << QStringList{"老密码abc", overlong, overlong, "139", "a@b.cn"}
                                  << "密码不能超过 64 个字符！" << "txtXMM"
                                  << QStringList{"老密码abc", overlong, overlong, "139", "a@b.cn"};
}

void AdminUsers::passwordChangeChecksInOrder() {
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, after);
    TempSchool school;
    addUser("other", "secret", app::kRoleReadOnly, "o@s.cn");
    db::exec("update admin_User set pwd=? where login='admin'", {password::hash("老密码abc")});
    const QStringList before = query("select * from admin_User order by ID");
    FakeUi fake;
    PasswordScreen s;
    // The address first: leaving its box checks it.
    const char* boxes[] = {"txtJMM", "txtXMM", "txtQDMM", "txt_sj", "txt_email"};
    type(s.box("txt_email"), typed[4]);
    for (int i = 0; i < 4; ++i) type(s.box(boxes[i]), typed[i]);
    s.press();
    QCOMPARE(fake.texts(), message.split('|'));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    if (!focus.isEmpty()) QCOMPARE(s.w.focusWidget(), s.box(focus.toUtf8().constData()));
    QStringList now;
    for (const char* b : boxes) now << s.box(b)->text();
    QCOMPARE(now, after);
    QCOMPARE(query("select * from admin_User order by ID"), before);
    QVERIFY(s.w.isVisible());
}

void AdminUsers::passwordChangeThenLogin() {
    TempSchool school;
    // An account still holding the old sixteen-digit form.
    db::exec("update admin_User set pwd=? where login='admin'", {password::legacyDigest("paike")});
    FakeUi fake;
    {
        PasswordScreen s;
        QCOMPARE(s.w.windowTitle(), QString("密码修改"));
        QCOMPARE(s.box("txt_login")->text(), QString("admin"));
        QCOMPARE(s.box("txt_xm")->text(), QString("系统管理员"));
        QVERIFY(s.box("txt_login")->isReadOnly() && s.box("txt_xm")->isReadOnly());
        QCOMPARE(s.box("txtJMM")->echoMode(), QLineEdit::Password);
        type(s.box("txtJMM"), "paike");
        type(s.box("txtXMM"), "新的密码123");
        type(s.box("txtQDMM"), "新的密码123");
        type(s.box("txt_sj"), "13812345678");
        type(s.box("txt_email"), "admin@school.cn");
        s.press();
        QCOMPARE(fake.texts(), QStringList{"密码修改成功！"});
        QCOMPARE(fake.last().icon, ui::Icon::Information);
        QVERIFY(!s.w.isVisible());
    }
    QVERIFY(storedPassword("admin").startsWith("$argon2id$"));
    QCOMPARE(query("select sj, Email from admin_User where login='admin'"), QStringList{"13812345678|admin@school.cn"});
    QCOMPARE(login::authenticate("admin", "paike"), login::Refusal::WrongPassword);
    QCOMPARE(login::authenticate("admin", "新的密码123"), login::Refusal::None);

    // Only the contact data: the password stays, success all the same.
    fake.clear();
    const QString stored = storedPassword("admin");
    PasswordScreen s;
    type(s.box("txt_sj"), "137");
    s.press();
    QCOMPARE(fake.texts(), QStringList{"密码修改成功！"});
    QCOMPARE(storedPassword("admin"), stored);
    QCOMPARE(query("select sj from admin_User where login='admin'"), QStringList{"137"});
}

void AdminUsers::readOnlyUserChangesOnlyTheirOwn() {
    TempSchool school;
    addUser("reader", "secret", app::kRoleReadOnly, "r@s.cn");
    const QStringList admin = query("select * from admin_User where login='admin'");
    QCOMPARE(login::authenticate("reader", "secret"), login::Refusal::None);
    FakeUi fake;
    registerAdminScreens();
    MDIfrm main;
    QVERIFY(!main.item("munDLYHGL")->isEnabled());
    QVERIFY(main.item("munMMXG")->isEnabled());
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FrmPkSet_User_pwd_upd*>(QApplication::activeModalWidget());
        QVERIFY(w);
        QCOMPARE(child<QLineEdit>(w, "txt_login")->text(), QString("reader"));
        type(child<QLineEdit>(w, "txtJMM"), "secret");
        type(child<QLineEdit>(w, "txtXMM"), "changed");
        type(child<QLineEdit>(w, "txtQDMM"), "changed");
        QTest::mouseClick(child<QPushButton>(w, "cmdQDXG"), Qt::LeftButton);
    });
    main.item("munMMXG")->trigger();
    QCOMPARE(fake.texts(), QStringList{"密码修改成功！"});
    QCOMPARE(query("select * from admin_User where login='admin'"), admin);
    QCOMPARE(login::authenticate("reader", "changed"), login::Refusal::None);
    fake.answer({Answer::Yes});
    main.close();
}

void AdminUsers::unknownUserCannotChange() {
    TempSchool school;
    app::g().gLogin = "nobody";
    FakeUi fake;
    PasswordScreen s;
    QCOMPARE(fake.texts(), QStringList{"用户不存在，不允许修改密码！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QVERIFY(!child<QPushButton>(&s.w, "cmdQDXG")->isEnabled());
}

void AdminUsers::menuItems() {
    TempSchool school;
    FakeUi fake;
    registerAdminScreens();
    MDIfrm main;
    QCOMPARE(main.item("munDLYHGL")->shortcut(), QKeySequence("Ctrl+U"));
    QCOMPARE(openedModally([&] { main.item("munDLYHGL")->trigger(); }), QString("frmPkSet_User"));
    fake.answer({Answer::Yes});
    main.close();
}

void AdminUsers::namesStoredWithoutBlanks() {
    TempSchool school;
    // A name stored with blanks before names were cleaned still counts.
    db::insert("admin_User", {{"login", "zhou  "}, {"pwd", password::hash("secret")}, {"xm", "周"}, {"qx", "只读用户"}});
    FakeUi fake;
    UserScreen s;
    s.fill({"  wu  ", "abcdef", "吴", "138", ""}, 1);
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(query("select login from admin_User where xm='吴'"), QStringList{"wu"});
    fake.clear();
    s.fill({"zhou", "abcdef", "周二", "138", ""}, 1);
    s.press("cmd_save");
    QCOMPARE(fake.texts(), QStringList{"操作失败，用户名重复！"});
    // Changing a user: the same rules.
    fake.clear();
    s.pick("wu");
    type(s.box("txt_login"), " ZHOU ");
    s.press("cmd_save");
    type(s.box("txt_login"), QString(65, 'w'));
    s.press("cmd_save");
    type(s.box("txt_login"), "wu");
    type(s.box("txt_pwd"), QString(65, 'p'));
    s.press("cmd_save");
    QCOMPARE(fake.texts(), (QStringList{"操作失败，用户名重复！", "用户名不能超过 64 个字符！", "密码不能超过 64 个字符！"}));
    type(s.box("txt_login"), " wu2 ");
    type(s.box("txt_pwd"), QString(64, 'p'));
    s.press("cmd_save");
    QCOMPARE(fake.last().text, QString("修改成功！"));
    QCOMPARE(query("select login from admin_User where xm='吴'"), QStringList{"wu2"});
    QCOMPARE(login::authenticate("wu2", QString(64, 'p')), login::Refusal::None);
}

// A save that finds the database held by another program waits for it
// under the wait indicator, then says why it failed.
void AdminUsers::saveWaitsForAnotherProgramUnderTheWaitIndicator() {
    SQLITE_ONLY();
    TempSchool school;
    const QStringList before = query("select * from admin_User");
    FakeUi fake;
    PasswordScreen s;
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName(app::databasePath());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("begin immediate"));
    type(s.box("txt_sj"), "137");
    type(s.box("txt_email"), "a@b.cn");
    s.press();
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.last().text.contains("数据库正被其他程序使用，请稍后再试。"), qPrintable(fake.last().text));
    QCOMPARE(fake.waits, 1);
    QCOMPARE(fake.waiting, 0);  // off again before the message
    QVERIFY(QSqlQuery(other).exec("rollback"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
    QCOMPARE(query("select * from admin_User"), before);
    // Without another program nothing waits.
    fake.clear();
    s.press();
    QCOMPARE(fake.texts(), QStringList{"密码修改成功！"});
    QCOMPARE(fake.waits, 0);
}

QTEST_MAIN(AdminUsers)
#include "tst_admin_users.moc"
