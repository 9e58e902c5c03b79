#pragma once
#include "password.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace login {

// Stored passwords of the default account ("admin"); read on the window thread.
QStringList defaultAccountHashes();
// True when one of them is the given default password (slow: a password
// check; free of shared state, so it may run on a worker thread).
bool isDefaultPassword(const QStringList& hashes, const QString& defaultPassword);
// Both in a row: the administrator still has the default password, and the
// login window offers it.
bool defaultAccountActive();

// The server login role of a program user, for a school whose users log in
// to the server with roles of their own (admin/serverroles.h): the login
// name without blanks around it, in lower case, "@" and the school's mark;
// a name too long for the server (63 bytes) is replaced by a digest of it.
QString serverRole(const QString& mark, const QString& login);
// Whether a school's mark can be taken: 1 to 20 ASCII letters, digits, "_" and "-".
bool isMark(const QString& mark);

// Name of the school from 单位信息, or "单位信息未知".
QString readUnitName();

// Length of a password in characters as the user counts them (a character
// outside the basic plane is one, not two).
qsizetype characters(const QString& s);
// Longest login name and password, in characters.
inline constexpr int kMaxName = 64;
inline constexpr int kMaxPassword = 64;
// Why a login name (cleaned, names::clean) or a password cannot be taken:
// "用户名不能超过 64 个字符！" and the like; empty when it can. An empty one
// is for the caller to refuse in its own words.
QString nameProblem(const QString& cleaned);
QString passwordProblem(const QString& password);

enum class Refusal { None, EmptyUser, EmptyPassword, UserTooLong, PasswordTooLong, NoSuchUser, MustWait,
                     WrongPassword };

struct Account {
    qint64 id = 0;
    QString login, pwd, xm, qx;
};

// Called after every successful login with the password typed (set once by
// the user management, which keeps the server's roles in step). Failures are
// its own to handle.
void setAfterLogin(std::function<void(const Account&, const QString& password)> hook);

// The refusals that come before the password check, in order; None with the
// account filled when the password is to be checked. The typed user name is
// taken without the blanks around it (names::clean), and finds a stored
// name that differs only in such blanks or in case.
// withHash false leaves the stored password out (pwd empty): a server that
// checked the password itself when the user logged in keeps it from them.
Refusal lookup(const QString& user, const QString& pass, Account* account, bool withHash = true);

// Wrong passwords in a row make later tries of the same login name wait:
// after the third 1 second, then 2, 4, 8, 16 and at most 30 seconds. The
// count is kept in the database (tb_login_fail), so it survives a restart;
// a database that cannot be written keeps it for the program's run.
struct Wait {
    int failures = 0;  // wrong passwords in a row
    qint64 ms = 0;     // still to wait now; 0: a try is taken
};
// Seconds to wait after so many wrong passwords in a row.
int waitAfter(int failures);
// The wait of a typed login name (blanks around it dropped); never throws.
Wait waitFor(const QString& user);
// A wrong password for the account's login name; a successful login
// (finish) forgets them. Never throws.
void failed(const QString& login);

// After a successful check: stores the upgraded password form when there is
// one (best effort: a read-only database keeps the old form and the login
// still succeeds), forgets the wrong passwords before, then sets gLogin,
// gXm and gQx, and gives the password typed to the hook of setAfterLogin.
void finish(const Account& account, const password::Check& check, const QString& pass);

// lookup, password::check and finish (or failed) in a row. The shared login
// values change only on success.
Refusal authenticate(const QString& user, const QString& pass);
// The message of a refusal; empty for MustWait, which the login window
// shows as a countdown instead.
QString refusalText(Refusal r);

}  // namespace login
