#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

struct Table {
    QString name;
    QStringList columns;  // in order
    QString ddl;          // create statement
    int since = 0;        // version that added it: older files lack it until upgrade()
};

// Every table of the database with its columns.
const QList<Table>& tables();

// Version of the database's contents (kept in the file's user_version):
// 1 = pinyin initials computed with the Unihan readings;
// 2 = the automatic scheduling's rule settings (tb_set_zdpk_gz);
// 3 = the school's scheduling rules: double periods, combined classes, rooms,
//     teachers' daily maxima and subject meetings (tb_set_zdpk_cs ... tb_set_jyhd).
inline constexpr int kVersion = 3;

// Creates a new database file with every table, the administrator account
// (default password) and one periods-per-day row. The folder is created when
// missing. The file is built under a temporary name beside path and renamed
// into place only when complete, so an interrupted creation never leaves a
// half-made database under the live name. False with a reason when that
// fails; an existing file is refused.
bool createDatabase(const QString& path, QString* error = nullptr);

// Checks a database file's header before the engine opens it: empty when it
// looks like a whole database; otherwise why not (not a database at all, cut
// short; not judged while a journal of an interrupted write lies beside it,
// which the engine rolls back). Reads the first bytes only.
QString checkFile(const QString& path);

// Empty when the open database has every table and column; otherwise a
// description of what is missing or why it cannot be read (then *code holds
// the engine's result code, e.g. db::Busy). A table added by a later version
// than the file's is not missed: upgrade() adds it. Changes nothing.
QString verify(QSqlDatabase conn, int* code = nullptr);

// Brings the open database's contents up to kVersion, in one transaction:
// recomputes the pinyin initials py of tbjsmd, tbbjjs and tb_set_js_hd that
// an earlier rule computed, and adds the tables of later versions. Does
// nothing on a current database. Throws db::Error.
void upgrade();
int version();

}  // namespace schema
