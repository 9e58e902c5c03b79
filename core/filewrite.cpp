#include "filewrite.h"

#include "folders.h"
#include "settings.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// Writes all the bytes to a new file and checks its size; flushed to the
// disk when sync (space is often found missing only then). 0 or the error.
int writeAll(int fd, const QByteArray& bytes, bool sync) {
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
    if (!errnum && sync && ::fsync(fd) != 0) errnum = errno;
    struct stat st {};
    if (!errnum && (::fstat(fd, &st) != 0 || st.st_size != bytes.size())) errnum = errno ? errno : EIO;
    return errnum;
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

// The hidden name of a file or folder being written: ".<name>.part-XXXXXX".
QByteArray partPattern(const QFileInfo& info) {
    return QFile::encodeName(QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName())) + ".part-XXXXXX";
}

// Holds a hidden file or folder being written for as long as it is open, so
// that removeLeftovers() of another run never takes it. False when it was
// removed meanwhile (a new one is made then).
bool hold(const QByteArray& tmp, int* lockFd) {
    *lockFd = ::open(tmp.constData(), O_RDONLY | O_CLOEXEC);
    if (*lockFd < 0) return false;
    struct stat st {};
    if (::flock(*lockFd, LOCK_EX) == 0 && ::fstat(*lockFd, &st) == 0 && st.st_nlink > 0) return true;
    ::close(*lockFd);
    *lockFd = -1;
    return false;
}

void release(int lockFd) {
    if (lockFd >= 0) ::close(lockFd);
}

}  // namespace

