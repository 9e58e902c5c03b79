#pragma once
// What differs between the systems the program runs on (Linux and other
// POSIX systems, Windows), in one place: platform_posix.cpp and
// platform_windows.cpp implement it, and everything else is the same source.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

// ---- the command line and the console ---------------------------------------------------------

// The program's arguments (without the program's name), as the user typed
// them: Chinese names intact whatever the system's code page.
QStringList arguments(int argc, char* argv[]);
// Makes standard output and error of a command show Chinese (on Windows a
// console in UTF-8; a GUI program started from a console writes to it).
void prepareConsole();
// Whether a command that lays out pages must draw offscreen: on Linux
// without a display (cron, ssh). Windows always has its own platform, with
// the system's fonts (Qt's offscreen one there would have none).
bool needsOffscreen();

// ---- where things are ------------------------------------------------------------------------

// The folder below which an installed program keeps its data ("paike" is
// added): ~/.local/share on Linux, %APPDATA% on Windows.
QString userDataRoot();
// The computer's defaults for every user: /etc/paike/paike.ini, or
// %ProgramData%\paike\paike.ini.
QString computerSettingsFile();
// Where the PostgreSQL client looks for saved passwords, as the clerk is
// told: "~/.pgpass", or "%APPDATA%\postgresql\pgpass.conf".
QString passwordFileName();

// ---- files and folders ------------------------------------------------------------------------
// Errors are errno values (ENOSPC, EACCES, EEXIST, …) on every system, so
// that one table (files::reason) tells them in Chinese; Windows' own codes
// are translated.

// A file open for writing, made by createHidden or createNew.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();  // closes a file still open (without flushing)
    bool isOpen() const { return handle_ != invalid; }
    // Writes all the bytes and checks the file's size; flushed to the disk
    // when sync (a full disk often shows only then). 0 or the error.
    int write(const QByteArray& bytes, bool sync);
    int close();  // 0 or the error

private:
    friend int createHidden(const QString&, NewFile*, QString*);
    friend int createNew(const QString&, bool, NewFile*);
    static constexpr intptr_t invalid = -1;
    intptr_t handle_ = invalid;
};

// A new file beside its final name: prefix + six random characters, readable
// as new files of the user are. path receives its name. 0 or the error.
int createHidden(const QString& prefix, NewFile* file, QString* path);
// A new file under its name, failing (EEXIST) when the name is taken; only
// its owner may read it when ownerOnly.
int createNew(const QString& path, bool ownerOnly, NewFile* file);
// A new folder only its owner may enter. 0 or the error (EEXIST when it is there).
int createPrivateFolder(const QString& path);
// Takes from a folder of the user's the rights others had on it (a folder an
// earlier version made for everyone to read).
void tightenFolder(const QString& dir);
// A new folder named prefix + six random characters. 0 or the error.
int createHiddenFolder(const QString& prefix, QString* path);
// Gives a finished file or folder its final name unless something has that
// name (EEXIST), on every file system the program meets (memory sticks too).
int renameNoReplace(const QString& from, const QString& to);
// Puts a finished file in the place of another in one step.
int renameReplacing(const QString& from, const QString& to);
// A file's name as C libraries' fopen() takes it (the libraries of spreadsheet
// formats): the file system's bytes here; on Windows the short (8.3) name in
// the ANSI code page, which holds no Chinese a code page could lose.
QByteArray cPath(const QString& path);

// Whether a file that a program holds open can be replaced by a rename (not
// on Windows, where the database engine opens its files without letting
// others rename over them).
bool canReplaceOpenFiles();
// Flushes a finished file, a folder's entries, or every file below a folder
// to the disk. 0 or the error.
int syncFile(const QString& path);
void syncFolder(const QString& dir);
int syncTree(const QString& dir);

// A hidden file or folder being written, held while the object lives so that
// another run's clean-up of leftovers never takes it (the system lets go
// when the process ends in any way).
class PartHold {
public:
    PartHold() = default;
    ~PartHold();
    PartHold(const PartHold&) = delete;
    PartHold& operator=(const PartHold&) = delete;
    // The writer's hold: false when the part was removed before it was held
    // (a clean-up took it: make another).
    bool hold(const QString& path);
    // A clean-up's: true when nobody holds the part, which is then removed.
    bool removeUnheld(const QString& path);

private:
    void release();
    intptr_t handle_ = -1;
};

// Holds an exclusive advisory lock on a folder while the object lives; the
// system drops it when the process ends in any way.
class FolderLock {
public:
    enum class State { Held, HeldElsewhere, NoAccess };
    explicit FolderLock(const QString& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return state_; }

private:
    intptr_t handle_ = -1;
    State state_ = State::NoAccess;
};

// ---- text ------------------------------------------------------------------------------------

// The two bytes of a UTF-16 unit in GBK (code page 936), lead byte first, or
// 0 when GBK has no double-byte code for it. The same on every system.
uint16_t gbkCode(char16_t ch);

}  // namespace platform
