#pragma once
#include "choices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// 学生选科: which grades walk and how (the choice model, 定二走一, the groups'
// sizes, rooms and blocks), the students' choices imported from a workbook,
// and the count per combination that heads of grade ask for first.
class FrmZb_xuanke : public QDialog {
    Q_OBJECT
public:
    explicit FrmZb_xuanke(QWidget* parent = nullptr);

private:
    int grade() const;
    void gradeChosen();
    void walkToggled(bool on);
    void save();
    void importChoices();
    void list();

    QComboBox* com_nj;
    QCheckBox* chk_zb;
    QGroupBox* frm_sz;
    QComboBox* com_ms;
    QComboBox* com_fs;
    QSpinBox* spin_rl;
    QSpinBox* spin_zx;
    QSpinBox* spin_js;
    QSpinBox* spin_sd;
    QSpinBox* spin_ks1;
    QSpinBox* spin_ks2;
    QCheckBox* chk_xk;
    QPushButton* cmd_save;
    QPushButton* cmd_import;
    QPushButton* cmd_export;
    QPushButton* cmd_close;
    QGroupBox* frm_lvw_zh;
    QTreeWidget* lvw_zh;
    QGroupBox* frm_lvw_xs;
    QTreeWidget* lvw_xs;
};
