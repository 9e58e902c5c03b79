#include "frmpkchangdi.h"

#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"
#include "workbench.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rules = scheduling::rules;

namespace {
const QString kAllGrades = QStringLiteral("所有年级");
}

FrmPkChangdi::FrmPkChangdi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkChangdi"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("场地设置"));

    auto* frm_lvw = new QGroupBox(QStringLiteral("场地"), this);
    frm_lvw->setObjectName(QStringLiteral("frm_lvw"));
    lvw_changdi = new QTreeWidget(frm_lvw);
    lvw_changdi->setObjectName(QStringLiteral("lvw_changdi"));
    reportlist::setup(lvw_changdi, {QStringLiteral("cdID"), QStringLiteral("场地"), QStringLiteral("同时可容班数"),
                                    QStringLiteral("在此上课的学科")});
    lvw_changdi->setColumnWidth(1, 100);
    lvw_changdi->setColumnWidth(2, 100);
    lvw_changdi->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    auto* lvw = new QVBoxLayout(frm_lvw);
    lvw->addWidget(lvw_changdi);

    auto* frm_cd = new QGroupBox(QStringLiteral("场地及其学科"), this);
    frm_cd->setObjectName(QStringLiteral("frm_cd"));
    txt_mc = new QLineEdit(frm_cd);
    txt_mc->setObjectName(QStringLiteral("txt_mc"));
    txt_mc->setMaxLength(20);
    txt_rl = new QSpinBox(frm_cd);
    txt_rl->setObjectName(QStringLiteral("txt_rl"));
    txt_rl->setRange(1, rules::kMaxCapacity);
    txt_rl->setSuffix(QStringLiteral(" 个班"));
    com_xk = new QComboBox(frm_cd);
    com_xk->setObjectName(QStringLiteral("com_xk"));
    inputs::noTyping(com_xk);
    com_find_nj = new QComboBox(frm_cd);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    inputs::noTyping(com_find_nj);
    cmd_add_xk = setupui::button(frm_cd, QStringLiteral("cmd_add_xk"), QStringLiteral("加入学科"));
    cmd_del_xk = setupui::button(frm_cd, QStringLiteral("cmd_del_xk"), QStringLiteral("移除所选学科"));
    lvw_xk = new QTreeWidget(frm_cd);
    lvw_xk->setObjectName(QStringLiteral("lvw_xk"));
    lvw_xk->setRootIsDecorated(false);
    lvw_xk->setHeaderLabels({QStringLiteral("学科"), QStringLiteral("年级")});
    lvw_xk->setMinimumHeight(140);
    cmd_save = setupui::button(frm_cd, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(frm_cd, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(frm_cd, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));
    auto* form = new QGridLayout(frm_cd);
    form->addWidget(new QLabel(QStringLiteral("场地名称："), frm_cd), 0, 0);
    form->addWidget(txt_mc, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("同时可容："), frm_cd), 1, 0);
    form->addWidget(txt_rl, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("学科："), frm_cd), 2, 0);
    form->addWidget(com_xk, 2, 1);
    form->addWidget(com_find_nj, 2, 2);
    form->addWidget(cmd_add_xk, 3, 1);
    form->addWidget(cmd_del_xk, 3, 2);
    form->addWidget(lvw_xk, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_del);
    buttons->addWidget(cmd_quxiao);
    form->addLayout(buttons, 5, 0, 1, 3);
    frm_cd->setFixedWidth(340);

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、场地是同一时间只能容下几个班上课的地方，如操场同时 4 个班、微机室和实验室各 1 个班；\n"
                             "2、填好场地名称和同时可容的班数，加入在此上课的学科（可以只是某个年级的该学科），"
                             "按“保存新增”；\n"
                             "3、自动排课时，同一时间这些学科的课不超过场地可容的班数（合班课只算一次）；\n"
                             "4、一门学科（某个年级的）只能用一个场地；\n"
                             "5、点击列表中的场地可以修改或删除。"));
    Frame5->setFixedWidth(230);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frm_lvw, 1);
    layout->addWidget(frm_cd);
    layout->addWidget(Frame5);

    connect(lvw_changdi, &QTreeWidget::itemClicked, this, &FrmPkChangdi::pick);
    reportlist::onKeyUp(lvw_changdi, [this] { pick(); });
    connect(cmd_add_xk, &QPushButton::clicked, this, &FrmPkChangdi::addUse);
    connect(cmd_del_xk, &QPushButton::clicked, this, &FrmPkChangdi::removeUse);
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkChangdi::save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkChangdi::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkChangdi::cancel);

    com_xk->addItem(QStringLiteral("选择学科"));
    db::guard(QStringLiteral("读取学科"), [&] { com_xk->addItems(scheduling::subjects()); });
    inputs::fillGrades(com_find_nj, {kAllGrades});
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    fill();
    screens::fitToScreen(this, 980);
}

