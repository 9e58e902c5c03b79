#include "frmtdk_tongji.h"

#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"
#include "toexcel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");
}

FrmTdk_tongji::FrmTdk_tongji(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_tongji"));
    setWindowTitle(QStringLiteral("代课统计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    calendar_ = tdkui::calendar();
    db::guard(QStringLiteral("读取调代课设置"), [this] { options_ = Options::load(); });
    rq1 = tdkui::dateBox(QStringLiteral("rq1"), this, &calendar_);
    rq2 = tdkui::dateBox(QStringLiteral("rq2"), this, &calendar_);
    cmd_month = tdkui::button(QStringLiteral("cmd_month"), QStringLiteral("本月"), this);
    cmd_lastmonth = tdkui::button(QStringLiteral("cmd_lastmonth"), QStringLiteral("上月"), this);
    cmd_term = tdkui::button(QStringLiteral("cmd_term"), QStringLiteral("本学期"), this);
    cmd_count = tdkui::button(QStringLiteral("cmd_count"), QStringLiteral("统 计"), this);
    cmd_export = tdkui::button(QStringLiteral("cmd_export"), QStringLiteral("导出Excel"), this);
    cmd_close = tdkui::button(QStringLiteral("cmd_close"), QStringLiteral("关闭本窗口"), this);
    auto* kinds = new QGroupBox(QStringLiteral("被代的课计入扣减的请假类别"), this);
    kinds->setObjectName(QStringLiteral("frm_kinds"));
    auto* kl = new QHBoxLayout(kinds);
    for (int i = 0; i < countKinds().size(); ++i) {
        auto* c = new QCheckBox(countKinds()[i], kinds);
        c->setObjectName(QStringLiteral("chk_kind_%1").arg(i + 1));
        c->setChecked(options_.counted.contains(countKinds()[i]));
        connect(c, &QCheckBox::toggled, this, &FrmTdk_tongji::kindsChanged);
        chk_kinds << c;
        kl->addWidget(c);
    }
    kl->addStretch();
    lvw_tj = tdkui::list(QStringLiteral("lvw_tj"), this, QStringList{QStringLiteral("ID")} + countHeadings(),
                         {70, 70, 48, 56, 80, 80, 96, 80, 96, 70, 70});
    frm_lvw_tj = tdkui::frame(QStringLiteral("frm_lvw_tj"), QStringLiteral("代课统计"), this, lvw_tj);
    auto* note = new QLabel(QStringLiteral("代课、看自习：为别人上的课；被代：自己的课由别人代上或改上自习（按请假类别）；"
                                           "结余 = 代课 + 看自习 − 计入扣减的被代课。调课双方都照常上课，不计。"),
                            this);
    note->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(rq1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(rq2);
    for (QPushButton* b : {cmd_month, cmd_lastmonth, cmd_term, cmd_count}) top->addWidget(b);
    top->addStretch();
    top->addWidget(cmd_export);
    top->addWidget(cmd_close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(kinds);
    all->addWidget(frm_lvw_tj, 1);
    all->addWidget(note);

    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    connect(cmd_month, &QPushButton::clicked, this, [this, month] { setSpan(month, month.addMonths(1).addDays(-1)); });
    connect(cmd_lastmonth, &QPushButton::clicked, this,
            [this, month] { setSpan(month.addMonths(-1), month.addDays(-1)); });
    connect(cmd_term, &QPushButton::clicked, this, [this] {
        if (!calendar_.hasTerm()) {
            ui::warning(calendar_.outsideText(QDate::currentDate()), kTitle);
            return;
        }
        setSpan(calendar_.first(), calendar_.last());
    });
    connect(cmd_count, &QPushButton::clicked, this, &FrmTdk_tongji::count);
    connect(cmd_export, &QPushButton::clicked, this, &FrmTdk_tongji::exportRows);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    setSpan(month, month.addMonths(1).addDays(-1));
    screens::fitToScreen(this, 1000);
}

void FrmTdk_tongji::setSpan(const QDate& from, const QDate& to) {
    rq1->setDate(from);
    rq2->setDate(to);
    count();
}

void FrmTdk_tongji::kindsChanged() {
    QStringList counted;
    for (int i = 0; i < chk_kinds.size(); ++i)
        if (chk_kinds[i]->isChecked()) counted << countKinds()[i];
    options_.counted = counted;
    db::guard(QStringLiteral("保存调代课设置"), [&] { options_ = Options::update([&](Options& o) { o.counted = counted; }); });
    count();
}

void FrmTdk_tongji::count() {
    const QDate from = rq1->date(), to = rq2->date();
    if (!from.isValid() || !to.isValid()) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return;
    }
    if (to < from) {
        ui::warning(QStringLiteral("结束日期不能早于开始日期！"), kTitle);
        return;
    }
    lvw_tj->clear();
    db::guard(QStringLiteral("统计代课"), [&] { rows_ = counts(calendar_, from, to, options_.counted); });
    for (int i = 0; i < rows_.size(); ++i) reportlist::add(lvw_tj, i, countCells(rows_[i]));
    frm_lvw_tj->setTitle(QStringLiteral("代课统计：%1 至 %2（%3 位教师）").arg(dates::iso(from), dates::iso(to)).arg(rows_.size()));
}

void FrmTdk_tongji::exportRows() {
    if (rows_.isEmpty()) {
        ui::warning(QStringLiteral("列表中没有数据，不必导出！"), kTitle);
        return;
    }
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kChangeCounts)) return;
    const QString span = dates::iso(rq1->date()) + QStringLiteral("至") + dates::iso(rq2->date());
    x.cell(1, 1, QStringLiteral("代课统计（%1，计入扣减：%2）").arg(span, options_.counted.isEmpty() ? QStringLiteral("无") : options_.counted.join(QStringLiteral("、"))));
    for (int i = 0; i < rows_.size(); ++i) {
        const QStringList cells = countCells(rows_[i]);
        QList<xlsx::Value> values{cells[0], cells[1]};
        for (int c = 2; c < cells.size(); ++c) values << cells[c].toInt();
        x.cells(3 + i, 1, values);
    }
    x.xlt_show(QStringLiteral("代课统计_") + span);
}
