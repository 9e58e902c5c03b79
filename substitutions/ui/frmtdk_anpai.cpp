/*
 * Lists the lessons in a chosen date range that need a substitute, swap or study period, suggests
 * who can take the selected one, and records the clerk's choice. The lessons come from board()
 * plus any agreed changes the clerk added by hand. listRows rebuilds rows_ and the left list, then
 * calls lessonChosen. lessonChosen fills suggestions_ and the suggestion list, then
 * suggestionChosen calls showDay for the chosen teacher's day. Item ids in the left list are
 * indexes into rows_, and suggestion ids are split at kSwapBase, so both lists must be rebuilt
 * whenever their backing lists change. A choice goes through apply, which stores it, reloads the
 * list and moves on to the next open lesson. A small helper dialog picks one of a teacher's
 * lessons for a change the teachers agreed themselves.
 */
#include "frmtdk_anpai.h"

#include "appcontext.h"
#include "datebox.h"
#include "datedweek.h"
#include "dates.h"
#include "db.h"
#include "frmtdk_qingjia.h"
#include "frmtdk_yijian.h"
#include "livefollow.h"
#include "occupancy.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"
#include "week.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {

const QString kTitle = QStringLiteral("提示");
// For example, suggestion id 7 is suggestions_.teachers[7] and id 100002 is suggestions_.swaps[2].
// The two ranges stay apart only while there are fewer than 100000 teachers.
constexpr int kSwapBase = 100000;  // suggestion list ids: teachers from 0, swaps from here

// Picks one lesson of a teacher on a date, for a change the teachers agreed
// among themselves.
class FrmTdk_zixing : public QDialog {
public:
    // calendar_ is set in the initialiser list before dateBox is handed its address, so the date
    // box never points at an unset calendar.
    FrmTdk_zixing(QWidget* parent, const Calendar& calendar, const QDate& day) : QDialog(parent), calendar_(calendar) {
        setObjectName(QStringLiteral("frmTdk_zixing"));
        setWindowTitle(QStringLiteral("登记教师自行调代课"));
        screens::ignoreEscape(this);
        com_js = tdkui::teacherBox(QStringLiteral("com_js"), this);
        rq = tdkui::dateBox(QStringLiteral("rq"), this, &calendar_);
        // The date is set before the connections below exist, so any signal this raises reaches no
        // slot; the list fills once a teacher is picked.
        rq->setDate(day);
        lvw = tdkui::list(QStringLiteral("lvw_kc"), this, {QStringLiteral("ID"), QStringLiteral("节次"), QStringLiteral("班级"),
                                                          QStringLiteral("学科"), QStringLiteral("当天情况")},
                          {60, 110, 80});
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("教师："), this));
        top->addWidget(com_js);
        top->addWidget(new QLabel(QStringLiteral("日期："), this));
        top->addWidget(rq);
        auto* buttons = new QDialogButtonBox(this);
        cmd_ok = buttons->addButton(QStringLiteral("安排这节课"), QDialogButtonBox::AcceptRole);
        cmd_ok->setObjectName(QStringLiteral("cmd_ok"));
        auto* cancel = buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cmd_cancel"));
        auto* all = new QVBoxLayout(this);
        all->addWidget(new QLabel(QStringLiteral("教师之间商定的调课、代课也在这里登记，以后的安排建议才知道谁有课。"), this));
        all->addLayout(top);
        all->addWidget(lvw, 1);
        all->addWidget(buttons);
        connect(com_js, &QComboBox::currentTextChanged, this, &FrmTdk_zixing::listLessons);
        connect(rq, &DateBox::dateChosen, this, &FrmTdk_zixing::listLessons);
        connect(buttons, &QDialogButtonBox::accepted, this, &FrmTdk_zixing::take);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // A double-click goes through the same check as the OK button.
        connect(lvw, &QTreeWidget::itemDoubleClicked, this, &FrmTdk_zixing::take);
        resize(560, 400);
    }
    // Meaningful only after exec() returns Accepted; take() fills it just before accepting.
    Lesson chosen;

