#include "appcontext.h"

#include <QCoreApplication>
#include <QDir>

namespace app {

namespace {
QString& programDirRef() {
    static QString dir;
    return dir;
}
}  // namespace

bool Globals::readOnly() const { return gQx == kRoleReadOnly; }

Globals& g() {
    static Globals globals;
    return globals;
}

QString programDir() {
    QString& dir = programDirRef();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return dir;
}

void setProgramDir(const QString& dir) { programDirRef() = dir; }

QString dataDir() { return QDir(programDir()).filePath(QStringLiteral("data")); }

QString xltPath(const QString& below) {
    QString t = below;
    t.replace(u'\\', u'/');
    return QDir(programDir()).filePath(QStringLiteral("xlt/") + t);
}

QString databasePath() { return QDir(dataDir()).filePath(QStringLiteral("pkmaindata.db")); }

}  // namespace app
