/*
 * Builds throw-away schools for the tests and fakes the program's dialogs and disk. TempSchool
 * points the program folder, settings and output folder into its own temporary folder and creates
 * an empty school, either as a local SQLite file or on the server named by PAIKE_TEST_SERVER; its
 * helpers then insert grades, subjects, teachers, quotas and lessons. FakeUi installs itself as
 * the prompter, file dialogs, launcher, terminator, wait indicator and printer for its lifetime,
 * hands out queued answers in order and records what was shown, aborting the run if a person is
 * asked while a transaction is open. failOn and failOff add and drop triggers that make writes to
 * a table fail as on a full disk. DiskFull registers a SQLite file-system wrapper that refuses to
 * grow main database files while it lives.
 */
#include "testkit.h"
#include "twoweek.h"

#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "pinyin.h"
#include "schema.h"
#include "settings.h"
#include "twoweek.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>

FakeUi::FakeUi() {
    ui::setPrompter(this);
    ui::setFileDialogs(this);
    ui::setLauncher(this);
    ui::setTerminator(this);
    ui::setWaitIndicator(this);
    ui::setPrinting(this);
}

FakeUi::~FakeUi() {
    // Each hook is set back to null, not to whatever was installed before this FakeUi.
    ui::setPrinting(nullptr);
    ui::setPrompter(nullptr);
    ui::setFileDialogs(nullptr);
    ui::setLauncher(nullptr);
    ui::setTerminator(nullptr);
    ui::setWaitIndicator(nullptr);
}

// Answers are appended at the back and show takes them from the front, one per message that offers
// a choice.
void FakeUi::answer(std::initializer_list<ui::Answer> a) { answers_.insert(answers_.end(), a); }
void FakeUi::answerFiles(std::initializer_list<QString> paths) { files_.insert(files_.end(), paths); }

// Only messages recorded in shown appear here; OpenFileOrFolder messages go to saved instead.
QStringList FakeUi::texts() const {
    QStringList t;
    for (const auto& m : shown) t << m.text;
    return t;
}

void FakeUi::answerSaved(std::initializer_list<ui::Answer> a) { savedAnswers_.insert(savedAnswers_.end(), a); }

void FakeUi::answerPrint(std::initializer_list<ui::PrintResult> r) {
    printAnswers_.insert(printAnswers_.end(), r);
}

// Every job is recorded; queued results are used in order, and once the queue is empty each job
// counts as Printed. A Failed result writes printFailure through error, so callers expecting
// failure must pass a non-null pointer.
ui::PrintResult FakeUi::print(const ui::PrintJob& job, QString* error) {
    waitForPerson(QStringLiteral("print dialog"));
    printJobs << job;
    ui::PrintResult r = ui::PrintResult::Printed;
    if (!printAnswers_.empty()) {
        r = printAnswers_.front();
        printAnswers_.pop_front();
    }
    if (r == ui::PrintResult::Failed) *error = printFailure;
    return r;
}

// whileShown, printFailure and waiting are not reset, so a begin already in progress still
// balances with its end.
void FakeUi::clear() {
    printJobs.clear();
    printAnswers_.clear();
    shown.clear();
    saved.clear();
    savedAnswers_.clear();
    answers_.clear();
    files_.clear();
    secrets_.clear();
    unanswered = 0;
    ended = false;
    endCode = -1;
    opened.clear();
    dialogCaptions.clear();
    waits = 0;
}

void FakeUi::answerSecrets(std::initializer_list<QString> secrets) { secrets_.insert(secrets_.end(), secrets); }

// The message is recorded before the queue is checked; with no queued secret the result is
// nullopt.
std::optional<QString> FakeUi::askSecret(const ui::Message& m) {
    waitForPerson(m.text);
    shown << m;
    if (secrets_.empty()) return std::nullopt;
    const QString s = secrets_.front();
    secrets_.pop_front();
    return s;
}

// Called first by every fake that stands for a dialog (show, askSecret, print and the file
// dialogs).
void FakeUi::waitForPerson(const QString& what) {
    if (db::inTransaction())
        qFatal("a person is asked inside a transaction (its locks would wait for them): %s", qPrintable(what));
}