private:
    // Clears the list and lessons_ first, so a row from the previous teacher or day can never be
    // taken. Loads the occupancy for this one day and teacher, and uses each lesson's index in
    // lessons_ as its list id. The last column shows the existing change's text, if any.
    void listLessons() {
        lvw->clear();
        lessons_.clear();
        const QDate d = rq->date();
        const QString xm = com_js->currentText().trimmed();
        if (!d.isValid() || xm.isEmpty()) return;
        db::guard(QStringLiteral("读取教师的课"), [&] {
            const Occupancy occ = Occupancy::load(calendar_, {d, d, 0, {xm}});
            lessons_ = occ.timetable(xm, d);
            for (int i = 0; i < lessons_.size(); ++i) {
                const Record* r = occ.changeOf(lessons_[i]);
                reportlist::add(lvw, i, {QStringLiteral("第%1节").arg(lessons_[i].period()), lessons_[i].classText(),
                                         lessons_[i].xk, r ? r->choiceText() : QString()});
            }
        });
    }
    // With no valid row chosen, the warnings are checked in order: missing teacher or date first,
    // then the term check, then an empty day, and finally a plain request to pick a row. When
    // tdkui::inTerm fails, it returns without a further warning here.
    void take() {
        const qint64 i = reportlist::currentId(lvw);
        if (i < 0 || i >= lessons_.size()) {
            if (!rq->date().isValid() || com_js->currentText().trimmed().isEmpty())
                ui::warning(QStringLiteral("请先选择教师和日期！"), kTitle);
            else if (!tdkui::inTerm(calendar_, rq->date(), this))
                return;
            else if (lessons_.isEmpty())
                ui::warning(QStringLiteral("%1 %2 没有课！").arg(com_js->currentText().trimmed(), dates::dayText(rq->date())), kTitle);
            else
                ui::warning(QStringLiteral("请在列表中选择要调整的课！"), kTitle);
            return;
        }
        chosen = lessons_[i];
        accept();
    }

    Calendar calendar_;
    QComboBox* com_js;
    DateBox* rq;
    QTreeWidget* lvw;
    QPushButton* cmd_ok;
    QList<Lesson> lessons_;
};

}  // namespace