bool writeNew(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    if (info.exists()) {
        if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray tmp;
    int fd = -1, lockFd = -1;
    for (int attempt = 0; attempt < 5 && lockFd < 0; ++attempt) {
        if (fd >= 0) ::close(fd);
        tmp = partPattern(info);
        fd = ::mkostemp(tmp.data(), O_CLOEXEC);
        if (fd < 0) return fail(error, path, errno);
        hold(tmp, &lockFd);
    }
    if (lockFd < 0) {
        ::close(fd);
        ::unlink(tmp.constData());
        return fail(error, path, EAGAIN);
    }
    // The permissions a new file gets (mkostemp makes it the owner's only).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    int errnum = writeAll(fd, bytes, true);
    if (::close(fd) != 0 && !errnum) errnum = errno;
    if (!errnum) errnum = linkInPlace(tmp, target);
    if (errnum) ::unlink(tmp.constData());
    release(lockFd);
    if (errnum) {
        if (errnum == EEXIST) {
            if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return fail(error, path, errnum);
    }
    folders::sync(info.absolutePath());  // the new name itself reaches the disk
    return true;
}

namespace {

// Gives a finished folder its name, never over anything that has it.
int renameFolder(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // File systems that cannot promise it (a FAT memory stick): rename after
    // making sure nothing has the name.
    if (::access(to.constData(), F_OK) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

bool writeNewFolder(const QString& path, const QList<std::pair<QString, QByteArray>>& files, QString* error) {
    const QFileInfo info(path);
    if (info.exists()) {
        if (error) *error = QStringLiteral("文件夹已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QByteArray tmp;
    int lockFd = -1;
    for (int attempt = 0; attempt < 5 && lockFd < 0; ++attempt) {
        tmp = partPattern(info);
        if (!::mkdtemp(tmp.data())) {
            if (error)
                *error = QStringLiteral("无法写入文件夹：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errno));
            return false;
        }
        hold(tmp, &lockFd);
    }
    if (lockFd < 0) {
        QDir(QFile::decodeName(tmp)).removeRecursively();
        if (error) *error = QStringLiteral("无法写入文件夹：%1（%2）").arg(QDir::toNativeSeparators(path), reason(EAGAIN));
        return false;
    }
    const QString tmpDir = QFile::decodeName(tmp);
    struct Released {
        int fd;
        ~Released() { release(fd); }
    } released{lockFd};
    // The folder is readable as the files in it are.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmp.constData(), 0777 & ~mask);
    auto discard = [&] { QDir(tmpDir).removeRecursively(); };
    auto failed = [&](int errnum) {
        discard();
        if (error)
            *error = QStringLiteral("无法写入文件夹：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errnum));
        return false;
    };
    // The files inside the hidden folder need no hidden names of their own;
    // they reach the disk together before the folder takes its name.
    for (const auto& [name, bytes] : files) {
        const QString file = QDir(tmpDir).filePath(name);
        if (name.isEmpty() || QDir::cleanPath(file) != file || !QDir().mkpath(QFileInfo(file).absolutePath()))
            return failed(EINVAL);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return failed(errno);
        int errnum = writeAll(fd, bytes, false);
        if (::close(fd) != 0 && !errnum) errnum = errno;
        if (errnum) return failed(errnum);
    }
    {
        const int dirFd = ::open(tmp.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int errnum = dirFd < 0 ? errno : ::syncfs(dirFd) != 0 ? errno : 0;
        if (dirFd >= 0) ::close(dirFd);
        if (errnum) return failed(errnum);
    }
    const int errnum = renameFolder(tmp, QFile::encodeName(info.absoluteFilePath()));
    if (errnum) {
        discard();
        if (error)
            *error = errnum == EEXIST
                         ? QStringLiteral("文件夹已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("无法写入文件夹：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errnum));
        return false;
    }
    folders::sync(info.absolutePath());
    return true;
}

QString fileNamePart(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool refused = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             QStringLiteral("/\\:*?\"<>|").contains(c);
        out += refused ? QChar(u'_') : c;
    }
    // Room for the date, a counter and the extension within the 255 bytes a
    // name may take (a Chinese character takes three).
    constexpr int kMaxCharacters = 60;
    if (out.size() > kMaxCharacters) {
        qsizetype cut = kMaxCharacters;
        if (out.at(cut - 1).isHighSurrogate()) --cut;
        out.truncate(cut);
    }
    while (!out.isEmpty() && (out.front().isSpace() || out.front() == u'.')) out.remove(0, 1);
    while (!out.isEmpty() && (out.back().isSpace() || out.back() == u'.')) out.chop(1);
    if (out.isEmpty()) return QStringLiteral("排课导出");
    // Names Windows keeps for its devices, whatever follows the first dot
    // ("CON", "nul.txt", "COM1"): a "_" makes them ordinary names.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9¹²³]|LPT[0-9¹²³])"
                                                          "\\s*(\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = device.match(out); m.hasMatch()) out.insert(m.capturedLength(1), u'_');
    return out;
}

void removeLeftovers(const QString& dir) {
    static const QRegularExpression part(QStringLiteral("^\\..+\\.part-[A-Za-z0-9]{6}$"));
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!part.match(name).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(d.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // Taken only when no writer holds it: the run that made it has ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (S_ISDIR(st.st_mode)) QDir(QFile::decodeName(path)).removeRecursively();
            else ::unlink(path.constData());
        }
        ::close(fd);
    }
}

QString newFileName(const QString& dir, const QString& name, const QString& ext) {
    const QString base = fileNamePart(name) + u'_' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QDir d(dir);
    QString path = d.filePath(base + ext);
    for (int i = 2; QFileInfo::exists(path); ++i) path = d.filePath(base + u'(' + QString::number(i) + u')' + ext);
    return path;
}

QString outputDir(QString* error) {
    const QString dir = settings::outputFolder();
    if (QDir().mkpath(dir)) {
        removeLeftovers(dir);
        return dir;
    }
    if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir));
    return {};
}

QString writeNewOutput(const QByteArray& bytes, const QString& name, const QString& ext, QString* error) {
    const QString dir = outputDir(error);
    if (dir.isEmpty()) return {};
    const QString path = newFileName(dir, name, ext);
    if (!writeNew(path, bytes, error)) return {};
    return path;
}

}  // namespace files
