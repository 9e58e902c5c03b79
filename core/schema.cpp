#include "schema.h"


#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "folders.h"
#include "password.h"
#include "pinyin.h"
#include "platform.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace schema {

namespace {

// Column kinds (dialect.h). Text compares without regard to case, as the clerk expects.
constexpr dialect::Kind kId = dialect::Kind::Id;
constexpr dialect::Kind kText = dialect::Kind::Text;
constexpr dialect::Kind kNum = dialect::Kind::Int;
constexpr dialect::Kind kBig = dialect::Kind::BigInt;
constexpr dialect::Kind kReal = dialect::Kind::Real;
constexpr dialect::Kind kDate = dialect::Kind::Date;
constexpr dialect::Kind kNow = dialect::Kind::Now;

struct Col {
    const char* name;
    dialect::Kind type;
};

Table make(const QString& name, std::initializer_list<Col> cols, int since = 0) {
    Table t;
    t.name = name;
    t.since = since;
    for (const Col& c : cols) {
        t.columns << QString::fromUtf8(c.name);
        t.kinds << std::pair{QString::fromUtf8(c.name), c.type};
    }
    t.ddl = dialect::createTable(dialect::Engine::SQLite, name, t.kinds).first();
    return t;
}

QList<Table> build() {
    QList<Table> t;
    t << make("tbnianji", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bjn", kNum},
                           {"wkbj1", kNum}, {"wkbj2", kNum}, {"lkbj1", kNum}, {"lkbj2", kNum}});
    t << make("tbxueke", {{"ID", kId}, {"xk", kText}, {"px", kNum}});
    t << make("tbjsmd", {{"ID", kId}, {"xm", kText}, {"xk", kText}, {"py", kText}});
    t << make("tbbjjs", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum}, {"xk", kText},
                         {"xkpx", kNum}, {"xm", kText}, {"py", kText}});
    t << make("tbbjxkkeshi", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum},
                              {"xk", kText}, {"ks", kNum}, {"xkpx", kNum}});
    t << make("tb_banzhuren", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum}, {"xm", kText}});
    t << make("tbkebiao", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum}, {"xm", kText},
                           {"xk", kText}, {"jc", kNum}, {"ampm", kNum}, {"wl", kNum}, {"xkpx", kNum}});
    t << make("tb_set_xk_hd", {{"ID", kId}, {"xk", kText}, {"jc", kNum}});
    t << make("tb_set_js_hd", {{"ID", kId}, {"xm", kText}, {"xk", kText}, {"py", kText}, {"jc", kNum}});
    t << make("tb_gudingPk", {{"ID", kId}, {"jc", kNum}, {"mc", kText}});
    t << make("tb_set_sys_jieshu", {{"ID", kId}, {"lb", kNum}, {"jnall", kNum}, {"jnam", kNum}, {"jnpm", kNum}});
    t << make("admin_User", {{"ID", kId}, {"login", kText}, {"pwd", kText}, {"xm", kText},
                             {"qx", kText}, {"sj", kText}, {"Email", kText}});
    t << make("单位信息", {{"单位名称", kText}, {"负责人", kText}, {"联系电话", kText}, {"移动电话", kText}});
    t << make("admin_keshi_count",
              {{"ID", kId}, {"xnd", kText}, {"xueqi", kText}, {"zc1", kNum}, {"zc2", kNum},
               {"rq1", kDate}, {"rq2", kDate}, {"nj", kNum}, {"njmc", kText},
               {"xq11", kReal}, {"xq12", kReal}, {"xq21", kReal}, {"xq22", kReal}, {"xq31", kReal},
               {"xq32", kReal}, {"xq41", kReal}, {"xq42", kReal}, {"xq51", kReal}, {"xq52", kReal},
               {"countdt", kNow}});
    t << make("admin_keshi_list",
              {{"ID", kId}, {"admin_keshi_count_ID", kNum}, {"xnd", kText}, {"xueqi", kText},
               {"zc1", kNum}, {"zc2", kNum}, {"rq1", kDate}, {"rq2", kDate}, {"nj", kNum},
               {"njmc", kText}, {"xm", kText}, {"xk", kText}, {"jnall", kReal}, {"jnwk", kReal},
               {"jnlk", kReal}, {"countdt", kNow}});
    t << make("count_onejs_kebiao", {{"ampm", kNum}, {"wl", kNum}});
    t << make("tb_check_bjjsxm", {{"ID", kId}, {"xm", kText}, {"xk", kText}});
    // Automatic scheduling: each soft rule (gz 1..5) switched on (qy 1) or off
    // and its weight qz; a rule without a row keeps its default.
    t << make("tb_set_zdpk_gz", {{"ID", kId}, {"gz", kNum}, {"qy", kNum}, {"qz", kNum}}, 2);
    // Wrong passwords in a row (cs) per login name and when the last one
    // came (zhsj, milliseconds since 1970 UTC); the login makes later tries wait.
    t << make("tb_login_fail", {{"ID", kId}, {"login", kText}, {"cs", kNum}, {"zhsj", kBig}}, 3);
    // The school's own scheduling rules (scheduling/schoolrules.h, combined.h):
    // named settings; double periods per grade or class and subject; combined
    // classes (one row per class of group hb); rooms and the subjects that
    // need them (nj 0: every grade); teachers' most lessons a day; the
    // half-days kept free for a subject's teachers (sj: half-day code 11..52).
    t << make("tb_set_zdpk_cs", {{"ID", kId}, {"mc", kText}, {"z", kNum}}, 4);
    t << make("tb_set_liantang", {{"ID", kId}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum}, {"xk", kText},
                                  {"ts", kNum}}, 4);
    t << make("tb_set_heban", {{"ID", kId}, {"hb", kNum}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum},
                               {"xk", kText}}, 4);
    t << make("tb_set_changdi", {{"ID", kId}, {"mc", kText}, {"rl", kNum}}, 4);
    t << make("tb_set_changdi_xk", {{"ID", kId}, {"cd", kNum}, {"xk", kText}, {"nj", kNum}, {"njmc", kText}}, 4);
    t << make("tb_set_js_zd", {{"ID", kId}, {"xm", kText}, {"zd", kNum}}, 4);
    t << make("tb_set_jyhd", {{"ID", kId}, {"xk", kText}, {"sj", kNum}}, 4);
    // The bell schedule: start and end (kssj, jssj, "HH:mm") of each period
    // jc of the day; a period without a row keeps its default time.
    t << make("tb_set_zuoxi", {{"ID", kId}, {"jc", kNum}, {"kssj", kText}, {"jssj", kText}}, 5);
    // The daily changes (调代课), version 6; the term calendar also serves the calendars (.ics); dates are kept as yyyy-MM-dd.
    // The term (ksrq first day, jsrq last day), one row.
    t << make("tb_tdk_xq", {{"ID", kId}, {"ksrq", kText}, {"jsrq", kText}}, 6);
    // Days of the term out of the ordinary: lx 1 no lessons, 2 lessons of
    // weekday xq (1..5); bz the reason ("国庆节").
    t << make("tb_tdk_rq", {{"ID", kId}, {"rq", kText}, {"lx", kNum}, {"xq", kNum}, {"bz", kText}}, 6);
    // Absences: teacher xm (subject xk) from date rq1 period jie1 to date rq2
    // period jie2, kind lb (病假 ...), remark bz.
    t << make("tb_tdk_qj",
              {{"ID", kId}, {"xm", kText}, {"xk", kText}, {"rq1", kText}, {"jie1", kNum}, {"rq2", kText},
               {"jie2", kNum}, {"lb", kText}, {"bz", kText}, {"djsj", kNow}},
              6);
    // One change of one lesson on a date: the lesson (date rq, timetable slot
    // jc, class, subject xk, teacher xm) is taught by dkxm (lx 代课), becomes a
    // study period dkxm supervises (自习), or changes places (调课) with dkxm's
    // lesson in subject dkxk on date rq2, slot jc2 of the same class. qjid is
    // the absence it covers (null for a change the teachers agreed), qjlb that
    // absence's kind. Names are kept as they were when it was made.
    t << make("tb_tdk_jl",
              {{"ID", kId}, {"rq", kText}, {"jc", kNum}, {"nj", kNum}, {"njmc", kText}, {"bj", kNum}, {"xk", kText},
               {"xm", kText}, {"lx", kText}, {"dkxm", kText}, {"dkxk", kText}, {"rq2", kText}, {"jc2", kNum},
               {"qjid", kNum}, {"qjlb", kText}, {"bz", kText}, {"djsj", kNow}},
              6);
    // Settings of the changes by name (mc) and value (z).
    t << make("tb_tdk_sz", {{"ID", kId}, {"mc", kText}, {"z", kText}}, 6);
    // Locked lessons (scheduling/locks.h): the ID of the row of tbkebiao; version 7.
    t << make("tb_kebiao_sd", {{"ID", kId}, {"kbid", kNum}}, 7);
    // Who changed what, on the server (dialect::auditTrigger), version 8:
    // when (sj), the server account (yh), the table (bm), INSERT, UPDATE or
    // DELETE (cz) and the row's ID or contents (jl).
    t << make("tb_audit", {{"ID", kId}, {"sj", kNow}, {"yh", kText}, {"bm", kText}, {"cz", kText}, {"jl", kText}}, 8);
    // The server roles of the users (admin/serverroles.h), version 9: the
    // school's mark (the row without a login), and each user's role (js).
    t << make("tb_server_roles", {{"ID", kId}, {"login", kText}, {"js", kText}}, 9);
    // Two-week timetables (core/twoweek.h), version 10: the cycle (lx 1 every
    // week alike, 2 单双周; dzrq a day of a 单周; zt 1 holiday weeks do not
    // count), the lessons of tbkebiao taught in one week of two only (kbid,
    // dsz 1 单周, 2 双周), the quota rows of tbbjxkkeshi with half a lesson more
    // (ksid), and the week a make-up day (rq) follows (dsz).
    t << make("tb_set_zhouqi", {{"ID", kId}, {"lx", kNum}, {"dzrq", kText}, {"zt", kNum}}, 10);
    t << make("tb_kebiao_dsz", {{"ID", kId}, {"kbid", kNum}, {"dsz", kNum}}, 10);
    t << make("tb_keshi_ban", {{"ID", kId}, {"ksid", kNum}}, 10);
    t << make("tb_tdk_rq_zhou", {{"ID", kId}, {"rq", kText}, {"dsz", kNum}}, 10);
    // 选课走班 (zouban/), version 11: each 走班 grade's way (ms 1 3+1+2, 2 three
    // of six, 3 three of seven; fs 1 every chosen subject walks, 2 定二走一;
    // rl students a group holds, zx the fewest it should, js groups a block
    // may hold, 0 no limit; sd blocks a kind may have; xk 1 the 学考 subjects
    // walk too; ks1, ks2 lessons a week of a 选考 and a 学考 block); the students (学号 xh, 姓名 xm, 行政班 nj/bj); their chosen
    // subjects (cc the A/B layer, when taught in layers); the teaching
    // groups (course xk + cc, kind lb 1 选考 2 学考, block sd from 0, number
    // bh, a class's own group bj > 0, teacher js, room cd, pinned gd 1) and
    // their members.
    t << make("tb_zb_nj", {{"ID", kId}, {"nj", kNum}, {"ms", kNum}, {"fs", kNum}, {"rl", kNum}, {"zx", kNum},
                           {"js", kNum}, {"sd", kNum}, {"xk", kNum}, {"ks1", kNum},
                           {"ks2", kNum}}, 11);
    t << make("tb_zb_xs", {{"ID", kId}, {"xh", kText}, {"xm", kText}, {"nj", kNum}, {"bj", kNum}}, 11);
    t << make("tb_zb_xk", {{"ID", kId}, {"xh", kText}, {"xk", kText}, {"cc", kText}}, 11);
    t << make("tb_zb_jxb", {{"ID", kId}, {"nj", kNum}, {"xk", kText}, {"cc", kText}, {"lb", kNum}, {"sd", kNum},
                            {"bh", kNum}, {"bj", kNum}, {"js", kText}, {"cd", kText}, {"gd", kNum}}, 11);
    t << make("tb_zb_jxb_xs", {{"ID", kId}, {"jxb", kNum}, {"xh", kText}}, 11);
    return t;
}

