/*
 * Checks typed login names and passwords against admin_User and slows down repeated wrong
 * passwords. authenticate runs lookup, which validates the input and finds the account, then
 * password::check, and then either failed or finish. finish upgrades the stored hash, clears the
 * failure count, sets the shared login values and calls the hook set by setAfterLogin. Failure
 * counts are written to tb_login_fail by store and read back by failuresOf, and a process-wide
 * hash keeps those that could not be written.
 */
#include "login.h"

#include "appcontext.h"
#include "db.h"
#include "names.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace login {

namespace {

struct Failures {
    int count = 0;
    qint64 last = 0;  // ms since 1970 UTC
};

// Failures that could not be written to the database, by login name in
// lower case (the database compares names without regard to case).
QHash<QString, Failures>& unsaved() {
    static QHash<QString, Failures> h;
    return h;
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// Failures are kept by the login name without blanks around it.
Failures failuresOf(const QString& user) {
    const QString login = names::clean(user);
    Failures f;
    // Only the newest row counts (highest ID), in case several were left for one login.
    if (db::isOpen()) try {
        QSqlQuery q = db::exec(QStringLiteral("select cs, zhsj from tb_login_fail where login=? order by ID desc"),
                               {login});
        if (q.next()) f = Failures{q.value(0).toInt(), q.value(1).toLongLong()};
    } catch (const db::Error&) {
        // A database that cannot be read here (an older read-only file
        // without the table) counts in memory only.
    }
    const auto kept = unsaved().constFind(login.toLower());
    // A record kept in memory replaces the database's only when its last failure is later, for
    // example after the database stopped accepting writes partway through a run.
    if (kept != unsaved().constEnd() && kept->last > f.last) f = *kept;
    return f;
}

void store(const QString& user, const Failures& f) {
    const QString login = names::clean(user);
    try {
        if (!db::isOpen()) throw db::Error(QStringLiteral("no connection"), {});
        db::Transaction t;
        // Deleting every row for the login before inserting leaves at most one row per name; a
        // zero count, as after a login, only deletes.
        db::exec(QStringLiteral("delete from tb_login_fail where login=?"), {login});
        if (f.count > 0)
            db::insert(QStringLiteral("tb_login_fail"), {{"login", login}, {"cs", f.count}, {"zhsj", f.last}});
        t.commit();
        unsaved().remove(login.toLower());
    } catch (const db::Error&) {
        if (f.count > 0) unsaved().insert(login.toLower(), f);
        else unsaved().remove(login.toLower());
    }
}

}  // namespace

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

qsizetype characters(const QString& s) { return s.toUcs4().size(); }

QString nameProblem(const QString& cleaned) {
    if (cleaned.isEmpty()) return {};
    return names::problem(cleaned, QStringLiteral("用户名"), kMaxName);
}

QString passwordProblem(const QString& password) {
    if (characters(password) > kMaxPassword) return QStringLiteral("密码不能超过 %1 个字符！").arg(kMaxPassword);
    return {};
}

QString serverRole(const QString& mark, const QString& login) {
    const QString name = names::clean(login).toLower();
    const QString role = name + u'@' + mark;
    // The limit is 63 bytes of UTF-8, not characters. For example, a 20-character Chinese name
    // takes 60 bytes, plus "@" and a 3-letter mark makes 64, so it switches to the digest form.
    if (role.toUtf8().size() <= 63) return role;
    // Uses the first 24 hex digits of the name's SHA-256, so "u_", the digest, "@" and a mark that
    // passes isMark stay within 2+24+1+20 = 47 bytes.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("u_") + QString::fromLatin1(digest) + u'@' + mark;
}

bool isMark(const QString& mark) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    return ok.match(mark).hasMatch();
}

namespace {
std::function<void(const Account&, const QString&)>& afterLogin() {
    static std::function<void(const Account&, const QString&)> hook;
    return hook;
}
}  // namespace

void setAfterLogin(std::function<void(const Account&, const QString& password)> hook) {
    afterLogin() = std::move(hook);
}

