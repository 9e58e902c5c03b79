#pragma once
#include "countrecords.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QToolBar;
class QTreeWidget;
class RosterPanel;
class WaitNotice;

// 月课时结果查看: stored lesson counts found by school year, term and grade,
// by computation or by teacher; exported and deleted.
class FrmPkSetks_count_view : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSetks_count_view(QWidget* parent = nullptr);

private:
    void listComputations(const QList<stats::records::Computation>& rows);
    void listRecords(const QList<stats::records::Record>& rows, const QString& caption);
    void filter();
    void computationChosen();
    void teacherChosen();
    void showAll();
    void exportRows();
    void deleteChecked();

    QToolBar* Toolbar1;
    QCheckBox* Check_listview_select;
    QCheckBox* chk_showall;
    QComboBox* com_xnd;
    QComboBox* com_xueqi;
    QComboBox* com_nj;
    RosterPanel* frm_lvw_alljs;
    QGroupBox* frm_zhouci;
    QTreeWidget* lvwxueqi;
    QGroupBox* frm_kslist;
    QTreeWidget* lvwkeshi;
    WaitNotice* picLOAD;
    QList<stats::records::Record> shown_;  // the rows of lvwkeshi, for the export
};
