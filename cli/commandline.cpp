/*
 * The command line of the program: parse turns the arguments into a command, an export kind,
 * valued options and lone flags, and run sends each command to backup, check, export or auto.
 * Every command opens the database through open, either the server the settings name or the
 * database file of the data folder, and its Opened closes the database again on every return.
 * Reading commands stay beside a running window; auto also holds the data folder's lock. Export
 * checks its arguments against the kind before anything is opened, then prints the path of each
 * file written, and every command answers with one of the exit codes Fine, Problems, Usage or
 * CannotOpen.
 */
#include "commandline.h"

#include "appcontext.h"
#include "autoschedule.h"
#include "calendars.h"
#include "classprint.h"
#include "dates.h"
#include "daynotice.h"
#include "db.h"
#include "dbfiles.h"
#include "exports.h"
#include "filewrite.h"
#include "folders.h"
#include "printouts.h"
#include "publishchanges.h"
#include "schema.h"
#include "scratch.h"
#include "settings.h"
#include "startup.h"
#include "tdkoptions.h"
#include "teacherprint.h"
#include "termdays.h"
#include "twoweek.h"
#include "version.h"
#include "webpublish.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace cli {

namespace {

// The words parse accepts as the command, besides --help, -h and --version; the first other word
// before them is refused.
const QStringList kCommands = {QStringLiteral("backup"), QStringLiteral("check"), QStringLiteral("export"),
                               QStringLiteral("auto")};
// The kinds parse accepts right after export; exportFiles, formatsOf and optionsOf branch on these
// same names, so a kind added here needs a branch in each.
const QStringList kExports = {QStringLiteral("班级课表"), QStringLiteral("教师课表"),   QStringLiteral("课表汇总"),
                              QStringLiteral("总课表"),   QStringLiteral("教师总课表"), QStringLiteral("网页"),
                              QStringLiteral("日历"),     QStringLiteral("调代课")};

// The options each command takes: with a value, or alone.
struct Takes {
    // values are options followed by one argument, which parse stores in Arguments::options; flags
    // stand alone and go to Arguments::flags.
    QStringList values, flags;
};
// A command without its own entry (check, --help, --version) gets empty lists, so parse refuses
// any option after it; --data and --server are handled by parse before this is asked. --week is
// listed only as a flag here: parse takes it with a value through its own test.
Takes takes(const QString& command) {
    if (command == QLatin1String("backup")) return {{QStringLiteral("--to")}, {}};
    if (command == QLatin1String("export"))
        return {{QStringLiteral("--grade"), QStringLiteral("--class"), QStringLiteral("--teacher"),
                 QStringLiteral("--format"), QStringLiteral("--out"), QStringLiteral("--date")},
                {QStringLiteral("--week"), QStringLiteral("--slips")}};
    if (command == QLatin1String("auto")) return {{QStringLiteral("--grade"), QStringLiteral("--seconds")}, {QStringLiteral("--clear")}};
    return {};
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A folder named on the command line as a whole path without "." and ".."
// ("--out ../../x" run in /home/a/b/c is /home/a/x).
QString wholePath(const QString& dir) { return QDir::cleanPath(QFileInfo(dir).absoluteFilePath()); }

// True when dir is a folder that can be written, or can be made as one (the
// nearest folder above it that exists can be written). Nothing is created.
bool canMake(const QString& dir) {
    // Walks up from the whole path to the nearest part that exists; for /home/a/x/y where only
    // /home/a exists, /home/a must be a folder that can be written.
    QString probe = wholePath(dir);
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).absolutePath();
        // The parent of a root is the root itself, so reaching it without finding anything that
        // exists ends the walk with false.
        if (up == probe) return false;
        probe = up;
    }
    // A file standing where a folder would be made fails isDir.
    return QFileInfo(probe).isDir() && folders::canWriteIn(probe);
}

// An unfinished backup unchanged this long was left by a killed run.
constexpr int kBackupIdleSeconds = 120;

// The database opened for this command: for reading only (backup, check,
// export: safe beside a running window), or for writing with the data folder
// held like the window holds it (auto).
struct Opened {
    // Set only when the file is opened for writing; empty for reading commands and for a server.
    std::unique_ptr<folders::Lock> lock;
    // db::close runs on every return of a command once its Opened exists, also after a failed
    // open.
    ~Opened() { db::close(); }
};

// Declared ahead because open calls it and it is defined below open.
int openFile(bool write, Opened& o, QTextStream& err);

// The school on the server named by --server or the settings: several
// programs may write there at once, so nothing is held beside it.
int openServer(const db::Server& server, QTextStream& err) {
    // Connects, then checks the schema of what it reached; either failure goes to err with
    // CannotOpen.
    QString why;
    if (!startup::connect(server, &why)) {
        err << why << '\n';
        return CannotOpen;
    }
    why = schema::verify(db::connection());
    if (!why.isEmpty()) {
        err << QStringLiteral("不能使用%1：\n%2\n").arg(server.text(), why);
        return CannotOpen;
    }
    return Fine;
}

