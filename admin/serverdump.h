#pragma once
#include "db.h"
#include "dbfiles.h"

#include <QDateTime>
#include <QString>

// Backup and restore of a school on a PostgreSQL server, by the server's own
// programs (pg_dump, pg_restore). A restore never touches the live database:
// the backup goes into a new database beside it, which is checked before the
// program switches to it; the former one is kept, marked as replaced
// (handover.h), as the way back.
namespace serverdump {

// The server's dump of the school (pg_dump, custom format) into part, a new
// file private to its owner. The password, when one was given, goes to
// pg_dump in a password file of its own (PGPASSFILE, readable by its owner
// only, removed after). False with the reason.
bool dump(const db::Server& server, const QString& part, QString* why);

// The name of the database a restore at that moment makes beside live: the
// live name in lower case (other characters than a-z, 0-9 and _ made _,
// the stamp of an earlier restore taken off) + "_r" + yyyyMMdd_HHmmss,
// within the server's 63 bytes.
QString freshName(const QString& live, const QDateTime& at);

// Restores source, a dump of ours, into a new database on the shared
// connection's server (freshName; the account needs the right to create
// databases), checks it on a connection of its own (a school of this
// program, not of a newer one, with a 超级管理员 and periods per day),
// switches the shared connection there and brings an older school up to
// date, names it in the settings, and marks the former database as
// replaced, telling the programs on it. Invalid when the file is no dump of
// a school; Failed otherwise. On any failure the new database is dropped,
// the settings and the shared connection are as before, and why says what
// failed. On success *kept names the former database.
dbfiles::Outcome restore(const QString& source, QString* why, QString* kept = nullptr);

}  // namespace serverdump
