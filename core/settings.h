#pragma once
#include "db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Optional program settings in data/paike.ini beside the database. Every
// value has a built-in default, so the file need not exist; a value that is
// not acceptable is replaced by the default (see problems()).
//
// A school sets defaults for every user of a computer in the same form in
// systemFilePath() (/etc/paike/paike.ini): a key the user's own file does not
// set is read from there (the server, the output folder, the administrator's
// first password). A [database] section in the user's file replaces the
// computer's as a whole. The program never writes the computer's file.
namespace settings {

// Password of the administrator account of a new database; the login window
// offers it while the administrator still has it. security/default_password:
// five lower-case letters, else the built-in "paike".
QString defaultPassword();
inline const QString kDefaultLogin = QStringLiteral("admin");
inline const QString kBuiltInPassword = QStringLiteral("paike");

// Folder that finished spreadsheets and documents are written to:
// output/folder of the settings file, else defaultOutputFolder(). It is
// created when first needed.
QString outputFolder();
// For this run only (the command line's --out): finished files go to dir,
// whatever the settings say. An empty dir ends it.
void useOutputFolder(const QString& dir);
// The computer's output/folder, else 排课导出 in the user's documents folder
// (the home folder when there is none).
QString defaultOutputFolder();
// Stores the folder as output/folder (the default or an empty text removes
// the setting). False with a reason when the settings file cannot be written.
bool setOutputFolder(const QString& dir, QString* error = nullptr);

// The web site the about box opens: about/site of the settings file when it
// is an http or https address, else the help's front page beside the
// program (help/index.html).
QString aboutSite();

// Where the database is. [database] driver=postgresql with host, port, name
// and user: a server (the password comes from ~/.pgpass or is asked at
// start; it is never stored here); no [database] or driver=sqlite: the file
// data/pkmaindata.db. The command line's --server names one for this run
// instead. roles=<mark> instead of user: each program user logs in to the
// server with a role of their own, named by the login window (the school's
// mark: 1 to 20 ASCII letters, digits, "_" and "-"; admin/serverroles.h).
// A [database] section that cannot be used gives *problem and no
// server: the caller must not fall back to the file then.
std::optional<db::Server> databaseServer(QString* problem = nullptr);
// --server: this run uses that server whatever the settings say (nullopt ends it).
void useServer(const std::optional<db::Server>& server);
// Stores the server in [database] (nullopt: the file again). False with the
// reason when the settings file cannot be written.
bool setDatabaseServer(const std::optional<db::Server>& server, QString* error = nullptr);

// Names another database on the same server from now on (after a restore
// into a new database): for this run when --server named the server, else
// in [database]. False with the reason when the settings file cannot be
// written.
bool switchDatabase(const db::Server& server, QString* error = nullptr);

// One line for each value of the settings file that was not accepted, saying
// what is used instead. Empty when all is well (or there is no file).
QStringList problems();

// The settings file's path.
QString filePath();
// The computer's defaults: /etc/paike/paike.ini (on Windows
// %ProgramData%\\paike\\paike.ini). It need not exist.
QString systemFilePath();
// Tests: reads the computer's defaults from path instead (empty: the usual place).
void useSystemFile(const QString& path);

// Writes one value to the settings file (an invalid value removes the key).
// A file it creates only its owner may read (the folder holds staff data);
// an existing one keeps its permissions. False when the file cannot be
// written.
bool write(const QString& key, const QVariant& value);

}  // namespace settings
