// Database, start-up, pinyin and password logic.
#include "appcontext.h"
#include "db.h"
#include "gbk.h"
#include "login.h"
#include "password.h"
#include "pinyin.h"
#include "schema.h"
#include "settings.h"
#include "startup.h"
#include "testkit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QtTest>

class CoreLogic : public QObject {
    Q_OBJECT
private slots:
    void schemaHasEveryTableAndColumn();
    void newDatabaseSeedsAndDefaults();
    void pinyin_data();
    void pinyin();
    void pinyinBoundaries_data();
    void pinyinBoundaries();
    void passwordForms();
    void loginRefusalsInOrder();
    void legacyDigestLoginUpgrades();
    void quoteInNameRoundTrips();
    void textComparesWithoutCase();
    void namesSortInPinyinOrder();
    void fileOpensWithoutOurCollation();
    void failedTransactionLeavesNothing();
    void startupRefusals();
    void startupRejectsBrokenFiles_data();
    void startupRejectsBrokenFiles();
    void startupCreatesDatabaseAndFolders();
};

void CoreLogic::schemaHasEveryTableAndColumn() {
    TempSchool school;
    const QList<QPair<QString, QStringList>> expected = {
        {"tbnianji", {"ID", "nj", "njmc", "bjn", "wkbj1", "wkbj2", "lkbj1", "lkbj2"}},
        {"tbxueke", {"ID", "xk", "px"}},
        {"tbjsmd", {"ID", "xm", "xk", "py"}},
        {"tbbjjs", {"ID", "nj", "njmc", "bj", "xk", "xkpx", "xm", "py"}},
        {"tbbjxkkeshi", {"ID", "nj", "njmc", "bj", "xk", "ks", "xkpx"}},
        {"tb_banzhuren", {"ID", "nj", "njmc", "bj", "xm"}},
        {"tbkebiao", {"ID", "nj", "njmc", "bj", "xm", "xk", "jc", "ampm", "wl", "xkpx"}},
        {"tb_set_xk_hd", {"ID", "xk", "jc"}},
        {"tb_set_js_hd", {"ID", "xm", "xk", "py", "jc"}},
        {"tb_gudingPk", {"ID", "jc", "mc"}},
        {"tb_set_sys_jieshu", {"ID", "lb", "jnall", "jnam", "jnpm"}},
        {"admin_User", {"ID", "login", "pwd", "xm", "qx", "sj", "Email"}},
        {"单位信息", {"单位名称", "负责人", "联系电话", "移动电话"}},
        {"admin_keshi_count", {"ID", "xnd", "xueqi", "zc1", "zc2", "rq1", "rq2", "nj", "njmc", "xq11", "xq12",
                               "xq21", "xq22", "xq31", "xq32", "xq41", "xq42", "xq51", "xq52", "countdt"}},
        {"admin_keshi_list", {"ID", "admin_keshi_count_ID", "xnd", "xueqi", "zc1", "zc2", "rq1", "rq2", "nj",
                              "njmc", "xm", "xk", "jnall", "jnwk", "jnlk", "countdt"}},
        {"count_onejs_kebiao", {"ampm", "wl"}},
        {"tb_check_bjjsxm", {"ID", "xm", "xk"}},
    };
    for (const auto& [table, cols] : expected) {
        const QSqlRecord rec = db::connection().record(table);
        QVERIFY2(!rec.isEmpty(), qPrintable(table));
        QStringList have;
        for (int i = 0; i < rec.count(); ++i) have << rec.fieldName(i);
        QCOMPARE(have, cols);
    }
    QVERIFY(schema::verify(db::connection()).isEmpty());
    // IDs are automatic and keep counting.
    const qint64 a = db::insert("tbxueke", {{"xk", "语文"}, {"px", 1}});
    const qint64 b = db::insert("tbxueke", {{"xk", "数学"}, {"px", 2}});
    QVERIFY(a > 0 && b == a + 1);
}

void CoreLogic::newDatabaseSeedsAndDefaults() {
    TempSchool school;
    QSqlQuery u = db::exec("select login, qx, pwd from admin_User");
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toString(), QString("admin"));
    QCOMPARE(u.value(1).toString(), app::kRoleAdmin);
    QVERIFY(password::verify(settings::defaultPassword(), u.value(2).toString()));
    QVERIFY(!password::isLegacy(u.value(2).toString()));
    QVERIFY(!u.next());
    QCOMPARE(settings::defaultPassword().size(), 5);
    QCOMPARE(countRows("select count(*) from tb_set_sys_jieshu"), 1);

    // countdt is filled with the local date and time when a row is added.
    db::insert("admin_keshi_count", {{"xnd", "2026-2027"}, {"nj", 1}});
    const QDateTime dt = QDateTime::fromString(db::value("select countdt from admin_keshi_count").toString(),
                                               "yyyy-MM-dd HH:mm:ss");
    QVERIFY(dt.isValid());
    QVERIFY(qAbs(dt.secsTo(QDateTime::currentDateTime())) < 120);
}

