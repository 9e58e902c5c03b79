#include "frmpkclash.h"

#include "db.h"
#include "frmpaike.h"
#include "grade.h"
#include "inputs.h"
#include "livefollow.h"
#include "notice.h"
#include "reportlist.h"
#include "screens.h"
#include "week.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

FrmPkClash::FrmPkClash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkClash"));
    setWindowTitle(QStringLiteral("冲突检查"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    com_find_nj = new QComboBox(this);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    inputs::noTyping(com_find_nj);
    com_lx = new QComboBox(this);
    com_lx->setObjectName(QStringLiteral("com_lx"));
    cmd_refresh = button(QStringLiteral("cmd_refresh"), QStringLiteral("刷新"), this);
    cmd_export = button(QStringLiteral("cmd_export"), QStringLiteral("导出"), this);
    cmd_close = button(QStringLiteral("cmd_close"), QStringLiteral("关闭"), this);
    lbl_tj = new QLabel(this);
    lbl_tj->setObjectName(QStringLiteral("lbl_tj"));
    lbl_tj->setWordWrap(true);
    lvw_ct = new QTreeWidget(this);
    lvw_ct->setObjectName(QStringLiteral("lvw_ct"));
    reportlist::setup(lvw_ct, QStringList{QStringLiteral("ID")} + clashes::headings());
    for (auto [c, w] : {std::pair{1, 110}, {2, 60}, {3, 110}, {4, 90}, {5, 70}, {6, 60}}) lvw_ct->setColumnWidth(c, w);
    lvw_ct->header()->setStretchLastSection(true);
    lvw_ct->setMinimumHeight(460);  // twenty rows and more
    lbl_ts = new QLabel(QStringLiteral("双击一行，打开排课窗口并定位到该班、该教师和该时间。"), this);
    lbl_ts->setObjectName(QStringLiteral("lbl_ts"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年级："), this));
    top->addWidget(com_find_nj);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("类型："), this));
    top->addWidget(com_lx);
    top->addStretch(1);
    for (QPushButton* b : {cmd_refresh, cmd_export, cmd_close}) top->addWidget(b);
    com_find_nj->setMinimumWidth(140);
    com_lx->setMinimumWidth(200);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lbl_tj);
    all->addWidget(lvw_ct, 1);
    all->addWidget(lbl_ts);

    connect(com_find_nj, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    connect(com_lx, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    connect(cmd_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(cmd_export, &QPushButton::clicked, this, [this] { exportRows(); });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    connect(lvw_ct, &QTreeWidget::itemDoubleClicked, this, [this] { openWorkbench(); });

    db::guard(QStringLiteral("读取年级"), [this] { inputs::fillGrades(com_find_nj, {QStringLiteral("所有年级")}); });
    refresh();
    // Another clerk's change of the timetable or of its rules shows at once.
    live::follow(this, scheduling::Week::tables(), [this] { refresh(); },
                 QStringLiteral("冲突检查"));
    screens::fitToScreen(this, 1000);
}

void FrmPkClash::refresh() {
    BusyCursor busy;
    db::guard(QStringLiteral("冲突检查"), [this] { all_ = clashes::read(); });
    // The kinds with their counts in the whole school; the choice stays.
    const int kind = com_lx->currentIndex() > 0 ? com_lx->currentData().toInt() : -1;
    {
        const QSignalBlocker quiet(com_lx);
        com_lx->clear();
        com_lx->addItem(QStringLiteral("所有类型（%1）").arg(all_.size()), -1);
        for (const auto& [k, n] : clashes::counts(all_))
            com_lx->addItem(QStringLiteral("%1（%2）").arg(breach::kindText(k)).arg(n), int(k));
        const int at = com_lx->findData(kind);
        com_lx->setCurrentIndex(at >= 0 ? at : 0);
    }
    showRows();
}

int FrmPkClash::chosenGrade(QString* name) const {
    QString nj, njmc;
    if (!grade::parse(com_find_nj->currentText(), &nj, &njmc)) {
        *name = QStringLiteral("全校");
        return 0;
    }
    *name = njmc;
    return nj.toInt();
}

void FrmPkClash::showRows() {
    QString what;
    const int nj = chosenGrade(&what);
    // The row chosen stays chosen while it is listed.
    QStringList chosen;
    if (const QTreeWidgetItem* item = lvw_ct->currentItem())
        for (int c = 1; c < lvw_ct->columnCount(); ++c) chosen << item->text(c);
    shown_ = clashes::filtered(all_, nj, com_lx->currentData().toInt());
    lvw_ct->clear();
    for (int i = 0; i < shown_.size(); ++i) {
        QTreeWidgetItem* item = reportlist::add(lvw_ct, i, shown_[i].cells);
        if (!chosen.isEmpty() && shown_[i].cells == chosen) lvw_ct->setCurrentItem(item);
    }
    lbl_tj->setText(shown_.isEmpty() ? QStringLiteral("%1没有违反硬规则的地方。").arg(what)
                                     : QStringLiteral("%1共 %2 处：%3。").arg(what).arg(shown_.size()).arg(clashes::countText(shown_)));
    cmd_export->setEnabled(!shown_.isEmpty());
}

void FrmPkClash::exportRows() {
    if (shown_.isEmpty()) return;
    QString what;
    chosenGrade(&what);
    BusyCursor busy;
    clashes::exportRows(shown_, QStringLiteral("冲突检查（%1）").arg(what), QStringLiteral("冲突检查_") + what);
}

void FrmPkClash::openWorkbench() {
    const qint64 i = reportlist::currentId(lvw_ct);
    if (i < 0 || i >= shown_.size()) return;
    const clashes::Row r = shown_[int(i)];
    if (!r.nj) return;
    FrmPaike* w = FrmPaike::create(this);
    if (!w) return;
    w->showAt(r.nj, r.bj, r.breach.xm, r.breach.xk, r.breach.jc);
    w->exec();
    delete w;
    refresh();
}
