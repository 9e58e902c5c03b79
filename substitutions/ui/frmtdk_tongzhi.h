#pragma once
#include "termcalendar.h"
#include "daynotice.h"

#include <QDialog>

class DateBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// 当日调代课通知: the changes of a day, grouped by period, written as a
// document and a workbook, printed or written as a PDF, to pin up. The
// lessons still open are asked about first and listed as 未安排.
class FrmTdk_tongzhi : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {980, 600}; }
    explicit FrmTdk_tongzhi(QWidget* parent = nullptr, const QDate& day = {});

private:
    void showDay();
    // The rows of the date shown again; false (told) when there is nothing to
    // publish or the clerk stops at the lessons still open.
    bool ready();
    void make();
    void pages(bool toPdf);
    // The day's cover slips as a PDF: a page for each teacher who takes
    // someone's lesson.
    void slips();

    tdk::Calendar calendar_;
    QList<tdk::NoticeRow> rows_;
    DateBox* rq;
    QPushButton* cmd_prev;
    QPushButton* cmd_next;
    QLabel* lbl_title;
    QGroupBox* frm_lvw_tz;
    QTreeWidget* lvw_tz;
    QPushButton* cmd_make;
    QPushButton* cmd_print;
    QPushButton* cmd_pdf;
    QPushButton* cmd_slips;
    QPushButton* cmd_close;
    QCheckBox* chk_lb;
};
