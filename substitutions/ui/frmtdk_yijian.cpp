#include "frmtdk_yijian.h"

#include "dates.h"
#include "db.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");
}  // namespace

FrmTdk_yijian::FrmTdk_yijian(QWidget* parent, const Calendar& calendar, const QDate& from, const QDate& to,
                             const QDateTime& now)
    : QDialog(parent), calendar_(calendar), from_(from), to_(to), now_(now.isValid() ? now : QDateTime::currentDateTime()) {
    setObjectName(QStringLiteral("frmTdk_yijian"));
    setWindowTitle(QStringLiteral("一键安排"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    lbl_fa = new QLabel(this);
    lbl_fa->setObjectName(QStringLiteral("lbl_fa"));
    lbl_fa->setWordWrap(true);
    lvw_fa = tdkui::list(QStringLiteral("lvw_fa"), this,
                         {QStringLiteral("ID"), QStringLiteral("日期"), QStringLiteral("节次"), QStringLiteral("班级"),
                          QStringLiteral("学科"), QStringLiteral("任课教师"), QStringLiteral("安排"), QStringLiteral("理由")},
                         {150, 46, 84, 56, 66, 150});
    com_fa = new QComboBox(this);
    com_fa->setObjectName(QStringLiteral("com_fa"));
    com_fa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    com_fa->setMinimumContentsLength(40);
    cmd_gai = tdkui::button(QStringLiteral("cmd_gai"), QStringLiteral("改 为"), this);
    cmd_chongxin = tdkui::button(QStringLiteral("cmd_chongxin"), QStringLiteral("重新建议"), this);
    cmd_chongxin->setToolTip(QStringLiteral("放弃对列表的修改，按现在的情况重新给出全部建议"));
    cmd_ok = tdkui::button(QStringLiteral("cmd_ok"), QStringLiteral("确 定"), this);
    cmd_cancel = tdkui::button(QStringLiteral("cmd_cancel"), QStringLiteral("取 消"), this);

    auto* change = new QHBoxLayout;
    change->addWidget(new QLabel(QStringLiteral("所选这节改为："), this));
    change->addWidget(com_fa, 1);
    change->addWidget(cmd_gai);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("去掉勾选的课不安排。确定后一次写入，可在代课安排中一次撤销。"), this));
    buttons->addStretch();
    buttons->addWidget(cmd_chongxin);
    buttons->addWidget(cmd_ok);
    buttons->addWidget(cmd_cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lbl_fa);
    all->addWidget(lvw_fa, 1);
    all->addLayout(change);
    all->addLayout(buttons);

    connect(lvw_fa, &QTreeWidget::itemSelectionChanged, this, &FrmTdk_yijian::rowChosen);
    connect(lvw_fa, &QTreeWidget::itemChanged, this, &FrmTdk_yijian::rowChecked);
    connect(cmd_gai, &QPushButton::clicked, this, &FrmTdk_yijian::changeRow);
    connect(cmd_chongxin, &QPushButton::clicked, this, &FrmTdk_yijian::proposeAll);
    connect(cmd_ok, &QPushButton::clicked, this, &FrmTdk_yijian::write);
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);

    db::guard(QStringLiteral("读取调代课设置"), [this] { options_ = Options::load(); });
    proposeAll();
    screens::fitToScreen(this, 1180);
}

void FrmTdk_yijian::proposeAll() {
    db::guard(QStringLiteral("计算一键安排"), [this] { plan_ = propose(calendar_, from_, to_, options_, now_); });
    listRows(0);
}

