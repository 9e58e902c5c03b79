#include "platform.h"

#include <QStandardPaths>

#include <iconv.h>

namespace platform {

QStringList arguments(int argc, char* argv[]) {
    QStringList out;
    for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

void prepareConsole() {}

QString userDataRoot() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString passwordFileName() { return QStringLiteral("~/.pgpass"); }

uint16_t gbkCode(char16_t ch) {
    // One converter for the program's life: the table of gbk.cpp asks for
    // every unit once.
    static iconv_t cd = iconv_open("GBK", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    unsigned char out[4] = {0, 0, 0, 0};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
    return sizeof out - ol == 2 ? static_cast<uint16_t>(out[0] << 8 | out[1]) : 0;
}

}  // namespace platform
