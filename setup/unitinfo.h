#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The school's particulars (单位信息): name, person in charge, telephone and
// mobile. The table holds one row.
namespace unitinfo {

// The four values of the first row, or nothing when the table is empty.
std::optional<QStringList> read();
// Overwrites the row, or adds it when there is none, so one row remains.
void save(const QStringList& values);

}  // namespace unitinfo
