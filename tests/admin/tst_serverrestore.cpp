// Restoring a backup when the school lives on the server: the backup goes
// into a new database beside the live one, and every program on the former
// database follows. The other program is this test binary started again
// with --follower. Apart from the naming rule, only on the test server.
#include "appcontext.h"
#include "db.h"
#include "dbfiles.h"
#include "handover.h"
#include "livechanges.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "schema.h"
#include "scratch.h"
#include "serverdump.h"
#include "settings.h"
#include "startup.h"
#include "testkit.h"
#include "testplatform.h"
#include "uikit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cstdio>

using ui::Answer;

namespace {

QString today() { return dbfiles::dateText(QDate::currentDate()); }

// The main window with the admin screens; a restore chosen from its menu.
struct Main {
    MDIfrm w;
    Main() { w.show(); }
    void restore(FakeUi& fake, const QString& file, std::initializer_list<Answer> answers) {
        fake.answerFiles({file});
        fake.answer(answers);
        QVERIFY(w.item("munSJHY")->isVisible() && w.item("munSJHY")->isEnabled());
        w.item("munSJHY")->trigger();
    }
};

// A connection of the test's own to a database of the test server, by name.
class Named {
public:
    explicit Named(const QString& database) {
        db::Server s = *testServer();
        s.name = database;
        QSqlDatabase c = *db::addServerConnection("named", s, nullptr);
        QVERIFY2(c.open(), qPrintable(c.lastError().text()));
    }
    ~Named() {
        QSqlDatabase::database("named", false).close();
        QSqlDatabase::removeDatabase("named");
    }
    QSqlDatabase conn() const { return QSqlDatabase::database("named", false); }
    QStringList rows(const QString& sql) const {
        QSqlQuery q(conn());
        QStringList out;
        if (q.exec(sql))
            while (q.next()) out << q.value(0).toString();
        return out;
    }
};

// Databases on the server made by restores of the test's database.
QStringList restoredDatabases() {
    Named admin("postgres");
    return admin.rows(QString("select datname from pg_database where datname like '%1\\_r%' order by 1")
                          .arg(testServer()->name));
}

// Puts the test's database back as the school's and drops what restores made.
void cleanUp() {
    QString why;
    QVERIFY2(db::openServer(*testServer(), &why), qPrintable(why));
    settings::setDatabaseServer(testServer());
    db::exec(QString("comment on database \"%1\" is null").arg(testServer()->name));
    for (const QString& name : restoredDatabases()) db::exec(QString("drop database if exists \"%1\"").arg(name));
}

// A backup of the test's school, made by the program.
QString backupOf(const QString& label) {
    const QString file = dbfiles::backupPath(label, QDate::currentDate());
    QString why;
    if (!dbfiles::backup(file, &why)) qWarning("backup: %s", qPrintable(why));
    return file;
}

// The other program: --follower <program folder> wait|start. It starts as the
// program does (startup::run) with the settings of that folder, prints
// "on <database>" and, with wait, waits to hear that every table changed;
// then prints "now <database> <settings' database>" and what it was told.
int follower(const QStringList& a) {
    app::setProgramDir(a.value(0));
    FakeUi fake;
    const auto instance = startup::run();
    if (!instance) {
        std::printf("refused: %s\n", qPrintable(fake.texts().join(" | ")));
        return 2;
    }
    std::printf("on %s\n", qPrintable(db::server()->name));
    std::fflush(stdout);
    // busy: a step of the clerk holds a transaction when the school is
    // replaced; it ends when a line comes on the standard input. The server
    // tells a session in a transaction nothing until it ends: the step ends
    // on the former database, then the program follows.
    std::unique_ptr<db::Transaction> held;
    std::unique_ptr<QSocketNotifier> input;
    if (a.value(1) == "busy") {
        held = std::make_unique<db::Transaction>();
        db::exec("select count(*) from tbnianji");
        input = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, input.get(), [&] {
            input->setEnabled(false);
            try {
                held->commit();
                std::printf("ended\n");
            } catch (const db::Error& e) {
                std::printf("lost: %s\n", qPrintable(e.message));
            }
            std::fflush(stdout);
            held.reset();
        });
    }
    if (a.value(1) == "wait" || a.value(1) == "busy") {
        QEventLoop loop;
        QObject::connect(&db::changes(), &db::LiveChanges::changed, &loop, [&](const QSet<QString>& tables) {
            if (tables.contains("tbnianji") && tables.contains("admin_user")) loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::printf("now %s %s\n", qPrintable(db::server()->name), qPrintable(settings::databaseServer()->name));
    std::printf("told: %s\n", qPrintable(fake.texts().join(" | ")));
    std::printf("grade: %s\n", qPrintable(query("select njmc from tbnianji").join(",")));
    std::fflush(stdout);
    db::close();
    return 0;
}

class Follower {
public:
    Follower(const QString& folder, const QString& mode) {
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"--follower", folder, mode});
        p.start();
    }
    ~Follower() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
    QString line() {
        while (!p.canReadLine() && p.waitForReadyRead(30000)) {}
        return QString::fromLocal8Bit(p.readLine()).trimmed();
    }
    QString rest() {
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QProcess p;
};

// A program folder of its own whose settings name the test's database.
struct OtherFolder {
    QTemporaryDir dir;
    OtherFolder() {
        const QString own = app::programDir();
        app::setProgramDir(dir.path());
        QDir().mkpath(app::dataDir());
        settings::setDatabaseServer(testServer());
        app::setProgramDir(own);
    }
};

}  // namespace

class ServerRestore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAdminScreens(); }
    void namesOfNewDatabases_data();
    void namesOfNewDatabases();
    void backupComesBackInANewDatabase();
    void refusedBackupsLeaveNoDatabase_data();
    void refusedBackupsLeaveNoDatabase();
    void accountWithoutCreateDbIsTold();
    void otherProgramsFollow();
    void passwordGoesToTheToolsInAFileOfItsOwn_data();
    void passwordGoesToTheToolsInAFileOfItsOwn();
};

