/*
 * Builds the grade-teacher summary on a FilteredList. The toolbar gets export and close buttons.
 * The board is given a row function that lists the teachers of each grade and subject, and it is
 * then started with six columns. Export writes the grade currently in the filter's scope, run
 * through db::guard under its task name.
 */
#include "frmpknjjs_view.h"

#include "db.h"
#include "exports.h"
#include "gradefilter.h"
#include "gradeteachers.h"
#include "screens.h"

#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace views;

FrmPknjjs_view::FrmPknjjs_view(QWidget* parent) : QDialog(parent), board_(this, QStringLiteral("lvw_xxbjxkks"), false) {
    setObjectName(QStringLiteral("frmPknjjs_view"));
    setWindowTitle(QStringLiteral("年级教师简表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    viewui::ViewToolBar* bar = board_.Toolbar1;
    bar->separator(1);
    QToolButton* exportButton = bar->exportButton(6);
    QToolButton* closeButton = bar->closeButton(7);

    board_.layOut();

    connect(exportButton, &QToolButton::clicked, this, [this] {
        db::guard(QStringLiteral("导出年级教师简表"), [this] { exports::gradeTeachers(board_.Picture1->scope().nj); });
    });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    board_.rows = [](const Scope& s) {
        QList<QStringList> rows;
        int n = 0;
        // n numbers the rows from 1 across every entry returned for the scope's grade. The first
        // cell stays empty to fill the leading untitled column.
        for (const GradeSubject& g : gradeTeachers(s.nj))
            rows << QStringList{QString(), QString::number(++n), QString::number(g.nj), g.njmc, g.xk, g.joined()};
        return rows;
    };
    // Each entry gives a heading and, where present, a width. The headings line up with the six
    // cells built in rows.
    board_.start({{QString()},
                  {QStringLiteral("行"), 450},
                  {QStringLiteral("年级编号"), 0},
                  {QStringLiteral("年级"), 1000},
                  {QStringLiteral("学科"), 1000},
                  {QStringLiteral("教师列表 （可调节列宽）"), 18000}});
    // The teacher list reads from the left, its heading too; the column is
    // wide and can be narrowed or widened.
    board_.list->setItemDelegateForColumn(5, new QStyledItemDelegate(board_.list));
    board_.list->headerItem()->setTextAlignment(5, Qt::AlignLeft | Qt::AlignVCenter);
    screens::fitToScreen(this);
}
