#include "frmpksetks_count_view.h"

#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "notice.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "rosterpanel.h"
#include "screens.h"
#include "toexcel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace stats;

namespace {

const QString kTitle = QStringLiteral("提示");

QComboBox* picker(QWidget* parent, const QString& name, const QString& first, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItem(first);
    c->addItems(items);
    c->setCurrentIndex(0);
    c->setMinimumWidth(120);
    inputs::noTyping(c);
    return c;
}

// The computation list shows a running number as its item text; its ID is
// the hidden column 1.
qint64 idOf(const QTreeWidgetItem* item) { return item ? item->text(1).toLongLong() : 0; }

}  // namespace

FrmPkSetks_count_view::FrmPkSetks_count_view(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSetks_count_view"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("月课时结果查看"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addButton = [&](int index, const QString& caption) {
        QAction* a = Toolbar1->addAction(caption);
        Toolbar1->widgetForAction(a)->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        return a;
    };
    QAction* exportAction = addButton(2, QStringLiteral("导出Excel"));
    Toolbar1->addSeparator();
    QAction* deleteAction = addButton(4, QStringLiteral("删除所选"));
    QAction* closeAction = addButton(5, QStringLiteral("关闭本窗口"));
    Check_listview_select = new QCheckBox(QStringLiteral("选择"), this);
    Check_listview_select->setObjectName(QStringLiteral("Check_listview_select"));
    chk_showall = new QCheckBox(QStringLiteral("显示全部统计"), this);
    chk_showall->setObjectName(QStringLiteral("chk_showall"));
    QStringList years, terms;
    db::guard(QStringLiteral("读取月课时统计"), [&] {
        years = records::years();
        terms = records::terms();
    });
    com_xnd = picker(this, QStringLiteral("com_xnd"), QStringLiteral("选择学年度"), years);
    com_xueqi = picker(this, QStringLiteral("com_xueqi"), QStringLiteral("选择学期"), terms);
    com_nj = picker(this, QStringLiteral("com_nj"), QStringLiteral("选择年级"), {});
    db::guard(QStringLiteral("读取年级"), [this] { inputs::fillGrades(com_nj, {QStringLiteral("选择年级")}); });
    Toolbar1->addSeparator();
    for (QWidget* w : {static_cast<QWidget*>(Check_listview_select), static_cast<QWidget*>(chk_showall),
                       static_cast<QWidget*>(com_xnd), static_cast<QWidget*>(com_xueqi), static_cast<QWidget*>(com_nj)})
        Toolbar1->addWidget(w);

    frm_lvw_alljs = new RosterPanel(
        this, [](int n) { return QStringLiteral("全校 ") + QString::number(n) + QStringLiteral(" 位教师"); },
        QStringLiteral("拼音首字母、姓名"));
    frm_lvw_alljs->setTitle(QStringLiteral("按教师查找"));
    frm_lvw_alljs->setFixedWidth(260);

    lvwxueqi = new QTreeWidget(this);
    lvwxueqi->setObjectName(QStringLiteral("lvwxueqi"));
    reportlist::setup(lvwxueqi, {QStringLiteral("行号"), QStringLiteral("zgid"), QStringLiteral("统计日期"),
                                 QStringLiteral("学期"), QStringLiteral("周次段"), QStringLiteral("日期段"),
                                 QStringLiteral("年级"), QStringLiteral("周一周数"), QStringLiteral("周二周数"),
                                 QStringLiteral("周三周数"), QStringLiteral("周四周数"), QStringLiteral("周五周数")},
                      {1});
    lvwxueqi->setColumnHidden(0, false);
    const int zw[] = {50, 0, 130, 150, 54, 150, 60, 64, 64, 64, 64, 64};
    for (int c = 0; c < 12; ++c) lvwxueqi->setColumnWidth(c, zw[c]);
    frm_zhouci = new QGroupBox(QStringLiteral("已统计的周次"), this);
    frm_zhouci->setObjectName(QStringLiteral("frm_zhouci"));
    (new QVBoxLayout(frm_zhouci))->addWidget(lvwxueqi);

    lvwkeshi = new QTreeWidget(this);
    lvwkeshi->setObjectName(QStringLiteral("lvwkeshi"));
    reportlist::setup(lvwkeshi,
                      {QStringLiteral("行号"), QStringLiteral("ksID"), QStringLiteral("admin_keshi_count_ID"),
                       QStringLiteral("统计日期"), QStringLiteral("学期"), QStringLiteral("周次段"), QStringLiteral("年级"),
                       QStringLiteral("姓名"), QStringLiteral("学科"), QStringLiteral("总节数"),
                       QStringLiteral("文科节数"), QStringLiteral("理科节数")},
                      {1, 2});
    lvwkeshi->setColumnHidden(0, false);
    const int kw[] = {50, 0, 0, 130, 150, 54, 60, 74, 60, 54, 64, 64};
    for (int c = 0; c < 12; ++c) lvwkeshi->setColumnWidth(c, kw[c]);
    frm_kslist = new QGroupBox(QStringLiteral("教师课时统计表"), this);
    frm_kslist->setObjectName(QStringLiteral("frm_kslist"));
    (new QVBoxLayout(frm_kslist))->addWidget(lvwkeshi);
    picLOAD = new WaitNotice(frm_kslist);
    picLOAD->setText(QStringLiteral("正在加载数据，请稍候......"));

    auto* right = new QVBoxLayout;
    right->addWidget(frm_zhouci, 2);
    right->addWidget(frm_kslist, 3);
    auto* body = new QHBoxLayout;
    body->addWidget(frm_lvw_alljs);
    body->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Toolbar1);
    all->addLayout(body, 1);

    connect(exportAction, &QAction::triggered, this, &FrmPkSetks_count_view::exportRows);
    connect(deleteAction, &QAction::triggered, this, &FrmPkSetks_count_view::deleteChecked);
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    connect(Check_listview_select, &QCheckBox::clicked, this, [this] {
        for (int i = 0; i < lvwxueqi->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lvwxueqi->topLevelItem(i);
            it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    });
    connect(chk_showall, &QCheckBox::clicked, this, [this](bool on) {
        if (on) showAll();
    });
    for (QComboBox* c : {com_xnd, com_xueqi, com_nj}) connect(c, &QComboBox::activated, this, [this] { filter(); });
    connect(lvwxueqi, &QTreeWidget::itemClicked, this, [this] { computationChosen(); });
    reportlist::onKeyUp(lvwxueqi, [this] { computationChosen(); });
    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, [this] { teacherChosen(); });

    db::guard(QStringLiteral("读取月课时统计"), [this] { frm_lvw_alljs->load(); });
    filter();  // with every picker on its first entry: all computations and rows
    // A little smaller than the main window, within the screen.
    screens::fitToScreen(this, 1240);
    if (parent && parent->window()->isVisible()) resize(parent->window()->size() - QSize(40, 150));
}

