#include "frmpkset_nianji.h"

#include "db.h"
#include "grades.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QLineEdit* box(QWidget* parent, const char* name, int width = 0) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    if (width) b->setFixedWidth(width);
    return b;
}

QString cell(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

FrmPkSet_nianji::FrmPkSet_nianji(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_nianji"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("年级管理"));

    frm_lvw_all = new QGroupBox(this);
    frm_lvw_all->setObjectName(QStringLiteral("frm_lvw_all"));
    lvw_all = new QTreeWidget(frm_lvw_all);
    lvw_all->setObjectName(QStringLiteral("lvw_all"));
    reportlist::setup(lvw_all, {QStringLiteral("xm_ID"), QStringLiteral("年级序号"), QStringLiteral("年级名称"),
                                QStringLiteral("班级个数"), QStringLiteral("文科从"), QStringLiteral("到"),
                                QStringLiteral("理科从"), QStringLiteral("到")});
    const int widths[] = {0, 66, 110, 66, 56, 44, 56, 44};
    for (int c = 1; c < 8; ++c) lvw_all->setColumnWidth(c, widths[c]);
    lvw_all->setMinimumWidth(470);
    (new QVBoxLayout(frm_lvw_all))->addWidget(lvw_all);

    auto* Frame1 = new QGroupBox(QStringLiteral("年级新增、修改、删除"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txt_nj = box(Frame1, "txt_nj", 80);
    txt_njmc = box(Frame1, "txt_njmc");
    txt_bjn = box(Frame1, "txt_bjn", 80);
    auto* Frame2 = new QGroupBox(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txt_wkbj1 = box(Frame2, "txt_wkbj1", 48);
    txt_wkbj2 = box(Frame2, "txt_wkbj2", 48);
    txt_lkbj1 = box(Frame2, "txt_lkbj1", 48);
    txt_lkbj2 = box(Frame2, "txt_lkbj2", 48);
    for (QLineEdit* b : {txt_nj, txt_bjn, txt_wkbj1, txt_wkbj2, txt_lkbj1, txt_lkbj2}) inputs::digitsOnly(b);

    auto* ranges = new QGridLayout(Frame2);
    auto range = [&](int row, const QString& label, QLineEdit* from, QLineEdit* to) {
        ranges->addWidget(new QLabel(label, Frame2), row, 0);
        ranges->addWidget(from, row, 1);
        ranges->addWidget(new QLabel(QStringLiteral("到"), Frame2), row, 2);
        ranges->addWidget(to, row, 3);
        ranges->addWidget(new QLabel(QStringLiteral("班(选填)"), Frame2), row, 4);
    };
    range(0, QStringLiteral("文科班从"), txt_wkbj1, txt_wkbj2);
    range(1, QStringLiteral("理科班从"), txt_lkbj1, txt_lkbj2);
    ranges->setColumnStretch(5, 1);

    cmd_save = setupui::button(Frame1, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(Frame1, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(Frame1, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));

    auto* form = new QGridLayout(Frame1);
    form->addWidget(new QLabel(QStringLiteral("年级序号"), Frame1), 0, 0);
    form->addWidget(txt_nj, 0, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("年级名称"), Frame1), 1, 0);
    form->addWidget(txt_njmc, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("班级个数"), Frame1), 2, 0);
    form->addWidget(txt_bjn, 2, 1, Qt::AlignLeft);
    form->addWidget(Frame2, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_del);
    buttons->addWidget(cmd_quxiao);
    form->addLayout(buttons, 4, 0, 1, 2);

    QLabel* Label1_7 = setupui::note(
        this, QStringLiteral("Label1_7"),
        QStringLiteral("说明：\n"
                       "1、年级序号：在排课中代表该年级，如高一为1，高二为2，依此类推；\n"
                       "2、年级名称：如高一、高二等；\n"
                       "3、班级个数：该年级的班级数，如有30个班，则填30；\n"
                       "4、文科班、理科班的起止班级为选填项，不分文理科的年级请留空。"
                       "如1至12班为文科班，13至30班为理科班，则文科班从1到12，理科班从13到30；\n"
                       "5、设置了文理科班级后，在月课时统计中可分别统计教师的文科课时和理科课时；\n"
                       "6、非高中学校请不要填写文理科班级。"));
    Label1_7->setFrameShape(QFrame::StyledPanel);
    Label1_7->setMargin(6);
    Label1_7->setStyleSheet(QStringLiteral("QLabel{color:#0b3d91;background:#f6f9ff;}"));

    auto* right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addWidget(Label1_7, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frm_lvw_all, 1);
    layout->addLayout(right);
    Frame1->setFixedWidth(330);
    Label1_7->setFixedWidth(330);
    resize(850, 470);

    connect(lvw_all, &QTreeWidget::itemClicked, this, &FrmPkSet_nianji::pick);
    reportlist::onKeyUp(lvw_all, [this] { pick(); });
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_nianji::save);
    screens::enterPresses({txt_nj, txt_njmc, txt_bjn, txt_wkbj1, txt_wkbj2, txt_lkbj1, txt_lkbj2}, cmd_save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkSet_nianji::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkSet_nianji::cancel);

    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    fill();
}

void FrmPkSet_nianji::fill() {
    lvw_all->clear();
    QList<grades::Row> rows;
    db::guard(QStringLiteral("读取年级"), [&] { rows = grades::all(); });
    for (const grades::Row& r : rows)
        reportlist::add(lvw_all, r.id,
                        {cell(r.nj), cell(r.njmc), cell(r.bjn), cell(r.wkbj1), cell(r.wkbj2), cell(r.lkbj1),
                         cell(r.lkbj2)});
    frm_lvw_all->setTitle(QStringLiteral("全校 %1 个年级").arg(rows.size()));
}

void FrmPkSet_nianji::pick() {
    if (lvw_all->topLevelItemCount() == 0 || !lvw_all->currentItem()) return;
    QLineEdit* boxes[] = {txt_nj, txt_njmc, txt_bjn, txt_wkbj1, txt_wkbj2, txt_lkbj1, txt_lkbj2};
    for (int i = 0; i < 7; ++i) boxes[i]->setText(reportlist::currentText(lvw_all, i + 1));
    id_ = reportlist::currentId(lvw_all);
    name_ = reportlist::currentText(lvw_all, 2);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
}

void FrmPkSet_nianji::toAdding() {
    id_ = 0;
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}

void FrmPkSet_nianji::cancel() {
    toAdding();
    txt_nj->clear();
    txt_njmc->clear();
    txt_bjn->clear();
}

void FrmPkSet_nianji::save() {
    const grades::Input in{txt_nj->text(),    txt_njmc->text(),  txt_bjn->text(), txt_wkbj1->text(),
                           txt_wkbj2->text(), txt_lkbj1->text(), txt_lkbj2->text()};
    if (auto r = grades::check(in)) {
        setupui::refuse(this, *r);
        return;
    }
    const bool editing = id_ > 0;
    std::optional<Refusal> refused;
    const bool done = db::guard(editing ? QStringLiteral("保存年级修改") : QStringLiteral("保存新增年级"), [&] {
        refused = editing ? grades::update(id_, in) : grades::add(in);
    });
    if (!done) return;
    if (refused) {
        setupui::refuse(this, *refused);
        if (refused->gone) {
            toAdding();
            fill();
        }
        return;
    }
    for (QLineEdit* b : {txt_nj, txt_njmc, txt_bjn, txt_wkbj1, txt_wkbj2, txt_lkbj1, txt_lkbj2}) b->clear();
    if (editing) toAdding();
    ui::warning(editing ? QStringLiteral("修改成功！（同时同步更新了用到年级编号及年级名称的数据）")
                        : QStringLiteral("新增成功！"));
    fill();
}

void FrmPkSet_nianji::del() {
    if (id_ <= 0) {
        ui::warning(QStringLiteral("请先选择年级！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要删除 %1 吗 ？\r\n ").arg(name_))) return;
    if (!db::guard(QStringLiteral("删除年级"), [&] { grades::remove(id_); })) return;
    fill();
    cancel();
}
