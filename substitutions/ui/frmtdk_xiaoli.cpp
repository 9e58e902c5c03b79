#include "frmtdk_xiaoli.h"

#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "inputs.h"
#include "names.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kNoLessons = QStringLiteral("放假（不上课）");
const QString kMakeUp = QStringLiteral("调休上课");
}  // namespace

FrmTdk_xiaoli::FrmTdk_xiaoli(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_xiaoli"));
    setWindowTitle(QStringLiteral("校历设置"));
    screens::ignoreEscape(this);

    auto* term = new QGroupBox(QStringLiteral("本学期"), this);
    term->setObjectName(QStringLiteral("frm_xq"));
    ksrq = new DateBox(QStringLiteral("ksrq"), term);
    jsrq = new DateBox(QStringLiteral("jsrq"), term);
    lbl_weeks = new QLabel(term);
    lbl_weeks->setObjectName(QStringLiteral("lbl_weeks"));
    auto* tf = new QHBoxLayout(term);
    tf->addWidget(new QLabel(QStringLiteral("第一天："), term));
    tf->addWidget(ksrq);
    tf->addSpacing(12);
    tf->addWidget(new QLabel(QStringLiteral("最后一天："), term));
    tf->addWidget(jsrq);
    tf->addSpacing(12);
    tf->addWidget(lbl_weeks, 1);

    auto* special = new QGroupBox(QStringLiteral("放假的日子与调休上课的日子"), this);
    special->setObjectName(QStringLiteral("frm_rq"));
    lvw_rq = new QTreeWidget(special);
    lvw_rq->setObjectName(QStringLiteral("lvw_rq"));
    reportlist::setup(lvw_rq, {QStringLiteral("ID"), QStringLiteral("日期"), QStringLiteral("星期"), QStringLiteral("类别"),
                               QStringLiteral("上哪天的课"), QStringLiteral("说明")});
    lvw_rq->header()->setStretchLastSection(true);
    lvw_rq->setMinimumHeight(260);
    for (int c : {1, 2, 3, 4}) lvw_rq->setColumnWidth(c, c == 1 ? 110 : c == 2 ? 60 : 110);
    rq1 = new DateBox(QStringLiteral("rq1"), special);
    rq2 = new DateBox(QStringLiteral("rq2"), special);
    com_lx = new QComboBox(special);
    com_lx->setObjectName(QStringLiteral("com_lx"));
    com_lx->addItems({kNoLessons, kMakeUp});
    com_xq = new QComboBox(special);
    com_xq->setObjectName(QStringLiteral("com_xq"));
    com_xq->addItems({QStringLiteral("上星期一的课"), QStringLiteral("上星期二的课"), QStringLiteral("上星期三的课"),
                      QStringLiteral("上星期四的课"), QStringLiteral("上星期五的课")});
    com_xq->setEnabled(false);
    // In a two-week school: the week whose timetable the make-up day follows.
    com_zhou = new QComboBox(special);
    com_zhou->setObjectName(QStringLiteral("com_zhou"));
    com_zhou->addItems({QStringLiteral("所在周的课"), twoweek::name(twoweek::Odd) + QStringLiteral("的课"),
                        twoweek::name(twoweek::Even) + QStringLiteral("的课")});
    com_zhou->setToolTip(QStringLiteral("单双周的学校：调休上课的这一天上单周还是双周的课（默认为它所在的周）"));
    com_zhou->setEnabled(false);
    inputs::noTyping(com_lx);
    txt_bz = new QLineEdit(special);
    txt_bz->setObjectName(QStringLiteral("txt_bz"));
    txt_bz->setMaxLength(20);
    txt_bz->setPlaceholderText(QStringLiteral("说明，如 国庆节"));
    cmd_add = new QPushButton(QStringLiteral("添 加"), special);
    cmd_add->setObjectName(QStringLiteral("cmd_add"));
    cmd_del = new QPushButton(QStringLiteral("删除所选"), special);
    cmd_del->setObjectName(QStringLiteral("cmd_del"));
    auto* editor = new QHBoxLayout;
    editor->addWidget(new QLabel(QStringLiteral("日期："), special));
    editor->addWidget(rq1);
    editor->addWidget(new QLabel(QStringLiteral("至"), special));
    editor->addWidget(rq2);
    editor->addWidget(com_lx);
    editor->addWidget(com_xq);
    editor->addWidget(com_zhou);
    editor->addWidget(txt_bz, 1);
    editor->addWidget(cmd_add);
    editor->addWidget(cmd_del);
    auto* note = new QLabel(QStringLiteral("放假可填起止日期（如 10月1日 至 10月7日）；调休上课只填一天，并选择这一天上哪一天的课。"
                                           "周六、周日本来不上课，不必登记。"),
                            special);
    note->setWordWrap(true);
    auto* sl = new QVBoxLayout(special);
    sl->addLayout(editor);
    sl->addWidget(note);
    sl->addWidget(lvw_rq, 1);

    cmd_save = new QPushButton(QStringLiteral("保 存"), this);
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_close = new QPushButton(QStringLiteral("关 闭"), this);
    cmd_close->setObjectName(QStringLiteral("cmd_close"));
    for (QPushButton* b : {cmd_add, cmd_del, cmd_save, cmd_close}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_close);
    auto* all = new QVBoxLayout(this);
    all->addWidget(term);
    all->addWidget(special, 1);
    all->addLayout(buttons);

    connect(com_lx, &QComboBox::currentIndexChanged, this, [this](int i) {
        com_xq->setEnabled(i == 1);
        com_zhou->setEnabled(i == 1);
        rq2->setEnabled(i == 0);
    });
    for (DateBox* b : {ksrq, jsrq})
        connect(b->edit(), &QLineEdit::textChanged, this, [this] {
            dirty_ = true;
            showWeeks();
        });
    connect(cmd_add, &QPushButton::clicked, this, &FrmTdk_xiaoli::addDays);
    connect(cmd_del, &QPushButton::clicked, this, &FrmTdk_xiaoli::removeDay);
    connect(cmd_save, &QPushButton::clicked, this, [this] {
        if (save()) ui::warning(QStringLiteral("校历已保存！"), kTitle);
    });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);

    db::guard(QStringLiteral("读取校历"), [this] {
        const Calendar c = Calendar::load();
        if (c.hasTerm()) {
            ksrq->setDate(c.first());
            jsrq->setDate(c.last());
        }
        days_ = c.days();
        com_zhou->setVisible(c.cycle().alternating);
    });
    listDays();
    showWeeks();
    dirty_ = false;
    resize(860, 560);
    screens::fitToScreen(this, 860);
}

