/*
 * Bridges the two engines the program runs on, an SQLite file and a PostgreSQL server, choosing by
 * of() from the connection's Qt driver name. On a file it reaches through Qt to the native SQLite
 * handle to register the GBK collation and gbk() function and to copy a whole database with the
 * backup API. On a server, installServerObjects() creates the matching objects (citext, a nocase
 * collation, gbk(), the notify and audit trigger functions, the version table), which
 * createTable() and auditTrigger() then attach to each table. Schema questions (version, tables,
 * columns, foreign objects, integrity) read each engine's own catalog, and on a server clerks
 * working at once are kept apart by transaction-scoped advisory locks that lockLessons() and
 * lockScope() take in one fixed order. codeOf() folds both engines' errors onto SQLite's primary
 * result codes, which db::Code partly names.
 */
#include "dialect.h"

#include "db.h"
#include "gbk.h"
#include "names.h"
#include "prompt.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace dialect {

namespace {

// Locks of the clerks working at once are the server's advisory locks of
// one transaction, in a space of this program's own.
constexpr int kLockSpace = 0x50414b;    // "PAK": the timetable (0) and its slots (11..59)
// Keyed by the grade number nj: lockLessons() takes it shared, lockScope() alone, so one clerk
// working on a whole grade shuts out lesson changes in that grade.
constexpr int kGradeSpace = 0x50414c;   // grades by number
// Keyed by teacherKey(), so two different names may share a key; these locks are only ever taken
// alone, never shared.
constexpr int kTeacherSpace = 0x50414d; // teachers by a hash of their name
// lockScope() takes this key alone for work on every grade, and every other lock path takes it
// shared first, so whole-timetable work and all other work wait for each other.
constexpr int kTimetableLock = 0;

// The table that keeps the schema's version on the server.
const QString kVersionTable = QStringLiteral("tb_sys_banben");
// The function that tells other clerks which table changed.
const QString kNotify = QStringLiteral("paike_changed");
// The function that writes down who changed which row (tb_audit).
const QString kAudit = QStringLiteral("paike_audit");

// Qt hands out the driver's native handle as a QVariant; the type-name check yields null for a
// server connection or when there is no driver or handle, so the cast below only ever reads a real
// sqlite3 pointer.
sqlite3* sqliteHandle(const QSqlDatabase& conn) {
    const QVariant h = conn.driver() ? conn.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

// Registered with SQLITE_UTF16, so both texts arrive as UTF-16 with lengths in bytes; halving
// gives the unit counts gbk::compare expects (a 6-byte text is 3 units).
int gbkCollate(void*, int alen, const void* a, int blen, const void* b) {
    return gbk::compare(static_cast<const char16_t*>(a), alen / 2, static_cast<const char16_t*>(b), blen / 2);
}

// The file's gbk(text) SQL function: NULL stays NULL, and any other value is read as UTF-16 and
// returned as the blob of gbk::key().
void gbkFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QByteArray key = gbk::key(text, bytes / 2);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because key is freed when the
    // function returns.
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// The sort key of gbk::key() on the server: the GBK bytes of the text with
// ASCII letters in capitals; a character GBK lacks as 0xFF and its UTF-16
// unit(s), after every GBK code.
const char* const kGbkFunction = R"SQL(
create or replace function gbk(t text) returns bytea language plpgsql immutable strict parallel safe as $f$
declare
  up text := translate(t, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
  k bytea;
  b bytea;
  c text;
  u integer;
begin
  begin
    k := convert_to(up, 'GBK');
    if position('\x80'::bytea in k) = 0 then
      return k;
    end if;
  exception when others then
    null;
  end;
  k := '';
  foreach c in array regexp_split_to_array(up, '') loop
    u := ascii(c);
    if u < 128 then
      k := k || convert_to(c, 'UTF8');
      continue;
    end if;
    b := null;
    begin
      b := convert_to(c, 'GBK');
    exception when others then
      null;
    end;
    if b is not null and length(b) = 2 then
      k := k || b;
    elsif u > 65535 then
      u := u - 65536;
      k := k || '\xff'::bytea || substring(int4send(55296 + (u >> 10)) from 3 for 2)
             || '\xff'::bytea || substring(int4send(56320 + (u & 1023)) from 3 for 2);
    else
      k := k || '\xff'::bytea || substring(int4send(u) from 3 for 2);
    end if;
  end loop;
  return k;
end
$f$)SQL";

// Statement-level trigger function: each insert, update, delete or truncate sends the table's name
// on channel 'paike'; an AFTER trigger's result is ignored, so it returns null.
const char* const kNotifyFunction = R"SQL(
create or replace function paike_changed() returns trigger language plpgsql as $f$
begin
  perform pg_notify('paike', TG_TABLE_NAME);
  return null;
end
$f$)SQL";

// Runs with the rights of the account that made it, so that writing the
// record needs no right to tb_audit; session_user is the account the clerk's
// program logged in with. The key is the row's ID, or the row itself for
// tables without one.
const char* const kAuditFunction = R"SQL(
create or replace function paike_audit() returns trigger language plpgsql security definer
set search_path from current as $f$
declare
  r jsonb;
begin
  if to_regclass('tb_audit') is null then return null; end if;  -- a school before version 8
  if TG_OP = 'DELETE' then r := to_jsonb(OLD); else r := to_jsonb(NEW); end if;
  insert into tb_audit (yh, bm, cz, jl)
    values (session_user, TG_TABLE_NAME, TG_OP, coalesce(r->>'id', left(r::text, 200)));
  return null;
end
$f$)SQL";


