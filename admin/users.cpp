#include "users.h"

#include "appcontext.h"
#include "db.h"
#include "login.h"
#include "names.h"
#include "password.h"
#include "serverroles.h"

namespace users {

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kNote = QStringLiteral("提示");

Refusal refusal(const QString& text, const QString& focus = {}, const QString& title = QStringLiteral("提示")) {
    return Refusal{text, title, focus, false};
}

bool allowedChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-' ||
           u == '.';
}

QString storedHash(const QString& plain) {
    const QString h = password::hash(plain);
    if (h.isEmpty()) throw db::Error(QStringLiteral("内存不足，无法保存密码。"), QStringLiteral("password"));
    return h;
}

// The input as it is stored: the user name without blanks around it.
Input cleaned(const Input& in) {
    Input out = in;
    out.login = names::clean(in.login);
    return out;
}

// Another user than `except` already has this name (stored perhaps with
// blanks around it, before names were cleaned) or address.
std::optional<Refusal> duplicates(const Input& in, qint64 except) {
    if (db::exists(QStringLiteral("select ID from admin_User where trim(login, ?) = ? collate nocase and ID<>?"),
                   {names::blanks(), in.login, except}))
        return refusal(QStringLiteral("操作失败，用户名重复！"), {}, kWarning);
    if (!in.email.isEmpty() &&
        db::exists(QStringLiteral("select ID from admin_User where Email=? and ID<>?"), {in.email, except}))
        return refusal(QStringLiteral("操作失败，email重复！"), {}, kWarning);
    return std::nullopt;
}

int administrators() {
    return db::count(QStringLiteral("select count(*) from admin_User where qx=?"), {app::kRoleAdmin});
}

}  // namespace

QList<User> all() {
    QList<User> out;
    QSqlQuery q = db::exec(QStringLiteral("select ID, login, xm, qx, sj, Email from admin_User order by ID"));
    while (q.next())
        out << User{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toString()};
    return out;
}

bool isValidEmail(const QString& address) {
    if (address.count(QLatin1Char('@')) != 1) return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString name = address.left(at), domain = address.mid(at + 1);
    if (name.isEmpty() || domain.isEmpty()) return false;
    for (const QString& part : {name, domain}) {
        for (QChar c : part)
            if (!allowedChar(c)) return false;
        if (part.startsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char('.'))) return false;
    }
    if (!domain.contains(QLatin1Char('.'))) return false;
    const qsizetype top = domain.size() - domain.lastIndexOf(QLatin1Char('.')) - 1;
    if (top < 2 || top > 3) return false;
    return !address.contains(QStringLiteral(".."));
}

std::optional<Refusal> check(const Input& typed, bool adding) {
    const Input in = cleaned(typed);
    if (in.login.isEmpty()) return refusal(QStringLiteral("请录入用户名！"), QStringLiteral("txt_login"));
    if (const QString why = login::nameProblem(in.login); !why.isEmpty())
        return refusal(why, QStringLiteral("txt_login"));
    if (in.xm.isEmpty()) return refusal(QStringLiteral("请录入真实姓名！"), QStringLiteral("txt_xm"));
    if (in.sj.isEmpty()) return refusal(QStringLiteral("请录入手机号！"), QStringLiteral("txt_sj"));
    if (!in.email.isEmpty() && !isValidEmail(in.email)) return refusal(kBadEmail);
    if (in.qx != app::kRoleAdmin && in.qx != app::kRoleReadOnly) return refusal(QStringLiteral("请选择一种角色！"));
    if (adding) {
        if (in.pwd.isEmpty()) return refusal(QStringLiteral("请录入密码！"), QStringLiteral("txt_pwd"));
        if (login::characters(in.pwd) < kMinPassword)
            return refusal(QStringLiteral("密码至少要5位数！"), QStringLiteral("txt_pwd"));
    }
    if (const QString why = login::passwordProblem(in.pwd); !why.isEmpty())
        return refusal(why, QStringLiteral("txt_pwd"));
    return std::nullopt;
}

