#pragma once
#include <QString>

// What the tests do differently on Linux and on Windows: file modes, the
// superuser's identity, limits of the process. On Windows the answers say
// "not here", and the tests that need them skip.
namespace testplatform {

// Whether files have POSIX modes here.
bool hasModes();
// The permission bits of a file (0 when it cannot be read), and setting them
// (on Windows only a file's write bit: its read-only attribute).
unsigned modeOf(const QString& path);
void setMode(const QString& path, unsigned mode);
// The process's file creation mask; the one before.
unsigned setUmask(unsigned mask);

// A program built beside the test (paike, paike-sample …), as its file is named here.
QString program(const QString& name);
// Whether the Linux tools that read the program's files (poppler, Chromium,
// Python) can be run: not from a program under Wine.
bool hasLinuxTools();
// Whether the system's flock(1) can hold a folder's lock for another process.
bool hasFlockTool();

// Whether the test runs as the superuser (who may mount file systems and
// take another identity).
bool superuser();
// Takes the identity of the unprivileged user "nobody" for file access, and
// returns to the superuser's. Aborts when the system refuses.
void becomeNobody();
void becomeSuperuser();

// The process may write files of at most the given size (as a quota would
// allow) while the object lives; available() says whether this system can.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    static bool available();

private:
    long long before_ = -1;
};

}  // namespace testplatform
