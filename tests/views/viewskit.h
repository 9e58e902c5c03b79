#pragma once
// Helpers of the view screen tests: a small school, the written workbooks,
// and driving drop-down boxes and Chinese typing as a clerk does.
#include "testkit.h"
#include "uikit.h"
#include "xlsx.h"

#include <QComboBox>
#include <memory>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

// 高一 (3 classes) and 高二 (12 classes); 语文, 数学, 英语, 物理 in that order;
// eight teachers on the roster.
// 高一(1): 语文 张三, 数学 李四, 英语 王五, head teacher 周九; quotas 语文 5,
//          数学 4, 英语 0; lessons 张三 语文 11 12, 孙七 语文 51, 李四 数学
//          21..24, 王五 英语 31.
// 高一(2): 语文 赵六, 数学 without a teacher; quota 语文 2; 赵六 语文 13.
// 高一(3): nothing.  高二(7): 物理 钱八.  孙七 语文 高二(1) 11.
// 语文 is never scheduled at 15.
struct ViewSchool : TempSchool {
    explicit ViewSchool(int periods = 8);
};

// A screen shown and active, as the clerk sees it.
template <class W>
struct Shown {
    std::unique_ptr<W> w;
    explicit Shown(W* made) : w(made) {
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
};

// The first worksheet of a written workbook, cells of a row joined with "|"
// (rows 1..rows, columns 1..columns).
QStringList sheetRows(const QString& path, int firstRow, int rows, int columns);

// Chooses an item from a drop-down box's list with the keys, as a click in
// the list would.
void choose(QComboBox* box, int index);
void choose(QComboBox* box, const QString& text);
// Text committed by an input method (Chinese can only be typed so).
void typeChinese(QWidget* w, const QString& text);
// Replaces an editable box's text by typing (select all, then the keys).
void retype(QWidget* box, const QString& text);
void press(QAbstractButton* b);

// The texts of one column of every row.
QStringList column(QTreeWidget* list, int col);