Refusal lookup(const QString& user, const QString& pass, Account* account, bool withHash) {
    const QString name = names::clean(user);
    if (name.isEmpty()) return Refusal::EmptyUser;
    if (pass.isEmpty()) return Refusal::EmptyPassword;
    if (name.size() > kMaxName) return Refusal::UserTooLong;
    if (!passwordProblem(pass).isEmpty()) return Refusal::PasswordTooLong;
    // The stored login is trimmed of every blank and compared without case, so names stored before
    // cleaning still match. Among several matches, the exact spelling comes first and then the
    // lowest ID. With withHash false, the pwd column becomes an empty literal.
    QSqlQuery q = db::exec(QStringLiteral("select ID, login, %1, xm, qx from admin_User "
                                          "where trim(login, ?) = ? collate nocase order by login = ? desc, ID")
                               .arg(withHash ? QStringLiteral("pwd") : QStringLiteral("''")),
                           {names::blanks(), name, name});
    if (!q.next()) return Refusal::NoSuchUser;
    *account = Account{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()};
    // The wait is checked by the stored login before any password check, so a name that must wait
    // is refused without counting another failure.
    if (waitFor(account->login).ms > 0) return Refusal::MustWait;
    return Refusal::None;
}

int waitAfter(int failures) {
    if (failures < 3) return 0;
    // The wait doubles from the third failure: 3→1, 4→2, 5→4, 6→8, 7→16 seconds, and 8 or more
    // gives 32, capped to 30. The inner min keeps the shift small for large counts.
    return std::min(30, 1 << std::min(failures - 3, 5));
}

Wait waitFor(const QString& user) {
    if (names::clean(user).isEmpty()) return {};
    const Failures f = failuresOf(user);
    // For example, 4 failures give 2000 ms; if the last one was 500 ms ago, 1500 ms remain.
    const qint64 wait = qint64(waitAfter(f.count)) * 1000;
    // A clock set back never makes the wait longer than it is.
    return Wait{f.count, std::clamp(f.last + wait - now(), qint64(0), wait)};
}

void failed(const QString& login) {
    Failures f = failuresOf(login);
    ++f.count;
    f.last = now();
    store(login, f);
}

void finish(const Account& account, const password::Check& check, const QString& pass) {
    if (!check.upgraded.isEmpty()) {
        try {
            db::exec(QStringLiteral("update admin_User set pwd=? where ID=?"), {check.upgraded, account.id});
        } catch (const db::Error&) {
            // A read-only database keeps the older form; it still logs in.
        }
    }
    // Storing an empty record deletes the login's row and its in-memory count.
    store(account.login, Failures{});
    app::g().gLogin = account.login;
    app::g().gXm = account.xm;
    app::g().gQx = account.qx;
    // The hook runs last, after the shared values are set, and receives the password as typed.
    if (afterLogin()) afterLogin()(account, pass);
}

Refusal authenticate(const QString& user, const QString& pass) {
    Account account;
    const Refusal r = lookup(user, pass, &account);
    if (r != Refusal::None) return r;
    const password::Check check = password::check(pass, account.pwd);
    if (!check.ok) {
        failed(account.login);
        return Refusal::WrongPassword;
    }
    finish(account, check, pass);
    return Refusal::None;
}

QString refusalText(Refusal r) {
    switch (r) {
    case Refusal::EmptyUser: return QStringLiteral("请输入登录用户！");
    case Refusal::EmptyPassword: return QStringLiteral("请输入密码！");
    // Builds a text one character over the limit, so the length message and its number come from
    // one place.
    case Refusal::UserTooLong: return nameProblem(QString(kMaxName + 1, QLatin1Char('x')));
    case Refusal::PasswordTooLong: return passwordProblem(QString(kMaxPassword + 1, QLatin1Char('x')));
    case Refusal::NoSuchUser: return QStringLiteral("用户名不存在！");
    case Refusal::WrongPassword: return QStringLiteral("密码错误！");
    case Refusal::MustWait:
    case Refusal::None: break;
    }
    return {};
}

}  // namespace login