// Runs raw SQL on a server connection; on failure it writes the explanation of the PostgreSQL
// error into why (when given) and returns false, so callers can chain steps with && and stop at
// the first failure with its reason.
bool run(QSqlQuery& q, const QString& sql, QString* why) {
    if (q.exec(sql)) return true;
    if (why) *why = db::explain(codeOf(Engine::PostgreSQL, q.lastError()), q.lastError().databaseText());
    return false;
}

}  // namespace

// Overwrites the main database of the open file connection with the whole content of the file at
// source, through SQLite's online backup in one step (-1 copies every page). The source opens
// read-only, and its handle is closed on every path, including a failed open. When the step
// reports SQLITE_DONE the result of backup_finish decides success; any other step result is kept
// as the error, reported as the engine's text plus its number.
bool copyDatabaseInto(QSqlDatabase conn, const QString& source, QString* why) {
    sqlite3* target = sqliteHandle(conn);
    if (!target) {
        *why = QStringLiteral("数据库没有打开。");
        return false;
    }
    sqlite3* from = nullptr;
    int rc = sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(target, "main", from, "main");
        // A failed init leaves its reason on the target connection, so the code is read from
        // there.
        if (!b) rc = sqlite3_errcode(target);
        else {
            rc = sqlite3_backup_step(b, -1);
            const int finished = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = finished;
        }
    }
    if (rc != SQLITE_OK && why)
        *why = QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral("（%1）").arg(rc);
    sqlite3_close(from);
    return rc == SQLITE_OK;
}

