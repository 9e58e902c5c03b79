#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// The timetable as a folder of web pages that students, parents and
// teachers open on their phones: index.html lists every class and teacher
// with a search by name or pinyin initials, and each class and teacher has a
// page of its week. Plain HTML and CSS with a small script, nothing from
// outside the folder, so it works from a memory stick or any web server.
namespace webpublish {

using Files = QList<std::pair<QString, QByteArray>>;

// The changes of lessons (调代课) of the week published, as the day's notice
// lists them: on a page of their own (changes.html: that day's, then the
// rest of the week's), on each teacher's page (the week's that concern
// them) and on a page in large type for a screen in the staff room that
// reloads itself (staffroom.html: that day's).
struct Change {
    QDate date;
    int period = 0;
    QString cls, xk, xm;  // the lesson as the timetable has it
    QString change;       // 代课, 调课, 自习, 未安排
    QString by;           // who teaches it now
    QString note;
    QString other;        // the other teacher concerned (who takes it, or the swap's)
};
struct Changes {
    bool shown = false;   // the pages of changes are made (a term is set)
    QList<Change> week;   // by date and period
};

// The folder's files by their names in it.
Files build(int jnall, const QDate& published = QDate::currentDate(), const Changes& changes = {});

// Writes the folder, named "课表网页_<date>", into dir, whole or not at all.
// The path of its index.html, or empty with a reason.
QString publish(const QString& dir, int jnall, QString* error = nullptr, const Changes& changes = {},
                const QDate& published = QDate::currentDate());

}  // namespace webpublish
