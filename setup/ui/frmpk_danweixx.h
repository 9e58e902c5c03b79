#pragma once
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// 单位信息设置: the school's name, person in charge and telephone numbers.
class FrmPk_danweixx : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_danweixx(QWidget* parent = nullptr);

private:
    void edit();
    void save();

    QGroupBox* Frame1;
    QLineEdit* Text1[4] = {};
    QPushButton *cmdBJ, *cmdBC;
};
