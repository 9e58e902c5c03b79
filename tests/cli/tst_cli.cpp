// The command line as IT staff use it: the real program started as a process
// on the small sample school, its exit code and what it prints.
#include "appcontext.h"
#include "db.h"
#include "folders.h"
#include "sampleschool.h"
#include "schema.h"
#include "testkit.h"
#include "twoweek.h"
#include "version.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform.h"
#include "testplatform.h"

namespace {

// Filled once by initTestCase from the sample's first lesson by ID. Rows in commands_data keep the
// literal "<teacher>", and paike and commands swap it for this name only when a row runs, so the
// name is known by then.
QString gTeacher;  // a teacher of the sample school
// A Monday of the sample's term: two teachers away from it for two days,
// the first one's first lesson covered.
const QDate kDay(2026, 12, 14);

// One finished run of the program. code stays -1 only if nothing sets it; out and err hold
// standard output and standard error, read separately.
struct Ran {
    int code = -1;
    QString out, err;
};

// Runs the program with the arguments; "<school>" and "<out>" stand for the
// sample school's data folder and a folder for finished files.
Ran paike(QStringList args, const QString& school = {}, const QString& out = {}) {
    // Every placeholder is replaced in each argument. school and out default to empty, so a call
    // that leaves them out turns any "<school>" or "<out>" into an empty string. The tests that
    // call without them pass whole paths instead.
    for (QString& a : args) a.replace("<school>", school).replace("<out>", out).replace("<teacher>", gTeacher);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY goes too, so a command that reached for a screen would fail here rather than open a
    // window on the tester's desktop.
    env.remove("QT_QPA_PLATFORM");  // a command needs no display at all
    env.remove("DISPLAY");
    // Static, so one temporary home serves every run in this test process and is removed when the
    // process ends.
    static QTemporaryDir home;  // files without --out go to its documents folder, not the user's
    env.insert("HOME", home.path());
    // With the XDG variables gone, the usual XDG defaults (.config and .local/share under HOME)
    // fall inside the temporary home, so no run reads or writes the tester's own settings.
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    p.setProcessEnvironment(env);
    // start returns at once; the wait below blocks until the program ends.
    p.start(testplatform::program("paike"), args);
    // 120000 ms is two minutes. A run that hangs that long is killed instead of stalling the
    // suite, and whatever it printed is still read below.
    if (!p.waitForFinished(120000)) p.kill();
    // Lines end in CR LF on Windows, as its console's text does.
    auto text = [](const QByteArray& b) { return QString::fromUtf8(b).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    // Both streams are read only after the process has ended, so each holds all that was written.
    return {p.exitCode(), text(p.readAllStandardOutput()), text(p.readAllStandardError())};
}

// Export file names end in this form, with zero padding. Backup names use yyyy-M-d instead (see
// the backup row).
QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

}  // namespace

// Each slot runs the real program as a child process through paike and checks only its exit code,
// its output and the files it leaves. The test's own database connection is used only to prepare
// or read data, and it is closed before a child runs.
class Cli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Each _data slot fills a table that QtTest feeds, row by row, to the slot of the same name.
    void commands_data();
    void commands();
    void autoRefusedWhileTheWindowHoldsTheData();
    void autoKeepsTheSavedRules_data();
    void autoKeepsTheSavedRules();
    void backupOnAFullDiskLeavesNothing();
    void refusedExportMakesNoFolder_data();
    void refusedExportMakesNoFolder();
    void leftoversOfKilledRunsRemoved();
    void oneWeekExportedAlone_data();
    void oneWeekExportedAlone();

private:
    // Lives as long as the test object. It holds the sample school that every slot reads, and it
    // is removed after the last slot.
    QTemporaryDir dir_;
    // The data folder passed as --data; set at the end of initTestCase.
    QString school_;
};

