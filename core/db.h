#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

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
            NotADatabase = 26 };

// A Chinese explanation of an engine error, followed by the engine's own text
// in brackets for support ("数据库正被其他程序使用…（database is locked）").
QString explain(int code, const QString& engineText);
// The primary result code of a Qt SQL error (0 when it carries none and
// its text is none of the engine's own for the codes above).
int codeOf(const QSqlError& e);

inline const QString kConnection = QStringLiteral("paike");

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
bool isOpen();
// True when the open connection can only read (a read-only file or folder).
bool isReadOnly();
QSqlDatabase connection();

// Registers the "GBK" collation (pinyin order of Chinese names) on a connection.
bool registerCollation(QSqlDatabase& conn);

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