// Lookups that every screen makes; the indexes only speed them up. since:
// the version that added the index (upgrade() adds it to older files).
struct Index {
    const char* ddl;
    int since = 0;
};
const Index kIndexes[] = {
    {"CREATE INDEX ix_kebiao_class ON tbkebiao (nj, bj, jc)"},
    {"CREATE INDEX ix_kebiao_teacher ON tbkebiao (xm, jc)"},
    {"CREATE INDEX ix_bjjs_class ON tbbjjs (nj, bj)"},
    {"CREATE INDEX ix_bjjs_teacher ON tbbjjs (xm)"},
    {"CREATE INDEX ix_keshi_class ON tbbjxkkeshi (nj, bj, xk)"},
    {"CREATE INDEX ix_kebiao_slot ON tbkebiao (jc)", 6},  // who teaches at a slot (the daily changes)
    {"CREATE INDEX ix_tdk_jl_rq ON tb_tdk_jl (rq)", 6},
    {"CREATE INDEX ix_tdk_jl_dk ON tb_tdk_jl (dkxm, rq, lx)", 6},
    {"CREATE INDEX ix_tdk_jl_xm ON tb_tdk_jl (xm, rq)", 6},
    {"CREATE INDEX ix_tdk_jl_rq2 ON tb_tdk_jl (rq2)", 6},
    {"CREATE INDEX ix_tdk_qj_rq ON tb_tdk_qj (rq2, rq1)", 6},
    {"CREATE INDEX ix_tdk_qj_xm ON tb_tdk_qj (xm, rq2)", 6},
    {"CREATE INDEX ix_kebiao_dsz ON tb_kebiao_dsz (kbid)", 10},
    {"CREATE INDEX ix_zb_xk ON tb_zb_xk (xh)", 11},
    {"CREATE INDEX ix_zb_jxb_xs ON tb_zb_jxb_xs (jxb)", 11},
};

}  // namespace

