#include "password.h"

#include "gbk.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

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
    static const bool ready = sodium_init() >= 0;
    return ready;
}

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

bool verifyPbkdf2(const QByteArray& pass, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iter = parts[1].toInt(&ok);
    if (!ok || iter < kMinIterations || iter > kMaxIterations) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (key.isEmpty() || key.size() > 64) return false;
    QByteArray got(key.size(), 0);
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iter, EVP_sha256(), int(got.size()),
                          reinterpret_cast<unsigned char*>(got.data())) != 1)
        return false;
    return CRYPTO_memcmp(got.constData(), key.constData(), size_t(key.size())) == 0;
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
    return QString::fromLatin1(md5.toHex()).mid(8, 16);
}

bool isLegacy(const QString& stored) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]{16}$"));
    return re.match(stored).hasMatch();
}

bool verify(const QString& plain, const QString& stored) {
    if (isLegacy(stored)) {
        const QByteArray want = stored.toLower().toLatin1();
        const QByteArray got = legacyDigest(plain).toLatin1();
        return CRYPTO_memcmp(want.constData(), got.constData(), 16) == 0;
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
    if (!isArgon2(stored)) return true;
    const QByteArray s = stored.toLatin1();
    return !sodiumReady() || crypto_pwhash_str_needs_rehash(s.constData(), kPasses, kMemory) != 0;
}

Check check(const QString& plain, const QString& stored) {
    Check c;
    c.ok = verify(plain, stored);
    if (c.ok && needsRehash(stored)) c.upgraded = hash(plain);  // stays empty if hashing failed
    return c;
}

}  // namespace password
