#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Writing a finished file so that it is either there whole or not at all:
// the bytes go to a hidden file beside it, are flushed to the disk and
// checked, and only then take the file's name. A full disk, a quota, a
// folder that cannot be written or a removed medium end with the reason in
// Chinese and leave nothing behind.
namespace files {

// Writes bytes as a new file; an existing file is never replaced (false
// with a reason). False with a reason when anything fails.
bool writeNew(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes a folder of files so that it is there whole or not at all: the
// files (paths relative to the folder, "/" between folders) are written into
// a hidden folder beside it, flushed, and the folder then takes its name.
// An existing folder or file of that name is never replaced.
bool writeNewFolder(const QString& path, const QList<std::pair<QString, QByteArray>>& files,
                    QString* error = nullptr);

// Removes what an ended run of the program left in dir while writing: the
// hidden ".<name>.part-XXXXXX" files and folders of writeNew() and
// writeNewFolder(). What a running writer holds (in this program or another)
// is never taken.
void removeLeftovers(const QString& dir);

// A name that says what a file holds, made fit for a file name: characters
// no file name may hold (/ \ : * ? " < > | and control characters) become
// "_", blanks and dots at the ends go, a very long name is shortened, and
// the names Windows keeps for devices (CON, NUL, COM1...) get a "_".
QString fileNamePart(const QString& name);

// A file name in dir that does not exist yet: name + "_" + today's date
// (yyyy-MM-dd) + ext, with "(2)", "(3)"... added while one exists
// ("高一（3）班课表_2026-12-13(2).docx"). name goes through fileNamePart().
QString newFileName(const QString& dir, const QString& name, const QString& ext);

// The output folder (settings::outputFolder()), created when missing and
// cleared of leftovers (removeLeftovers); empty with a reason when it cannot
// be.
QString outputDir(QString* error = nullptr);

// Writes finished bytes as a new file named after what it holds (see
// newFileName) in the output folder. The file's path, or empty with a
// reason (nothing is left behind then).
QString writeNewOutput(const QByteArray& bytes, const QString& name, const QString& ext, QString* error = nullptr);

// The reason for a system error number, in Chinese ("磁盘空间不足").
QString reason(int errnum);

}  // namespace files