const QList<Table>& tables() {
    static const QList<Table> t = build();
    return t;
}

bool makeSchema(QSqlDatabase conn, const QString& adminHash, QString* why) {
    const dialect::Engine engine = dialect::of(conn);
    if (engine == dialect::Engine::PostgreSQL) {
        const QString problem = dialect::installServerObjects(conn);
        if (!problem.isEmpty()) {
            *why = problem;
            return false;
        }
    }
    bool ok = true;
    QSqlQuery q(conn);
    auto run = [&](const QString& sql, const QVariantList& args = {}) {
        if (!ok) return;
        bool done;
        if (args.isEmpty()) {
            done = q.exec(sql);  // table statements cannot be prepared on the server
        } else {
            q.prepare(sql);
            for (const QVariant& a : args) q.addBindValue(a);
            done = q.exec();
        }
        if (!done) {
            ok = false;
            *why = db::explain(db::codeOf(q.lastError()), q.lastError().databaseText()) + QStringLiteral(" (") + sql +
                   QStringLiteral(")");
        }
    };
    if (!conn.transaction()) {
        *why = db::explain(db::codeOf(conn.lastError()), conn.lastError().databaseText());
        return false;
    }
    for (const Table& t : tables())
        for (const QString& sql : dialect::createTable(engine, t.name, t.kinds)) run(sql);
    for (const Index& ix : kIndexes) run(QString::fromUtf8(ix.ddl));
    if (!adminHash.isEmpty()) {
        run(QStringLiteral("insert into admin_User (login, pwd, xm, qx, sj, Email) values (?,?,?,?,?,?)"),
            {settings::kDefaultLogin, adminHash, QStringLiteral("系统管理员"), QStringLiteral("超级管理员"), QString(),
             QString()});
        run(QStringLiteral("insert into tb_set_sys_jieshu (lb, jnall, jnam, jnpm) values (3, 8, 5, 3)"));
    }
    QSqlError error;
    if (ok && !dialect::setVersion(conn, kVersion, &error)) {
        ok = false;
        *why = db::explain(db::codeOf(error), error.databaseText());
    }
    if (ok) ok = conn.commit();
    else conn.rollback();
    if (!ok && why->isEmpty()) *why = conn.lastError().text();
    return ok;
}

