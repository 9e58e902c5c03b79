#include "frmpkset_user.h"

#include "appcontext.h"
#include "db.h"
#include "notice.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"
#include "userwidgets.h"
#include "users.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

FrmPkSet_User::FrmPkSet_User(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_User"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("用户管理"));

    frm_lvw_all = new QGroupBox(QStringLiteral("用户列表"), this);
    frm_lvw_all->setObjectName(QStringLiteral("frm_lvw_all"));
    lvw_all = new QTreeWidget(frm_lvw_all);
    lvw_all->setObjectName(QStringLiteral("lvw_all"));
    reportlist::setup(lvw_all, {QStringLiteral("xm_ID"), QStringLiteral("用户名"), QStringLiteral("姓名"),
                                QStringLiteral("角色"), QStringLiteral("手机"), QStringLiteral("Email")});
    const int widths[] = {0, 100, 90, 90, 110, 170};
    for (int c = 1; c < 6; ++c) lvw_all->setColumnWidth(c, widths[c]);
    lvw_all->setMinimumWidth(580);
    (new QVBoxLayout(frm_lvw_all))->addWidget(lvw_all);

    auto* Frame1 = new QGroupBox(QStringLiteral("用户新增、修改、删除"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txt_login = userui::box(Frame1, "txt_login");
    txt_pwd = userui::box(Frame1, "txt_pwd");
    txt_xm = userui::box(Frame1, "txt_xm");
    txt_sj = userui::box(Frame1, "txt_sj");
    txt_email = userui::box(Frame1, "txt_email");
    roles_ = new QButtonGroup(this);
    const QString captions[2] = {QStringLiteral("超级管理员(拥有全部权限)"),
                                 QStringLiteral("只读用户(拥有课表、课时等的查看权限)")};
    for (int i = 0; i < 2; ++i) {
        Opt_qx[i] = new QRadioButton(captions[i], Frame1);
        Opt_qx[i]->setObjectName(QStringLiteral("Opt_qx_%1").arg(i));
        roles_->addButton(Opt_qx[i], i);
    }
    cmd_save = setupui::button(Frame1, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(Frame1, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(Frame1, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));

    auto* form = new QGridLayout(Frame1);
    form->setVerticalSpacing(8);
    int row = 0;
    userui::line(form, &row, QStringLiteral("用户名"), txt_login);
    userui::line(form, &row, QStringLiteral("密  码"), txt_pwd, QStringLiteral("修改用户时留空则不修改"));
    userui::line(form, &row, QStringLiteral("姓  名"), txt_xm);
    userui::line(form, &row, QStringLiteral("手  机"), txt_sj);
    userui::line(form, &row, QStringLiteral("Email"), txt_email, QStringLiteral("用来找回密码 后续版本提供"));
    form->addWidget(new QLabel(QStringLiteral("角  色"), Frame1), row, 0, Qt::AlignTop);
    auto* options = new QVBoxLayout;
    options->addWidget(Opt_qx[0]);
    options->addWidget(Opt_qx[1]);
    form->addLayout(options, row++, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : {cmd_save, cmd_del, cmd_quxiao}) buttons->addWidget(b);
    form->addLayout(buttons, row, 0, 1, 3);
    form->setColumnMinimumWidth(1, 170);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frm_lvw_all, 1);
    layout->addLayout(right);
    resize(1010, 430);

    txt_email->installEventFilter(this);
    connect(lvw_all, &QTreeWidget::itemClicked, this, &FrmPkSet_User::pick);
    reportlist::onKeyUp(lvw_all, [this] { pick(); });
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_User::save);
    screens::enterPresses({txt_login, txt_pwd, txt_xm, txt_sj, txt_email}, cmd_save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkSet_User::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkSet_User::cancel);

    toAdding();
    fill();
}

bool FrmPkSet_User::eventFilter(QObject* o, QEvent* e) {
    if (o == txt_email && e->type() == QEvent::FocusOut) userui::checkEmailOnLeave(txt_email, e);
    return QDialog::eventFilter(o, e);
}

void FrmPkSet_User::fill() {
    lvw_all->clear();
    QList<users::User> list;
    db::guard(QStringLiteral("读取用户"), [&] { list = users::all(); });
    for (const users::User& u : list) reportlist::add(lvw_all, u.id, {u.login, u.xm, u.qx, u.sj, u.email});
    frm_lvw_all->setTitle(QStringLiteral("共 %1 个用户").arg(list.size()));
}

void FrmPkSet_User::pick() {
    if (lvw_all->topLevelItemCount() == 0 || !lvw_all->currentItem()) return;
    txt_login->setText(reportlist::currentText(lvw_all, 1));
    txt_xm->setText(reportlist::currentText(lvw_all, 2));
    txt_sj->setText(reportlist::currentText(lvw_all, 4));
    txt_email->setText(reportlist::currentText(lvw_all, 5));
    const QString qx = reportlist::currentText(lvw_all, 3);
    clearRoles();
    if (qx == app::kRoleAdmin) Opt_qx[0]->setChecked(true);
    if (qx == app::kRoleReadOnly) Opt_qx[1]->setChecked(true);
    id_ = reportlist::currentId(lvw_all);
    name_ = reportlist::currentText(lvw_all, 2);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
}

QString FrmPkSet_User::role() const {
    if (Opt_qx[0]->isChecked()) return app::kRoleAdmin;
    if (Opt_qx[1]->isChecked()) return app::kRoleReadOnly;
    return {};
}

void FrmPkSet_User::clearRoles() {
    roles_->setExclusive(false);
    for (QRadioButton* o : Opt_qx) o->setChecked(false);
    roles_->setExclusive(true);
}

void FrmPkSet_User::clearBoxes() {
    for (QLineEdit* b : {txt_login, txt_pwd, txt_xm, txt_sj, txt_email}) b->clear();
}

void FrmPkSet_User::toAdding() {
    id_ = 0;
    name_.clear();
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}

void FrmPkSet_User::cancel() {
    lvw_all->setCurrentItem(nullptr);
    lvw_all->clearSelection();
    clearBoxes();
    clearRoles();
    toAdding();
}

void FrmPkSet_User::save() {
    const users::Input in{txt_login->text(), txt_pwd->text(), txt_xm->text(), txt_sj->text(), txt_email->text(), role()};
    const bool editing = id_ > 0;
    if (auto r = users::check(in, !editing)) {
        if (r->text == users::kBadEmail) txt_email->clear();
        setupui::refuse(this, *r);
        return;
    }
    std::optional<Refusal> refused;
    bool done;
    {
        const BusyCursor busy;  // storing a password takes a moment
        done = db::guard(editing ? QStringLiteral("保存用户修改") : QStringLiteral("保存新增用户"),
                         [&] { refused = editing ? users::update(id_, in) : users::add(in); });
    }
    if (!done) return;
    if (refused) {
        setupui::refuse(this, *refused);
        if (refused->gone) {
            toAdding();
            fill();
        }
        return;
    }
    clearBoxes();
    if (editing) {
        toAdding();
        ui::warning(QStringLiteral("修改成功！"));
    } else {
        clearRoles();
        ui::warning(QStringLiteral("新增成功！"));
    }
    fill();
}

void FrmPkSet_User::del() {
    if (id_ <= 0) {
        ui::warning(QStringLiteral("请先选择用户！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要删除 %1 吗 ？\r\n ").arg(name_))) return;
    std::optional<Refusal> refused;
    if (!db::guard(QStringLiteral("删除用户"), [&] { refused = users::remove(id_); })) return;
    if (refused) {
        setupui::refuse(this, *refused);
        return;
    }
    fill();
    cancel();
}
