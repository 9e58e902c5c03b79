#pragma once
#include <QByteArray>
#include <QString>

// Writing a finished file so that it is either there whole or not at all:
// the bytes go to a hidden file beside it, are flushed to the disk and
// checked, and only then take the file's name. A full disk, a quota, a
// folder that cannot be written or a removed medium end with the reason in
// Chinese and leave nothing behind.
namespace files {

// Writes bytes as a new file; an existing file is never replaced (false
// with a reason). False with a reason when anything fails.
bool writeNew(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The reason for a system error number, in Chinese ("磁盘空间不足").
QString reason(int errnum);

}  // namespace files