void ServerRestore::namesOfNewDatabases_data() {
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("fresh");
    QTest::newRow("plain") << "paike" << "paike_r20261213_153000";
    QTest::newRow("capitals and other characters") << "School-1 排课" << "school_1____r20261213_153000";
    QTest::newRow("an earlier restore's stamp") << "paike_r20261201_080000" << "paike_r20261213_153000";
    QTest::newRow("an earlier restore's stamp and number") << "paike_r20261201_080000_2" << "paike_r20261213_153000";
    QTest::newRow("nothing usable left") << "" << "paike_r20261213_153000";
    QTest::newRow("long") << QString(70, 'x') << QString(43, 'x') + "_r20261213_153000";
}

void ServerRestore::namesOfNewDatabases() {
    QFETCH(QString, live);
    QFETCH(QString, fresh);
    const QString name = serverdump::freshName(live, QDateTime(QDate(2026, 12, 13), QTime(15, 30, 0)));
    QCOMPARE(name, fresh);
    QVERIFY(name.toUtf8().size() + 3 <= 63);
}

void ServerRestore::backupComesBackInANewDatabase() {
    if (!onTestServer()) QSKIP("a restore into a new database needs a server");
    const QString live = testServer()->name;
    {
        TempSchool school;
        school.grade(1, "高一", 3);
        const QString file = backupOf("期中");
        QVERIFY(fileBytes(file).startsWith("PGDMP"));
        db::exec("update tbnianji set njmc='改过的'");
        db::insert("tbnianji", {{"nj", 2}, {"njmc", "高二"}, {"bjn", 2}});

        FakeUi fake;
        Main main;
        main.restore(fake, file, {Answer::Yes, Answer::No});
        const QStringList made = restoredDatabases();
        QCOMPARE(made.size(), 1);
        const QString fresh = made.first();
        QVERIFY2(fresh.startsWith(live + "_r"), qPrintable(fresh));
        QCOMPARE(fake.texts().size(), 2);
        QVERIFY2(fake.texts()[0].startsWith("还原时将在服务器上新建一个数据库") && !fake.texts()[0].contains("覆盖"),
                 qPrintable(fake.texts()[0]));
        QCOMPARE(fake.texts()[1], "数据已经成功还原到服务器上新建的数据库 " + fresh + "！\r\n\r\n原来的数据库 " + live +
                                      " 保留未动，可作退回之用（删除新的数据库，再把各电脑设置中的数据库改回原来的）。其他用户的程序会自动改用还原后的数据库。"
                                      "\r\n\r\n请重新登陆！ ");
        // The program and its settings are on the new database, holding the backup's rows.
        QCOMPARE(db::server()->name, fresh);
        QCOMPARE(settings::databaseServer()->name, fresh);
        QCOMPARE(query("select njmc from tbnianji order by nj"), QStringList{"高一"});
        QVERIFY(db::insert("tbnianji", {{"nj", 3}, {"njmc", "高三"}, {"bjn", 1}}) > 0);
        // The live database is as it was, marked as replaced.
        {
            Named former(live);
            QCOMPARE(former.rows("select njmc from tbnianji order by nj"), (QStringList{"改过的", "高二"}));
            QCOMPARE(handover::successor(former.conn()), fresh);
        }
        QCOMPARE(handover::successor(db::connection()), QString());
    }
    cleanUp();
}