// Quotes an identifier for both engines by wrapping it in double quotes and doubling any inside:
// a"b becomes "a""b".
QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Any driver other than QPSQL counts as SQLite.
Engine of(const QSqlDatabase& conn) {
    return conn.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QString driverName(Engine e) { return e == Engine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"); }

// Maps a column kind to its type text for each engine. Both Text types compare without regard to
// case (NOCASE on the file, citext on the server), Now fills the column with the local time at
// insert, and Int and BigInt are one type on the file.
QString columnType(Engine e, Kind k) {
    if (e == Engine::SQLite) {
        switch (k) {
        case Kind::Id: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case Kind::Text: return QStringLiteral("TEXT COLLATE NOCASE");
        case Kind::Int:
        case Kind::BigInt: return QStringLiteral("INTEGER");
        case Kind::Real: return QStringLiteral("REAL");
        case Kind::Date: return QStringLiteral("DATETIME");
        case Kind::Now: return QStringLiteral("DATETIME DEFAULT (datetime('now','localtime'))");
        }
    }
    switch (k) {
    case Kind::Id: return QStringLiteral("bigint generated by default as identity primary key");
    case Kind::Text: return QStringLiteral("citext");
    case Kind::Int: return QStringLiteral("integer");
    case Kind::BigInt: return QStringLiteral("bigint");
    case Kind::Real: return QStringLiteral("double precision");
    // Dates are the text the program writes, as in the file.
    case Kind::Date: return QStringLiteral("text");
    // Stored as text in the same "YYYY-MM-DD HH:MM:SS" shape as the file's
    // datetime('now','localtime') default, so both engines hold the same form.
    case Kind::Now: return QStringLiteral("text default to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')");
    }
    return {};
}

// Readies a freshly opened connection: on the file it registers the GBK collation and gbk() on the
// native handle, and on the server it sets three session options in turn, stopping at the first
// that fails with its reason in why.
bool prepare(QSqlDatabase& conn, QString* why) {
    if (of(conn) == Engine::SQLite) {
        sqlite3* h = sqliteHandle(conn);
        // A connection without a native handle is left as it is and still counts as ready.
        if (!h) return true;
        sqlite3_create_collation(h, "GBK", SQLITE_UTF16, nullptr, gbkCollate);
        sqlite3_create_function(h, "gbk", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, gbkFunction, nullptr,
                                nullptr);
        return true;
    }
    // SET lasts for this session only, so each new server connection needs prepare() again to have
    // these settings; an expired lock_timeout surfaces as SQLSTATE 55P03, which codeOf() reads as
    // Busy.
    QSqlQuery q(conn);
    // A statement waits for another clerk's lock as long as one waits for a
    // locked file, then fails as busy; names and texts travel as UTF-8.
    return run(q, QStringLiteral("set lock_timeout = '3s'"), why) &&
           run(q, QStringLiteral("set client_encoding = 'UTF8'"), why) &&
           run(q, QStringLiteral("set client_min_messages = warning"), why);
}

// Creates on the server the objects the program's tables rely on, earlier ones first: citext
// before any table typed citext, and the trigger functions before createTable() attaches them.
// Each step can run again on a database that has it (if not exists, or replace). The nocase
// collation is ICU at level-2 strength, which ignores case, and nondeterministic, so texts
// differing only in case compare equal. Returns an empty string on success, else the first
// failure's reason.
QString installServerObjects(QSqlDatabase conn) {
    QSqlQuery q(conn);
    QString why;
    const bool ok = run(q, QStringLiteral("create extension if not exists citext"), &why) &&
                    run(q, QStringLiteral("create collation if not exists nocase "
                                          "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)"),
                        &why) &&
                    run(q, QString::fromUtf8(kGbkFunction), &why) && run(q, QString::fromUtf8(kNotifyFunction), &why) &&
                    run(q, QString::fromUtf8(kAuditFunction), &why) &&
                    run(q, QStringLiteral("create table if not exists %1 (bb integer not null)").arg(kVersionTable),
                        &why);
    return ok ? QString() : why;
}

// Builds the statements that make one table, to run in order: the CREATE TABLE, then on the server
// the statement trigger that notifies other clerks and the row trigger that audits. For example
// ("TbX", {("ID", Id)}) on the server gives CREATE TABLE "tbx" ("id" bigint generated by default
// as identity primary key) followed by the two triggers; on the file it gives only the first
// statement, with names as given.
QStringList createTable(Engine e, const QString& name, const QList<std::pair<QString, Kind>>& columns) {
    // The server folds names written without quotes to lower case: its
    // tables and columns are made in lower case, so the statements find them
    // however they spell them.
    auto spelt = [e](const QString& n) { return quoted(e == Engine::PostgreSQL ? n.toLower() : n); };
    QStringList defs;
    for (const auto& [column, kind] : columns) defs << spelt(column) + u' ' + columnType(e, kind);
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)").arg(spelt(name), defs.join(QStringLiteral(", ")))};
    // The record of changes grows with every change told already: nobody is told of it.
    if (e == Engine::PostgreSQL && name.compare(QLatin1String("tb_audit"), Qt::CaseInsensitive) != 0)
        out << QStringLiteral("create trigger %1 after insert or update or delete or truncate on %2 "
                              "for each statement execute function %1()")
                   .arg(kNotify, spelt(name));
    // auditTrigger() returns an empty string for the file and for the tables it leaves out, so
    // nothing is added then.
    if (const QString audit = auditTrigger(e, name); !audit.isEmpty()) out << audit;
    return out;
}

// The statement that adds the audit row trigger to a server table, or an empty string for the
// file, tb_audit and tb_login_fail (compared without case). The trigger and its function share the
// name paike_audit, and tgrelid is looked up through the table's quoted lower-case name, the
// spelling createTable() gives it.
QString auditTrigger(Engine e, const QString& table) {
    if (e == Engine::SQLite) return {};
    // The record itself, and the wrong passwords of the login, are no changes of the school.
    for (const char* unaudited : {"tb_audit", "tb_login_fail"})
        if (table.compare(QLatin1String(unaudited), Qt::CaseInsensitive) == 0) return {};
    // Left as it is when the table has it already (a database brought up to
    // date a second time); servers before version 14 know no "create or
    // replace trigger".
    const QString name = quoted(table.toLower());
    return QStringLiteral("do $d$ begin if not exists (select 1 from pg_trigger where tgname = '%1' and "
                          "tgrelid = '%2'::regclass) then create trigger %1 after insert or update or delete on %2 "
                          "for each row execute function %1(); end if; end $d$")
        .arg(kAudit, name);
}

// A statement that moves the server table's id sequence so the next generated id is one past the
// largest present: with max(id) 41, setval(..., 42, false) makes the next insert get 42, and an
// empty table restarts at 1. On the file it returns an empty string, leaving nothing to run.
QString resetIdentity(Engine e, const QString& table) {
    if (e == Engine::SQLite) return {};
    return QStringLiteral("select setval(pg_get_serial_sequence('%1', 'id'), coalesce(max(id), 0) + 1, false) from %1")
        .arg(quoted(table.toLower()));
}

int version(QSqlDatabase conn) {
    QSqlQuery q(conn);
    if (of(conn) == Engine::SQLite) {
        if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) return -1;
        return q.value(0).toInt();
    }
    if (!hasTable(conn, kVersionTable)) return 0;
    if (!q.exec(QStringLiteral("select max(bb) from %1").arg(kVersionTable)) || !q.next()) return -1;
    return q.value(0).toInt();
}

