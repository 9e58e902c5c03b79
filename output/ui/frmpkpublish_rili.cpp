#include "frmpkpublish_rili.h"

#include "appcontext.h"
#include "calendars.h"
#include "db.h"
#include "notice.h"
#include "printouts.h"
#include "printwidgets.h"
#include "prompt.h"
#include "publishchanges.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDateEdit* dateBox(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(kDateFormat);
    d->setCalendarPopup(true);
    d->setMinimumWidth(120);
    return d;
}

}  // namespace

FrmPkPublish_rili::FrmPkPublish_rili(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkPublish_rili"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("导出日历"));

    auto* termBox = new QGroupBox(QStringLiteral("学期"), this);
    termBox->setObjectName(QStringLiteral("frm_xueqi"));
    dt_ksrq = dateBox(termBox, QStringLiteral("dt_ksrq"));
    dt_jsrq = dateBox(termBox, QStringLiteral("dt_jsrq"));
    {
        auto* g = new QGridLayout(termBox);
        g->addWidget(new QLabel(QStringLiteral("第一天："), termBox), 0, 0);
        g->addWidget(dt_ksrq, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("最后一天："), termBox), 0, 2);
        g->addWidget(dt_jsrq, 0, 3);
        g->setColumnStretch(4, 1);
    }

    auto* offBox = new QGroupBox(QStringLiteral("放假日期（这些天没有课，日历中不出现）"), this);
    offBox->setObjectName(QStringLiteral("frm_fkrq"));
    lvw_fkrq = new QListWidget(offBox);
    lvw_fkrq->setObjectName(QStringLiteral("lvw_fkrq"));
    lvw_fkrq->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvw_fkrq->setMinimumHeight(120);
    dt_fk1 = dateBox(offBox, QStringLiteral("dt_fk1"));
    dt_fk2 = dateBox(offBox, QStringLiteral("dt_fk2"));
    cmd_fk_add = printui::button(offBox, QStringLiteral("cmd_fk_add"), QStringLiteral("添加"));
    cmd_fk_del = printui::button(offBox, QStringLiteral("cmd_fk_del"), QStringLiteral("删除选中的日期"));
    {
        auto* g = new QGridLayout(offBox);
        g->addWidget(new QLabel(QStringLiteral("从"), offBox), 0, 0);
        g->addWidget(dt_fk1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("到"), offBox), 0, 2);
        g->addWidget(dt_fk2, 0, 3);
        g->addWidget(cmd_fk_add, 0, 4);
        g->addWidget(lvw_fkrq, 1, 0, 1, 5);
        g->addWidget(cmd_fk_del, 2, 0, 1, 5, Qt::AlignLeft);
    }

    auto* whoBox = new QGroupBox(QStringLiteral("导出谁的日历"), this);
    whoBox->setObjectName(QStringLiteral("frm_who"));
    opt_js = new QRadioButton(QStringLiteral("一位教师："), whoBox);
    opt_js->setObjectName(QStringLiteral("opt_js"));
    com_js = printui::combo(whoBox, QStringLiteral("com_js"));
    com_js->setMinimumWidth(160);
    opt_alljs = new QRadioButton(QStringLiteral("全体教师（每人一个文件）"), whoBox);
    opt_alljs->setObjectName(QStringLiteral("opt_alljs"));
    opt_allbj = new QRadioButton(QStringLiteral("全体班级（每班一个文件）"), whoBox);
    opt_allbj->setObjectName(QStringLiteral("opt_allbj"));
    opt_js->setChecked(true);
    {
        auto* g = new QGridLayout(whoBox);
        g->addWidget(opt_js, 0, 0);
        g->addWidget(com_js, 0, 1);
        g->addWidget(opt_alljs, 1, 0, 1, 2);
        g->addWidget(opt_allbj, 2, 0, 1, 2);
        g->setColumnStretch(2, 1);
    }

    auto* note = setupui::note(this, QStringLiteral("Label1"),
                               QStringLiteral("每节课在学期内每周重复，时间按“作息时间设置”；调休上课的日子按“调代课 / 校历设置”。"
                                              "日历文件（.ics）可导入手机、Outlook 等日历程序。"));
    cmd_export = printui::button(this, QStringLiteral("cmd_export"), QStringLiteral("导出日历"));
    cmd_close = printui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关  闭"));
    cmd_export->setMinimumHeight(34);
    QFont f = cmd_export->font();
    f.setBold(true);
    cmd_export->setFont(f);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_export);
    buttons->addStretch();
    buttons->addWidget(cmd_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(termBox);
    layout->addWidget(offBox);
    layout->addWidget(whoBox);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_fk_add, &QPushButton::clicked, this, &FrmPkPublish_rili::addHolidays);
    connect(cmd_fk_del, &QPushButton::clicked, this, &FrmPkPublish_rili::removeHoliday);
    connect(cmd_export, &QPushButton::clicked, this, &FrmPkPublish_rili::exportCalendars);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    connect(dt_fk1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (dt_fk2->date() < d) dt_fk2->setDate(d);
    });

    db::guard(QStringLiteral("打开导出日历"), [this] {
        showTerm(termdays::read());
        for (const printouts::TeacherRow& r : printouts::teacherRows(std::nullopt)) com_js->addItem(r.xm);
    });
}

