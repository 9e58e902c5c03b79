#include "frmpkheban.h"

#include "combined.h"
#include "twoweek.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "schoolrules.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace combined = scheduling::combined;
namespace rules = scheduling::rules;

FrmPkHeban::FrmPkHeban(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkHeban"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("合班设置"));

    auto* frm_lvw = new QGroupBox(QStringLiteral("已设置的合班"), this);
    frm_lvw->setObjectName(QStringLiteral("frm_lvw"));
    lvw_heban = new QTreeWidget(frm_lvw);
    lvw_heban->setObjectName(QStringLiteral("lvw_heban"));
    reportlist::setup(lvw_heban, {QStringLiteral("hb"), QStringLiteral("年级"), QStringLiteral("学科"), QStringLiteral("教师"),
                                  QStringLiteral("合班的班级"), QStringLiteral("每周节数")});
    lvw_heban->setColumnWidth(1, 60);
    lvw_heban->setColumnWidth(2, 70);
    lvw_heban->setColumnWidth(3, 70);
    lvw_heban->setColumnWidth(5, 70);
    lvw_heban->header()->setStretchLastSection(false);
    lvw_heban->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    auto* lvw = new QVBoxLayout(frm_lvw);
    lvw->addWidget(lvw_heban);

    auto* frm_hb = new QGroupBox(QStringLiteral("合班"), this);
    frm_hb->setObjectName(QStringLiteral("frm_hb"));
    com_find_nj = new QComboBox(frm_hb);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    inputs::noTyping(com_find_nj);
    com_xk = new QComboBox(frm_hb);
    com_xk->setObjectName(QStringLiteral("com_xk"));
    inputs::noTyping(com_xk);
    com_js = new QComboBox(frm_hb);
    com_js->setObjectName(QStringLiteral("com_js"));
    inputs::noTyping(com_js);
    lst_bj = new QListWidget(frm_hb);
    lst_bj->setObjectName(QStringLiteral("lst_bj"));
    lst_bj->setMinimumHeight(160);
    cmd_save = setupui::button(frm_hb, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(frm_hb, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(frm_hb, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));
    auto* form = new QGridLayout(frm_hb);
    form->addWidget(new QLabel(QStringLiteral("年级："), frm_hb), 0, 0);
    form->addWidget(com_find_nj, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("学科："), frm_hb), 1, 0);
    form->addWidget(com_xk, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("教师："), frm_hb), 2, 0);
    form->addWidget(com_js, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("勾选一起上课的班级（该教师任教该学科的班级）："), frm_hb), 3, 0, 1, 2);
    form->addWidget(lst_bj, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_del);
    buttons->addWidget(cmd_quxiao);
    form->addLayout(buttons, 5, 0, 1, 2);
    frm_hb->setFixedWidth(330);

    auto* frm_ks = new QGroupBox(QStringLiteral("月课时统计时，合班课"), this);
    frm_ks->setObjectName(QStringLiteral("frm_ks"));
    rad_ks_1 = new QRadioButton(QStringLiteral("每个时间给教师计一次（一节合班课计 1 节）"), frm_ks);
    rad_ks_1->setObjectName(QStringLiteral("rad_ks_1"));
    rad_ks_2 = new QRadioButton(QStringLiteral("每个班各计一次（两个班合上一节计 2 节）"), frm_ks);
    rad_ks_2->setObjectName(QStringLiteral("rad_ks_2"));
    auto* ks = new QVBoxLayout(frm_ks);
    ks->addWidget(rad_ks_1);
    ks->addWidget(rad_ks_2);

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、合班是同一年级的几个班由同一位教师同时上同一门课，如两个班的体育、一个年级的选修课；\n"
                             "2、先选年级、学科和教师，再勾选一起上课的班级，按“保存新增”；这些班的该学科必须是这位教师上，"
                             "每周应排课时也要相同；\n"
                             "3、自动排课把合班的课排在各班的同一时间，教师只算一节；在排课窗口里排或删合班课，"
                             "其他班会一起排或删；\n"
                             "4、点击列表中的合班可以修改或删除。"));
    Frame5->setFixedWidth(230);

    auto* left = new QVBoxLayout;
    left->addWidget(frm_lvw, 1);
    left->addWidget(frm_ks);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(frm_hb);
    layout->addWidget(Frame5);

    connect(com_find_nj, &QComboBox::currentIndexChanged, this, &FrmPkHeban::gradeChosen);
    connect(com_xk, &QComboBox::currentIndexChanged, this, &FrmPkHeban::subjectChosen);
    connect(com_js, &QComboBox::currentIndexChanged, this, &FrmPkHeban::teacherChosen);
    connect(lvw_heban, &QTreeWidget::itemClicked, this, &FrmPkHeban::pick);
    reportlist::onKeyUp(lvw_heban, [this] { pick(); });
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkHeban::save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkHeban::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkHeban::cancel);
    connect(rad_ks_1, &QRadioButton::clicked, this, &FrmPkHeban::countChosen);
    connect(rad_ks_2, &QRadioButton::clicked, this, &FrmPkHeban::countChosen);

    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    inputs::fillGrades(com_find_nj, {QStringLiteral("选择年级")});
    rules::Options o;
    db::guard(QStringLiteral("读取合班设置"), [&] { o = rules::options(); });
    (o.countEachClass ? rad_ks_2 : rad_ks_1)->setChecked(true);
    fill();
    gradeChosen();
    screens::fitToScreen(this, 1000);
}

