#pragma once
#include "termcalendar.h"
#include "daynotice.h"

#include <QDialog>

class DateBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// 当日调代课通知: the changes of a day, grouped by period, written as a
// document and a workbook to print or pin up.
class FrmTdk_tongzhi : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {980, 600}; }
    explicit FrmTdk_tongzhi(QWidget* parent = nullptr, const QDate& day = {});

private:
    void showDay();
    void make();

    tdk::Calendar calendar_;
    QList<tdk::NoticeRow> rows_;
    DateBox* rq;
    QPushButton* cmd_prev;
    QPushButton* cmd_next;
    QLabel* lbl_title;
    QGroupBox* frm_lvw_tz;
    QTreeWidget* lvw_tz;
    QPushButton* cmd_make;
    QPushButton* cmd_close;
};
