// Each program user logging in to the server with a role of their own: the
// server, not only the program, keeps a 只读用户 from changing anything. Only
// on the test server, whose access rules ask the roles of the mark "pktest"
// for their passwords (scripts/test-postgresql.sh).
#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "frmlogin.h"
#include "login.h"
#include "password.h"
#include "serverroles.h"
#include "settings.h"
#include "sideconnection.h"
#include "startup.h"
#include "testkit.h"
#include "users.h"

#include <QLineEdit>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString kMark = QStringLiteral("pktest");

// Roles of the mark left by an earlier run go first (their rights in this
// database with them).
void dropRoles() {
    QSqlQuery q = db::exec(QStringLiteral("select rolname from pg_roles where rolname like ? order by rolname like 'paike%'"),
                           {QStringLiteral("%@") + kMark});
    QStringList roles;
    while (q.next()) roles << q.value(0).toString();
    for (const QString& r : roles) {
        db::exec(QStringLiteral("drop owned by %1").arg(dialect::quoted(r)));
        db::exec(QStringLiteral("drop role %1").arg(dialect::quoted(r)));
    }
}

// Runs one statement as a user's role; the server's error code, "" when it ran, "login" when the role cannot log in.
QString asUser(const QString& login, const QString& pass, const QString& sql, int* rows = nullptr) {
    db::Server s = *db::server();
    s.user = login::serverRole(kMark, login);
    s.password = pass;
    const SideConnection side(s);
    if (!side.ok()) return QStringLiteral("login");
    QSqlQuery q(side.conn());
    if (!q.exec(sql)) return q.lastError().nativeErrorCode();
    if (rows) *rows = q.isSelect() ? (q.last() ? q.at() + 1 : 0) : q.numRowsAffected();
    return QString();
}

users::Input user(const QString& login, const QString& pwd, const QString& qx) {
    return users::Input{login, pwd, login + QStringLiteral("的姓名"), QStringLiteral("13800000000"), {}, qx};
}

}  // namespace

class ServerRoles : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!onTestServer()) QSKIP("server roles exist only on a server");
    }
    void verifierIsTheServersOwn();
    void rightsFollowTheUsers();
    void loginWindowLogsInWithTheUsersRole();
};

// The password kept as a verifier logs in exactly as typed, also with the
// full-width characters and spaces of a Chinese keyboard (prepared as libpq
// prepares them); another password does not.
void ServerRoles::verifierIsTheServersOwn() {
    TempSchool school;
    dropRoles();
    serverroles::enable(kMark, settings::kDefaultLogin, settings::defaultPassword());
    const QString typed = QStringLiteral("密码　１２３ab");
    QCOMPARE(users::add(user(QStringLiteral("张老师"), typed, app::kRoleReadOnly)), std::nullopt);
    QCOMPARE(asUser(QStringLiteral("张老师"), typed, "select 1"), QString());
    QCOMPARE(asUser(QStringLiteral(" 张老师 "), typed, "select 1"), QString());  // as the login window cleans it
    QCOMPARE(asUser(QStringLiteral("张老师"), QStringLiteral("密码 123ab"), "select 1"), QString());  // NFKC: the same
    QCOMPARE(asUser(QStringLiteral("张老师"), QStringLiteral("密码123ab"), "select 1"), QString("login"));
    // What reaches the server is never the password.
    const QString v = password::scramVerifier(typed);
    QVERIFY(v.startsWith("SCRAM-SHA-256$4096:"));
    QVERIFY(!v.contains(typed));
}

