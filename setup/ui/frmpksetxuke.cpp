#include "frmpksetxuke.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"
#include "subjects.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

FrmPkSetXuke::FrmPkSetXuke(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSetXuke"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("学科名称及其禁止排课时间设置"));

    auto* Frame1 = new QGroupBox(QStringLiteral("学科管理"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtpx = new QLineEdit(Frame1);
    txtpx->setObjectName(QStringLiteral("txtpx"));
    inputs::digitsOnly(txtpx);
    txtxk = new QLineEdit(Frame1);
    txtxk->setObjectName(QStringLiteral("txtxk"));
    cmd_save = setupui::button(Frame1, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(Frame1, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(Frame1, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));
    lvwxueke = new QTreeWidget(Frame1);
    lvwxueke->setObjectName(QStringLiteral("lvwxueke"));
    reportlist::setup(lvwxueke, {QStringLiteral("xkID"), QStringLiteral("序号"), QStringLiteral("学科")});
    lvwxueke->setColumnWidth(1, 60);
    lvwxueke->header()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* form = new QGridLayout(Frame1);
    form->addWidget(new QLabel(QStringLiteral("序号"), Frame1), 0, 0);
    form->addWidget(txtpx, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("学科"), Frame1), 1, 0);
    form->addWidget(txtxk, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_del);
    buttons->addWidget(cmd_quxiao);
    form->addLayout(buttons, 2, 0, 1, 2);
    form->addWidget(lvwxueke, 3, 0, 1, 2);
    Frame1->setFixedWidth(270);

    frmgrkb = new BlockGrid(
        this, [this] { return gridReady(); }, [this](int jc, bool block) { return write(jc, block); });
    frmgrkb->setTitle(QStringLiteral("设置学科禁止排课时间 - 请先从左侧选择学科"));

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、学科名称是排课的依据，序号只用于排序；\n"
                             "2、设置学科禁止排课时间：先从左侧选择学科，再用鼠标左键点击右侧的课表格子，"
                             "格子显示“不排课”即表示该学科在此时间不排课；\n"
                             "3、因为排课是按学科进行的，如全校有统一的会议时间，则须为每一个学科设置该时间不排课；\n"
                             "4、与“部分教师禁止排课时间设置”配合使用，可以让特定的一批教师在某些时间不排课；\n"
                             "5、鼠标左键点击：设置为“不排课”；\n"
                             "6、鼠标右键点击：取消“不排课”。"));

    auto* right = new QVBoxLayout;
    right->addWidget(frmgrkb, 1);
    right->addWidget(Frame5);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(right, 1);
    resize(860, 600);

    connect(lvwxueke, &QTreeWidget::itemClicked, this, &FrmPkSetXuke::pick);
    reportlist::onKeyUp(lvwxueke, [this] { pick(); });
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSetXuke::save);
    screens::enterPresses({txtpx, txtxk}, cmd_save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkSetXuke::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkSetXuke::cancel);

    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    fill();
}

void FrmPkSetXuke::fill() {
    lvwxueke->clear();
    QList<subjects::Row> rows;
    db::guard(QStringLiteral("读取学科"), [&] { rows = subjects::all(); });
    for (const subjects::Row& r : rows)
        reportlist::add(lvwxueke, r.id, {r.px.isNull() ? QString() : r.px.toString(), r.xk});
}

void FrmPkSetXuke::pick() {
    if (lvwxueke->topLevelItemCount() == 0 || !lvwxueke->currentItem()) return;
    txtpx->setText(reportlist::currentText(lvwxueke, 1));
    txtxk->setText(reportlist::currentText(lvwxueke, 2));
    id_ = reportlist::currentId(lvwxueke);
    name_ = txtxk->text();
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
    gridSubject_ = txtxk->text();
    frmgrkb->setTitle(gridSubject_ + QStringLiteral(" - 禁止排课时间"));
    QSet<int> blocked;
    db::guard(QStringLiteral("读取学科禁止排课时间"), [&] { blocked = subjects::blocked(gridSubject_); });
    frmgrkb->showBlocked(blocked);
}

void FrmPkSetXuke::cancel() {
    id_ = 0;
    txtpx->clear();
    txtxk->clear();
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}

void FrmPkSetXuke::save() {
    const QString px = txtpx->text();
    const QString xk = txtxk->text();
    if (auto r = subjects::check(px, xk)) {
        setupui::refuse(this, *r);
        return;
    }
    const bool editing = id_ > 0;
    std::optional<Refusal> refused;
    const bool done = db::guard(editing ? QStringLiteral("保存学科修改") : QStringLiteral("保存新增学科"), [&] {
        refused = editing ? subjects::update(id_, px, xk) : subjects::add(px, xk);
    });
    if (!done) return;
    if (refused) {
        setupui::refuse(this, *refused);
        if (refused->gone) {
            id_ = 0;
            setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
            fill();
        }
        return;
    }
    if (editing) {
        cancel();
        ui::warning(QStringLiteral("修改成功！"));
    } else {
        txtpx->clear();
        txtxk->clear();
        ui::warning(QStringLiteral("新增成功！"));
    }
    fill();
}

void FrmPkSetXuke::del() {
    if (id_ <= 0) {
        ui::warning(QStringLiteral("请先选择学科！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要删除 %1 吗 ？\r\n ").arg(name_))) return;
    if (!db::guard(QStringLiteral("删除学科"), [&] { subjects::remove(id_); })) return;
    fill();
    cancel();
}

bool FrmPkSetXuke::gridReady() {
    if (!gridSubject_.isEmpty()) return true;
    ui::warning(QStringLiteral("请先从左侧选择要限制排课时间的学科！"));
    return false;
}

bool FrmPkSetXuke::write(int jc, bool block) {
    return db::guard(QStringLiteral("保存学科禁止排课时间"), [&] {
        if (block) subjects::block(gridSubject_, jc);
        else subjects::unblock(gridSubject_, jc);
    });
}
