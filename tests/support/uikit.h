#pragma once
// Helpers of the screen tests: finding controls and pressing lists as the
// user does.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

template <class T>
T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no control %s", qPrintable(name));
    return c;
}

// Clicks a row of a shown list (twice: then double-clicks it too).
inline void clickRow(QTreeWidget* list, int row, bool twice = false) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QVERIFY(item);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Chooses the item of a picker that reads text with the arrow keys, as the
// keyboard does.
inline void chooseItem(QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

// Runs an action of the user (a menu item, a click) and names the window it
// opened modally, which is closed again at once; empty when none opened.
inline QString openedModally(const std::function<void()>& action) {
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
        }
    });
    action();
    return opened;
}

// Index of the first row whose column holds text, or -1.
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
