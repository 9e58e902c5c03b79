#include "login.h"

#include "appcontext.h"
#include "db.h"
#include "settings.h"

namespace login {

QStringList defaultAccountHashes() {
    QSqlQuery q = db::exec(QStringLiteral("select pwd from admin_User where login=?"), {settings::kDefaultLogin});
    QStringList hashes;
    while (q.next()) hashes << q.value(0).toString();
    return hashes;
}

bool isDefaultPassword(const QStringList& hashes, const QString& pass) {
    for (const QString& h : hashes)
        if (password::verify(pass, h)) return true;
    return false;
}

bool defaultAccountActive() { return isDefaultPassword(defaultAccountHashes(), settings::defaultPassword()); }

QString readUnitName() {
    const QVariant v = db::value(QStringLiteral("select 单位名称 from 单位信息 limit 1"));
    if (!v.isValid()) return QStringLiteral("单位信息未知");
    return v.toString();
}

Refusal lookup(const QString& user, const QString& pass, Account* account) {
    if (user.isEmpty()) return Refusal::EmptyUser;
    if (pass.isEmpty()) return Refusal::EmptyPassword;
    QSqlQuery q = db::exec(QStringLiteral("select ID, login, pwd, xm, qx from admin_User where login=? order by ID"),
                           {user});
    if (!q.next()) return Refusal::NoSuchUser;
    *account = Account{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()};
    return Refusal::None;
}

void finish(const Account& account, const password::Check& check) {
    if (!check.upgraded.isEmpty()) {
        try {
            db::exec(QStringLiteral("update admin_User set pwd=? where ID=?"), {check.upgraded, account.id});
        } catch (const db::Error&) {
            // A read-only database keeps the older form; it still logs in.
        }
    }
    app::g().gLogin = account.login;
    app::g().gXm = account.xm;
    app::g().gQx = account.qx;
}

Refusal authenticate(const QString& user, const QString& pass) {
    Account account;
    const Refusal r = lookup(user, pass, &account);
    if (r != Refusal::None) return r;
    const password::Check check = password::check(pass, account.pwd);
    if (!check.ok) return Refusal::WrongPassword;
    finish(account, check);
    return Refusal::None;
}

QString refusalText(Refusal r) {
    switch (r) {
    case Refusal::EmptyUser: return QStringLiteral("请输入登录用户！");
    case Refusal::EmptyPassword: return QStringLiteral("请输入密码！");
    case Refusal::NoSuchUser: return QStringLiteral("用户名不存在！");
    case Refusal::WrongPassword: return QStringLiteral("密码错误！");
    case Refusal::None: break;
    }
    return {};
}

}  // namespace login
