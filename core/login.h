#pragma once
#include "password.h"

#include <QString>
#include <QStringList>

namespace login {

// Stored passwords of the default account ("admin"); read on the window thread.
QStringList defaultAccountHashes();
// True when one of them is the given default password (slow: a password
// check; free of shared state, so it may run on a worker thread).
bool isDefaultPassword(const QStringList& hashes, const QString& defaultPassword);
// Both in a row: the administrator still has the default password, and the
// login window offers it.
bool defaultAccountActive();

// Name of the school from 单位信息, or "单位信息未知".
QString readUnitName();

enum class Refusal { None, EmptyUser, EmptyPassword, NoSuchUser, WrongPassword };

struct Account {
    qint64 id = 0;
    QString login, pwd, xm, qx;
};

// The refusals that come before the password check, in order; None with the
// account filled when the password is to be checked.
Refusal lookup(const QString& user, const QString& pass, Account* account);

// After a successful check: stores the upgraded password form when there is
// one (best effort: a read-only database keeps the old form and the login
// still succeeds), then sets gLogin, gXm and gQx.
void finish(const Account& account, const password::Check& check);

// lookup, password::check and finish in a row. The shared login values
// change only on success.
Refusal authenticate(const QString& user, const QString& pass);
QString refusalText(Refusal r);

}  // namespace login
