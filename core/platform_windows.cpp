#include "platform.h"

#include <QDir>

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

QString passwordFileName() { return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf"); }

uint16_t gbkCode(char16_t ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) return 0;
    const wchar_t in = static_cast<wchar_t>(ch);
    unsigned char out[4] = {0, 0, 0, 0};
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &in, 1, reinterpret_cast<char*>(out), sizeof out,
                                      nullptr, &lossy);
    if (n != 2 || lossy) return 0;
    return static_cast<uint16_t>(out[0] << 8 | out[1]);
}

}  // namespace platform