Calendar FrmTdk_xiaoli::current() const { return Calendar(ksrq->date(), jsrq->date(), days_); }

void FrmTdk_xiaoli::showWeeks() {
    const Calendar c = current();
    if (!c.hasTerm() || c.last() < c.first()) {
        lbl_weeks->setText(QStringLiteral("请输入学期的第一天和最后一天"));
        return;
    }
    lbl_weeks->setText(QStringLiteral("共 %1 周，第1周从 %2 开始").arg(c.week(c.last())).arg(dates::dayText(c.monday(1))));
}

void FrmTdk_xiaoli::listDays() {
    std::stable_sort(days_.begin(), days_.end(), [](const SpecialDay& a, const SpecialDay& b) { return a.date < b.date; });
    lvw_rq->clear();
    for (int i = 0; i < days_.size(); ++i) {
        const SpecialDay& s = days_[i];
        reportlist::add(lvw_rq, i,
                        {dates::iso(s.date), dates::weekdayName(s.date), s.kind == SpecialDay::MakeUp ? kMakeUp : kNoLessons,
                         s.kind == SpecialDay::MakeUp
                             ? timetableDayName(s.follows) +
                                   (s.week == twoweek::Every ? QString() : QStringLiteral("（") + twoweek::name(s.week) + u'）')
                             : QString(),
                         s.note});
    }
}

void FrmTdk_xiaoli::addDays() {
    const QDate from = rq1->date();
    const bool makeUp = com_lx->currentIndex() == 1;
    QDate to = makeUp || rq2->edit()->text().trimmed().isEmpty() ? from : rq2->date();
    if (!from.isValid() || !to.isValid()) {
        (from.isValid() ? rq2 : rq1)->edit()->setFocus();
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-10-01、2026/10/01 或 10月1日！"), kTitle);
        return;
    }
    if (to < from) {
        ui::warning(QStringLiteral("结束日期不能早于开始日期！"), kTitle);
        return;
    }
    if (from.daysTo(to) > 60) {
        ui::warning(QStringLiteral("一次最多登记两个月的假期！"), kTitle);
        return;
    }
    const QString note = names::clean(txt_bz->text());
    if (!note.isEmpty())
        if (const QString why = names::problem(note, QStringLiteral("说明"), 20); !why.isEmpty()) {
            ui::warning(why, kTitle);
            return;
        }
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        // A day given again replaces what it was.
        days_.erase(std::remove_if(days_.begin(), days_.end(), [&](const SpecialDay& s) { return s.date == d; }),
                    days_.end());
        if (!makeUp && d.dayOfWeek() > 5 && from != to) continue;  // weekends of a holiday have no lessons anyway
        days_ << SpecialDay{d, makeUp ? SpecialDay::MakeUp : SpecialDay::NoLessons, makeUp ? com_xq->currentIndex() + 1 : 0,
                            note, makeUp && !com_zhou->isHidden() ? com_zhou->currentIndex() : int(twoweek::Every)};
    }
    dirty_ = true;
    listDays();
    rq1->edit()->clear();
    rq2->edit()->clear();
    txt_bz->clear();
}

void FrmTdk_xiaoli::removeDay() {
    const qint64 i = reportlist::currentId(lvw_rq);
    if (i < 0 || i >= days_.size()) {
        ui::warning(QStringLiteral("请先在列表中选择要删除的日子！"), kTitle);
        return;
    }
    days_.removeAt(i);
    dirty_ = true;
    listDays();
}

bool FrmTdk_xiaoli::save() {
    const Calendar c = current();
    if (const QString why = checkCalendar(c); !why.isEmpty()) {
        ui::warning(why, kTitle);
        return false;
    }
    if (!db::guard(QStringLiteral("保存校历"), [&] { saveCalendar(c); })) return false;
    dirty_ = false;
    return true;
}

void FrmTdk_xiaoli::closeEvent(QCloseEvent* e) {
    if (dirty_ && ui::askYesNo(QStringLiteral("校历已修改，是否保存？"), kTitle) && !save()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
