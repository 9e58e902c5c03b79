#include "login.h"

#include "appcontext.h"
#include "db.h"
#include "password.h"
#include "settings.h"

namespace login {

bool defaultAccountActive() {
    QSqlQuery q = db::exec(QStringLiteral("select pwd from admin_User where login=?"), {settings::kDefaultLogin});
    const QString pass = settings::defaultPassword();
    while (q.next())
        if (password::verify(pass, q.value(0).toString())) return true;
    return false;
}

QString readUnitName() {
    const QVariant v = db::value(QStringLiteral("select 单位名称 from 单位信息 limit 1"));
    if (!v.isValid()) return QStringLiteral("单位信息未知");
    return v.toString();
}

Refusal authenticate(const QString& user, const QString& pass) {
    if (user.isEmpty()) return Refusal::EmptyUser;
    if (pass.isEmpty()) return Refusal::EmptyPassword;
    QSqlQuery q = db::exec(QStringLiteral("select ID, login, pwd, xm, qx from admin_User where login=? order by ID"),
                           {user});
    if (!q.next()) return Refusal::NoSuchUser;
    const QString stored = q.value(2).toString();
    if (!password::verify(pass, stored)) return Refusal::WrongPassword;
    const qint64 id = q.value(0).toLongLong();
    app::g().gLogin = q.value(1).toString();
    app::g().gXm = q.value(3).toString();
    app::g().gQx = q.value(4).toString();
    if (password::isLegacy(stored))
        db::exec(QStringLiteral("update admin_User set pwd=? where ID=?"), {password::hash(pass), id});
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
