#pragma once
#include "schoolrules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

// 连堂课设置: double periods a week by grade and subject (a table of grades
// by subjects), single classes set apart, and the breaks a double never
// spans besides noon. Kept by 保存设置 in one transaction.
class FrmPkLiantang : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkLiantang(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fill();
    void gradeChosen();
    void setClass();
    void removeClass();
    bool save();
    // What the screen shows: the table's numbers and the class rows.
    QList<scheduling::rules::Double> shown() const;
    int shownBorders() const;

    QTableWidget* tbl_liantang;
    QTreeWidget* lvw_bj;
    QComboBox* com_find_nj;
    QComboBox* com_find_bj;
    QComboBox* com_xk;
    QSpinBox* txt_ts;
    QPushButton* cmd_bj_set;
    QPushButton* cmd_bj_del;
    std::array<QCheckBox*, 8> chk_kj{};
    QPushButton* cmd_save;

    QList<int> grades_;       // nj of each table row
    QStringList subjects_;    // xk of each table column
    QList<scheduling::rules::Double> saved_;
    int savedBorders_ = 0;
};
