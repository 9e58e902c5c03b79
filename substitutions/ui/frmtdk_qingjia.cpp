#include "frmtdk_qingjia.h"

#include "absences.h"
#include "appcontext.h"
#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "frmtdk_anpai.h"
#include "inputs.h"
#include "names.h"
#include "tdkoptions.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "rosterpanel.h"
#include "screens.h"
#include "tdkwidgets.h"

#include <QComboBox>
#include <QGridLayout>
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

QComboBox* periodBox(const QString& name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    const int n = app::g().jnall() >= 6 ? app::g().jnall() : 9;
    for (int p = 1; p <= n; ++p) c->addItem(QStringLiteral("第%1节").arg(p));
    return c;
}
}  // namespace

FrmTdk_qingjia::FrmTdk_qingjia(QWidget* parent, const QDate& day) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_qingjia"));
    setWindowTitle(QStringLiteral("教师请假登记"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    calendar_ = tdkui::calendar();
    day_ = day.isValid() ? day : tdkui::startDay(calendar_);

    frm_lvw_alljs = new RosterPanel(this, [](int n) { return roster::title(n); }, QStringLiteral("拼音首字母、姓名"));
    frm_lvw_alljs->setFixedWidth(250);

    frm_dj = new QGroupBox(QStringLiteral("请假登记"), this);
    frm_dj->setObjectName(QStringLiteral("frm_dj"));
    txt_xm = new QLineEdit(frm_dj);
    txt_xm->setObjectName(QStringLiteral("txt_xm"));
    txt_xm->setPlaceholderText(QStringLiteral("从左边的名单中选择"));
    txt_xm->setMaxLength(30);
    com_lb = new QComboBox(frm_dj);
    com_lb->setObjectName(QStringLiteral("com_lb"));
    com_lb->addItems(kAbsenceKinds);
    inputs::noTyping(com_lb);
    rq1 = tdkui::dateBox(QStringLiteral("rq1"), frm_dj, &calendar_);
    rq2 = tdkui::dateBox(QStringLiteral("rq2"), frm_dj, &calendar_);
    com_jie1 = periodBox(QStringLiteral("com_jie1"), frm_dj);
    com_jie2 = periodBox(QStringLiteral("com_jie2"), frm_dj);
    txt_bz = new QLineEdit(frm_dj);
    txt_bz->setObjectName(QStringLiteral("txt_bz"));
    txt_bz->setMaxLength(100);
    cmd_new = tdkui::button(QStringLiteral("cmd_new"), QStringLiteral("新登记"), frm_dj);
    cmd_save = tdkui::button(QStringLiteral("cmd_save"), QStringLiteral("保 存"), frm_dj);
    cmd_del = tdkui::button(QStringLiteral("cmd_del"), QStringLiteral("删除所选"), frm_dj);
    cmd_anpai = tdkui::button(QStringLiteral("cmd_anpai"), QStringLiteral("安排代课…"), frm_dj);
    lbl_msg = new QLabel(frm_dj);
    lbl_msg->setObjectName(QStringLiteral("lbl_msg"));
    lbl_msg->setWordWrap(true);
    auto* g = new QGridLayout(frm_dj);
    g->addWidget(new QLabel(QStringLiteral("教师："), frm_dj), 0, 0, Qt::AlignRight);
    g->addWidget(txt_xm, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("类别："), frm_dj), 0, 2, Qt::AlignRight);
    g->addWidget(com_lb, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("从："), frm_dj), 1, 0, Qt::AlignRight);
    g->addWidget(rq1, 1, 1);
    g->addWidget(com_jie1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("至："), frm_dj), 1, 3, Qt::AlignRight);
    g->addWidget(rq2, 1, 4);
    g->addWidget(com_jie2, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("备注："), frm_dj), 2, 0, Qt::AlignRight);
    g->addWidget(txt_bz, 2, 1, 1, 5);
    auto* row = new QHBoxLayout;
    row->addWidget(cmd_new);
    row->addWidget(cmd_save);
    row->addWidget(cmd_del);
    row->addWidget(cmd_anpai);
    row->addStretch();
    g->addLayout(row, 3, 0, 1, 6);
    g->addWidget(lbl_msg, 4, 0, 1, 6);
    g->setColumnStretch(6, 1);

    find_rq1 = tdkui::dateBox(QStringLiteral("find_rq1"), this, &calendar_);
    find_rq2 = tdkui::dateBox(QStringLiteral("find_rq2"), this, &calendar_);
    txt_find = new QLineEdit(this);
    txt_find->setObjectName(QStringLiteral("txt_find"));
    txt_find->setPlaceholderText(QStringLiteral("教师姓名"));
    txt_find->setMaxLength(30);
    cmd_find = tdkui::button(QStringLiteral("cmd_find"), QStringLiteral("查 询"), this);
    lvw_qj = tdkui::list(QStringLiteral("lvw_qj"), this,
                         {QStringLiteral("ID"), QStringLiteral("教师"), QStringLiteral("学科"), QStringLiteral("类别"),
                          QStringLiteral("开始"), QStringLiteral("结束"), QStringLiteral("涉及课时"), QStringLiteral("已安排"),
                          QStringLiteral("备注")},
                         {70, 60, 70, 150, 150, 64, 56});
    frm_lvw_qj = tdkui::frame(QStringLiteral("frm_lvw_qj"), QStringLiteral("请假记录"), this, nullptr);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期："), this));
    filter->addWidget(find_rq1);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(find_rq2);
    filter->addWidget(new QLabel(QStringLiteral("教师："), this));
    filter->addWidget(txt_find);
    filter->addWidget(cmd_find);
    filter->addStretch();
    auto* fl = static_cast<QVBoxLayout*>(frm_lvw_qj->layout());
    fl->addLayout(filter);
    fl->addWidget(lvw_qj, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(frm_dj);
    right->addWidget(frm_lvw_qj, 1);
    auto* all = new QHBoxLayout(this);
    all->addWidget(frm_lvw_alljs);
    all->addLayout(right, 1);

    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, &FrmTdk_qingjia::teacherPicked);
    connect(lvw_qj, &QTreeWidget::itemClicked, this, &FrmTdk_qingjia::absenceChosen);
    reportlist::onKeyUp(lvw_qj, [this] { absenceChosen(); });
    connect(cmd_new, &QPushButton::clicked, this, &FrmTdk_qingjia::clearForm);
    connect(cmd_save, &QPushButton::clicked, this, &FrmTdk_qingjia::save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmTdk_qingjia::remove);
    connect(cmd_find, &QPushButton::clicked, this, [this] { listAbsences(); });
    connect(txt_find, &QLineEdit::returnPressed, this, [this] { listAbsences(); });
    connect(rq1, &DateBox::dateChosen, this, [this](const QDate& d) {
        if (!rq2->date().isValid() || rq2->date() < d) rq2->setDate(d);
    });
    connect(cmd_anpai, &QPushButton::clicked, this, [this] {
        FrmTdk_anpai w(this, rq1->date().isValid() ? rq1->date() : day_);
        w.exec();
        listAbsences(editing_);
    });

    db::guard(QStringLiteral("读取教师名单"), [this] { frm_lvw_alljs->load(); });
    find_rq1->setDate(QDate(day_.year(), day_.month(), 1));
    clearForm();
    listAbsences();
    screens::fitToScreen(this, 1000);
}