// Three cases: OpenFileOrFolder messages use their own queue and default to OpenFile; Ok-only
// messages never consume an answer; any other message with an empty queue counts in unanswered and
// gets No for YesNo, otherwise Cancel. Example: answer({Yes}) followed by two YesNo messages gives
// Yes, then No with unanswered at 1.
ui::Answer FakeUi::show(const ui::Message& m) {
    waitForPerson(m.text);
    // whileShown runs before the message is appended, so it sees shown without it.
    if (whileShown) whileShown(m);
    if (m.buttons == ui::Buttons::OpenFileOrFolder) {
        saved << m;
        if (savedAnswers_.empty()) return ui::Answer::OpenFile;
        const ui::Answer a = savedAnswers_.front();
        savedAnswers_.pop_front();
        return a;
    }
    shown << m;
    if (m.buttons == ui::Buttons::Ok) return ui::Answer::Ok;
    if (answers_.empty()) {
        ++unanswered;
        return m.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Cancel;
    }
    const ui::Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

// The open, save and folder dialogs share one queue of paths and one list of captions; an empty
// queue gives an empty path.
QString FakeUi::openFile(const QString& caption, const QString&, const QString&) {
    waitForPerson(caption);
    dialogCaptions << caption;
    if (files_.empty()) return {};
    const QString f = files_.front();
    files_.pop_front();
    return f;
}

QString FakeUi::saveFile(const QString& caption, const QString& dir, const QString& filter) {
    return openFile(caption, dir, filter);
}

QString FakeUi::existingDirectory(const QString& caption, const QString& dir) { return openFile(caption, dir, {}); }

// Only records the path and reports success.
bool FakeUi::openFile(const QString& path) {
    opened << path;
    return true;
}

void FakeUi::endProgram(int code) {
    ended = true;
    endCode = code;
}

// waits counts every begin ever made; waiting is the current depth and returns to its earlier
// value after the matching end.
void FakeUi::begin() {
    ++waits;
    ++waiting;
}

void FakeUi::end() { --waiting; }

std::optional<db::Server> testServer() {
    // Computed once per process; later calls return the same result. With the variable unset the
    // tests use SQLite, and a URL that does not parse aborts the run.
    static const std::optional<db::Server> server = []() -> std::optional<db::Server> {
        const QString url = qEnvironmentVariable("PAIKE_TEST_SERVER");
        if (url.isEmpty()) return std::nullopt;
        QString why;
        std::optional<db::Server> s = db::parseServer(url, &why);
        if (!s) qFatal("PAIKE_TEST_SERVER: %s", qPrintable(why));
        // Each test process has a database of its own (ctest runs two at once).
        const QString own = QStringLiteral("paike_t%1").arg(QCoreApplication::applicationPid());
        {
            // The block makes sure the admin handle is gone before removeDatabase, which Qt
            // expects of a connection it removes.
            QSqlDatabase admin = *db::addServerConnection(QStringLiteral("paike-test-admin"), *s, nullptr);
            if (!admin.open()) qFatal("test server: %s", qPrintable(admin.lastError().text()));
            QSqlQuery q(admin);
            // Dropping first means a database left behind by an earlier process with the same pid
            // starts empty.
            if (!q.exec(QStringLiteral("drop database if exists %1").arg(own)) ||
                !q.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(own)))
                qFatal("test server: %s", qPrintable(q.lastError().text()));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("paike-test-admin"));
        // Only the name changes, so tests reach this process's own database with the same
        // credentials.
        s->name = own;
        return s;
    }();
    return server;
}

TempSchool::TempSchool(int jnall) {
    app::setProgramDir(dir_.path());
    // The computer's defaults (/etc/paike) never reach a test.
    settings::useSystemFile(dir_.filePath(QStringLiteral("etc-paike.ini")));
    QString why;
    if (const std::optional<db::Server> server = testServer()) {
        if (!settings::setDatabaseServer(server, &why)) qFatal("cannot write settings: %s", qPrintable(why));
        if (!db::openServer(*server, &why)) qFatal("cannot open the server: %s", qPrintable(why));
        // The database lives for the whole process, so each TempSchool drops and recreates the
        // schema to start from an empty school.
        db::exec(QStringLiteral("drop schema if exists public cascade"));
        db::exec(QStringLiteral("create schema public"));
        if (!schema::createOnServer(&why)) qFatal("cannot create the school on the server: %s", qPrintable(why));
    } else {
        if (!schema::createDatabase(app::databasePath(), &why)) qFatal("cannot create database: %s", qPrintable(why));
        if (!db::open(app::databasePath(), &why)) qFatal("cannot open database: %s", qPrintable(why));
    }
    // The row is chosen by jnall clamped to 6..9. Example: jnall 7 picks {2,4,3}, writing lb=2,
    // jnam=4, jnpm=3; jnall 12 is clamped to 9 and gets {4,5,4} while jnall itself is stored as
    // 12.
    static const int split[][3] = {{1, 4, 2}, {2, 4, 3}, {3, 5, 3}, {4, 5, 4}};
    const auto& s = split[qBound(6, jnall, 9) - 6];
    db::exec(QStringLiteral("update tb_set_sys_jieshu set lb=?, jnall=?, jnam=?, jnpm=?"), {s[0], jnall, s[1], s[2]});
    // Globals are replaced wholesale so nothing set by an earlier school or test carries over.
    app::g() = app::Globals{};
    app::g().gJnall = QString::number(jnall);
    app::g().gLogin = QStringLiteral("admin");
    app::g().gQx = app::kRoleAdmin;
    app::g().gDwmc = QStringLiteral("单位信息未知");
    // Finished files stay in the throw-away folder, never in the user's documents.
    settings::write(QStringLiteral("output/folder"), outputDir());
}