// The calendar and options are read before any widget is built, because the date boxes keep a
// pointer to calendar_ and the ranking controls take their starting values from options_.
FrmTdk_anpai::FrmTdk_anpai(QWidget* parent, const QDate& day, const QDateTime& now) : QDialog(parent), now_(now) {
    setObjectName(QStringLiteral("frmTdk_anpai"));
    setWindowTitle(QStringLiteral("代课安排"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    calendar_ = tdkui::calendar();
    // If the read fails inside db::guard, options_ keeps its default value.
    db::guard(QStringLiteral("读取调代课设置"), [this] { options_ = Options::load(); });

    // The days and the ranking.
    rq1 = tdkui::dateBox(QStringLiteral("rq1"), this, &calendar_);
    rq2 = tdkui::dateBox(QStringLiteral("rq2"), this, &calendar_);
    cmd_prev = tdkui::button(QStringLiteral("cmd_prev"), QStringLiteral("前一天"), this);
    cmd_today = tdkui::button(QStringLiteral("cmd_today"), QStringLiteral("今天"), this);
    cmd_next = tdkui::button(QStringLiteral("cmd_next"), QStringLiteral("后一天"), this);
    cmd_refresh = tdkui::button(QStringLiteral("cmd_refresh"), QStringLiteral("刷 新"), this);
    com_px = new QComboBox(this);
    com_px->setObjectName(QStringLiteral("com_px"));
    com_px->addItems({QStringLiteral("同学科优先"), QStringLiteral("工作量均衡优先")});
    // Index 1 means WorkloadFirst and anything else SubjectFirst; optionsChanged maps back the
    // same way, so both places must change together.
    com_px->setCurrentIndex(options_.order == Options::Order::WorkloadFirst ? 1 : 0);
    spin_limit = new QSpinBox(this);
    spin_limit->setObjectName(QStringLiteral("spin_limit"));
    // QSpinBox clamps a stored dayLimit outside 1 to 9 into this range.
    spin_limit->setRange(1, 9);
    spin_limit->setValue(options_.dayLimit);
    spin_limit->setToolTip(QStringLiteral("当天已有这么多节课的教师，排在后面"));
    cmd_qingjia = tdkui::button(QStringLiteral("cmd_qingjia"), QStringLiteral("登记请假…"), this);
    cmd_self = tdkui::button(QStringLiteral("cmd_self"), QStringLiteral("登记自行调代课…"), this);
    cmd_sz = tdkui::button(QStringLiteral("cmd_sz"), QStringLiteral("代课设置…"), this);
    cmd_sz->setToolTip(QStringLiteral("代课上限、不安排代课和优先安排的教师、值班教师"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(rq1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(rq2);
    for (QPushButton* b : {cmd_prev, cmd_today, cmd_next, cmd_refresh}) top->addWidget(b);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("建议排序："), this));
    top->addWidget(com_px);
    top->addWidget(new QLabel(QStringLiteral("当天已有"), this));
    top->addWidget(spin_limit);
    top->addWidget(new QLabel(QStringLiteral("节课者靠后"), this));
    top->addWidget(cmd_sz);
    top->addStretch();
    top->addWidget(cmd_qingjia);
    top->addWidget(cmd_self);

    // The lessons to change.
    lvw_qk = tdkui::list(QStringLiteral("lvw_qk"), this,
                         {QStringLiteral("ID"), QStringLiteral("日期"), QStringLiteral("星期"), QStringLiteral("节次"),
                          QStringLiteral("班级"), QStringLiteral("学科"), QStringLiteral("任课教师"), QStringLiteral("请假类别"),
                          QStringLiteral("安排情况")},
                         {82, 40, 46, 84, 60, 66, 66});
    lbl_count = new QLabel(this);
    lbl_count->setObjectName(QStringLiteral("lbl_count"));
    cmd_undo = tdkui::button(QStringLiteral("cmd_undo"), QStringLiteral("撤销本节安排"), this);
    cmd_yijian = tdkui::button(QStringLiteral("cmd_yijian"), QStringLiteral("一键安排…"), this);
    cmd_yijian->setToolTip(QStringLiteral("为列出的日子里所有未安排的课一次给出安排，修改后一次写入"));
    cmd_yjundo = tdkui::button(QStringLiteral("cmd_yjundo"), QStringLiteral("撤销一键安排"), this);
    // Stays disabled until arrangeAll has written at least one lesson.
    cmd_yjundo->setEnabled(false);
    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    frm_lvw_qk = tdkui::frame(QStringLiteral("frm_lvw_qk"), QStringLiteral("需要安排的课"), left, lvw_qk);
    auto* under = new QHBoxLayout;
    under->addWidget(lbl_count, 1);
    under->addWidget(cmd_yijian);
    under->addWidget(cmd_yjundo);
    under->addWidget(cmd_undo);
    // Relies on tdkui::frame giving the group box a QVBoxLayout, so the count and the buttons can
    // sit under the list inside the frame.
    static_cast<QVBoxLayout*>(frm_lvw_qk->layout())->addLayout(under);
    ll->addWidget(frm_lvw_qk);

    // The suggestions and the chosen teacher's day.
    lbl_lesson = new QLabel(this);
    lbl_lesson->setObjectName(QStringLiteral("lbl_lesson"));
    lbl_lesson->setWordWrap(true);
    lvw_jy = tdkui::list(QStringLiteral("lvw_jy"), this,
                         {QStringLiteral("ID"), QStringLiteral("方式"), QStringLiteral("教师"), QStringLiteral("学科"),
                          QStringLiteral("理由")},
                         {44, 66, 64});
    cmd_ok = tdkui::button(QStringLiteral("cmd_ok"), QStringLiteral("按所选安排"), this);
    cmd_ok->setToolTip(QStringLiteral("所选教师代课，或按所选方案调课（也可双击列表中的一行）"));
    cmd_zx = tdkui::button(QStringLiteral("cmd_zx"), QStringLiteral("改上自习（所选教师看管）"), this);
    com_js = tdkui::teacherBox(QStringLiteral("com_js"), this);
    cmd_zd = tdkui::button(QStringLiteral("cmd_zd"), QStringLiteral("指定代课"), this);
    // Built with no list; the lesson label, the suggestion list and the action row are added to
    // its layout below.
    frm_lvw_jy = tdkui::frame(QStringLiteral("frm_lvw_jy"), QStringLiteral("安排建议"), this, nullptr);
    auto* jl = static_cast<QVBoxLayout*>(frm_lvw_jy->layout());
    jl->addWidget(lbl_lesson);
    jl->addWidget(lvw_jy, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(cmd_ok);
    actions->addWidget(cmd_zx);
    actions->addStretch();
    actions->addWidget(new QLabel(QStringLiteral("其他教师："), this));
    actions->addWidget(com_js);
    actions->addWidget(cmd_zd);
    jl->addLayout(actions);
    lvw_day = tdkui::list(QStringLiteral("lvw_day"), this, {QStringLiteral("ID"), QStringLiteral("节次"), QStringLiteral("安排")},
                          {50});
    frm_lvw_day = tdkui::frame(QStringLiteral("frm_lvw_day"), QStringLiteral("所选教师当天的课"), this, lvw_day);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(frm_lvw_jy);
    right->addWidget(frm_lvw_day);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("splitter"));
    body->addWidget(left);
    body->addWidget(right);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 1);
    body->setSizes({640, 640});
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(body, 1);

    // The first date goes through firstDateChosen so the end date can follow it; changing the end
    // date only lists again.
    connect(rq1, &DateBox::dateChosen, this, &FrmTdk_anpai::firstDateChosen);
    connect(rq2, &DateBox::dateChosen, this, [this] { refresh(); });
    connect(cmd_refresh, &QPushButton::clicked, this, &FrmTdk_anpai::refresh);
    // When the timetable or dated tables change, followOthers lists again without warnings.
    live::follow(this, scheduling::Week::tables() + tdk::datedTables(), [this] { followOthers(); },
                 QStringLiteral("读取需要安排的课"));
    connect(cmd_today, &QPushButton::clicked, this, [this] {
        rq1->setDate(QDate::currentDate());
        rq2->setDate(QDate::currentDate());
        refresh();
    });
    connect(cmd_prev, &QPushButton::clicked, this, [this] { moveTo(-1); });
    connect(cmd_next, &QPushButton::clicked, this, [this] { moveTo(1); });
    // Both ranking controls save the options and recompute the suggestions for the current lesson.
    connect(com_px, &QComboBox::currentIndexChanged, this, &FrmTdk_anpai::optionsChanged);
    connect(spin_limit, &QSpinBox::valueChanged, this, &FrmTdk_anpai::optionsChanged);
    connect(lvw_qk, &QTreeWidget::itemSelectionChanged, this, &FrmTdk_anpai::lessonChosen);
    connect(lvw_jy, &QTreeWidget::itemSelectionChanged, this, &FrmTdk_anpai::suggestionChosen);
    connect(lvw_jy, &QTreeWidget::itemDoubleClicked, this, &FrmTdk_anpai::chooseSelected);
    connect(cmd_ok, &QPushButton::clicked, this, &FrmTdk_anpai::chooseSelected);
    connect(cmd_zx, &QPushButton::clicked, this, &FrmTdk_anpai::chooseStudy);
    connect(cmd_zd, &QPushButton::clicked, this, &FrmTdk_anpai::chooseTeacher);
    connect(cmd_undo, &QPushButton::clicked, this, &FrmTdk_anpai::undo);
    connect(cmd_self, &QPushButton::clicked, this, &FrmTdk_anpai::agreedChange);
    connect(cmd_yijian, &QPushButton::clicked, this, &FrmTdk_anpai::arrangeAll);
    connect(cmd_yjundo, &QPushButton::clicked, this, &FrmTdk_anpai::undoArranged);
    connect(cmd_sz, &QPushButton::clicked, this, &FrmTdk_anpai::openSettings);
    // The leave dialog opens on the first listed date; the refresh afterwards makes new absences
    // show up.
    connect(cmd_qingjia, &QPushButton::clicked, this, [this] {
        FrmTdk_qingjia w(this, rq1->date());
        w.exec();
        refresh();
    });

    // With no day given, the calendar's starting day is used, and both boxes start on it.
    const QDate first = day.isValid() ? day : tdkui::startDay(calendar_);
    rq1->setDate(first);
    rq2->setDate(first);
    screens::fitToScreen(this, 1100);
    // Outside the term nothing is listed. The count label shows the calendar's explanation
    // instead, with line breaks turned into spaces to fit one line.
    if (calendar_.inTerm(first)) listRows({});
    else lbl_count->setText(calendar_.outsideText(first).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
}

// Steps from the first date, or from today when it is invalid. Days inside the term with no
// timetable are skipped, for at most 14 further steps; outside the term it stops at once. For
// example, from a Friday with delta 1, it lands on Monday if Saturday and Sunday have no
// timetable.
void FrmTdk_anpai::moveTo(int delta) {
    QDate d = rq1->date();
    if (!d.isValid()) d = QDate::currentDate();
    d = d.addDays(delta);
    // Step over the days without lessons inside the term.
    for (int i = 0; i < 14 && calendar_.inTerm(d) && !calendar_.timetableDay(d); ++i) d = d.addDays(delta);
    rq1->setDate(d);
    rq2->setDate(d);
    refresh();
}

// from_ is the first date last listed. If the range 10th to 14th was listed and the 7th is typed,
// the end date becomes 7 + 4 = 11th. If the end date is invalid or earlier than the new date, it
// becomes that date. Otherwise the end date is kept.
void FrmTdk_anpai::firstDateChosen(const QDate& d) {
    const QDate last = rq2->date();
    if (d.isValid() && from_.isValid() && d < from_ && last.isValid() && last >= from_)
        rq2->setDate(d.addDays(from_.daysTo(last)));
    else if (d.isValid() && (!last.isValid() || last < d))
        rq2->setDate(d);
    refresh();
}

void FrmTdk_anpai::refresh() {
    // The calendar is read again on every refresh, since it may have been changed elsewhere since
    // the dialog opened.
    calendar_ = tdkui::calendar();
    const QDate from = rq1->date(), to = rq2->date();
    if (!from.isValid() || !to.isValid()) {
        ui::warning(QStringLiteral("请输入正确的日期，如 2026-12-14、2026/12/14 或 12月14日！"), kTitle);
        return;
    }
    if (to < from) {
        ui::warning(QStringLiteral("结束日期不能早于开始日期！"), kTitle);
        return;
    }
    // The span is capped at 62 days; for example, 1 January to 5 March in a non-leap year is 63
    // days and is refused.
    if (from.daysTo(to) > 62) {
        ui::warning(QStringLiteral("一次最多列出两个月的课！"), kTitle);
        return;
    }
    // tdkui::inTerm is given this dialog, so it can involve the clerk before answering, and the
    // calendar is then read once more.
    if (!tdkui::inTerm(calendar_, from, this) || !tdkui::inTerm(calendar_, to, this)) {
        calendar_ = tdkui::calendar();  // the clerk may have set it just now
        if (!calendar_.inTerm(from) || !calendar_.inTerm(to)) {
            // rows_ and the list are emptied together, because list ids index rows_.
            rows_.clear();
            lvw_qk->clear();
            return;
        }
    }
    // The selected lesson is kept by its key, since its index may change after reloading.
    const tdk::BoardRow* row = currentRow();
    listRows(row ? row->lesson.key() : QString());
}

// The quiet counterpart of refresh: it returns silently on a bad or out-of-term range instead of
// warning. It remembers the chosen suggestion by its method and teacher text (columns 1 and 2),
// because suggestion ids are renumbered on reload, and selects the matching row again afterwards.
void FrmTdk_anpai::followOthers() {
    calendar_ = tdkui::calendar();
    const QDate from = rq1->date(), to = rq2->date();
    if (!from.isValid() || !to.isValid() || to < from || !calendar_.inTerm(from) || !calendar_.inTerm(to)) return;
    const tdk::BoardRow* row = currentRow();
    QStringList suggestion;
    if (const QTreeWidgetItem* s = lvw_jy->currentItem()) suggestion = {s->text(1), s->text(2)};
    listRows(row ? row->lesson.key() : QString());
    if (suggestion.isEmpty()) return;
    for (int i = 0; i < lvw_jy->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* s = lvw_jy->topLevelItem(i); s->text(1) == suggestion[0] && s->text(2) == suggestion[1]) {
            lvw_jy->setCurrentItem(s);
            break;
        }
}

// Returns a pointer into rows_, which the next listRows replaces. Callers that reload therefore
// copy the row first, as apply and undo do.
const tdk::BoardRow* FrmTdk_anpai::currentRow() const {
    const qint64 i = reportlist::currentId(lvw_qk);
    return i >= 0 && i < rows_.size() ? &rows_[i] : nullptr;
}

// Sets from_, reads the board for the range, and appends agreed lessons from extra_ that fall
// inside the range and whose key the board does not already list. Signals from the left list are
// blocked while it is rebuilt and reselected, so lessonChosen runs exactly once, at the end.
void FrmTdk_anpai::listRows(const QString& keepKey) {
    const QDate from = rq1->date(), to = rq2->date();
    from_ = from;
    db::guard(QStringLiteral("读取需要安排的课"), [&] {
        rows_ = board(calendar_, from, to);
        QSet<QString> listed;
        for (const BoardRow& r : rows_) listed.insert(r.lesson.key());
        for (const BoardRow& r : extra_)
            if (!listed.contains(r.lesson.key()) && r.lesson.date >= from && r.lesson.date <= to) rows_ << r;
    });
    const QSignalBlocker b(lvw_qk);
    lvw_qk->clear();
    int done = 0, keep = -1;
    for (int i = 0; i < rows_.size(); ++i) {
        const BoardRow& r = rows_[i];
        QTreeWidgetItem* item = reportlist::add(
            lvw_qk, i,
            {dates::iso(r.lesson.date), dates::weekdayName(r.lesson.date), QStringLiteral("第%1节").arg(r.lesson.period()),
             r.lesson.classText(), r.lesson.xk, r.lesson.xm, r.absenceKind, r.status()});
        // Column 8 holds the status text; open lessons show it in red.
        if (!r.open()) ++done;
        else item->setForeground(8, QColor(200, 30, 30));
        // A make-up day gets a tooltip on its weekday column naming the timetable it follows.
        if (const QString follows = timetableDayText(calendar_, r.lesson.date); !follows.isEmpty())
            item->setToolTip(2, follows);
        if (r.lesson.key() == keepKey) keep = i;
    }
    // For example, 12 rows with 9 arranged read "共 12 节课，已安排 9 节，未安排 3 节".
    lbl_count->setText(rows_.isEmpty() ? QStringLiteral("这段时间没有需要安排的课。")
                                       : QStringLiteral("共 %1 节课，已安排 %2 节，未安排 %3 节。")
                                             .arg(rows_.size())
                                             .arg(done)
                                             .arg(rows_.size() - done));
    // Make-up days: which weekday's timetable they teach.
    QStringList makeUp;
    // At most five make-up days are named in the frame title, to keep the title short.
    for (QDate d = from; d.isValid() && d <= to && makeUp.size() < 5; d = d.addDays(1))
        if (const QString follows = timetableDayText(calendar_, d); !follows.isEmpty())
            makeUp << dates::dayText(d) + follows;
    frm_lvw_qk->setTitle(QStringLiteral("需要安排的课（%1 节）").arg(rows_.size()) +
                         (makeUp.isEmpty() ? QString() : QStringLiteral("　") + makeUp.join(QStringLiteral("；"))));
    // The row to select is the lesson with keepKey if it is still listed, otherwise the first open
    // lesson, otherwise the first row.
    if (keep < 0)
        for (int i = 0; i < rows_.size() && keep < 0; ++i)
            if (rows_[i].open()) keep = i;
    if (keep < 0 && !rows_.isEmpty()) keep = 0;
    lvw_jy->clear();
    lvw_day->clear();
    lbl_lesson->clear();
    if (keep >= 0) {
        lvw_qk->setCurrentItem(lvw_qk->topLevelItem(keep));
        lvw_qk->scrollToItem(lvw_qk->topLevelItem(keep));
    }
    lessonChosen();
}

// suggestions_ is reset before anything else, so suggestionChosen can never index a list from the
// previous lesson. The row's own change record id is passed to suggest in ignore. A null now_
// means the current time.
void FrmTdk_anpai::lessonChosen() {
    lvw_jy->clear();
    lvw_day->clear();
    suggestions_ = {};
    const BoardRow* row = currentRow();
    if (!row) {
        lbl_lesson->clear();
        return;
    }
    QString text = QStringLiteral("待安排：") + row->lesson.text();
    if (row->record) text += QStringLiteral("\n现在：") + row->status();
    lbl_lesson->setText(text);
    QSet<qint64> ignore;
    if (row->record) ignore.insert(row->record->id);
    if (!db::guard(QStringLiteral("计算安排建议"),
                   [&] {
                       suggestions_ = suggest(calendar_, row->lesson, options_, ignore,
                                              now_.isValid() ? now_ : QDateTime::currentDateTime());
                   }))
        return;
    const QSignalBlocker b(lvw_jy);
    // Few swaps first (both teachers keep their lessons), then the
    // substitutes, best first; a heading row names each group.
    auto heading = [this](const QString& kind, const QString& text) {
        // Heading rows are only enabled, not selectable, so they can never become the chosen
        // suggestion.
        auto* item = new QTreeWidgetItem(QStringList{QString(), kind, QString(), QString(), text});
        item->setFlags(Qt::ItemIsEnabled);
        for (int c : {1, 4}) {
            QFont f = item->font(c);
            f.setBold(true);
            item->setFont(c, f);
        }
        for (int c = 1; c <= 4; ++c) item->setBackground(c, QColor(235, 240, 248));
        lvw_jy->addTopLevelItem(item);
    };
    if (!suggestions_.swaps.isEmpty())
        heading(QStringLiteral("调课"),
                QStringLiteral("与本班同一周的课对调，双方都照常上课（%1 种）").arg(suggestions_.swaps.size()));
    for (int i = 0; i < suggestions_.swaps.size(); ++i) {
        const SwapOption& s = suggestions_.swaps[i];
        reportlist::add(lvw_jy, kSwapBase + i, {QStringLiteral("调课"), s.other.xm, s.other.xk, s.text});
    }
    // The substitute heading is always shown, even when no teacher is free, so the clerk sees why
    // the list is empty.
    heading(QStringLiteral("代课"), suggestions_.teachers.isEmpty()
                                        ? QStringLiteral("这一节没有空闲的教师")
                                        : QStringLiteral("这一节空闲的教师，最合适的在前（%1 人）").arg(suggestions_.teachers.size()));
    QTreeWidgetItem* best = nullptr;
    for (int i = 0; i < suggestions_.teachers.size(); ++i) {
        const Candidate& c = suggestions_.teachers[i];
        QTreeWidgetItem* item = reportlist::add(lvw_jy, i, {QStringLiteral("代课"), c.xm, c.xk, c.reason});
        item->setToolTip(4, c.reason);
        // The reason column of a demoted teacher is shown in brown.
        if (c.demoted()) item->setForeground(4, QColor(150, 90, 0));
        if (!best) best = item;
    }
    frm_lvw_jy->setTitle(QStringLiteral("安排建议（可调课 %1 种，可代课 %2 人）")
                             .arg(suggestions_.swaps.size())
                             .arg(suggestions_.teachers.size()));
    // With no free teacher, the first selectable row, the first swap, is preselected instead.
    if (!best)
        for (int i = 0; i < lvw_jy->topLevelItemCount() && !best; ++i)
            if (lvw_jy->topLevelItem(i)->flags() & Qt::ItemIsSelectable) best = lvw_jy->topLevelItem(i);
    if (best) lvw_jy->setCurrentItem(best);
    lvw_jy->scrollToTop();  // the swaps and the best substitutes in sight
    // Called directly, since the suggestion list's signals are blocked here.
    suggestionChosen();
}

// An id at or above kSwapBase shows the swap partner's day; a lower id shows the substitute's day.
// The date is always the lesson's date.
void FrmTdk_anpai::suggestionChosen() {
    const BoardRow* row = currentRow();
    const qint64 id = reportlist::currentId(lvw_jy);
    if (!row || id < 0) {
        lvw_day->clear();
        return;
    }
    if (id >= kSwapBase) {
        const SwapOption& s = suggestions_.swaps[id - kSwapBase];
        showDay(s.other.xm, row->lesson.date);
    } else {
        showDay(suggestions_.teachers[id].xm, row->lesson.date);
    }
}

// Adds the lesson being arranged as an extra item marked "←" to the teacher's day. stable_sort
// orders by period and keeps the loaded order within a period, so the marked item follows the
// teacher's own items in the same period. The marked item is shown in blue and is not counted.
void FrmTdk_anpai::showDay(const QString& teacher, const QDate& date) {
    lvw_day->clear();
    const BoardRow* row = currentRow();
    db::guard(QStringLiteral("读取教师当天的课"), [&] {
        const Occupancy occ = Occupancy::load(calendar_, {date, date, 0, {teacher}});
        int lessons = 0;
        QList<Occupancy::Item> items = occ.day(teacher, date);
        if (row && row->lesson.date == date)
            items << Occupancy::Item{row->lesson.period(), Occupancy::Item::Teaches,
                                     QStringLiteral("← 待安排：") + row->lesson.classText() + u' ' + row->lesson.xk};
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.period < b.period; });
        for (const Occupancy::Item& i : items) {
            QTreeWidgetItem* item = reportlist::add(lvw_day, i.period, {QStringLiteral("第%1节").arg(i.period), i.text});
            if (i.text.startsWith(u'←')) {
                item->setForeground(2, QColor(0, 90, 200));
                continue;
            }
            // Only taught, substituted, supervised and swapped-in periods count. For example,
            // periods 1 and 3 taught and period 5 away give "2 节".
            if (i.what == Occupancy::Item::Teaches || i.what == Occupancy::Item::Substitutes ||
                i.what == Occupancy::Item::Supervises || i.what == Occupancy::Item::SwappedIn)
                ++lessons;
            if (i.what == Occupancy::Item::Away || i.what == Occupancy::Item::Absent) item->setForeground(2, Qt::gray);
        }
        frm_lvw_day->setTitle(QStringLiteral("%1 %2的课：%3 节").arg(teacher, dates::dayText(date)).arg(lessons));
    });
}

// The row is copied because the listRows after storing replaces rows_. The first attempt does not
// replace an earlier arrangement. On AskReplace the clerk confirms, and the second call passes
// true. A failed db::guard, a refusal or a "no" all return false with nothing listed again.
bool FrmTdk_anpai::apply(const Choice& choice) {
    const BoardRow* row = currentRow();
    if (!row) {
        ui::warning(QStringLiteral("请先在左边的列表中选择要安排的课！"), kTitle);
        return false;
    }
    const BoardRow chosen = *row;
    Outcome o;
    if (!db::guard(QStringLiteral("保存调代课安排"),
                   [&] { o = recordChange(calendar_, chosen.lesson, choice, chosen.absenceId, false); }))
        return false;
    if (o.status == Outcome::AskReplace) {
        if (!ui::askYesNo(o.text, kTitle)) return false;
        if (!db::guard(QStringLiteral("保存调代课安排"),
                       [&] { o = recordChange(calendar_, chosen.lesson, choice, chosen.absenceId, true); }))
            return false;
    }
    if (o.status == Outcome::Refused) {
        ui::warning(o.text, kTitle);
        return false;
    }
    // On to the next lesson still open.
    listRows(chosen.lesson.key());
    // After listRows, the current id is the kept lesson's index, or the first open row if its key
    // has gone.
    moveToNextOpen(int(reportlist::currentId(lvw_qk)));
    return true;
}

// Searches forward and wraps to the top, checking the given row itself last. With 5 rows and after
// = 3, it checks 4, 0, 1, 2, 3. With no rows the loop never runs, so there is no modulo by zero.
// If no row is open, the selection stays.
void FrmTdk_anpai::moveToNextOpen(int after) {
    const int n = int(rows_.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (after + k) % n;
        if (!rows_[i].open()) continue;
        lvw_qk->setCurrentItem(lvw_qk->topLevelItem(i));
        lvw_qk->scrollToItem(lvw_qk->topLevelItem(i));
        return;
    }
}

void FrmTdk_anpai::chooseSelected() {
    const qint64 id = reportlist::currentId(lvw_jy);
    if (id < 0) {
        ui::warning(QStringLiteral("请先在安排建议中选择代课教师或调课方案！"), kTitle);
        return;
    }
    // A substitute choice keeps Choice's default kind and sets only the teacher. A swap also names
    // the partner lesson's date and period.
    Choice c;
    if (id >= kSwapBase) {
        const SwapOption& s = suggestions_.swaps[id - kSwapBase];
        c.kind = Kind::Swap;
        c.teacher = s.other.xm;
        c.date2 = s.other.date;
        c.jc2 = s.other.jc;
    } else {
        c.teacher = suggestions_.teachers[id].xm;
    }
    apply(c);
}

// Only a substitute row can supervise a study period, so swap ids and headings are rejected.
void FrmTdk_anpai::chooseStudy() {
    const qint64 id = reportlist::currentId(lvw_jy);
    if (id < 0 || id >= kSwapBase) {
        ui::warning(QStringLiteral("请先在安排建议中选择看管自习的教师（方式为“代课”的一行）！"), kTitle);
        return;
    }
    Choice c;
    c.kind = Kind::Study;
    c.teacher = suggestions_.teachers[id].xm;
    apply(c);
}

// The typed or picked name is not checked here; apply and recordChange decide. The box is cleared
// only when the choice was stored.
void FrmTdk_anpai::chooseTeacher() {
    Choice c;
    c.teacher = com_js->currentText();
    if (apply(c)) com_js->setCurrentIndex(-1);
}

void FrmTdk_anpai::undo() {
    const BoardRow* row = currentRow();
    if (!row || !row->record) {
        ui::warning(QStringLiteral("所选的课还没有安排，不必撤销！"), kTitle);
        return;
    }
    // The row is copied before the confirmation, since the reload after undoChange replaces rows_.
    const BoardRow chosen = *row;
    if (!tdkui::askUndo(*chosen.record)) return;
    if (db::guard(QStringLiteral("撤销调代课安排"), [&] { undoChange(chosen.record->id); })) listRows(chosen.lesson.key());
}

// An agreed change becomes a BoardRow with kind kAgreed in extra_, which listRows merges in for as
// long as this dialog lives. The range jumps to the lesson's date when the date lies outside it,
// so the new row is listed and selected.
void FrmTdk_anpai::agreedChange() {
    FrmTdk_zixing w(this, calendar_, rq1->date().isValid() ? rq1->date() : tdkui::startDay(calendar_));
    if (w.exec() != QDialog::Accepted) return;
    BoardRow r;
    r.lesson = w.chosen;
    r.absenceKind = kAgreed;
    extra_ << r;
    if (r.lesson.date < rq1->date() || r.lesson.date > rq2->date()) {
        rq1->setDate(r.lesson.date);
        rq2->setDate(r.lesson.date);
    }
    listRows(r.lesson.key());
}

void FrmTdk_anpai::optionsChanged() {
    // options_ is set first, so the suggestions follow the new ranking even if saving fails.
    // Options::update then writes both fields and returns the stored options.
    options_.order = com_px->currentIndex() == 1 ? Options::Order::WorkloadFirst : Options::Order::SubjectFirst;
    options_.dayLimit = spin_limit->value();
    db::guard(QStringLiteral("保存调代课设置"), [this] {
        options_ = Options::update([this](Options& o) {
            o.order = options_.order;
            o.dayLimit = options_.dayLimit;
        });
    });
    lessonChosen();
}

// Checks the range silently against the current calendar, without the prompt refresh uses. Only
// the result of an accepted run is kept in arranged_, and the undo button is enabled only when it
// added lessons.
void FrmTdk_anpai::arrangeAll() {
    const QDate from = rq1->date(), to = rq2->date();
    if (!from.isValid() || !to.isValid() || to < from || !calendar_.inTerm(from) || !calendar_.inTerm(to)) {
        ui::warning(QStringLiteral("请先选择本学期内的日期！"), kTitle);
        return;
    }
    const BoardRow* row = currentRow();
    const QString key = row ? row->lesson.key() : QString();
    FrmTdk_yijian w(this, calendar_, from, to, now_.isValid() ? now_ : QDateTime::currentDateTime());
    if (w.exec() != QDialog::Accepted) return;
    arranged_ = w.written();
    cmd_yjundo->setEnabled(!arranged_.added.isEmpty());
    listRows(key);
}

// arranged_ is cleared only after tdk::undo succeeds, so a failed undo can be tried again.
void FrmTdk_anpai::undoArranged() {
    if (arranged_.added.isEmpty()) return;
    if (!ui::askYesNo(QStringLiteral("撤销刚才一键安排的 %1 节课吗？被替换的安排将恢复。").arg(arranged_.added.size()), kTitle))
        return;
    const BoardRow* row = currentRow();
    const QString key = row ? row->lesson.key() : QString();
    if (!db::guard(QStringLiteral("撤销一键安排"), [this] { tdk::undo(arranged_); })) return;
    arranged_ = {};
    cmd_yjundo->setEnabled(false);
    listRows(key);
}

// Options are read again after screens::open returns, and the suggestions are recomputed with
// them.
void FrmTdk_anpai::openSettings() {
    screens::open(QStringLiteral("munTdk_shezhi"), this);
    db::guard(QStringLiteral("读取调代课设置"), [this] { options_ = Options::load(); });
    lessonChosen();
}
