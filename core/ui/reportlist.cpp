#include "reportlist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

namespace reportlist {

namespace {

class KeyUpFilter final : public QObject {
public:
    KeyUpFilter(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            pressed_ = true;
        } else if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat() && pressed_) {
            pressed_ = false;
            f_();
        } else if (e->type() == QEvent::FocusOut) {
            pressed_ = false;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
    bool pressed_ = false;
};

}  // namespace

void onKeyUp(QAbstractItemView* list, std::function<void()> f) {
    list->installEventFilter(new KeyUpFilter(list, std::move(f)));
}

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

bool selectId(QTreeWidget* list, qint64 id) {
    const QString key = QString::number(id);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = list->topLevelItem(i); item->text(0) == key) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
            return true;
        }
    return false;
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
