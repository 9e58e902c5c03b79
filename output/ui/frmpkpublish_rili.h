#pragma once
#include "termdays.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// 导出日历: the timetables of teachers (one, or all of them) or of every
// class as calendar files (.ics) that calendar programs import: each lesson
// repeats weekly through the term at its bell times, the holidays left out.
// The term and its holidays are the term's calendar (校历), kept for the
// next time; make-up days come from there and have the lessons of the
// weekday they follow.
class FrmPkPublish_rili : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkPublish_rili(QWidget* parent = nullptr);

private:
    termdays::Term term() const;
    void showTerm(const termdays::Term& t);
    void addHolidays();
    void removeHoliday();
    void exportCalendars();

    QDateEdit *dt_ksrq, *dt_jsrq, *dt_fk1, *dt_fk2;
    QListWidget* lvw_fkrq;
    QPushButton *cmd_fk_add, *cmd_fk_del, *cmd_export, *cmd_close;
    QRadioButton *opt_js, *opt_alljs, *opt_allbj;
    QComboBox* com_js;
    QList<std::pair<QDate, int>> makeUp_;
};