bool createOnServer(QString* error) {
    QString why;
    const QString admin = password::hash(settings::defaultPassword());
    if (admin.isEmpty()) why = QStringLiteral("内存不足。");
    else if (!dialect::isEmpty(db::connection()))
        why = QStringLiteral("服务器上的数据库不是空的，其中已有别的表。");
    else if (makeSchema(db::connection(), admin, &why))
        return true;
    if (error) *error = why;
    return false;
}

bool createDatabase(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (QFileInfo::exists(path)) return fail(QStringLiteral("数据库文件已存在：%1").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!folders::makePrivate(folder) || !folders::canWriteIn(folder))
        return fail(QStringLiteral("没有在文件夹“%1”中写入的权限。").arg(QDir::toNativeSeparators(folder)));
    const QString admin = password::hash(settings::defaultPassword());
    if (admin.isEmpty()) return fail(QStringLiteral("内存不足。"));

    // Built under a temporary name; a leftover of an interrupted attempt goes first.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    QString why;
    // Only the owner may read it: it holds staff data and password hashes
    // (the engine gives its journal the same permissions).
    if (!folders::createPrivate(temp, &why)) return fail(why);
    const QString name = QStringLiteral("paike_create");
    bool ok = true;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(temp);
        if (!conn.open()) {
            ok = false;
            why = db::explain(db::codeOf(conn.lastError()), conn.lastError().databaseText());
        } else {
            ok = makeSchema(conn, admin, &why);  // the engine syncs the file at commit
            conn.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && platform::renameReplacing(temp, path) != 0) {
        ok = false;
        why = QStringLiteral("无法将新数据库改名为 %1").arg(path);
    }
    if (!ok) {
        QFile::remove(temp);
        return fail(why);
    }
    folders::sync(folder);
    return true;
}

