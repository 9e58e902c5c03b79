#pragma once
// Shared by the printing tests: the shipped templates in a throw-away
// program folder, finished documents in its "out" folder.
#include "appcontext.h"
#include "docx.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QtTest>

inline QString sourceTemplates() { return QStringLiteral(PAIKE_SOURCE_DIR "/xlt/课表模板"); }

inline void installTemplates() {
    const QString to = QDir(app::programDir()).filePath(QStringLiteral("xlt/课表模板"));
    QDirIterator it(sourceTemplates(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = QDir(to).filePath(QDir(sourceTemplates()).relativeFilePath(from));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(from, target)) qFatal("cannot copy %s", qPrintable(from));
    }
    QDir().mkpath(app::dataDir());
    QSettings(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("output/folder"), QDir(app::programDir()).filePath(QStringLiteral("out")));
}

inline docx::Document readBack(const QString& path) {
    QString why;
    auto d = docx::Document::fromTemplate(path, &why);
    if (!d) qFatal("cannot read %s: %s", qPrintable(path), qPrintable(why));
    return *d;
}