void ServerRoles::rightsFollowTheUsers() {
    TempSchool school;
    dropRoles();
    school.lesson(1, 1, "王老师", "语文", 11);
    // Only the owner turns it on, with the user's own password.
    QVERIFY_THROWS_EXCEPTION(db::Error, serverroles::enable(kMark, settings::kDefaultLogin, "wrong"));
    QCOMPARE(serverroles::mark(), std::nullopt);
    serverroles::enable(kMark, settings::kDefaultLogin, settings::defaultPassword());
    QCOMPARE(serverroles::mark(), std::optional<QString>(kMark));
    QCOMPARE(users::add(user("reader", "reader1", app::kRoleReadOnly)), std::nullopt);
    QCOMPARE(users::add(user("boss", "boss12", app::kRoleAdmin)), std::nullopt);

    struct Case {
        const char* who;
        const char* pwd;
        QString sql;
        QString error;  // "" ran, 42501 refused
        int rows = -1;  // rows read or changed, when it ran
    };
    const QString lesson = "insert into tbkebiao (nj, bj, xm, xk, jc) values (1, 2, '王老师', '语文', 12)";
    const QList<Case> cases{
        {"reader", "reader1", "select * from tbkebiao", "", 1},
        {"reader", "reader1", lesson, "42501"},
        {"reader", "reader1", "update admin_user set qx='超级管理员' where login='reader'", "42501"},
        {"reader", "reader1", "select pwd from admin_user", "42501"},
        {"reader", "reader1", "select login from admin_user", "", 3},
        {"reader", "reader1", "update admin_user set sj='1390000' where login='reader'", "", 1},
        {"reader", "reader1", "update admin_user set sj='1390000' where login='boss'", "", 0},
        {"reader", "reader1", "delete from tb_audit", "42501"},
        {"boss", "boss12", lesson, "", 1},
        {"boss", "boss12", "update admin_user set xm='新名' where login='reader'", "", 1},
        {"boss", "boss12", "delete from tb_audit", "42501"},
        {"boss", "wrong", "select 1", "login"},
    };
    for (const Case& c : cases) {
        int rows = -1;
        const QString error = asUser(c.who, c.pwd, c.sql, &rows);
        QVERIFY2(error == c.error, qPrintable(QString("%1: %2 gave %3").arg(c.who, c.sql, error)));
        if (c.error.isEmpty() && c.rows >= 0) QVERIFY2(rows == c.rows, qPrintable(QString("%1: %2 rows %3").arg(c.who, c.sql).arg(rows)));
    }
    // The record names the role that made the change.
    QCOMPARE(query("select yh from tb_audit where bm='tbkebiao' and cz='INSERT' order by ID desc limit 1"),
             QStringList{login::serverRole(kMark, "boss")});

    // 用户管理 changes the right, the name, the password; deleting takes the role away.
    const qint64 reader = db::value("select ID from admin_User where login='reader'").toLongLong();
    QCOMPARE(users::update(reader, user("reader2", "", app::kRoleAdmin)), std::nullopt);
    QCOMPARE(asUser("reader2", "reader1", lesson), QString());
    QCOMPARE(asUser("reader", "reader1", "select 1"), QString("login"));
    QCOMPARE(users::update(reader, user("reader2", "newpass", app::kRoleReadOnly)), std::nullopt);
    QCOMPARE(asUser("reader2", "newpass", lesson), QString("42501"));
    QCOMPARE(asUser("reader2", "reader1", "select 1"), QString("login"));
    QCOMPARE(users::remove(reader), std::nullopt);
    QCOMPARE(asUser("reader2", "newpass", "select 1"), QString("login"));
    QCOMPARE(countRows("select count(*) from pg_roles where rolname=?", {login::serverRole(kMark, "reader2")}), 0);

    // A user logging in on the owner's account gets a role with the password typed.
    db::insert("admin_User", {{"login", "later"}, {"pwd", password::hash("later1")}, {"xm", "x"}, {"qx", app::kRoleReadOnly}});
    QCOMPARE(asUser("later", "later1", "select 1"), QString("login"));
    login::setAfterLogin([](const login::Account& a, const QString& p) { serverroles::afterLogin(a.login, a.qx, p); });
    QCOMPARE(login::authenticate("later", "later1"), login::Refusal::None);
    login::setAfterLogin({});
    QCOMPARE(asUser("later", "later1", lesson), QString("42501"));
}

void ServerRoles::loginWindowLogsInWithTheUsersRole() {
    FakeUi fake;
    TempSchool school;
    dropRoles();
    serverroles::enable(kMark, settings::kDefaultLogin, settings::defaultPassword());
    QCOMPARE(users::add(user("reader", "reader1", app::kRoleReadOnly)), std::nullopt);
    db::close();
    {
        QSettings s(settings::filePath(), QSettings::IniFormat);
        s.setValue("database/roles", kMark);
    }
    auto instance = startup::run();
    QVERIFY2(instance, qPrintable(fake.texts().join(" | ").replace("\r\n", " ").right(300)));
    QVERIFY(startup::pendingLogin());
    QVERIFY(!db::isOpen());

    struct Try {
        const char* user;
        const char* pwd;
        QString told;  // the warning, or "" when logged in
    };
    for (const Try& t : {Try{"reader", "wrong1", "用户名或密码错误！"}, Try{"nobody", "reader1", "用户名或密码错误！"},
                         Try{" Reader ", "reader1", ""}}) {
        FrmLogin w;
        w.show();
        auto* name = w.findChild<QLineEdit*>("Text1");
        auto* pass = w.findChild<QLineEdit*>("txtPass");
        QVERIFY(name && pass);
        name->clear();
        pass->clear();
        QTest::keyClicks(name, t.user);
        QTest::keyClicks(pass, t.pwd);
        const qsizetype before = fake.shown.size();
        QTest::keyClick(pass, Qt::Key_Return);
        if (!t.told.isEmpty()) {
            QCOMPARE(fake.shown.size(), before + 1);
            QCOMPARE(fake.shown.last().text, t.told);
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!db::isOpen());
            continue;
        }
        QVERIFY2(w.result() == int(QDialog::Accepted), qPrintable(fake.texts().join(" | ").replace("\r\n", " ").right(300)));
        QCOMPARE(db::value("select session_user").toString(), login::serverRole(kMark, "reader"));
        QCOMPARE(app::g().gQx, app::kRoleReadOnly);
        QVERIFY(db::isReadOnly());
        // Their own password, checked by the server, changed in their own role.
        users::OwnChange change{"reader", "reader的姓名", "reader1", "reader9", "reader9", "139", "r@example.com"};
        QCOMPARE(users::changeOwn("reader", change), std::nullopt);
        change.oldPwd = "nothers";
        QCOMPARE(users::changeOwn("reader", change)->text, users::kWrongOldPassword);
        QCOMPARE(asUser("reader", "reader9", "select 1"), QString());
        QCOMPARE(asUser("reader", "reader1", "select 1"), QString("login"));
    }
    // 重新登录: the connection of the last user's role goes.
    startup::logOutOfServer();
    QVERIFY(startup::pendingLogin());
    QVERIFY(!db::isOpen());
}

QTEST_MAIN(ServerRoles)
#include "tst_serverroles.moc"
