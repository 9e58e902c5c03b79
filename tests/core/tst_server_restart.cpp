// The program on a PostgreSQL server that stops and starts again while it
// runs: a cluster of this test's own (initdb in a temporary folder, a local
// socket only), stopped and started with pg_ctl inside the tests.
#include "appcontext.h"
#include "db.h"
#include "livechanges.h"
#include "reconnect.h"
#include "schema.h"
#include "testkit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "testplatform.h"

namespace {

// A throw-away PostgreSQL cluster. The programs come from PAIKE_PG_BIN; as
// root they run as PAIKE_PG_OWNER (the server refuses to run as root), both
// set by scripts/test-postgresql.sh.
class Cluster {
public:
    Cluster() {
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QDir(dir_.path()).mkpath(QStringLiteral("data"));
        QDir(dir_.path()).mkpath(QStringLiteral("socket"));
        if (!owner_.isEmpty() && !command(QStringLiteral("chown"), {QStringLiteral("-R"), owner_, dir_.path()})) return;
        if (!tool(QStringLiteral("initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("paike"),
                                             QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                             QStringLiteral("--locale=C.UTF-8")}))
            return;
        // One account gives a password; the rest are trusted on the socket.
        QFile hba(data() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly)) return;
        const QByteArray rest = hba.readAll();
        hba.close();
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        hba.write("local all paike_pw scram-sha-256\n" + rest);
        hba.close();
        ok_ = start();
    }
    ~Cluster() {
        if (ok_) stop();
    }
    bool ok() const { return ok_; }
    QString log() const {
        QFile f(dir_.path() + QStringLiteral("/server.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : output_;
    }
    bool start() {
        return tool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data(), QStringLiteral("-l"), dir_.path() + QStringLiteral("/server.log"),
                     QStringLiteral("-w"), QStringLiteral("-o"),
                     QStringLiteral("-k %1 -p %2 -c listen_addresses=''").arg(socket()).arg(kPort),
                     QStringLiteral("start")});
    }
    bool stop() {
        return tool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                     QStringLiteral("stop")});
    }
    db::Server server(const QString& user, const QString& password = {}) const {
        db::Server s;
        s.host = socket();
        s.port = kPort;
        s.name = QStringLiteral("postgres");
        s.user = user;
        s.password = password;
        return s;
    }

private:
    static constexpr int kPort = 55433;
    QString data() const { return dir_.path() + QStringLiteral("/data"); }
    QString socket() const { return dir_.path() + QStringLiteral("/socket"); }
    bool tool(const QString& name, const QStringList& args) {
        const QString program = QDir(qEnvironmentVariable("PAIKE_PG_BIN")).filePath(name);
        if (owner_.isEmpty()) return command(program, args);
        return command(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), owner_, QStringLiteral("--"), program} + args);
    }
    bool command(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        output_ += QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    QTemporaryDir dir_;
    QString owner_ = testplatform::superuser() ? qEnvironmentVariable("PAIKE_PG_OWNER") : QString();
    QString output_;
    bool ok_ = false;
};

#define NEEDS_CLUSTER()                                                                                       \
    do {                                                                                                      \
        if (qEnvironmentVariableIsEmpty("PAIKE_PG_BIN"))                                                      \
            QSKIP("starts and stops a PostgreSQL server of its own: run through scripts/test-postgresql.sh"); \
    } while (false)

bool heardTable(const QSignalSpy& spy, const QString& table) {
    for (const QList<QVariant>& call : spy)
        if (call.value(0).value<QSet<QString>>().contains(table)) return true;
    return false;
}

}  // namespace

class ServerRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("PAIKE_PG_BIN")) return;
        pg_ = std::make_unique<Cluster>();
        reconnect::watch();
    }
    void init();
    void cleanup() { db::close(); }
    void cleanupTestCase() { pg_.reset(); }
    void stepsTellTheBreakOnceAndWorkAgainAfterTheRestart();
    void reconnectsWithThePasswordAskingOnlyWhenItNoLongerWorks_data();
    void reconnectsWithThePasswordAskingOnlyWhenItNoLongerWorks();

private:
    std::unique_ptr<Cluster> pg_;
    QTemporaryDir folder_;
};

// Each test on a new school in the cluster's database.
void ServerRestart::init() {
    NEEDS_CLUSTER();
    QVERIFY2(pg_->ok(), qPrintable(pg_->log()));
    app::setProgramDir(folder_.path());
    QString why;
    QVERIFY2(db::openServer(pg_->server(QStringLiteral("paike")), &why), qPrintable(why));
    db::exec(QStringLiteral("drop schema if exists public cascade"));
    db::exec(QStringLiteral("create schema public"));
    db::exec(QStringLiteral("drop role if exists paike_pw"));
}

