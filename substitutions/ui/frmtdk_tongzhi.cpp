#include "frmtdk_tongzhi.h"

#include "datebox.h"
#include "dates.h"
#include "daynotice.h"
#include "db.h"
#include "notice.h"
#include "printouts.h"
#include "tdkoptions.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");
}

FrmTdk_tongzhi::FrmTdk_tongzhi(QWidget* parent, const QDate& day) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_tongzhi"));
    setWindowTitle(QStringLiteral("当日调代课通知"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    calendar_ = tdkui::calendar();
    rq = tdkui::dateBox(QStringLiteral("rq"), this, &calendar_);
    cmd_prev = tdkui::button(QStringLiteral("cmd_prev"), QStringLiteral("前一天"), this);
    cmd_next = tdkui::button(QStringLiteral("cmd_next"), QStringLiteral("后一天"), this);
    cmd_make = tdkui::button(QStringLiteral("cmd_make"), QStringLiteral("生成通知（Word 文档与 Excel 表）"), this);
    cmd_print = tdkui::button(QStringLiteral("cmd_print"), QStringLiteral("打印…"), this);
    cmd_pdf = tdkui::button(QStringLiteral("cmd_pdf"), QStringLiteral("导出PDF"), this);
    cmd_slips = tdkui::button(QStringLiteral("cmd_slips"), QStringLiteral("代课单PDF"), this);
    cmd_slips->setToolTip(QStringLiteral("每位代课、看自习或调来上课的教师一页，可打印后发给教师"));
    cmd_close = tdkui::button(QStringLiteral("cmd_close"), QStringLiteral("关闭本窗口"), this);
    chk_lb = new QCheckBox(QStringLiteral("写明请假类别"), this);
    chk_lb->setObjectName(QStringLiteral("chk_lb"));
    chk_lb->setToolTip(QStringLiteral("不勾选时通知中只写“请假”，不公开病假、事假等原因"));
    db::guard(QStringLiteral("读取调代课设置"), [this] { chk_lb->setChecked(Options::load().noticeReasons); });
    lbl_title = new QLabel(this);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    lbl_title->setAlignment(Qt::AlignCenter);
    QFont f = lbl_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    lbl_title->setFont(f);
    lvw_tz = tdkui::list(QStringLiteral("lvw_tz"), this, QStringList{QStringLiteral("ID")} + kNoticeHeadings,
                         {60, 90, 70, 84, 70, 130});
    frm_lvw_tz = tdkui::frame(QStringLiteral("frm_lvw_tz"), QStringLiteral("当天的调代课"), this, lvw_tz);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(rq);
    top->addWidget(cmd_prev);
    top->addWidget(cmd_next);
    top->addSpacing(12);
    top->addWidget(chk_lb);
    top->addStretch();
    for (QPushButton* b : {cmd_make, cmd_print, cmd_pdf, cmd_slips, cmd_close}) top->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lbl_title);
    all->addWidget(frm_lvw_tz, 1);

    connect(rq, &DateBox::dateChosen, this, &FrmTdk_tongzhi::showDay);
    connect(cmd_prev, &QPushButton::clicked, this, [this] {
        rq->setDate((rq->date().isValid() ? rq->date() : QDate::currentDate()).addDays(-1));
        showDay();
    });
    connect(cmd_next, &QPushButton::clicked, this, [this] {
        rq->setDate((rq->date().isValid() ? rq->date() : QDate::currentDate()).addDays(1));
        showDay();
    });
    connect(cmd_make, &QPushButton::clicked, this, &FrmTdk_tongzhi::make);
    connect(cmd_print, &QPushButton::clicked, this, [this] { pages(false); });
    connect(cmd_pdf, &QPushButton::clicked, this, [this] { pages(true); });
    connect(cmd_slips, &QPushButton::clicked, this, &FrmTdk_tongzhi::slips);
    connect(chk_lb, &QCheckBox::toggled, this, [this](bool on) {
        db::guard(QStringLiteral("保存调代课设置"), [on] { Options::update([on](Options& o) { o.noticeReasons = on; }); });
        showDay();
    });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);

    rq->setDate(day.isValid() ? day : tdkui::startDay(calendar_));
    showDay();
    screens::fitToScreen(this, 900);
}

