#include "testplatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace testplatform {

bool hasModes() { return false; }
QString program(const QString& name) { return QCoreApplication::applicationDirPath() + u'/' + name + QStringLiteral(".exe"); }
bool hasFlockTool() { return false; }
bool hasLinuxTools() { return false; }
unsigned modeOf(const QString&) { return 0; }
void setMode(const QString& path, unsigned mode) {
    if (!QFileInfo(path).isFile()) return;
    QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(path, (mode & 0200) ? p | write : p & ~write);
}
unsigned setUmask(unsigned) { return 0; }
bool superuser() { return false; }
void becomeNobody() { qFatal("no other identity on Windows"); }
void becomeSuperuser() {}
FileSizeLimit::FileSizeLimit(long long) {}
FileSizeLimit::~FileSizeLimit() = default;
bool FileSizeLimit::available() { return false; }

}  // namespace testplatform