// Picks the server when the settings name one and the file otherwise, then reads the periods per
// day into the global and, when writing is possible, brings an older schema up to the current
// version. A problem in the settings is reported before anything is opened.
int open(bool write, Opened& o, QTextStream& err) {
    QString problem;
    const std::optional<db::Server> server = settings::databaseServer(&problem);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        return CannotOpen;
    }
    const QString path = server ? server->text() : app::databasePath();
    if (server) {
        if (const int e = openServer(*server, err)) return e;
    } else if (const int e = openFile(write, o, err)) {
        return e;
    }
    // Asked after the open because openFile may have opened the file for reading only.
    const bool readOnly = db::isReadOnly();
    const bool ok = db::guard(QStringLiteral("读取每天节数"), [&] {
        app::g().gJnall = QString::number(schema::periodsPerDay());
        // Upgraded only when the database can be written and its version is older; a read-only one
        // is read as it stands.
        if (!readOnly && schema::version() < schema::kVersion) schema::upgrade();
    });
    // A database whose periods per day reads as zero is refused like one that cannot be read,
    // because every export and the solver depend on that count.
    if (!ok || app::g().jnall() == 0) {
        err << QStringLiteral("数据库中还没有设置每天排课节数：%1\n").arg(server ? path : native(path));
        return CannotOpen;
    }
    return Fine;
}

// A missing file is reported with the layout of the folders, so the user sees where it was looked
// for.
int openFile(bool write, Opened& o, QTextStream& err) {
    const QString path = app::databasePath();
    if (!QFileInfo::exists(path)) {
        err << QStringLiteral("找不到数据库文件：%1\n（%2）\n").arg(native(path), app::layoutText());
        return CannotOpen;
    }
    if (write) {
        // The lock on the data folder is kept in o until the command ends, so a window or another
        // writing command cannot start in between.
        o.lock = std::make_unique<folders::Lock>(app::dataDir());
        if (o.lock->state() == folders::Lock::State::HeldElsewhere) {
            err << QStringLiteral("数据正被另一个排课程序（窗口或命令）使用，请关闭后再试：%1\n").arg(native(app::dataDir()));
            return CannotOpen;
        }
        // A lock that cannot be taken for want of access, or a folder that cannot be written, both
        // end the command before the file is opened.
        if (o.lock->state() == folders::Lock::State::NoAccess || !folders::canWriteIn(app::dataDir())) {
            err << QStringLiteral("不能写入数据文件夹：%1\n").arg(native(app::dataDir()));
            return CannotOpen;
        }
    }
    // Reading commands open it for writing too when they can, so that a
    // database of an older version is brought up to date (as the window
    // does at its start) before it is read.
    const bool readOnly = !write && !folders::canWriteIn(app::dataDir());
    // Three steps in turn, each only while why is still empty: the file check, the open, and the
    // schema check; an open that fails without a reason gets a fixed text.
    QString why = schema::checkFile(path);
    if (why.isEmpty() && !db::open(path, &why, readOnly)) why = why.isEmpty() ? QStringLiteral("无法打开") : why;
    if (why.isEmpty()) why = schema::verify(db::connection());
    if (!why.isEmpty()) {
        err << QStringLiteral("不能使用数据库文件：%1\n%2\n").arg(native(path), why);
        return CannotOpen;
    }
    return Fine;
}

// ---- backup -------------------------------------------------------------------

int backup(const Arguments& a, QTextStream& out, QTextStream& err) {
    // Backup only reads, so it runs beside an open window.
    Opened o;
    if (const int e = open(false, o, err)) return e;
    const QDate today = QDate::currentDate();
    // The default place and name of the backup for today; with --to only its file name is kept and
    // put in that folder.
    QString target = dbfiles::backupPath({}, today);
    if (a.options.contains(QStringLiteral("--to"))) {
        const QString dir = wholePath(a.options.value(QStringLiteral("--to")));
        // Unlike export, backup makes its --to folder at once, so the leftovers can be looked for
        // in it.
        if (!QDir().mkpath(dir) || !folders::canWriteIn(dir)) {
            err << QStringLiteral("不能在文件夹中写入备份：%1\n").arg(native(dir));
            return CannotOpen;
        }
        // What a killed backup or export left there; another one may be
        // writing beside, so only what has stood still a while goes.
        files::removeLeftovers(dir);
        // Partial backups older than kBackupIdleSeconds are taken as left by a killed run; newer
        // ones may belong to a backup still writing.
        scratch::removeBackupParts(dir, kBackupIdleSeconds);
        target = QDir(dir).filePath(QFileInfo(target).fileName());
    }
    // A second backup of the day takes the next number as its label.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(QFileInfo(target).absolutePath())
                     .filePath(QFileInfo(dbfiles::backupPath(QString::number(n), today)).fileName());
    QString why;
    // On success the path of the backup is the only line on out.
    if (!dbfiles::backup(target, &why)) {
        err << QStringLiteral("不能完成数据备份！原因：%1\n").arg(why);
        return CannotOpen;
    }
    out << native(target) << '\n';
    return Fine;
}