// Only the connection closes; files under the temporary folder and a server database are not
// touched here.
TempSchool::~TempSchool() { db::close(); }

void TempSchool::grade(int nj, const QString& njmc, int bjn, QVariant wk1, QVariant wk2, QVariant lk1, QVariant lk2) {
    db::insert(QStringLiteral("tbnianji"), {{"nj", nj}, {"njmc", njmc}, {"bjn", bjn}, {"wkbj1", wk1},
                                            {"wkbj2", wk2}, {"lkbj1", lk1}, {"lkbj2", lk2}});
}

void TempSchool::subject(const QString& xk, int px) { db::insert(QStringLiteral("tbxueke"), {{"xk", xk}, {"px", px}}); }

void TempSchool::teacher(const QString& xm, const QString& xk) {
    db::insert(QStringLiteral("tbjsmd"), {{"xm", xm}, {"xk", xk}, {"py", get_pinyin_initials(xm)}});
}

QString TempSchool::gradeName(int nj) const {
    return db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {nj}).toString();
}

void TempSchool::assign(int nj, int bj, const QString& xk, const QString& xm) {
    // The subject must already exist so its px is copied into the assignment.
    const QVariant px = db::value(QStringLiteral("select px from tbxueke where xk=?"), {xk});
    db::insert(QStringLiteral("tbbjjs"), {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", xk},
                                          {"xkpx", px}, {"xm", xm}, {"py", get_pinyin_initials(xm)}});
}

void TempSchool::quota(int nj, int bj, const QString& xk, int ks) {
    const QVariant px = db::value(QStringLiteral("select px from tbxueke where xk=?"), {xk});
    db::insert(QStringLiteral("tbbjxkkeshi"),
               {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xk", xk}, {"ks", ks}, {"xkpx", px}});
}

void TempSchool::subjects(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) subject(names[i], i + 1);
}

// An odd count stores the whole lessons and marks the row as carrying a half. Example: 5 halves
// give ks=2 with the half flag; the row is found by max(ID), i.e. taken to be the one just
// inserted.
void TempSchool::halfQuota(int nj, int bj, const QString& xk, int halves) {
    quota(nj, bj, xk, halves / 2);
    if (halves % 2)
        twoweek::setHalf(db::value(QStringLiteral("select max(ID) from tbbjxkkeshi")).toLongLong(), true);
}

qint64 TempSchool::lesson(int nj, int bj, const QString& xm, const QString& xk, int jc, int parity) {
    const qint64 id = db::insert(QStringLiteral("tbkebiao"),
                                 {{"nj", nj}, {"njmc", gradeName(nj)}, {"bj", bj}, {"xm", xm}, {"xk", xk}, {"jc", jc}});
    // Parity 0 leaves the lesson in every week; any other value ties it to that week.
    if (parity != 0) twoweek::setLessonWeek(id, parity);
    return id;
}

void TempSchool::fixed(int jc, const QString& mc) { db::insert(QStringLiteral("tb_gudingPk"), {{"jc", jc}, {"mc", mc}}); }

void TempSchool::subjectBlocked(const QString& xk, int jc) {
    db::insert(QStringLiteral("tb_set_xk_hd"), {{"xk", xk}, {"jc", jc}});
}

void TempSchool::teacherBlocked(const QString& xm, int jc) {
    // The teacher's subject is read from tbjsmd, so teacher() must have been called first.
    const QString xk = db::value(QStringLiteral("select xk from tbjsmd where xm=?"), {xm}).toString();
    db::insert(QStringLiteral("tb_set_js_hd"), {{"xm", xm}, {"xk", xk}, {"py", get_pinyin_initials(xm)}, {"jc", jc}});
}

namespace {
// Copies folders recursively; QFile::copy does not overwrite, so a file already at the target is
// kept.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& f : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(f.fileName());
        if (f.isDir()) copyTree(f.filePath(), target);
        else QFile::copy(f.filePath(), target);
    }
}
}  // namespace

