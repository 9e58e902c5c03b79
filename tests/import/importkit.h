#pragma once
// Helpers of the import tests: workbooks written in the test, and files
// made unreadable the ways the clerk's files can be.
#include "xlsx.h"
#include "xlsxdesign.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Rows = QList<QList<xlsx::Value>>;

// Writes rows (row 1 the header) as sheet `sheet` of a new .xlsx in dir.
inline QString writeBook(const QString& dir, const QString& name, const Rows& rows,
                         const QString& sheet = QStringLiteral("Sheet1"), const QList<xlsx::Range>& merges = {}) {
    xlsx::Design d;
    d.sheets[0].name = sheet;
    d.sheets[0].merges = merges;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) d.sheets[0].cells << xlsx::SheetDesign::Cell{r + 1, c + 1, rows[r][c], 0};
    const QString path = QDir(dir).filePath(name);
    QFile::remove(path);
    QString why;
    if (!xlsx::build(d).write(path, &why)) qFatal("cannot write %s: %s", qPrintable(path), qPrintable(why));
    return path;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

inline QString writeBytes(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// An .xls whose workbook stream says it is encrypted: a record of the
// globals (WRITEACCESS, which LibreOffice always writes) becomes FILEPASS.
inline QByteArray withFilePass(QByteArray xls) {
    const int at = int(xls.indexOf(QByteArray("\x5C\x00\x70\x00", 4)));
    if (at < 0) qFatal("no WRITEACCESS record");
    xls[at] = '\x2F';
    return xls;
}

// A compound file that holds an encrypted Office Open XML package, as Excel
// writes a workbook with an open password: the workbook stream renamed.
inline QByteArray asEncryptedPackage(QByteArray xls) {
    const QByteArray from = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
    const int at = int(xls.indexOf(from));
    if (at < 0) qFatal("no Workbook entry");
    const QString name = QStringLiteral("EncryptedPackage");
    for (int i = 0; i < name.size(); ++i) {
        xls[at + 2 * i] = char(name[i].unicode());
        xls[at + 2 * i + 1] = 0;
    }
    xls[at + 2 * name.size()] = 0;
    xls[at + 2 * name.size() + 1] = 0;
    xls[at + 0x40] = char(2 * name.size() + 2);
    return xls;
}