void FrmPkPublish_rili::showTerm(const termdays::Term& t) {
    dt_ksrq->setDate(t.first);
    dt_jsrq->setDate(t.last);
    dt_fk1->setDate(t.first);
    dt_fk2->setDate(t.first);
    lvw_fkrq->clear();
    for (const QDate& d : t.off) lvw_fkrq->addItem(d.toString(kDateFormat));
    makeUp_ = t.makeUp;
}

termdays::Term FrmPkPublish_rili::term() const {
    termdays::Term t;
    t.first = dt_ksrq->date();
    t.last = dt_jsrq->date();
    for (int i = 0; i < lvw_fkrq->count(); ++i) t.off << QDate::fromString(lvw_fkrq->item(i)->text(), kDateFormat);
    // The calendar's make-up days are set in 校历设置; those still in the term count.
    for (const auto& m : makeUp_)
        if (m.first >= t.first && m.first <= t.last && !t.off.contains(m.first)) t.makeUp << m;
    return t;
}

void FrmPkPublish_rili::addHolidays() {
    const QDate from = dt_fk1->date(), to = dt_fk2->date();
    if (to < from) {
        ui::warning(QStringLiteral("放假的最后一天不能早于第一天"));
        return;
    }
    if (from.daysTo(to) > 366) {
        ui::warning(QStringLiteral("一次最多添加一年的日期"));
        return;
    }
    QList<QDate> all = term().off;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (!all.contains(d)) all << d;
    std::sort(all.begin(), all.end());
    lvw_fkrq->clear();
    for (const QDate& d : all) lvw_fkrq->addItem(d.toString(kDateFormat));
}

void FrmPkPublish_rili::removeHoliday() {
    const QList<QListWidgetItem*> chosen = lvw_fkrq->selectedItems();
    if (chosen.isEmpty()) {
        ui::warning(QStringLiteral("请先选中要删除的日期"));
        return;
    }
    qDeleteAll(chosen);
}

void FrmPkPublish_rili::exportCalendars() {
    const termdays::Term t = term();
    if (const auto r = termdays::check(t)) {
        setupui::refuse(this, *r);
        return;
    }
    if (opt_js->isChecked() && com_js->currentText().isEmpty()) {
        ui::warning(QStringLiteral("请先选择教师"));
        return;
    }
    QString why, path;
    {
        const BusyCursor busy;
        db::guard(QStringLiteral("导出日历"), [&] {
            // Kept for the next time; a read-only user exports without keeping.
            if (!app::g().readOnly()) termdays::save(t);
            const int jnall = app::g().jnall();
            if (opt_js->isChecked()) path = tdk::writeTeacherCalendar(com_js->currentText(), t, jnall, &why);
            else path = tdk::writeCalendars(opt_alljs->isChecked(), t, jnall, &why);
        });
    }
    if (path.isEmpty()) {
        if (!why.isEmpty()) ui::warning(QStringLiteral("日历没有导出，没有留下任何文件。\n\n原因：") + why);
        return;
    }
    ui::tellSaved({path});
}
