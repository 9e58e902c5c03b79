#include "dbfiles.h"

#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "filewrite.h"
#include "folders.h"
#include "platform.h"
#include "schema.h"
#include "scratch.h"
#include "serverdump.h"
#include "sideconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace dbfiles {

namespace {

QString gFailReplace;  // set by failNextReplace()

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

bool syncFile(const QString& path, QString* why) {
    if (const int errnum = platform::syncFile(path)) {
        if (why) *why = QStringLiteral("无法写入文件 %1（%2）").arg(native(path), files::reason(errnum));
        return false;
    }
    return true;
}

// Why writing a copy of the database to target failed, from the engine's error.
QString copyFailure(const QSqlError& e, const QString& target) {
    if (db::codeOf(e) == db::Full)
        return QStringLiteral("磁盘空间不足，无法写入文件 %1。（%2）").arg(native(target), e.databaseText());
    return SideConnection::engine(e);
}

// Writes a compacted, consistent copy of the database open on conn to
// target, a new file that only its owner may read.
bool vacuumInto(QSqlDatabase conn, const QString& target, QString* why) {
    if (!folders::createPrivate(target, why)) return false;
    QSqlQuery q(conn);
    if (!q.prepare(QStringLiteral("vacuum into ?"))) {
        *why = SideConnection::engine(q.lastError());
        return false;
    }
    q.addBindValue(target);
    if (!q.exec()) {
        *why = copyFailure(q.lastError(), target);
        return false;
    }
    return syncFile(target, why);
}

// The live database locked against every other program while this lives:
// no other connection reads or writes it. Taken before the live file is
// replaced, so that no other program's transaction is cut off and no
// change of its is lost. When another program holds the database longer
// than a statement waits, ok() is false and why() says so as any other
// busy write does.
class LiveLock {
public:
    LiveLock() {
        const QString live = app::databasePath();
        if (!QFileInfo::exists(live)) {  // opening would make an empty one
            why_ = QStringLiteral("找不到数据库文件：%1").arg(native(live));
            return;
        }
        side_.emplace(live, false);
        if (!side_->ok()) {
            why_ = side_->why();
            return;
        }
        QSqlQuery q(side_->conn());
        // In exclusive locking mode the lock taken stays after the commit.
        if (!q.exec(QStringLiteral("pragma locking_mode = exclusive")) ||
            !q.exec(QStringLiteral("begin exclusive")) || !q.exec(QStringLiteral("commit")))
            why_ = SideConnection::engine(q.lastError());
    }
    bool ok() const { return why_.isEmpty(); }
    QString why() const { return why_; }
    QSqlDatabase conn() const { return side_->conn(); }

private:
    std::optional<SideConnection> side_;
    QString why_;
};

// Puts source in the place of the live file held by lock: by a rename where
// an open file can be renamed over, else by writing its contents into the
// live file through the lock's connection (one transaction of the engine).
bool replaceLive(const LiveLock& lock, const QString& source, QString* why) {
    if (platform::canReplaceOpenFiles() || !gFailReplace.isEmpty()) return replace(source, app::databasePath(), why);
    if (dialect::copyDatabaseInto(lock.conn(), source, why)) return true;
    *why = QStringLiteral("无法替换数据库文件 %1（%2）").arg(native(app::databasePath()), *why);
    return false;
}

// A new file takes the live file's permissions for its owner and none for
// anybody else: a read-only backup does not make the live database
// read-only, and staff data and password hashes stay the owner's.
void takePermissions(const QString& path) {
    const QFileInfo live(app::databasePath());
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(path, live.exists() ? live.permissions() & owner : owner);
}

// Copies source to target, a new file that only its owner may read.
bool copyPrivately(const QString& source, const QString& target, QString* why) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取文件 %1（%2）").arg(native(source), in.errorString());
        return false;
    }
    if (!folders::createPrivate(target, why)) return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = QStringLiteral("无法写入文件 %1（%2）").arg(native(target), out.errorString());
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            *why = out.error() == QFileDevice::ResourceError
                       ? QStringLiteral("磁盘空间不足，无法写入文件 %1。").arg(native(target))
                       : QStringLiteral("无法写入文件 %1（%2）").arg(native(target), out.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *why = QStringLiteral("无法读取文件 %1（%2）").arg(native(source), in.errorString());
        return false;
    }
    return true;
}

