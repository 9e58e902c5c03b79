#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// 用户管理: the login users, added, changed and deleted one at a time.
class FrmPkSet_User : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_User(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fill();
    void pick();
    void save();
    void del();
    void cancel();
    void toAdding();
    void clearBoxes();
    void clearRoles();
    QString role() const;

    QGroupBox* frm_lvw_all;
    QTreeWidget* lvw_all;
    QLineEdit *txt_login, *txt_pwd, *txt_xm, *txt_sj, *txt_email;
    QRadioButton* Opt_qx[2] = {};
    QButtonGroup* roles_;
    QPushButton *cmd_save, *cmd_del, *cmd_quxiao;
    qint64 id_ = 0;  // the selected user; 0 while adding
    QString name_;   // its full name, for the delete question
};
