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

// Holds an advisory lock on a folder for as long as the object lives. The
// operating system drops the lock when the process ends in any way, so a
// crashed or killed run never leaves it held.
using Lock = platform::FolderLock;

}  // namespace folders
