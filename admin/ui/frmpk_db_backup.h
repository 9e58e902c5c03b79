#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 数据库备份: facts about the live database, a new backup under a dated name,
// and the list of backups with deleting the ticked ones.
class FrmPk_db_backup : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_db_backup(QWidget* parent = nullptr);

private:
    void showFacts();
    void fillBackupList();
    void countTicks();
    int ticked() const;
    void makeBackup();
    void deleteTicked();

    QLabel *lbl_db_info, *lbl_db_lujin, *lbl_db_daxiao, *lbl_db_xgsj;
    QGroupBox *Frame1, *frm_list;
    QLineEdit *txt_filename, *txt_lujin;
    QPushButton *cmd_backup, *cmd_del;
    QTreeWidget* lvw_all;
};
