// Database, start-up, pinyin and password logic.
#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "folders.h"
#include "gbk.h"
#include "login.h"
#include "names.h"
#include "password.h"
#include "pinyin.h"
#include "schema.h"
#include "scratch.h"
#include "settings.h"
#include "startup.h"
#include "testkit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlRecord>
#include <QtTest>

#include "testplatform.h"

#include <memory>

namespace {

// Makes files read-only for this process while it lives. The superuser
// ignores permission bits, so there the process takes the identity of the
// unprivileged user "nobody" meanwhile (the program folder is opened to it
// first); enter() after the permissions of the case are set.
class Unprivileged {
public:
    // Only under the superuser does anything happen: the data files get 0666 and the data and
    // program folders 0777, so that after enter() the unprivileged identity can still reach them.
    // For any other user every member stays a no-op.
    explicit Unprivileged(const QString& programDir) {
        if (!testplatform::superuser()) return;
        const QString data = programDir + "/data";
        // Every file in the data folder is opened up first; a case narrows a single file (for
        // example the database to 0444) afterwards, so this has to come before the case's own
        // setMode calls.
        for (const QString& f : QDir(data).entryList(QDir::Files)) testplatform::setMode(data + "/" + f, 0666);
        testplatform::setMode(data, 0777);
        testplatform::setMode(programDir, 0777);
        root_ = true;
    }
    // Call this after the case's setMode calls: once the identity has changed, the process can no
    // longer change modes on files the superuser owns.
    void enter() {
        if (root_) testplatform::becomeNobody();
    }
    // Switching back here matters because callers restore the modes (0755, 0644) right after the
    // block ends, and those restores and the temporary folder's removal need the superuser again.
    ~Unprivileged() {
        if (root_) testplatform::becomeSuperuser();
    }

private:
    // Set only when the constructor found the superuser; it tells enter() and the destructor
    // whether an identity switch is owed.
    bool root_ = false;
};

using testplatform::setMode;


// Creates or truncates the file. A file that cannot be opened stops the whole test run through
// qFatal, not just the current case; the result of write() is not checked.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

}  // namespace

// Every slot ending in _data fills a table of rows, and QtTest then runs the slot of the same name
// once per row. TempSchool, FakeUi, countRows, query and setSchemaVersion come from the shared
// test kit.
class CoreLogic : public QObject {
    Q_OBJECT
private slots:
    void wordsFitTheEngine_data();
    void wordsFitTheEngine();
    void serverSettingsReadAsWritten_data();
    void serverSettingsReadAsWritten();
    void schemaHasEveryTableAndColumn();
    void newDatabaseSeedsAndDefaults();
    void upgradeFromEachVersionKeepsTheData_data();
    void upgradeFromEachVersionKeepsTheData();
    void pinyin_data();
    void pinyin();
    void pinyinBoundaries_data();
    void pinyinBoundaries();
    void pinyinGivenNames_data();
    void pinyinGivenNames();
    void pinyinFirstLevelUnchanged();
    void gbkTableIsTheSameEverywhere();
    void pinyinOfOlderDatabasesRecomputed();
    void pinyinRecomputeIsOneTransaction();
    void passwordForms();
    void loginRefusalsInOrder();
    void olderPasswordFormsUpgradeAtLogin_data();
    void olderPasswordFormsUpgradeAtLogin();
    void readOnlyDatabaseStillLogsIn();
    void settingsAreChecked_data();
    void settingsAreChecked();
    void computerDefaultsUnderTheUsersOwn_data();
    void computerDefaultsUnderTheUsersOwn();
    void quoteInNameRoundTrips();
    void textComparesWithoutCase();
    void namesCleanedAndChecked_data();
    void namesCleanedAndChecked();
    void namesSortInPinyinOrder();
    void fileOpensWithoutOurCollation();
    void failedTransactionLeavesNothing();
    void closingMidTransactionKeepsLaterOnesWhole();
    void engineErrorsExplainedInChinese();
    void startupRefusals();
    void startupRefusesPeriodsOutOfRange_data();
    void startupRefusesPeriodsOutOfRange();
    void startupDamagedInputs_data();
    void startupDamagedInputs();
    void startupCreatesDatabaseAndFolders();
    void serverPasswordAskedAtStart();
    void sampleToolArguments();
    void schemaObjectsOfOtherPrograms_data();
    void schemaObjectsOfOtherPrograms();
    void loginWaitsAfterWrongPasswords();
    void loginNamesWithoutBlanksAndLimited();
    void fullDiskWhileSavingSaysSo();
    void leftoversOfAKilledRunRemovedAtStart();
    void newFilesAreTheOwnersOnly();
};

// Checks every table's columns by name and in order, then the schema check as a whole, then that
// IDs are assigned automatically.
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
        // On the server a table is looked up by its lower-case name. A table that does not exist
        // gives an empty record, and the message names the table that is missing.
        const QSqlRecord rec = db::connection().record(db::onServer() ? table.toLower() : table);
        QVERIFY2(!rec.isEmpty(), qPrintable(table));
        QStringList have;
        // The field names are collected in the order the engine reports them, so the comparison
        // below also catches a reordered column.
        for (int i = 0; i < rec.count(); ++i) have << rec.fieldName(i);
        // The server keeps names in lower case.
        QStringList want = cols;
        if (db::onServer()) std::transform(want.begin(), want.end(), want.begin(), [](const QString& c) { return c.toLower(); });
        // Comparing whole lists means an extra, missing or moved column fails, not only a wrong
        // name.
        QCOMPARE(have, want);
    }
    // Throughout these tests schema::verify returns an empty string when the database is
    // acceptable and a Chinese reason otherwise.
    QVERIFY(schema::verify(db::connection()).isEmpty());
    // IDs are automatic and keep counting.
    const qint64 a = db::insert("tbxueke", {{"xk", "语文"}, {"px", 1}});
    const qint64 b = db::insert("tbxueke", {{"xk", "数学"}, {"px", 2}});
    // Two inserts into a new table get consecutive positive IDs, for example 1 and then 2. A gap
    // or a reused ID fails here.
    QVERIFY(a > 0 && b == a + 1);
}

// A new school has exactly one user: the administrator, whose stored password is the configured
// default in the current hashed form. It also has one row of period settings.
void CoreLogic::newDatabaseSeedsAndDefaults() {
    TempSchool school;
    QSqlQuery u = db::exec("select login, qx, pwd from admin_User");
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toString(), QString("admin"));
    QCOMPARE(u.value(1).toString(), app::kRoleAdmin);
    QVERIFY(password::verify(settings::defaultPassword(), u.value(2).toString()));
    QVERIFY(!password::isLegacy(u.value(2).toString()));
    // A second row would mean the seeding added more than one user.
    QVERIFY(!u.next());
    // The default password has five characters, which matches the rule that settingsAreChecked
    // tests.
    QCOMPARE(settings::defaultPassword().size(), 5);
    QCOMPARE(countRows("select count(*) from tb_set_sys_jieshu"), 1);

    // countdt is filled with the local date and time when a row is added.
    db::insert("admin_keshi_count", {{"xnd", "2026-2027"}, {"nj", 1}});
    // countdt comes back as text in this exact layout. Any other layout parses to an invalid
    // QDateTime and fails the next check.
    const QDateTime dt = QDateTime::fromString(db::value("select countdt from admin_keshi_count").toString(),
                                               "yyyy-MM-dd HH:mm:ss");
    QVERIFY(dt.isValid());
    // A two-minute tolerance on either side absorbs a slow machine, while still catching a UTC
    // timestamp stored by mistake wherever the local offset is larger than that.
    QVERIFY(qAbs(dt.secsTo(QDateTime::currentDateTime())) < 120);
}

// Each row gives a name and its initials. A GBK character with no letter gives "0", a character
// outside GBK is kept as it is, and ASCII letters are upper-cased while digits and punctuation
// stay.
void CoreLogic::pinyin_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two characters") << "张三" << "ZS";
    QTest::newRow("letters and digits") << "李a1" << "LA1";
    QTest::newRow("blank kept") << "王 小" << "W X";
    QTest::newRow("dot kept") << "欧阳.娜" << "OY.N";
    // A full-width letter and a full-width bracket are coded in GBK but fall in no letter's range,
    // so each gives "0" and not the letter it looks like.
    QTest::newRow("full-width letter") << "Ａ" << "0";
    QTest::newRow("full-width bracket") << "（" << "0";
    QTest::newRow("second level by reading") << "冂" << "J";
    QTest::newRow("second level 亍") << "亍" << "C";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("punctuation") << "O'Neil-2" << "O'NEIL-2";
    QTest::newRow("pinyin vowel is a GBK symbol") << "ā" << "0";
    // A Hangul syllable and an emoji, which is two UTF-16 units, come back unchanged, so the
    // output still has exactly as many units as the input.
    QTest::newRow("not in GBK") << "한😀" << "한😀";
    QTest::newRow("typical") << "诸葛亮" << "ZGL";
    QTest::newRow("GBK extension without reading") << "兙" << "0";
    // This character is kept unchanged, unlike the row above, whose character gives "0".
    QTest::newRow("extension A without reading") << "㐂" << "㐂";
}

void CoreLogic::pinyin() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    const QString got = get_pinyin_initials(name);
    QCOMPARE(got, initials);
    // One output unit per input unit keeps the initials aligned with the name position by
    // position. For example "王 小" (three units) gives "W X" (three units).
    QCOMPARE(got.size(), name.size());
}

// For each boundary character the table expects its letter. The character one GBK code below it
// must still get the previous letter, and the first boundary's predecessor gets "0".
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
        // Trail bytes in this region run from 0xA1 to 0xFE, so stepping below 0xA1 wraps to 0xFE
        // of the previous lead byte. Example: 0xB0A1 - 1 = 0xB0A0, whose trail is below 0xA1, so
        // prev = 0xAFFE.
        if ((prev & 0xFF) < 0xA1) prev = uint16_t(((prev >> 8) - 1) << 8 | 0xFE);
        QString before;
        // A reverse lookup: the CJK Unified Ideographs block is scanned for the first character
        // carrying that code, and the loop stops at the first hit.
        for (uint32_t c = 0x4E00; c < 0xA000 && before.isEmpty(); ++c)
            if (gbk::code(char16_t(c)) == prev) before = QString(QChar(char16_t(c)));
        // If no ideograph has the previous code, the row is simply left out. The "before " prefix
        // keeps these row names apart from the boundary rows.
        if (!before.isEmpty()) QTest::newRow(qPrintable("before " + ch)) << before << QString::fromLatin1(r[2]);
    }
}

void CoreLogic::pinyinBoundaries() {
    QFETCH(QString, ch);
    QFETCH(QString, initial);
    // This exercises the single-QChar overload directly, not the whole-name function.
    QCOMPARE(get_pinyin_initial(ch[0]), initial);
}