// The small sample school in a folder of its own (half its lessons placed).
void Cli::initTestCase() {
    // Must come first: databasePath and dataDir below resolve under the folder set here.
    app::setProgramDir(dir_.path());
    QString why;
    // On failure why holds the reason, and it becomes the message of the failed check.
    QVERIFY2(schema::createDatabase(app::databasePath(), &why), qPrintable(why));
    QVERIFY2(db::open(app::databasePath(), &why), qPrintable(why));
    sample::build(sample::small());
    gTeacher = db::value("select xm from tbkebiao order by ID limit 1").toString();
    // The leave records and the teacher read just below come from this call.
    sample::changes(kDay, 2);
    // The first leave record by ID names the teacher away.
    const QString away = db::value("select xm from tb_tdk_qj order by ID limit 1").toString();
    // That teacher's lowest jc between 11 and 19 gives the lesson that receives a cover.
    QSqlQuery l = db::exec("select jc, nj, njmc, bj, xk from tbkebiao where xm=? and jc between 11 and 19 order by jc limit 1", {away});
    QVERIFY(l.next());
    // The cover teacher is the first teacher by ID with no leave record. The row is tied to the
    // first leave. Without it, the day's change exports would have nothing covered.
    db::insert("tb_tdk_jl", {{"rq", "2026-12-14"}, {"jc", l.value(0)}, {"nj", l.value(1)}, {"njmc", l.value(2)}, {"bj", l.value(3)},
                             {"xk", l.value(4)}, {"xm", away}, {"lx", "代课"},
                             {"dkxm", db::value("select xm from tbjsmd where xm not in (select xm from tb_tdk_qj) order by ID limit 1")},
                             {"qjid", db::value("select ID from tb_tdk_qj order by ID limit 1")}, {"qjlb", "病假"}});
    // Closed before any child process opens the same database file.
    db::close();
    school_ = app::dataDir();
    // The templates ship beside the program, as in the build folder.
    QVERIFY(QDir(QCoreApplication::applicationDirPath()).exists("xlt"));
}

