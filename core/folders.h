#pragma once
#include "platform.h"

#include <QString>

// Facts about folders that start-up and the database files depend on.
namespace folders {

// True when a file can really be created in dir (tried, then removed):
// permission bits alone do not tell, e.g. for the superuser or a read-only
// mount.
bool canWriteIn(const QString& dir);

// Flushes a folder's entries to disk, so a rename into it survives a power cut.
void sync(const QString& dir);

// Creates an empty file that only its owner may read and write (the
// database, its backups and the settings hold staff data and password
// hashes). False with the reason when it exists already or cannot be made.
bool createPrivate(const QString& path, QString* why = nullptr);

// Creates a folder, and the folders above it that are missing, so that only
// their owner may enter them (the data folders hold staff data and backups).
// Folders that exist are left as they are. True when dir exists afterwards.
bool makePrivate(const QString& dir);
// Lets only its owner enter a folder of the program's own that exists (one
// made by an older version for everyone to read).
void keepPrivate(const QString& dir);

// Holds an advisory lock on a folder for as long as the object lives. The
// operating system drops the lock when the process ends in any way, so a
// crashed or killed run never leaves it held.
using Lock = platform::FolderLock;

}  // namespace folders