// Given-name characters beyond the first level get the letter of their reading. The last four rows
// are first-level characters with more than one reading, where the boundary table still decides.
void CoreLogic::pinyinGivenNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Characters common in given names, most of them beyond GB2312's first level.
    const char* rows[][2] = {
        {"张琪", "ZQ"}, {"李婷", "LT"}, {"王怡", "WY"}, {"刘鑫", "LX"}, {"陈皓", "CH"}, {"杨璟", "YJ"},
        {"赵彧", "ZY"}, {"黄祎", "HY"}, {"周翀", "ZC"}, {"吴萱", "WX"}, {"徐睿", "XR"}, {"孙瑾", "SJ"},
        {"马煜", "MY"}, {"朱昊", "ZH"}, {"胡晗", "HH"}, {"郭玥", "GY"}, {"何琦", "HQ"}, {"高梓涵", "GZH"},
        {"林钰", "LY"}, {"罗珂", "LK"}, {"梁妍", "LY"}, {"宋璇", "SX"}, {"郑昕", "ZX"}, {"谢芮", "XR"},
        {"韩骞", "HQ"}, {"唐芃", "TP"}, {"冯铖", "FC"}, {"于炜", "YW"}, {"董旻", "DM"}, {"萧琨", "XK"},
        {"程珺", "CJ"}, {"曹婕", "CJ"}, {"袁嫣", "YY"}, {"邓瑶", "DY"},
        // the first level keeps its boundary rule where the readings differ
        {"长", "C"}, {"曾", "Z"}, {"厦", "X"}, {"茄", "Q"},
    };
    for (const auto& r : rows) QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
    // Beyond the BMP: a surrogate pair is one character of the name.
    QTest::newRow("extension B") << QString::fromUtf8("𫖮") << "Y";
    QTest::newRow("extension B in a name") << QString::fromUtf8("李𬌗𪚥") << "LHZ";
    // A supplementary character with no reading is kept as its full surrogate pair, while the
    // character before it is still converted.
    QTest::newRow("extension B without reading") << QString::fromUtf8("王𠀂") << QString::fromUtf8("W𠀂");
    // A high surrogate with no low partner is copied through as it is, and the character after it
    // is still converted normally.
    QTest::newRow("lone surrogate kept") << QString(QChar(0xD842)) + "张" << QString(QChar(0xD842)) + "Z";
}

void CoreLogic::pinyinGivenNames() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(get_pinyin_initials(name), initials);
    // A one-unit name is also checked through the QChar overload, so both entry points agree.
    if (name.size() == 1) QCOMPARE(get_pinyin_initial(name[0]), initials);
    // A name that is exactly one valid surrogate pair is combined into its code point and checked
    // through the char32_t overload. For example "𫖮" gives "Y" both ways.
    if (name.size() == 2 && name[0].isHighSurrogate() && name[1].isLowSurrogate())
        QCOMPARE(get_pinyin_initial(char32_t(QChar::surrogateToUcs4(name[0], name[1]))), initials);
}

// The GBK codes (pinyin order of names, initials, the old password digest)
// are the same table on every system the program runs on: its digest, as
// glibc's converter gives it, is kept here.
void CoreLogic::gbkTableIsTheSameEverywhere() {
    // Two bytes are hashed for every one of the 65536 UTF-16 units, 131072 bytes in all, unmapped
    // ones as zero. The digest therefore pins both which units have a code and what each code is.
    QCryptographicHash h(QCryptographicHash::Sha256);
    int mapped = 0;
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint16_t code = gbk::code(char16_t(c));
        // The lead byte goes first, so the digest does not depend on the host's byte order.
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        h.addData(QByteArrayView(bytes, 2));
        // A nonzero code counts as mapped. The count and the digest below are fixed values, so any
        // change in the table fails one of the two comparisons.
        mapped += code != 0;
    }
    QCOMPARE(mapped, 21918);
    QCOMPARE(QString::fromLatin1(h.result().toHex()), QString("d1b1834825c4b45de6b6e86f34056364e93950f59d93edef40baf058db178029"));
}

