#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A zip package (the container of .xlsx and .docx files) held in memory as
// its parts, by name, in their stored order. Reading is bounded, so a hostile
// or broken file ends with a reason instead of a crash or a hang.
namespace opc {

struct Limits {
    qint64 maxPartBytes = 64ll << 20;    // one part, uncompressed
    qint64 maxTotalBytes = 256ll << 20;  // all parts, uncompressed
    int maxParts = 10000;
};

class Package {
public:
    // Reads every part of a file or of bytes. Null with a reason (for the
    // user, in Chinese) when it is not a zip, truncated, damaged or too large.
    static std::optional<Package> read(const QString& path, QString* error = nullptr, const Limits& limits = {});
    static std::optional<Package> fromBytes(const QByteArray& data, QString* error = nullptr,
                                            const Limits& limits = {});

    bool has(const QString& name) const;
    // Empty when there is no such part.
    QByteArray part(const QString& name) const;
    // Replaces the part or adds it at the end.
    void setPart(const QString& name, const QByteArray& data);
    void removePart(const QString& name);
    QStringList names() const;

    // Writes the package as a new file. An existing file is never replaced:
    // false with a reason. Nothing half-written is left behind on failure.
    bool write(const QString& path, QString* error = nullptr) const;
    // The whole package as zip bytes.
    QByteArray toBytes(QString* error = nullptr) const;

private:
    QList<std::pair<QString, QByteArray>> parts_;
};

// A file name in dir that does not exist yet: base + "_" + date and time
// (yyyyMMdd_HHmmss) + ext, with "_2", "_3"... added while one exists.
QString newFileName(const QString& dir, const QString& base, const QString& ext);

// Writes a finished package as a new file named base + date and time + ext
// in the output folder (settings::outputFolder(), created when missing) and
// asks the desktop to open it with its associated application. Returns the
// file's path, or empty with a reason when it could not be written (nothing
// is left behind then). A file the desktop cannot open is reported as such,
// but its path is still returned: the file is complete.
QString showAsNewFile(const Package& p, const QString& base, const QString& ext, QString* error = nullptr);

}  // namespace opc