QString checkFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取文件（%1）").arg(f.errorString());
    const QByteArray head = f.read(100);
    const qint64 size = f.size();
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("文件不是数据库。");
    auto be = [&](int at, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | quint8(head[at + i]);
        return v;
    };
    const quint32 pageSize = be(16, 2) == 1 ? 65536u : be(16, 2);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return QStringLiteral("文件头已损坏。");
    // The page count in the header is valid when its stamp matches the change
    // counter. A write cut short by a power failure leaves a journal beside
    // the file, from which the engine restores it: then the size tells nothing.
    const quint32 pages = be(28, 4);
    const bool journal = QFileInfo(path + QStringLiteral("-journal")).size() > 0 ||
                         QFileInfo::exists(path + QStringLiteral("-wal"));
    if (!journal && pages > 0 && be(92, 4) == be(24, 4) && size < qint64(pages) * pageSize)
        return QStringLiteral("文件不完整（只有 %1 字节，应有 %2 字节）。").arg(size).arg(qint64(pages) * pageSize);
    return {};
}

QString newerVersion(QSqlDatabase conn) {
    const int v = dialect::version(conn);
    if (v <= kVersion) return {};  // verify() tells when it cannot be read
    // On the server there is no file: the database itself has the version.
    return QStringLiteral("%1的版本为 %2，由较新版本的排课软件建立；本程序只能使用版本 %3 及以前的数据库，"
                          "为免损坏其中的数据，不能使用它。请使用新版本的排课软件。")
        .arg(dialect::onServer(conn) ? QStringLiteral("数据库") : QStringLiteral("数据库文件"))
        .arg(v)
        .arg(kVersion);
}

QStringList foreignObjects(QSqlDatabase conn) {
    QHash<QString, QString> ours;  // lower-case name -> our create statement
    QStringList names;
    for (const Table& t : tables()) {
        ours.insert(t.name.toLower(), t.ddl);
        names << t.name;
    }
    return dialect::foreignObjects(conn, names, ours);
}