void ServerRestore::refusedBackupsLeaveNoDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("a backup of the file") << "sqlite" << "这是本机数据库文件的备份" << true;
    QTest::newRow("not a dump") << "text" << "文件不是数据库服务器的备份" << true;
    QTest::newRow("a damaged dump") << "damaged" << "备份文件已损坏或不完整" << true;
    QTest::newRow("a dump cut short") << "cut" << "备份文件已损坏或不完整" << true;
    QTest::newRow("a dump of another program") << "foreign" << "" << true;
}

void ServerRestore::refusedBackupsLeaveNoDatabase() {
    if (!onTestServer()) QSKIP("a restore into a new database needs a server");
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, invalid);
    {
        TempSchool school;
        school.grade(1, "高一", 3);
        const QString good = backupOf("good");
        const QString file = QDir(scratch::backupFolder()).filePath("排课_" + today() + "_" + kind + ".bak");
        QByteArray bytes = fileBytes(good);
        QString why;
        if (kind == "sqlite") {
            QVERIFY(schema::createDatabase(file, &why));
        } else if (kind == "foreign") {
            Named admin("postgres");
            QSqlQuery q(admin.conn());
            q.exec("drop database if exists paike_foreign");
            QVERIFY(q.exec("create database paike_foreign"));
            db::Server other = *testServer();
            other.name = "paike_foreign";
            {
                QSqlDatabase c = *db::addServerConnection("foreign", other, nullptr);
                QVERIFY(c.open());
                QVERIFY(QSqlQuery(c).exec("create table orders (id int, what text)"));
                c.close();
            }
            QSqlDatabase::removeDatabase("foreign");
            QVERIFY2(serverdump::dump(other, file, &why), qPrintable(why));
            QVERIFY(q.exec("drop database paike_foreign"));
        } else {
            if (kind == "text") bytes = "排课的备份？\n";
            if (kind == "damaged") bytes = bytes.left(5) + QByteArray(bytes.size() - 5, '\x7f');
            if (kind == "cut") bytes.truncate(bytes.size() * 2 / 3);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        db::exec("update tbnianji set njmc='改过的'");
        FakeUi fake;
        Main main;
        main.restore(fake, file, {Answer::Yes});
        QCOMPARE(fake.texts().size(), 2);
        const QString told = fake.texts()[1];
        QVERIFY2(told.startsWith(invalid ? "报错，还原失败！用来还原的备份数据库文件不合法"
                                         : "不能完成数据还原！当前数据库没有任何改动。"),
                 qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        // Nothing left behind, nothing switched, the live rows as they were.
        QCOMPARE(restoredDatabases(), QStringList());
        QCOMPARE(db::server()->name, testServer()->name);
        QCOMPARE(settings::databaseServer()->name, testServer()->name);
        QCOMPARE(query("select njmc from tbnianji"), QStringList{"改过的"});
        QCOMPARE(handover::successor(db::connection()), QString());
    }
    cleanUp();
}

void ServerRestore::accountWithoutCreateDbIsTold() {
    if (!onTestServer()) QSKIP("rights on a server");
    {
        TempSchool school;
        const QString file = backupOf("rights");
        db::exec("drop role if exists paike_clerk");
        db::exec("create role paike_clerk login nocreatedb");
        db::exec("grant all on all tables in schema public to paike_clerk");
        db::Server clerk = *testServer();
        clerk.user = "paike_clerk";
        QString why;
        QVERIFY2(db::openServer(clerk, &why), qPrintable(why));
        QCOMPARE(serverdump::restore(file, &why), dbfiles::Outcome::Failed);
        QVERIFY2(why.contains("服务器账户 paike_clerk 没有建立数据库的权限") && why.contains("CREATEDB"), qPrintable(why));
        QCOMPARE(restoredDatabases(), QStringList());
        QCOMPARE(db::server()->user, QString("paike_clerk"));
        QVERIFY2(db::openServer(*testServer(), &why), qPrintable(why));
        db::exec("drop owned by paike_clerk");
        db::exec("drop role paike_clerk");
    }
    cleanUp();
}

void ServerRestore::otherProgramsFollow() {
    if (!onTestServer()) QSKIP("several programs share a school on a server only");
    const QString live = testServer()->name;
    {
        TempSchool school;
        school.grade(1, "高一", 3);
        const QString file = backupOf("others");
        db::exec("update tbnianji set njmc='改过的'");

        // One program is on the database when it is replaced.
        OtherFolder running;
        Follower before(running.dir.path(), "wait");
        QCOMPARE(before.line(), "on " + live);
        // Another is in the middle of a step.
        OtherFolder stepping;
        Follower busy(stepping.dir.path(), "busy");
        QCOMPARE(busy.line(), "on " + live);
        FakeUi fake;
        Main main;
        main.restore(fake, file, {Answer::Yes, Answer::No});
        const QString fresh = db::server()->name;
        QVERIFY(fresh != live);
        const QString told = "told: 学校数据已由其他用户从备份还原，程序将连接到还原后的数据库 " + fresh +
                             "。\r\n\r\n（原来的数据库 " + live + " 保留未动。）";
        QCOMPARE(before.rest(), "now " + fresh + " " + fresh + "\n" + told + "\ngrade: 高一");
        busy.p.write("go\n");
        QCOMPARE(busy.rest(), "ended\nnow " + fresh + " " + fresh + "\n" + told + "\ngrade: 高一");

        // Another starts later on settings that name the former database.
        OtherFolder later;
        Follower after(later.dir.path(), "start");
        QCOMPARE(after.line(), "on " + fresh);
        QCOMPARE(after.rest(), "now " + fresh + " " + fresh + "\n" + told + "\ngrade: 高一");

        // The way back: with the new database dropped, the former one is the
        // school again for settings that name it.
        QString why;
        QVERIFY2(db::openServer(*testServer(), &why), qPrintable(why));
        db::exec(QString("drop database \"%1\"").arg(fresh));
        OtherFolder back;
        Follower again(back.dir.path(), "start");
        QCOMPARE(again.line(), "on " + live);
        QCOMPARE(again.rest(), "now " + live + " " + live + "\ntold: \ngrade: 改过的");
    }
    cleanUp();
}

void ServerRestore::passwordGoesToTheToolsInAFileOfItsOwn_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("line");  // of the password file; empty: no file
    QTest::newRow("typed, with the file's separators") << R"(ge:heim\nis)" << R"(*:*:*:*:ge\:heim\\nis)";
    QTest::newRow("none typed (~/.pgpass)") << "" << "";
}