void FrmPkSetks_count_view::listComputations(const QList<records::Computation>& rows) {
    lvwxueqi->clear();
    QList<QTreeWidgetItem*> items;
    int n = 0;
    for (const records::Computation& c : rows) {
        auto* it = new QTreeWidgetItem(QStringList{QString::number(++n), QString::number(c.id), c.countdt, c.term,
                                                   c.weeks, c.dates, c.njmc, c.days[0], c.days[1], c.days[2],
                                                   c.days[3], c.days[4]});
        it->setCheckState(0, Qt::Unchecked);
        items << it;
    }
    lvwxueqi->addTopLevelItems(items);
}

void FrmPkSetks_count_view::listRecords(const QList<records::Record>& rows, const QString& caption) {
    picLOAD->showNow();
    lvwkeshi->setUpdatesEnabled(false);
    lvwkeshi->clear();
    QList<QTreeWidgetItem*> items;
    int n = 0;
    for (const records::Record& r : rows)
        items << new QTreeWidgetItem(QStringList{QString::number(++n), QString::number(r.id),
                                                 QString::number(r.countId)} +
                                     r.cells());
    lvwkeshi->addTopLevelItems(items);
    shown_ = rows;
    lvwkeshi->setUpdatesEnabled(true);
    frm_kslist->setTitle(caption);
    picLOAD->hide();
}

void FrmPkSetks_count_view::filter() {
    chk_showall->setChecked(false);
    if (frm_lvw_alljs->filtered()) frm_lvw_alljs->resetToHint();
    records::Filter f;
    if (com_xnd->currentIndex() > 0) f.xnd = com_xnd->currentText();
    if (com_xueqi->currentIndex() > 0) f.xueqi = com_xueqi->currentText();
    QString njmc;
    if (com_nj->currentIndex() > 0) {
        QString nj;
        grade::parse(com_nj->currentText(), &nj, &njmc);
        f.nj = nj.toInt();
    }
    db::guard(QStringLiteral("查找月课时统计"), [&] {
        const QList<records::Record> rows = records::records(f);
        listRecords(rows, f.xnd + u' ' + f.xueqi + u' ' + njmc + QStringLiteral("  【") + QString::number(rows.size()) +
                              QStringLiteral(" 位教师】课时统计表"));
        listComputations(records::computations(f));
    });
}

