#pragma once
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 年级管理: adds, edits and deletes grades.
class FrmPkSet_nianji : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_nianji(QWidget* parent = nullptr);

private:
    void fill();
    void pick();
    void save();
    void del();
    void cancel();
    void toAdding();

    QGroupBox* frm_lvw_all;
    QTreeWidget* lvw_all;
    QLineEdit *txt_nj, *txt_njmc, *txt_bjn, *txt_wkbj1, *txt_wkbj2, *txt_lkbj1, *txt_lkbj2;
    QPushButton *cmd_save, *cmd_del, *cmd_quxiao;
    qint64 id_ = 0;  // selected grade; 0 while adding
    QString name_;   // its name, for the delete question
};