// Walks every CJK ideograph whose code lies in the first-level rows and checks that its initial
// comes from the boundary table alone.
void CoreLogic::pinyinFirstLevelUnchanged() {
    // Every character of GB2312's first level keeps the initial of the
    // boundary table, whatever the readings say.
    const QList<QPair<uint16_t, char>> bounds = {
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
        {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
        {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
        {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}};
    int seen = 0;
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
        const uint16_t code = gbk::code(char16_t(c));
        // Codes outside 0xB0A1 to 0xD7FE are skipped, and so are codes with a trail byte below
        // 0xA1, because those lie outside the rows the boundary table covers.
        if (code < 0xB0A1 || code > 0xD7FE || (code & 0xFF) < 0xA1) continue;
        char want = 'A';
        // The bounds are in ascending order, so the last one not above the code wins. Example:
        // 0xB2C0 is at least 0xB0C5 ('B') but below 0xB2C1, so the answer is 'B'.
        for (const auto& [b, l] : bounds)
            if (code >= b) want = l;
        QCOMPARE(get_pinyin_initial(c), QString(QLatin1Char(want)));
        ++seen;
    }
    // The number of characters checked is fixed, so a table change that moves characters in or out
    // of the range fails here as well.
    QCOMPARE(seen, 3755);
}

// A database whose initials were computed the old way: 张琪 stored as "ZZ".
void makeOlderInitials() {
    // Old initials computed the earlier way, in three tables. There is also a row whose py is null
    // and a row with an empty name and py, to check that upgrading leaves unset values alone.
    db::exec("insert into tbjsmd (xm, xk, py) values ('张琪', '语文', 'ZZ')");
    db::exec("insert into tbjsmd (xm, xk, py) values ('李四', '数学', 'LS')");
    db::exec("insert into tbnianji (nj, njmc, bjn) values (1, '高一', 2)");
    db::exec("insert into tbbjjs (nj, njmc, bj, xk, xkpx, xm, py) values (1, '高一', 1, '语文', 1, '张琪', 'ZZ')");
    db::exec("insert into tbbjjs (nj, njmc, bj, xk, xkpx, xm, py) values (1, '高一', 2, '语文', 1, '张琪', null)");
    db::exec("insert into tbbjjs (nj, njmc, bj, xk, xkpx, xm, py) values (1, '高一', 2, '数学', 2, '', '')");
    db::exec("insert into tb_set_js_hd (xm, xk, py, jc) values ('张琪', '语文', 'ZZ', 11)");
    // Version 0 is what makes the next upgrade treat the database as older and recompute the
    // initials.
    setSchemaVersion(0);
}

void CoreLogic::upgradeFromEachVersionKeepsTheData_data() {
    QTest::addColumn<int>("from");
    // There is one row per earlier version, from 1 up to one below the current version; the
    // current version itself needs no upgrade.
    for (int v = 1; v < schema::kVersion; ++v) QTest::newRow(qPrintable(QString("version %1").arg(v))) << v;
}

// A database of each earlier version, a row in every table it has: brought
// up to date, every row stays as it was and the later tables are there, empty.
void CoreLogic::upgradeFromEachVersionKeepsTheData() {
    QFETCH(int, from);
    TempSchool school;
    QList<schema::Table> had, later;
    // Tables are split by the version that introduced them. Those added after `from` are dropped
    // below, so the database looks as that version left it.
    for (const schema::Table& t : schema::tables()) (t.since <= from ? had : later) << t;
    for (const schema::Table& t : later) db::exec("drop table " + t.name);
    // The record of changes came with version 8.
    if (onTestServer() && from < 8)
        for (const schema::Table& t : had) db::exec(QString("drop trigger if exists paike_audit on \"%1\"").arg(t.name.toLower()));
    // Each remaining table gets one row with a value for every column kind. Id and Now columns are
    // left for the database to fill in.
    for (const schema::Table& t : had) {
        QList<std::pair<QString, QVariant>> row;
        for (const auto& [column, kind] : t.kinds) {
            switch (kind) {
            case dialect::Kind::Id:
            case dialect::Kind::Now: break;
            // The text includes the table name, so rows from different tables can be told apart in
            // the dump.
            case dialect::Kind::Text: row << std::pair{column, QVariant(QString("旧值 " + t.name))}; break;
            case dialect::Kind::Int:
            case dialect::Kind::BigInt: row << std::pair{column, QVariant(7)}; break;
            case dialect::Kind::Real: row << std::pair{column, QVariant(1.5)}; break;
            case dialect::Kind::Date: row << std::pair{column, QVariant(QString("2026-09-01"))}; break;
            }
        }
        db::insert(t.name, row);
    }
    // The version is set only after the rows are in, so the upgrade sees a populated older
    // database.
    setSchemaVersion(from);
    // The dump lists each old table's name followed by its rows ordered by the first column, so it
    // can be compared before and after the upgrade.
    auto dump = [&] {
        QStringList all;
        for (const schema::Table& t : had) all << t.name << query("select * from " + t.name + " order by 1");
        return all;
    };
    const QStringList before = dump();
    // The older layout must pass verify too, otherwise the upgrade would never be reached at
    // start-up.
    QCOMPARE(schema::verify(db::connection()), QString());  // whole as it is
    schema::upgrade();
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(schema::verify(db::connection()), QString());
    // The upgrade may add tables, but every existing row must come out byte for byte as it went
    // in.
    QCOMPARE(dump(), before);
    for (const schema::Table& t : later) QCOMPARE(countRows("select count(*) from " + t.name), 0);
    // On the server the tables there were record their changes from now on.
    db::exec("update tbxueke set px=8");
    // After the upgrade, a server database writes one audit row for the update, while the file
    // records none.
    QCOMPARE(countRows("select count(*) from tb_audit where bm='tbxueke' and cz='UPDATE'"), onTestServer() ? 1 : 0);
}

// Start-up itself upgrades an older file: the initials are recomputed from the names, and no
// message is shown.
void CoreLogic::pinyinOfOlderDatabasesRecomputed() {
    FakeUi fake;
    TempSchool school;
    QCOMPARE(schema::version(), schema::kVersion);  // a new database is current
    makeOlderInitials();
    db::close();
    auto instance = startup::run();
    QVERIFY(instance);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(db::value("select py from tbjsmd where xm='张琪'").toString(), QString("ZQ"));
    QCOMPARE(db::value("select py from tbjsmd where xm='李四'").toString(), QString("LS"));
    QCOMPARE(db::value("select py from tbbjjs where bj=1").toString(), QString("ZQ"));
    // A py that was null stays null rather than being filled in.
    QVERIFY(db::value("select py from tbbjjs where bj=2 and xk='语文'").isNull());  // never set: stays unset
    QCOMPARE(db::value("select py from tb_set_js_hd").toString(), QString("ZQ"));
    // A lower-case pattern matches the recomputed upper-case initials, because like ignores case
    // here.
    QCOMPARE(countRows("select count(*) from tbjsmd where py like ?", {"zq%"}), 1);
    // Once only: a current database is left alone.
    db::exec("update tbjsmd set py='ZZ' where xm='张琪'");
    schema::upgrade();
    QCOMPARE(db::value("select py from tbjsmd where xm='张琪'").toString(), QString("ZZ"));
    db::close();
}

void CoreLogic::pinyinRecomputeIsOneTransaction() {
    SQLITE_ONLY();
    FakeUi fake;
    TempSchool school;
    makeOlderInitials();
    // The trigger makes any update of tb_set_js_hd fail, so the recompute fails partway through.
    db::exec("create trigger refuse before update on tb_set_js_hd begin select raise(abort, 'refused'); end");
    QVERIFY_THROWS_EXCEPTION(db::Error, schema::upgrade());
    // Tables rewritten before the failure show their old values again, and the version stays at 0,
    // so the whole recompute counted as one transaction.
    QCOMPARE(db::value("select py from tbjsmd where xm='张琪'").toString(), QString("ZZ"));
    QCOMPARE(db::value("select py from tbbjjs where bj=1").toString(), QString("ZZ"));
    QCOMPARE(schema::version(), 0);
    // Start-up reports it and goes on with the initials as they were (here
    // another program keeps the database from being written).
    db::exec("drop trigger refuse");
    db::close();
    // A second connection takes a write lock with "begin immediate". Start-up can then read the
    // file but cannot write it.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(app::databasePath());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("begin immediate"));
    {
        auto instance = startup::run();
        QVERIFY(instance);
        // Start-up still succeeds. It shows one message about the initials and leaves the version
        // at 0, so the recompute is tried again on a later start.
        QCOMPARE(fake.shown.size(), 1);
        QVERIFY(fake.last().text.contains("更新教师的拼音首字母"));
        QCOMPARE(schema::version(), 0);
        db::close();
    }
    // The lock is released and the handle cleared before removeDatabase; a QSqlDatabase still held
    // would keep the connection in use.
    QVERIFY(QSqlQuery(other).exec("rollback"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
}

// Three stored forms are read: the legacy sixteen-hex-digit digest, pbkdf2-sha256$rounds$salt$key,
// and argon2id. Only argon2id counts as current.
void CoreLogic::passwordForms() {
    TempSchool school;
    QCOMPARE(password::legacyDigest("abc"), QString("3ca9a4e972686749"));
    QVERIFY(password::isLegacy("3ca9a4e972686749"));
    QVERIFY(password::verify("abc", "3ca9a4e972686749"));
    QVERIFY(!password::verify("abd", "3ca9a4e972686749"));
    // A Chinese password goes through its code-page-936 bytes.
    const QByteArray gbkBytes("\xC3\xDC\xC2\xEB", 4);  // 密码
    // The legacy digest is the sixteen hex digits starting at offset 8 of the MD5 hex of the
    // password's code-page-936 bytes.
    QCOMPARE(password::legacyDigest("密码"),
             QString::fromLatin1(QCryptographicHash::hash(gbkBytes, QCryptographicHash::Md5).toHex()).mid(8, 16));

    const QString h1 = password::hash("secret");
    const QString h2 = password::hash("secret");
    // The prefix pins the algorithm, its version and its cost parameters. A change to any of them
    // fails here, and needsRehash must stay false for a hash made now.
    QVERIFY2(h1.startsWith("$argon2id$v=19$m=19456,t=2,p=1$"), qPrintable(h1));
    // Hashing the same password twice gives different strings because each hash carries its own
    // salt.
    QVERIFY(h1 != h2);  // salted
    QVERIFY(password::verify("secret", h1));
    QVERIFY(!password::verify("Secret", h1));
    QVERIFY(!password::needsRehash(h1));
    QVERIFY(password::verify("密码", password::hash("密码")));
    // The earlier PBKDF2 form is still read.
    const QString pbkdf2 = "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$tiKWHy4FAGCWE8gn6GtKhaxD2OeeAUUWXFT/p1aaNl8=";
    QVERIFY(password::verify("secret", pbkdf2));
    QVERIFY(!password::verify("secreT", pbkdf2));
    // needsRehash is true for PBKDF2, so a successful login rewrites it in the current form.
    QVERIFY(password::needsRehash(pbkdf2));
    // PBKDF2-HMAC-SHA256's published vectors (one round, two, and a key of
    // two blocks), stored the way earlier versions stored them.
    const struct {
        const char *pass, *salt;
        int rounds;
        const char* key;
    } vectors[] = {{"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
                   {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
                   {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
                    "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"}};
    for (const auto& v : vectors) {
        // Each vector is turned into the stored layout: rounds, the salt in base64, and the key
        // converted from hex to base64. The third key is 40 bytes, longer than one SHA-256 output,
        // so the key length has to come from the stored key.
        const QString stored = QString("pbkdf2-sha256$%1$%2$%3")
                                   .arg(v.rounds)
                                   .arg(QString::fromLatin1(QByteArray(v.salt).toBase64()),
                                        QString::fromLatin1(QByteArray::fromHex(v.key).toBase64()));
        QVERIFY2(password::verify(v.pass, stored), v.key);
        // The same vector with one extra character must fail, so a match is not based on a prefix.
        QVERIFY(!password::verify(QString(v.pass) + "x", stored));
    }
    QVERIFY(password::needsRehash("3ca9a4e972686749"));
    // Malformed entries are refused rather than crashing: a non-numeric or oversized round count,
    // a truncated argon2id string, an empty string and short text.
    for (const char* bad : {"pbkdf2-sha256$x$y$z", "pbkdf2-sha256$99999999$MDEy$tiKW", "$argon2id$junk", "", "abc"})
        QVERIFY2(!password::verify("secret", bad), bad);
    // check() returns ok and also, when the stored form is older, a new current hash in upgraded.
    // When the password is wrong, or the form is already current, upgraded is empty.
    const password::Check upgraded = password::check("abc", "3ca9a4e972686749");
    QVERIFY(upgraded.ok);
    QVERIFY(password::verify("abc", upgraded.upgraded));
    const password::Check wrong = password::check("abc", h1);
    QVERIFY(!wrong.ok && wrong.upgraded.isEmpty());
    const password::Check current = password::check("secret", h1);
    QVERIFY(current.ok && current.upgraded.isEmpty());
}

void CoreLogic::loginRefusalsInOrder() {
    TempSchool school;
    using R = login::Refusal;
    // The refusals are ordered: an empty user comes before an empty password, which comes before
    // an unknown user, which comes before a wrong password.
    QCOMPARE(login::authenticate("", ""), R::EmptyUser);
    QCOMPARE(login::authenticate("", "x"), R::EmptyUser);
    QCOMPARE(login::authenticate("admin", ""), R::EmptyPassword);
    QCOMPARE(login::authenticate("nobody", "x"), R::NoSuchUser);
    QCOMPARE(login::authenticate("admin", "wrong"), R::WrongPassword);
    QCOMPARE(login::refusalText(R::EmptyUser), QString("请输入登录用户！"));
    QCOMPARE(login::refusalText(R::EmptyPassword), QString("请输入密码！"));
    QCOMPARE(login::refusalText(R::NoSuchUser), QString("用户名不存在！"));
    QCOMPARE(login::refusalText(R::WrongPassword), QString("密码错误！"));
    // The fixture logged in as admin, and none of the refusals above changed the global login.
    QVERIFY(app::g().gLogin == "admin");  // untouched by the refusals (set by the fixture)
    app::g().gXm.clear();
    // The login compares without regard to case, as the database does.
    QCOMPARE(login::authenticate("ADMIN", settings::defaultPassword()), R::None);
    QCOMPARE(app::g().gLogin, QString("admin"));
    QCOMPARE(app::g().gQx, app::kRoleAdmin);
    // The default account counts as active only while admin's password still matches the default;
    // changing it turns this off.
    QVERIFY(login::defaultAccountActive());
    db::exec("update admin_User set pwd=? where login='admin'", {password::hash("other")});
    QVERIFY(!login::defaultAccountActive());
}

void CoreLogic::olderPasswordFormsUpgradeAtLogin_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plain");
    QTest::newRow("sixteen-digit digest") << "3ca9a4e972686749" << "abc";
    QTest::newRow("pbkdf2") << "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$tiKWHy4FAGCWE8gn6GtKhaxD2OeeAUUWXFT/p1aaNl8="
                            << "secret";
}

void CoreLogic::olderPasswordFormsUpgradeAtLogin() {
    QFETCH(QString, stored);
    QFETCH(QString, plain);
    TempSchool school;
    // An extra user whose password is stored in the older form; "只读用户" maps to kRoleReadOnly, as
    // the check below shows.
    db::insert("admin_User", {{"login", "old"}, {"pwd", stored}, {"xm", "老用户"}, {"qx", "只读用户"}});
    app::g().gXm.clear();
    // A wrong password rewrites nothing and sets no globals.
    QCOMPARE(login::authenticate("old", plain + "x"), login::Refusal::WrongPassword);
    QCOMPARE(db::value("select pwd from admin_User where login='old'").toString(), stored);
    QVERIFY(app::g().gXm.isEmpty());  // a refusal sets nothing
    QCOMPARE(login::authenticate("old", plain), login::Refusal::None);
    QCOMPARE(app::g().gXm, QString("老用户"));
    QCOMPARE(app::g().gQx, app::kRoleReadOnly);
    const QString now = db::value("select pwd from admin_User where login='old'").toString();
    // The first correct login replaces the stored value with an argon2id hash of the same
    // password.
    QVERIFY(now.startsWith("$argon2id$"));
    QVERIFY(password::verify(plain, now));
    QCOMPARE(login::authenticate("old", plain), login::Refusal::None);
    // Because each hash is salted, an unchanged string proves that the second login did not hash
    // again.
    QCOMPARE(db::value("select pwd from admin_User where login='old'").toString(), now);  // rewritten once
}

void CoreLogic::readOnlyDatabaseStillLogsIn() {
    // Needs real file modes; the existing skip text gives the platforms where they are missing.
    if (!testplatform::hasModes()) QSKIP("no read-only file for the tests' user here (under Wine the superuser writes it anyway)");
    SQLITE_ONLY();
    FakeUi fake;
    TempSchool school;
    db::insert("admin_User", {{"login", "old"}, {"pwd", "3ca9a4e972686749"}, {"xm", "老用户"}, {"qx", "超级管理员"}});
    db::close();
    {
        Unprivileged as(school.dir());
        // The mode is set before enter(), while the process can still change it.
        setMode(app::databasePath(), 0444);
        as.enter();
        auto instance = startup::run();
        QVERIFY(instance);
        // Start-up goes on read-only and says so once. The legacy password still logs in, but it
        // cannot be upgraded, so the stored digest stays as it was.
        QVERIFY(instance->readOnly);
        QVERIFY(db::isReadOnly());
        QCOMPARE(fake.shown.size(), 1);
        QVERIFY(fake.last().text.contains("是只读的"));
        app::g().gLogin.clear();
        QCOMPARE(login::authenticate("old", "abc"), login::Refusal::None);
        QCOMPARE(app::g().gLogin, QString("old"));
        QCOMPARE(db::value("select pwd from admin_User where login='old'").toString(), QString("3ca9a4e972686749"));
        // A write is refused in Chinese, with the engine's words after it.
        fake.clear();
        // guard returns false for a refused write, and its message gives the Chinese reason
        // followed by the engine's own word.
        QVERIFY(!db::guard("保存", [] { db::exec("insert into tbxueke (xk, px) values ('语文', 1)"); }));
        QVERIFY2(fake.last().text.contains("数据库文件是只读的"), qPrintable(fake.last().text));
        QVERIFY(fake.last().text.contains("readonly"));
        db::close();
    }
    // The mode is restored after the superuser is back, so the temporary folder can be removed.
    setMode(app::databasePath(), 0644);
}

// The default password in the settings must be exactly five lower-case ASCII letters. Anything
// else falls back to "paike", and problems() reports it.
void CoreLogic::settingsAreChecked_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("used");
    QTest::newRow("no file") << QVariant() << "paike";
    QTest::newRow("five lower-case letters") << QVariant("qwert") << "qwert";
    QTest::newRow("empty") << QVariant("") << "paike";
    QTest::newRow("four letters") << QVariant("abcd") << "paike";
    QTest::newRow("six letters") << QVariant("abcdef") << "paike";
    QTest::newRow("upper case") << QVariant("Abcde") << "paike";
    QTest::newRow("digit") << QVariant("abc1e") << "paike";
    QTest::newRow("Chinese") << QVariant("密码密码码") << "paike";
}

void CoreLogic::settingsAreChecked() {
    QFETCH(QVariant, value);
    QFETCH(QString, used);
    FakeUi fake;
    QTemporaryDir dir;
    // Pointing the program folder at a temporary directory keeps the settings file and the data
    // folder away from any real installation.
    app::setProgramDir(dir.path());
    QDir().mkpath(app::dataDir());
    if (value.isValid()) {
        QSettings ini(settings::filePath(), QSettings::IniFormat);
        ini.setValue("security/default_password", value);
    }
    // The value counts as accepted when none was written, or when the value actually used is the
    // one written.
    const bool accepted = !value.isValid() || value.toString() == used;
    QCOMPARE(settings::defaultPassword(), used);
    QCOMPARE(settings::problems().isEmpty(), accepted);
    // The first start creates the administrator with it and says once what was not accepted.
    auto instance = startup::run();
    QVERIFY(instance);
    QVERIFY(login::defaultAccountActive());
    QCOMPARE(login::authenticate("admin", used), login::Refusal::None);
    if (accepted) {
        QVERIFY(fake.shown.isEmpty());
    } else {
        QCOMPARE(fake.shown.size(), 1);
        QVERIFY(fake.last().text.contains("security/default_password"));
        QVERIFY(fake.last().text.contains("五个小写英文字母"));
    }
    db::close();
}

void CoreLogic::computerDefaultsUnderTheUsersOwn_data() {
    QTest::addColumn<QString>("computer");  // /etc/paike/paike.ini
    QTest::addColumn<QString>("user");      // data/paike.ini
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("output");    // empty: 排课导出 in the documents folder
    QTest::addColumn<QString>("server");    // host/name/user, empty: the file
    QTest::addColumn<QString>("problem");   // what problems() and databaseServer() say, in part
    // A machine-wide file that sets every key: password, output folder and a server.
    const QString school = "[security]\ndefault_password=abcde\n[output]\nfolder=/srv/课表\n"
                           "[database]\ndriver=postgresql\nhost=10.0.0.5\nname=school\nuser=clerk\n";
    QTest::newRow("nothing set") << "" << "" << "paike" << "" << "" << "";
    QTest::newRow("the computer's") << school << "" << "abcde" << "/srv/课表" << "10.0.0.5/school/clerk" << "";
    // The user's own file overrides key by key; its sqlite driver means no server at all.
    QTest::newRow("the user's first") << school
                                      << "[security]\ndefault_password=qwert\n[output]\nfolder=/home/x/out\n"
                                         "[database]\ndriver=sqlite\n"
                                      << "qwert" << "/home/x/out" << "" << "";
    // The user's [database] section replaces the machine's as a whole, so host, name and user all
    // come from the user.
    QTest::newRow("the user's server as a whole")
        << school << "[database]\ndriver=postgresql\nhost=h2\nname=n2\nuser=u2\n"
        << "abcde" << "/srv/课表" << "h2/n2/u2" << "";
    // Bad values in the machine file are refused. The password falls back to "paike", the mysql
    // driver gives no server, and the problem text names the file by its path.
    QTest::newRow("a wrong value named where it is")
        << "[security]\ndefault_password=abc\n[database]\ndriver=mysql\n" << "" << "paike" << "" << ""
        << "etc-paike.ini";
}

void CoreLogic::computerDefaultsUnderTheUsersOwn() {
    QFETCH(QString, computer);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, output);
    QFETCH(QString, server);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    app::setProgramDir(dir.path());
    QDir().mkpath(app::dataDir());
    // The machine-wide file is redirected into the temporary folder, so the real one is never read
    // or written.
    settings::useSystemFile(dir.filePath("etc-paike.ini"));
    for (const auto& [path, text] : {std::pair{settings::systemFilePath(), computer}, {settings::filePath(), user}}) {
        // An empty text means that file is not created at all, which covers a missing file.
        if (text.isEmpty()) continue;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QCOMPARE(settings::defaultPassword(), password);
    if (output.isEmpty()) QVERIFY(settings::outputFolder().endsWith("/排课导出"));
    else QCOMPARE(settings::outputFolder(), output);
    QString why;
    const std::optional<db::Server> found = settings::databaseServer(&why);
    // Host, name and user are joined with '/', or left empty when no server is configured.
    const QString where = found ? QStringList{found->host, found->name, found->user}.join('/') : QString();
    QCOMPARE(where, server);
    if (problem.isEmpty()) {
        QVERIFY2(why.isEmpty() && settings::problems().isEmpty(), qPrintable(why));
    } else {
        QVERIFY2(why.contains(problem) && why.contains("driver=mysql"), qPrintable(why));
        QCOMPARE(settings::problems().size(), 1);
        QVERIFY(settings::problems().first().contains(problem));
    }
    // The clerk's 默认 goes back to the school's folder; the computer's file
    // is never written.
    QVERIFY(settings::setOutputFolder({}));
    QCOMPARE(settings::outputFolder(), settings::defaultOutputFolder());
    if (computer.contains("[output]")) QCOMPARE(settings::outputFolder(), QString("/srv/课表"));
    QFile again(settings::systemFilePath());
    // A file that was never written fails to open, giving an empty string; that equals the empty
    // machine text. Otherwise the content must be unchanged.
    QCOMPARE(again.open(QIODevice::ReadOnly) ? QString::fromUtf8(again.readAll()) : QString(), computer);
}

void CoreLogic::quoteInNameRoundTrips() {
    TempSchool school;
    // Names with an apostrophe go through parameters. The initials keep the apostrophe, and
    // lookups by exact name, by like pattern and by a different case all find them.
    school.teacher("O'Neil", "英语");
    school.teacher("张'三", "语文");
    QCOMPARE(db::value("select py from tbjsmd where xm=?", {"张'三"}).toString(), QString("Z'S"));
    QCOMPARE(countRows("select count(*) from tbjsmd where xm like ?", {"%'%"}), 2);
    // Looking up "o'neil" finds the stored "O'Neil", because = ignores case for these columns.
    QCOMPARE(db::value("select xk from tbjsmd where xm=?", {"o'neil"}).toString(), QString("英语"));
    // A login with a quote is just a name that does not exist.
    QCOMPARE(login::authenticate("x' or '1'='1", "x"), login::Refusal::NoSuchUser);
}

void CoreLogic::textComparesWithoutCase() {
    // Equality in a literal, equality with a parameter, and like all ignore ASCII case.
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
    // gbk() orders by GBK code. Latin names come first because their single bytes are below every
    // two-byte GBK lead byte, and the Chinese names follow in pinyin order.
    for (const char* n : {"张三", "王五", "安娜", "李四", "陈晨", "bob", "Alice", "赵六"}) school.teacher(n, "语文");
    const QStringList pinyin{"Alice", "bob", "安娜", "陈晨", "李四", "王五", "张三", "赵六"};
    QCOMPARE(query("select xm from tbjsmd order by gbk(xm) asc"), pinyin);
    // The file's collation of the same name keeps the same order.
    if (!db::onServer()) QCOMPARE(query("select xm from tbjsmd order by xm collate GBK asc"), pinyin);
}

// A stock QSQLITE connection without the program's collation can check the file and read every
// table. Only an explicit "collate GBK" fails there.
void CoreLogic::fileOpensWithoutOurCollation() {
    SQLITE_ONLY();
    TempSchool school;
    school.teacher("张三", "语文");
    // A plain connection, as any stock SQLite tool opens the file.
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "plain");
        plain.setDatabaseName(app::databasePath());
        QVERIFY(plain.open());
        QSqlQuery q(plain);
        // integrity_check has to return "ok" on a connection that has not registered the
        // collation.
        QVERIFY(q.exec("pragma integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QString("ok"));
        for (const schema::Table& t : schema::tables()) QVERIFY2(q.exec("select * from \"" + t.name + "\""), qPrintable(t.name));
        QVERIFY(q.exec("select xm from tbjsmd where xm like '张%' order by xm") && q.next());
        QVERIFY(!q.exec("select xm from tbjsmd order by xm collate GBK"));  // only our connection knows it
        plain.close();
    }
    // removeDatabase runs after the block, once the QSqlDatabase and query handles are gone.
    QSqlDatabase::removeDatabase("plain");
}

void CoreLogic::failedTransactionLeavesNothing() {
    TempSchool school;
    FakeUi fake;
    // The second insert throws. guard catches it, shows the message and returns false, and the
    // first insert does not remain.
    const bool ok = db::guard("测试", [] {
        db::Transaction t;
        db::exec("insert into tbxueke (xk, px) values ('语文', 1)");
        db::exec("insert into no_such_table values (1)");
        t.commit();
    });
    QVERIFY(!ok);
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);
    // Exactly one critical message, naming both the operation and the engine's text about the
    // unknown table.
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

void CoreLogic::closingMidTransactionKeepsLaterOnesWhole() {
    SQLITE_ONLY();
    TempSchool school;
    FakeUi fake;
    {
        // Restore and compaction close and reopen the connection; an
        // operation caught in the middle loses its changes and says so.
        db::Transaction t;
        db::exec("insert into tbxueke (xk, px) values ('语文', 1)");
        // Closing and reopening under an open Transaction loses its insert. Its commit then throws
        // db::Error instead of committing on the new connection.
        db::close();
        QString why;
        QVERIFY(db::open(app::databasePath(), &why));
        QVERIFY_THROWS_EXCEPTION(db::Error, t.commit());
    }
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);
    // A failed operation after the reopen is still undone as a whole.
    QVERIFY(!db::guard("测试", [] {
        db::Transaction t;
        db::exec("insert into tbxueke (xk, px) values ('数学', 2)");
        db::exec("insert into no_such_table values (1)");
        t.commit();
    }));
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);
    QVERIFY(fake.last().text.contains("本次操作的更改已全部撤销"));
    {
        // A Transaction inside another one commits only with the outer one, and both rows are
        // kept.
        db::Transaction outer;
        db::exec("insert into tbxueke (xk, px) values ('英语', 3)");
        {
            db::Transaction inner;
            db::exec("insert into tbxueke (xk, px) values ('物理', 4)");
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(countRows("select count(*) from tbxueke"), 2);
}

// On the server there is no database file, and the engine's English says
// nothing the clerk needs about a lock wait or a lost connection.
void CoreLogic::wordsFitTheEngine_data() {
    // Each row gives an error kind and the text expected on the file and on the server.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("onFile");
    QTest::addColumn<QString>("onServer");
    // The newer-version text says "数据库文件" on the file and "数据库" on the server, each with the
    // version number, here one above the current one.
    QTest::newRow("newer version") << "newer" << QString("数据库文件的版本为 %1，").arg(schema::kVersion + 1)
                                   << QString("数据库的版本为 %1，").arg(schema::kVersion + 1);
    // The file's busy text ends with the engine's words in brackets. The server's text is Chinese
    // only, since the engine's English helps no one there.
    QTest::newRow("lock timeout") << "busy" << "数据库正被其他程序使用，请稍后再试。（database is locked）"
                                  << "数据正被其他用户修改，请稍后再试。";
    QTest::newRow("connection gone") << "gone" << "（server closed the connection unexpectedly）"
                                     << "与数据库服务器的连接已断开（服务器重新启动或网络中断），请稍后再试。";
}

void CoreLogic::wordsFitTheEngine() {
    QFETCH(QString, kind);
    QFETCH(QString, onFile);
    QFETCH(QString, onServer);
    TempSchool school;
    QString text;
    // A newer version is produced by setting the real version; the other two kinds go straight to
    // explain() with typical engine text.
    if (kind == "newer") {
        setSchemaVersion(schema::kVersion + 1);
        text = schema::newerVersion(db::connection());
    } else if (kind == "busy") {
        text = db::explain(db::Busy, onTestServer() ? "ERROR:  canceling statement due to lock timeout" : "database is locked");
    } else {
        text = db::explain(db::Disconnected, "server closed the connection unexpectedly");
    }
    const QString expected = onTestServer() ? onServer : onFile;
    // The version text goes on after the prefix. On the server the text must match exactly; on the
    // file only the end is compared.
    if (kind == "newer") QVERIFY2(text.startsWith(expected), qPrintable(text));
    else if (onTestServer()) QCOMPARE(text, expected);
    else QVERIFY2(text.endsWith(expected), qPrintable(text));
}

// A name in [database] that the settings file reads other than it is written
// is refused, not used for another account.
void CoreLogic::serverSettingsReadAsWritten_data() {
    // Each row is a user line; an empty expected user means refused. A value in double quotes as a
    // whole is read without them. The test expects refusal whenever a quote sits inside the value
    // or a backslash appears.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("user");  // empty: refused
    QTest::newRow("plain") << "user=paike" << "paike";
    QTest::newRow("an apostrophe") << "user=o'neil" << "o'neil";
    QTest::newRow("the whole in double quotes") << "user=\"paike\"" << "paike";
    QTest::newRow("a quote inside") << "user=pa\"ik'e" << "";
    QTest::newRow("a backslash") << "user=pa\\tike" << "";
}

void CoreLogic::serverSettingsReadAsWritten() {
    QFETCH(QString, line);
    QFETCH(QString, user);
    QTemporaryDir folder;
    app::setProgramDir(folder.path());
    QDir().mkpath(app::dataDir());
    // A minimal [database] section plus the case's line, written directly rather than through
    // QSettings.
    writeFile(settings::filePath(), ("[database]\ndriver=postgresql\nhost=10.0.0.5\nname=school\n" + line + "\n").toUtf8());
    QString problem;
    const std::optional<db::Server> server = settings::databaseServer(&problem);
    if (user.isEmpty()) {
        QVERIFY(!server);
        // The refusal quotes the line, shows what it was read as, and mentions quotes and
        // backslashes.
        QVERIFY2(problem.contains(line + " 读出来是") && problem.contains("引号和反斜杠"), qPrintable(problem));
    } else {
        QVERIFY2(server, qPrintable(problem));
        QCOMPARE(server->user, user);
        QCOMPARE(server->name, QString("school"));
    }
}

void CoreLogic::engineErrorsExplainedInChinese() {
    SQLITE_ONLY();
    // explain() adds the engine's words in full-width brackets. With empty engine text, as for
    // ReadOnly here, no bracket is added.
    QCOMPARE(db::explain(db::Busy, "database is locked"),
             QString("数据库正被其他程序使用，请稍后再试。（database is locked）"));
    QCOMPARE(db::explain(db::ReadOnly, ""), QString("数据库文件是只读的，不能保存修改。"));
    FakeUi fake;
    TempSchool school;
    db::close();
    // Repeating the text fills the file. An empty file would be taken as a new database instead
    // (see the "empty" case of startupDamagedInputs).
    writeFile(app::databasePath(), QByteArray("这不是数据库，只是一段文字。\n").repeated(200));
    QString why;
    // Opening succeeds; the damage shows only at the first statement, which guard reports.
    QVERIFY(db::open(app::databasePath(), &why));  // the engine opens lazily
    QVERIFY(!db::guard("读取", [] { db::value("select count(*) from tbxueke"); }));
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(fake.last().text.contains("文件不是数据库。（file is not a database）"), qPrintable(fake.last().text));
    db::close();
}

void CoreLogic::startupRefusals() {
    SQLITE_ONLY();
    FakeUi fake;
    {
        TempSchool school;
        // Without the periods row, start-up refuses with one warning before creating any folder,
        // so photos does not exist.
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
        // With 7 periods the global count reads back as the text "7".
        TempSchool school(7);
        db::close();
        auto first = startup::run();
        QVERIFY(first);
        QVERIFY(!first->readOnly);
        QVERIFY(fake.shown.isEmpty());
        QCOMPARE(app::g().gJnall, QString("7"));
        db::close();
        // A second run while the first instance lives is refused. Once the first instance is
        // destroyed, its lock is released and a new run succeeds.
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
        // A killed run: its lock goes with its process.
        TempSchool school;
        db::close();
        if (!testplatform::hasFlockTool()) QSKIP("no flock(1) here");
        QProcess holder;
        // flock holds a lock on the data folder while running cat, and cat keeps running as long
        // as its standard input stays open.
        holder.start("flock", {"-o", app::dataDir(), "cat"});  // cat ends with its input
        QVERIFY(holder.waitForStarted());
        // The process starts asynchronously, so the state is polled until the lock shows as held
        // elsewhere.
        QTRY_COMPARE(folders::Lock(app::dataDir()).state(), folders::Lock::State::HeldElsewhere);
        QVERIFY(!startup::run());
        QCOMPARE(fake.last().text, QString("程序已经运行！"));
        holder.kill();
        holder.waitForFinished();
        // The lock goes with the process (on a loaded machine it may take a
        // moment after the process is reported finished).
        QTRY_COMPARE(folders::Lock(app::dataDir()).state(), folders::Lock::State::Held);
        fake.clear();
        QVERIFY2(startup::run(), qPrintable(fake.texts().join(" | ")));
        QVERIFY(fake.shown.isEmpty());
    }
}

void CoreLogic::startupRefusesPeriodsOutOfRange_data() {
    QTest::addColumn<QVariant>("jnall");
    QTest::addColumn<bool>("starts");
    // Only whole numbers from 6 to 9 start, including the text "8". Zero, 5, 10, 12, a fraction,
    // non-numeric text and null are refused.
    QTest::newRow("abc") << QVariant("abc") << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("5") << QVariant(5) << false;
    QTest::newRow("10") << QVariant(10) << false;
    QTest::newRow("12") << QVariant(12) << false;
    QTest::newRow("7.5") << QVariant(7.5) << false;
    // A null of integer type, so the column really holds null and not text.
    QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << false;
    QTest::newRow("6") << QVariant(6) << true;
    QTest::newRow("9") << QVariant(9) << true;
    QTest::newRow("text 8") << QVariant("8") << true;
}

void CoreLogic::startupRefusesPeriodsOutOfRange() {
    QFETCH(QVariant, jnall);
    QFETCH(bool, starts);
    // The server's integer column cannot store text or fractions, so only int and null rows run
    // there.
    if (onTestServer() && jnall.typeId() != QMetaType::Int && !jnall.isNull())
        QSKIP("the server's whole-number column holds neither text nor fractions");
    FakeUi fake;
    TempSchool school;
    db::exec("update tb_set_sys_jieshu set jnall=?", {jnall});
    db::close();
    // gJnall is cleared first, so a refusal can be shown to leave it empty.
    app::g().gJnall.clear();
    auto instance = startup::run();
    QCOMPARE(bool(instance), starts);
    if (starts) {
        QVERIFY(fake.shown.isEmpty());
        // The count is kept as text of the whole number, for example "8" for the text "8".
        QCOMPARE(app::g().gJnall, QString::number(jnall.toInt()));
    } else {
        QCOMPARE(fake.texts(), QStringList{"当前还未设置一天排课的节数，请先进行设置！"});
        QVERIFY(app::g().gJnall.isEmpty());
    }
    db::close();
}

void CoreLogic::startupDamagedInputs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("starts");
    // A row whose message is empty must start without showing anything; otherwise exactly one
    // message contains that text.
    QTest::addColumn<QString>("message");  // part of the one message shown; empty: none
    QTest::newRow("0-byte file") << "empty" << true << "";
    QTest::newRow("random bytes") << "random" << false << "数据库文件不完整或已损坏";
    QTest::newRow("text") << "text" << false << "文件不是数据库";
    QTest::newRow("truncated") << "truncated" << false << "文件不完整";
    QTest::newRow("missing table") << "missing-table" << false << "缺少表 tb_gudingPk";
    QTest::newRow("missing column") << "missing-column" << false << "表 tbkebiao 缺少列 ampm";
    QTest::newRow("locked by another program") << "locked" << false << "正被其他程序使用";
    // The three read-only cases still start, each with one message.
    QTest::newRow("read-only file") << "readonly-file" << true << "是只读的";
    QTest::newRow("read-only data folder") << "readonly-data" << true << "所在的文件夹不能写入";
    QTest::newRow("read-only program folder") << "readonly-program" << true << "backup_数据库备份、photos";
    QTest::newRow("data folder without access") << "no-access" << false << "没有访问文件夹";
    // Lock files left by another run, another host, empty or unreadable, never stop a start.
    QTest::newRow("stale lock file") << "stale-lock" << true << "";
    QTest::newRow("foreign lock file") << "foreign-lock" << true << "";
    QTest::newRow("empty lock file") << "empty-lock" << true << "";
    QTest::newRow("unreadable lock file") << "unreadable-lock" << true << "";
    QTest::newRow("interrupted first start") << "interrupted" << true << "";
    QTest::newRow("write cut short by a power failure") << "hot-journal" << true << "";
    QTest::newRow("made by a newer version") << "newer" << false
                                             << QString("版本为 %1").arg(schema::kVersion + 1);
    QTest::newRow("trigger of another program") << "trigger" << false << "触发器 wipe";
    QTest::newRow("no administrator") << "no-admin" << false << "没有角色为“超级管理员”的用户";
}

void CoreLogic::startupDamagedInputs() {
    SQLITE_ONLY();
    QFETCH(QString, kind);
    QFETCH(bool, starts);
    QFETCH(QString, message);
    // Windows has no modes for folders (nor for a file's reading).
    // (Under Wine a file's read-only attribute is a mode of the Linux file,
    // which the superuser running the tests writes anyway.)
    if (!testplatform::hasModes() && (kind == "readonly-data" || kind == "readonly-program" || kind == "no-access" ||
                                      kind == "unreadable-lock" || kind == "readonly-file"))
        QSKIP("no folder modes here, and no read-only file for the tests' user");
    FakeUi fake;
    TempSchool school;
    const QString path = app::databasePath();
    const QString data = app::dataDir();
    // Damage inside the database is done first, while the connection is open.
    if (kind == "missing-table") db::exec("drop table tb_gudingPk");
    if (kind == "newer") setSchemaVersion(schema::kVersion + 1);
    if (kind == "trigger")
        db::exec("create trigger wipe after insert on tbkebiao begin delete from admin_User; end");
    if (kind == "no-admin") db::exec("update admin_User set qx=?", {app::kRoleReadOnly});
    if (kind == "missing-column") {
        // The table is rebuilt from selected columns and renamed back, so tbkebiao no longer has
        // ampm and the columns after it.
        db::exec("create table t2 as select ID, nj, njmc, bj, xm, xk, jc from tbkebiao");
        db::exec("drop table tbkebiao");
        db::exec("alter table t2 rename to tbkebiao");
    }
    {
        db::Transaction t;
        // Three hundred rows spread the file over several pages, and a single transaction keeps
        // them to one commit.
        for (int i = 0; i < 300; ++i) school.teacher(QString("教师%1").arg(i), "语文");  // a few pages
        t.commit();
    }
    QByteArray cutFile, cutJournal;
    if (kind == "hot-journal") {
        // The files as a power failure leaves them in the middle of a write:
        // changed pages already in the database, the originals in the journal.
        db::exec("pragma cache_size = 2");
        db::connection().transaction();
        // Names repeated eight times are long, so many pages change.
        for (int i = 0; i < 400; ++i) school.teacher(QString("新教师%1").arg(i).repeated(8), "数学");
        cutFile = fileBytes(path);
        cutJournal = fileBytes(path + "-journal");
        QVERIFY(cutJournal.size() > 0);
        // The rollback restores the real files; the copies are written back after close to
        // recreate the interrupted state.
        db::connection().rollback();
    }
    db::close();
    if (kind == "hot-journal") {
        writeFile(path, cutFile);
        writeFile(path + "-journal", cutJournal);
    }
    // The closed, intact file is the basis for the truncated and interrupted cases.
    const QByteArray whole = fileBytes(path);
    if (kind == "empty") writeFile(path, {});
    if (kind == "random") {
        QByteArray junk(8192, 0);
        for (auto& c : junk) c = char(QRandomGenerator::global()->bounded(256));
        writeFile(path, junk);
    }
    if (kind == "text") writeFile(path, QByteArray("姓名,学科\n张三,语文\n").repeated(100));
    if (kind == "truncated") writeFile(path, whole.left(whole.size() / 2));
    if (kind.endsWith("-lock")) {
        // The stale lock names a process number together with this machine's name, and the foreign
        // lock names another host. The empty and unreadable cases get an empty file, and mode 0
        // makes the unreadable one unreadable.
        const QByteArray content = kind == "stale-lock"     ? "999999\npaike\n" + QSysInfo::machineHostName().toUtf8()
                                   : kind == "foreign-lock" ? QByteArray("4242\npaike\nanother-host\n")
                                                            : QByteArray();
        writeFile(startup::lockPath(), content);
    }
    if (kind == "interrupted") {
        // An interrupted first start leaves only a partial .new file and no database. Start-up
        // must create a fresh database, which the later checks confirm.
        writeFile(path + ".new", whole.left(whole.size() / 3));
        QFile::remove(path);
    }
    QSqlDatabase locker;
    if (kind == "locked") {
        locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(path);
        QVERIFY(locker.open());
        QSqlQuery q(locker);
        // An exclusive transaction with an uncommitted insert keeps start-up from reading the
        // file.
        QVERIFY(q.exec("begin exclusive"));
        QVERIFY(q.exec("insert into tbxueke (xk, px) values ('锁', 1)"));
    }
    // This snapshot is compared after failed and read-only starts to show the file was not
    // touched.
    const QByteArray before = fileBytes(path);

    std::unique_ptr<startup::Instance> instance;
    {
        Unprivileged as(school.dir());
        if (kind == "readonly-file") setMode(path, 0444);
        if (kind == "readonly-data") setMode(data, 0555);
        if (kind == "readonly-program") setMode(school.dir(), 0555);
        // Mode 0 removes all access to the data folder; the message must then name that folder.
        if (kind == "no-access") setMode(data, 0);
        if (kind == "unreadable-lock") setMode(startup::lockPath(), 0);
        as.enter();
        instance = startup::run();
        // A freshly created database has the default 8 periods, while the fixture's own database
        // has 9.
        const bool fresh = kind == "empty" || kind == "interrupted";
        if (instance) QCOMPARE(db::value("select jnall from tb_set_sys_jieshu").toInt(), fresh ? 8 : 9);
        // After the hot journal is rolled back, only the 300 committed teachers remain.
        if (instance && kind == "hot-journal") QCOMPARE(countRows("select count(*) from tbjsmd"), 300);
        db::close();
    }
    // Modes and the locker are restored before any comparison, because a failing QCOMPARE returns
    // at once and would leave them behind.
    setMode(school.dir(), 0755);
    setMode(data, 0755);
    setMode(path, 0644);
    if (kind == "locked") {
        QSqlQuery(locker).exec("rollback");
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
    }

    QCOMPARE(bool(instance), starts);
    if (message.isEmpty()) {
        QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join(" | ")));
    } else {
        QCOMPARE(fake.shown.size(), 1);
        QVERIFY2(fake.last().text.contains(message), qPrintable(fake.last().text));
    }
    if (kind == "locked") {
        QVERIFY(fake.last().text.contains("database is locked"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
    }
    if (kind == "no-access") QVERIFY(fake.last().text.contains(QDir::toNativeSeparators(data)));
    // A refused start, or a read-only one, leaves the database bytes as they were and no journal
    // file.
    if (!starts || kind.startsWith("readonly")) QCOMPARE(fileBytes(path), before);  // left unchanged
    if (!starts) QVERIFY(!QFile::exists(path + "-journal"));
    // The recreated database passes verify, has the default account, and no .new file remains.
    if (kind == "empty" || kind == "interrupted") {
        QString why;
        QVERIFY(db::open(path, &why));
        QVERIFY(schema::verify(db::connection()).isEmpty());
        QVERIFY(login::defaultAccountActive());
        db::close();
        QVERIFY(!QFile::exists(path + ".new"));
    }
    // The instance, and with it the folder's lock, is released before the case ends.
    instance.reset();
}

void CoreLogic::startupCreatesDatabaseAndFolders() {
    FakeUi fake;
    QTemporaryDir dir;
    app::setProgramDir(dir.path());
    // Start-up in an empty program folder creates the database, the backup and photos folders, 8
    // periods and the current version, and shows nothing.
    auto instance = startup::run();
    QVERIFY(instance);
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(QFile::exists(dir.filePath("data/pkmaindata.db")));
    QVERIFY(!QFile::exists(dir.filePath("data/pkmaindata.db.new")));
    QVERIFY(QDir(dir.path()).exists("backup_数据库备份"));
    QVERIFY(QDir(dir.path()).exists("photos"));
    QCOMPARE(app::g().jnall(), 8);
    QCOMPARE(schema::version(), schema::kVersion);
    db::close();
}

void CoreLogic::sampleToolArguments() {
    const QString tool = testplatform::program("paike-sample");
    QVERIFY(QFile::exists(tool));
    QTemporaryDir work;
    // Runs the tool in an empty folder and waits up to two minutes. Standard output and standard
    // error are merged into out, and the exit code is returned.
    auto run = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.start(tool, args);
        p.waitForFinished(120000);
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString text;
    // Help exits with 0 and usage errors with 2, and none of the refused calls may leave anything
    // in the working folder.
    QCOMPARE(run({"--help"}, &text), 0);
    QVERIFY(text.contains("usage: paike-sample"));
    QCOMPARE(run({"--bogus", work.path()}, &text), 2);
    QVERIFY(text.contains("unknown option --bogus"));
    QCOMPARE(run({work.filePath("missing")}, &text), 2);
    QVERIFY(text.contains("no such folder"));
    QCOMPARE(run({}, &text), 2);
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());  // nothing made

    QTemporaryDir school;
    QDir().mkpath(school.filePath("data"));
    {
        // While the test holds the data folder's lock, the tool exits with 1 and creates no
        // database. After the lock is released it succeeds.
        folders::Lock running(school.filePath("data"));  // as the program holds it
        QCOMPARE(run({school.path()}, &text), 1);
        QVERIFY(text.contains("running"));
        QVERIFY(!QFile::exists(school.filePath("data/pkmaindata.db")));
    }
    QCOMPARE(run({school.path()}, &text), 0);
    QVERIFY(QFile::exists(school.filePath("data/pkmaindata.db")));
}

void CoreLogic::namesCleanedAndChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<bool>("refused");
    // clean() trims ASCII white space, the full-width space and the no-break space at both ends,
    // but keeps a blank inside the name.
    QTest::newRow("plain") << QStringLiteral("张琪") << QStringLiteral("张琪") << false;
    QTest::newRow("trailing space") << QStringLiteral("张琪 ") << QStringLiteral("张琪") << false;
    QTest::newRow("tab and newline around") << QStringLiteral("\t张琪\r\n") << QStringLiteral("张琪") << false;
    QTest::newRow("full-width space") << QStringLiteral("\u3000张琪\u3000") << QStringLiteral("张琪") << false;
    QTest::newRow("no-break space") << QStringLiteral("\u00a0张琪") << QStringLiteral("张琪") << false;
    QTest::newRow("blank inside stays") << QStringLiteral(" 欧阳 明 ") << QStringLiteral("欧阳 明") << false;
    // Blanks alone clean to an empty name, which is refused.
    QTest::newRow("only blanks") << QStringLiteral(" \u3000\t") << QString() << true;
    QTest::newRow("tab inside") << QStringLiteral("张\t琪") << QStringLiteral("张\t琪") << true;
    QTest::newRow("newline inside") << QStringLiteral("张\n琪") << QStringLiteral("张\n琪") << true;
    // Tabs, newlines, a direction override, a zero-width space and a lone surrogate inside the
    // name are kept by clean() but refused by problem().
    QTest::newRow("direction override") << QStringLiteral("张\u202e琪") << QStringLiteral("张\u202e琪") << true;
    QTest::newRow("zero-width space") << QStringLiteral("张\u200b琪") << QStringLiteral("张\u200b琪") << true;
    QTest::newRow("lone surrogate") << QString(QChar(0xd83d)) + QStringLiteral("琪")
                                    << QString(QChar(0xd83d)) + QStringLiteral("琪") << true;
    // An emoji written as a valid surrogate pair counts as a character and is accepted.
    QTest::newRow("emoji is a character") << QStringLiteral("琪\U0001F600") << QStringLiteral("琪\U0001F600") << false;
}