void CoreLogic::pinyin_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two characters") << "张三" << "ZS";
    QTest::newRow("letters and digits") << "李a1" << "LA1";
    QTest::newRow("blank kept") << "王 小" << "W X";
    QTest::newRow("dot kept") << "欧阳.娜" << "OY.N";
    QTest::newRow("full-width letter") << "Ａ" << "0";
    QTest::newRow("full-width bracket") << "（" << "0";
    QTest::newRow("second level rare") << "冂" << "Z";
    QTest::newRow("second level 亍") << "亍" << "Z";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("punctuation") << "O'Neil-2" << "O'NEIL-2";
    QTest::newRow("pinyin vowel is a GBK symbol") << "ā" << "0";
    QTest::newRow("not in GBK") << "한😀" << "한😀";
    QTest::newRow("typical") << "诸葛亮" << "ZGL";
}

void CoreLogic::pinyin() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    const QString got = get_pinyin_initials(name);
    QCOMPARE(got, initials);
    QCOMPARE(got.size(), name.size());
}

void CoreLogic::pinyinBoundaries_data() {
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("initial");
    // Each boundary character, and the character just before it, which
    // still belongs to the previous letter.
    const char* rows[][3] = {
        {"啊", "A", "0"}, {"芭", "B", "A"}, {"擦", "C", "B"}, {"搭", "D", "C"}, {"蛾", "E", "D"},
        {"发", "F", "E"}, {"噶", "G", "F"}, {"哈", "H", "G"}, {"击", "J", "H"}, {"喀", "K", "J"},
        {"垃", "L", "K"}, {"妈", "M", "L"}, {"拿", "N", "M"}, {"哦", "O", "N"}, {"啪", "P", "O"},
        {"期", "Q", "P"}, {"然", "R", "Q"}, {"撒", "S", "R"}, {"塌", "T", "S"}, {"挖", "W", "T"},
        {"昔", "X", "W"}, {"压", "Y", "X"}, {"匝", "Z", "Y"},
    };
    for (const auto& r : rows) {
        const QString ch = QString::fromUtf8(r[0]);
        QTest::newRow(r[0]) << ch << QString::fromLatin1(r[1]);
        // the character one GBK code below
        const uint16_t code = gbk::code(ch[0].unicode());
        uint16_t prev = code - 1;
        if ((prev & 0xFF) < 0xA1) prev = uint16_t(((prev >> 8) - 1) << 8 | 0xFE);
        QString before;
        for (uint32_t c = 0x4E00; c < 0xA000 && before.isEmpty(); ++c)
            if (gbk::code(char16_t(c)) == prev) before = QString(QChar(char16_t(c)));
        if (!before.isEmpty()) QTest::newRow(qPrintable("before " + ch)) << before << QString::fromLatin1(r[2]);
    }
}

void CoreLogic::pinyinBoundaries() {
    QFETCH(QString, ch);
    QFETCH(QString, initial);
    QCOMPARE(get_pinyin_initial(ch[0]), initial);
}

void CoreLogic::passwordForms() {
    TempSchool school;
    QCOMPARE(password::legacyDigest("abc"), QString("3cd24fb0d6963f7d"));
    QVERIFY(password::isLegacy("3cd24fb0d6963f7d"));
    QVERIFY(password::verify("abc", "3cd24fb0d6963f7d"));
    QVERIFY(!password::verify("abd", "3cd24fb0d6963f7d"));
    // A Chinese password goes through its code-page-936 bytes.
    const QByteArray gbkBytes("\xC3\xDC\xC2\xEB", 4);  // 密码
    QCOMPARE(password::legacyDigest("密码"),
             QString::fromLatin1(QCryptographicHash::hash(gbkBytes, QCryptographicHash::Md5).toHex()).mid(8, 16));

    const QString h1 = password::hash("secret");
    const QString h2 = password::hash("secret");
    QVERIFY(h1.startsWith("pbkdf2-sha256$"));
    QVERIFY(h1.section('$', 1, 1).toInt() >= 100000);
    QVERIFY(h1 != h2);  // salted
    QVERIFY(password::verify("secret", h1));
    QVERIFY(!password::verify("Secret", h1));
    QVERIFY(!password::verify("secret", "pbkdf2-sha256$x$y$z"));
    QVERIFY(!password::verify("", ""));
}

