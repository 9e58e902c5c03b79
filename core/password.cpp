#include "password.h"

#include "gbk.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace password {

namespace {

QByteArray pbkdf2Sha256(const QByteArray& pass, const QByteArray& salt, int iter, int len) {
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, pass);
    for (quint32 block = 1; out.size() < len; ++block) {
        QByteArray u = salt;
        u.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        mac.reset();
        mac.addData(u);
        u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iter; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    return out.left(len);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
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

}  // namespace

int iterations() { return settings::passwordIterations(); }

QString hash(const QString& plain) {
    QByteArray salt(16, 0);
    for (auto& c : salt) c = char(QRandomGenerator::system()->bounded(256));
    const int iter = iterations();
    const QByteArray key = pbkdf2Sha256(plain.toUtf8(), salt, iter, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iter)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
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
    if (isLegacy(stored))
        return constantTimeEqual(legacyDigest(plain).toLatin1(), stored.toLower().toLatin1());
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iter = parts[1].toInt(&ok);
    if (!ok || iter < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (key.isEmpty()) return false;
    return constantTimeEqual(pbkdf2Sha256(plain.toUtf8(), salt, iter, key.size()), key);
}

}  // namespace password
