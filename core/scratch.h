#pragma once
#include <QString>

// Files the program writes beside the database and in the backup folder
// while it works: a run killed meanwhile leaves them behind.
namespace scratch {

// backup_数据库备份 in the work folder (app::workDir()).
QString backupFolder();
// The copy a backup is checked in before a restore, beside the live file.
QString restoreCopy();
// The compacted copy, beside the live file.
QString compactCopy();
// The hidden name a backup is written under until it is complete:
// ".<name>.part" beside target.
QString partOf(const QString& target);

// Where the password for a server program (pg_dump, pg_restore) waits
// while it runs: a QTemporaryFile template in the data folder.
QString passwordFileTemplate();

// Removes a file with the journals the engine keeps beside it.
void removeWithJournals(const QString& path);

// Removes the unfinished backups (partOf) in dir. idleSeconds > 0: only
// those unchanged that long, when another run may be writing there (a
// backup being written changes all the time).
void removeBackupParts(const QString& dir, int idleSeconds = 0);

// Removes what an earlier run left of the files above. Only while this
// program holds its data folder (no other run can be writing them).
void removeLeftovers();

}  // namespace scratch