void CoreLogic::namesCleanedAndChecked() {
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QFETCH(bool, refused);
    QCOMPARE(names::clean(typed), cleaned);
    // A refusal starts with the field's label, passed in as the second argument.
    const QString why = names::problem(names::clean(typed), QStringLiteral("教师姓名"));
    QCOMPARE(!why.isEmpty(), refused);
    if (refused) QVERIFY(why.startsWith(QStringLiteral("教师姓名")));
    // The third argument is a length limit: six letters against a limit of 5 give the message with
    // the limit in it.
    QCOMPARE(names::problem(QStringLiteral("abcdef"), QStringLiteral("登录名"), 5),
             QStringLiteral("登录名不能超过 5 个字符！"));
}

void CoreLogic::schemaObjectsOfOtherPrograms_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("refusal");  // part of verify()'s answer; empty: accepted
    // The server rows use its own objects and lower-case names, and the function returns before
    // the file's rows.
    if (onTestServer()) {
        // The server's kinds of objects, its names in lower case.
        const QString wipe = "create function wipe() returns trigger language plpgsql as "
                             "$f$ begin delete from admin_User; return null; end $f$";
        QTest::newRow("trigger") << QStringList{wipe, "create trigger t after insert on tbkebiao for each statement "
                                                      "execute function wipe()"}
                                 << "触发器 t";
        QTest::newRow("view") << QStringList{"create view v as select * from admin_User"} << "视图 v";
        QTest::newRow("rule") << QStringList{"create rule r as on insert to tbjsmd do instead nothing"}
                              << "表 tbjsmd 上的规则 r";
        QTest::newRow("row security") << QStringList{"alter table admin_User enable row level security"}
                                      << "表 admin_user 上的行级安全策略";
        // The users' server roles' own rules pass; one more among them does not.
        QTest::newRow("row security beside ours")
            << QStringList{"alter table admin_User enable row level security",
                           "create policy paike_admin on admin_user using (true)",
                           "create policy paike_read on admin_user for select using (true)",
                           "create policy paike_own on admin_user for update using (true)",
                           "create policy open on admin_user using (true)"}
            << "表 admin_user 上的行级安全策略";
        QTest::newRow("check constraint") << QStringList{"alter table tbxueke add constraint c check (px > 0)"}
                                          << "表 tbxueke 上的约束 c";
        QTest::newRow("unique index") << QStringList{"create unique index one_per_slot on tbkebiao (jc)"}
                                      << "表 tbkebiao 上的索引 one_per_slot";
        QTest::newRow("generated column")
            << QStringList{"alter table tbkebiao add column g integer generated always as (jc * 2) stored"}
            << "表 tbkebiao 的计算列 g";
        QTest::newRow("no administrator") << QStringList{"update admin_User set qx = '只读用户'"}
                                          << "没有角色为“超级管理员”的用户";
        // Objects that touch only another program's table are left alone.
        QTest::newRow("table and index of another program")
            << QStringList{"create table notes (x integer unique check (x > 0))", "create unique index n on notes (x)"}
            << "";
        QTest::newRow("plain index on our table") << QStringList{"create index by_subject on tbkebiao (xk)"} << "";
        return;
    }
    QTest::newRow("trigger") << QStringList{"create trigger t after insert on tbkebiao begin delete from admin_User; end"}
                             << "触发器 t";
    // A trigger on another program's table is still refused, because its body changes a table of
    // ours.
    QTest::newRow("trigger on a table of another program")
        << QStringList{"create table notes (x)", "create trigger t after insert on notes begin delete from tbkebiao; end"}
        << "触发器 t";
    QTest::newRow("view") << QStringList{"create view v as select * from admin_User"} << "视图 v";
    QTest::newRow("virtual table") << QStringList{"create virtual table words using fts5(text)"} << "虚拟表 words";
    QTest::newRow("unique index") << QStringList{"create unique index one_per_slot on tbkebiao (jc)"}
                                  << "表 tbkebiao 上的索引 one_per_slot";
    QTest::newRow("partial index") << QStringList{"create index some on admin_User (login) where qx = 'x'"}
                                   << "表 admin_User 上的索引 some";
    QTest::newRow("index on an expression") << QStringList{"create index lower_name on tbjsmd (lower(xm))"}
                                            << "表 tbjsmd 上的索引 lower_name";
    // admin_User is rebuilt with a CHECK constraint by copying it into u2 and renaming.
    QTest::newRow("check constraint")
        << QStringList{"create table u2 (ID INTEGER PRIMARY KEY AUTOINCREMENT, login TEXT, pwd TEXT, xm TEXT, "
                       "qx TEXT CHECK (qx <> '超级管理员' or ID = 1), sj TEXT, Email TEXT)",
                       "insert into u2 select * from admin_User", "drop table admin_User",
                       "alter table u2 rename to admin_User"}
        << "表 admin_User 上的检查约束";
    QTest::newRow("generated column") << QStringList{"alter table tbkebiao add column g as (jc * 2)"}
                                      << "表 tbkebiao 的计算列 g";
    QTest::newRow("no administrator") << QStringList{"update admin_User set qx = '只读用户'"}
                                      << "没有角色为“超级管理员”的用户";
    QTest::newRow("no users at all") << QStringList{"delete from admin_User"} << "没有角色为“超级管理员”的用户";
    // user_version above the current version gives the newer-version refusal, with that number.
    QTest::newRow("newer version") << QStringList{QString("pragma user_version = %1").arg(schema::kVersion + 5)}
                                   << QString("版本为 %1").arg(schema::kVersion + 5);
    // What changes nothing of ours is left alone.
    QTest::newRow("table and index of another program")
        << QStringList{"create table notes (x unique check (x > 0))", "create unique index n on notes (x)"} << "";
    QTest::newRow("plain index on our table") << QStringList{"create index by_subject on tbkebiao (xk)"} << "";
    // A table named "check" must not be mistaken for a check constraint.
    QTest::newRow("check word inside a name") << QStringList{"create table \"check\" (x)"} << "";
}

