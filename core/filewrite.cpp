#include "filewrite.h"

#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

QString reason(int errnum) {
    switch (errnum) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EFBIG: return QStringLiteral("文件超出了允许的大小");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case ENOENT: return QStringLiteral("文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EEXIST: return QStringLiteral("文件已存在");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EIO: return QStringLiteral("磁盘读写出错");
    case ENODEV:
    case ENXIO: return QStringLiteral("磁盘已被移除");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    case EINTR: return QStringLiteral("写入被中断");
    default: return QStringLiteral("系统错误 %1").arg(errnum);
    }
}

namespace {

bool fail(QString* error, const QString& path, int errnum) {
    if (error) *error = QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errnum));
    return false;
}

// Gives the finished temporary file its name unless that name is taken.
int linkInPlace(const QByteArray& tmp, const QByteArray& target) {
    if (::link(tmp.constData(), target.constData()) == 0) {
        ::unlink(tmp.constData());
        return 0;
    }
    const int e = errno;
    if (e == EEXIST) return e;
    // File systems without hard links (a FAT memory stick): rename, after
    // making sure nothing has the name.
    if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP && e != EMLINK && e != ENOSYS) return e;
    if (::access(target.constData(), F_OK) == 0) return EEXIST;
    if (::rename(tmp.constData(), target.constData()) != 0) return errno;
    return 0;
}

}  // namespace

bool writeNew(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    if (info.exists()) {
        if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray tmp = QFile::encodeName(QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName())) +
                     ".part-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, path, errno);
    // The permissions a new file gets (mkostemp makes it the owner's only).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    int errnum = 0;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0 && !errnum) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno != EINTR) errnum = errno;
        } else if (n == 0) {
            errnum = ENOSPC;
        } else {
            p += n;
            left -= n;
        }
    }
    // Space is often found missing only when the data reaches the disk.
    if (!errnum && ::fsync(fd) != 0) errnum = errno;
    struct stat st {};
    if (!errnum && (::fstat(fd, &st) != 0 || st.st_size != bytes.size())) errnum = errno ? errno : EIO;
    if (::close(fd) != 0 && !errnum) errnum = errno;
    if (!errnum) errnum = linkInPlace(tmp, target);
    if (errnum) {
        ::unlink(tmp.constData());
        if (errnum == EEXIST) {
            if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return fail(error, path, errnum);
    }
    folders::sync(info.absolutePath());  // the new name itself reaches the disk
    return true;
}

}  // namespace files