void FrmPkHeban::fill() {
    lvw_heban->clear();
    QList<combined::Group> groups;
    db::guard(QStringLiteral("读取合班"), [&] { groups = combined::all(); });
    for (const combined::Group& g : groups) {
        QStringList bj;
        for (int c : g.classes) bj << QStringLiteral("（%1）").arg(c);
        int quota = 0;
        db::guard(QStringLiteral("读取应排课时"), [&] { quota = combined::quotas(g).value(0); });
        reportlist::add(lvw_heban, g.id,
                        {g.njmc, g.xk, g.xm, bj.join(QStringLiteral("、")) + QStringLiteral(" 班"), twoweek::halvesText(quota)});
    }
}

int FrmPkHeban::chosenGrade(QString* njmc) const {
    QString nj, name;
    if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, &name)) return 0;
    if (njmc) *njmc = name;
    return nj.toInt();
}

void FrmPkHeban::gradeChosen() {
    const bool outer = !filling_;
    filling_ = true;
    com_xk->clear();
    com_xk->addItem(QStringLiteral("选择学科"));
    if (const int nj = chosenGrade()) db::guard(QStringLiteral("读取学科"), [&] { com_xk->addItems(combined::subjectsOf(nj)); });
    if (outer) filling_ = false;
    subjectChosen();
}

void FrmPkHeban::subjectChosen() {
    const bool outer = !filling_;
    filling_ = true;
    com_js->clear();
    com_js->addItem(QStringLiteral("选择教师"));
    const int nj = chosenGrade();
    if (nj && com_xk->currentIndex() > 0)
        db::guard(QStringLiteral("读取教师"), [&] { com_js->addItems(combined::teachersOf(nj, com_xk->currentText())); });
    if (outer) filling_ = false;
    teacherChosen();
}

void FrmPkHeban::teacherChosen() {
    lst_bj->clear();
    QString njmc;
    const int nj = chosenGrade(&njmc);
    if (!nj || com_xk->currentIndex() <= 0 || com_js->currentIndex() <= 0) return;
    QList<combined::Choice> classes;
    db::guard(QStringLiteral("读取班级"), [&] { classes = combined::classesOf(nj, com_xk->currentText(), com_js->currentText()); });
    for (const combined::Choice& c : classes) {
        auto* item = new QListWidgetItem(QStringLiteral("%1（%2）班　每周 %3 节").arg(njmc).arg(c.bj).arg(c.quota), lst_bj);
        item->setData(Qt::UserRole, c.bj);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void FrmPkHeban::pick() {
    if (!lvw_heban->currentItem()) return;
    const int hb = int(reportlist::currentId(lvw_heban));
    std::optional<combined::Group> g;
    db::guard(QStringLiteral("读取合班"), [&] {
        for (const combined::Group& x : combined::all())
            if (x.id == hb) g = x;
    });
    if (!g) return;
    id_ = hb;
    filling_ = true;
    for (int i = 0; i < com_find_nj->count(); ++i) {
        QString nj, njmc;
        if (grade::parse(com_find_nj->itemText(i), &nj, &njmc) && nj.toInt() == g->nj) com_find_nj->setCurrentIndex(i);
    }
    gradeChosen();
    com_xk->setCurrentIndex(std::max(0, int(com_xk->findText(g->xk))));
    subjectChosen();
    com_js->setCurrentIndex(std::max(0, int(com_js->findText(g->xm))));
    filling_ = false;
    teacherChosen();
    for (int i = 0; i < lst_bj->count(); ++i)
        lst_bj->item(i)->setCheckState(g->classes.contains(lst_bj->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                                        : Qt::Unchecked);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
}

void FrmPkHeban::save() {
    combined::Group g;
    g.id = id_;
    g.nj = chosenGrade(&g.njmc);
    g.xk = com_xk->currentIndex() > 0 ? com_xk->currentText() : QString();
    for (int i = 0; i < lst_bj->count(); ++i)
        if (lst_bj->item(i)->checkState() == Qt::Checked) g.classes << lst_bj->item(i)->data(Qt::UserRole).toInt();
    if (g.nj && !g.xk.isEmpty() && com_js->currentIndex() <= 0) {
        com_js->setFocus();
        ui::warning(QStringLiteral("请选择教师！"));
        return;
    }
    QString refusal;
    if (!db::guard(QStringLiteral("检查合班"), [&] { refusal = combined::refusal(g); })) return;
    if (!refusal.isEmpty()) {
        ui::warning(refusal);
        return;
    }
    if (!db::guard(QStringLiteral("保存合班"), [&] { combined::save(g); })) return;
    const bool editing = id_ > 0;
    cancel();
    fill();
    ui::information(editing ? QStringLiteral("修改成功！") : QStringLiteral("保存成功！"));
}

void FrmPkHeban::del() {
    if (!id_) return;
    if (!ui::askYesNo(QStringLiteral("确认要删除这个合班吗？\r\n\r\n（已排的课不变，以后各班分别排。）"))) return;
    if (!db::guard(QStringLiteral("删除合班"), [&] { combined::remove(id_); })) return;
    cancel();
    fill();
}

void FrmPkHeban::cancel() {
    id_ = 0;
    for (int i = 0; i < lst_bj->count(); ++i) lst_bj->item(i)->setCheckState(Qt::Unchecked);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}

void FrmPkHeban::countChosen() {
    db::guard(QStringLiteral("保存月课时统计的设置"), [&] {
        rules::Options o = rules::options();
        o.countEachClass = rad_ks_2->isChecked();
        rules::saveOptions(o);
    });
}