void FrmTdk_tongzhi::showDay() {
    lvw_tz->clear();
    rows_.clear();
    const QDate d = rq->date();
    if (!d.isValid()) {
        lbl_title->clear();
        return;
    }
    lbl_title->setText(noticeTitle() + QStringLiteral("\n") + noticeDate(calendar_, d));
    db::guard(QStringLiteral("读取当天的调代课"), [&] { rows_ = noticeRows(calendar_, d, chk_lb->isChecked()); });
    for (int i = 0; i < rows_.size(); ++i) {
        QStringList cells = rows_[i].cells();
        if (i > 0 && rows_[i - 1].period == rows_[i].period) cells[0].clear();
        QTreeWidgetItem* item = reportlist::add(lvw_tz, i, cells);
        if (rows_[i].open) item->setForeground(5, QColor(200, 30, 30));
    }
    const QString none = calendar_.timetableDay(d) ? QString() : QStringLiteral("（") + calendar_.noLessonsText(d) + u'）';
    const auto open = std::ranges::count_if(rows_, [](const NoticeRow& r) { return r.open; });
    frm_lvw_tz->setTitle(QStringLiteral("%1的调代课（%2 项%3）%4")
                             .arg(dates::dayText(d))
                             .arg(rows_.size())
                             .arg(open ? QStringLiteral("，其中 %1 节未安排").arg(open) : QString())
                             .arg(none));
}

bool FrmTdk_tongzhi::ready() {
    const QDate d = rq->date();
    if (!d.isValid()) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return false;
    }
    showDay();
    if (rows_.isEmpty()) {
        ui::warning(QStringLiteral("%1没有调代课，不必出通知。").arg(dates::dayText(d)), kTitle);
        return false;
    }
    QStringList open;
    for (const NoticeRow& r : rows_)
        if (r.open) open << QStringLiteral("第%1节 %2 %3（%4）").arg(r.period).arg(r.cls, r.xk, r.xm);
    if (open.isEmpty()) return true;
    return ui::askYesNo(QStringLiteral("%1还有 %2 节课未安排：\r\n%3\r\n\r\n仍然出通知吗？这些课在通知中写为“未安排”。")
                            .arg(dates::dayText(d))
                            .arg(open.size())
                            .arg(open.join(QStringLiteral("\r\n"))),
                        kTitle);
}

void FrmTdk_tongzhi::make() {
    if (!ready()) return;
    QString why;
    QStringList paths;
    {
        BusyCursor busy;
        paths = writeNotice(calendar_, rq->date(), rows_, &why);
    }
    if (paths.isEmpty()) {
        if (!why.isEmpty()) ui::warning(QStringLiteral("通知没有生成。\r\n\r\n原因：") + why, kTitle);
        return;
    }
    if (!why.isEmpty()) ui::warning(why, kTitle);
    ui::tellSaved(paths);
}

void FrmTdk_tongzhi::pages(bool toPdf) {
    if (!ready()) return;
    pdf::Document doc;
    {
        BusyCursor busy;
        if (!db::guard(QStringLiteral("生成调代课通知"), [&] { doc = noticePages(calendar_, rq->date(), rows_); })) return;
    }
    if (toPdf) printouts::savePdf(doc, doc.title);
    else printouts::print(doc);
}

void FrmTdk_tongzhi::slips() {
    const QDate d = rq->date();
    if (!d.isValid()) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return;
    }
    pdf::Document doc;
    {
        BusyCursor busy;
        if (!db::guard(QStringLiteral("生成代课单"), [&] { doc = coverSlips(calendar_, d); })) return;
    }
    if (doc.sheets.isEmpty()) {
        ui::warning(QStringLiteral("%1没有代课，不必出代课单。").arg(dates::dayText(d)), kTitle);
        return;
    }
    printouts::savePdf(doc, doc.title);
}
