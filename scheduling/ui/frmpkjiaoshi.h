#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// 教师课时与教研活动设置: the most lessons a day of every teacher and of
// single teachers, and the half-days a subject's teachers keep free for their
// subject group's meeting (教研活动), set in one action for the whole group.
// Every change is stored at once.
class FrmPkJiaoshi : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkJiaoshi(QWidget* parent = nullptr);

private:
    void fillTeachers();
    void saveAll();
    void setTeachers(bool clear);
    void fillMeetings();
    void addMeeting();
    void removeMeeting();

    QSpinBox* txt_all;
    QPushButton* cmd_all_save;
    QComboBox* com_xk;
    QTreeWidget* lvw_js;
    QSpinBox* txt_js;
    QPushButton* cmd_js_set;
    QPushButton* cmd_js_clear;
    QTreeWidget* lvw_jy;
    QComboBox* com_jy_xk;
    QComboBox* com_jy_sj;
    QPushButton* cmd_jy_add;
    QPushButton* cmd_jy_del;
};
