#pragma once
#include <QMap>
#include <QString>

// School-wide fixed lessons (tb_gudingPk): a name per slot.
namespace fixedlessons {

// Name per slot code; where a slot has several rows the last one counts.
QMap<int, QString> read();
// Rewrites the table from the boxes: a name of blanks only is no fixed
// lesson, any other is stored as typed. All or nothing.
void save(const QMap<int, QString>& names);

}  // namespace fixedlessons
