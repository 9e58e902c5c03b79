#pragma once
// Helpers of the set-up screen tests: finding controls and pressing lists.
#include <QTreeWidget>
#include <QtTest>

template <class T>
T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no control %s", qPrintable(name));
    return c;
}

// Clicks a row of a shown list as the user does.
inline void clickRow(QTreeWidget* list, int row, bool twice = false) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QVERIFY(item);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline int rowOf(QTreeWidget* list, const QString& text, int column = 1) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text) return i;
    return -1;
}

// The visible columns of every row, joined with "|".
inline QStringList rows(QTreeWidget* list) {
    QStringList r;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 1; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}

// Slot codes whose cell of the grid cmdgrkb reads "不排课".
QList<int> blockedSlots(QWidget* form);

// Rows of a query, columns joined with "|".
QStringList query(const QString& sql, const QVariantList& args = {});

// Makes the next statement of the given kind on a table fail.
void failOn(const QString& table, const QString& event);
