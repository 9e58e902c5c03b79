#pragma once
#include <QStringList>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;

// Report lists show database rows: the row's ID sits in a hidden first column
// and the visible columns follow as sub-items.
namespace reportlist {

// headers[0] names the ID column; hidden lists further columns to hide.
void setup(QTreeWidget* list, const QStringList& headers, const QList<int>& hidden = {});
QTreeWidgetItem* add(QTreeWidget* list, const QVariant& id, const QStringList& values);
// ID of the current row, or -1.
qint64 currentId(const QTreeWidget* list);
// Text of a column of the current row.
QString currentText(const QTreeWidget* list, int column);

}  // namespace reportlist
