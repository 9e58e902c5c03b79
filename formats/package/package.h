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

// A name that says what a file holds, made fit for a file name: characters
// no file name may hold (/ \ : * ? " < > | and control characters) become
// "_", blanks and dots at the ends go, a very long name is shortened, and
// the names Windows keeps for devices (CON, NUL, COM1...) get a "_".
QString fileNamePart(const QString& name);

// A file name in dir that does not exist yet: name + "_" + today's date
// (yyyy-MM-dd) + ext, with "(2)", "(3)"... added while one exists
// ("高一（3）班课表_2026-12-13(2).docx"). name goes through fileNamePart().
QString newFileName(const QString& dir, const QString& name, const QString& ext);

// Writes a finished package as a new file named after what it holds (see
// newFileName) in the output folder (settings::outputFolder(), created when
// missing). Returns the file's path, or empty with a reason when it could
// not be written (nothing is left behind then). Nothing is opened or told:
// the caller tells the clerk with ui::tellSaved once its work is done.
QString writeNewFile(const Package& p, const QString& name, const QString& ext, QString* error = nullptr);

// Copies a file (a shipped template) into the output folder as a new file
// named after it with the date, so the clerk fills the copy and the original
// stays as it is. The copy's path, or empty with a reason.
QString copyToOutput(const QString& source, QString* error = nullptr);

}  // namespace opc
