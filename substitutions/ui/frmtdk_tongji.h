#pragma once
#include "substitutecounts.h"
#include "termcalendar.h"
#include "tdkoptions.h"

#include <QDialog>

class DateBox;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;

// 代课统计: per teacher over a span of days, the lessons taught for others
// and those others taught for them by kind of absence, which kinds count
// against pay, and the balance over the term.
class FrmTdk_tongji : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {1160, 620}; }
    explicit FrmTdk_tongji(QWidget* parent = nullptr);

private:
    void count();
    void kindsChanged();
    void exportRows();
    void setSpan(const QDate& from, const QDate& to);

    tdk::Calendar calendar_;
    tdk::Options options_;
    QList<tdk::CountRow> rows_;
    DateBox* rq1;
    DateBox* rq2;
    QPushButton* cmd_month;
    QPushButton* cmd_lastmonth;
    QPushButton* cmd_term;
    QPushButton* cmd_count;
    QPushButton* cmd_export;
    QPushButton* cmd_close;
    QList<QCheckBox*> chk_kinds;
    QGroupBox* frm_lvw_tj;
    QTreeWidget* lvw_tj;
};
