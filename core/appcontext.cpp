#include "appcontext.h"

#include "folders.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

struct Places {
    bool decided = false;
    Layout layout = Layout::Portable;
    QString program, work, data;
};

Places& places() {
    static Places p;
    return p;
}

// Decided once, from where the executable lies.
const Places& decided() {
    Places& p = places();
    if (p.decided) return p;
    p.decided = true;
    const QDir exe(QCoreApplication::applicationDirPath());
    p.program = exe.exists(QStringLiteral("xlt")) || !exe.exists(QStringLiteral("../share/paike"))
                    ? exe.absolutePath()
                    : QDir::cleanPath(exe.filePath(QStringLiteral("../share/paike")));
    // A data folder beside the program that can be written, or that holds a
    // database (a read-only memory stick), keeps everything beside it.
    const QString data = exe.filePath(QStringLiteral("data"));
    const bool portable = QFileInfo(data).isDir() &&
                          (folders::canWriteIn(data) || QFileInfo::exists(QDir(data).filePath(QStringLiteral("pkmaindata.db"))));
    if (portable) {
        p.layout = Layout::Portable;
        p.work = exe.absolutePath();
    } else {
        p.layout = Layout::Installed;
        p.work = QDir(platform::userDataRoot()).filePath(QStringLiteral("paike"));
    }
    p.data = QDir(p.work).filePath(QStringLiteral("data"));
    return p;
}

}  // namespace

bool Globals::readOnly() const { return gQx == kRoleReadOnly; }

Globals& g() {
    static Globals globals;
    return globals;
}

Layout layout() { return decided().layout; }

QString layoutText() {
    const QString where = QDir::toNativeSeparators(dataDir());
    switch (layout()) {
    case Layout::Portable: return QStringLiteral("便携方式：数据保存在程序所在文件夹中（%1）").arg(where);
    case Layout::Installed: return QStringLiteral("安装方式：数据保存在用户的数据文件夹中（%1）").arg(where);
    case Layout::Given: return QStringLiteral("指定的数据文件夹（%1）").arg(where);
    }
    return where;
}

QString programDir() { return decided().program; }
QString workDir() { return decided().work; }
QString dataDir() { return decided().data; }

QString xltPath(const QString& below) {
    QString t = below;
    t.replace(u'\\', u'/');
    return QDir(programDir()).filePath(QStringLiteral("xlt/") + t);
}

QString databasePath() { return QDir(dataDir()).filePath(QStringLiteral("pkmaindata.db")); }

void setProgramDir(const QString& dir) {
    Places& p = places();
    p.decided = true;
    p.layout = Layout::Portable;
    p.program = p.work = dir;
    p.data = QDir(dir).filePath(QStringLiteral("data"));
}

void useDataDir(const QString& dir) {
    decided();
    Places& p = places();
    const QFileInfo f(dir);
    p.layout = Layout::Given;
    p.data = f.absoluteFilePath();
    p.work = f.fileName() == QLatin1String("data") ? f.absolutePath() : p.data;
}

}  // namespace app
