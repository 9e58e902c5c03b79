#include "folders.h"

#include "filewrite.h"
#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>

namespace folders {

bool canWriteIn(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

void sync(const QString& dir) { platform::syncFolder(dir); }

bool createPrivate(const QString& path, QString* why) {
    platform::NewFile file;
    if (const int errnum = platform::createNew(path, true, &file)) {
        if (why)
            *why = QStringLiteral("无法建立文件 %1（%2）").arg(QDir::toNativeSeparators(path), files::reason(errnum));
        return false;
    }
    file.close();
    return true;
}

bool makePrivate(const QString& dir) {
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    QStringList missing;
    for (QString at = path; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at) break;
    }
    for (const QString& folder : missing)
        if (const int errnum = platform::createPrivateFolder(folder); errnum && errnum != EEXIST) return false;
    return QFileInfo(path).isDir();
}

void keepPrivate(const QString& dir) { platform::tightenFolder(dir); }

}  // namespace folders
