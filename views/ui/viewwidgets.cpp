#include "viewwidgets.h"

#include "reportlist.h"
#include "screens.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace viewui {

namespace {

class CentredDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        o->displayAlignment = Qt::AlignCenter;
    }
};

// How often each screen has been made, by object name.
QHash<QString, int>& made() {
    static QHash<QString, int> m;
    return m;
}

}  // namespace

ViewToolBar::ViewToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar1"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(20, 20));
    setMovable(false);
}

QToolButton* ViewToolBar::button(int index, const QString& caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
    b->setText(caption);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    addWidget(b)->setObjectName(QStringLiteral("Toolbar1_%1_action").arg(index));
    return b;
}

void ViewToolBar::hideButton(int index) {
    if (auto* a = findChild<QAction*>(QStringLiteral("Toolbar1_%1_action").arg(index))) a->setVisible(false);
}

void ViewToolBar::separator(int index) { addSeparator()->setObjectName(QStringLiteral("Toolbar1_%1").arg(index)); }

void ViewToolBar::stretch() {
    auto* gap = new QWidget(this);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(gap);
}

int pixels(const QWidget* w, int twips) {
    const int glyph = w->fontMetrics().horizontalAdvance(QChar(0x4E2D));  // 中
    return twips * std::max(glyph, 12) / (15 * 12);
}

void setupCentred(QTreeWidget* list, const QList<Column>& columns) {
    QStringList headers;
    QList<int> hidden;
    for (int c = 0; c < columns.size(); ++c) {
        headers << columns[c].header;
        if (c > 0 && columns[c].twips == 0) hidden << c;
    }
    reportlist::setup(list, headers, hidden);
    list->setItemDelegate(new CentredDelegate(list));
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    const QFontMetrics fm(list->header()->font());
    for (int c = 1; c < columns.size(); ++c)
        if (columns[c].twips > 0)
            list->setColumnWidth(c, std::max(pixels(list, columns[c].twips), fm.horizontalAdvance(columns[c].header) + 10));
}

void fill(QTreeWidget* list, const QList<QStringList>& rows) {
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& r : rows) {
        auto* item = new QTreeWidgetItem(r);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items << item;
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

QList<Column> classColumns(const QList<Column>& more) {
    return QList<Column>{{QString()},
                         {QStringLiteral("行"), 450},
                         {QStringLiteral("年级编号"), 0},
                         {QStringLiteral("年级"), 700},
                         {QStringLiteral("班级"), 550}} +
           more;
}

QStringList classCells(int number, const views::ClassRef& c) {
    return {QString(), QString::number(number), QString::number(c.nj), c.njmc, QString::number(c.bj)};
}

views::ClassRef classOf(const QTreeWidgetItem* item) {
    return {item->text(2).toInt(), item->text(3), item->text(4).toInt()};
}

bool showClass(QTreeWidget* list, const views::ClassRef& c) {
    const QSignalBlocker b(list);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(2).toInt() == c.nj && item->text(4).toInt() == c.bj) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
            return true;
        }
    }
    return false;
}

QList<QStringList> itemRows(const QList<views::ClassItem>& items) {
    QList<QStringList> rows;
    for (const views::ClassItem& i : items) rows << QStringList{QString::number(i.id), i.xk, i.value.toString()};
    return rows;
}

QString classTitle(const views::ClassRef& c, const QString& what, int n, const QString& unit) {
    return c.njmc + u'(' + QString::number(c.bj) + QStringLiteral(")班") + what + QString::number(n) + unit;
}

void invertChecks(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

bool selectOnlyRow(QTreeWidget* list) {
    if (list->topLevelItemCount() != 1) return false;
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    return true;
}

namespace {
QWidget* frameOf(QWidget* screen) {
    for (QWidget* p = screen; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return screen;
}
}  // namespace

void closeScreen(QWidget* screen) { frameOf(screen)->close(); }

void noteMade(QWidget* screen) { ++made()[screen->objectName()]; }

void openImport(QWidget* screen, const QString& importName, const QString& selfName) {
    if (!screens::has(importName)) return;
    QWidget* frame = frameOf(screen);
    QPointer<QWidget> main = frame->parentWidget() ? frame->parentWidget()->window() : nullptr;
    const QString objectName = screen->objectName();
    frame->close();
    // The import runs once this screen's own event handling is over; when
    // it did not show the screen again itself, the screen comes back.
    QTimer::singleShot(0, qApp, [main, importName, selfName, objectName] {
        const int before = made().value(objectName);
        screens::open(importName, main);
        if (made().value(objectName) == before) screens::open(selfName, main);
    });
}

}  // namespace viewui
