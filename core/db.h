#pragma once
#include <QSqlDatabase>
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
    Error(const QString& message, const QString& sql);
    QString message;
    QString sql;
};

inline const QString kConnection = QStringLiteral("paike");

// Opens (or reopens) the shared connection on an existing file and registers
// the GBK collation. False with a reason when the file cannot be opened.
bool open(const QString& path, QString* error = nullptr);
void close();
bool isOpen();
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