// Template folders next to the test binary are copied into the school's folder; a folder that is
// not there is skipped.
void TempSchool::shipTemplates() {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("xlt"), QStringLiteral("录入模板")})
        if (bin.exists(folder)) copyTree(bin.filePath(folder), QDir(dir()).filePath(folder));
}

QString TempSchool::outputDir() const { return QDir(dir_.path()).filePath(QStringLiteral("out")); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int countRows(const QString& sql, const QVariantList& args) { return db::count(sql, args); }

// Each row becomes its cells joined by '|', with null written as NULL; a row (1, null, a) reads
// "1|NULL|a".
QStringList query(const QString& sql, const QVariantList& args) {
    QStringList out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void failOff(const QString& table) {
    // The trigger name fail_<table> matches the one failOn creates; the server's syntax also names
    // the table.
    db::exec(db::onServer() ? QStringLiteral("drop trigger fail_%1 on %1").arg(table)
                            : QStringLiteral("drop trigger fail_%1").arg(table));
}

void setSchemaVersion(int v) {
    QSqlError e;
    if (!dialect::setVersion(db::connection(), v, &e)) qFatal("cannot set the version: %s", qPrintable(e.text()));
}

// event is the statement kind the trigger fires before; every row of it fails with "disk full", on
// the server with that state's code.
void failOn(const QString& table, const QString& event) {
    if (db::onServer()) {
        // The server's own state for a full disk (53100).
        db::exec(QStringLiteral("create or replace function fail_disk() returns trigger language plpgsql as "
                                "$f$ begin raise exception 'disk full' using errcode = '53100'; end $f$"));
        db::exec(QStringLiteral("create trigger fail_%1 before %2 on %1 for each row execute function fail_disk()")
                     .arg(table, event));
        return;
    }
    db::exec(QStringLiteral("create trigger fail_%1 before %2 on %1 begin select raise(abort, 'disk full'); end")
                 .arg(table, event));
}

namespace {

// A file system wrapper around the engine's own: it passes everything
// through, except that while gFull is set a write that would make a main
// database file longer fails as on a full disk.
std::atomic<bool> gFull{false};
// gOwn is the default file system found the first time a DiskFull is built, and gShim is a copy of
// it with xOpen replaced.
sqlite3_vfs* gOwn = nullptr;
sqlite3_vfs gShim;

// base must come first so SQLite's sqlite3_file pointer can be cast to ShimFile; the real file's
// storage follows it in the same block, which szOsFile makes room for.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool database;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), b, n, at); }
// Only writes that extend a main database file fail; journals, WAL files and rewrites inside the
// current size pass. Example: at size 4096, writing 4096 bytes at 4096 reaches 8192 and returns
// SQLITE_FULL, while rewriting the page at 0 goes through.
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    if (gFull && reinterpret_cast<ShimFile*>(f)->database) {
        sqlite3_int64 size = 0;
        if (real(f)->pMethods->xFileSize(real(f), &size) == SQLITE_OK && at + n > size) return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), b, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int shimSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int shimLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int shimReserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int shimControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimTraits(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), i, n, w, p);
}
int shimShmLock(sqlite3_file* f, int at, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), at, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), at, n, p);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// Version 3 tells SQLite that every entry, up to the memory-map fetch methods, is present.
const sqlite3_io_methods kShimMethods = {3,           shimClose,   shimRead,       shimWrite,      shimTruncate,
                                         shimSync,    shimSize,    shimLock,       shimUnlock,     shimReserved,
                                         shimControl, shimSector,  shimTraits,     shimShmMap,     shimShmLock,
                                         shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // The real file sits just past the ShimFile, in the space gShim.szOsFile added.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = gOwn->xOpen(gOwn, name, shim->real, flags, outFlags);
    // The engine's own methods are all of version 3; without them the file did not open.
    shim->base.pMethods = rc == SQLITE_OK && shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

}  // namespace

// The wrapper is registered once per process and made the default, so connections opened after
// that go through it; an already open database is reopened so it uses the wrapper too, with gFull
// set first.
DiskFull::DiskFull() {
    if (!gOwn) {
        gOwn = sqlite3_vfs_find(nullptr);
        gShim = *gOwn;
        gShim.zName = "paike_diskfull";
        gShim.szOsFile = int(sizeof(ShimFile)) + gOwn->szOsFile;
        gShim.xOpen = shimOpen;
        sqlite3_vfs_register(&gShim, 1);
    }
    gFull = true;
    QString why;
    if (db::isOpen() && !db::open(app::databasePath(), &why)) qFatal("cannot reopen the database: %s", qPrintable(why));
}

// Only clears the flag; the wrapper stays the default and from then on passes everything through.
DiskFull::~DiskFull() { gFull = false; }