bool setVersion(QSqlDatabase conn, int v, QSqlError* error) {
    QSqlQuery q(conn);
    const bool ok = of(conn) == Engine::SQLite
                        ? q.exec(QStringLiteral("pragma user_version = %1").arg(v))
                        : q.exec(QStringLiteral("delete from %1").arg(kVersionTable)) &&
                              q.exec(QStringLiteral("insert into %1 (bb) values (%2)").arg(kVersionTable).arg(v));
    if (!ok && error) *error = q.lastError();
    return ok;
}

// On the server the name is compared without case, matching the lower-case names createTable()
// makes there; on the file the name must match as stored. True only when a row is found, so a
// failed query also reads as no table.
bool hasTable(QSqlDatabase conn, const QString& table) {
    QSqlQuery q(conn);
    if (of(conn) == Engine::SQLite) {
        q.prepare(QStringLiteral("select name from sqlite_master where type='table' and name=?"));
    } else {
        q.prepare(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                 "current_schema() and lower(table_name) = lower(?)"));
    }
    q.addBindValue(table);
    return q.exec() && q.next();
}

// Fills out with the table's column names in column order; out is cleared first, so after a
// failure it is empty and error (when given) holds the reason. A missing table is no failure: the
// list comes back empty with true.
bool columns(QSqlDatabase conn, const QString& table, QStringList* out, QSqlError* error) {
    out->clear();
    QSqlQuery q(conn);
    if (of(conn) == Engine::SQLite) {
        q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
    } else {
        q.prepare(QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                 "current_schema() and lower(table_name) = lower(?) order by ordinal_position"));
    }
    q.addBindValue(table);
    if (!q.exec()) {
        if (error) *error = q.lastError();
        return false;
    }
    while (q.next()) *out << q.value(0).toString();
    return true;
}

// Names of the user's tables: on the file every table except SQLite's internal sqlite_ ones (the
// escape makes "_" literal, so a table such as "sqliteX" still counts), and on the server the base
// tables of the current schema, without views. A failed query gives an empty list.
QStringList tables(QSqlDatabase conn) {
    QSqlQuery q(conn);
    q.exec(of(conn) == Engine::SQLite
               ? QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\'")
               : QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() "
                                "and table_type = 'BASE TABLE'"));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// A database with no tables, or only the version table that installServerObjects() creates, counts
