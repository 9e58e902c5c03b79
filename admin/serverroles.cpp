#include "serverroles.h"

#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "login.h"
#include "names.h"
#include "password.h"
#include "sideconnection.h"

#include <QRegularExpression>

namespace serverroles {

namespace {

using dialect::quoted;

QString readGroup(const QString& mark) { return QStringLiteral("paike_read@") + mark; }
QString adminGroup(const QString& mark) { return QStringLiteral("paike_admin@") + mark; }

bool roleExists(const QString& role) {
    return db::exists(QStringLiteral("select 1 from pg_roles where rolname=?"), {role});
}

// The password as the server keeps it. Only base64, digits, "$" and ":"
// make it up, which is checked before it goes into a statement (a role's
// password cannot be a bound value).
QString verifier(const QString& plain) {
    const QString v = password::scramVerifier(plain);
    static const QRegularExpression safe(QStringLiteral("^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$"));
    if (!safe.match(v).hasMatch()) throw db::Error(QStringLiteral("无法生成数据库账号的密码。"), QStringLiteral("password"));
    return QStringLiteral("'%1'").arg(v);
}

void run(const QString& sql) { db::exec(sql); }

}  // namespace

std::optional<QString> mark() {
    if (!db::onServer() || !db::hasTable(QStringLiteral("tb_server_roles"))) return std::nullopt;
    const QVariant v = db::value(QStringLiteral("select js from tb_server_roles where login is null order by ID"));
    if (!v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

QString markProblem(const QString& mark) {
    if (login::isMark(mark)) return {};
    return QStringLiteral("学校的标记“%1”不能用：只能是 1 到 20 个英文字母、数字、“_”或“-”。").arg(mark);
}

void enable(const QString& newMark, const QString& login, const QString& pass) {
    auto refuse = [](const QString& why) { throw db::Error(why, QStringLiteral("roles")); };
    if (!db::onServer()) refuse(QStringLiteral("只有服务器上的数据库才能为每个用户建立数据库账号。"));
    if (const QString why = markProblem(newMark); !why.isEmpty()) refuse(why);
    if (!db::exists(QStringLiteral("select 1 from pg_class where relname='tbkebiao' and "
                                   "pg_get_userbyid(relowner) = current_user")))
        refuse(QStringLiteral("只有数据表的所有者才能为每个用户建立数据库账号，当前的数据库账号不是。"));
    if (!db::exists(QStringLiteral("select 1 from pg_roles where rolname = current_user and (rolcreaterole or rolsuper)")))
        refuse(QStringLiteral("当前的数据库账号没有建立账号的权限（CREATEROLE）。"));
    const QString stored = db::value(QStringLiteral("select pwd from admin_User where login=?"), {login}).toString();
    if (!password::verify(pass, stored)) refuse(QStringLiteral("密码错误！"));
    if (const std::optional<QString> old = mark(); old && *old != newMark)
        refuse(QStringLiteral("本校已经使用标记“%1”为每个用户建立了数据库账号。").arg(*old));
    db::Transaction t;
    for (const QString& group : {readGroup(newMark), adminGroup(newMark)})
        if (!roleExists(group)) run(QStringLiteral("create role %1 nologin").arg(quoted(group)));
    db::exec(QStringLiteral("delete from tb_server_roles where login is null"));
    db::insert(QStringLiteral("tb_server_roles"), {{"js", newMark}});
    grant();
    const QString right = db::value(QStringLiteral("select qx from admin_User where login=?"), {login}).toString();
    sync(login, right, pass);
    t.commit();
}

void grant() {
    const std::optional<QString> m = mark();
    if (!m) return;
    const QString r = quoted(readGroup(*m)), a = quoted(adminGroup(*m));
    const QString database = quoted(db::value(QStringLiteral("select current_database()")).toString());
    db::Transaction t;
    for (const QString& g : {r, a}) {
        run(QStringLiteral("grant connect, temporary on database %1 to %2").arg(database, g));
        run(QStringLiteral("grant usage on schema public to %1").arg(g));
    }
    run(QStringLiteral("grant select on all tables in schema public to %1").arg(r));
    run(QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(a));
    run(QStringLiteral("grant usage, select on all sequences in schema public to %1").arg(a));
    // The record of changes is written by its trigger alone; the version by the owner's upgrades.
    run(QStringLiteral("revoke insert, update, delete on tb_audit, tb_sys_banben from %1").arg(a));
    // A reader sees the users without their password hashes and changes only
    // their own password and contacts (the row its role belongs to).
    run(QStringLiteral("revoke all on admin_user from %1").arg(r));
    run(QStringLiteral("grant select (id, login, xm, qx, sj, email), update (pwd, sj, email) on admin_user to %1").arg(r));
    run(QStringLiteral("alter table admin_user enable row level security"));
    run(QStringLiteral("drop policy if exists paike_admin on admin_user"));
    run(QStringLiteral("create policy paike_admin on admin_user to %1 using (true) with check (true)").arg(a));
    run(QStringLiteral("drop policy if exists paike_read on admin_user"));
    run(QStringLiteral("create policy paike_read on admin_user for select to %1 using (true)").arg(r));
    run(QStringLiteral("drop policy if exists paike_own on admin_user"));
    const QString own = QStringLiteral("exists (select 1 from tb_server_roles s where s.login = admin_user.login "
                                       "and s.js = session_user)");
    run(QStringLiteral("create policy paike_own on admin_user for update to %1 using (%2) with check (%2)").arg(r, own));
    // Tables that later upgrades add get the same rights.
    run(QStringLiteral("alter default privileges in schema public grant select on tables to %1").arg(r));
    run(QStringLiteral("alter default privileges in schema public grant select, insert, update, delete on tables to %1")
            .arg(a));
    run(QStringLiteral("alter default privileges in schema public grant usage, select on sequences to %1").arg(a));
    t.commit();
}

void sync(const QString& login, const QString& right, const std::optional<QString>& pass) {
    const std::optional<QString> m = mark();
    if (!m) return;
    const QString name = login::serverRole(*m, login);
    const QString role = quoted(name);
    db::Transaction t;
    if (!roleExists(name)) {
        if (!pass) return;  // nobody could log in with it yet
        run(QStringLiteral("create role %1 login password %2").arg(role, verifier(*pass)));
    } else if (pass) {
        run(QStringLiteral("alter role %1 login password %2").arg(role, verifier(*pass)));
    }
    const bool admin = right == app::kRoleAdmin;
    run(QStringLiteral("grant %1 to %2").arg(quoted(admin ? adminGroup(*m) : readGroup(*m)), role));
    if (db::exists(QStringLiteral("select 1 from pg_auth_members am join pg_roles g on g.oid = am.roleid "
                                  "join pg_roles u on u.oid = am.member where g.rolname=? and u.rolname=?"),
                   {admin ? readGroup(*m) : adminGroup(*m), name}))
        run(QStringLiteral("revoke %1 from %2").arg(quoted(admin ? readGroup(*m) : adminGroup(*m)), role));
    run(QStringLiteral("alter role %1 %2").arg(role, admin ? QStringLiteral("createrole") : QStringLiteral("nocreaterole")));
    if (!db::exists(QStringLiteral("select 1 from tb_server_roles where login=? and js=?"), {names::clean(login), name})) {
        db::exec(QStringLiteral("delete from tb_server_roles where login=?"), {names::clean(login)});
        db::insert(QStringLiteral("tb_server_roles"), {{"login", names::clean(login)}, {"js", name}});
    }
    t.commit();
}

void afterLogin(const QString& login, const QString& right, const QString& pass) {
    try {
        if (!mark() || loggedInAsUser() ||
            !db::exists(QStringLiteral("select 1 from pg_roles where rolname = current_user and "
                                       "(rolcreaterole or rolsuper)")))
            return;
        sync(login, right, pass);
    } catch (const db::Error&) {
        // The login stands; the role follows at a later login or in 用户管理.
    }
}

void rename(const QString& oldLogin, const QString& newLogin) {
    const std::optional<QString> m = mark();
    if (!m) return;
    const QString from = login::serverRole(*m, oldLogin), to = login::serverRole(*m, newLogin);
    if (from == to || !roleExists(from)) return;
    db::Transaction t;
    run(QStringLiteral("alter role %1 rename to %2").arg(quoted(from), quoted(to)));
    db::exec(QStringLiteral("update tb_server_roles set login=?, js=? where js=?"), {names::clean(newLogin), to, from});
    t.commit();
}

void drop(const QString& login) {
    const std::optional<QString> m = mark();
    if (!m) return;
    const QString name = login::serverRole(*m, login);
    db::Transaction t;
    if (roleExists(name)) run(QStringLiteral("drop role %1").arg(quoted(name)));
    db::exec(QStringLiteral("delete from tb_server_roles where js=?"), {name});
    t.commit();
}

bool loggedInAsUser() {
    return mark() && db::exists(QStringLiteral("select 1 from tb_server_roles where login is not null and "
                                               "js = session_user"));
}

void changeOwnPassword(const QString& login, const QString& pass) {
    const std::optional<QString> m = mark();
    if (!m) return;
    if (loggedInAsUser()) {
        run(QStringLiteral("alter role %1 password %2").arg(quoted(login::serverRole(*m, login)), verifier(pass)));
        return;
    }
    sync(login, db::value(QStringLiteral("select qx from admin_User where login=?"), {login}).toString(), pass);
}

bool passwordMatches(const QString& login, const QString& pass) {
    const std::optional<QString> m = mark();
    const std::optional<db::Server> here = db::server();
    if (!m || !here) return false;
    db::Server as = *here;
    as.user = login::serverRole(*m, login);
    as.password = pass;
    const SideConnection side(as);
    return side.ok();
}

}  // namespace serverroles
