#pragma once
#include "filteredlist.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class SlotGrid;

// 各班课表汇总: every class's week in one table, one class's timetable and
// teachers beside it.
class FrmPkbjkebiaolist : public QWidget {
    Q_OBJECT
public:
    // Null when the school has no grade yet (the user has been told and the
    // program ends).
    static FrmPkbjkebiaolist* create(QWidget* parent = nullptr);

private:
    explicit FrmPkbjkebiaolist(QWidget* parent);
    void classPicked();
    void clearClass();
    void exportList();
    // "打印…" and "导出PDF": the classes listed, a grade an A3 page.
    void pages(bool toPdf);

    FilteredList board_;
    QCheckBox* chk_showjsxm;
    QGroupBox* frmbjkb;
    SlotGrid* cmdbjkb;
    QGroupBox* frm_lvw_bjjs;
    QTreeWidget* lvw_bjjs;
    int periods_;
};
