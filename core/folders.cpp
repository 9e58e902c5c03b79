#include "folders.h"

#include "filewrite.h"
#include "platform.h"

#include <QDir>
#include <QTemporaryFile>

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

}  // namespace folders
