#pragma once
#include "termcalendar.h"
#include "changemodel.h"

#include <QDialog>

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RosterPanel;

// 教师请假登记: a teacher's absence from a date and period to a date and
// period, its kind and a remark; the absences listed by dates and teacher,
// changed and removed.
class FrmTdk_qingjia : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {1180, 680}; }
    // day: the day a new absence starts on (null: today, or the next day
    // with lessons).
    explicit FrmTdk_qingjia(QWidget* parent = nullptr, const QDate& day = {});

private:
    void teacherPicked();
    void absenceChosen();
    void clearForm();
    void save();
    void remove();
    void listAbsences(qint64 select = 0);
    tdk::Absence fromForm() const;

    tdk::Calendar calendar_;
    QDate day_;
    QList<tdk::Absence> shown_;
    qint64 editing_ = 0;

    RosterPanel* frm_lvw_alljs;
    QGroupBox* frm_dj;
    QLineEdit* txt_xm;
    QComboBox* com_lb;
    DateBox* rq1;
    QComboBox* com_jie1;
    DateBox* rq2;
    QComboBox* com_jie2;
    QLineEdit* txt_bz;
    QPushButton* cmd_new;
    QPushButton* cmd_save;
    QPushButton* cmd_del;
    QPushButton* cmd_anpai;
    QLabel* lbl_msg;
    QGroupBox* frm_lvw_qj;
    DateBox* find_rq1;
    DateBox* find_rq2;
    QLineEdit* txt_find;
    QPushButton* cmd_find;
    QTreeWidget* lvw_qj;
};
