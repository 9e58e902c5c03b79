/*
 * Creates and checks stored password forms. hash makes an Argon2id string through libsodium.
 * verify recognises a 16-hex-digit legacy digest, an Argon2 string and a
 * "pbkdf2-sha256$iterations$salt$key" value. check adds a fresh Argon2id hash whenever needsRehash
 * finds the stored form out of date. scramVerifier builds a SCRAM-SHA-256 verifier from the same
 * PBKDF2 routine.
 */
#include "password.h"

#include "gbk.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <sodium.h>

#include <algorithm>

namespace password {

namespace {

// OWASP's Argon2id parameters (Password Storage Cheat Sheet).
constexpr unsigned long long kPasses = 2;
constexpr size_t kMemory = 19456u * 1024u;
// Stored PBKDF2 values outside this range are not ours; refusing them keeps a
// crafted value from stalling the login.
constexpr int kMinIterations = 1;
constexpr int kMaxIterations = 10'000'000;

bool sodiumReady() {
    // sodium_init runs once, on first use; a failure is remembered and makes later callers fail
    // instead of using the library.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Encodes each UTF-16 unit with the gbk table: codes below 0x80 take one byte, others two bytes
// with the high byte first, and a unit with no code becomes "?".
QByteArray codePage936Bytes(const QString& s) {
    QByteArray bytes;
    for (QChar ch : s) {
        const uint16_t code = gbk::code(ch.unicode());
        if (code == 0 && ch.unicode() != 0) bytes.append('?');  // what the ANSI conversion gives
        else if (code < 0x80) bytes.append(char(code));
        else bytes.append(char(code >> 8)).append(char(code & 0xFF));
    }
    return bytes;
}

bool isArgon2(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

// PBKDF2 with HMAC-SHA256 (RFC 8018, section 5.2) over libsodium's HMAC:
// the key's state is made once and copied for every HMAC of the rounds.
QByteArray pbkdf2Sha256(const QByteArray& pass, const QByteArray& salt, int iterations, int length) {
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char*>(pass.constData()), size_t(pass.size()));
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        unsigned char u[crypto_auth_hmacsha256_BYTES], t[crypto_auth_hmacsha256_BYTES];
        // Each HMAC starts from a copy of the keyed state, so the password is not keyed again in
        // every round.
        crypto_auth_hmacsha256_state st = keyed;
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()));
        crypto_auth_hmacsha256_update(&st, index, sizeof index);
        crypto_auth_hmacsha256_final(&st, u);
        std::copy(std::begin(u), std::end(u), std::begin(t));
        for (int i = 1; i < iterations; ++i) {
            st = keyed;
            crypto_auth_hmacsha256_update(&st, u, sizeof u);
            crypto_auth_hmacsha256_final(&st, u);
            // The block is the XOR of every round's output: U1 comes from the salt and block
            // index, and each later U from the previous one, so 3 iterations give U1^U2^U3.
            for (size_t k = 0; k < sizeof t; ++k) t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char*>(t), int(sizeof t));
        sodium_memzero(u, sizeof u);
        sodium_memzero(t, sizeof t);
    }
    sodium_memzero(&keyed, sizeof keyed);
    // Whole 32-byte blocks are made and then cut, so a 40-byte key takes two blocks truncated to
    // 40.
    out.truncate(length);
    return out;
}

bool verifyPbkdf2(const QByteArray& pass, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iter = parts[1].toInt(&ok);
    if (!ok || iter < kMinIterations || iter > kMaxIterations) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty key, or one over 64 bytes, is refused, which also limits pbkdf2Sha256 to at most
    // two blocks.
    if (key.isEmpty() || key.size() > 64 || !sodiumReady()) return false;
    const QByteArray got = pbkdf2Sha256(pass, salt, iter, int(key.size()));
    return sodium_memcmp(got.constData(), key.constData(), size_t(key.size())) == 0;
}

}  // namespace

