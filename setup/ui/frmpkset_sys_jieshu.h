#pragma once
#include <QDialog>

class QPushButton;
class QRadioButton;

// 每天排课节数设置: chooses the periods per day; a change ends the program.
class FrmPkSet_sys_jieshu : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_sys_jieshu(QWidget* parent = nullptr);

private:
    void save();
    int chosen() const;  // option 1..4, 0 when none

    QRadioButton* opt_jieshuPD[5] = {};
    QPushButton* cmd_save;
    int current_ = 0;  // periods per day read at load, 0 when unset
};
