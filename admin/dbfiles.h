#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The database file as a whole: backups in the folder backup_数据库备份,
// restoring one over the live database, and compacting the live database
// (their scratch files: scratch.h).
// The live file is only ever replaced whole, by renaming a checked copy that
// lies beside it over it, so it is either the old or the new database.
namespace dbfiles {

// The date as backup names carry it: 2013-3-9.
QString dateText(const QDate& date);
// Whether a label typed for a backup can be part of its file name: no path
// separators, no "..", no control characters, none of the characters other
// systems refuse in file names (: * ? " < > |), and a name that stays
// within what a file system takes.
bool labelAllowed(const QString& label);
// backup folder / "排课_" + date + ("_" + label when one is given) + ".bak".
QString backupPath(const QString& label, const QDate& date);

struct Backup {
    QString name;  // file name
    QString path;  // full path
};
// Every file in the backup folder, by name. The folder is made when it is
// missing.
QList<Backup> backups();

// Writes a consistent copy of the live database to target, even while the
// program holds it open: written under a hidden temporary name in the same
// folder (scratch::partOf), flushed, and renamed to target; only its owner
// may read it. False with the reason when that fails (the target existing,
// no permission, a full disk, the database locked by another program);
// nothing is left under the target's name then.
bool backup(const QString& target, QString* why);

// Why a file cannot serve as this program's database: not a database, cut
// short, damaged (the engine's integrity check), made by a newer program,
// tables or columns missing, schema objects of another program, no
// "超级管理员", no periods-per-day setting (schema::verify). Empty when it
// can. Opens it read-only.
QString checkDatabase(const QString& path);
// Why the database open on conn has no usable periods-per-day setting; empty
// when it has one.
QString checkPeriods(QSqlDatabase conn);

enum class Outcome {
    Done,     // the live database was replaced
    Invalid,  // the chosen file is not a usable database; nothing changed
    Failed,   // the file could not be read, or the replacement failed; the live database is as it was
};

// Copies source to the restore scratch file (only its owner may read it),
// checks it there, brings an older database of ours up to date in the copy,
// and replaces the live file with it while holding the live database locked
// against other programs (one that holds it is waited for as any write
// waits, then the restore fails). The shared connection is closed for the
// replacement and opened again on the live file (checked and brought up to
// date as at start-up, periods per day read into gJnall) in every outcome;
// why tells what failed. The scratch file is gone afterwards.
// On a server the backup goes into a new database instead and the program
// switches to it (serverdump::restore).
Outcome restore(const QString& source, QString* why);

// Compacts the live database: a leftover compaction scratch file is removed,
// the live database locked against other programs (as for a restore), a
// compacted copy written to the scratch file and checked, and the live file
// replaced by it before the lock goes. Sizes in bytes before and after.
// False with the reason when any step fails; the live file is then
// untouched.
bool compact(qint64* before, qint64* after, QString* why);

// Opens the shared connection on the live database again, checked and
// brought up to date as at start-up; false with the reason when it cannot.
bool reopen(QString* why);

// Replaces target by source, which lies in the same folder: source is
// flushed to disk, renamed over target, and the folder flushed.
bool replace(const QString& source, const QString& target, QString* why);

// For tests: the next replace() fails with this reason, touching nothing.
void failNextReplace(const QString& why);

}  // namespace dbfiles
