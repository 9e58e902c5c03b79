/*
 * Implements the platform interface for POSIX systems with plain system calls. Paths become the
 * file system's bytes through QFile::encodeName, and every failure is returned as the errno value
 * itself. New files and folders get random names and are written and checked through NewFile, then
 * moved to their final names by renameNoReplace or renameReplacing and flushed with the sync
 * functions. PartHold and FolderLock rest on flock locks, which last as long as their descriptor,
 * so the system drops them when it closes or the process ends. gbkCode converts one UTF-16 unit at
 * a time through an iconv converter kept for the program's life.
 */
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QStringList arguments(int argc, char* argv[]) {
    QStringList out;
    // Starts at 1 to skip the program's name; the bytes are decoded in the locale's encoding.
    for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

void prepareConsole() {}

QString userDataRoot() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString computerSettingsFile() { return QStringLiteral("/etc/paike/paike.ini"); }

QString passwordFileName() { return QStringLiteral("~/.pgpass"); }

// ---- files and folders ------------------------------------------------------------------------

namespace {

QByteArray name(const QString& path) { return QFile::encodeName(path); }

// umask can only be read by replacing it, so it is set to 0 and put straight back. The value is
// what new files lose: a mask of 022 turns 0666 into 0644.
mode_t creationMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

NewFile::~NewFile() {
    if (isOpen()) ::close(int(handle_));
}

// write may take fewer bytes than asked, so it loops; EINTR is retried, and a write of zero bytes
// counts as a full disk.
int NewFile::write(const QByteArray& bytes, bool sync) {
    const int fd = int(handle_);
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
    // The size check assumes the file began empty and got only these bytes. When only the size
    // differs errno may be 0, so EIO is returned.
    if (!errnum && (::fstat(fd, &st) != 0 || st.st_size != bytes.size())) errnum = errno ? errno : EIO;
    return errnum;
}

int NewFile::close() {
    if (!isOpen()) return 0;
    // The handle is marked closed even when close fails, so the destructor never closes it a
    // second time.
    const int rc = ::close(int(handle_));
    handle_ = invalid;
    return rc == 0 ? 0 : errno;
}

int createHidden(const QString& prefix, NewFile* file, QString* path) {
    QByteArray tmp = name(prefix) + "XXXXXX";
    // mkostemp replaces the six X's in tmp with random characters and creates the file
    // exclusively, so tmp ends up holding the name made.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    ::fchmod(fd, 0666 & ~creationMask());  // mkostemp makes it the owner's only
    file->handle_ = fd;
    *path = QFile::decodeName(tmp);
    return 0;
}

int createNew(const QString& path, bool ownerOnly, NewFile* file) {
    // O_EXCL makes the call fail with EEXIST when the name is taken; the mode given is still
    // reduced by the umask.
    const int fd = ::open(name(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) return errno;
    if (ownerOnly) ::fchmod(fd, 0600);  // whatever the process's file-creation mask
    file->handle_ = fd;
    return 0;
}

int createPrivateFolder(const QString& path) {
    const QByteArray n = name(path);
    if (::mkdir(n.constData(), 0700) != 0) return errno;
    ::chmod(n.constData(), 0700);  // whatever the creation mask
    return 0;
}

void tightenFolder(const QString& dir) {
    struct stat st {};
    const QByteArray n = name(dir);
    // Only a folder the user owns that grants group or others any right is changed: 0755 becomes
    // 0700.
    if (::stat(n.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077))
        ::chmod(n.constData(), st.st_mode & 0700);
}

int createHiddenFolder(const QString& prefix, QString* path) {
    QByteArray tmp = name(prefix) + "XXXXXX";
    // mkdtemp makes the folder 0700; the chmod widens it to what the umask allows, e.g. 0755 under
    // 022.
    if (!::mkdtemp(tmp.data())) return errno;
    ::chmod(tmp.constData(), 0777 & ~creationMask());  // readable as the files in it are
    *path = QFile::decodeName(tmp);
    return 0;
}

int renameNoReplace(const QString& fromPath, const QString& toPath) {
    const QByteArray from = name(fromPath), to = name(toPath);
    struct stat st {};
    const bool isFile = ::lstat(from.constData(), &st) == 0 && S_ISREG(st.st_mode);
    // After the link the file has both names for a moment; unlinking the old one completes the
    // move. The listed errors mean the file system has no hard links and fall through; any other,
    // EEXIST included, is returned.
    if (isFile) {
        // A hard link fails when the name is taken, on every file system that has them.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return 0;
        }
        const int e = errno;
        if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP && e != EMLINK && e != ENOSYS) return e;
    } else {
#ifdef RENAME_NOREPLACE
        // EINVAL or ENOSYS means the kernel or the file system lacks the flag, so the
        // check-then-rename below is used.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    }
    // File systems that cannot promise it (a FAT memory stick): rename after
    // making sure nothing has the name.
    if (::access(to.constData(), F_OK) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// A POSIX rename replaces a name even while another process has the old file open.
bool canReplaceOpenFiles() { return true; }

bool needsOffscreen() {
    // Offscreen only when no Qt platform was chosen and neither an X11 nor a Wayland display is
    // set.
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QByteArray cPath(const QString& path) { return QFile::encodeName(path); }

int renameReplacing(const QString& from, const QString& to) {
    return ::rename(name(from).constData(), name(to).constData()) == 0 ? 0 : errno;
}

int syncFile(const QString& path) {
    const int fd = ::open(name(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int errnum = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return errnum;
}

// Errors are ignored: flushing a folder's entries is done where possible.
void syncFolder(const QString& dir) {
    const int fd = ::open(name(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int syncTree(const QString& dir) {
    const int fd = ::open(name(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // syncfs flushes the whole file system holding dir, which includes every file below it.
    const int errnum = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return errnum;
}

PartHold::~PartHold() { release(); }

void PartHold::release() {
    // Closing the descriptor also drops any flock it held.
    if (handle_ >= 0) ::close(int(handle_));
    handle_ = -1;
}

bool PartHold::hold(const QString& path) {
    release();
    const int fd = ::open(name(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A clean-up that took the lock first has removed the part: no links left.
    struct stat st {};
    // LOCK_EX without LOCK_NB waits for a clean-up that holds the lock; a link count of 0
    // afterwards means that clean-up removed the part.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
        handle_ = fd;
        return true;
    }
    ::close(fd);
    return false;
}

bool PartHold::removeUnheld(const QString& path) {
    release();
    const QByteArray p = name(path);
    struct stat st {};
    // lstat and O_NOFOLLOW keep a symbolic link from being followed; only regular files and
    // folders are removed.
    if (::lstat(p.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool removed = false;
    // Removed while locked, so a writer that holds it next sees it gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = S_ISDIR(st.st_mode) ? QDir(path).removeRecursively() : ::unlink(p.constData()) == 0;
    ::close(fd);
    return removed;
}

// An open failure leaves the default NoAccess. The lock is tried without waiting, EINTR is
// retried, EWOULDBLOCK means another process holds it, and any other error is NoAccess.
FolderLock::FolderLock(const QString& dir) {
    const int fd = ::open(name(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        handle_ = fd;
        state_ = State::Held;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::NoAccess;
    ::close(fd);
}

FolderLock::~FolderLock() {
    if (handle_ >= 0) ::close(int(handle_));  // closing releases the lock
}

// ---- text ------------------------------------------------------------------------------------

uint16_t gbkCode(char16_t ch) {
    // One converter for the program's life: the table of gbk.cpp asks for
    // every unit once.
    static iconv_t cd = iconv_open("GBK", "UTF-16LE");
    // When iconv_open failed, every unit maps to 0.
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    // Low byte first, matching the UTF-16LE source encoding.
    char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    unsigned char out[4] = {0, 0, 0, 0};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    // Resets the converter's shift state before each conversion.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
    // Only two output bytes count: 'A' gives one byte and so 0.
    return sizeof out - ol == 2 ? static_cast<uint16_t>(out[0] << 8 | out[1]) : 0;
}

}  // namespace platform
