#pragma once
// The designs of the export templates: titles, headings, borders, column
// widths, frozen headings and the A4 print layout that suit the cells each
// list writes.
#include "xlsxdesign.h"

#include <QList>
#include <QString>

#include <utility>

namespace xltemplates {

// Every template with its path below the xlt folder (toExcel's names).
QList<std::pair<QString, xlsx::Design>> all();

// Writes every template below dir (the program's xlt folder); false with a
// reason when a file cannot be written. Existing files are replaced.
bool writeAll(const QString& dir, QString* error);

}  // namespace xltemplates
