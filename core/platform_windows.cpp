#include "platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <windows.h>
#include <shellapi.h>

namespace platform {

QStringList arguments(int, char*[]) {
    // The wide command line: argv is in the ANSI code page, which may not
    // hold every Chinese character.
    QStringList out;
    int n = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 1; i < n; ++i) out << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
    return out;
}

void prepareConsole() {
    // A GUI program started from a console writes its command's output there.
    if (GetConsoleWindow() == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
}

QString userDataRoot() {
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QDir::home().filePath(QStringLiteral("AppData/Roaming")) : QDir::fromNativeSeparators(appData);
}

QString computerSettingsFile() {
    return QDir(qEnvironmentVariable("ProgramData", QStringLiteral("C:/ProgramData"))).filePath(QStringLiteral("paike/paike.ini"));
}

QString passwordFileName() { return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf"); }

// ---- files and folders ------------------------------------------------------------------------

namespace {

// Windows' wide names: every Chinese character, whatever the code page.
std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// Windows' error codes as the errno values the rest of the program tells.
int errnoOf(DWORD code) {
    switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return ENODEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    default: return EIO;
    }
}

int lastError() { return errnoOf(GetLastError()); }

QString randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < 6; ++i) out += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return out;
}

HANDLE handleOf(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

int openNew(const QString& path, DWORD attributes, intptr_t* handle) {
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    *handle = reinterpret_cast<intptr_t>(h);
    return 0;
}

}  // namespace

NewFile::~NewFile() {
    if (isOpen()) CloseHandle(handleOf(handle_));
}

int NewFile::write(const QByteArray& bytes, bool sync) {
    const HANDLE h = handleOf(handle_);
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        DWORD n = 0;
        const DWORD chunk = DWORD(qMin<qint64>(left, 1 << 30));
        if (!WriteFile(h, p, chunk, &n, nullptr)) return lastError();
        if (n == 0) return ENOSPC;
        p += n;
        left -= n;
    }
    if (sync && !FlushFileBuffers(h)) return lastError();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return lastError();
    return size.QuadPart == bytes.size() ? 0 : EIO;
}

int NewFile::close() {
    if (!isOpen()) return 0;
    const BOOL ok = CloseHandle(handleOf(handle_));
    handle_ = invalid;
    return ok ? 0 : lastError();
}

int createHidden(const QString& prefix, NewFile* file, QString* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = prefix + randomSuffix();
        const int errnum = openNew(candidate, FILE_ATTRIBUTE_HIDDEN, &file->handle_);
        if (errnum == EEXIST) continue;
        if (errnum == 0) *path = candidate;
        return errnum;
    }
    return EEXIST;
}

int createNew(const QString& path, bool, NewFile* file) {
    // A new file under the user's profile inherits its folder's access list,
    // which is the user's own.
    return openNew(path, FILE_ATTRIBUTE_NORMAL, &file->handle_);
}

// Folders under the user's profile inherit its access list, the user's own.
int createPrivateFolder(const QString& path) {
    return CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : lastError();
}

void tightenFolder(const QString&) {}

int createHiddenFolder(const QString& prefix, QString* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = prefix + randomSuffix();
        if (CreateDirectoryW(wide(candidate).c_str(), nullptr)) {
            SetFileAttributesW(wide(candidate).c_str(), FILE_ATTRIBUTE_HIDDEN);
            *path = candidate;
            return 0;
        }
        const int errnum = lastError();
        if (errnum != EEXIST) return errnum;
    }
    return EEXIST;
}

int renameNoReplace(const QString& from, const QString& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
    SetFileAttributesW(wide(to).c_str(), GetFileAttributesW(wide(to).c_str()) & ~FILE_ATTRIBUTE_HIDDEN);
    return 0;
}

bool canReplaceOpenFiles() { return false; }

bool needsOffscreen() { return false; }

QByteArray cPath(const QString& path) {
    std::wstring name = wide(path);
    const DWORD n = GetShortPathNameW(name.c_str(), nullptr, 0);
    if (n > 0) {
        std::wstring shortName(n, L'\0');
        if (GetShortPathNameW(name.c_str(), shortName.data(), n) > 0) name = shortName.c_str();
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    QByteArray out(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, out.data(), bytes, nullptr, nullptr);
    out.chop(1);  // the terminating zero
    return out;
}

int renameReplacing(const QString& from, const QString& to) {
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return 0;
}

int syncFile(const QString& path) {
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    const int errnum = FlushFileBuffers(h) ? 0 : lastError();
    CloseHandle(h);
    return errnum;
}

// NTFS journals its folders' entries: a renamed name survives a power cut.
void syncFolder(const QString&) {}

int syncTree(const QString& dir) {
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const int errnum = syncFile(it.next())) return errnum;
    return 0;
}

PartHold::~PartHold() { release(); }

void PartHold::release() {
    if (handle_ != -1) CloseHandle(handleOf(handle_));
    handle_ = -1;
}

namespace {

// A handle on a file or folder (folders need the backup-semantics flag).
HANDLE openPart(const QString& path, DWORD share) {
    return CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

}  // namespace

bool PartHold::hold(const QString& path) {
    release();
    // Shared with everyone, the writer's own rename included; a clean-up
    // asks for the part alone and so fails while this is open.
    const HANDLE h = openPart(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

bool PartHold::removeUnheld(const QString& path) {
    release();
    const HANDLE h = openPart(path, 0);
    if (h == INVALID_HANDLE_VALUE) return false;  // a writer has it open
    CloseHandle(h);
    const QFileInfo info(path);
    return info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
}

FolderLock::FolderLock(const QString& dir) {
    // A lock file no other process may open, removed when the last handle
    // closes (the process's end included).
    const HANDLE h = CreateFileW(wide(QDir(dir).filePath(QStringLiteral(".paike.lock"))).c_str(),
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<intptr_t>(h);
        state_ = State::Held;
        return;
    }
    state_ = GetLastError() == ERROR_SHARING_VIOLATION ? State::HeldElsewhere : State::NoAccess;
}

FolderLock::~FolderLock() {
    if (handle_ != -1) CloseHandle(handleOf(handle_));
}

// ---- text ------------------------------------------------------------------------------------

uint16_t gbkCode(char16_t ch) {
    // Surrogates, and the private use area that code page 936 gives the
    // user-defined rows of GBK (no standard character lives there).
    if ((ch >= 0xD800 && ch <= 0xDFFF) || (ch >= 0xE000 && ch <= 0xF8FF)) return 0;
    const wchar_t in = static_cast<wchar_t>(ch);
    unsigned char out[4] = {0, 0, 0, 0};
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &in, 1, reinterpret_cast<char*>(out), sizeof out,
                                      nullptr, &lossy);
    if (n != 2 || lossy) return 0;
    return static_cast<uint16_t>(out[0] << 8 | out[1]);
}

}  // namespace platform
