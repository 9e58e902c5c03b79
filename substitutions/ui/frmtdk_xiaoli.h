#pragma once
#include "termcalendar.h"

#include <QDialog>

class DateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 校历设置: the term's first and last day, days without lessons and make-up
// days that follow another weekday's timetable.
class FrmTdk_xiaoli : public QDialog {
    Q_OBJECT
public:
    explicit FrmTdk_xiaoli(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    tdk::Calendar current() const;
    void listDays();
    void showWeeks();
    void addDays();
    void removeDay();
    bool save();

    DateBox* ksrq;
    DateBox* jsrq;
    QLabel* lbl_weeks;
    QTreeWidget* lvw_rq;
    DateBox* rq1;
    DateBox* rq2;
    QComboBox* com_lx;
    QComboBox* com_xq;
    QComboBox* com_zhou;  // the week a make-up day follows (two-week schools)
    QLineEdit* txt_bz;
    QPushButton* cmd_add;
    QPushButton* cmd_del;
    QPushButton* cmd_save;
    QPushButton* cmd_close;
    QList<tdk::SpecialDay> days_;
    bool dirty_ = false;
};