// After the live file was replaced, a journal of the old file must not be
// played back into the new one.
void dropOldJournal() {
    const QString live = app::databasePath();
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(live + QLatin1String(suffix));
}

}  // namespace

QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-M-d")); }

bool labelAllowed(const QString& label) {
    if (label.contains(QStringLiteral(".."))) return false;
    for (QChar c : label) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return false;
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
    }
    // File systems take names of up to 255 bytes.
    return QFileInfo(backupPath(label, QDate::currentDate())).fileName().toUtf8().size() <= 255;
}

QString backupPath(const QString& label, const QDate& date) {
    QString name = QStringLiteral("排课_") + dateText(date);
    if (!label.isEmpty()) name += QLatin1Char('_') + label;
    return QDir(scratch::backupFolder()).filePath(name + QStringLiteral(".bak"));
}

QList<Backup> backups() {
    QDir dir(scratch::backupFolder());
    if (!dir.exists()) folders::makePrivate(dir.path());
    QList<Backup> out;
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) out << Backup{f.fileName(), f.absoluteFilePath()};
    return out;
}

bool backup(const QString& target, QString* why) {
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!folders::makePrivate(folder)) {
        *why = QStringLiteral("无法创建文件夹 %1（没有写入权限）").arg(native(folder));
        return false;
    }
    if (!folders::canWriteIn(folder)) {
        *why = QStringLiteral("没有在文件夹 %1 中写入文件的权限。").arg(native(folder));
        return false;
    }
    if (info.exists()) {
        *why = QStringLiteral("文件已存在：%1").arg(native(target));
        return false;
    }
    const QString live = app::databasePath();
    const std::optional<db::Server> server = db::server();
    if (!server && !QFileInfo::exists(live)) {
        *why = QStringLiteral("找不到数据库文件：%1").arg(native(live));
        return false;
    }
    // Written under a hidden name first, so an interrupted backup never
    // shows up as one.
    const QString part = scratch::partOf(target);
    scratch::removeWithJournals(part);
    bool ok = false;
    if (server) {
        ok = serverdump::dump(*server, part, why);
    } else {
        SideConnection side(live, true);
        if (!side.ok()) *why = side.why();
        else ok = vacuumInto(side.conn(), part, why);
    }
    if (ok) {
        if (const int errnum = platform::renameNoReplace(part, target)) {
            *why = QStringLiteral("无法写入文件 %1（%2）").arg(native(target), files::reason(errnum));
            ok = false;
        }
    }
    if (!ok) {
        scratch::removeWithJournals(part);
        return false;
    }
    folders::sync(folder);
    return true;
}

QString checkDatabase(const QString& path) {
    QString why = schema::checkFile(path);
    if (!why.isEmpty()) return why;
    SideConnection side(path, true);
    if (!side.ok()) return side.why();
    QSqlQuery q(side.conn());
    if (!q.exec(QStringLiteral("pragma integrity_check"))) return SideConnection::engine(q.lastError());
    QStringList problems;
    while (q.next()) problems << q.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("数据库文件已损坏（%1）").arg(problems.mid(0, 3).join(QStringLiteral("；")));
    why = schema::verify(side.conn());
    if (!why.isEmpty()) return why;
    return checkPeriods(side.conn());
}

QString checkPeriods(QSqlDatabase conn) {
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("select jnall from tb_set_sys_jieshu")) || !q.next() || q.value(0).toInt() < 6 ||
        q.value(0).toInt() > 9)
        return QStringLiteral("数据库中没有每天排课节数的设置。");
    return {};
}