// as empty.
bool isEmpty(QSqlDatabase conn) {
    const QStringList all = tables(conn);
    return all.isEmpty() || all == QStringList{kVersionTable};
}

namespace {

// A CHECK constraint in a create statement (names and texts in quotes aside).
bool hasCheck(const QString& ddl) {
    // Quoted identifiers in SQLite's three quoting styles and string literals are blanked first,
    // so a column named "check" or a default of 'CHECK' is not taken for a constraint.
    static const QRegularExpression quotedText(QStringLiteral(R"("[^"]*"|`[^`]*`|\[[^\]]*\]|'[^']*')"));
    static const QRegularExpression check(QStringLiteral(R"(\bCHECK\b)"), QRegularExpression::CaseInsensitiveOption);
    return QString(ddl).replace(quotedText, QStringLiteral(" ")).contains(check);
}

// Collations an index of ours may use: the engine's and our own.
bool knownCollation(const QString& name) {
    // Compared without case, so nocase and NOCASE are one name here.
    for (const char* c : {"BINARY", "NOCASE", "RTRIM", "GBK"})
        if (name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Lists for the file what it holds beyond the program's own schema, as lines for the clerk. ours
// maps each program table name in lower case to the exact create statement the program writes;
// only a table whose stored statement differs is searched for CHECK constraints. Triggers and
// views count whatever they belong to, and tables outside ours count only when virtual.
QStringList foreignOnFile(QSqlDatabase conn, const QHash<QString, QString>& ours) {
    QStringList found;
    QSqlQuery q(conn);
    // Ordering by type and name keeps the list the clerk sees in a stable order.
    q.exec(QStringLiteral("select type, name, coalesce(sql, '') from sqlite_master order by type, name"));
    QStringList ownTables;
    while (q.next()) {
        const QString type = q.value(0).toString(), name = q.value(1).toString(), sql = q.value(2).toString();
        if (type == QLatin1String("trigger")) found << QStringLiteral("触发器 %1").arg(name);
        else if (type == QLatin1String("view")) found << QStringLiteral("视图 %1").arg(name);
        else if (type != QLatin1String("table")) continue;
        else if (sql.simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            found << QStringLiteral("虚拟表 %1").arg(name);
        else if (ours.contains(name.toLower())) {
            // Kept for the second pass, which looks for generated columns and unusual indexes on
            // the program's own tables only.
            ownTables << name;
            if (sql != ours.value(name.toLower()) && hasCheck(sql))
                found << QStringLiteral("表 %1 上的检查约束").arg(name);
        }
    }
    for (const QString& table : ownTables) {
        QSqlQuery info(conn);
        // hidden 2 and 3 are SQLite's virtual and stored generated columns.
        info.prepare(QStringLiteral("select name from pragma_table_xinfo(?) where hidden in (2, 3)"));
        info.addBindValue(table);
        info.exec();
        while (info.next()) found << QStringLiteral("表 %1 的计算列 %2").arg(table, info.value(0).toString());
        QSqlQuery list(conn);
        list.prepare(QStringLiteral("select name, \"unique\", partial from pragma_index_list(?)"));
        list.addBindValue(table);
        list.exec();
        while (list.next()) {
            const QString index = list.value(0).toString();
            // Unique and partial indexes count at once; the key columns read below can still mark
            // a plain index.
            bool foreign = list.value(1).toInt() != 0 || list.value(2).toInt() != 0;
            QSqlQuery keys(conn);
            keys.prepare(QStringLiteral("select cid, coll from pragma_index_xinfo(?) where key = 1"));
            keys.addBindValue(index);
            keys.exec();
            // cid -2 marks a key that is an expression rather than a column; a collation other
            // than the engine's or GBK also counts.
            while (keys.next())
                if (keys.value(0).toInt() == -2 || !knownCollation(keys.value(1).toString())) foreign = true;
            if (foreign) found << QStringLiteral("表 %1 上的索引 %2").arg(table, index);
        }
    }
    return found;
}

// On the server: triggers other than ours, rules, row security, check
// constraints, generated columns and unique, partial or expression indexes
// on the program's tables, and views in its schema.
QStringList foreignOnServer(QSqlDatabase conn, const QStringList& ownTables) {
    QStringList found;
    QStringList lower;
    for (const QString& t : ownTables) lower << t.toLower();
    // Catalog names are matched without case against the program's table list.
    auto ours = [&](const QString& table) { return lower.contains(table.toLower()); };
    QSqlQuery q(conn);
    // Triggers are listed on any table of the current schema, not only the program's; only
    // paike_changed and paike_audit, the two the program creates, are passed over.
    q.exec(QStringLiteral("select c.relname, t.tgname from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                          "where not t.tgisinternal and c.relnamespace = current_schema()::regnamespace "
                          "and t.tgname <> '%1' and t.tgname <> '%2'").arg(kNotify, kAudit));
    while (q.next()) found << QStringLiteral("触发器 %1").arg(q.value(1).toString());
    // Views count whichever tables they read.
    q.exec(QStringLiteral("select table_name from information_schema.views where table_schema = current_schema()"));
    while (q.next()) found << QStringLiteral("视图 %1").arg(q.value(0).toString());
    q.exec(QStringLiteral("select tablename, rulename from pg_rules where schemaname = current_schema()"));
    while (q.next())
        if (ours(q.value(0).toString())) found << QStringLiteral("表 %1 上的规则 %2").arg(q.value(0).toString(), q.value(1).toString());
    // Row security of our own: the users' server roles' rules on admin_User.
    q.exec(QStringLiteral("select relname from pg_class c where relnamespace = current_schema()::regnamespace "
                          "and relkind = 'r' and relrowsecurity and not (relname = 'admin_user' and "
                          "(select count(*) from pg_policy p where p.polrelid = c.oid and p.polname in "
                          "('paike_admin', 'paike_read', 'paike_own')) = 3 and not exists "
                          "(select 1 from pg_policy p where p.polrelid = c.oid and p.polname not in "
                          "('paike_admin', 'paike_read', 'paike_own')))"));
    // admin_user is passed over only when it carries exactly the three paike_ policies and no
    // other; any other table of the program with row security enabled counts.
    while (q.next())
        if (ours(q.value(0).toString())) found << QStringLiteral("表 %1 上的行级安全策略").arg(q.value(0).toString());
    // Check, foreign key, unique and exclusion constraints count; primary keys do not.
    q.exec(QStringLiteral("select c.relname, k.conname from pg_constraint k join pg_class c on c.oid = k.conrelid "
                          "where c.relnamespace = current_schema()::regnamespace and k.contype in ('c', 'f', 'u', 'x')"));
    while (q.next())
        if (ours(q.value(0).toString())) found << QStringLiteral("表 %1 上的约束 %2").arg(q.value(0).toString(), q.value(1).toString());
    q.exec(QStringLiteral("select table_name, column_name from information_schema.columns where table_schema = "
                          "current_schema() and is_generated = 'ALWAYS'"));
    while (q.next())
        if (ours(q.value(0).toString())) found << QStringLiteral("表 %1 的计算列 %2").arg(q.value(0).toString(), q.value(1).toString());
    // Primary key indexes pass; any other index that is unique, partial (indpred) or on an
    // expression (indexprs) counts.
    q.exec(QStringLiteral("select t.relname, i.relname from pg_index x join pg_class i on i.oid = x.indexrelid "
                          "join pg_class t on t.oid = x.indrelid where t.relnamespace = current_schema()::regnamespace "
                          "and not x.indisprimary and (x.indisunique or x.indpred is not null or x.indexprs is not null)"));
    while (q.next())
        if (ours(q.value(0).toString())) found << QStringLiteral("表 %1 上的索引 %2").arg(q.value(0).toString(), q.value(1).toString());
    return found;
}

}  // namespace

// The file is judged against the program's create statements and the server against its list of
// table names; each argument is read only for its own engine.
QStringList foreignObjects(QSqlDatabase conn, const QStringList& ownTables, const QHash<QString, QString>& ownDdl) {
    return of(conn) == Engine::SQLite ? foreignOnFile(conn, ownDdl) : foreignOnServer(conn, ownTables);
}

// Empty when there is nothing to report, and always on the server, where no check runs. On the
// file integrity_check returns the single row "ok" when sound; otherwise up to its first three
// messages are joined with "；". A check that cannot run is explained as any engine error.
QString integrityProblems(QSqlDatabase conn) {
    if (of(conn) == Engine::PostgreSQL) return {};
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("pragma integrity_check")))
        return db::explain(codeOf(Engine::SQLite, q.lastError()), q.lastError().databaseText());
    QStringList problems;
    while (q.next()) problems << q.value(0).toString();
    if (problems == QStringList{QStringLiteral("ok")}) return {};
    return QStringLiteral("数据库文件已损坏（%1）").arg(problems.mid(0, 3).join(QStringLiteral("；")));
}

// On the file sqlite3_db_readonly returns 1 for read-only, 0 for writable and -1 when there is no
// main database, so only 1 counts. On the server the connection counts as read-only in a read-only
// transaction, on a standby still in recovery, or without the right to change tbkebiao; a failed
// query counts as writable.
bool readOnly(QSqlDatabase conn) {
    if (of(conn) == Engine::SQLite) {
        sqlite3* h = sqliteHandle(conn);
        return h && sqlite3_db_readonly(h, "main") == 1;
    }
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("select current_setting('transaction_read_only') = 'on' or pg_is_in_recovery() or "
                               "not has_table_privilege('tbkebiao', 'INSERT, UPDATE, DELETE')")) ||
        !q.next())
        return false;
    return q.value(0).toBool();
}

// The column that names a row physically: ctid on the server, rowid on the file, picked from the
// shared connection rather than from a connection argument.
QString rowKey() { return db::onServer() ? QStringLiteral("ctid") : QStringLiteral("rowid"); }

// Appended to an INSERT on the server so the new id comes back as a result row; empty for the
// file.
QString returningId(Engine e) { return e == Engine::PostgreSQL ? QStringLiteral(" returning id") : QString(); }

namespace {

// Takes one advisory lock of this transaction, alone or shared: at once when
// it is free, else with the wait indicator on until it comes or the lock
// wait ends.
void advisoryLock(int space, int key, bool shared = false) {
    // Both the blocking and the try forms are transaction-scoped, so every lock is released at
    // commit or rollback and none is freed by hand.
    const QString fn = shared ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock");
    const QString attempt = shared ? QStringLiteral("pg_try_advisory_xact_lock_shared") : QStringLiteral("pg_try_advisory_xact_lock");
    // First a try that does not wait, so a free lock never turns the wait indicator on.
    if (db::value(QStringLiteral("select %1(?, ?)").arg(attempt), {space, key}).toBool()) return;
    ui::waitIndicator().begin();
    // Ends the indicator however the function leaves, including when the blocking call throws
    // because lock_timeout ran out.
    struct End {
        ~End() { ui::waitIndicator().end(); }
    } end;
    db::exec(QStringLiteral("select %1(?, ?)").arg(fn), {space, key});
}

// A teacher's lock key: a hash of the name as the database compares names
// (two names sharing a key only wait for each other).
int teacherKey(const QString& xm) {
    // Hashes the UTF-8 bytes of the cleaned name key by xor-then-multiply over 32 bits; the top
    // bit is masked off so the key is a non-negative int.
    quint32 h = 2166136261u;
    for (const char c : names::key(names::clean(xm)).toUtf8()) h = (h ^ quint8(c)) * 16777619u;
    return int(h & 0x7fffffff);
}

// Sorted without repeats, so each key is locked once and every clerk requests the keys of one
// space in ascending order.
QList<int> sortedUnique(QList<int> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Blank names are skipped; the rest are locked alone in the ascending order of their keys.
void lockTeachers(const QStringList& teachers) {
    QList<int> keys;
    for (const QString& xm : teachers)
        if (!xm.trimmed().isEmpty()) keys << teacherKey(xm);
    for (int k : sortedUnique(keys)) advisoryLock(kTeacherSpace, k);
}

}  // namespace

// Locks on the server what a change of some lessons touches: the whole timetable and each grade
// shared, then each slot and each teacher alone. lockScope() requests its locks in the same space
// order (timetable, grade, teachers), so both paths ask for locks in one order. On the file it
// does nothing.
void lockLessons(const QList<int>& jcs, const QList<int>& grades, const QStringList& teachers) {
    if (!db::onServer()) return;
    advisoryLock(kLockSpace, kTimetableLock, true);
    for (int nj : sortedUnique(grades)) advisoryLock(kGradeSpace, nj, true);
    for (int jc : sortedUnique(jcs)) advisoryLock(kLockSpace, jc);
    lockTeachers(teachers);
}

// nj of zero or less locks the whole timetable alone, shutting out every other clerk's
// lockLessons() and lockScope(); a positive nj shares the timetable, takes that grade alone and
// locks the named teachers.
void lockScope(int nj, const QStringList& teachers) {
    if (!db::onServer()) return;
    if (nj <= 0) {
        advisoryLock(kLockSpace, kTimetableLock);
        return;
    }
    advisoryLock(kLockSpace, kTimetableLock, true);
    advisoryLock(kGradeSpace, nj);
    lockTeachers(teachers);
}

// Folds an error of either engine onto SQLite's primary result codes. On the file a numeric native
// code keeps only its low byte, so an extended code such as 2067 becomes 2067 & 0xFF = 19; without
// one, the engine's text is matched against each listed code's standard message. On the server the
// SQLSTATE decides.
int codeOf(Engine e, const QSqlError& err) {
    const QString native = err.nativeErrorCode();
    if (e == Engine::SQLite) {
        bool ok = false;
        const int code = native.toInt(&ok);
        if (ok) return code & 0xFF;
        // Qt drops the code when a begin or a commit fails: the engine's own
        // text tells it then.
        const QString text = err.databaseText().trimmed();
        for (int c : {db::Busy, db::Locked, db::ReadOnly, db::IoError, db::Corrupt, db::Full, db::CantOpen,
                      db::NotADatabase})
            if (text.compare(QString::fromUtf8(sqlite3_errstr(c)), Qt::CaseInsensitive) == 0) return c;
        return 0;
    }
    const QString state = native.trimmed().toUpper();
    // A server error without a SQLSTATE is taken as a broken connection when Qt marks it a
    // connection or transaction error or its text mentions the connection; otherwise it has no
    // code (0).
    if (state.isEmpty()) {
        // Failures without a state are the connection's own.
        return err.type() == QSqlError::ConnectionError || err.type() == QSqlError::TransactionError ||
                       err.databaseText().contains(QLatin1String("connection"), Qt::CaseInsensitive)
                   ? db::Disconnected
                   : 0;
    }
    // Exact SQLSTATEs are checked before the class prefixes below: serialization failure,
    // deadlock, lock not available and query canceled read as Busy, so a timed-out lock wait is
    // told like a locked file, and 53100 (disk full) becomes Full before class 53 could make it
    // IoError.
    static const QHash<QString, int> exact = {
        {QStringLiteral("40001"), db::Busy},       {QStringLiteral("40P01"), db::Busy},
        {QStringLiteral("55P03"), db::Busy},       {QStringLiteral("57014"), db::Busy},
        {QStringLiteral("53100"), db::Full},       {QStringLiteral("25006"), db::ReadOnly},
        {QStringLiteral("42501"), db::ReadOnly},   {QStringLiteral("XX001"), db::Corrupt},
        {QStringLiteral("XX002"), db::Corrupt},    {QStringLiteral("3D000"), db::CantOpen},
        {QStringLiteral("28P01"), db::CantOpen},   {QStringLiteral("28000"), db::CantOpen},
        {QStringLiteral("57P01"), db::Disconnected}, {QStringLiteral("57P02"), db::Disconnected},
        {QStringLiteral("57P03"), db::Disconnected},
    };
    if (const auto it = exact.find(state); it != exact.end()) return *it;
    // Class 08 holds the connection exceptions; class 23, integrity constraint violations, reads
    // as 19, SQLite's constraint code.
    if (state.startsWith(QLatin1String("08"))) return db::Disconnected;
    if (state.startsWith(QLatin1String("23"))) return 19;
    // Classes 53 (insufficient resources) and 58 (system errors) read as IoError, and any other
    // SQLSTATE as the generic error 1.
    if (state.startsWith(QLatin1String("53")) || state.startsWith(QLatin1String("58"))) return db::IoError;
    return 1;
}

}  // namespace dialect