void ServerRestore::passwordGoesToTheToolsInAFileOfItsOwn() {
    QFETCH(QString, password);
    QFETCH(QString, line);
    if (!testplatform::hasLinuxTools()) QSKIP("the stand-in pg_dump is a shell script (Linux only)");
    TempSchool school;
    // A pg_dump of the test's own that writes down how it got the password.
    QTemporaryDir tools;
    const QString seen = tools.filePath("seen");
    {
        QFile tool(tools.filePath("pg_dump"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(R"(#!/bin/sh
{ echo "${PGPASSWORD-}"; echo "${PGPASSFILE-}"
  [ -z "$PGPASSFILE" ] || { stat -c %a "$PGPASSFILE"; cat "$PGPASSFILE"; }; } > "$SEEN"
)");
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    qputenv("SEEN", QFile::encodeName(seen));
    qputenv("PGPASSWORD", "from the environment");
    db::Server s;
    s.host = "localhost";
    s.name = "school";
    s.user = "clerk";
    s.password = password;
    QString why;
    const bool dumped = serverdump::dump(s, QDir(school.dir()).filePath("dump.part"), &why);
    qputenv("PATH", path);
    qunsetenv("PGPASSWORD");
    QVERIFY2(dumped, qPrintable(why));
    const QStringList got = QString::fromUtf8(fileBytes(seen)).split('\n');
    if (line.isEmpty()) {
        // The clerk's own ways of giving a password are left as they are.
        QCOMPARE(got.mid(0, 2), (QStringList{"from the environment", ""}));
        return;
    }
    QCOMPARE(got.value(0), QString());  // never in the environment
    const QString file = got.value(1);
    QVERIFY2(file.startsWith(QDir(app::dataDir()).filePath(".pgpass-")), qPrintable(file));
    QCOMPARE(got.value(2), "600");
    QCOMPARE(got.value(3), line);
    QVERIFY2(!QFile::exists(file), "removed after");
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--follower") == 0) return follower(app.arguments().mid(2));
    ServerRestore t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverrestore.moc"
