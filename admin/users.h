#pragma once
#include "refusal.h"

#include <QList>
#include <QString>

#include <optional>

// Login users (admin_User): the list, the checks of the user screens, adding,
// changing and deleting users, and a user changing their own password and
// contact data. Passwords are stored only through password::hash.
namespace users {

struct User {
    qint64 id = 0;
    QString login, xm, qx, sj, email;
};

// Every user in ID order.
QList<User> all();

// An e-mail address as the user screens accept it: one "@" with a non-empty
// part on each side made of ASCII letters, digits, "_", "-" and "."; neither
// part begins or ends with "."; no ".." anywhere; the part after "@" holds a
// "." and its last label is two or three characters long.
bool isValidEmail(const QString& address);

// The refusal of an address that is not valid; the screens empty the box.
inline const QString kBadEmail = QStringLiteral("请录入正确的Email地址！");
// Passwords have at least this many characters (when adding, and on the
// password-change screen).
inline constexpr int kMinPassword = 5;

// The boxes of the user screen as typed; qx is the chosen role's text, empty
// when no role is chosen.
struct Input {
    QString login, pwd, xm, sj, email, qx;
};

// The checks that need no database, in the screen's order (user name, full
// name, mobile, e-mail, role; when adding also the password). The user name
// is taken without the blanks around it (names::clean) and checked as a
// name of at most login::kMaxName characters; a password typed has at most
// login::kMaxPassword.
std::optional<Refusal> check(const Input& in, bool adding);

// Adds a user after check(): refuses a user name or an e-mail address that
// another user has (an empty address is no address and never a duplicate;
// names compare without regard to case and to blanks around them).
std::optional<Refusal> add(const Input& in);

// Rewrites user id after check(); the password only when one was typed.
// Refuses another user's name or address, and taking the role
// "超级管理员" from the only user who has it.
std::optional<Refusal> update(qint64 id, const Input& in);

// Deletes user id; refuses deleting the only "超级管理员".
std::optional<Refusal> remove(qint64 id);

// The logged-in user's own record for the password-change screen.
std::optional<User> byLogin(const QString& login);

// The password-change screen's boxes (login and xm as shown, read-only).
struct OwnChange {
    QString login, xm, oldPwd, newPwd, repeated, sj, email;
};

// Refusals after which the password-change screen empties boxes.
inline const QString kWrongOldPassword = QStringLiteral("您输入的旧密码不对！");
inline const QString kPasswordsDiffer = QStringLiteral("两次输入的密码不一致！");

// Checks and stores the logged-in user's own change, in the screen's order:
// the old password is needed for a new one and must match the stored one,
// new and repeated agree, the contact data is there and valid, a new
// password is long enough. Then the new password (when typed), mobile and
// e-mail of that user only are written; nothing when a check refuses.
std::optional<Refusal> changeOwn(const QString& who, const OwnChange& in);

}  // namespace users