void FrmTdk_yijian::listRows(int keep) {
    {
        const QSignalBlocker b(lvw_fa);
        lvw_fa->clear();
        for (int i = 0; i < plan_.rows.size(); ++i) {
            QTreeWidgetItem* item = reportlist::add(lvw_fa, i, QStringList(7));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        for (int i = 0; i < plan_.rows.size(); ++i) showRow(i);
    }
    tell();
    if (keep >= 0 && keep < lvw_fa->topLevelItemCount()) lvw_fa->setCurrentItem(lvw_fa->topLevelItem(keep));
    else rowChosen();
}

void FrmTdk_yijian::showRow(int i) {
    const PlanRow& p = plan_.rows[i];
    QTreeWidgetItem* item = lvw_fa->topLevelItem(i);
    const QSignalBlocker b(lvw_fa);
    const Lesson& l = p.row.lesson;
    const QStringList cells{dates::iso(l.date) + u' ' + dates::weekdayName(l.date), QStringLiteral("第%1节").arg(l.period()),
                            l.classText(), l.xk, l.xm, p.choiceText(), p.reason};
    for (int c = 0; c < cells.size(); ++c) item->setText(c + 1, cells[c]);
    item->setToolTip(7, p.reason);
    item->setCheckState(1, p.kept ? Qt::Checked : Qt::Unchecked);
    const QColor colour = !p.kept ? QColor(Qt::gray) : p.choice.teacher.isEmpty() ? QColor(200, 30, 30) : QColor(Qt::black);
    for (int c = 1; c <= 7; ++c) item->setForeground(c, colour);
}

void FrmTdk_yijian::tell() {
    int sub = 0, study = 0, swap = 0, nobody = 0, left = 0;
    for (const PlanRow& p : plan_.rows) {
        if (!p.kept) ++left;
        else if (p.choice.teacher.isEmpty()) ++nobody;
        else if (p.choice.kind == Kind::Swap) ++swap;
        else if (p.choice.kind == Kind::Study) ++study;
        else ++sub;
    }
    QString text = plan_.rows.isEmpty()
                       ? QStringLiteral("这段时间没有需要安排的课。")
                       : QStringLiteral("共 %1 节课需要安排：代课 %2 节，改上自习 %3 节，调课 %4 节")
                             .arg(plan_.rows.size())
                             .arg(sub)
                             .arg(study)
                             .arg(swap);
    if (nobody) text += QStringLiteral("，无人可安排 %1 节（红色）").arg(nobody);
    if (left) text += QStringLiteral("，不安排 %1 节").arg(left);
    if (!plan_.rows.isEmpty()) text += QStringLiteral("。");
    lbl_fa->setText(text);
    cmd_ok->setText(QStringLiteral("确定（写入 %1 节）").arg(sub + study + swap));
    cmd_ok->setEnabled(sub + study + swap > 0);
}

void FrmTdk_yijian::rowChosen() {
    com_fa->clear();
    alternatives_.clear();
    const qint64 i = reportlist::currentId(lvw_fa);
    if (i < 0 || i >= plan_.rows.size()) return;
    db::guard(QStringLiteral("计算安排建议"),
              [&] { alternatives_ = alternatives(calendar_, plan_, int(i), options_, now_); });
    const Choice& now = plan_.rows[i].choice;
    int current = -1;
    for (const Alternative& a : alternatives_) {
        const Choice& c = a.choice;
        if (c.kind == now.kind && c.teacher == now.teacher && c.date2 == now.date2 && c.jc2 == now.jc2) current = com_fa->count();
        com_fa->addItem(a.text);
    }
    com_fa->addItem(QStringLiteral("不安排这节课"));
    com_fa->setCurrentIndex(current >= 0 ? current : 0);
}

void FrmTdk_yijian::rowChecked(QTreeWidgetItem* item, int column) {
    if (column != 1) return;
    const qint64 i = item->data(0, Qt::DisplayRole).toLongLong();
    if (i < 0 || i >= plan_.rows.size()) return;
    plan_.rows[i].kept = item->checkState(1) == Qt::Checked;
    showRow(int(i));
    tell();
}

void FrmTdk_yijian::changeRow() {
    const qint64 i = reportlist::currentId(lvw_fa);
    if (i < 0 || i >= plan_.rows.size()) {
        ui::warning(QStringLiteral("请先在列表中选择要修改的课！"), kTitle);
        return;
    }
    PlanRow& p = plan_.rows[i];
    const int k = com_fa->currentIndex();
    if (k >= 0 && k < alternatives_.size()) {
        p.choice = alternatives_[k].choice;
        p.reason = QStringLiteral("手工选定；") + alternatives_[k].reason;
        p.kept = true;
    } else {
        p.kept = false;
    }
    showRow(int(i));
    tell();
    rowChosen();
}

void FrmTdk_yijian::write() {
    QString why;
    bool ok = db::guard(QStringLiteral("保存一键安排"), [&] { written_ = tdk::write(calendar_, plan_, &why); });
    if (!ok) return;
    if (!why.isEmpty()) {
        ui::warning(QStringLiteral("以下这节课不能这样安排，全部安排都没有写入：\r\n\r\n") + why +
                        QStringLiteral("\r\n\r\n请修改这一行，或按“重新建议”。"),
                    kTitle);
        return;
    }
    accept();
}