bool reopen(QString* why) {
    const QString live = app::databasePath();
    QString reason = schema::checkFile(live);
    const bool writable = folders::canWriteIn(app::dataDir());
    if (reason.isEmpty() && db::open(live, &reason, !writable)) {
        reason = schema::verify(db::connection());
        if (reason.isEmpty()) {
            try {
                if (writable && !db::isReadOnly()) schema::upgrade();
                if (const int periods = schema::periodsPerDay()) app::g().gJnall = QString::number(periods);
            } catch (const db::Error& e) {
                reason = e.message;
            }
        }
    }
    if (why) *why = reason;
    return reason.isEmpty();
}

Outcome restore(const QString& source, QString* why) {
    if (db::onServer()) return serverdump::restore(source, why);
    const QString scratchCopy = scratch::restoreCopy();
    scratch::removeWithJournals(scratchCopy);
    if (!QFileInfo(source).isFile()) {
        *why = QStringLiteral("找不到文件 %1").arg(native(source));
        return Outcome::Failed;
    }
    if (!copyPrivately(source, scratchCopy, why)) {
        scratch::removeWithJournals(scratchCopy);
        return Outcome::Failed;
    }
    takePermissions(scratchCopy);
    *why = checkDatabase(scratchCopy);
    if (!why->isEmpty()) {
        scratch::removeWithJournals(scratchCopy);
        return Outcome::Invalid;
    }

    // From here on the shared connection is closed; it is opened again on the
    // live file whatever happens.
    db::close();
    Outcome outcome = Outcome::Done;
    QString reason;
    // A backup of an older database of ours is brought up to date in the copy.
    if (!db::open(scratchCopy, &reason)) {
        outcome = Outcome::Failed;
    } else {
        try {
            schema::upgrade();
        } catch (const db::Error& e) {
            reason = e.message;
            outcome = Outcome::Failed;
        }
        db::close();
    }
    if (outcome == Outcome::Done) {
        const LiveLock lock;
        if (!lock.ok()) reason = lock.why();
        else if (replaceLive(lock, scratchCopy, &reason)) dropOldJournal();
        if (!reason.isEmpty()) outcome = Outcome::Failed;
    }
    scratch::removeWithJournals(scratchCopy);
    QString reopened;
    if (!reopen(&reopened) && reason.isEmpty()) reason = reopened;
    *why = reason;
    return outcome;
}

bool compact(qint64* before, qint64* after, QString* why) {
    const QString live = app::databasePath(), temp = scratch::compactCopy();
    *before = QFileInfo(live).size();
    scratch::removeWithJournals(temp);
    if (QFileInfo::exists(temp)) {
        *why = QStringLiteral("无法删除上次压缩留下的临时文件 %1").arg(native(temp));
        return false;
    }
    // The live file is locked from before the compacted copy is taken until
    // it has replaced the live file: no change of another program falls
    // between the two.
    db::close();
    bool replaced = false;
    {
        const LiveLock lock;
        if (!lock.ok()) *why = lock.why();
        else if (vacuumInto(lock.conn(), temp, why)) {
            takePermissions(temp);
            *why = checkDatabase(temp);
            if (why->isEmpty()) replaced = replaceLive(lock, temp, why);
            if (replaced) dropOldJournal();
        }
    }
    scratch::removeWithJournals(temp);
    QString reopened;
    if (!reopen(&reopened) && why->isEmpty()) *why = reopened;
    *after = QFileInfo(live).size();
    return replaced;
}

bool replace(const QString& source, const QString& target, QString* why) {
    if (!gFailReplace.isEmpty()) {
        *why = gFailReplace;
        gFailReplace.clear();
        return false;
    }
    if (!syncFile(source, why)) return false;
    if (const int errnum = platform::renameReplacing(source, target)) {
        *why = QStringLiteral("无法替换数据库文件 %1（%2）").arg(native(target), files::reason(errnum));
        return false;
    }
    folders::sync(QFileInfo(target).absolutePath());
    return true;
}

void failNextReplace(const QString& why) { gFailReplace = why; }

}  // namespace dbfiles
