#pragma once
#include <QString>

namespace login {

// True while the administrator account still has the default password; the
// login window then offers it.
bool defaultAccountActive();

// Name of the school from 单位信息, or "单位信息未知".
QString readUnitName();

enum class Refusal { None, EmptyUser, EmptyPassword, NoSuchUser, WrongPassword };

// Checks the refusals in order. On success sets gLogin, gXm and gQx and
// rewrites a password still kept in the old digest form in the safe form.
Refusal authenticate(const QString& user, const QString& pass);
QString refusalText(Refusal r);

}  // namespace login
