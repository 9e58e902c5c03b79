#pragma once
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemView;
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
// Makes the row of this ID current and scrolls to it; false when no row has
// it (the current row is left as it is then).
bool selectId(QTreeWidget* list, qint64 id);
// Text of a column of the current row.
QString currentText(const QTreeWidget* list, int column);

// A key released on a list acts on its (possibly moved) current row, as a
// click does. Only a key that was also pressed on the list counts, so the
// Enter that closes a message box does not act on the list again.
void onKeyUp(QAbstractItemView* list, std::function<void()> f);

}  // namespace reportlist
