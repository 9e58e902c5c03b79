#include "reportlist.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace reportlist {

void setup(QTreeWidget* list, const QStringList& headers, const QList<int>& hidden) {
    list->clear();
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(false);
    for (int c = 0; c < headers.size(); ++c) list->setColumnHidden(c, c == 0 || hidden.contains(c));
}

QTreeWidgetItem* add(QTreeWidget* list, const QVariant& id, const QStringList& values) {
    QStringList texts;
    texts << id.toString() << values;
    auto* item = new QTreeWidgetItem(texts);
    list->addTopLevelItem(item);
    return item;
}

qint64 currentId(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    bool ok = false;
    const qint64 id = item ? item->text(0).toLongLong(&ok) : -1;
    return ok ? id : -1;
}

QString currentText(const QTreeWidget* list, int column) {
    const QTreeWidgetItem* item = list->currentItem();
    return item ? item->text(column) : QString();
}

}  // namespace reportlist