// out and err list substrings, each of which must appear in its stream. Across the rows, 0 is
// success, 1 is a check that found faults, 2 is a refused command line and 3 is a run that could
// not be carried out.
void Cli::commands_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out");  // parts of standard output
    QTest::addColumn<QStringList>("err");  // parts of standard error
    // "paike " PAIKE_VERSION joins two adjacent literals at compile time, so the macro must expand
    // to a string literal.
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringList{"paike " PAIKE_VERSION} << QStringList{};
    QTest::newRow("help names the data in use")
        << QStringList{"--data", "<school>", "--help"} << 0
        << QStringList{"用法：paike", "backup", "check", "export", "auto", "退出码", "指定的数据文件夹"} << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << QStringList{}
                                     << QStringList{"不认识的命令：frobnicate", "用法：paike"};
    QTest::newRow("unknown option") << QStringList{"check", "--fast"} << 2 << QStringList{}
                                    << QStringList{"check 不认识这个参数：--fast"};
    QTest::newRow("option without its value") << QStringList{"backup", "--to"} << 2 << QStringList{}
                                              << QStringList{"--to 后面要写一个值"};
    QTest::newRow("export of nothing") << QStringList{"export"} << 2 << QStringList{} << QStringList{"班级课表、教师课表"};
    QTest::newRow("export of an unknown kind") << QStringList{"export", "成绩单"} << 2 << QStringList{}
                                               << QStringList{"不能导出“成绩单”"};
    // <out> is an empty temporary folder, so --data points where no database is.
    QTest::newRow("no database") << QStringList{"--data", "<out>", "check"} << 3 << QStringList{}
                                 << QStringList{"找不到数据库文件"};
    // Exit 1 because only half the sample's lessons are placed.
    QTest::newRow("check finds the missing lessons")
        << QStringList{"--data", "<school>", "check"} << 1 << QStringList{"节"} << QStringList{};
    // The date has no zero padding here: on the fifth of January the name would hold 2026-1-5, not
    // 2026-01-05.
    QTest::newRow("backup") << QStringList{"--data", "<school>", "backup", "--to", "<out>"} << 0
                            << QStringList{"排课_" + QDate::currentDate().toString("yyyy-M-d") + ".bak"} << QStringList{};
    // "<out>/文件" is the file that commands creates in each output folder, so --to names a file
    // where a folder is needed.
    QTest::newRow("backup into a file") << QStringList{"--data", "<school>", "backup", "--to", "<out>/文件"} << 3
                                        << QStringList{} << QStringList{"不能在文件夹中写入备份"};
    QTest::newRow("a class's timetable")
        << QStringList{"--data", "<school>", "export", "班级课表", "--grade", "高一", "--class", "3", "--out", "<out>"} << 0
        << QStringList{"高一（3）班课表_" + today() + ".docx"} << QStringList{};
    // The grade is given by number; the file name shows that 1 resolves to 高一.
    QTest::newRow("a grade's summary") << QStringList{"--data", "<school>", "export", "课表汇总", "--grade", "1", "--out",
                                                      "<out>"}
                                       << 0 << QStringList{"各班课表汇总_高一_" + today() + ".xlsx"} << QStringList{};
    QTest::newRow("unknown grade") << QStringList{"--data", "<school>", "export", "班级课表", "--grade", "高九"} << 2
                                   << QStringList{} << QStringList{"没有这个年级：高九"};
    // The small sample's 高一 has 12 classes, so 13 is one too many.
    QTest::newRow("class beyond the grade")
        << QStringList{"--data", "<school>", "export", "班级课表", "--grade", "高一", "--class", "13"} << 2 << QStringList{}
        << QStringList{"班级超出范围，该年级最大班级为：12"};
    QTest::newRow("format the kind has not")
        << QStringList{"--data", "<school>", "export", "课表汇总", "--format", "docx"} << 2 << QStringList{}
        << QStringList{"课表汇总不能导出为 docx 格式，可用：xlsx"};
    QTest::newRow("a class as a PDF page")
        << QStringList{"--data", "<school>", "export", "班级课表", "--grade", "高一", "--class", "2", "--format", "pdf",
                       "--out", "<out>"}
        << 0 << QStringList{"高一（2）班课表_" + today() + ".pdf"} << QStringList{};
    QTest::newRow("a grade's whole timetable on A3")
        << QStringList{"--data", "<school>", "export", "总课表", "--grade", "高二", "--out", "<out>"} << 0
        << QStringList{"高二总课表_" + today() + ".pdf"} << QStringList{};
    QTest::newRow("a teacher's calendar")
        << QStringList{"--data", "<school>", "export", "日历", "--teacher", "<teacher>", "--out", "<out>"} << 0
        << QStringList{"<teacher>老师课表_" + today() + ".ics"} << QStringList{};
    QTest::newRow("the web page") << QStringList{"--data", "<school>", "export", "网页", "--out", "<out>"} << 0
                                  << QStringList{"课表网页_" + today(), "index.html"} << QStringList{};
    QTest::newRow("the web page has no format") << QStringList{"--data", "<school>", "export", "网页", "--format", "pdf"}
                                                << 2 << QStringList{} << QStringList{"网页不用 --format"};
    QTest::newRow("the day's changes as a document")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "2026-12-14", "--out", "<out>"} << 0
        << QStringList{"2026-12-14调代课通知_" + today() + ".docx"} << QStringList{"节课未安排，通知中写为“未安排”"};
    // The date is given without a year, and the file name shows it resolved to the one in the
    // sample's term.
    QTest::newRow("the day's changes as a PDF")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "12月14日", "--format", "pdf", "--out", "<out>"}
        << 0 << QStringList{"2026-12-14调代课通知_" + today() + ".pdf"} << QStringList{};
    // The date given is the Wednesday after kDay; with --week the name spans that whole week,
    // Monday to Sunday.
    QTest::newRow("the week's changes as a workbook")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "2026-12-16", "--week", "--format", "xlsx",
                       "--out", "<out>"}
        << 0 << QStringList{"2026-12-14至2026-12-20调代课通知_" + today() + ".xlsx"} << QStringList{};
    QTest::newRow("the day's cover slips")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "2026-12-14", "--slips", "--out", "<out>"} << 0
        << QStringList{"2026-12-14代课单_" + today() + ".pdf"} << QStringList{};
    // A Monday one week after kDay, outside the two days of leave. The run succeeds, prints no
    // path, and says why on standard error.
    QTest::newRow("a day without changes")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "2026-12-21", "--out", "<out>"} << 0
        << QStringList{} << QStringList{"12月21日（周一）没有调代课，不必出通知。"};
    // A date outside the sample's term is refused with exit 2.
    QTest::newRow("changes outside the term")
        << QStringList{"--data", "<school>", "export", "调代课", "--date", "2027-03-01"} << 2 << QStringList{}
        << QStringList{"不在本学期"};
    QTest::newRow("cover slips of a week")
        << QStringList{"--data", "<school>", "export", "调代课", "--week", "--slips"} << 2 << QStringList{}
        << QStringList{"代课单按天导出，不用 --week"};
    QTest::newRow("a week of another export") << QStringList{"--data", "<school>", "export", "网页", "--week"} << 2
                                              << QStringList{} << QStringList{"网页不用 --week"};
    QTest::newRow("unknown teacher") << QStringList{"--data", "<school>", "export", "教师课表", "--teacher", "无名氏"}
                                     << 2 << QStringList{} << QStringList{"没有这位教师的任课记录：无名氏"};
    // 0 lies below the range 1 to 3600.
    QTest::newRow("seconds out of range") << QStringList{"--data", "<school>", "auto", "--seconds", "0"} << 2
                                          << QStringList{} << QStringList{"--seconds 应为 1 到 3600"};
    // Words that a floating-point parse may accept as numbers are refused just as 0 is, with the
    // usage text as well.
    for (const char* notANumber : {"nan", "NaN", "inf", "-inf"})
        QTest::newRow(qPrintable(QString("seconds %1").arg(notANumber)))
            << QStringList{"--data", "<school>", "auto", "--seconds", notANumber} << 2 << QStringList{}
            << QStringList{"--seconds 应为 1 到 3600", "用法：paike"};
    // Options the kind does not use are refused, not left unused.
    QTest::newRow("a teacher for the class timetables")
        << QStringList{"--data", "<school>", "export", "班级课表", "--grade", "高一", "--teacher", "<teacher>"} << 2
        << QStringList{} << QStringList{"班级课表不用 --teacher", "用法：paike"};
    // Each kind refuses each option it does not use, with exit 2, instead of ignoring it.
    QTest::newRow("a grade for the web page") << QStringList{"--data", "<school>", "export", "网页", "--grade", "高一"}
                                              << 2 << QStringList{} << QStringList{"网页不用 --grade"};
    QTest::newRow("a class for the calendar") << QStringList{"--data", "<school>", "export", "日历", "--class", "1"}
                                              << 2 << QStringList{} << QStringList{"日历不用 --class"};
    QTest::newRow("a teacher for the summary") << QStringList{"--data", "<school>", "export", "课表汇总", "--teacher", "x"}
                                               << 2 << QStringList{} << QStringList{"课表汇总不用 --teacher"};
    QTest::newRow("a class for the teachers' timetable")
        << QStringList{"--data", "<school>", "export", "教师总课表", "--grade", "高一", "--class", "1"} << 2
        << QStringList{} << QStringList{"教师总课表不用 --class"};
    // Without --grade the teachers' timetable covers the whole school: the name has no grade.
    QTest::newRow("the teachers' timetable on A3")
        << QStringList{"--data", "<school>", "export", "教师总课表", "--out", "<out>"} << 0
        << QStringList{"教师总课表_" + today() + ".pdf"} << QStringList{};
    QTest::newRow("a grade's teachers' timetable as a workbook")
        << QStringList{"--data", "<school>", "export", "教师总课表", "--grade", "高二", "--format", "xlsx", "--out", "<out>"}
        << 0 << QStringList{"高二教师总课表_" + today() + ".xlsx"} << QStringList{};
    QTest::newRow("every grade's classes as PDF pages")
        << QStringList{"--data", "<school>", "export", "班级课表", "--format", "pdf", "--out", "<out>"} << 0
        << QStringList{"全校各班课表_" + today() + ".pdf"} << QStringList{};
    QTest::newRow("every grade's class documents")
        << QStringList{"--data", "<school>", "export", "班级课表", "--out", "<out>"} << 0
        << QStringList{"高一各班课表_" + today() + ".docx", "高二各班课表_" + today() + ".docx"} << QStringList{};
    // The folder as a whole path, without "..".
    QTest::newRow("a folder given with ..")
        << QStringList{"--data", "<school>", "export", "总课表", "--grade", "高一", "--out", "<out>/a/../b/./c"} << 0
        << QStringList{"<out>/b/c/高一总课表_" + today() + ".pdf"} << QStringList{};
    // The backup folder is cleaned of ".." as export folders are, so the printed path begins with
    // <out>/b.
    QTest::newRow("a backup folder given with ..")
        << QStringList{"--data", "<school>", "backup", "--to", "<out>/a/../b"} << 0 << QStringList{"<out>/b/排课_"}
        << QStringList{};
}