QString hash(const QString& plain) {
    const QByteArray pass = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady() ||
        crypto_pwhash_str_alg(out, pass.constData(), size_t(pass.size()), kPasses, kMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

QString legacyDigest(const QString& plain) {
    const QByteArray md5 = QCryptographicHash::hash(codePage936Bytes(plain), QCryptographicHash::Md5);
    // Keeps hex digits 8 to 23 of the MD5, the middle 16 of its 32, which is the form isLegacy
    // recognises.
    return QString::fromLatin1(md5.toHex()).mid(8, 16);
}

bool isLegacy(const QString& stored) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]{16}$"));
    return re.match(stored).hasMatch();
}

bool verify(const QString& plain, const QString& stored) {
    if (isLegacy(stored)) {
        // The stored digest is lowered so upper-case hex still matches; both sides are 16 bytes
        // here.
        const QByteArray want = stored.toLower().toLatin1();
        const QByteArray got = legacyDigest(plain).toLatin1();
        return sodiumReady() && sodium_memcmp(want.constData(), got.constData(), 16) == 0;
    }
    const QByteArray pass = plain.toUtf8();
    if (isArgon2(stored)) {
        const QByteArray s = stored.toLatin1();
        return sodiumReady() && s.size() < crypto_pwhash_STRBYTES &&
               crypto_pwhash_str_verify(s.constData(), pass.constData(), size_t(pass.size())) == 0;
    }
    return verifyPbkdf2(pass, stored);
}

bool needsRehash(const QString& stored) {
    // Legacy and PBKDF2 values always need rehashing; an Argon2 string needs it when the library
    // finds its parameters differ from kPasses and kMemory.
    if (!isArgon2(stored)) return true;
    const QByteArray s = stored.toLatin1();
    return !sodiumReady() || crypto_pwhash_str_needs_rehash(s.constData(), kPasses, kMemory) != 0;
}

namespace {

// SASLprep (RFC 4013) as far as passwords need it: non-ASCII spaces become a
// space, characters commonly mapped to nothing go, then NFKC. A password
// holding what the profile prohibits (controls, private use, unassigned) is
// used as typed, as the server and libpq then do.
QByteArray saslPrepared(const QString& plain) {
    QString mapped;
    for (const char32_t c : plain.toUcs4()) {
        const bool space = c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
                           c == 0x205F || c == 0x3000;
        const bool nothing = c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
                             (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
                             c == 0xFEFF;
        // U+200B falls in both ranges; it is dropped with the characters mapped to nothing instead
        // of becoming a space.
        if (space && c != 0x200B) mapped += QLatin1Char(' ');
        else if (!nothing) mapped += QString::fromUcs4(&c, 1);
    }
    const QString prepared = mapped.normalized(QString::NormalizationForm_KC);
    for (const char32_t c : prepared.toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        // One prohibited character anywhere makes the whole password go unprepared, so its
        // non-ASCII spaces also stay as typed.
        if (cat == QChar::Other_Control || cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned ||
            cat == QChar::Other_Surrogate)
            return plain.toUtf8();
    }
    return prepared.toUtf8();
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& text) {
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
    crypto_auth_hmacsha256_final(&st, out);
    return QByteArray(reinterpret_cast<const char*>(out), int(sizeof out));
}

}  // namespace

QString scramVerifier(const QString& plain, QByteArray salt, int iterations) {
    if (!sodiumReady()) return {};
    if (salt.isEmpty()) {
        // An empty salt becomes 16 random bytes, so each such call gives a different verifier.
        salt.resize(16);
        randombytes_buf(salt.data(), size_t(salt.size()));
    }
    const QByteArray salted = pbkdf2Sha256(saslPrepared(plain), salt, iterations, crypto_auth_hmacsha256_BYTES);
    const QByteArray clientKey = hmacSha256(salted, QByteArrayLiteral("Client Key"));
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmacSha256(salted, QByteArrayLiteral("Server Key"));
    // Produces "SCRAM-SHA-256$iterations:salt$StoredKey:ServerKey" with the binary parts in
    // Base64; only the SHA-256 of the client key is kept.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

Check check(const QString& plain, const QString& stored) {
    Check c;
    c.ok = verify(plain, stored);
    // Only a successful check upgrades, so a wrong password never rewrites the stored value.
    if (c.ok && needsRehash(stored)) c.upgraded = hash(plain);  // stays empty if hashing failed
    return c;
}

}  // namespace password
