#include "settings.h"

#include "appcontext.h"

#include <QDir>
#include <QSettings>

namespace settings {

namespace {
QVariant read(const QString& key, const QVariant& fallback) {
    QSettings s(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat);
    return s.value(key, fallback);
}
}  // namespace

QString defaultPassword() {
    return read(QStringLiteral("security/default_password"), QStringLiteral("paike")).toString();
}

QString outputFolder() {
    const QString dir = read(QStringLiteral("output/folder"), QString()).toString();
    if (!dir.isEmpty()) return dir;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("排课导出"));
}

int passwordIterations() {
    const int n = read(QStringLiteral("security/pbkdf2_iterations"), 120000).toInt();
    return n < 100000 ? 100000 : n;
}

}  // namespace settings
