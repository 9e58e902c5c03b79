#pragma once
#include "dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

struct Table {
    QString name;
    QStringList columns;  // in order
    QList<std::pair<QString, dialect::Kind>> kinds;  // the columns with their kinds
    QString ddl;          // create statement on the file
    int since = 0;        // version that added it: older files lack it until upgrade()
};

// Every table of the database with its columns.
const QList<Table>& tables();

// Version of the database's contents (kept in the file's user_version, on a
// server in a table of its own):
// 1 = pinyin initials computed with the Unihan readings;
// 2 = the automatic scheduling's rule settings (tb_set_zdpk_gz);
// 3 = wrong passwords in a row per login name (tb_login_fail);
// 4 = the school's scheduling rules: double periods, combined classes, rooms,
//     teachers' daily maxima and subject meetings (tb_set_zdpk_cs ... tb_set_jyhd).
// 5 = the bell schedule (tb_set_zuoxi);
// 6 = the daily changes: term calendar, absences, substitutions, swaps and
//     study periods (tb_tdk_xq, tb_tdk_rq, tb_tdk_qj, tb_tdk_jl, tb_tdk_sz);
// 7 = locked lessons (tb_kebiao_sd);
// 8 = the record of who changed what on the server (tb_audit);
// 9 = the users' server roles (tb_server_roles);
// 10 = two-week timetables: the cycle, lessons of one week of two, half
//     lessons in the quotas, the week of a make-up day (tb_set_zhouqi,
//     tb_kebiao_dsz, tb_keshi_ban, tb_tdk_rq_zhou; core/twoweek.h).
// 11 = 选课走班: the grades that walk, the students and their choices, the
//     teaching groups and their members (tb_zb_nj ... tb_zb_jxb_xs; zouban/).
// A file of a higher version was made by a newer program and is refused.
inline constexpr int kVersion = 11;

// Creates a new database file with every table, the administrator account
// (default password) and one periods-per-day row, readable by its owner
// only. The folder is created when missing. The file is built under a temporary name beside path and renamed
// into place only when complete, so an interrupted creation never leaves a
// half-made database under the live name. False with a reason when that
// fails; an existing file is refused.
bool createDatabase(const QString& path, QString* error = nullptr);

// Makes every table and index of the current version on the empty database
// of conn, with the administrator account (adminHash, unless empty) and one
// periods-per-day row, all in one transaction; on a server first the
// program's objects there (dialect::installServerObjects). False with the
// reason; nothing is left made then.
bool makeSchema(QSqlDatabase conn, const QString& adminHash, QString* why);

// The same on the server database the shared connection is open on, with the
// administrator's default password: a new school on the server. Refused
// when the database holds any table already.
bool createOnServer(QString* error = nullptr);

// True when the program's table has an automatic key "ID".
bool hasId(const QString& table);

// Checks a database file's header before the engine opens it: empty when it
// looks like a whole database; otherwise why not (not a database at all, cut
// short; not judged while a journal of an interrupted write lies beside it,
// which the engine rolls back). Reads the first bytes only.
QString checkFile(const QString& path);

// Empty when the open database can serve as this program's database;
// otherwise why not, or why it cannot be read (then *code holds the
// engine's result code, e.g. db::Busy). It must not come from a newer
// program (newerVersion), must have every table and column (a table added by
// a later version than the file's is not missed: upgrade() adds it), must
// hold no schema object of another program that changes what our
// statements do (foreignObjects), and must keep a user with the role
// "超级管理员", or nobody could manage it. Changes nothing.
QString verify(QSqlDatabase conn, int* code = nullptr);

// Why a file made by a newer version of the program cannot be used (its
// version named); empty when its version is ours or older.
QString newerVersion(QSqlDatabase conn);

// The schema objects this program never makes and that change what its
// statements do: triggers, views, virtual tables, and on its own tables
// indexes that refuse rows or need another program's code (unique, partial,
// on expressions, with an unknown collation), CHECK constraints and
// generated columns. Each as its kind and name. Tables of other programs,
// and plain indexes on them, are left alone.
QStringList foreignObjects(QSqlDatabase conn);

// Brings the open database's contents up to kVersion, in one transaction:
// recomputes the pinyin initials py of tbjsmd, tbbjjs and tb_set_js_hd that
// an earlier rule computed, and adds the tables of later versions. Does
// nothing on a current database. Throws db::Error.
void upgrade();
int version();

// The periods per day the school keeps, 6 to 9; 0 when none is set or the
// value is out of that range. Throws db::Error.
int periodsPerDay();

}  // namespace schema
