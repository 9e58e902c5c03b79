// Backup, restore and compaction of the database file: the backup screen,
// a round trip on the sample school, files that must not be restored, a
// failure at the replacement, and compaction.
#include "appcontext.h"
#include "db.h"
#include "dbfiles.h"
#include "scratch.h"
#include "frmpk_db_audit.h"
#include "frmpk_db_backup.h"
#include "initialize.h"
#include "mdifrm.h"
#include "pinyin.h"
#include "registerscreens.h"
#include "sampleschool.h"
#include "schema.h"
#include "testkit.h"
#include "uikit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QComboBox>
#include <QMdiArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QMdiSubWindow>

#include "testplatform.h"

using ui::Answer;

namespace {

// Every row of every table, in order.
QStringList dump() {
    // Ordering by rowid makes two dumps of the same data compare equal line by line, so tests can
    // check that a restore, a failure or a compaction left every row as it was.
    QStringList all;
    for (const schema::Table& t : schema::tables())
        all << t.name + ": " + query(QStringLiteral("select * from \"%1\" order by rowid").arg(t.name)).join(" / ");
    return all;
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a comparison with it fails and raises
    // no error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database file's pages without the counters that writing it in place
// changes (the file change counter and the version it is valid for): where
// the live file cannot be renamed over, a restore writes into it.
QByteArray pages(const QString& path) {
    QByteArray b = bytes(path);
    // Files shorter than the 100-byte SQLite header are returned unchanged.
    if (b.size() >= 100) {
        // Bytes 24 to 27 of the SQLite header hold the file change counter.
        b.replace(24, 4, QByteArray(4, '\0'));
        // Bytes 92 to 99 hold the version-valid-for number and the number of the SQLite library
        // that last wrote the file.
        b.replace(92, 8, QByteArray(8, '\0'));
    }
    return b;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failing QVERIFY returns only from this helper; the test goes on, but it is marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The date in the form dbfiles uses inside backup file names.
QString today() { return dbfiles::dateText(QDate::currentDate()); }

// The sample school plus rows in the tables it leaves empty.
void sampleSchool() {
    sample::build(sample::small());
    // Gives these tables rows of their own, so that dump() compares real data in them and not just
    // empty tables.
    db::insert("admin_keshi_count", {{"xnd", "2024-2025"}, {"xueqi", "上"}, {"zc1", 1}, {"zc2", 4}, {"nj", 1}});
    db::insert("admin_keshi_list", {{"admin_keshi_count_ID", 1}, {"xm", "张三"}, {"jnall", 12.5}});
    db::insert("单位信息", {{"单位名称", "示范市实验中学"}, {"负责人", "李校长"}});
    db::exec("insert into count_onejs_kebiao (ampm, wl) values (11, 2)");
    // A second, read-only user; roundTripBringsBackEveryRow deletes it and expects the restore to
    // bring it back.
    db::insert("admin_User", {{"login", "reader"}, {"pwd", "x"}, {"xm", "读者"}, {"qx", app::kRoleReadOnly}});
}

// Commits the whole text as an input method would. Key events stand for one key each, and a
// QInputMethodEvent commit can carry Chinese text into the box in one step.
void typeLabel(QLineEdit* box, const QString& text) {
    box->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(box, &e);
}

struct BackupScreen {
    FrmPk_db_backup w;
    BackupScreen() {
        w.show();
        // The clicks below need the window to be mapped on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QLineEdit* label() { return child<QLineEdit>(&w, "txt_filename"); }
    QTreeWidget* list() { return child<QTreeWidget>(&w, "lvw_all"); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    void backup(const QString& text) {
        // Clearing first and typing nothing for an empty label leads the screen to the question
        // about naming the file by the date alone.
        label()->clear();
        if (!text.isEmpty()) typeLabel(label(), text);
        QTest::mouseClick(button("cmd_backup"), Qt::LeftButton);
    }
    QStringList names() {
        QStringList n;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            n << list()->topLevelItem(i)->text(0) + "|" + list()->topLevelItem(i)->text(1);
        return n;
    }
    // Clicks the tick box of a row.
    void tick(int row) {
        // The position of the check box depends on the style, so its rectangle is asked of the
        // style. A click at the centre of the row would only select the row and leave its box
        // unticked.
        const QModelIndex index = list()->model()->index(row, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(list());
        opt.rect = list()->visualRect(index);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    }
};

// The main window with the admin screens, recording a request to log in again.
struct Main {
    MDIfrm w;
    bool loginAgain = false;
    Main() {
        // Records the request when the window emits it, so tests can check that a restore asked
        // for a new login and that a failure did not.
        QObject::connect(&w, &MDIfrm::loginAgain, [this] { loginAgain = true; });
        w.show();
    }
    void restore(FakeUi& fake, const QString& file, std::initializer_list<Answer> answers) {
        // The file to choose and the answers are queued before the menu item runs, and the dialogs
        // take them in order.
        fake.answerFiles({file});
        fake.answer(answers);
        w.item("munSJHY")->trigger();
    }
};

// The start of the refusal text; restoreRefusesFiles expects the reason given after it.
const QString kInvalid = QStringLiteral("报错，还原失败！用来还原的备份数据库文件不合法，请确认文件的真实性！");

// Another program with the live database open on a connection of its own.
struct OtherProgram {
    QSqlDatabase conn;
    OtherProgram() {
        // A second connection under its own name on the live file, so its locks and transactions
        // are separate from the program's own.
        conn = QSqlDatabase::addDatabase("QSQLITE", "other program");
        conn.setDatabaseName(app::databasePath());
        QVERIFY(conn.open());
    }
    bool run(const QString& sql) { return QSqlQuery(conn).exec(sql); }
    ~OtherProgram() {
        // The handle is closed and released before removeDatabase; Qt warns if a connection is
        // removed while a handle still refers to it.
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase("other program");
    }
};

using testplatform::modeOf;

}  // namespace

class AdminBackup : public QObject {
    Q_OBJECT
private slots:
    // The admin screens have to be registered before MDIfrm can offer their menu items.
    void initTestCase() { registerAdminScreens(); }
    void screenShowsTheDatabaseAndBackups();
    void serverRecordsWhoChangedWhat();
    void backupNamesAndTheSecondOfADay();
    void labelsThatCannotNameAFile_data();
    void labelsThatCannotNameAFile();
    void missingBackupFolderIsMadeAgain();
    void deletingTickedBackupsAsksTwice();
    void roundTripBringsBackEveryRow();
    void restoreAsksFirst();
    void restoreRefusesFiles_data();
    void restoreRefusesFiles();
    void restoreBringsAnOlderBackupUpToDate();
    void failureAtTheReplacementChangesNothing();
    void compactionShrinksAndKeepsEveryRow();
    void compactionFailureChangesNothing();
    void returnToLoginAsksNothing();
    void backupTellsWhyItFailed_data();
    void backupTellsWhyItFailed();
    void restoreOfAMissingFileTellsSo();
    void replacingWaitsForAnotherProgramsWrite_data();
    void replacingWaitsForAnotherProgramsWrite();
    void newFilesAreTheOwnersOnly();
};

void AdminBackup::screenShowsTheDatabaseAndBackups() {
    TempSchool school;
    // A .bak file and a file of another kind both go into the folder; the list has to show both.
    QDir(scratch::backupFolder()).mkpath(".");
    writeFile(scratch::backupFolder() + "/排课_2013-3-9.bak", "x");
    writeFile(scratch::backupFolder() + "/别的文件.txt", "y");
    FakeUi fake;
    BackupScreen s;
    QCOMPARE(s.w.windowTitle(), QString("数据库备份"));
    const QFileInfo live(app::databasePath());
    // On a server the screen names the server and the dump tool and hides the file size; with a
    // file it shows the path, the size and the time it was last changed.
    if (const std::optional<db::Server> server = db::server()) {
        QCOMPARE(child<QLabel>(&s.w, "lbl_db_lujin")->text(), "数据库：" + server->text() + "（备份用 pg_dump）");
        QVERIFY(child<QLabel>(&s.w, "lbl_db_daxiao")->isHidden());
    } else {
        QCOMPARE(child<QLabel>(&s.w, "lbl_db_lujin")->text(), "文件路径：" + QDir::toNativeSeparators(live.absoluteFilePath()));
        QCOMPARE(child<QLabel>(&s.w, "lbl_db_daxiao")->text(), QString("文件大小：%1 字节").arg(live.size()));
        QVERIFY(child<QLabel>(&s.w, "lbl_db_xgsj")->text().startsWith("最后修改时间：" + live.lastModified().toString("yyyy-M-d")));
    }
    QCOMPARE(child<QGroupBox>(&s.w, "frm_list")->title(), QString("当前存在的数据库备份的文件列表2个"));
    QCOMPARE(child<QLineEdit>(&s.w, "txt_lujin")->text(), QDir::toNativeSeparators(scratch::backupFolder()));
    QCOMPARE(s.names().size(), 2);
    // The order of the two rows is not fixed here, so either row number is accepted.
    QVERIFY(s.names().contains("1|别的文件.txt") || s.names().contains("2|别的文件.txt"));
    QVERIFY(s.list()->isColumnHidden(2));
    // Opening the screen shows no message.
    QVERIFY(fake.shown.isEmpty());
}

void AdminBackup::backupNamesAndTheSecondOfADay() {
    TempSchool school;
    school.grade(1, "高一", 3);
    FakeUi fake;
    BackupScreen s;
    const QString plain = scratch::backupFolder() + "/排课_" + today() + ".bak";
    // No to the question about naming by the date alone: nothing is written.
    fake.answer({Answer::No});
    s.backup("");
    QCOMPARE(fake.texts(), QStringList{"注意：您没录入文件名，现在想仅以当前日期【" + today() + "】来命名 吗？"});
    QVERIFY(!QFile::exists(plain));

    fake.clear();
    fake.answer({Answer::Yes});
    s.backup("");
    QCOMPARE(fake.last().text, "数据已备份到  " + QDir::toNativeSeparators(plain));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QVERIFY(QFile::exists(plain));
    // On the server the backup is the server's own dump (custom format).
    if (db::onServer()) QVERIFY(fileBytes(plain).startsWith("PGDMP"));
    else QCOMPARE(dbfiles::checkDatabase(plain), QString());
    QCOMPARE(s.names(), QStringList{"1|排课_" + today() + ".bak"});

    // The same name again is refused, naming the file.
    fake.clear();
    fake.answer({Answer::Yes});
    // Today's name is taken now, so a second backup without a label is refused.
    s.backup("");
    QCOMPARE(fake.last().text, "备份失败！ \r\n\r\n当前存在文件【" + QDir::toNativeSeparators(plain) +
                                   "】，\r\n\r\n请以其他名称来备份");
    QCOMPARE(fake.last().title, QString("备份失败"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);

    // With a label both succeed, and the box is emptied.
    fake.clear();
    // With a label no question is asked, and the date with the label gives a name that is still
    // free.
    s.backup("期中考试前的");
    const QString labelled = scratch::backupFolder() + "/排课_" + today() + "_期中考试前的.bak";
    QCOMPARE(fake.texts(), QStringList{"数据已备份到  " + QDir::toNativeSeparators(labelled)});
    QVERIFY(s.label()->text().isEmpty());
    QCOMPARE(child<QGroupBox>(&s.w, "frm_list")->title(), QString("当前存在的数据库备份的文件列表2个"));
    // A backup holds the data and nothing half-written is left beside it.
    QCOMPARE(QDir(scratch::backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    if (db::onServer()) return;  // a dump, read by the server's pg_restore
    // Opens the labelled backup on its own connection to show that it holds the grade written
    // earlier.
    QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
    copy.setDatabaseName(labelled);
    QVERIFY(copy.open());
    QSqlQuery q(copy);
    QVERIFY(q.exec("select njmc from tbnianji") && q.next());
    QCOMPARE(q.value(0).toString(), QString("高一"));
    // The query is dropped before the connection is closed and removed, for the same reason as in
    // OtherProgram.
    q = QSqlQuery();
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase("copy");
}

void AdminBackup::labelsThatCannotNameAFile_data() {
    QTest::addColumn<QString>("label");
    // Each label would leave the backup folder, break the file name or hold characters that file
    // systems reject.
    QTest::newRow("parent folder") << "../逃出去";
    QTest::newRow("dots alone") << "..";
    QTest::newRow("slash") << "期中/考试";
    QTest::newRow("backslash") << "期中\\考试";
    QTest::newRow("colon") << "a:b";
    QTest::newRow("question mark") << "期中?";
    QTest::newRow("tab") << "期\t中";
    QTest::newRow("line break") << "期\n中";
    // A hundred copies of one character, longer than the length the check allows.
    QTest::newRow("too long") << QString(100, QChar(0x4e2d));
}

void AdminBackup::labelsThatCannotNameAFile() {
    QFETCH(QString, label);
    TempSchool school;
    FakeUi fake;
    BackupScreen s;
    s.backup(label);
    QCOMPARE(fake.texts(), QStringList{"不能完成数据备份！\r\n\r\n原因：文件名不合法：文件名中不能有 \\ / : * ? \" < > | 、"
                                       "“..”和控制字符，也不能过长。"});
    QCOMPARE(fake.last().title, QString("运行错误"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    // The label stays in the box, so the clerk can correct it.
    QCOMPARE(s.label()->text(), label);
    // Nothing is written into the backup folder or the school's folder.
    QCOMPARE(QDir(scratch::backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QCOMPARE(QDir(school.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void AdminBackup::missingBackupFolderIsMadeAgain() {
    TempSchool school;
    FakeUi fake;
    BackupScreen s;
    // The folder goes after the screen has opened, so the backup itself has to make it again.
    QVERIFY(QDir(scratch::backupFolder()).removeRecursively());
    s.backup("x");
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY(fake.last().text.startsWith("数据已备份到"));
    QCOMPARE(s.names(), QStringList{"1|排课_" + today() + "_x.bak"});
}

void AdminBackup::deletingTickedBackupsAsksTwice() {
    TempSchool school;
    QDir().mkpath(scratch::backupFolder());
    for (const char* n : {"a.bak", "b.bak", "c.bak", "d.bak"}) writeFile(scratch::backupFolder() + "/" + n, n);
    FakeUi fake;
    BackupScreen s;
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    // Pressing delete with no row ticked only warns.
    QCOMPARE(fake.texts(), QStringList{"您没执行任何操作\r\n如要删除文件\r\n请先选定要删除的行,选择方法,在每行前面的复选框中打勾 √"
                                       "\r\n(可多选,多选则批量删除)！"});
    QCOMPARE(fake.last().title, QString("警告"));
    for (int row : {0, 2, 3}) s.tick(row);
    // The button counts the ticked rows.
    QCOMPARE(s.button("cmd_del")->text(), QString("删除选中的备份文件（3）个"));

    fake.clear();
    // Yes and then No: the second confirmation refuses, so all four files stay.
    fake.answer({Answer::Yes, Answer::No});
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    QCOMPARE(fake.texts(), (QStringList{"是否要删除选中的 3 个文件吗？", "请再次确认，是否要删除选中的 3 个文件吗？"}));
    QCOMPARE(fake.last().title, QString("再次确认删除"));
    QCOMPARE(QDir(scratch::backupFolder()).entryList(QDir::Files).size(), 4);

    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QString("删除成功！"));
    // Rows 0, 2 and 3 were a, c and d, so only b.bak is left and the count goes from the button.
    QCOMPARE(QDir(scratch::backupFolder()).entryList(QDir::Files), QStringList{"b.bak"});
    QCOMPARE(s.names(), QStringList{"1|b.bak"});
    QCOMPARE(s.button("cmd_del")->text(), QString("删除选中的备份文件"));

    // A file gone meanwhile stops the deletions with a message.
    s.tick(0);
    // The ticked file vanishes between the tick and the click.
    QFile::remove(scratch::backupFolder() + "/b.bak");
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QString("删除失败，请确认文件是否存在！"));
}

void AdminBackup::roundTripBringsBackEveryRow() {
    // Restore replaces the database file, so this runs only on SQLite.
    SQLITE_ONLY();
    TempSchool school;
    sampleSchool();
    const QStringList before = dump();
    FakeUi fake;
    {
        BackupScreen s;
        s.backup("期中考试前的");
    }
    const QString file = scratch::backupFolder() + "/排课_" + today() + "_期中考试前的.bak";
    QVERIFY(QFile::exists(file));

    // The school is cleared, then the backup brought back.
    initialize::clearAll();
    // These deletes make sure the dump differs from the one taken before.
    db::exec("delete from tbnianji");
    db::exec("delete from admin_User where login='reader'");
    QVERIFY(dump() != before);
    // A stale value; after the restore it has to be read again from tb_set_sys_jieshu.
    app::g().gJnall = "6";
    fake.clear();
    Main main;
    // Yes confirms the restore.
    main.restore(fake, file, {Answer::Yes, Answer::No});
    QCOMPARE(fake.dialogCaptions, QStringList{"数据库还原"});
    QCOMPARE(fake.texts(), (QStringList{"还原后将覆盖原有数据，确定【还原数据库】吗？？\r\n\r\n还原前建议先备份当前数据库，以免发生意外",
                                        "数据已经成功还原！请重新登陆！ "}));
    QCOMPARE(fake.shown[1].icon, ui::Icon::Warning);
    QCOMPARE(fake.shown[1].title, QString("提示"));
    // Nothing more is asked: the login comes above the main window.
    QVERIFY(main.loginAgain);
    QVERIFY(main.w.isVisible());
    QVERIFY(!fake.ended);

    QVERIFY(db::isOpen());
    QCOMPARE(dump(), before);
    // Apart from the header counters, the live file has the same bytes as the backup.
    QCOMPARE(pages(app::databasePath()), pages(file));
    QCOMPARE(app::g().gJnall, query("select jnall from tb_set_sys_jieshu").value(0));
    // The copy used during the restore is gone afterwards.
    QVERIFY(!QFile::exists(scratch::restoreCopy()));

}

void AdminBackup::restoreAsksFirst() {
    SQLITE_ONLY();
    TempSchool school;
    school.grade(1, "高一", 3);
    QString why;
    const QString file = scratch::backupFolder() + "/b.bak";
    QVERIFY2(dbfiles::backup(file, &why), qPrintable(why));
    db::exec("delete from tbnianji");
    FakeUi fake;
    Main main;
    // With no file chosen the menu item does nothing and shows nothing.
    fake.answerFiles({});
    main.w.item("munSJHY")->trigger();  // no file chosen
    // No at the confirmation: tbnianji stays empty and no new login is asked for.
    main.restore(fake, file, {Answer::No});
    QCOMPARE(fake.texts().size(), 1);
    QCOMPARE(countRows("select count(*) from tbnianji"), 0);
    QVERIFY(!main.loginAgain);
    // Queued for any question that closing the main window asks.
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::restoreRefusesFiles_data() {
    QTest::addColumn<QString>("kind");
    // Only a part of the text is compared, so one reason can cover several kinds of file.
    QTest::addColumn<QString>("reason");  // part of the reason given
    QTest::newRow("text file named .bak") << "text" << "文件不是数据库";
    QTest::newRow("empty file") << "empty" << "文件不是数据库";
    QTest::newRow("truncated database") << "truncated" << "文件不完整";
    QTest::newRow("damaged database") << "damaged" << "损坏";
    QTest::newRow("database of another program") << "foreign" << "缺少表";
    QTest::newRow("ours without periods per day") << "noperiods" << "没有每天排课节数的设置";
    QTest::newRow("ours without a column") << "nocolumn" << "表 tbkebiao 缺少列 xkpx";
    QTest::newRow("made by a newer version") << "newer" << QString("版本为 %1").arg(schema::kVersion + 1);
    QTest::newRow("with a trigger that empties the users") << "trigger" << "触发器 wipe";
    QTest::newRow("without an administrator") << "noadmin" << "没有角色为“超级管理员”的用户";
    QTest::newRow("without any user") << "nousers" << "没有角色为“超级管理员”的用户";
}

void AdminBackup::restoreRefusesFiles() {
    SQLITE_ONLY();
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempSchool school;
    sampleSchool();
    const QString file = scratch::backupFolder() + "/坏的.bak";
    QString why;
    QDir().mkpath(scratch::backupFolder());
    // Each branch builds one kind of file that the restore must refuse.
    if (kind == "text") {
        writeFile(file, "这不是数据库，只是一个文本文件。\n");
    } else if (kind == "empty") {
        writeFile(file, "");
    } else if (kind == "foreign") {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery(other).exec("create table orders (id integer primary key, item text)");
        QSqlQuery(other).exec("insert into orders (item) values ('apple')");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    } else {
        // The other kinds start from a real backup and break it in one way.
        QVERIFY2(dbfiles::backup(file, &why), qPrintable(why));
        QByteArray data = bytes(file);
        if (kind == "truncated") data.truncate(data.size() / 2);
        // Overwrites the 4096 bytes from the 4096-byte boundary at or below the middle; for a
        // 1000000-byte file, 500000 / 4096 = 122 and 122 * 4096 = 499712, so bytes 499712 to
        // 503807 change.
        if (kind == "damaged")  // a page in the middle overwritten
            for (qsizetype i = data.size() / 2 / 4096 * 4096; i < data.size() / 2 / 4096 * 4096 + 4096; ++i)
                data[i] = char(i * 7);
        writeFile(file, data);
        // SQL that, applied to a sound backup, breaks one rule the restore checks.
        const QMap<QString, QString> change = {
            {"noperiods", "delete from tb_set_sys_jieshu"},
            {"nocolumn", "alter table tbkebiao drop column xkpx"},
            {"newer", QString("pragma user_version = %1").arg(schema::kVersion + 1)},
            {"trigger", "create trigger wipe after insert on tbkebiao begin delete from admin_User; end"},
            {"noadmin", "update admin_User set qx = '只读用户'"},
            {"nousers", "delete from admin_User"},
        };
        // The truncated and damaged files need no SQL.
        if (change.contains(kind)) {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(change[kind]));
            q = QSqlQuery();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
    }
    // checkDatabase has to reject the file before the screen is tried, so the test does not pass
    // by accident.
    QVERIFY(!dbfiles::checkDatabase(file).isEmpty());
    const QByteArray live = bytes(app::databasePath());
    const QStringList before = dump();
    FakeUi fake;
    Main main;
    main.restore(fake, file, {Answer::Yes});
    // Two messages: the confirmation and the refusal.
    QCOMPARE(fake.texts().size(), 2);
    QVERIFY2(fake.last().text.startsWith(kInvalid + "\r\n\r\n原因："), qPrintable(fake.last().text));
    QVERIFY2(fake.last().text.contains(reason), qPrintable(fake.last().text));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QVERIFY(!main.loginAgain);
    // The live file keeps every byte, the connection stays open and every row is as before.
    QCOMPARE(bytes(app::databasePath()), live);
    QVERIFY(!QFile::exists(scratch::restoreCopy()));
    QVERIFY(db::isOpen());
    QCOMPARE(dump(), before);
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::restoreBringsAnOlderBackupUpToDate() {
    SQLITE_ONLY();
    TempSchool school;
    school.teacher("吕布", "语文");
    const QString file = scratch::backupFolder() + "/旧版.bak";
    QString why;
    // A database of an earlier version: its initials computed by an older rule.
    db::exec("update tbjsmd set py='X'");
    // The backup is taken at schema version 0, so it is a file of an earlier version.
    setSchemaVersion(0);
    QVERIFY2(dbfiles::backup(file, &why), qPrintable(why));
    db::exec("delete from tbjsmd");
    // The live database is changed and set to version 1, so only the restore can bring back the
    // teacher.
    setSchemaVersion(1);
    FakeUi fake;
    Main main;
    main.restore(fake, file, {Answer::Yes, Answer::No});
    QCOMPARE(fake.shown.value(1).text, QString("数据已经成功还原！请重新登陆！ "));
    // After the restore the schema is brought up to kVersion and the initials are computed again
    // by the current rule.
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(query("select xm, py from tbjsmd"), QStringList{"吕布|" + get_pinyin_initials("吕布")});
    // Guards against the current rule giving X itself, which would let the test pass without any
    // recomputing.
    QVERIFY(get_pinyin_initials("吕布") != "X");
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::failureAtTheReplacementChangesNothing() {
    SQLITE_ONLY();
    TempSchool school;
    sampleSchool();
    const QString file = scratch::backupFolder() + "/好的.bak";
    QString why;
    QVERIFY2(dbfiles::backup(file, &why), qPrintable(why));
    initialize::clearAll();
    const QByteArray live = bytes(app::databasePath());
    const QStringList before = dump();
    FakeUi fake;
    Main main;
    // Makes the next file replacement fail with this reason, which the message has to repeat.
    dbfiles::failNextReplace("磁盘已满");
    main.restore(fake, file, {Answer::Yes});
    QCOMPARE(fake.last().text, QString("不能完成数据还原！当前数据库没有任何改动。\r\n\r\n原因：磁盘已满"));
    QCOMPARE(fake.last().title, QString("运行错误"));
    // The restore fails at the replacement, yet the live file, the connection, the rows and the
    // temporary copy are as if nothing had run.
    QVERIFY(!fake.texts().contains("数据已经成功还原！请重新登陆！ "));
    QVERIFY(!main.loginAgain);
    QCOMPARE(bytes(app::databasePath()), live);
    QVERIFY(db::isOpen());
    QCOMPARE(dump(), before);
    QVERIFY(!QFile::exists(scratch::restoreCopy()));
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::compactionShrinksAndKeepsEveryRow() {
    SQLITE_ONLY();
    TempSchool school;
    school.grade(1, "高一", 30);
    {
        db::Transaction t;
        // 20000 rows in one transaction, then all but 500 are deleted, which leaves the file full
        // of free pages.
        for (int i = 0; i < 20000; ++i)
            db::insert("tbkebiao", {{"nj", 1}, {"njmc", "高一"}, {"bj", i % 30 + 1}, {"xm", QString("教师%1").arg(i)},
                                    {"xk", "语文"}, {"jc", 11 + i % 5}});
        t.commit();
    }
    db::exec("delete from tbkebiao where ID > 500");
    const QStringList before = dump();
    const qint64 size = QFileInfo(app::databasePath()).size();
    // A copy left over from an earlier attempt must neither stop the compaction nor stay after it.
    writeFile(scratch::compactCopy(), "left over from an earlier attempt");
    FakeUi fake;
    Main main;
    // No at the question: the size does not change.
    fake.answer({Answer::No});
    main.w.item("munSJyasuo")->trigger();
    QCOMPARE(fake.texts(), QStringList{QString("确定要压缩数据库吗？？\r\n\r\n （当数据库文件大小为：【%1字节】，如您觉得过大，可压缩数据库）"
                                               "\r\n\r\n注意：压缩数据库文件可能会带来风险，如数据库文件损坏、丢失等情况。"
                                               "压缩之前，请务必先备份好数据库")
                                           .arg(size)});
    QCOMPARE(QFileInfo(app::databasePath()).size(), size);

    fake.clear();
    fake.answer({Answer::Yes});
    main.w.item("munSJyasuo")->trigger();
    const qint64 after = QFileInfo(app::databasePath()).size();
    // The file must shrink to under a quarter of its size.
    QVERIFY2(after < size / 4, qPrintable(QString("%1 -> %2").arg(size).arg(after)));
    QCOMPARE(fake.last().text, QString("压缩成功！\r\n\r\n （压缩后数据库文件大小：【%1字节】） ").arg(after));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QVERIFY(db::isOpen());
    QCOMPARE(dump(), before);
    QVERIFY(!QFile::exists(scratch::compactCopy()));
    // The compacted file passes the same check a restore makes.
    QCOMPARE(dbfiles::checkDatabase(app::databasePath()), QString());
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::compactionFailureChangesNothing() {
    SQLITE_ONLY();
    TempSchool school;
    sampleSchool();
    const QByteArray live = bytes(app::databasePath());
    FakeUi fake;
    Main main;
    // The failure at the replacement leaves the file byte for byte, closes no connection and
    // leaves no copy behind.
    dbfiles::failNextReplace("磁盘已满");
    fake.answer({Answer::Yes});
    main.w.item("munSJyasuo")->trigger();
    QCOMPARE(fake.last().text, QString("压缩失败！数据库文件没有任何改动。\r\n\r\n原因：磁盘已满"));
    QCOMPARE(bytes(app::databasePath()), live);
    QVERIFY(!QFile::exists(scratch::compactCopy()));
    QVERIFY(db::isOpen());
    QVERIFY(countRows("select count(*) from tbkebiao") > 0);
    fake.answer({Answer::Yes});
    main.w.close();
}

// The server writes down every change of the school's rows with the
// account that made it; 数据修改记录 lists them, newest first, for all
// accounts or one. The file keeps no such record: the item is not there.
void AdminBackup::serverRecordsWhoChangedWhat() {
    TempSchool school;
    FakeUi fake;
    {
        Main main;
        // The record item shows only when the test runs against a server.
        QCOMPARE(main.w.item("munSJJL")->isVisible(), onTestServer());
    }
    if (!onTestServer()) return;
    // Creating the school wrote its own audit rows; they are cleared so the list holds only the
    // rows made below.
    db::exec("delete from tb_audit");  // the new school's own first rows
    // Adding, changing and deleting one grade give three rows under the test's own account.
    school.grade(1, "高一", 3);
    const QString id = db::value("select ID from tbnianji").toString();
    db::exec("update tbnianji set bjn=4");
    db::exec("delete from tbnianji");
    // Another clerk's program, with a server account of its own.
    const QString other = QString("paike_jl_%1").arg(QCoreApplication::applicationPid());
    db::exec(QString("drop role if exists %1").arg(other));
    db::exec(QString("create role %1 login").arg(other));
    db::exec(QString("grant usage on schema public to %1").arg(other));
    db::exec(QString("grant select, insert, update, delete on all tables in schema public to %1").arg(other));
    db::exec(QString("grant usage on all sequences in schema public to %1").arg(other));
    // The second role may write the school's tables but not the audit table.
    db::exec(QString("revoke insert, update, delete, truncate on tb_audit from %1").arg(other));
    {
        db::Server s = *db::server();
        s.user = other;
        QSqlDatabase c = *db::addServerConnection("other", s, nullptr);
        QVERIFY2(c.open(), qPrintable(c.lastError().text()));
        QSqlQuery q(c);
        QVERIFY2(q.exec("insert into tbjsmd (xm, xk) values ('张三', '数学')"), qPrintable(q.lastError().text()));
        // The record is written for them, and is not theirs to change.
        QVERIFY(!q.exec("delete from tb_audit"));
        c.close();
    }
    // Removed after the block, once the only handle is gone.
    QSqlDatabase::removeDatabase("other");
    const QString self = testServer()->user;
    const QString teacher = db::value("select ID from tbjsmd").toString();

    FrmPk_db_audit w;
    w.show();
    auto* list = w.findChild<QTreeWidget*>("lvw_jl");
    auto rows = [list] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            // Columns 1 to 4: account, table, action and row ID; column 0 only has to be filled.
            for (int c = 1; c < 5; ++c) cells << list->topLevelItem(i)->text(c);
            out << cells.join('|');
        }
        return out;
    };
    // Newest first: the other account's insert, then the delete, change and add of the grade.
    const QStringList all{other + "|tbjsmd|添加|" + teacher, self + "|tbnianji|删除|" + id,
                          self + "|tbnianji|修改|" + id, self + "|tbnianji|添加|" + id};
    QCOMPARE(rows(), all);
    QVERIFY(!list->topLevelItem(0)->text(0).isEmpty());
    auto* accounts = w.findChild<QComboBox*>("cbo_yh");
    accounts->setFocus();
    // End picks the last account in the box, which has to be the greater of the two names.
    QTest::keyClick(accounts, Qt::Key_End);
    QCOMPARE(accounts->currentText(), std::max(other, self));
    // Choosing an account keeps only its rows.
    QCOMPARE(rows(), other > self ? all.mid(0, 1) : all.mid(1));
    // Home goes back to the first entry, which lists every account.
    QTest::keyClick(accounts, Qt::Key_Home);
    QCOMPARE(rows(), all);
    // The role's grants are dropped first; PostgreSQL refuses to drop a role that still holds
    // privileges.
    db::exec(QString("drop owned by %1").arg(other));
    db::exec(QString("drop role %1").arg(other));
}

// After "请重新登陆！" the clerk is not asked whether to leave the program.
void AdminBackup::returnToLoginAsksNothing() {
    TempSchool school;
    FakeUi fake;
    Main main;
    // A screen still open, which returning to the login has to close without asking.
    main.w.area()->addSubWindow(new QWidget)->show();  // a screen still open
    main.w.returnToLogin();
    QVERIFY2(fake.texts().isEmpty(), qPrintable(fake.texts().join(" | ")));
    QVERIFY(main.loginAgain && !fake.ended);
    QVERIFY(main.w.area()->subWindowList().isEmpty());
}

void AdminBackup::backupTellsWhyItFailed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("backup folder cannot be made") << "folder" << "无法创建文件夹";
    QTest::newRow("disk full") << "full" << "磁盘空间不足，无法写入文件";
    QTest::newRow("database locked by another program") << "locked" << "数据库正被其他程序使用，请稍后再试。";
}

void AdminBackup::backupTellsWhyItFailed() {
    SQLITE_ONLY();
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempSchool school;
    sampleSchool();
    FakeUi fake;
    BackupScreen s;
    // Each cause lives in an optional, so it can be ended before the second backup.
    std::optional<DiskFull> full;
    std::optional<OtherProgram> other;
    if (kind == "folder") {
        QVERIFY(QDir(scratch::backupFolder()).removeRecursively());
        // A file where the folder should be, so the folder cannot be made.
        writeFile(scratch::backupFolder(), "a file where the folder should be");
    }
    if (kind == "full") full.emplace();
    if (kind == "locked") {
        other.emplace();
        // An exclusive transaction on another connection locks the database against the backup.
        QVERIFY(other->run("begin exclusive"));
    }
    s.backup("期中");
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.last().text.startsWith("不能完成数据备份！\r\n\r\n原因：") && fake.last().text.contains(reason),
             qPrintable(fake.last().text));
    QCOMPARE(fake.last().title, QString("运行错误"));
    if (other) QVERIFY(other->run("rollback"));
    full.reset();
    // A failed backup leaves no partial file; with a file in place of the folder there is no
    // folder to list.
    if (kind != "folder") QCOMPARE(QDir(scratch::backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // Once the cause is gone the same backup succeeds.
    if (kind == "folder") QFile::remove(scratch::backupFolder());
    fake.clear();
    s.backup("期中");
    // backupPath gives the same name the screen builds from the label and the date.
    QCOMPARE(fake.texts(), QStringList{"数据已备份到  " + QDir::toNativeSeparators(dbfiles::backupPath("期中", QDate::currentDate()))});
}

void AdminBackup::restoreOfAMissingFileTellsSo() {
    SQLITE_ONLY();
    TempSchool school;
    const QByteArray live = bytes(app::databasePath());
    FakeUi fake;
    Main main;
    const QString missing = scratch::backupFolder() + "/不存在.bak";
    main.restore(fake, missing, {Answer::Yes});
    // The message names the missing file, and the live file keeps every byte.
    QCOMPARE(fake.last().text, "不能完成数据还原！当前数据库没有任何改动。\r\n\r\n原因：找不到文件 " +
                                   QDir::toNativeSeparators(missing));
    QCOMPARE(bytes(app::databasePath()), live);
    QVERIFY(db::isOpen());
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::replacingWaitsForAnotherProgramsWrite_data() {
    // Each row runs one of the two ways of replacing the live file.
    QTest::addColumn<bool>("restore");  // else compaction
    QTest::newRow("restore") << true;
    QTest::newRow("compaction") << false;
}

// Another program in the middle of a write keeps its changes: the live file
// is not replaced under it.
void AdminBackup::replacingWaitsForAnotherProgramsWrite() {
    SQLITE_ONLY();
    QFETCH(bool, restore);
    TempSchool school;
    sampleSchool();
    const QString file = scratch::backupFolder() + "/好的.bak";
    QString why;
    QVERIFY2(dbfiles::backup(file, &why), qPrintable(why));
    FakeUi fake;
    Main main;
    OtherProgram other;
    // begin immediate takes the write lock, and the insert is waiting inside it.
    QVERIFY(other.run("begin immediate"));
    QVERIFY(other.run("insert into tbxueke (xk, px) values ('书法', 99)"));
    if (restore) {
        main.restore(fake, file, {Answer::Yes});
        // The reason ends with the driver's own text in brackets.
        QCOMPARE(fake.last().text, QString("不能完成数据还原！当前数据库没有任何改动。\r\n\r\n原因：数据库正被其他程序使用，"
                                           "请稍后再试。（database is locked）"));
    } else {
        fake.answer({Answer::Yes});
        main.w.item("munSJyasuo")->trigger();
        QCOMPARE(fake.last().text, QString("压缩失败！数据库文件没有任何改动。\r\n\r\n原因：数据库正被其他程序使用，"
                                           "请稍后再试。（database is locked）"));
    }
    QVERIFY(!main.loginAgain);
    // The other program can still commit, and its row is there afterwards.
    QVERIFY(other.run("commit"));
    QVERIFY(db::isOpen());
    QCOMPARE(query("select px from tbxueke where xk='书法'"), QStringList{"99"});
    // Neither a restore copy nor a compaction copy is left behind.
    QVERIFY(!QFile::exists(scratch::restoreCopy()) && !QFile::exists(scratch::compactCopy()));
    fake.answer({Answer::Yes});
    main.w.close();
}

void AdminBackup::newFilesAreTheOwnersOnly() {
    SQLITE_ONLY();
    TempSchool school;
    sampleSchool();
    // Without POSIX file modes there is nothing to check.
    if (!testplatform::hasModes()) QSKIP("no POSIX file modes here");
    // Under 022 new files could be read by group and others; the old mask is set back at the end.
    const unsigned mask = testplatform::setUmask(022);  // the usual mask: others could read what it lets through
    // A live file that others could read, to show that replacing it narrows the mode too.
    testplatform::setMode(app::databasePath(), 0644);  // as an earlier version made it
    FakeUi fake;
    {
        BackupScreen s;
        s.backup("权限");
    }
    const QString file = dbfiles::backupPath("权限", QDate::currentDate());
    // The backup can be read only by its owner.
    QCOMPARE(modeOf(file), 0600u);
    Main main;
    main.restore(fake, file, {Answer::Yes, Answer::No});
    QCOMPARE(fake.shown.value(2).text, QString("数据已经成功还原！请重新登陆！ "));
    // The restored live file is owner-only, even though the file it replaced was 0644.
    QCOMPARE(modeOf(app::databasePath()), 0600u);
    // Widened again, so the compaction is checked on its own.
    testplatform::setMode(app::databasePath(), 0644);
    fake.clear();
    fake.answer({Answer::Yes});
    main.w.item("munSJyasuo")->trigger();
    QVERIFY(fake.last().text.startsWith("压缩成功！"));
    QCOMPARE(modeOf(app::databasePath()), 0600u);
    testplatform::setUmask(mask);
    fake.answer({Answer::Yes});
    main.w.close();
}

// Builds the application object and runs every private slot of the test in order, each data row as
// its own case.
QTEST_MAIN(AdminBackup)
#include "tst_admin_backup.moc"