std::optional<Refusal> add(const Input& typed) {
    const Input in = cleaned(typed);
    const QString pwd = storedHash(in.pwd);
    db::Transaction t;
    if (auto r = duplicates(in, 0)) return r;
    db::insert(QStringLiteral("admin_User"), {{"login", in.login},
                                              {"pwd", pwd},
                                              {"xm", in.xm},
                                              {"sj", in.sj},
                                              {"Email", in.email},
                                              {"qx", in.qx}});
    serverroles::sync(in.login, in.qx, in.pwd);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> update(qint64 id, const Input& typed) {
    const Input in = cleaned(typed);
    const QString pwd = in.pwd.isEmpty() ? QString() : storedHash(in.pwd);
    db::Transaction t;
    QSqlQuery old = db::exec(QStringLiteral("select qx, login from admin_User where ID=?"), {id});
    if (!old.next())
        return Refusal{QStringLiteral("操作失败，该用户已不存在（可能已被删除），请重新选择！"), kNote, {}, true};
    const QVariant role = old.value(0);
    const QString oldLogin = old.value(1).toString();
    if (auto r = duplicates(in, id)) return r;
    // The school must keep one user who can manage the users.
    if (role.toString() == app::kRoleAdmin && in.qx != app::kRoleAdmin && administrators() == 1)
        return refusal(QStringLiteral("操作失败，不能将唯一存在的“超级管理员”改为“只读用户”！\r\n\r\n"
                                      " 如需要更改，请先新建超级管理员后再做修改！"),
                       {}, kWarning);
    db::exec(QStringLiteral("update admin_User set login=?, xm=?, sj=?, Email=?, qx=? where ID=?"),
             {in.login, in.xm, in.sj, in.email, in.qx, id});
    if (!pwd.isEmpty()) db::exec(QStringLiteral("update admin_User set pwd=? where ID=?"), {pwd, id});
    serverroles::rename(oldLogin, in.login);
    serverroles::sync(in.login, in.qx, in.pwd.isEmpty() ? std::nullopt : std::optional<QString>(in.pwd));
    t.commit();
    // The logged-in user renamed: the password-change screen finds them by name.
    if (oldLogin == app::g().gLogin) {
        app::g().gLogin = in.login;
        app::g().gXm = in.xm;
    }
    return std::nullopt;
}

std::optional<Refusal> remove(qint64 id) {
    db::Transaction t;
    const QVariant role = db::value(QStringLiteral("select qx from admin_User where ID=?"), {id});
    if (role.toString() == app::kRoleAdmin && administrators() == 1)
        return refusal(QStringLiteral("操作失败，不能删除唯一存在的“超级管理员”！\r\n\r\n"
                                      " 如需要删除超级管理员，请先新建超级管理员后再做删除！"),
                       {}, kWarning);
    const QString gone = db::value(QStringLiteral("select login from admin_User where ID=?"), {id}).toString();
    db::exec(QStringLiteral("delete from admin_User where ID=?"), {id});
    if (!gone.isEmpty()) serverroles::drop(gone);
    t.commit();
    return std::nullopt;
}

std::optional<User> byLogin(const QString& login) {
    QSqlQuery q =
        db::exec(QStringLiteral("select ID, login, xm, qx, sj, Email from admin_User where login=? order by ID"), {login});
    if (!q.next()) return std::nullopt;
    return User{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toString()};
}

std::optional<Refusal> changeOwn(const QString& who, const OwnChange& in) {
    const std::optional<User> me = byLogin(who);
    if (!me) return Refusal{QStringLiteral("用户不存在，不允许修改密码！"), kNote, {}, true};
    if (in.oldPwd.isEmpty() && (!in.newPwd.isEmpty() || !in.repeated.isEmpty()))
        return refusal(QStringLiteral("要修改密码，得请您您输入旧密码！"), QStringLiteral("txtJMM"));
    if (!in.oldPwd.isEmpty()) {
        // Logged in with a role of their own, the user cannot read the hashes:
        // the server checks the password.
        const bool matches = serverroles::loggedInAsUser()
                                 ? serverroles::passwordMatches(me->login, in.oldPwd)
                                 : password::verify(in.oldPwd, db::value(QStringLiteral("select pwd from admin_User where ID=?"),
                                                                         {me->id})
                                                                   .toString());
        if (!matches) return refusal(kWrongOldPassword, QStringLiteral("txtJMM"));
    }
    if (in.newPwd != in.repeated) return refusal(kPasswordsDiffer, QStringLiteral("txtXMM"));
    if (in.login.isEmpty()) return refusal(QStringLiteral("请录入用户名！"));
    if (in.xm.isEmpty()) return refusal(QStringLiteral("请录入真实姓名！"));
    if (in.sj.isEmpty()) return refusal(QStringLiteral("请录入手机号！"), QStringLiteral("txt_sj"));
    if (in.email.isEmpty()) return refusal(QStringLiteral("请录入email！"), QStringLiteral("txt_email"));
    if (!isValidEmail(in.email)) return refusal(kBadEmail);
    if (db::exists(QStringLiteral("select ID from admin_User where Email=? and ID<>?"), {in.email, me->id}))
        return refusal(QStringLiteral("操作失败，email重复！"), QStringLiteral("txt_email"), kWarning);
    if (!in.newPwd.isEmpty() && login::characters(in.newPwd) < kMinPassword)
        return refusal(QStringLiteral("密码至少要5位数！"), QStringLiteral("txtXMM"));
    if (const QString why = login::passwordProblem(in.newPwd); !why.isEmpty())
        return refusal(why, QStringLiteral("txtXMM"));
    const QString pwd = in.newPwd.isEmpty() ? QString() : storedHash(in.newPwd);
    db::Transaction t;
    if (!pwd.isEmpty()) {
        db::exec(QStringLiteral("update admin_User set pwd=? where ID=?"), {pwd, me->id});
        serverroles::changeOwnPassword(me->login, in.newPwd);
    }
    db::exec(QStringLiteral("update admin_User set sj=?, Email=? where ID=?"), {in.sj, in.email, me->id});
    t.commit();
    return std::nullopt;
}

}  // namespace users
