#include "schema.h"

#include "password.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace schema {

namespace {

// Column kinds. Text compares without regard to case, as the clerk expects.
constexpr const char* kId = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char* kText = "TEXT COLLATE NOCASE";
constexpr const char* kNum = "INTEGER";
constexpr const char* kReal = "REAL";
constexpr const char* kDate = "DATETIME";
constexpr const char* kNow = "DATETIME DEFAULT (datetime('now','localtime'))";

struct Col {
    const char* name;
    const char* type;
};

Table make(const QString& name, std::initializer_list<Col> cols) {
    Table t;
    t.name = name;
    QStringList defs;
    for (const Col& c : cols) {
        t.columns << QString::fromUtf8(c.name);
        defs << QStringLiteral("\"%1\" %2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.type));
    }
    t.ddl = QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, defs.join(QStringLiteral(", ")));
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
    return t;
}

// Lookups that every screen makes; the indexes only speed them up.
const char* const kIndexes[] = {
    "CREATE INDEX ix_kebiao_class ON tbkebiao (nj, bj, jc)",
    "CREATE INDEX ix_kebiao_teacher ON tbkebiao (xm, jc)",
    "CREATE INDEX ix_bjjs_class ON tbbjjs (nj, bj)",
    "CREATE INDEX ix_bjjs_teacher ON tbbjjs (xm)",
    "CREATE INDEX ix_keshi_class ON tbbjxkkeshi (nj, bj, xk)",
};

}  // namespace

const QList<Table>& tables() {
    static const QList<Table> t = build();
    return t;
}

bool createDatabase(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (QFileInfo::exists(path)) return fail(QStringLiteral("数据库文件已存在：%1").arg(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(path).absolutePath()));

    const QString name = QStringLiteral("paike_create");
    bool ok = true;
    QString why;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(path);
        if (!conn.open()) {
            ok = false;
            why = conn.lastError().text();
        } else {
            QSqlQuery q(conn);
            auto run = [&](const QString& sql, const QVariantList& args = {}) {
                if (!ok) return;
                q.prepare(sql);
                for (const QVariant& a : args) q.addBindValue(a);
                if (!q.exec()) {
                    ok = false;
                    why = q.lastError().text() + QStringLiteral(" (") + sql + QStringLiteral(")");
                }
            };
            conn.transaction();
            for (const Table& t : tables()) run(t.ddl);
            for (const char* ix : kIndexes) run(QString::fromUtf8(ix));
            run(QStringLiteral("insert into admin_User (login, pwd, xm, qx, sj, Email) values (?,?,?,?,?,?)"),
                {settings::kDefaultLogin, password::hash(settings::defaultPassword()),
                 QStringLiteral("系统管理员"), QStringLiteral("超级管理员"), QString(), QString()});
            run(QStringLiteral("insert into tb_set_sys_jieshu (lb, jnall, jnam, jnpm) values (3, 8, 5, 3)"));
            if (ok) ok = conn.commit();
            else conn.rollback();
            conn.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(path);
        return fail(why);
    }
    return true;
}

QString verify(QSqlDatabase conn) {
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'")))
        return QStringLiteral("文件不是可用的数据库（%1）").arg(q.lastError().databaseText());
    QStringList missing;
    for (const Table& t : tables()) {
        QSqlQuery info(conn);
        info.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        info.addBindValue(t.name);
        if (!info.exec()) return QStringLiteral("无法读取表 %1（%2）").arg(t.name, info.lastError().databaseText());
        QStringList have;
        while (info.next()) have << info.value(0).toString();
        if (have.isEmpty()) {
            missing << QStringLiteral("缺少表 %1").arg(t.name);
            continue;
        }
        for (const QString& c : t.columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                missing << QStringLiteral("表 %1 缺少列 %2").arg(t.name, c);
    }
    return missing.join(QStringLiteral("\r\n"));
}

}  // namespace schema
