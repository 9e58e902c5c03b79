#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// 密码修改: the logged-in user changes their own password, mobile and e-mail.
class FrmPkSet_User_pwd_upd : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_User_pwd_upd(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void save();

    QLineEdit *txt_login, *txt_xm, *txtJMM, *txtXMM, *txtQDMM, *txt_sj, *txt_email;
    QPushButton *cmdQDXG, *cmd_close;
};
