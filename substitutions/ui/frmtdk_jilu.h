#pragma once
#include "termcalendar.h"
#include "lessonchanges.h"

#include <QDialog>

class DateBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 调代课记录: every change by dates, teacher, class and kind; a change
// undone, the list exported to a spreadsheet.
class FrmTdk_jilu : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {1200, 640}; }
    explicit FrmTdk_jilu(QWidget* parent = nullptr);

private:
    void find();
    void undo();
    void exportRows();
    void gradeChosen();

    tdk::Calendar calendar_;
    QList<tdk::ListedRecord> shown_;
    DateBox* rq1;
    DateBox* rq2;
    QLineEdit* txt_js;
    QComboBox* com_nj;
    QComboBox* com_bj;
    QComboBox* com_lx;
    QPushButton* cmd_find;
    QPushButton* cmd_undo;
    QPushButton* cmd_export;
    QPushButton* cmd_close;
    QGroupBox* frm_lvw_jl;
    QTreeWidget* lvw_jl;
};
