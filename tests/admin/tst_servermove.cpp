// Moving a school from its database file to the server and back
// (数据库管理 → 迁移到服务器, 导出为本地数据库). Only on the test server.
#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "frmpk_db_server.h"
#include "registerscreens.h"
#include "sampleschool.h"
#include "schema.h"
#include "servermove.h"
#include "settings.h"
#include "testkit.h"
#include "uikit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QtTest>

using ui::Answer;

namespace {

// A connection of the test's own on a database file.
class FileConnection {
public:
    explicit FileConnection(const QString& path) {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "file");
        c.setDatabaseName(path);
        QVERIFY(c.open());
        dialect::prepare(c, nullptr);
    }
    ~FileConnection() {
        QSqlDatabase::database("file", false).close();
        QSqlDatabase::removeDatabase("file");
    }
    QSqlDatabase conn() const { return QSqlDatabase::database("file", false); }
};

// Empties the test's server database (as its administrator made it for the
// school) and opens the shared connection on a database file instead.
void emptyServerAndOpen(const QString& file) {
    db::exec("drop schema public cascade");
    db::exec("create schema public");
    settings::setDatabaseServer(std::nullopt);
    QString why;
    QVERIFY2(db::open(file, &why), qPrintable(why));
}

}  // namespace

class ServerMove : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAdminScreens(); }
    void init() {
        if (!onTestServer()) QSKIP("moving a school to a server needs one");
    }
    void largeSchoolThereAndBackIdentical();
    void screenMovesAndRefusesABusyDatabase();
};

void ServerMove::largeSchoolThereAndBackIdentical() {
    TempSchool school;
    const QString file = school.dir() + "/data/school.db";
    QString why;
    QVERIFY(schema::createDatabase(file, &why));
    emptyServerAndOpen(file);
    sample::build(sample::large());
    const int lessons = countRows("select count(*) from tbkebiao");
    QVERIFY(lessons > 5000);

    QVERIFY2(servermove::moveToServer(*testServer(), &why), qPrintable(why));
    QVERIFY(db::onServer());
    QVERIFY(settings::databaseServer() == testServer());
    QCOMPARE(countRows("select count(*) from tbkebiao"), lessons);
    {
        FileConnection source(file);
        QCOMPARE(servermove::difference(source.conn(), db::connection()), QString());
    }
    // New rows on the server take IDs after the copied ones.
    const qint64 last = db::value("select max(ID) from tbkebiao").toLongLong();
    QCOMPARE(db::insert("tbkebiao", {{"nj", 1}, {"njmc", "x"}, {"bj", 1}, {"xm", "x"}, {"xk", "x"}, {"jc", 11}}), last + 1);
    db::exec("delete from tbkebiao where ID=?", {last + 1});

    const QString back = school.dir() + "/back.db";
    QVERIFY2(servermove::exportToFile(back, &why), qPrintable(why));
    QVERIFY(db::onServer());  // the program stays on the server
    {
        FileConnection copy(back);
        QCOMPARE(servermove::difference(copy.conn(), db::connection()), QString());
    }
    QCOMPARE(schema::checkFile(back), QString());
    // Never over an existing file.
    QVERIFY(!servermove::exportToFile(back, &why));
    QVERIFY(why.contains("文件已经存在"));
}

void ServerMove::screenMovesAndRefusesABusyDatabase() {
    TempSchool school;
    const QString file = school.dir() + "/data/school.db";
    QString why;
    QVERIFY(schema::createDatabase(file, &why));
    // The server's database still holds a school: refused, nothing changes.
    {
        FakeUi fake;
        const db::Server busy = *testServer();
        settings::setDatabaseServer(std::nullopt);
        QVERIFY(db::open(file, &why));
        school.grade(1, "高一", 3);
        FrmPk_db_server w;
        w.show();
        for (auto [box, text] : {std::pair{"txt_host", busy.host}, {"txt_port", QString::number(busy.port)},
                                 {"txt_name", busy.name}, {"txt_user", busy.user}}) {
            auto* e = child<QLineEdit>(&w, box);
            e->selectAll();
            QTest::keyClicks(e, text);
        }
        fake.answer({Answer::Yes});
        QTest::mouseClick(child<QPushButton>(&w, "cmd_move"), Qt::LeftButton);
        QCOMPARE(fake.texts().size(), 2);
        QCOMPARE(fake.texts()[0], "确定要把当前学校的数据迁移到" + busy.text() + "吗？");
        QVERIFY2(fake.texts()[1].startsWith("迁移失败！本机的数据库和设置没有任何改动。"), qPrintable(fake.texts()[1]));
        QVERIFY(fake.texts()[1].contains("不是空的"));
        QVERIFY(!db::onServer());
        QVERIFY(!settings::databaseServer().has_value());

        // Emptied by its administrator, it takes the school.
        db::close();
        QVERIFY(db::openServer(busy, &why));
        emptyServerAndOpen(file);
        fake.clear();
        fake.answer({Answer::Yes});
        QTest::mouseClick(child<QPushButton>(&w, "cmd_move"), Qt::LeftButton);
        QCOMPARE(fake.texts().size(), 2);
        QVERIFY2(fake.texts()[1].startsWith("数据已迁移到"), qPrintable(fake.texts()[1]));
        QVERIFY(db::onServer());
        QCOMPARE(query("select njmc from tbnianji"), QStringList{"高一"});
    }
}

QTEST_MAIN(ServerMove)
#include "tst_servermove.moc"