// ---- check ----------------------------------------------------------------------

int check(QTextStream& out, QTextStream& err) {
    // Check only reads, with an empty scope, so the whole timetable is checked.
    Opened o;
    if (const int e = open(false, o, err)) return e;
    QStringList lines;
    // A failed read ends with CannotOpen, not Problems.
    if (!db::guard(QStringLiteral("检查课表"), [&] { lines = autoschedule::breachLines({}); })) return CannotOpen;
    for (const QString& l : lines) out << l << '\n';
    // The all-clear message goes to err, so out carries nothing but breach lines and can be
    // counted line by line.
    if (lines.isEmpty()) err << QStringLiteral("课表没有违反硬规则，各班各学科的课都已排够。\n");
    return lines.isEmpty() ? Fine : Problems;
}

// ---- export ---------------------------------------------------------------------

// The formats a kind of export comes in, the default first.
QStringList formatsOf(const QString& kind) {
    // The first format of each list is the one used when --format is not given; an empty list
    // means the kind writes no file of a chosen format.
    if (kind == QStringLiteral("班级课表") || kind == QStringLiteral("教师课表"))
        return {QStringLiteral("docx"), QStringLiteral("pdf")};
    if (kind == QStringLiteral("课表汇总")) return {QStringLiteral("xlsx")};
    if (kind == QStringLiteral("总课表") || kind == QStringLiteral("教师总课表"))
        return {QStringLiteral("pdf"), QStringLiteral("xlsx")};
    if (kind == QStringLiteral("调代课")) return {QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pdf")};
    return {};  // 网页, 日历: a folder of pages, .ics files
}

// The options a kind of export takes besides --out; any other is refused,
// not left unused.
QStringList optionsOf(const QString& kind) {
    // Any kind not matched below falls to the last return, which is 总课表's; --out is never listed
    // because every kind takes it.
    const QString grade = QStringLiteral("--grade"), cls = QStringLiteral("--class"),
                  teacher = QStringLiteral("--teacher"), format = QStringLiteral("--format");
    const QString week = QStringLiteral("--week");  // 单 or 双: one week alone
    if (kind == QStringLiteral("班级课表") || kind == QStringLiteral("课表汇总")) return {grade, cls, format, week};
    if (kind == QStringLiteral("教师课表")) return {grade, cls, teacher, format, week};
    if (kind == QStringLiteral("教师总课表")) return {grade, format};
    if (kind == QStringLiteral("日历")) return {teacher};
    if (kind == QStringLiteral("网页")) return {};
    if (kind == QStringLiteral("调代课"))
        return {QStringLiteral("--date"), QStringLiteral("--week"), QStringLiteral("--slips"), format};
    return {grade, cls, format};  // 总课表
}

// nj is the grade's number, njmc its name, and classes its count of classes, the upper bound of
// --class.
struct Grade {
    int nj = 0;
    QString njmc;
    int classes = 0;
};

// --grade as a name (高一) or a number; false with the reason.
bool gradeOf(const QString& text, Grade* g, QString* why) {
    // The text matches a trimmed name or the number written as text; of several matches the one
    // with the lowest number is taken.
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji where trim(njmc)=? or cast(nj as text)=? "
                                          "order by nj limit 1"),
                           {text.trimmed(), text.trimmed()});
    if (!q.next()) {
        *why = QStringLiteral("没有这个年级：%1").arg(text);
        return false;
    }
    *g = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    return true;
}