void FrmPkSetks_count_view::computationChosen() {
    QTreeWidgetItem* it = lvwxueqi->currentItem();
    if (!it) return;
    chk_showall->setChecked(false);
    db::guard(QStringLiteral("读取月课时统计"), [&] {
        const QList<records::Record> rows = records::recordsOf(idOf(it));
        listRecords(rows, it->text(3) + u' ' + it->text(4) + QStringLiteral("周次 ") + it->text(6) + QStringLiteral("  【") +
                              QString::number(rows.size()) + QStringLiteral(" 位教师】课时统计表"));
    });
}

void FrmPkSetks_count_view::teacherChosen() {
    QTreeWidgetItem* it = frm_lvw_alljs->lvw_alljs->currentItem();
    if (!it) return;
    chk_showall->setChecked(false);
    const QString xm = it->text(1);
    db::guard(QStringLiteral("读取月课时统计"), [&] {
        const QList<records::Record> rows = records::recordsOfTeacher(xm);
        listRecords(rows, QStringLiteral("【") + xm + QStringLiteral("】教师【") + QString::number(rows.size()) +
                              QStringLiteral(" 】课时统计表 (全部学期)"));
    });
}

void FrmPkSetks_count_view::showAll() {
    db::guard(QStringLiteral("读取月课时统计"), [&] {
        const QList<records::Record> rows = records::all();
        listRecords(rows, QStringLiteral("当前存在的 【") + QString::number(rows.size()) + QStringLiteral(" 】条课时统计"));
    });
}

void FrmPkSetks_count_view::exportRows() {
    if (lvwkeshi->topLevelItemCount() == 0) {
        ui::information(QStringLiteral("当前无课时记录，不必导出！"), kTitle);
        return;
    }
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kCountRecords)) return;
    x.cell(1, 1, frm_kslist->title());
    int row = 3;
    for (const records::Record& r : shown_) {
        QList<xlsx::Value> cells;
        for (const QString& text : QStringList{r.countdt, r.term, r.weeks, r.njmc, r.xm, r.xk}) cells << text;
        // The counts go out as numbers, so the workbook can sum them.
        for (const QString& n : {r.total, r.wk, r.lk}) cells << (n.isEmpty() ? xlsx::Value() : xlsx::Value(n.toDouble()));
        x.cells(row++, 1, cells);
    }
    x.xlt_show(QStringLiteral("月课时记录"));
}

void FrmPkSetks_count_view::deleteChecked() {
    QList<qint64> ids;
    for (int i = lvwxueqi->topLevelItemCount() - 1; i >= 0; --i)
        if (lvwxueqi->topLevelItem(i)->checkState(0) == Qt::Checked) ids << idOf(lvwxueqi->topLevelItem(i));
    if (ids.isEmpty()) {
        ui::information(QStringLiteral("您没执行任何操作\r\n如要删除记录\r\n"
                                       "请先选定要删除的行,选择方法,在每行前面的复选框中打勾 √\r\n"
                                       "(可多选,多选则批量删除)！"),
                        QStringLiteral("警告"));
        return;
    }
    const QString n = QString::number(ids.size());
    const QString warn = QStringLiteral("\r\n\r\n注意：删除后，相关的课时统计记录也将被同步删除，请慎重！");
    if (!ui::askYesNo(QStringLiteral("是否要删除选中的 ") + n + QStringLiteral(" 条记录吗？") + warn, kTitle)) return;
    if (!ui::askYesNo(QStringLiteral("请再次确认，是否要删除选中的 ") + n + QStringLiteral(" 条记录吗？") + warn,
                      QStringLiteral("再次确认删除")))
        return;
    if (!db::guard(QStringLiteral("删除月课时统计"), [&] { records::remove(ids); })) return;
    db::guard(QStringLiteral("读取月课时统计"), [this] { listComputations(records::computations()); });
    lvwkeshi->clear();
    shown_.clear();
    ui::information(QStringLiteral("记录删除成功！"), kTitle);
}
