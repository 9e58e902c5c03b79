#pragma once
#include "clashlist.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// 冲突检查: every breach of the hard rules in the whole school in one list,
// with a grade and a kind filter and the count per kind; refreshed on
// demand, exported to a spreadsheet; a double-click opens the workbench on
// the row's class and teacher at its slot.
class FrmPkClash : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkClash(QWidget* parent = nullptr);
    const QList<scheduling::clashes::Row>& shown() const { return shown_; }

private:
    void refresh();
    // The grade chosen (0: every grade) and its name ("全校" for all).
    int chosenGrade(QString* name) const;
    void showRows();
    void exportRows();
    void openWorkbench();

    QComboBox* com_find_nj;
    QComboBox* com_lx;
    QPushButton* cmd_refresh;
    QPushButton* cmd_export;
    QPushButton* cmd_close;
    QLabel* lbl_tj;
    QTreeWidget* lvw_ct;
    QLabel* lbl_ts;

    QList<scheduling::clashes::Row> all_, shown_;
};