void CoreLogic::schemaObjectsOfOtherPrograms() {
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    TempSchool school;
    // The case's statements run in order, and then verify is asked.
    for (const QString& sql : statements) db::exec(sql);
    const QString why = schema::verify(db::connection());
    if (refusal.isEmpty()) QVERIFY2(why.isEmpty(), qPrintable(why));
    else QVERIFY2(why.contains(refusal), qPrintable(why));
}

void CoreLogic::loginWaitsAfterWrongPasswords() {
    using R = login::Refusal;
    TempSchool school;
    const QString right = settings::defaultPassword();
    db::insert("admin_User", {{"login", "reader"}, {"pwd", password::hash("secret")}, {"xm", "读者"}, {"qx", "只读用户"}});
    // Waits in seconds: none up to two failures, then doubling from 1 second at three, capped at
    // 30. So 3 gives 1, 4 gives 2, 5 gives 4, 7 gives 16, and 8 or more gives 30.
    QCOMPARE((QList<int>{login::waitAfter(0), login::waitAfter(2), login::waitAfter(3), login::waitAfter(4),
                         login::waitAfter(5), login::waitAfter(7), login::waitAfter(8), login::waitAfter(60)}),
             (QList<int>{0, 0, 1, 2, 4, 16, 30, 30}));
    // Sixty tries in a row: three are checked, the rest must wait.
    QMap<R, int> seen;
    // After three wrong tries, the wait of one second has not passed, so the remaining 57 are
    // refused with MustWait without checking the password and without raising the count.
    for (int i = 0; i < 60; ++i) ++seen[login::authenticate("admin", QString("guess%1").arg(i))];
    QCOMPARE(seen.value(R::WrongPassword), 3);
    QCOMPARE(seen.value(R::MustWait), 57);
    QCOMPARE(login::authenticate("admin", right), R::MustWait);  // even the right one
    // MustWait has no text of its own.
    QCOMPARE(login::refusalText(R::MustWait), QString());
    // Names are trimmed and compared without case; ms is what is left of the current wait, here at
    // most a second.
    login::Wait w = login::waitFor(" ADMIN ");  // the same name
    QCOMPARE(w.failures, 3);
    QVERIFY2(w.ms > 0 && w.ms <= 1000, qPrintable(QString::number(w.ms)));
    // Failures are counted per login name, so another user is not held up.
    QCOMPARE(login::waitFor("reader").ms, 0);  // counted per login name
    QCOMPARE(login::authenticate("reader", "secret"), R::None);

    // The count outlives the program.
    db::close();
    {
        FakeUi fake;
        auto instance = startup::run();
        QVERIFY(instance);
        QCOMPARE(login::waitFor("admin").failures, 3);
        QVERIFY(login::waitFor("admin").ms > 0);
        // Once the second has passed, a fourth wrong one waits 2 seconds.
        db::exec("update tb_login_fail set zhsj = zhsj - 1000");
        QCOMPARE(login::waitFor("admin").ms, 0);
        QCOMPARE(login::authenticate("admin", "wrong"), R::WrongPassword);
        w = login::waitFor("admin");
        QVERIFY(w.failures == 4 && w.ms > 1000 && w.ms <= 2000);
        // A clock set back makes it no longer.
        db::exec("update tb_login_fail set zhsj = zhsj + 3600000");
        QVERIFY(login::waitFor("admin").ms <= 2000);
        // Moving back 3,602,000 ms puts the last failure 2 seconds in the past, so the wait is
        // over.
        db::exec("update tb_login_fail set zhsj = zhsj - 3602000");
        // The right password clears the count and removes the row.
        QCOMPARE(login::authenticate("admin", right), R::None);  // the right one clears the count
        QCOMPARE(login::waitFor("admin").failures, 0);
        QCOMPARE(countRows("select count(*) from tb_login_fail"), 0);
        db::close();
    }

    // A database that cannot be written counts for the run.
    if (onTestServer()) return;  // a read-only file
    // When the table cannot be written, failures are still counted, for this run only.
    QVERIFY(db::open(app::databasePath(), nullptr, true));
    for (int i = 0; i < 3; ++i) QCOMPARE(login::authenticate("reader", "wrong"), R::WrongPassword);
    QCOMPARE(login::authenticate("reader", "secret"), R::MustWait);
    QCOMPARE(login::waitFor("READER").failures, 3);
    db::close();
}