// The exit code must match exactly. Every expected part must appear in its stream, after the
// placeholders are replaced and the separators are made native.
void Cli::commands() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    // A fresh output folder for each row, so no row sees another's files.
    QTemporaryDir outDir;
    // Made in every folder, though only the "backup into a file" row aims at it.
    QFile blocker(outDir.filePath("文件"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Ran r = paike(args, school_, outDir.path());
    // The full exit code and both streams, shown with any failed check.
    const QString shown = QStringLiteral("exit %1\n--- out\n%2--- err\n%3").arg(r.code).arg(r.out, r.err);
    QVERIFY2(r.code == code, qPrintable(shown));
    // cleanPath turns separators into "/" and drops redundant parts, so "<out>" is replaced with
    // the same form of the path the program prints.
    const QString outPath = QDir::cleanPath(outDir.path());
    // Paths are printed as the system writes them (backslashes on Windows).
    for (QString o : out)
        QVERIFY2(r.out.contains(QDir::toNativeSeparators(o.replace("<teacher>", gTeacher).replace("<out>", outPath))),
                 qPrintable(shown));
    // Checked for every row, not only the rows given "..": no printed path may keep a "." or ".."
    // step.
    QVERIFY2(!r.out.contains("/../") && !r.out.contains("/./"), qPrintable(shown));
    // Standard error is compared as written; it holds messages, not paths.
    for (const QString& e : err) QVERIFY2(r.err.contains(e), qPrintable(shown));
    // Every path printed is a file written whole.
    if (args.contains("--out") || args.contains("backup"))
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(QFileInfo(line).size() > 0 || QFileInfo(line).isDir(), qPrintable(line));
}

// The window (or another command) holds the data folder: automatic
// completion would write under it, so it is refused; reading commands work.
void Cli::autoRefusedWhileTheWindowHoldsTheData() {
    // The lock is held in this test process until the function returns, so both runs below see the
    // folder as taken.
    folders::Lock window(school_);
    QCOMPARE(window.state(), folders::Lock::State::Held);
    // Exit 3: the run cannot be carried out while another holder has the folder.
    const Ran refused = paike({"--data", school_, "auto"});
    QCOMPARE(refused.code, 3);
    QVERIFY2(refused.err.contains("数据正被另一个排课程序"), qPrintable(refused.err));
    QTemporaryDir out;
    // The same folder while still locked: a backup only reads the data, so it must succeed.
    const Ran backup = paike({"--data", school_, "backup", "--to", out.path()});
    QVERIFY2(backup.code == 0, qPrintable(backup.err));
}

// gapsOn sets the rule row written below; gapsLeft says whether class days with gaps are expected
// after the run.
void Cli::autoKeepsTheSavedRules_data() {
    QTest::addColumn<bool>("gapsOn");
    QTest::addColumn<bool>("gapsLeft");
    QTest::newRow("no gaps, a hard rule") << true << false;
    QTest::newRow("the rule of gaps switched off") << false << true;
}

// Automatic completion on the command line keeps the rules the clerk saved
// on the rules screen, as the screen's run does: with the rule of gaps
// switched off, class days are not kept free of gaps.
void Cli::autoKeepsTheSavedRules() {
    QFETCH(bool, gapsOn);
    QFETCH(bool, gapsLeft);
    QTemporaryDir copy;
    // The run rewrites the timetable, so it works on a copy. The shared sample stays as
    // initTestCase left it for the other slots.
    QVERIFY(QFile::copy(QDir(school_).filePath("pkmaindata.db"), copy.filePath("pkmaindata.db")));
    QString why;
    QVERIFY2(db::open(copy.filePath("pkmaindata.db"), &why), qPrintable(why));
    // Deleting first leaves exactly one row for gz 6, whatever the sample had. Its qy follows
    // gapsOn; qz 10 is written as it stands.
    db::exec("delete from tb_set_zdpk_gz where gz=6");
    db::insert("tb_set_zdpk_gz", {{"gz", 6}, {"qy", gapsOn ? 1 : 0}, {"qz", 10}});
    db::close();
    // The database is closed before the run, so the program reads the rule as saved.
    const Ran r = paike({"--data", copy.path(), "auto", "--clear", "--seconds", "20"});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // Built once for all rows. It captures the count of class days with a gap from the summary
    // line printed on standard output.
    static const QRegularExpression gapDays("中间有空节（或第1节空着）的班级天数：(\\d+)");
    const QRegularExpressionMatch m = gapDays.match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    // With the rule on, the count must be 0; with it off, it must be above 0.
    QVERIFY2((m.captured(1).toInt() > 0) == gapsLeft, qPrintable(r.out));
}

// A backup folder on a full disk: the reason, exit 3, no file left.
void Cli::backupOnAFullDiskLeavesNothing() {
    // mount needs root; elsewhere the slot is skipped rather than failed.
    if (!testplatform::superuser()) QSKIP("a small file system can only be mounted by the superuser");
    QTemporaryDir out;
    // A 64 KiB tmpfs: the test relies on the sample's backup not fitting in it.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", out.path()}) != 0)
        QSKIP("no tmpfs can be mounted here");
    const Ran r = paike({"--data", school_, "backup", "--to", out.path()});
    // Listed before unmounting: once unmounted, the path shows the empty folder beneath. Hidden
    // files count, so a leftover part file would show.
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Unmounted before any check, because a failing QCOMPARE returns at once and would leave the
    // file system mounted.
    QProcess::execute("umount", {out.path()});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("不能完成数据备份") && r.err.contains("磁盘空间不足"), qPrintable(r.err));
    QCOMPARE(left, QStringList());
}

