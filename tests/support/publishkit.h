#pragma once
// Shared by the tests of printed pages, web pages and calendars: the
// independent tools that read what the program writes (poppler's pdftotext
// and pdfinfo, Chromium, Python's icalendar). CI installs them
// (scripts/deps.sh); a missing one fails the test with its name.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include "testplatform.h"

// The tools run on the Linux machine only: a test that reads with them skips
// where the tests run under Wine.
#define NEEDS_LINUX_TOOLS()                                                                       \
    do {                                                                                          \
        if (!testplatform::hasLinuxTools()) QSKIP("reads with pdftotext, pdfinfo, Chromium or Python (Linux only)"); \
    } while (false)

// A tool's standard output; exitCode gets its exit code (a failing test
// when the tool is not there).
inline QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                       const QByteArray& input = {}, int timeoutMs = 60000) {
    const QString path = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (path.isEmpty()) qFatal("%s is missing: run scripts/deps.sh", qPrintable(program));
    QProcess p;
    p.start(path, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What Python's icalendar reads in a calendar: each event's summary,
// location, start and end, weekly rule, days left out and the occurrence it
// replaces (recurrence_id, empty for none).
inline QJsonArray parsedCalendar(const QByteArray& ics) {
    const char* script = R"(
import sys, json, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
out = []
for e in cal.walk('VEVENT'):
    r = e.get('RRULE')
    ex = []
    for x in (e.get('EXDATE') if isinstance(e.get('EXDATE'), list) else [e.get('EXDATE')] if e.get('EXDATE') else []):
        ex += [d.dt.isoformat() for d in x.dts]
    rid = e.get('RECURRENCE-ID')
    out.append({'summary': str(e.get('SUMMARY')), 'location': str(e.get('LOCATION')),
                'start': e.decoded('DTSTART').isoformat(), 'end': e.decoded('DTEND').isoformat(),
                'freq': r['FREQ'][0] if r else '', 'until': r['UNTIL'][0].isoformat() if r else '',
                'exdates': ex, 'uid': str(e.get('UID')), 'recurrence_id': rid.dt.isoformat() if rid else ''})
print(json.dumps(out, ensure_ascii=False))
)";
    int code = 0;
    const QString out = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)}, &code, ics);
    if (code != 0) qWarning("icalendar failed");
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

struct PdfInfo {
    int pages = 0;
    QSizeF size;  // of the first page, in points
};

inline PdfInfo pdfInfo(const QString& path) {
    const QString out = runTool(QStringLiteral("pdfinfo"), {path});
    PdfInfo i;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch()) i.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch()) i.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return i;
}

// The text of a page (all pages when page is 0), in the layout of the page.
inline QString pdfText(const QString& path, int page = 0) {
    QStringList args{QStringLiteral("-layout")};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
}

// The height of every word's box on every page, in points.
inline QList<double> wordHeights(const QString& path) {
    const QString out = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<double> h;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">"));
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        h << m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    return h;
}