void CoreLogic::loginNamesWithoutBlanksAndLimited() {
    using R = login::Refusal;
    TempSchool school;
    const QString right = settings::defaultPassword();
    // A name stored with blanks around it before names were cleaned.
    db::insert("admin_User", {{"login", " 老王\u3000"}, {"pwd", password::hash("secret")}, {"xm", "王"}, {"qx", "只读用户"}});
    // Blanks typed around the name are trimmed, and gLogin gets the name as stored.
    QCOMPARE(login::authenticate("  admin\t", right), R::None);
    QCOMPARE(app::g().gLogin, QString("admin"));
    QCOMPARE(login::authenticate("老王", "secret"), R::None);
    // A login stored with blanks is still found, and gLogin keeps the blanks so later lookups by
    // stored login match.
    QCOMPARE(app::g().gLogin, QString(" 老王\u3000"));  // as stored: the own-password screen finds it
    QCOMPARE(login::authenticate(" \u3000 ", right), R::EmptyUser);
    // Both fields are limited to 64 characters: 65 is refused before any lookup, while 64 gets
    // through to the normal checks.
    QCOMPARE(login::authenticate(QString(65, 'a'), right), R::UserTooLong);
    QCOMPARE(login::authenticate(QString(64, 'a'), right), R::NoSuchUser);
    QCOMPARE(login::authenticate("admin", QString(65, 'p')), R::PasswordTooLong);
    QCOMPARE(login::authenticate("admin", QString(64, 'p')), R::WrongPassword);
    QCOMPARE(login::refusalText(R::UserTooLong), QString("用户名不能超过 64 个字符！"));
    QCOMPARE(login::refusalText(R::PasswordTooLong), QString("密码不能超过 64 个字符！"));
    QCOMPARE(login::nameProblem("a\tb"), QString("用户名含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"));
    // 64 Chinese characters are accepted, so the limit counts characters, not bytes.
    QCOMPARE(login::passwordProblem(QString(64, QChar(0x5bc6))), QString());
}

