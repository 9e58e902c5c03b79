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

// The folder's files by their names in it.
Files build(int jnall, const QDate& published = QDate::currentDate());

// Writes the folder, named "课表网页_<date>", into dir, whole or not at all.
// The path of its index.html, or empty with a reason.
QString publish(const QString& dir, int jnall, QString* error = nullptr);

}  // namespace webpublish