void FrmTdk_qingjia::teacherPicked() {
    if (QTreeWidgetItem* item = frm_lvw_alljs->lvw_alljs->currentItem()) txt_xm->setText(item->text(1));
}

void FrmTdk_qingjia::clearForm() {
    editing_ = 0;
    lvw_qj->clearSelection();
    txt_xm->clear();
    com_lb->setCurrentIndex(0);
    rq1->setDate(day_);
    rq2->setDate(day_);
    com_jie1->setCurrentIndex(0);
    com_jie2->setCurrentIndex(com_jie2->count() - 1);
    txt_bz->clear();
    frm_dj->setTitle(QStringLiteral("请假登记（新登记）"));
    cmd_save->setText(QStringLiteral("登 记"));
}

Absence FrmTdk_qingjia::fromForm() const {
    Absence a;
    a.id = editing_;
    a.xm = txt_xm->text();
    a.kind = com_lb->currentText();
    a.from = rq1->date();
    a.fromPeriod = com_jie1->currentIndex() + 1;
    a.to = rq2->date();
    a.toPeriod = com_jie2->currentIndex() + 1;
    a.note = txt_bz->text();
    return a;
}

void FrmTdk_qingjia::save() {
    calendar_ = tdkui::calendar();
    const Absence a = fromForm();
    // A date outside the term: set the calendar first.
    for (const QDate& d : {a.from, a.to})
        if (d.isValid() && !calendar_.inTerm(d) && !tdkui::inTerm(calendar_, d, this)) return;
    QString why;
    if (!db::guard(QStringLiteral("检查请假登记"),
                   [&] { why = checkAbsence(calendar_, a, app::g().jnall() >= 6 ? app::g().jnall() : 9); }))
        return;
    if (!why.isEmpty()) {
        ui::warning(why, kTitle);
        return;
    }
    QList<Record> lost;
    if (!db::guard(QStringLiteral("读取调代课安排"), [&] { lost = recordsLeftOut(a.id, &a); })) return;
    if (!lost.isEmpty()) {
        QStringList lines;
        for (const Record& r : lost) lines << r.lesson.text() + QStringLiteral("：") + r.choiceText();
        if (!ui::askYesNo(QStringLiteral("修改后，以下 %1 节课已不在请假时间内，它们的调代课安排将被撤销：\r\n%2\r\n\r\n是否继续？")
                              .arg(lost.size())
                              .arg(lines.join(QStringLiteral("\r\n"))),
                          kTitle))
            return;
    }
    qint64 id = 0;
    int lessons = 0;
    QList<Record> taken;
    if (!db::guard(QStringLiteral("保存请假登记"), [&] {
            id = saveAbsence(a);
            lessons = lessonsCovered(calendar_, a);
            taken = lessonsTaken(calendar_, a);
        }))
        return;
    lbl_msg->setText(QStringLiteral("已保存：%1 %2 %3，涉及 %4 节课。").arg(a.xm.trimmed(), a.kind, a.rangeText()).arg(lessons));
    // The list shows it, whatever the dates and the name looked for.
    if (find_rq1->date().isValid() && find_rq1->date() > a.to) find_rq1->setDate(QDate(a.from.year(), a.from.month(), 1));
    if (find_rq2->date().isValid() && find_rq2->date() < a.from)
        find_rq2->setDate(QDate(a.to.year(), a.to.month(), 1).addMonths(1).addDays(-1));
    if (!a.xm.contains(txt_find->text().trimmed())) txt_find->clear();
    listAbsences(id);
    absenceChosen();
    // Lessons of others the teacher was to take in that time.
    if (!taken.isEmpty()) {
        QStringList lines;
        for (const Record& r : taken) lines << r.lesson.text() + QStringLiteral("：") + r.choiceText();
        ui::warning(QStringLiteral("%1 在请假时间内已被安排了以下 %2 节课，请在“代课安排”中重新安排：\r\n%3")
                        .arg(names::clean(a.xm))
                        .arg(taken.size())
                        .arg(lines.join(QStringLiteral("\r\n"))),
                    kTitle);
    }
}