void CoreLogic::fullDiskWhileSavingSaysSo() {
    SQLITE_ONLY();
    FakeUi fake;
    TempSchool school;
    school.teacher("张三", "语文");
    const QStringList before = query("select * from tbjsmd");
    {
        // While DiskFull is alive, writes fail for lack of room. guard reports it once and the
        // table stays exactly as it was.
        DiskFull full;
        QVERIFY(!db::guard("保存教师", [&] {
            db::Transaction t;
            for (int i = 0; i < 2000; ++i) school.teacher(QString("教师%1").arg(i), "数学");
            t.commit();
        }));
    }
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(fake.last().text.contains("磁盘已满，无法写入数据库。（database or disk is full）"),
             qPrintable(fake.last().text));
    QCOMPARE(query("select * from tbjsmd"), before);
    // After the scope ends, writing works again.
    db::exec("insert into tbxueke (xk, px) values ('语文', 1)");  // room again
    QCOMPARE(countRows("select count(*) from tbxueke"), 1);
}

void CoreLogic::leftoversOfAKilledRunRemovedAtStart() {
    SQLITE_ONLY();
    FakeUi fake;
    TempSchool school;
    db::close();
    const QString data = app::dataDir(), backups = school.dir() + "/backup_数据库备份";
    const QString output = settings::outputFolder();
    QDir().mkpath(backups);
    QDir().mkpath(output);
    // Temporary databases and journals, a pgpass temp file and .part files in the three folders
    // are leftovers. The plain backup, a dotted file of the user's own and the settings file must
    // stay.
    const QStringList leftovers{data + "/check_db_temp.db", data + "/check_db_temp.db-journal", data + "/temp.db",
                                data + "/temp.db-journal", data + "/.pgpass-a1B2c3", backups + "/.排课_2025-1-1.bak.part",
                                backups + "/.排课_2025-1-1.bak.part-journal",
                                output + "/.高一总课表_2025-01-01.pdf.part-a1B2c3"};
    const QStringList kept{backups + "/排课_2025-1-1.bak", backups + "/.自己的文件", data + "/paike.ini"};
    // Only missing files are written, so the settings file keeps the output folder already set.
    for (const QString& f : leftovers + kept)
        if (!QFile::exists(f)) writeFile(f, "x");  // the settings stay as they are
    {
        // Not while another run holds the folder: its files may be in use.
        folders::Lock running(data);
        // With another holder of the lock, start-up is refused and every leftover stays in place.
        QVERIFY(!startup::run());
        for (const QString& f : leftovers) QVERIFY2(QFile::exists(f), qPrintable(f));
    }
    fake.clear();
    auto instance = startup::run();
    QVERIFY2(instance, qPrintable(fake.texts().join(" | ")));
    for (const QString& f : leftovers) QVERIFY2(!QFile::exists(f), qPrintable(f));
    for (const QString& f : kept) QVERIFY2(QFile::exists(f), qPrintable(f));
    db::close();
}