void CoreLogic::loginRefusalsInOrder() {
    TempSchool school;
    using R = login::Refusal;
    QCOMPARE(login::authenticate("", ""), R::EmptyUser);
    QCOMPARE(login::authenticate("", "x"), R::EmptyUser);
    QCOMPARE(login::authenticate("admin", ""), R::EmptyPassword);
    QCOMPARE(login::authenticate("nobody", "x"), R::NoSuchUser);
    QCOMPARE(login::authenticate("admin", "wrong"), R::WrongPassword);
    QCOMPARE(login::refusalText(R::EmptyUser), QString("请输入登录用户！"));
    QCOMPARE(login::refusalText(R::EmptyPassword), QString("请输入密码！"));
    QCOMPARE(login::refusalText(R::NoSuchUser), QString("用户名不存在！"));
    QCOMPARE(login::refusalText(R::WrongPassword), QString("密码错误！"));
    QVERIFY(app::g().gLogin == "admin");  // untouched by the refusals (set by the fixture)
    app::g().gXm.clear();
    // The login compares without regard to case, as the database does.
    QCOMPARE(login::authenticate("ADMIN", settings::defaultPassword()), R::None);
    QCOMPARE(app::g().gLogin, QString("admin"));
    QCOMPARE(app::g().gQx, app::kRoleAdmin);
    QVERIFY(login::defaultAccountActive());
    db::exec("update admin_User set pwd=? where login='admin'", {password::hash("other")});
    QVERIFY(!login::defaultAccountActive());
}

void CoreLogic::legacyDigestLoginUpgrades() {
    TempSchool school;
    db::insert("admin_User", {{"login", "old"}, {"pwd", "3cd24fb0d6963f7d"}, {"xm", "老用户"}, {"qx", "只读用户"}});
    QCOMPARE(login::authenticate("old", "abd"), login::Refusal::WrongPassword);
    QCOMPARE(db::value("select pwd from admin_User where login='old'").toString(), QString("3cd24fb0d6963f7d"));
    QCOMPARE(login::authenticate("old", "abc"), login::Refusal::None);
    QCOMPARE(app::g().gXm, QString("老用户"));
    QCOMPARE(app::g().gQx, app::kRoleReadOnly);
    const QString now = db::value("select pwd from admin_User where login='old'").toString();
    QVERIFY(now.startsWith("pbkdf2-sha256$"));
    QVERIFY(password::verify("abc", now));
    QCOMPARE(login::authenticate("old", "abc"), login::Refusal::None);
}

void CoreLogic::quoteInNameRoundTrips() {
    TempSchool school;
    school.teacher("O'Neil", "英语");
    school.teacher("张'三", "语文");
    QCOMPARE(db::value("select py from tbjsmd where xm=?", {"张'三"}).toString(), QString("Z'S"));
    QCOMPARE(countRows("select count(*) from tbjsmd where xm like ?", {"%'%"}), 2);
    QCOMPARE(db::value("select xk from tbjsmd where xm=?", {"o'neil"}).toString(), QString("英语"));
    // A login with a quote is just a name that does not exist.
    QCOMPARE(login::authenticate("x' or '1'='1", "x"), login::Refusal::NoSuchUser);
}

void CoreLogic::textComparesWithoutCase() {
    TempSchool school;
    school.subject("abc", 1);
    school.teacher("Li Lei", "abc");
    QCOMPARE(countRows("select count(*) from tbxueke where xk='ABC'"), 1);
    QCOMPARE(countRows("select count(*) from tbjsmd where xk=?", {"Abc"}), 1);
    QCOMPARE(countRows("select count(*) from tbjsmd where xm like ?", {"%LEI%"}), 1);
    QCOMPARE(countRows("select count(*) from tbjsmd where py like ?", {"l%"}), 1);
}

void CoreLogic::namesSortInPinyinOrder() {
    TempSchool school;
    for (const char* n : {"张三", "王五", "安娜", "李四", "陈晨", "bob", "Alice", "赵六"}) school.teacher(n, "语文");
    QStringList got;
    QSqlQuery q = db::exec("select xm from tbjsmd order by xm collate GBK asc");
    while (q.next()) got << q.value(0).toString();
    QCOMPARE(got, (QStringList{"Alice", "bob", "安娜", "陈晨", "李四", "王五", "张三", "赵六"}));
}

