#include "frmtdk_jilu.h"

#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"
#include "toexcel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kAllGrades = QStringLiteral("所有年级");
const QString kAllClasses = QStringLiteral("所有班级");
const QString kAllKinds = QStringLiteral("所有方式");

}  // namespace

FrmTdk_jilu::FrmTdk_jilu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_jilu"));
    setWindowTitle(QStringLiteral("调代课记录"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    calendar_ = tdkui::calendar();
    rq1 = tdkui::dateBox(QStringLiteral("rq1"), this, &calendar_);
    rq2 = tdkui::dateBox(QStringLiteral("rq2"), this, &calendar_);
    txt_js = new QLineEdit(this);
    txt_js->setObjectName(QStringLiteral("txt_js"));
    txt_js->setPlaceholderText(QStringLiteral("教师姓名"));
    txt_js->setMaxLength(30);
    txt_js->setFixedWidth(100);
    com_nj = new QComboBox(this);
    com_nj->setObjectName(QStringLiteral("com_nj"));
    inputs::noTyping(com_nj);
    com_bj = new QComboBox(this);
    com_bj->setObjectName(QStringLiteral("com_bj"));
    com_bj->addItem(kAllClasses);
    com_lx = new QComboBox(this);
    com_lx->setObjectName(QStringLiteral("com_lx"));
    com_lx->addItems({kAllKinds, kindText(Kind::Substitute), kindText(Kind::Swap), kindText(Kind::Study)});
    cmd_find = tdkui::button(QStringLiteral("cmd_find"), QStringLiteral("查 询"), this);
    cmd_undo = tdkui::button(QStringLiteral("cmd_undo"), QStringLiteral("撤销所选安排"), this);
    cmd_export = tdkui::button(QStringLiteral("cmd_export"), QStringLiteral("导出Excel"), this);
    cmd_close = tdkui::button(QStringLiteral("cmd_close"), QStringLiteral("关闭本窗口"), this);
    lvw_jl = tdkui::list(QStringLiteral("lvw_jl"), this, QStringList{QStringLiteral("ID")} + recordHeadings(),
                         {84, 40, 46, 84, 60, 66, 44, 80, 250, 70, 80});
    frm_lvw_jl = tdkui::frame(QStringLiteral("frm_lvw_jl"), QStringLiteral("调代课记录"), this, lvw_jl);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(rq1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(rq2);
    top->addWidget(new QLabel(QStringLiteral("教师："), this));
    top->addWidget(txt_js);
    top->addWidget(com_nj);
    top->addWidget(com_bj);
    top->addWidget(com_lx);
    top->addWidget(cmd_find);
    top->addStretch();
    top->addWidget(cmd_undo);
    top->addWidget(cmd_export);
    top->addWidget(cmd_close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(frm_lvw_jl, 1);

    connect(com_nj, &QComboBox::currentIndexChanged, this, &FrmTdk_jilu::gradeChosen);
    connect(cmd_find, &QPushButton::clicked, this, &FrmTdk_jilu::find);
    connect(txt_js, &QLineEdit::returnPressed, this, &FrmTdk_jilu::find);
    connect(cmd_undo, &QPushButton::clicked, this, &FrmTdk_jilu::undo);
    connect(cmd_export, &QPushButton::clicked, this, &FrmTdk_jilu::exportRows);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);

    db::guard(QStringLiteral("读取年级"), [this] { inputs::fillGrades(com_nj, {kAllGrades}); });
    const QDate today = tdkui::startDay(calendar_);
    rq1->setDate(QDate(today.year(), today.month(), 1));
    rq2->setDate(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
    find();
    screens::fitToScreen(this, 1000);
}

void FrmTdk_jilu::gradeChosen() {
    com_bj->clear();
    com_bj->addItem(kAllClasses);
    QString nj;
    if (!grade::parse(com_nj->currentText(), &nj, nullptr)) return;
    db::guard(QStringLiteral("读取年级"), [&] {
        const int n = db::value(QStringLiteral("select bjn from tbnianji where nj=? limit 1"), {nj.toInt()}).toInt();
        for (int b = 1; b <= n; ++b) com_bj->addItem(QString::number(b));
    });
}

void FrmTdk_jilu::find() {
    RecordFilter f;
    f.from = rq1->date();
    f.to = rq2->date();
    if ((!rq1->edit()->text().trimmed().isEmpty() && !f.from.isValid()) ||
        (!rq2->edit()->text().trimmed().isEmpty() && !f.to.isValid())) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return;
    }
    f.teacher = txt_js->text();
    QString nj;
    if (grade::parse(com_nj->currentText(), &nj, nullptr)) f.nj = nj.toInt();
    if (com_bj->currentIndex() > 0) f.bj = com_bj->currentText().toInt();
    if (com_lx->currentIndex() > 0) f.kind = com_lx->currentText();
    lvw_jl->clear();
    db::guard(QStringLiteral("读取调代课记录"), [&] {
        shown_ = listRecords(calendar_, f);
        for (int i = 0; i < shown_.size(); ++i) {
            QTreeWidgetItem* item = reportlist::add(lvw_jl, i, recordCells(shown_[i]));
            if (shown_[i].timetableChanged) item->setForeground(12, QColor(200, 30, 30));
        }
    });
    frm_lvw_jl->setTitle(QStringLiteral("调代课记录（%1 条）").arg(shown_.size()));
}

void FrmTdk_jilu::undo() {
    const qint64 i = reportlist::currentId(lvw_jl);
    if (i < 0 || i >= shown_.size()) {
        ui::warning(QStringLiteral("请先在列表中选择要撤销的安排！"), kTitle);
        return;
    }
    const Record r = shown_[i].record;
    if (!tdkui::askUndo(r)) return;
    if (db::guard(QStringLiteral("撤销调代课安排"), [&] { undoChange(r.id); })) find();
}

void FrmTdk_jilu::exportRows() {
    if (shown_.isEmpty()) {
        ui::warning(QStringLiteral("列表中没有记录，不必导出！"), kTitle);
        return;
    }
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kChangeRecords)) return;
    const QString span = dates::iso(rq1->date()) + QStringLiteral("至") + dates::iso(rq2->date());
    x.cell(1, 1, QStringLiteral("调代课记录（%1，%2 条）").arg(span).arg(shown_.size()));
    for (int i = 0; i < shown_.size(); ++i) {
        QList<xlsx::Value> values;
        for (const QString& c : recordCells(shown_[i])) values << c;
        x.cells(3 + i, 1, values);
    }
    x.xlt_show(QStringLiteral("调代课记录_") + span);
}