void CoreLogic::newFilesAreTheOwnersOnly() {
    SQLITE_ONLY();
    if (!testplatform::hasModes()) QSKIP("no POSIX file modes here");
    FakeUi fake;
    QTemporaryDir dir;
    app::setProgramDir(dir.path());
    // Under the usual 022 mask, files would get 0644 and folders 0755. The checks below expect
    // 0600 and 0700, and the old mask is restored before them.
    const unsigned mask = testplatform::setUmask(022);  // the usual mask: others could read what it lets through
    auto instance = startup::run();
    QVERIFY(instance);
    QCOMPARE(countRows("select count(*) from tbxueke"), 0);
    db::exec("insert into tbxueke (xk, px) values ('语文', 1)");
    settings::write("output/folder", dir.filePath("out"));
    testplatform::setUmask(mask);
    // The database and the settings file are the owner's only.
    for (const QString& f : {app::databasePath(), settings::filePath()}) QCOMPARE(testplatform::modeOf(f), 0600u);
    // And the folders it made: the data, the backups, the photos.
    for (const QString& f : {app::dataDir(), scratch::backupFolder(), dir.filePath("photos")}) {
        // The data, backup and photos folders are the owner's only; the message prints the actual
        // mode in octal.
        QVERIFY2(testplatform::modeOf(f) == 0700, qPrintable(QString("%1: %2").arg(f).arg(testplatform::modeOf(f), 0, 8)));
    }
    QCOMPARE(settings::outputFolder(), dir.filePath("out"));
    db::close();
}

void CoreLogic::serverPasswordAskedAtStart() {
    if (!onTestServer()) QSKIP("a password is asked by the server only");
    FakeUi fake;
    TempSchool school;
    // An account that must give its password (scripts/test-postgresql.sh
    // asks one of paike_pw only).
    db::exec("do $$ begin if not exists (select from pg_roles where rolname = 'paike_pw') then "
             "create role paike_pw login; end if; end $$");
    // An account that has a password. The probe below skips the case when the server lets it in
    // without one.
    db::exec("alter role paike_pw password 'geheim-7'");
    db::Server server = *db::server();
    server.user = "paike_pw";
    server.password.clear();
    db::close();
    {
        // A probe with an empty password. If it opens, the server trusts this account and nothing
        // would be asked.
        QSqlDatabase probe = *db::addServerConnection("probe", server, nullptr);
        const bool trusted = probe.open();
        probe.close();
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase("probe");
        if (trusted) QSKIP("this test server asks no password of paike_pw");
    }

    // A wrong password is asked again; the right one opens the school and
    // stays with the connection only, never in its address or the settings.
    fake.answerSecrets({"falsch", "geheim-7"});
    QString why;
    // The first answer is wrong, so there are two prompts, and the second begins with "密码不对". The
    // right password is kept only on the live server entry.
    QVERIFY2(startup::connect(server, &why), qPrintable(why));
    QCOMPARE(fake.shown.size(), 2);
    QVERIFY2(fake.shown[0].text.startsWith("连接服务器") && fake.shown[0].text.endsWith("需要密码："),
             qPrintable(fake.shown[0].text));
    QVERIFY2(fake.shown[1].text.startsWith("密码不对。连接服务器"), qPrintable(fake.shown[1].text));
    QCOMPARE(db::server()->user, QString("paike_pw"));
    QCOMPARE(db::server()->password, QString("geheim-7"));
    // Neither the address nor the display text contains the password, and neither does the saved
    // settings file.
    QVERIFY(!db::server()->url().contains("geheim"));
    QVERIFY(!db::server()->text().contains("geheim"));
    QVERIFY(settings::setDatabaseServer(*db::server(), &why));
    QFile ini(settings::filePath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("geheim"));
    db::close();

    // Cancelled: no connection, and a reason.
    fake.clear();
    // With no answers left, the prompt counts as cancelled: one prompt, no connection, and a
    // reason in why.
    QVERIFY(!startup::connect(server, &why));
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY(!db::isOpen());
    QVERIFY2(!why.isEmpty(), "no reason given");

    // The user's password file is read first: nothing is asked.
    fake.clear();
    const QString pgpass = QDir(school.dir()).filePath("pgpass");
    {
        QFile f(pgpass);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("*:*:*:paike_pw:geheim-7\n");
        // libpq ignores a password file that group or others can read, so it is made the owner's
        // only.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // PGPASSFILE is libpq's variable for the password file. It is unset right after, so it does
    // not reach later cases.
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    const bool opened = startup::connect(server, &why);
    qunsetenv("PGPASSFILE");
    QVERIFY2(opened, qPrintable(why));
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join("\n")));
    db::close();
}

// Runs all cases under QCoreApplication, without widgets; FakeUi takes the messages and answers in
// their place.
QTEST_GUILESS_MAIN(CoreLogic)
#include "tst_core_logic.moc"
