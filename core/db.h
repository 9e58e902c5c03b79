#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// The program's one database connection. Every value goes in as a bound
// parameter; statements that belong together run inside a Transaction.
namespace db {

// An unexpected database failure. Thrown by the helpers below and caught by
// guard(), which rolls nothing back itself: open Transactions do that as the
// stack unwinds.
class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& sql, int code = 0);
    QString message;  // Chinese explanation, then the engine's own text
    QString sql;
    int code;         // the engine's primary result code (0 when unknown)
};

// The engine's primary result codes that callers tell apart.
enum Code { Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13, CantOpen = 14,
            NotADatabase = 26,
            Disconnected = 1001 };  // the server went away (restarted, the network cut)

// A Chinese explanation of an engine error, followed by the engine's own text
// in brackets for support ("数据库正被其他程序使用…（database is locked）").
QString explain(int code, const QString& engineText);
// The primary result code of a Qt SQL error (0 when it carries none and
// its text is none of the engine's own for the codes above).
int codeOf(const QSqlError& e);

inline const QString kConnection = QStringLiteral("paike");

// A database on a PostgreSQL server: where it is and as whom.
struct Server {
    QString host;      // a name, an address, or a folder holding the server's local socket
    int port = 5432;
    QString name;      // the database
    QString user;
    QString password;  // kept in memory only: asked at start, or none (~/.pgpass)
    // The school's mark when each program user logs in with a server role of
    // their own (admin/serverroles.h): user is then the role of whoever
    // logged in, empty before.
    QString roles;
    bool operator==(const Server& o) const {
        return host == o.host && port == o.port && name == o.name && user == o.user;
    }
    // postgresql://user@host:port/name (never the password).
    QString url() const;
    // For the clerk: "服务器 host:port 上的数据库 name（用户 user）".
    QString text() const;
};
// A server named as postgresql://user@host:port/name (a socket folder's
// slashes written %2F). A password in it is refused: it would stay in the
// shell's history and in the list of processes.
std::optional<Server> parseServer(const QString& url, QString* why);

// Opens (or reopens) the shared connection on an existing file and registers
// the GBK collation. False with a reason when the file cannot be opened.
// readOnly opens it for reading only (a folder the engine cannot write its
// journal to). A statement that finds the file locked by another program
// waits up to three seconds for it, with the wait indicator on meanwhile
// (ui::waitIndicator()), before it fails with Busy.
bool open(const QString& path, QString* error = nullptr, bool readOnly = false);
// Closes the shared connection. A transaction still open is rolled back and
// its Transaction object goes inert (its commit() throws), so closing and
// reopening never leaves the bookkeeping of later transactions wrong.
void close();
// Adds (does not open) a connection of that name to the server's database,
// as whom and with the options the program uses; nullopt with the reason
// when the server's driver is missing.
std::optional<QSqlDatabase> addServerConnection(const QString& name, const Server& server, QString* why);

// Opens (or reopens) the shared connection on a server database. False with
// the reason when it cannot be reached; *needsPassword is set when the
// server asked for a password that was not given (or was wrong).
bool openServer(const Server& server, QString* error = nullptr, bool* needsPassword = nullptr);
bool isOpen();
// True when the server connection broke (the server restarted, the network
// was cut) and has not been reopened: every statement and transaction then
// fails at once with Disconnected, and the program is still on the server
// (onServer(), server()). A failed openServer() leaves it so.
bool lost();
// Lost, and a step's failure has been told to the clerk (report()).
bool lostTold();
// Whether the server answers, on a connection of its own opened and closed
// at once; may run in any thread.
enum class Reach { Down, Up, NeedsPassword };
Reach probe(const Server& server);
// True while a Transaction of the shared connection is open.
bool inTransaction();
// True when the shared connection is on a server (several clerks at once).
bool onServer();
// The server of the shared connection (with the password it was opened
// with), when it is on one.
std::optional<Server> server();
// True when the open connection can only read (a read-only file or folder).
bool isReadOnly();
QSqlDatabase connection();

// Whether the open database has this table.
bool hasTable(const QString& table);

// The text as a literal part of a LIKE pattern written with escape '\'
// (both engines read the pattern the same way): "%" + likeLiteral(t) + "%"
// finds t anywhere.
QString likeLiteral(const QString& text);

// Runs a statement with bound values; throws Error on failure.
QSqlQuery exec(const QString& sql, const QVariantList& args = {});
// First column of the first row, or fallback when there is no row.
QVariant value(const QString& sql, const QVariantList& args = {}, const QVariant& fallback = {});
// Convenience for count(*) statements.
int count(const QString& sql, const QVariantList& args = {});
bool exists(const QString& sql, const QVariantList& args = {});
// Inserts one row; returns the new ID (or -1 for tables without one).
qint64 insert(const QString& table, const QList<std::pair<QString, QVariant>>& columns);

// Groups statements: commits on commit(), rolls back when left otherwise.
// Nested transactions join the outermost one.
// For tests: called with every statement the helpers above run, after it
// ran (a child process stops there to be killed mid-transaction). Null ends it.
void setStatementHook(std::function<void(const QString& sql)> hook);

class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool done_ = false;
    bool outer_ = false;
    quint64 epoch_ = 0;  // the connection the transaction began on
};

// Shows an unexpected database error to the user (what failed and why).
// A lost server connection is told in full once; later steps while it lasts
// are told it is not back yet.
void report(const Error& e, const QString& action);

// Runs f; an Error is reported and false returned, so the caller can carry on.
template <class F>
bool guard(const QString& action, F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const Error& e) {
        report(e, action);
        return false;
    }
}

}  // namespace db
