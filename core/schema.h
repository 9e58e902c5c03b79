#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

struct Table {
    QString name;
    QStringList columns;  // in order
    QString ddl;          // create statement
};

// Every table of the database with its columns.
const QList<Table>& tables();

// Creates a new database file with every table, the administrator account
// (default password) and one periods-per-day row. The folder is created when
// missing. False with a reason when that fails; an existing file is refused.
bool createDatabase(const QString& path, QString* error = nullptr);

// Empty when the open database has every table and column; otherwise a
// description of what is missing or why it cannot be read. Changes nothing.
QString verify(QSqlDatabase conn);

}  // namespace schema