// Each row must be refused with exit 2; the slot adds --data, export and a nested --out.
void Cli::refusedExportMakesNoFolder_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown grade") << QStringList{"班级课表", "--grade", "高九"};
    QTest::newRow("class beyond the grade") << QStringList{"班级课表", "--grade", "高一", "--class", "13"};
    QTest::newRow("unknown teacher") << QStringList{"教师课表", "--teacher", "无名氏"};
    QTest::newRow("calendar of an unknown teacher") << QStringList{"日历", "--teacher", "无名氏"};
    QTest::newRow("option not used") << QStringList{"网页", "--grade", "高一"};
    QTest::newRow("format not made") << QStringList{"课表汇总", "--format", "pdf"};
    // The shared sample has no two-week cycle (only oneWeekExportedAlone sets one, on a copy), so
    // a week cannot be chosen.
    QTest::newRow("a week in a school whose weeks are alike") << QStringList{"班级课表", "--week", "单"};
    // --week is last, with no value after it.
    QTest::newRow("--week without its week") << QStringList{"教师课表", "--week"};
    QTest::newRow("a week for a printout without the choice") << QStringList{"总课表", "--week", "双"};
    QTest::newRow("a week for the notice of changes") << QStringList{"调代课", "--week", "单"};
}

// A refused export leaves no folder of --out behind.
void Cli::refusedExportMakesNoFolder() {
    QFETCH(QStringList, args);
    QTemporaryDir out;
    // Two levels deep, and neither level exists yet.
    const QString folder = out.filePath("新的/课表");
    const Ran r = paike(QStringList{"--data", school_, "export"} + args + QStringList{"--out", folder});
    QVERIFY2(r.code == 2, qPrintable(r.err));
    // The parent must be absent too, so a refused export does not create even part of the path.
    QVERIFY(!QFileInfo::exists(out.filePath("新的")));
}

