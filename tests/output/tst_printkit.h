/*
 * Copies the checked-in timetable templates, keeping their subfolders, into the program folder's
 * xlt/课表模板, then writes the output folder setting to paike.ini in the data folder so finished
 * documents go to programDir/out. readBack reopens a written document through
 * docx::Document::fromTemplate. Any failure in either helper stops the whole test run with qFatal.
 * Converter runs LibreOffice headless with a private profile inside its temporary folder, and
 * lines() turns a document into plain UTF-8 text lines.
 */
#pragma once
// Shared by the printing tests: the shipped templates in a throw-away
// program folder, finished documents in its "out" folder.
#include "appcontext.h"
#include "docx.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QtTest>

// PAIKE_SOURCE_DIR is a string literal joined at compile time, so the path points into the source
// tree, not the build folder.
inline QString sourceTemplates() { return QStringLiteral(PAIKE_SOURCE_DIR "/xlt/课表模板"); }

inline void installTemplates() {
    const QString to = QDir(app::programDir()).filePath(QStringLiteral("xlt/课表模板"));
    QDirIterator it(sourceTemplates(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = QDir(to).filePath(QDir(sourceTemplates()).relativeFilePath(from));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing file, so a template left by an earlier run is
        // removed first.
        QFile::remove(target);
        if (!QFile::copy(from, target)) qFatal("cannot copy %s", qPrintable(from));
    }
    QDir().mkpath(app::dataDir());
    // The temporary QSettings writes the value out when it is destroyed at the end of this
    // statement.
    QSettings(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("output/folder"), QDir(app::programDir()).filePath(QStringLiteral("out")));
}

inline docx::Document readBack(const QString& path) {
    QString why;
    auto d = docx::Document::fromTemplate(path, &why);
    if (!d) qFatal("cannot read %s: %s", qPrintable(path), qPrintable(why));
    return *d;
}

// LibreOffice converting documents headless, as another word processor reads them.
class Converter {
public:
    // Empty when soffice is not on PATH; callers test this and skip.
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QTemporaryDir dir;

    // Converts a document into dir ("txt:Text (encoded):UTF8", "pdf") and returns the new file's bytes.
    QByteArray convert(const QString& path, const QString& filter, const QString& ext) {
        QProcess p;
        // The UserInstallation profile inside dir keeps LibreOffice away from the user's own
        // profile; the output goes to dir under the input's base name.
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                          QStringLiteral("--outdir"), dir.path(), path});
        // Gives up after 180 s, and also when soffice could not start; either way the caller gets
        // no bytes.
        if (!p.waitForFinished(180000)) return {};
        // completeBaseName keeps inner dots: "a.b.docx" becomes "a.b" + ".txt".
        QFile f(dir.filePath(QFileInfo(path).completeBaseName() + ext));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList lines(const QString& path) {
        QString text = QString::fromUtf8(convert(path, QStringLiteral("txt:Text (encoded):UTF8"), ".txt"));
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        // Splits on LF or CRLF; a trailing newline leaves an empty last item.
        return text.split(QRegularExpression(QStringLiteral("\r?\n")));
    }
};
