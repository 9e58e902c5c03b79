#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// What differs between the two engines the program runs on: the embedded
// SQLite file (the default) and a PostgreSQL server shared by several
// clerks. Statements that both engines accept are written once in the
// subsystems; this layer holds the rest: column types and identity columns,
// the functions both must know (gbk() for the pinyin order of names, the
// nocase comparison), the schema's version, the checks of a database's
// schema objects, the locks that keep concurrent clerks apart, and how an
// engine's errors are told.
namespace dialect {

enum class Engine { SQLite, PostgreSQL };

// The engine behind a connection (by its driver).
Engine of(const QSqlDatabase& conn);
inline bool onServer(const QSqlDatabase& conn) { return of(conn) == Engine::PostgreSQL; }

// A name as the server reads it whatever it holds: in double quotes, a
// double quote in it doubled.
QString quoted(const QString& name);

// Writes the whole of the database file source into the database that conn
// (on the file engine) has open, in one transaction of that connection:
// another reader sees the old contents or the new, never a mixture. False
// with the reason.
bool copyDatabaseInto(QSqlDatabase conn, const QString& source, QString* why);

// Qt's driver name for an engine ("QSQLITE", "QPSQL").
QString driverName(Engine e);

// Column kinds of the schema.
enum class Kind {
    Id,     // the automatic key "ID"
    Text,   // compared without regard to case
    Int,
    BigInt, // 64 bits (milliseconds since 1970)
    Real,
    Date,   // a date or time as the text the program writes
    Now,    // a date and time the database fills when a row is added
};
QString columnType(Engine e, Kind k);

// Prepares a freshly opened connection: on SQLite the GBK collation and the
// functions gbk(text) (sort key of the pinyin order) and the wait for a
// locked file; on the server the session's settings (the lock wait, the
// client encoding) and the notifications of other clerks' changes. False
// with the reason when the connection cannot be used.
bool prepare(QSqlDatabase& conn, QString* why);

// The server's own schema objects of this program, created once with the
// tables (on SQLite there are none): the case-insensitive text type, the
// gbk() function, the nocase collation, the notification of changes after
// every statement that writes one of the program's tables, the record of
// who changed which row, the version table. Idempotent. Empty on success, else why not.
QString installServerObjects(QSqlDatabase conn);
// The statements that make one table on an engine: create table, then on
// the server the trigger that tells other clerks of its changes.
QStringList createTable(Engine e, const QString& name, const QList<std::pair<QString, Kind>>& columns);
// On the server the trigger that writes down each change of a row of the
// table in tb_audit (who, when, which table and row); empty on SQLite and
// for tables whose changes are not recorded.
QString auditTrigger(Engine e, const QString& table);
// After rows were copied into a server table with their IDs: the identity
// continues above the highest.
QString resetIdentity(Engine e, const QString& table);

// The schema's version: pragma user_version on SQLite, a one-row table on
// the server. -1 when it cannot be read.
int version(QSqlDatabase conn);
bool setVersion(QSqlDatabase conn, int v, QSqlError* error = nullptr);

// True when the database has this table of the program.
bool hasTable(QSqlDatabase conn, const QString& table);
// The columns of a table, in order (empty when it does not exist); false
// with the error when the catalogue cannot be read.
bool columns(QSqlDatabase conn, const QString& table, QStringList* out, QSqlError* error = nullptr);
// Every table of the database (the program's and others').
QStringList tables(QSqlDatabase conn);
// The database holds no table at all (a new server database).
bool isEmpty(QSqlDatabase conn);

// Schema objects the program never makes that change what its statements
// do, each as its kind and name (see schema::foreignObjects).
QStringList foreignObjects(QSqlDatabase conn, const QStringList& ownTables,
                           const QHash<QString, QString>& ownDdl);

// The engine's own check of the stored data: empty when sound. The server
// keeps its own data sound; nothing is checked there.
QString integrityProblems(QSqlDatabase conn);

// True when the connection can only read (a read-only file or folder; a
// server account without the right to write, a standby server).
bool readOnly(QSqlDatabase conn);

// The hidden key of a row in tables without an ID, in the order rows were
// added (SQLite's rowid; the server's physical row address, in place of it),
// for the shared connection's engine.
QString rowKey();

// The statement that inserts one row and answers its new ID: the suffix
// after "insert … values (…)"; empty on SQLite (the driver tells the ID).
QString returningId(Engine e);

// ---- clerks working at once (no-ops on the one-user file) -------------------
//
// Inside a transaction the locks below stay its own until it ends, so that
// two clerks' checks and writes of the same lessons come one after the other.
// A lock another clerk holds is waited for (the wait indicator on); after the
// lock wait db::Error(Busy) is thrown. Locks are always taken in one order
// (the whole timetable, grades, slots, teachers), so clerks never wait for
// each other in a circle.

// What a change of single lessons touches: the slots of the week it writes
// (each taken alone), the grades of its classes and the teachers it places
// or moves (shared with other lessons of the grade, alone for the teacher).
// Waits while the automatic completion writes a grade or a teacher named
// here, or the whole school.
void lockLessons(const QList<int>& jcs, const QList<int>& grades, const QStringList& teachers);
inline void lockSlot(int jc, int nj, const QStringList& teachers = {}) { lockLessons({jc}, {nj}, teachers); }
// A write of the automatic completion (or its undo) in a grade (nj > 0) or
// the whole school (nj 0): the grade alone, with the teachers whose lessons
// it writes, or every slot of the week. Clerks working on other grades with
// other teachers go on meanwhile.
void lockScope(int nj, const QStringList& teachers);
inline void lockTimetable() { lockScope(0, {}); }

// ---- errors --------------------------------------------------------------------

// The program's result code of an engine's error (db::Code; 0 when unknown).
int codeOf(Engine e, const QSqlError& err);

}  // namespace dialect
