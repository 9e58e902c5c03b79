#pragma once
#include <QString>

namespace password {

// The form every new or changed password is stored in:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>".
QString hash(const QString& plain);

// The sixteen lower-case hex digits once used for stored passwords (digits
// 9..24 of the MD5 of the password's code-page-936 bytes). Only read, never written.
QString legacyDigest(const QString& plain);
bool isLegacy(const QString& stored);

// True when plain matches stored, whichever of the two forms it is in.
bool verify(const QString& plain, const QString& stored);

// Iterations used for new hashes (read from the settings file).
int iterations();

}  // namespace password
