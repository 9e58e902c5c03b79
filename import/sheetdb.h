#pragma once
#include "db.h"
#include "sheettable.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A sheet held as a table of a private in-memory database, so that an
// import can ask it what it would ask the school's database (which teachers
// the sheet gives two subjects). The table is "sheet"; its columns are c1,
// c2, ... in the sheet's order (header names never become SQL), with the
// sheet's row number in rowno, text compared without regard to letter case
// as in the school's database.
namespace sheet {

class Db {
public:
    explicit Db(const Table& t);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs a statement with bound values; throws db::Error on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& args = {}) const;
    // A table's own data in the same kind of database (scratch tables).
    void create(const QString& ddl) const;

    // "c3" for the column whose header is this name (letter case ignored, as
    // the spreadsheet driver matches a column); empty when none is.
    QString column(const QString& header) const;

private:
    QString name_;
    QStringList headers_;
};

// A failed statement of Qt's SQL layer as the program's database error.
db::Error errorOf(const QSqlError& e, const QString& sql);

// The value a cell gives the database: empty is Null, a whole number an
// integer, other numbers a real, everything else its text.
QVariant sqlValue(const xlsx::Value& v);

}  // namespace sheet