// Order of work: the options and flags are checked against the kind, then the format, and only
// then is the database opened and the --out folder checked; the files are written inside one
// guarded block, and failure keeps the exit code for what went wrong.
int exportFiles(const Arguments& a, QTextStream& out, QTextStream& err) {
    const QString kind = a.what;
    // Options export does not take (--data, --server) are let through; of its own, each but --out
    // must be one the kind takes.
    const QStringList takenByExport = takes(QStringLiteral("export")).values;
    for (auto it = a.options.cbegin(); it != a.options.cend(); ++it) {
        if (!takenByExport.contains(it.key()) || it.key() == QLatin1String("--out") || optionsOf(kind).contains(it.key()))
            continue;
        err << QStringLiteral("%1不用 %2。\n").arg(kind, it.key()) << usage();
        return Usage;
    }
    // --week alone is 调代课's; the printouts take a week after it.
    const bool weekNotice = kind == QStringLiteral("调代课");
    // A flag the kind does not take is refused; so is a lone --week for any kind but 调代课, and when
    // the kind takes --week with a value the message says a week must follow it.
    for (const QString& f : a.flags)
        if (!optionsOf(kind).contains(f) || (f == QLatin1String("--week") && !weekNotice)) {
            err << (f == QLatin1String("--week") && optionsOf(kind).contains(f)
                        ? QStringLiteral("--week 后面要写 单 或 双（只导出单周或双周的课表）。\n")
                        : QStringLiteral("%1不用 %2。\n").arg(kind, f))
                << usage();
            return Usage;
        }
    // 调代课 exports the week its date falls in, so a --week with a value is refused there.
    if (weekNotice && a.options.contains(QStringLiteral("--week"))) {
        err << QStringLiteral("调代课的 --week 后面不写单双周：导出日期所在的那一周。\n") << usage();
        return Usage;
    }
    // parse stores --week with a value only when parseShown accepted that value.
    const int week = *twoweek::parseShown(a.options.value(QStringLiteral("--week")));
    const bool slips = a.flags.contains(QStringLiteral("--slips"));
    // Cover slips come only as PDF, so --format for them is checked against pdf alone.
    const QStringList formats = slips ? QStringList{QStringLiteral("pdf")} : formatsOf(kind);
    if (slips && a.flags.contains(QStringLiteral("--week"))) {
        err << QStringLiteral("代课单按天导出，不用 --week。\n") << usage();
        return Usage;
    }
    // With no --format the default of the kind; for kinds without formats the check below is
    // skipped.
    const QString format = a.options.value(QStringLiteral("--format"), formats.value(0));
    if (!formats.isEmpty() && !formats.contains(format)) {
        err << QStringLiteral("%1不能导出为 %2 格式，可用：%3。\n").arg(kind, format, formats.join(QStringLiteral("、")))
            << usage();
        return Usage;
    }
    const bool pdf = format == QLatin1String("pdf");
    // Opened only after the arguments have passed, and for reading only.
    Opened o;
    if (const int e = open(false, o, err)) return e;
    // The folder is made by the first file written into it: an export
    // refused for its arguments leaves nothing behind.
    if (a.options.contains(QStringLiteral("--out"))) {
        const QString dir = wholePath(a.options.value(QStringLiteral("--out")));
        // The folder is tested without being made; useOutputFolder makes the later writers put
        // their files there.
        if (!canMake(dir)) {
            err << QStringLiteral("不能在文件夹中写入文件：%1\n").arg(native(dir));
            return CannotOpen;
        }
        settings::useOutputFolder(dir);
    }
    Grade g;
    QString why;
    // Stays Fine for a refusal-free run and for the days with nothing to export, which end with a
    // message but exit 0.
    int failure = Fine;  // Usage for what the arguments name wrongly, CannotOpen for a failed write
    // Records the code and the reason; it returns nothing, so "return refuse(...)" also leaves the
    // guarded block.
    auto refuse = [&](int code, const QString& text) {
        failure = code;
        why = text;
    };
    const QString gradeText = a.options.value(QStringLiteral("--grade"));
    const QString classText = a.options.value(QStringLiteral("--class"));
    QStringList written;
    // Everything that reads the database runs inside one guard; when the guard fails ran is false
    // and the result is CannotOpen, whatever refuse recorded.
    const bool ran = db::guard(QStringLiteral("导出") + kind, [&] {
        // A single week is refused for a school whose weeks do not alternate.
        if (week != twoweek::Every && !twoweek::alternating())
            return refuse(Usage, QStringLiteral("这所学校每周的课表相同（没有设置单双周），不用 --week。"));
        if (!gradeText.isEmpty() && !gradeOf(gradeText, &g, &why)) return refuse(Usage, why);
        int bj = 0;
        if (!classText.isEmpty()) {
            bool number = false;
            bj = classText.toInt(&number);
            // --class needs --grade, because its range is the chosen grade's count of classes:
            // with 12 classes, 1 to 12 pass and 0, 13 or "a" are refused.
            if (gradeText.isEmpty()) return refuse(Usage, QStringLiteral("--class 要与 --grade 一起用"));
            if (!number || bj < 1 || bj > g.classes)
                return refuse(Usage, QStringLiteral("班级超出范围，该年级最大班级为：%1").arg(g.classes));
        }
        // The scope is narrowed only by what was given; without either it covers the whole school.
        printouts::Scope scope;
        if (g.nj) scope.nj = g.nj;
        if (bj) scope.bj = bj;
        // A printout as PDF pages: written and its path kept.
        auto savePdf = [&](const pdf::Document& doc, const QString& name) {
            const QString path = printouts::savePdf(doc, name);
            if (path.isEmpty()) return refuse(CannotOpen, {});  // told through the messages already
            written << path;
        };
        // As PDF one file covers the whole scope; as documents each grade is printed by class or
        // by grade.
        if (kind == QStringLiteral("班级课表")) {
            // Without --grade: every grade's classes (the PDF in one file,
            // the documents a grade each).
            const classprint::Options opts{true, true, {}, week};
            if (pdf)
                return savePdf(printouts::classes(scope, opts, app::g().jnall()), printouts::classesName(scope, week));
            // With --grade the list holds that grade alone; without it every grade that has
            // classes, in order of number, and none at all is refused.
            QList<Grade> grades{g};
            if (gradeText.isEmpty()) {
                grades.clear();
                QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji where bjn>0 order by nj"));
                while (q.next()) grades << Grade{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
                if (grades.isEmpty()) return refuse(Usage, QStringLiteral("还没有设置年级和班级"));
            }
            for (const Grade& each : grades) {
                // bj can only be set here when --grade was given, so then the list holds one
                // grade.
                const bool ok =
                    bj ? classprint::printClass(each.nj, each.njmc, bj, opts, app::g().jnall(), &why, &written)
                       : classprint::printGrade(each.nj, each.njmc, each.classes, opts, app::g().jnall(), {}, &why,
                                                &written);
                if (!ok) return refuse(CannotOpen, why);
            }
        } else if (kind == QStringLiteral("教师课表")) {
            const QString teacher = a.options.value(QStringLiteral("--teacher")).trimmed();
            teacherprint::Filters f;
            if (g.nj) f.nj = QString::number(g.nj);
            if (bj) f.bj = QString::number(bj);
            // The grade and class filters go to gradeList; the teacher is matched afterwards by
            // exact name.
            QList<teacherprint::Entry> entries = teacherprint::gradeList(f, teacherprint::Order::Grade);
            if (!teacher.isEmpty())
                entries.removeIf([&](const teacherprint::Entry& e) { return e.xm != teacher; });
            if (entries.isEmpty())
                return refuse(Usage, teacher.isEmpty() ? QStringLiteral("没有可导出的教师课表")
                                                       : QStringLiteral("没有这位教师的任课记录：%1").arg(teacher));
            if (pdf)
                return savePdf(printouts::teachers(printouts::namesOf(entries), {}, app::g().jnall(), week),
                               teacherprint::fileName(entries, week));
            // The documents are written in batches of kMaxTeachers entries each: entries 0 to k-1,
            // then k to 2k-1, the last batch holding what is left.
            for (qsizetype i = 0; i < entries.size(); i += teacherprint::kMaxTeachers) {
                const QString path =
                    teacherprint::print(entries.mid(i, teacherprint::kMaxTeachers), {}, app::g().jnall(), {}, &why, week);
                if (path.isEmpty()) return refuse(CannotOpen, why);
                written << path;
            }
        } else if (kind == QStringLiteral("总课表")) {
            if (pdf) return savePdf(printouts::school(scope, true, app::g().jnall()), printouts::schoolName(scope));
            const QString path = printouts::schoolWorkbook(scope, app::g().jnall());
            if (path.isEmpty()) return refuse(CannotOpen, {});
            written << path;
        } else if (kind == QStringLiteral("教师总课表")) {
            // No --grade means every grade's teachers.
            const std::optional<int> nj = g.nj ? std::optional<int>(g.nj) : std::nullopt;
            if (pdf) return savePdf(printouts::allTeachers(nj, app::g().jnall()), printouts::teachersName(nj));
            const QString path = printouts::teachersWorkbook(nj, app::g().jnall());
            if (path.isEmpty()) return refuse(CannotOpen, {});
            written << path;
        } else if (kind == QStringLiteral("网页")) {
            // Written into the output folder, which --out has set when given.
            const QString index = tdk::publishWeb(settings::outputFolder(), app::g().jnall(), &why);
            if (index.isEmpty()) return refuse(CannotOpen, why);
            written << index;
        } else if (kind == QStringLiteral("调代课")) {
            // The day's notice (or the week's), or the day's cover slips.
            const tdk::Calendar c = tdk::Calendar::load();
            const QString dateText = a.options.value(QStringLiteral("--date")).trimmed();
            // Without --date today is used; a given date is read by the calendar with today as its
            // reference.
            const QDate d = dateText.isEmpty() ? QDate::currentDate() : c.parse(dateText, QDate::currentDate());
            if (!d.isValid()) return refuse(Usage, QStringLiteral("日期不对：%1（可写为 2026-12-14）").arg(dateText));
            // A date outside the term is refused with the calendar's own text, its line breaks
            // made spaces to keep it on one line.
            if (!c.inTerm(d)) return refuse(Usage, c.outsideText(d).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            const bool wholeWeek = a.flags.contains(QStringLiteral("--week"));
            // A day without cover slips ends with a message and nothing written, and the exit code
            // stays Fine.
            if (slips) {
                const pdf::Document doc = tdk::coverSlips(c, d);
                if (doc.sheets.isEmpty()) {
                    err << QStringLiteral("%1没有代课，不必出代课单。\n").arg(dates::dayText(d));
                    return;
                }
                return savePdf(doc, doc.title);
            }
            const bool reasons = tdk::Options::load().noticeReasons;
            // The whole week's days or the one day; days without rows are dropped, and if none are
            // left nothing is written.
            QList<tdk::NoticeDay> days = wholeWeek ? tdk::weekNotice(c, d, reasons)
                                              : QList<tdk::NoticeDay>{{d, tdk::noticeRows(c, d, reasons)}};
            days.removeIf([](const tdk::NoticeDay& n) { return n.rows.isEmpty(); });
            if (days.isEmpty()) {
                err << (wholeWeek ? QStringLiteral("%1所在的这一周没有调代课，不必出通知。\n")
                             : QStringLiteral("%1没有调代课，不必出通知。\n"))
                           .arg(dates::dayText(d));
                return;
            }
            int open = 0;
            // Rows still open across all the days are counted and only reported; the notice still
            // names them.
            for (const tdk::NoticeDay& n : days) open += int(std::ranges::count_if(n.rows, [](const tdk::NoticeRow& r) { return r.open; }));
            if (open) err << QStringLiteral("还有 %1 节课未安排，通知中写为“未安排”。\n").arg(open);
            const QString name = wholeWeek ? tdk::weekNoticeName(d) : tdk::noticeName(d);
            if (pdf) return savePdf(tdk::noticePages(c, days, name), name);
            int left = 0;
            // xlsx or docx; a docx notice that runs out of room reports in left how many items it
            // could not hold.
            const QString path = format == QLatin1String("xlsx") ? tdk::writeNoticeWorkbook(c, days, name, &why)
                                                                 : tdk::writeNoticeDocument(c, days, name, &why, &left);
            if (path.isEmpty()) return refuse(CannotOpen, why);
            if (left) err << QStringLiteral("通知文档写不下最后 %1 项，全部内容请导出为 xlsx。\n").arg(left);
            written << path;
        } else if (kind == QStringLiteral("日历")) {
            // One teacher's calendar, or every teacher's and every class's.
            const QString teacher = a.options.value(QStringLiteral("--teacher")).trimmed();
            const termdays::Term t = termdays::read();
            if (!teacher.isEmpty()) {
                // A teacher with no record in tbbjjs is refused before any calendar is written.
                if (!db::exists(QStringLiteral("select ID from tbbjjs where xm=? limit 1"), {teacher}))
                    return refuse(Usage, QStringLiteral("没有这位教师的任课记录：%1").arg(teacher));
                const QString path = tdk::writeTeacherCalendar(teacher, t, app::g().jnall(), &why);
                if (path.isEmpty()) return refuse(CannotOpen, why);
                written << path;
            } else {
                // First every teacher's calendars, then every class's, each into a folder whose
                // path is printed.
                for (const bool teachers : {true, false}) {
                    const QString folder = tdk::writeCalendars(teachers, t, app::g().jnall(), &why);
                    if (folder.isEmpty()) return refuse(CannotOpen, why);
                    written << folder;
                }
            }
        } else {  // 课表汇总, with the teachers' names
            // Reached only by 课表汇总, since parse lets no other kind through.
            views::Scope s;
            if (g.nj) s.nj = g.nj;
            if (bj) s.bj = bj;
            const QString path = views::exports::summary(s, app::g().jnall(), true, {}, week);
            if (path.isEmpty()) return refuse(CannotOpen, {});  // told through the messages already
            written << path;
        }
    });
    // The paths already written are printed even when a later step failed, before the error.
    for (const QString& p : written) out << native(p) << '\n';
    if (!ran) return CannotOpen;
    if (failure != Fine && !why.isEmpty()) err << why << '\n';
    return failure;
}

// ---- auto -----------------------------------------------------------------------

int autoComplete(const Arguments& a, QTextStream& out, QTextStream& err) {
    // Thirty seconds without --seconds; a value must lie from 1 to 3600, and "nan" reads as a
    // number but fails the comparison.
    double seconds = 30;
    if (a.options.contains(QStringLiteral("--seconds"))) {
        bool number = false;
        seconds = a.options.value(QStringLiteral("--seconds")).toDouble(&number);
        if (!number || !(seconds >= 1 && seconds <= 3600)) {  // "nan" is a number too
            err << QStringLiteral("--seconds 应为 1 到 3600 之间的秒数。\n") << usage();
            return Usage;
        }
    }
    Opened o;
    // auto writes, so the database file is opened with the data folder held.
    if (const int e = open(true, o, err)) return e;
    autoschedule::Scope scope;
    if (a.options.contains(QStringLiteral("--grade"))) {
        Grade g;
        QString why;
        bool found = false;
        // found stays false unless gradeOf succeeds, so a failed read also ends with Usage.
        db::guard(QStringLiteral("读取年级"), [&] { found = gradeOf(a.options.value(QStringLiteral("--grade")), &g, &why); });
        if (!found) {
            err << why << '\n';
            return Usage;
        }
        scope.nj = g.nj;
        scope.njmc = g.njmc;
    }
    using namespace autoschedule;
    const Settings settings = loadSettings();
    Input in;
    // With --clear, read is asked to clear the timetable within the scope first.
    if (!db::guard(QStringLiteral("读取课表"), [&] { in = read(scope, a.flags.contains(QStringLiteral("--clear"))); }))
        return CannotOpen;
    const QList<Problem> problems = check(in, settings);
    const int need = needed(in);
    out << QStringLiteral("%1：还要排 %2 节课。\n").arg(asText(scopeText(scope)), asText(need));
    for (const Problem& p : problems) err << p.text << '\n';
    // With nothing left to place, the run ends before the solver and nothing is written.
    if (need == 0) return Fine;
    Options opts = optionsOf(settings);  // the saved rules and options, as the screen's run takes them
    // The same seed on every run of the command.
    opts.seed = 20261213;
    opts.seconds = seconds;
    Solution s = solve(in.model, opts);
    // The halves are settled on the solution before it is judged and written.
    settleHalves(in, s);
    const Quality q = evaluate(in.model, s, opts.weights);
    Run run;
    QString why;
    bool written = false;
    // A failed write is reported with its reason and CannotOpen; the summary is printed only after
    // a successful write.
    if (!db::guard(QStringLiteral("保存自动排课的结果"), [&] { written = write(in, s, &run, &why); })) return CannotOpen;
    if (!written) {
        err << why << '\n';
        return CannotOpen;
    }
    out << summary(in, s, q, settings, unplaced(in, s, problems)) << '\n';
    // Problems when the solver placed fewer lessons than were needed.
    return s.placed < need ? Problems : Fine;
}

}  // namespace

// --data and --server may stand anywhere and each takes the next argument; --server's is tested by
// parseServer at once. The first other word must be a command, -h being --help, and after export
// the first word without a dash is the kind; every further argument must be an option the command
// takes. The first error stops the parse with a.error set.
Arguments parse(const QStringList& args) {
    Arguments a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& x = args[i];
        if (x == QLatin1String("--data")) {
            if (i + 1 >= args.size()) {
                a.error = QStringLiteral("--data 后面要写数据文件夹（存放 pkmaindata.db 的文件夹）。");
                return a;
            }
            a.options.insert(x, args[++i]);
            continue;
        }
        if (x == QLatin1String("--server")) {
            QString why;
            if (i + 1 >= args.size()) {
                a.error = QStringLiteral("--server 后面要写数据库服务器，例如 postgresql://paike@192.168.1.10/school。");
                return a;
            }
            if (!db::parseServer(args[i + 1], &why)) {
                a.error = why;
                return a;
            }
            a.options.insert(x, args[++i]);
            continue;
        }
        if (a.command.isEmpty()) {
            if (x == QLatin1String("--help") || x == QLatin1String("-h") || x == QLatin1String("--version") ||
                kCommands.contains(x)) {
                a.command = x == QLatin1String("-h") ? QStringLiteral("--help") : x;
                continue;
            }
            a.error = QStringLiteral("不认识的命令：%1").arg(x);
            return a;
        }
        // Only the first such word is the kind; a second one falls through and is refused as an
        // unknown argument.
        if (a.command == QLatin1String("export") && a.what.isEmpty() && !x.startsWith(u'-')) {
            if (!kExports.contains(x)) {
                a.error = QStringLiteral("不能导出“%1”，可导出：%2").arg(x, kExports.join(QStringLiteral("、")));
                return a;
            }
            a.what = x;
            continue;
        }
        const Takes t = takes(a.command);
        // --week with a week (单, 双) is the week a printout shows; alone,
        // the week of 调代课's notice.
        if (a.command == QLatin1String("export") && x == QLatin1String("--week") && i + 1 < args.size() &&
            !args[i + 1].startsWith(u'-') && twoweek::parseShown(args[i + 1]) && !args[i + 1].trimmed().isEmpty()) {
            // Taken as a value only when the next word is a week parseShown accepts and is not
            // blank; otherwise --week is the lone flag of 调代课.
            a.options.insert(x, args[++i]);
            continue;
        }
        if (t.flags.contains(x)) {
            a.flags << x;
        } else if (t.values.contains(x)) {
            // A valued option as the last argument is refused rather than given an empty value.
            if (i + 1 >= args.size()) {
                a.error = QStringLiteral("%1 后面要写一个值。").arg(x);
                return a;
            }
            a.options.insert(x, args[++i]);
        } else {
            a.error = QStringLiteral("%1 不认识这个参数：%2").arg(a.command, x);
            return a;
        }
    }
    // export without a kind is refused even when every option was right.
    if (a.command == QLatin1String("export") && a.what.isEmpty())
        a.error = QStringLiteral("export 后面要写导出什么：%1").arg(kExports.join(QStringLiteral("、")));
    return a;
}

