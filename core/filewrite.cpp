#include "filewrite.h"

#include "folders.h"
#include "platform.h"
#include "settings.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace files {

QString reason(int errnum) {
    switch (errnum) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
#endif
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
    case EBUSY: return QStringLiteral("文件正被其他程序使用");
    default: return QStringLiteral("系统错误 %1").arg(errnum);
    }
}

namespace {

bool fail(QString* error, const QString& path, int errnum) {
    if (error) *error = QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errnum));
    return false;
}

// The hidden name of a file or folder being written: ".<name>.part-" and six characters.
QString partPrefix(const QFileInfo& info) {
    return QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName()) + QStringLiteral(".part-");
}

}  // namespace

bool writeNew(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    auto taken = [&] {
        if (error) *error = QStringLiteral("文件已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path));
        return false;
    };
    if (info.exists()) return taken();
    platform::NewFile file;
    platform::PartHold held;
    QString tmp;
    // Held while written, so that the clean-up of another run never takes it.
    bool isHeld = false;
    for (int attempt = 0; attempt < 5 && !isHeld; ++attempt) {
        file.close();
        if (const int errnum = platform::createHidden(partPrefix(info), &file, &tmp)) return fail(error, path, errnum);
        isHeld = held.hold(tmp);
    }
    if (!isHeld) {
        file.close();
        QFile::remove(tmp);
        return fail(error, path, EAGAIN);
    }
    int errnum = file.write(bytes, true);
    if (const int closed = file.close(); !errnum) errnum = closed;
    if (!errnum) errnum = platform::renameNoReplace(tmp, info.absoluteFilePath());
    if (errnum) {
        QFile::remove(tmp);
        return errnum == EEXIST ? taken() : fail(error, path, errnum);
    }
    folders::sync(info.absolutePath());  // the new name itself reaches the disk
    return true;
}

bool writeNewFolder(const QString& path, const QList<std::pair<QString, QByteArray>>& files, QString* error) {
    const QFileInfo info(path);
    auto refuse = [&](int errnum) {
        if (error)
            *error = errnum == EEXIST
                         ? QStringLiteral("文件夹已存在，不能覆盖：%1").arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("无法写入文件夹：%1（%2）").arg(QDir::toNativeSeparators(path), reason(errnum));
        return false;
    };
    if (info.exists()) return refuse(EEXIST);
    QString tmpDir;
    platform::PartHold held;
    bool isHeld = false;
    for (int attempt = 0; attempt < 5 && !isHeld; ++attempt) {
        if (const int errnum = platform::createHiddenFolder(partPrefix(info), &tmpDir)) return refuse(errnum);
        isHeld = held.hold(tmpDir);
    }
    if (!isHeld) {
        QDir(tmpDir).removeRecursively();
        return refuse(EAGAIN);
    }
    auto failed = [&](int errnum) {
        QDir(tmpDir).removeRecursively();
        return refuse(errnum);
    };
    // The files inside the hidden folder need no hidden names of their own;
    // they reach the disk together before the folder takes its name.
    for (const auto& [name, bytes] : files) {
        const QString file = QDir(tmpDir).filePath(name);
        if (name.isEmpty() || QDir::cleanPath(file) != file || !QDir().mkpath(QFileInfo(file).absolutePath()))
            return failed(EINVAL);
        platform::NewFile out;
        int errnum = platform::createNew(file, false, &out);
        if (!errnum) errnum = out.write(bytes, false);
        if (const int closed = out.close(); !errnum) errnum = closed;
        if (errnum) return failed(errnum);
    }
    if (const int errnum = platform::syncTree(tmpDir)) return failed(errnum);
    if (const int errnum = platform::renameNoReplace(tmpDir, info.absoluteFilePath())) return failed(errnum);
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
    // Taken only when no writer holds it: the run that made it has ended.
    for (const QString& name : d.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (part.match(name).hasMatch()) platform::PartHold().removeUnheld(d.filePath(name));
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