// A killed export or backup left its hidden part in the folder: the next
// export or backup there removes it, but never what a running writer holds
// nor what is not the program's.
void Cli::leftoversOfKilledRunsRemoved() {
    // Each command runs in a folder of its own, prepared the same way.
    for (const QStringList& command : {QStringList{"backup", "--to", "<out>"},
                                       QStringList{"export", "总课表", "--grade", "高一", "--out", "<out>"},
                                       QStringList{"export", "网页", "--out", "<out>"}}) {
        QTemporaryDir out;
        const QDir d(out.path());
        // Names in the form of the program's part files, with a leading dot and a six-character
        // suffix, or the backup's ".part" and ".part-journal". The kept names differ: one lacks
        // the dot, one is not a part file, and two have five- and seven-character suffixes.
        const QStringList leftovers{".高一各班课表_2026-12-13.docx.part-a1B2c3", ".排课_2026-1-1.bak.part",
                                    ".排课_2026-1-1.bak.part-journal"};
        // A leftover part folder of the web page, left non-empty below.
        const QString folderLeft = ".课表网页_2026-12-13.part-Zz9y8X";
        const QStringList kept{".自己的文件", "课表.docx.part-a1B2c3", ".x.part-abc12", ".x.part-abc1234"};
        for (const QString& f : leftovers + kept) {
            QFile file(d.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            file.open(QIODevice::ReadWrite);
            // Each file's modification time is set 3600 seconds back before the run.
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        // The subfolder makes it non-empty, so removing it takes more than removing an empty
        // directory.
        QVERIFY(d.mkpath(folderLeft + "/teachers"));
        // Another run writing beside: its part is held.
        const QString held = d.filePath(".总课表_2026-12-13.pdf.part-Held01");
        QFile heldFile(held);
        QVERIFY(heldFile.open(QIODevice::WriteOnly));
        heldFile.close();
        // The hold lasts until the end of this pass, so it covers the whole run.
        platform::PartHold holder;
        QVERIFY(holder.hold(held));

        QStringList args{"--data", school_};
        for (const QString& a : command) args << QString(a).replace("<out>", out.path());
        const Ran r = paike(args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList left = leftovers;
        // An unfinished backup goes only by a backup there.
        if (command.first() != "backup") left = left.mid(0, 1);
        // The web-page part folder must be gone after every command, backups included.
        for (const QString& f : left + QStringList{folderLeft})
            QVERIFY2(!QFileInfo::exists(d.filePath(f)), qPrintable(command.join(' ') + ": " + f));
        for (const QString& f : kept) QVERIFY2(QFileInfo::exists(d.filePath(f)), qPrintable(f));
        // The held part survives every command.
        QVERIFY(QFileInfo::exists(held));
    }
}

// The sample school made two-week, a lesson of the teacher in 高一(1) taught
// in 单周 only: the class's and the teacher's timetables exported for one
// week hold it in 单周 and leave it out in 双周, and say which week they are;
// for both weeks it is marked.
void Cli::oneWeekExportedAlone_data() {
    // file is matched as a substring of the printed file's name.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");    // part of the file's name
    QTest::addColumn<bool>("hasLesson");  // the 单周 lesson is in it
    QTest::newRow("class, both weeks") << QStringList{"班级课表", "--grade", "高一", "--class", "1", "--format", "pdf"}
                                       << "高一（1）班课表_" << true;
    QTest::newRow("class, 单周") << QStringList{"班级课表", "--grade", "高一", "--class", "1", "--format", "pdf", "--week", "单"}
                                << "高一（1）班课表（单周）" << true;
    QTest::newRow("class, 双周") << QStringList{"班级课表", "--grade", "高一", "--class", "1", "--format", "pdf", "--week", "双周"}
                                << "高一（1）班课表（双周）" << false;
    QTest::newRow("teacher, 单周") << QStringList{"教师课表", "--teacher", "<teacher>", "--format", "pdf", "--week", "单"}
                                  << "老师课表（单周）" << true;
    QTest::newRow("teacher, 双周") << QStringList{"教师课表", "--teacher", "<teacher>", "--format", "pdf", "--week", "双"}
                                  << "老师课表（双周）" << false;
}

void Cli::oneWeekExportedAlone() {
    if (!testplatform::hasLinuxTools()) QSKIP("reads with pdftotext (Linux only)");
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(bool, hasLesson);
    QTemporaryDir copy, out;
    QVERIFY(QFile::copy(QDir(school_).filePath("pkmaindata.db"), copy.filePath("pkmaindata.db")));
    QString why;
    QVERIFY2(db::open(copy.filePath("pkmaindata.db"), &why), qPrintable(why));
    // Makes the copy's school two-week. Only the copy changes, so the other slots keep the
    // one-week sample.
    twoweek::saveCycle({true, {}, false});
    // The first lesson by jc that gTeacher teaches in 高一(1).
    QSqlQuery q = db::exec("select ID, xk from tbkebiao where xm=? and nj=1 and bj=1 order by jc limit 1", {gTeacher});
    QVERIFY(q.next());
    // That lesson is now taught only in 单周.
    twoweek::setLessonWeek(q.value(0).toLongLong(), twoweek::Odd);
    const QString subject = q.value(1).toString();
    // Both counts are taken after the change and include the 单周 lesson; the checks below subtract
    // it when the week leaves it out.
    const int classLessons = db::value("select count(*) from tbkebiao where nj=1 and bj=1 and xk=?", {subject}).toInt();
    const int teacherLessons = db::value("select count(*) from tbkebiao where xm=?", {gTeacher}).toInt();
    db::close();
    for (QString& a : args) a.replace("<teacher>", gTeacher);
    const Ran r = paike(QStringList{"--data", copy.path(), "export"} + args + QStringList{"--out", out.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The only path on standard output, with the line end trimmed.
    const QString path = r.out.trimmed();
    QVERIFY2(QFileInfo(path).fileName().contains(file), qPrintable(path));
    QProcess p;
    // -layout keeps the table's layout; "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The "(单)" mark appears only when both weeks are shown, that is when no --week is given.
    const bool both = !args.contains("--week");
    QCOMPARE(text.contains("(单)"), both);
    if (args.first() == "班级课表") {
        // Its lessons and the teacher list below the table ("学科：教师").
        QCOMPARE(int(text.count(subject)), (hasLesson ? classLessons : classLessons - 1) + 1);
    } else {
        // Every teacher row ends with --week and then "单" or "双", so the last argument picks the
        // week.
        const QString week = args.last() == "单" ? "单周" : "双周";
        // Expects text such as "双周 N 节", where N is the teacher's lesson count, less one in 双周.
        QVERIFY2(text.contains(QString("%1 %2 节").arg(week).arg(hasLesson ? teacherLessons : teacherLessons - 1)),
                 qPrintable(text));
    }
}

// Runs with no GUI application object; the tests start the program as a process and drive no
// window.
QTEST_GUILESS_MAIN(Cli)
#include "tst_cli.moc"
