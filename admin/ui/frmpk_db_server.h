#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// 迁移到服务器: where the school's database on a PostgreSQL server is (an
// empty database made for it by the server's administrator); the school is
// copied there, checked, and the program uses the server from then on.
class FrmPk_db_server : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_db_server(QWidget* parent = nullptr);

private:
    void move();

    QLineEdit *txt_host, *txt_port, *txt_name, *txt_user, *txt_pwd;
    QPushButton *cmd_move, *cmd_cancel;
};
