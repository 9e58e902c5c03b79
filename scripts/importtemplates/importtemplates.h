#pragma once
// The designs of the import templates the clerk fills in: the header row the
// imports read, one worked example row, column widths and a frozen header.
#include "xlsxdesign.h"

#include <QList>
#include <QString>

#include <utility>

namespace importtemplates {

// Every template with its file name below 录入模板.
QList<std::pair<QString, xlsx::Design>> all();

// Writes every template into dir (the program's 录入模板 folder); false with
// a reason when a file cannot be written. Existing files are replaced.
bool writeAll(const QString& dir, QString* error);

}  // namespace importtemplates
