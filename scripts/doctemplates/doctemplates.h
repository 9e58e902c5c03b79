#pragma once
#include "package.h"

#include <QList>
#include <QString>

// The timetable templates that ship in xlt/课表模板: class timetables (one
// class, and a whole grade of up to 50 classes) and teacher timetables (six
// teachers a page), for 6 to 9 periods per day. A4 landscape, Chinese fonts,
// headings for weekdays and periods; the cells and bookmarks the print runs
// fill are where those runs expect them.
namespace doctemplates {

struct Template {
    QString path;  // relative to the xlt folder
    opc::Package package;
};

QList<Template> all();
// Writes every template below xltDir, replacing older copies.
bool writeAll(const QString& xltDir, QString* error = nullptr);

}  // namespace doctemplates
