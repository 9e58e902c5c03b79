#include "frmpkset_user_pwd_upd.h"

#include "appcontext.h"
#include "db.h"
#include "notice.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"
#include "userwidgets.h"
#include "users.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmPkSet_User_pwd_upd::FrmPkSet_User_pwd_upd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_User_pwd_upd"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("密码修改"));

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txt_login = userui::box(Frame1, "txt_login");
    txt_xm = userui::box(Frame1, "txt_xm");
    txtJMM = userui::box(Frame1, "txtJMM");
    txtXMM = userui::box(Frame1, "txtXMM");
    txtQDMM = userui::box(Frame1, "txtQDMM");
    txt_sj = userui::box(Frame1, "txt_sj");
    txt_email = userui::box(Frame1, "txt_email");
    for (QLineEdit* b : {txt_login, txt_xm}) b->setReadOnly(true);
    for (QLineEdit* b : {txtJMM, txtXMM, txtQDMM}) {
        b->setEchoMode(QLineEdit::Password);
        b->setStyleSheet(QStringLiteral("QLineEdit{lineedit-password-character:42;}"));  // "*"
    }

    auto* form = new QGridLayout(Frame1);
    form->setVerticalSpacing(9);
    int row = 0;
    const QString keep = QStringLiteral("不改密码请留空");
    userui::line(form, &row, QStringLiteral("操  作  员"), txt_login);
    userui::line(form, &row, QStringLiteral("姓  名"), txt_xm);
    userui::line(form, &row, QStringLiteral("旧  密  码"), txtJMM, keep);
    userui::line(form, &row, QStringLiteral("新  密  码"), txtXMM, keep);
    userui::line(form, &row, QStringLiteral("确定密码"), txtQDMM, keep);
    userui::line(form, &row, QStringLiteral("手  机"), txt_sj);
    userui::line(form, &row, QStringLiteral("Email"), txt_email, QStringLiteral("用来找回密码"));

    cmdQDXG = setupui::button(this, QStringLiteral("cmdQDXG"), QStringLiteral("确定修改"));
    cmd_close = setupui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关 闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdQDXG, cmd_close}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    txt_email->installEventFilter(this);
    connect(cmdQDXG, &QPushButton::clicked, this, &FrmPkSet_User_pwd_upd::save);
    screens::enterPresses({txtJMM, txtXMM, txtQDMM, txt_sj, txt_email}, cmdQDXG);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::reject);

    std::optional<users::User> me;
    db::guard(QStringLiteral("读取用户"), [&] { me = users::byLogin(app::g().gLogin); });
    if (!me) {
        cmdQDXG->setEnabled(false);
        ui::information(QStringLiteral("用户不存在，不允许修改密码！"));
        return;
    }
    txt_login->setText(me->login);
    txt_xm->setText(me->xm);
    txt_sj->setText(me->sj);
    txt_email->setText(me->email);
}

bool FrmPkSet_User_pwd_upd::eventFilter(QObject* o, QEvent* e) {
    if (o == txt_email && e->type() == QEvent::FocusOut) userui::checkEmailOnLeave(txt_email, e);
    return QDialog::eventFilter(o, e);
}

void FrmPkSet_User_pwd_upd::save() {
    const users::OwnChange in{txt_login->text(), txt_xm->text(), txtJMM->text(), txtXMM->text(),
                              txtQDMM->text(),   txt_sj->text(), txt_email->text()};
    std::optional<Refusal> refused;
    bool done;
    {
        const BusyCursor busy;  // checking and storing passwords takes a moment
        done = db::guard(QStringLiteral("修改密码"), [&] { refused = users::changeOwn(app::g().gLogin, in); });
    }
    if (!done) return;
    if (refused) {
        if (refused->text == users::kWrongOldPassword) txtJMM->clear();
        if (refused->text == users::kPasswordsDiffer) {
            txtXMM->clear();
            txtQDMM->clear();
        }
        if (refused->text == users::kBadEmail) txt_email->clear();
        setupui::refuse(this, *refused);
        if (refused->gone) cmdQDXG->setEnabled(false);
        return;
    }
    ui::information(QStringLiteral("密码修改成功！"));
    accept();
}