void FrmTdk_qingjia::remove() {
    const qint64 i = reportlist::currentId(lvw_qj);
    if (i < 0 || i >= shown_.size()) {
        ui::warning(QStringLiteral("请先在请假记录中选择要删除的一条！"), kTitle);
        return;
    }
    const Absence a = shown_[i];
    QList<Record> lost;
    if (!db::guard(QStringLiteral("读取调代课安排"), [&] { lost = recordsLeftOut(a.id, nullptr); })) return;
    QString text = QStringLiteral("确定删除 %1 %2 的请假登记（%3）吗？").arg(a.xm, a.rangeText(), a.kind);
    if (!lost.isEmpty()) text += QStringLiteral("\r\n\r\n已为这次请假安排的 %1 节调代课将同时撤销。").arg(lost.size());
    if (!ui::askYesNo(text, kTitle)) return;
    if (!db::guard(QStringLiteral("删除请假登记"), [&] { removeAbsence(a.id); })) return;
    lbl_msg->setText(QStringLiteral("已删除：%1 %2。").arg(a.xm, a.rangeText()));
    clearForm();
    listAbsences();
}

void FrmTdk_qingjia::absenceChosen() {
    const qint64 i = reportlist::currentId(lvw_qj);
    if (i < 0 || i >= shown_.size()) return;
    const Absence& a = shown_[i];
    editing_ = a.id;
    txt_xm->setText(a.xm);
    com_lb->setCurrentIndex(std::max(0, int(kAbsenceKinds.indexOf(a.kind))));
    rq1->setDate(a.from);
    rq2->setDate(a.to);
    com_jie1->setCurrentIndex(std::clamp(a.fromPeriod - 1, 0, com_jie1->count() - 1));
    com_jie2->setCurrentIndex(std::clamp(a.toPeriod - 1, 0, com_jie2->count() - 1));
    txt_bz->setText(a.note);
    frm_dj->setTitle(QStringLiteral("请假登记（修改所选的一条）"));
    cmd_save->setText(QStringLiteral("保存修改"));
}

void FrmTdk_qingjia::listAbsences(qint64 select) {
    const QDate from = find_rq1->date(), to = find_rq2->date();
    if ((!find_rq1->edit()->text().trimmed().isEmpty() && !from.isValid()) ||
        (!find_rq2->edit()->text().trimmed().isEmpty() && !to.isValid())) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return;
    }
    lvw_qj->clear();
    db::guard(QStringLiteral("读取请假记录"), [&] {
        shown_ = absences({from, to, txt_find->text()});
        QHash<qint64, int> arranged;
        QSqlQuery q = db::exec(QStringLiteral("select qjid, count(*) from tb_tdk_jl where qjid is not null group by qjid"));
        while (q.next()) arranged.insert(q.value(0).toLongLong(), q.value(1).toInt());
        for (int i = 0; i < shown_.size(); ++i) {
            const Absence& a = shown_[i];
            QTreeWidgetItem* item = reportlist::add(
                lvw_qj, i,
                {a.xm, a.xk, a.kind, dates::iso(a.from) + QStringLiteral(" 第%1节").arg(a.fromPeriod),
                 dates::iso(a.to) + QStringLiteral(" 第%1节").arg(a.toPeriod), QString::number(lessonsCovered(calendar_, a)),
                 QString::number(arranged.value(a.id)), a.note});
            if (a.id == select) lvw_qj->setCurrentItem(item);
        }
    });
    frm_lvw_qj->setTitle(QStringLiteral("请假记录（%1 条）").arg(shown_.size()));
}
