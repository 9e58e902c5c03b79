#pragma once
#include "refusal.h"

#include <QString>
#include <QStringList>

#include <optional>

// The school's particulars (单位信息): name, person in charge, telephone and
// mobile. The table holds one row.
namespace unitinfo {

// The four values of the first row, or nothing when the table is empty.
std::optional<QStringList> read();
// Why the four boxes cannot be stored (focus: "Text1_0" .. "Text1_3"): no
// name, or a control character in a box; blanks around each are not
// counted. Nothing when they can.
std::optional<Refusal> check(const QStringList& values);
// Overwrites the row, or adds it when there is none, so one row remains;
// each value without the blanks around it.
void save(const QStringList& values);

}  // namespace unitinfo