void ServerRestart::stepsTellTheBreakOnceAndWorkAgainAfterTheRestart() {
    Cluster& pg = *pg_;
    QString why;
    QVERIFY2(schema::createOnServer(&why), qPrintable(why));
    FakeUi fake;
    QSignalSpy heard(&db::changes(), &db::LiveChanges::changed);

    // The server stops in the middle of a step.
    bool stopped = false;
    QVERIFY(!db::guard(QStringLiteral("排课"), [&] {
        db::Transaction t;
        db::insert(QStringLiteral("tbxueke"), {{"xk", QStringLiteral("语文")}, {"px", 1}});
        stopped = pg.stop();
        db::exec(QStringLiteral("select count(*) from tbxueke"));
        t.commit();
    }));
    QVERIFY2(stopped, qPrintable(pg.log()));
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(fake.last().text.contains(QStringLiteral("与数据库服务器的连接已断开")) &&
                 fake.last().text.contains(QStringLiteral("“排课”没有完成")),
             qPrintable(fake.last().text));
    QVERIFY(db::onServer());
    QVERIFY(db::lost());

    // Tried again while the server is down: told it is not back yet.
    QVERIFY(!db::guard(QStringLiteral("排课"), [] {
        db::Transaction t;
        db::exec(QStringLiteral("delete from tbxueke"));
        t.commit();
    }));
    QCOMPARE(fake.shown.size(), 2);
    QVERIFY2(fake.last().text.contains(QStringLiteral("还没有恢复")), qPrintable(fake.last().text));

    QVERIFY2(pg.start(), qPrintable(pg.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!db::lost(), 30000);
    QVERIFY(db::isOpen());
    QCOMPARE(fake.shown.size(), 3);
    QVERIFY2(fake.last().text.contains(QStringLiteral("连接已恢复")), qPrintable(fake.last().text));
    // Every open screen reads again.
    QVERIFY(heardTable(heard, QStringLiteral("tbkebiao")));
    // The broken step left nothing.
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);

    // Other clerks' changes are heard again.
    heard.clear();
    {
        QSqlDatabase other = *db::addServerConnection(QStringLiteral("other"), pg.server(QStringLiteral("paike")), nullptr);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("insert into tbjsmd (xm, xk) values ('张三', '数学')")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QTRY_VERIFY_WITH_TIMEOUT(heardTable(heard, QStringLiteral("tbjsmd")), 10000);

    // The step can be done again.
    QVERIFY(db::guard(QStringLiteral("排课"), [] {
        db::Transaction t;
        db::insert(QStringLiteral("tbxueke"), {{"xk", QStringLiteral("语文")}, {"px", 1}});
        t.commit();
    }));
    QCOMPARE(countRows("select count(*) from tbxueke"), 1);
    QCOMPARE(fake.shown.size(), 3);
}

void ServerRestart::reconnectsWithThePasswordAskingOnlyWhenItNoLongerWorks_data() {
    QTest::addColumn<QString>("changedTo");  // empty: the password stays
    QTest::newRow("the same password") << QString();
    QTest::newRow("a new password") << QStringLiteral("zwei");
}

void ServerRestart::reconnectsWithThePasswordAskingOnlyWhenItNoLongerWorks() {
    QFETCH(QString, changedTo);
    Cluster& pg = *pg_;
    QString why;
    db::exec(QStringLiteral("create role paike_pw login superuser password 'eins'"));
    QVERIFY2(db::openServer(pg.server(QStringLiteral("paike_pw"), QStringLiteral("eins")), &why), qPrintable(why));
    QVERIFY2(schema::createOnServer(&why), qPrintable(why));
    if (!changedTo.isEmpty()) db::exec(QStringLiteral("alter role paike_pw password '%1'").arg(changedTo));
    FakeUi fake;
    fake.answerSecrets({QStringLiteral("zwei")});

    // No step meets the break: the program finds it by itself.
    QVERIFY2(pg.stop(), qPrintable(pg.log()));
    QTRY_VERIFY_WITH_TIMEOUT(db::lost(), 10000);
    QVERIFY2(pg.start(), qPrintable(pg.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!db::lost(), 30000);
    QVERIFY(db::isOpen());
    QCOMPARE(db::server()->user, QStringLiteral("paike_pw"));
    QCOMPARE(db::server()->password, changedTo.isEmpty() ? QStringLiteral("eins") : changedTo);
    // Asked only for a password that no longer works; nothing else told.
    QCOMPARE(fake.shown.size(), changedTo.isEmpty() ? 0 : 1);
    QCOMPARE(countRows("select count(*) from tb_set_sys_jieshu"), 1);
}

QTEST_GUILESS_MAIN(ServerRestart)
#include "tst_server_restart.moc"