void FrmPkChangdi::fill() {
    lvw_changdi->clear();
    QList<rules::Room> rooms;
    db::guard(QStringLiteral("读取场地"), [&] { rooms = rules::rooms(); });
    for (const rules::Room& r : rooms) {
        QStringList uses;
        db::guard(QStringLiteral("读取场地"), [&] {
            for (const rules::RoomUse& u : r.uses) uses << rules::useText(u);
        });
        reportlist::add(lvw_changdi, r.id, {r.name, QStringLiteral("%1 个班").arg(r.capacity), uses.join(QStringLiteral("、"))});
    }
}

void FrmPkChangdi::showUses(const QList<rules::RoomUse>& uses) {
    lvw_xk->clear();
    for (const rules::RoomUse& u : uses) {
        QString grade = kAllGrades;
        for (int i = 1; i < com_find_nj->count(); ++i) {
            QString nj, njmc;
            if (grade::parse(com_find_nj->itemText(i), &nj, &njmc) && nj.toInt() == u.nj) grade = njmc;
        }
        auto* item = new QTreeWidgetItem(lvw_xk, {u.xk, grade});
        item->setData(1, Qt::UserRole, u.nj);
    }
}

QList<rules::RoomUse> FrmPkChangdi::shownUses() const {
    QList<rules::RoomUse> uses;
    for (int i = 0; i < lvw_xk->topLevelItemCount(); ++i)
        uses << rules::RoomUse{lvw_xk->topLevelItem(i)->text(0), lvw_xk->topLevelItem(i)->data(1, Qt::UserRole).toInt()};
    return uses;
}

void FrmPkChangdi::pick() {
    if (!lvw_changdi->currentItem()) return;
    const qint64 id = reportlist::currentId(lvw_changdi);
    QList<rules::Room> rooms;
    db::guard(QStringLiteral("读取场地"), [&] { rooms = rules::rooms(); });
    for (const rules::Room& r : rooms) {
        if (r.id != id) continue;
        id_ = id;
        txt_mc->setText(r.name);
        txt_rl->setValue(r.capacity);
        showUses(r.uses);
        setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
    }
}

void FrmPkChangdi::addUse() {
    if (com_xk->currentIndex() <= 0) {
        com_xk->setFocus();
        ui::warning(QStringLiteral("请选择学科！"));
        return;
    }
    QString nj, njmc;
    rules::RoomUse u{com_xk->currentText(), 0};
    if (com_find_nj->currentIndex() > 0 && grade::parse(com_find_nj->currentText(), &nj, &njmc)) u.nj = nj.toInt();
    QList<rules::RoomUse> uses = shownUses();
    if (uses.contains(u)) return;
    uses << u;
    showUses(uses);
}

void FrmPkChangdi::removeUse() {
    if (QTreeWidgetItem* item = lvw_xk->currentItem()) delete item;
    else ui::warning(QStringLiteral("请先在学科列表中选择要移除的学科！"));
}

void FrmPkChangdi::save() {
    rules::Room r;
    r.id = id_;
    r.name = txt_mc->text();
    r.capacity = txt_rl->value();
    r.uses = shownUses();
    QString refusal;
    if (!db::guard(QStringLiteral("检查场地"), [&] { refusal = rules::roomRefusal(r); })) return;
    if (!refusal.isEmpty()) {
        ui::warning(refusal);
        return;
    }
    if (!db::guard(QStringLiteral("保存场地"), [&] { rules::saveRoom(r); })) return;
    const bool editing = id_ > 0;
    cancel();
    fill();
    ui::information(editing ? QStringLiteral("修改成功！") : QStringLiteral("保存成功！"));
}

void FrmPkChangdi::del() {
    if (!id_) return;
    if (!ui::askYesNo(QStringLiteral("确认要删除场地“%1”吗？").arg(txt_mc->text()))) return;
    if (!db::guard(QStringLiteral("删除场地"), [&] { rules::removeRoom(id_); })) return;
    cancel();
    fill();
}

void FrmPkChangdi::cancel() {
    id_ = 0;
    txt_mc->clear();
    txt_rl->setValue(1);
    lvw_xk->clear();
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}
