#include "testplatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testplatform {

bool hasModes() { return true; }

QString program(const QString& name) { return QCoreApplication::applicationDirPath() + u'/' + name; }

bool hasFlockTool() { return true; }

bool hasLinuxTools() { return true; }

unsigned modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0;
}

void setMode(const QString& path, unsigned mode) { ::chmod(QFile::encodeName(path).constData(), mode_t(mode)); }

unsigned setUmask(unsigned mask) { return unsigned(::umask(mode_t(mask))); }

bool superuser() { return ::geteuid() == 0; }

void becomeNobody() {
    if (::seteuid(65534) != 0) qFatal("cannot take the identity of nobody");
}

void becomeSuperuser() {
    if (::seteuid(0) != 0) qFatal("cannot return to the superuser");
}

FileSizeLimit::FileSizeLimit(long long bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    before_ = static_cast<long long>(r.rlim_cur);
    r.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = rlim_t(before_);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

bool FileSizeLimit::available() { return true; }

}  // namespace testplatform
