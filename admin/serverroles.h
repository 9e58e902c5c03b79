#pragma once
#include <QString>

#include <optional>

// Server accounts of the program's users. On a PostgreSQL server a school may
// give every user of the program a login role of their own, so that the
// server itself keeps a 只读用户 from changing anything and names who
// changed what in the record of changes. The roles of one school carry the
// school's mark (a short name chosen when this is turned on):
//   <user>@<mark>           one per user, LOGIN, the user's password
//   paike_read@<mark>       reads every table (the password hashes excepted),
//                           changes only its member's own password and contacts
//   paike_admin@<mark>      reads and changes everything (超级管理员; such
//                           users' roles may also create and change roles)
// The mark is kept in tb_server_roles (the row without a login), beside one
// row per user naming their role. The computers that log in this way name the
// mark in their settings ([database] roles=<mark>, settings::databaseServer).
namespace serverroles {

// Whether the school on the shared connection has turned this on; its mark.
std::optional<QString> mark();

// Why a mark cannot be taken (empty when it can): 1 to 20 ASCII letters,
// digits, "_" and "-".
QString markProblem(const QString& mark);

// Turns it on for the school on the shared connection (a server database,
// connected as the owner of its tables, with the right to create roles):
// creates the two group roles, grants them their rights, and gives the
// logged-in user (whose password is given again) a role of their own. The
// other users get theirs when they next log in on this account, or when
// 用户管理 sets their password. Throws db::Error with the reason.
void enable(const QString& mark, const QString& login, const QString& password);

// Grants the group roles their rights on every table again (after a restore,
// or after an upgrade that added tables). Nothing when not turned on.
void grant();

// A user's role made to match their row: created when missing (only with a
// password), the password set when one is given, the group by their right
// (权限). Runs inside the caller's transaction; nothing when not turned on.
void sync(const QString& login, const QString& right, const std::optional<QString>& password);
// After a login on a shared account that may manage roles: the user's role
// made or brought in step with the password typed. Never throws.
void afterLogin(const QString& login, const QString& right, const QString& password);
// A user renamed: their role follows.
void rename(const QString& oldLogin, const QString& newLogin);
// A user deleted: their role goes.
void drop(const QString& login);

// The logged-in user changes their own password: on the server, in their
// own role (which needs no right to manage roles). Nothing when not turned on.
void changeOwnPassword(const QString& login, const QString& password);

// Whether the password is that user's, asked of the server by logging in
// with it beside the shared connection (the hashes are not theirs to read).
bool passwordMatches(const QString& login, const QString& password);

// Whether the shared connection is logged in with a user's own role.
bool loggedInAsUser();

}  // namespace serverroles