bool writesPages(const Arguments& a) {
    // True for an export that writes PDF pages: PDF chosen with --format or as the kind's default,
    // or cover slips.
    return a.command == QLatin1String("export") &&
           (a.options.value(QStringLiteral("--format"), formatsOf(a.what).value(0)) == QLatin1String("pdf") ||
            a.flags.contains(QStringLiteral("--slips")));
}

QString usage() {
    // The help text, with the current data layout filled in at its end.
    return QStringLiteral(
               "用法：paike [--data 文件夹] [--server postgresql://用户@服务器/数据库] [命令]\n"
               "\n"
               "不写命令时打开排课窗口。命令（不需要显示器，可用于计划任务）：\n"
               "  --version                 显示版本\n"
               "  --help                    显示本说明\n"
               "  backup [--to 文件夹]       备份数据库（与“数据库备份”相同的文件名），排课窗口打开时也可以备份\n"
               "  check                     检查课表：列出违反硬规则之处和还没排够的课，每行一处\n"
               "  export 班级课表|教师课表|课表汇总|总课表|教师总课表|网页|日历|调代课\n"
               "         [--grade 高一] [--class 3] [--teacher 张三] [--format docx|xlsx|pdf] [--out 文件夹]\n"
               "                            导出与窗口中相同的文件，每写出一个文件（或文件夹）显示它的路径：\n"
               "                            班级课表 docx（默认）或 pdf，不写 --grade 时为全部年级；\n"
               "                            教师课表 docx（默认）或 pdf，可用 --teacher；课表汇总 xlsx；\n"
               "                            总课表、教师总课表（不用 --class）A3 的 pdf（默认）或 xlsx；\n"
               "                            网页 一个网页文件夹（只用 --out）；\n"
               "                            日历 --teacher 的 .ics，不写 --teacher 时为全部教师和全部班级；\n"
               "                            调代课 [--date 2026-12-14] [--week] 当天（或那一周）的调代课通知，\n"
               "                            docx（默认）、xlsx 或 pdf；--slips 当天每位代课教师一页的代课单 pdf\n"
               "         [--week 单|双]      单双周的学校：班级课表、教师课表、课表汇总只导出单周或双周的课\n"
               "                            （不写时两周排在一张课表里，隔周的课注明（单）（双））\n"
               "  auto [--grade 高一] [--clear] [--seconds 30]\n"
               "                            自动排课（--clear 先清除所选范围内的课表），显示排课结果\n"
               "\n"
               "  --data 文件夹              使用这个文件夹中的数据（存放 pkmaindata.db 的文件夹）\n"
               "  --server postgresql://用户@服务器[:端口]/数据库\n"
               "                            使用数据库服务器上的数据（密码写在 ~/.pgpass 中）\n"
               "\n"
               "退出码：0 正常；1 检查发现问题（或有课没有排上）；2 用法不对；3 不能打开或写入\n"
               "\n"
               "当前数据：%1\n")
        .arg(app::layoutText());
}

// A parse error comes first, with the usage text; an empty or unknown command gets the usage on
// err and Usage.
int run(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (!a.error.isEmpty()) {
        err << a.error << "\n\n" << usage();
        return Usage;
    }
    if (a.command == QLatin1String("--help")) {
        out << usage();
        return Fine;
    }
    if (a.command == QLatin1String("--version")) {
        out << QStringLiteral("paike %1\n").arg(QStringLiteral(PAIKE_VERSION));
        return Fine;
    }
    if (a.command == QLatin1String("backup")) return backup(a, out, err);
    if (a.command == QLatin1String("check")) return check(out, err);
    if (a.command == QLatin1String("export")) return exportFiles(a, out, err);
    if (a.command == QLatin1String("auto")) return autoComplete(a, out, err);
    err << usage();
    return Usage;
}

}  // namespace cli
