#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

// Grade timetable migration: a lower grade's timetable and class teachers
// become a higher grade's at the start of a school year.
class FrmPkSet_kebiaoqianyi : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_kebiaoqianyi(QWidget* parent = nullptr);

private:
    void fillSources();
    void migrate();

    QComboBox* com_find_nj_1;
    QComboBox* com_find_nj_2;
    QPushButton* cmd_kebiao_qianyi;
};
