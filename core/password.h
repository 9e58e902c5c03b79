#pragma once
#include <QString>

namespace password {

// The form every new or changed password is stored in: Argon2id with the
// parameters OWASP recommends (19 MiB, two passes, one lane), as the usual
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<key>" string. Empty only when the
// memory for it could not be had.
QString hash(const QString& plain);

// The sixteen lower-case hex digits once used for stored passwords (digits
// 9..24 of the MD5 of the password's code-page-936 bytes). Only read, never written.
QString legacyDigest(const QString& plain);
bool isLegacy(const QString& stored);

// True when plain matches stored, whichever form it is in: Argon2id, the
// earlier "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64) or the old digest.
bool verify(const QString& plain, const QString& stored);

// True when a matching stored value should be rewritten in the current form.
bool needsRehash(const QString& stored);

// The whole check of a login: whether plain matches, and when it does and the
// stored form is outdated, the value to store instead. Slow by design and
// free of shared state, so it may run on a worker thread.
struct Check {
    bool ok = false;
    QString upgraded;  // empty: keep what is stored
};
Check check(const QString& plain, const QString& stored);

// What a PostgreSQL server keeps for a login password (SCRAM-SHA-256, RFC
// 5802 and 7677): "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>".
// Handing the server this instead of the password keeps the password out of
// its statement logs. The password is prepared as libpq prepares it
// (SASLprep: spaces mapped, invisible characters dropped, NFKC), so a typed
// password with full-width characters logs in. Empty salt: a random one.
QString scramVerifier(const QString& plain, QByteArray salt = {}, int iterations = 4096);

}  // namespace password
