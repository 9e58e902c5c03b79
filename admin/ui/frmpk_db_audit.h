#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// 数据修改记录 (on the server): the latest changes of the school's tables,
// who made them (the server account), when, in which table and row; all
// accounts or one.
class FrmPk_db_audit : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_db_audit(QWidget* parent = nullptr);

private:
    void fill();

    QLabel *lbl_note, *lbl_count;
    QComboBox* cbo_yh;
    QPushButton *cmd_refresh, *cmd_close;
    QTreeWidget* lvw_jl;
};
