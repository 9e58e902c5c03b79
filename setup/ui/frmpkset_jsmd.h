#pragma once
#include "roster.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// 教师总名单（基础名单）管理: the teacher roster, searched, kept one teacher
// at a time or in bulk, and exported to a spreadsheet.
class FrmPkSet_jsmd : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_jsmd(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fill(const QList<roster::Teacher>& rows);
    void fillAll();
    void counters();
    void pick();
    void cancel();
    void save();
    void del();
    void delChecked();
    void takeFromAssignments();
    void purge();
    void exportList();
    void importList();
    void searchChanged(const QString& text);
    void searchEntered();
    void subjectChosen();
    void resetSearch();
    void invertChecks();
    void setSearchText(const QString& text);
    void selectNoSubject();

    QGroupBox *frm_lvw_alljs, *Frame1, *Frame4;
    QLineEdit *txt_findjs, *txtxm, *txtpy;
    QComboBox *com_find_xk, *com_xk;
    QPushButton *cmd_findjs, *cmd_save, *cmd_del, *cmd_quxiao, *cmd_getmd_frombjjs, *cmd_del_nobjjs;
    QTreeWidget* lvw_alljs;
    QLabel *lbl_jsmd_frombjjs, *lbl_jsmd_weirenke;
    QCheckBox* Check_listview_select;
    QToolButton* import_;
    qint64 id_ = 0;  // the selected teacher; 0 while adding
    QString name_;   // its name, for the delete question
};
