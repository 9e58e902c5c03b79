#pragma once
#include "assignments.h"
#include "classes.h"
#include "matrix.h"

#include <QStringList>
#include <QStyle>
#include <QToolBar>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

// Pieces the view screens share: their tool bar, their report lists built in
// bulk, and the way into an import screen.
namespace viewui {

// A screen's own tool bar Toolbar1, its buttons named Toolbar1_<index>.
class ViewToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit ViewToolBar(QWidget* parent);
    QToolButton* button(int index, const QString& caption, QStyle::StandardPixmap icon);
    void separator(int index);
    // Hides a button (on a tool bar, through its action).
    void hideButton(int index);
    // "导出Excel" and "关闭本窗口", which every view's bar has.
    QToolButton* exportButton(int index) { return button(index, QStringLiteral("导出Excel"), QStyle::SP_DialogSaveButton); }
    QToolButton* closeButton(int index) { return button(index, QStringLiteral("关闭本窗口"), QStyle::SP_DialogCloseButton); }
    // Everything added after this sits at the right edge.
    void stretch();
};

// A width designed in twips (1/1440 inch) for a 12-pixel Chinese font, in
// pixels for the widget's font: columns keep room for the same characters.
int pixels(const QWidget* w, int twips);

// A list column: its heading and its width in twips as designed (a column
// is never narrower than its heading); hidden columns have width 0.
struct Column {
    QString header;
    int twips = 0;
};
// A report list (reportlist::setup) whose visible columns are all centred.
void setupCentred(QTreeWidget* list, const QList<Column>& columns);
// Replaces a list's rows (each row's texts from the hidden ID column on),
// built in one go: no repaint per row. Rows get a check box (see invertChecks).
void fill(QTreeWidget* list, const QList<QStringList>& rows);
// The class lists: hidden ID, "行", "年级编号" (hidden), "年级", "班级", then
// the given columns.
QList<Column> classColumns(const QList<Column>& more);
// A class row's first cells: a constant, the running number, nj, njmc, bj.
QStringList classCells(int number, const views::ClassRef& c);
// The class of a class row.
views::ClassRef classOf(const QTreeWidgetItem* item);
// Makes the row of a class current, quietly (no click happens); false when the
// list holds no such class.
bool showClass(QTreeWidget* list, const views::ClassRef& c);

// The rows of a class matrix: the class's cells, the lead column when given
// (one text a row), then text(cell) for each subject.
template <class Cell, class F>
QList<QStringList> matrixRows(const views::ClassGrid<Cell>& m, F&& text, const QStringList& lead = {}) {
    QList<QStringList> rows;
    rows.reserve(m.rows());
    for (int r = 0; r < m.rows(); ++r) {
        QStringList cells = classCells(r + 1, m.classes[r]);
        if (!lead.isEmpty()) cells << lead[r];
        for (int c = 0; c < m.columns(); ++c) cells << text(m.at(r, c));
        rows << std::move(cells);
    }
    return rows;
}
// A class's rows of teachers or quotas: ID, subject, name or quota.
QList<QStringList> itemRows(const QList<views::ClassItem>& items);
// "高一(3)班" + what + n + unit, the caption of a class's list.
QString classTitle(const views::ClassRef& c, const QString& what, int n, const QString& unit);

// Turns every row's check mark over ("反选").
void invertChecks(QTreeWidget* list);
// Makes row 0 the current one and focuses the list when it is the only row.
bool selectOnlyRow(QTreeWidget* list);

// Closes a screen: a child window with its frame in the main window.
void closeScreen(QWidget* screen);
// Screens that open an import screen note each time they are made.
void noteMade(QWidget* screen);
// The import screen registered as importName (a menu item): the screen
// closes, the import runs, and the screen (selfName) is opened again unless
// the import already showed it. Nothing happens while no import screen is
// registered.
void openImport(QWidget* screen, const QString& importName, const QString& selfName);

}  // namespace viewui