void CoreLogic::fileOpensWithoutOurCollation() {
    TempSchool school;
    school.teacher("张三", "语文");
    // A plain connection, as any stock SQLite tool opens the file.
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "plain");
        plain.setDatabaseName(app::databasePath());
        QVERIFY(plain.open());
        QSqlQuery q(plain);
        QVERIFY(q.exec("pragma integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QString("ok"));
        for (const schema::Table& t : schema::tables()) QVERIFY2(q.exec("select * from \"" + t.name + "\""), qPrintable(t.name));
        QVERIFY(q.exec("select xm from tbjsmd where xm like '张%' order by xm") && q.next());
        QVERIFY(!q.exec("select xm from tbjsmd order by xm collate GBK"));  // only our connection knows it
        plain.close();
    }
    QSqlDatabase::removeDatabase("plain");
}

void CoreLogic::failedTransactionLeavesNothing() {
    TempSchool school;
    FakeUi fake;
    const bool ok = db::guard("测试", [] {
        db::Transaction t;
        db::exec("insert into tbxueke (xk, px) values ('语文', 1)");
        db::exec("insert into no_such_table values (1)");
        t.commit();
    });
    QVERIFY(!ok);
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().icon, ui::Icon::Critical);
    QVERIFY(fake.last().text.contains("测试"));
    QVERIFY(fake.last().text.contains("no_such_table"));
    // The connection is usable afterwards.
    db::Transaction t;
    db::exec("insert into tbxueke (xk, px) values ('语文', 1)");
    t.commit();
    QCOMPARE(countRows("select count(*) from tbxueke"), 1);
}

void CoreLogic::startupRefusals() {
    FakeUi fake;
    {
        TempSchool school;
        db::exec("delete from tb_set_sys_jieshu");
        db::close();
        QVERIFY(!startup::run());
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.last().text, QString("当前还未设置一天排课的节数，请先进行设置！"));
        QCOMPARE(fake.last().title, QString("提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
        QVERIFY(!QDir(school.dir()).exists("photos"));
    }
    fake.clear();
    {
        TempSchool school(7);
        db::close();
        auto first = startup::run();
        QVERIFY(first);
        QVERIFY(fake.shown.isEmpty());
        QCOMPARE(app::g().gJnall, QString("7"));
        db::close();
        QVERIFY(!startup::run());  // a second instance
        QCOMPARE(fake.last().text, QString("程序已经运行！"));
        QCOMPARE(fake.last().title, QString("错误！"));
        QCOMPARE(fake.last().icon, ui::Icon::Critical);
        first.reset();  // the first instance ends
        db::close();
        fake.clear();
        QVERIFY(startup::run());
        QVERIFY(fake.shown.isEmpty());
    }
    fake.clear();
    {
        // A run that crashed left its lock behind: its process is gone, so
        // the lock does not keep the program from starting.
        TempSchool school;
        db::close();
        QFile stale(startup::lockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray("999999\npaike\n") + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QVERIFY(startup::run());
        QVERIFY(fake.shown.isEmpty());
    }
}

void CoreLogic::startupRejectsBrokenFiles_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("not a database") << QByteArray("garbage");
    QTest::newRow("missing table") << QByteArray("missing-table");
    QTest::newRow("missing column") << QByteArray("missing-column");
}

void CoreLogic::startupRejectsBrokenFiles() {
    QFETCH(QByteArray, kind);
    FakeUi fake;
    TempSchool school;
    if (kind == "missing-table") db::exec("drop table tb_gudingPk");
    if (kind == "missing-column") {
        db::exec("create table t2 as select ID, nj, njmc, bj, xm, xk, jc from tbkebiao");
        db::exec("drop table tbkebiao");
        db::exec("alter table t2 rename to tbkebiao");
    }
    db::close();
    const QString path = app::databasePath();
    if (kind == "garbage") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    QVERIFY(!startup::run());
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().icon, ui::Icon::Critical);
    QVERIFY(fake.last().text.contains("数据库文件"));
    if (kind == "missing-table") QVERIFY(fake.last().text.contains("tb_gudingPk"));
    if (kind == "missing-column") QVERIFY(fake.last().text.contains("ampm"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void CoreLogic::startupCreatesDatabaseAndFolders() {
    FakeUi fake;
    QTemporaryDir dir;
    app::setProgramDir(dir.path());
    auto lock = startup::run();
    QVERIFY(lock);
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(QFile::exists(dir.filePath("data/pkmaindata.db")));
    QVERIFY(QDir(dir.path()).exists("backup_数据库备份"));
    QVERIFY(QDir(dir.path()).exists("photos"));
    QCOMPARE(app::g().jnall(), 8);
    db::close();
}

QTEST_GUILESS_MAIN(CoreLogic)
#include "tst_core_logic.moc"