QString verify(QSqlDatabase conn, int* code) {
    if (code) *code = 0;
    auto engine = [&](const QSqlError& e, const QString& what) {
        if (code) *code = db::codeOf(e);
        return what + db::explain(db::codeOf(e), e.databaseText());
    };
    QSqlQuery q(conn);
    const bool server = dialect::onServer(conn);
    if (!q.exec(server ? QStringLiteral("select 1") : QStringLiteral("select name from sqlite_master where type='table'")))
        return engine(q.lastError(), QString());
    const int fileVersion = dialect::version(conn);
    if (fileVersion < 0) {
        q.exec(server ? QStringLiteral("select max(bb) from tb_sys_banben") : QStringLiteral("pragma user_version"));
        return engine(q.lastError(), QString());
    }
    if (const QString newer = newerVersion(conn); !newer.isEmpty()) return newer;
    QStringList missing;
    for (const Table& t : tables()) {
        QStringList have;
        QSqlError error;
        if (!dialect::columns(conn, t.name, &have, &error))
            return engine(error, QStringLiteral("无法读取表 %1：").arg(t.name));
        if (have.isEmpty()) {
            if (t.since > fileVersion) continue;
            missing << QStringLiteral("缺少表 %1").arg(t.name);
            continue;
        }
        for (const QString& c : t.columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                missing << QStringLiteral("表 %1 缺少列 %2").arg(t.name, c);
    }
    if (!missing.isEmpty()) return missing.join(QStringLiteral("\r\n"));
    const QStringList foreign = foreignObjects(conn);
    if (!foreign.isEmpty())
        return QStringLiteral("数据库中有本程序不会建立的%1，%2可能被其他程序改动过。")
            .arg(foreign.join(QStringLiteral("、")), server ? QStringLiteral("数据库") : QStringLiteral("文件"));
    QSqlQuery admins(conn);
    admins.prepare(QStringLiteral("select count(*) from admin_User where qx=?"));
    admins.addBindValue(app::kRoleAdmin);
    if (!admins.exec() || !admins.next()) return engine(admins.lastError(), QStringLiteral("无法读取表 admin_User："));
    if (admins.value(0).toInt() == 0)
        return QStringLiteral("数据库中没有角色为“超级管理员”的用户，无法登录管理。");
    return {};
}

int version() { return dialect::version(db::connection()); }

int periodsPerDay() {
    const QVariant v = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu"));
    bool number = false;
    const int n = v.toString().toInt(&number);
    return !v.isNull() && number && n >= 6 && n <= 9 ? n : 0;
}

bool hasId(const QString& table) {
    for (const Table& t : tables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) return t.columns.first() == QLatin1String("ID");
    return false;
}

void upgrade() {
    const int from = version();
    if (from >= kVersion) return;
    db::Transaction t;
    // 1: the pinyin initials by the Unihan readings.
    if (from < 1) {
        for (const char* table : {"tbjsmd", "tbbjjs", "tb_set_js_hd"}) {
            const QString name = QString::fromLatin1(table);
            QSqlQuery q = db::exec(
                QStringLiteral("select distinct xm from %1 where xm is not null and py is not null").arg(name));
            QStringList names;
            while (q.next()) names << q.value(0).toString();
            for (const QString& xm : names) {
                const QString py = get_pinyin_initials(xm);
                db::exec(QStringLiteral("update %1 set py=? where xm=? and py is not null and py<>?").arg(name),
                         {py, xm, py});
            }
        }
    }
    // Tables of later versions.
    const dialect::Engine engine = dialect::of(db::connection());
    for (const Table& added : tables())
        if (added.since > from && !db::hasTable(added.name))
            for (const QString& sql : dialect::createTable(engine, added.name, added.kinds)) db::exec(sql);
    // 8: on the server every change of the tables there were is recorded.
    if (from < 8 && engine == dialect::Engine::PostgreSQL) {
        if (const QString why = dialect::installServerObjects(db::connection()); !why.isEmpty())
            throw db::Error(why, QStringLiteral("install"));
        for (const Table& had : tables())
            if (had.since <= from && db::hasTable(had.name))
                if (const QString sql = dialect::auditTrigger(engine, had.name); !sql.isEmpty()) db::exec(sql);
    }
    for (const Index& ix : kIndexes)
        if (ix.since > from)
            db::exec(QString::fromUtf8(ix.ddl).replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS ")));
    // 6: the term and holidays version 5 kept for calendars alone become the
    // term's calendar (unless one is set already), so there is one term.
    if (from == 5 && db::hasTable(QStringLiteral("tb_set_xueqi")) && db::hasTable(QStringLiteral("tb_set_fkrq"))) {
        if (db::value(QStringLiteral("select count(*) from tb_tdk_xq")).toInt() == 0) {
            db::exec(QStringLiteral("insert into tb_tdk_xq (ksrq, jsrq) select ksrq, jsrq from tb_set_xueqi "
                                    "where ksrq is not null and jsrq is not null order by ID limit 1"));
            db::exec(QStringLiteral("insert into tb_tdk_rq (rq, lx, bz) select distinct f.rq, 1, '' from tb_set_fkrq f, "
                                    "tb_tdk_xq x where f.rq between x.ksrq and x.jsrq order by f.rq"));
        }
        db::exec(QStringLiteral("drop table tb_set_xueqi"));
        db::exec(QStringLiteral("drop table tb_set_fkrq"));
    }
    QSqlError error;
    if (!dialect::setVersion(db::connection(), kVersion, &error))
        throw db::Error(db::explain(db::codeOf(error), error.databaseText()), QStringLiteral("version"),
                        db::codeOf(error));
    t.commit();
}

}  // namespace schema
