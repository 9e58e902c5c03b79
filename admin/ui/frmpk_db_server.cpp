#include "frmpk_db_server.h"

#include "db.h"
#include "inputs.h"
#include "mdifrm.h"
#include "notice.h"
#include "prompt.h"
#include "screens.h"
#include "servermove.h"
#include "setupwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

FrmPk_db_server::FrmPk_db_server(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPk_db_server"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("迁移到服务器"));

    auto box = [this](const char* name, const QString& text = {}) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    txt_host = box("txt_host", QStringLiteral("localhost"));
    txt_port = box("txt_port", QStringLiteral("5432"));
    inputs::digitsOnly(txt_port);
    txt_name = box("txt_name");
    txt_user = box("txt_user");
    txt_pwd = box("txt_pwd");
    txt_pwd->setEchoMode(QLineEdit::Password);
    txt_pwd->setPlaceholderText(QStringLiteral("不填则使用 ~/.pgpass 中的密码"));

    QLabel* note = setupui::note(
        this, QStringLiteral("lbl_note"),
        QStringLiteral("把当前学校的全部数据复制到 PostgreSQL 数据库服务器上一个空的数据库中（请服务器管理员先为学校建立），"
                       "复制后逐表核对；成功后本程序改用服务器上的数据，几位教务员可以同时排课。"
                       "本机的数据库文件保持不变。密码不会保存。"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), txt_host);
    form->addRow(QStringLiteral("端口："), txt_port);
    form->addRow(QStringLiteral("数据库："), txt_name);
    form->addRow(QStringLiteral("用户："), txt_user);
    form->addRow(QStringLiteral("密码："), txt_pwd);

    cmd_move = setupui::button(this, QStringLiteral("cmd_move"), QStringLiteral("开始迁移"), 32);
    cmd_cancel = setupui::button(this, QStringLiteral("cmd_cancel"), QStringLiteral("取消"), 32);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_move);
    buttons->addWidget(cmd_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    screens::fitToScreen(this, 520);

    connect(cmd_move, &QPushButton::clicked, this, &FrmPk_db_server::move);
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);
    screens::enterPresses({txt_host, txt_port, txt_name, txt_user, txt_pwd}, cmd_move);
}

void FrmPk_db_server::move() {
    db::Server s;
    s.host = txt_host->text().trimmed();
    s.port = txt_port->text().toInt();
    s.name = txt_name->text().trimmed();
    s.user = txt_user->text().trimmed();
    s.password = txt_pwd->text();
    QStringList missing;
    if (s.host.isEmpty()) missing << QStringLiteral("服务器");
    if (s.port < 1 || s.port > 65535) missing << QStringLiteral("端口");
    if (s.name.isEmpty()) missing << QStringLiteral("数据库");
    if (s.user.isEmpty()) missing << QStringLiteral("用户");
    if (!missing.isEmpty()) {
        ui::warning(QStringLiteral("请填写%1。").arg(missing.join(QStringLiteral("、"))), QStringLiteral("提示"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确定要把当前学校的数据迁移到%1吗？").arg(s.text()))) return;
    QString why;
    bool moved;
    {
        const BusyCursor busy;
        moved = servermove::moveToServer(s, &why);
    }
    if (!moved) {
        ui::warning(QStringLiteral("迁移失败！本机的数据库和设置没有任何改动。\r\n\r\n原因：") + why, QStringLiteral("运行错误"));
        return;
    }
    QPointer<QWidget> main = parentWidget() ? parentWidget()->window() : nullptr;
    accept();
    ui::information(QStringLiteral("数据已迁移到%1并核对无误，以后本程序使用服务器上的数据。请重新登陆！").arg(s.text()));
    if (auto* m = qobject_cast<MDIfrm*>(main.data())) m->returnToLogin();
}
