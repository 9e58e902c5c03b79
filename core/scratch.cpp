/*
 * Builds the paths of the scratch files the program writes in the data folder and beside backups,
 * and deletes what an interrupted run left of them. Each path is derived again on every call from
 * app::dataDir() or app::workDir(). removeLeftovers clears them all through removeWithJournals and
 * removeBackupParts.
 */
#include "scratch.h"

#include "appcontext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scratch {

namespace {
// Suffixes added to a name. Both removal loops go through every entry, so one base name covers the
// file and each journal the engine keeps beside it.
const char* const kJournals[] = {"", "-journal", "-wal", "-shm"};
}

QString backupFolder() { return QDir(app::workDir()).filePath(QStringLiteral("backup_数据库备份")); }

QString restoreCopy() { return QDir(app::dataDir()).filePath(QStringLiteral("check_db_temp.db")); }

QString compactCopy() { return QDir(app::dataDir()).filePath(QStringLiteral("temp.db")); }

QString passwordFileTemplate() { return QDir(app::dataDir()).filePath(QStringLiteral(".pgpass-XXXXXX")); }

QString partOf(const QString& target) {
    const QFileInfo info(target);
    // The leading dot hides the part on Unix. For "a/b.db" this gives "a/.b.db.part".
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

void removeWithJournals(const QString& path) {
    for (const char* suffix : kJournals) QFile::remove(path + QLatin1String(suffix));
}

void removeBackupParts(const QString& dir, int idleSeconds) {
    const QDir backups(dir);
    QStringList parts;
    // One pattern per suffix, so a part's journals go with it. QDir::Hidden is needed because
    // every part name begins with a dot.
    for (const char* suffix : kJournals) parts << QStringLiteral(".*.part") + QLatin1String(suffix);
    // Compared in UTC so a change of local time cannot make a backup in progress look idle.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-idleSeconds);
    for (const QFileInfo& f : backups.entryInfoList(parts, QDir::Files | QDir::Hidden | QDir::System))
        if (idleSeconds <= 0 || f.lastModified().toUTC() < before) QFile::remove(f.filePath());
}

void removeLeftovers() {
    removeWithJournals(restoreCopy());
    removeWithJournals(compactCopy());
    removeBackupParts(backupFolder());
    const QDir data(app::dataDir());
    // The pattern matches the names that passwordFileTemplate's QTemporaryFile fills in.
    for (const QString& name : data.entryList({QStringLiteral(".pgpass-*")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(data.filePath(name));
}

}  // namespace scratch
