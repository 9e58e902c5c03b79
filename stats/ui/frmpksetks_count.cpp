#include "frmpksetks_count.h"

#include "db.h"
#include "inputs.h"
#include "notice.h"
#include "prompt.h"
#include "screens.h"
#include "toexcel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("提示");

QLineEdit* box(QWidget* parent, const QString& name, int width, int maxLength) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setFixedWidth(width);
    b->setMaxLength(maxLength);
    return b;
}

QLabel* text(QWidget* parent, const QString& t) { return new QLabel(t, parent); }

}  // namespace

FrmPkSetks_count::FrmPkSetks_count(QWidget* parent, const QDate& today) : QDialog(parent), today_(today) {
    setObjectName(QStringLiteral("frmPkSetks_count"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("月课时计算"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* Frame4 = new QGroupBox(QStringLiteral("月课时计算时间、年级、周数设置"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    xnd = new QComboBox(Frame4);
    xnd->setObjectName(QStringLiteral("xnd"));
    xueqi = new QComboBox(Frame4);
    xueqi->setObjectName(QStringLiteral("xueqi"));
    for (QComboBox* c : {xnd, xueqi}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
    }
    xnd->setMinimumWidth(170);
    xueqi->setMinimumWidth(100);
    zc1 = box(Frame4, QStringLiteral("zc1"), 44, 2);
    zc2 = box(Frame4, QStringLiteral("zc2"), 44, 2);
    rq1 = box(Frame4, QStringLiteral("rq1"), 100, 10);
    rq2 = box(Frame4, QStringLiteral("rq2"), 100, 10);
    DTPicker1 = new QToolButton(Frame4);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker2 = new QToolButton(Frame4);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    for (QToolButton* p : {DTPicker1, DTPicker2}) {
        p->setText(QStringLiteral("▼"));
        p->setToolTip(QStringLiteral("选择日期"));
    }
    com_find_nj = new QComboBox(Frame4);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    com_find_nj->setMinimumWidth(140);
    com_px = new QComboBox(Frame4);
    com_px->setObjectName(QStringLiteral("com_px"));
    com_px->addItems({QStringLiteral("按学科排序"), QStringLiteral("按姓名排序")});
    cmd_countks = new QPushButton(QStringLiteral("计 算 月 课 时"), Frame4);
    cmd_countks->setObjectName(QStringLiteral("cmd_countks"));
    cmd_countks->setAutoDefault(false);
    cmd_countks->setMinimumHeight(34);

    auto* g = new QGridLayout(Frame4);
    auto row = [&](int r, const QString& label, std::initializer_list<QWidget*> ws) {
        g->addWidget(text(Frame4, label), r, 0, Qt::AlignRight);
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch();
        g->addLayout(h, r, 1);
    };
    row(0, QStringLiteral("学年度学期："), {xnd, xueqi});
    row(1, QStringLiteral("周次范围："),
        {text(Frame4, QStringLiteral("第")), zc1, text(Frame4, QStringLiteral("至第")), zc2, text(Frame4, QStringLiteral("周"))});
    row(2, QStringLiteral("日期(可选)："), {rq1, DTPicker1, text(Frame4, QStringLiteral("至")), rq2, DTPicker2});
    row(3, QStringLiteral("选择年级："), {com_find_nj});
    const char* days[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};
    for (int d = 0; d < 5; ++d) {
        for (int half = 0; half < 2; ++half) {
            const int code = stats::kHalfDays[size_t(2 * d + half)];
            QLineEdit* b = box(Frame4, QStringLiteral("xq%1").arg(code), 44, 2);
            b->setText(QStringLiteral("4"));
            inputs::digitsOnly(b);
            weeks_[size_t(2 * d + half)] = b;
        }
        row(4 + d, QString::fromUtf8(days[d]) + QStringLiteral(" 上午："),
            {weeks_[size_t(2 * d)], text(Frame4, QStringLiteral("周数，")), text(Frame4, QStringLiteral("下午：")),
             weeks_[size_t(2 * d + 1)], text(Frame4, QStringLiteral("周数"))});
    }
    lbl_xl = new QLabel(Frame4);
    lbl_xl->setObjectName(QStringLiteral("lbl_xl"));
    g->addWidget(lbl_xl, 9, 0, 1, 2);
    auto* last = new QHBoxLayout;
    last->addWidget(com_px);
    last->addWidget(cmd_countks, 1);
    g->addLayout(last, 10, 0, 1, 2);

    auto* Frame5 = new QGroupBox(QStringLiteral("使用帮助"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    auto* help = new QLabel(
        QStringLiteral("1、先输入学年度与学期，再输入周次（周次与日期二选一）；\n"
                       "2、选择要计算月课时的年级；\n"
                       "3、比如计算1到4周的课时，理论上星期一至星期五的上午与下午都应为4周数，但是比如有一个星期一下午放假了，"
                       "则星期一下午的周数就设置成3周数；在“调代课 / 校历设置”中设置了校历时，周数按校历自动计算；\n"
                       "4、选择输出结果按姓名或学科排序，再点击【计算月课时】即可。"),
        Frame5);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(Frame5))->addWidget(help);
    Frame5->setFixedWidth(260);

    auto* all = new QHBoxLayout(this);
    all->addWidget(Frame4);
    all->addWidget(Frame5);
    picLOAD = new ProgressPanel(this, QStringLiteral("Label5"), QStringLiteral("正在月计算课时，并导出数据，请稍候......"));

    for (QLineEdit* b : {zc1, zc2}) inputs::digitsOnly(b);
    inputs::noTyping(com_find_nj);
    for (QLineEdit* b : {rq1, rq2}) b->installEventFilter(this);
    connect(DTPicker1, &QToolButton::clicked, this, [this] { openCalendar(rq1, DTPicker1); });
    connect(DTPicker2, &QToolButton::clicked, this, [this] { openCalendar(rq2, DTPicker2); });
    connect(cmd_countks, &QPushButton::clicked, this, &FrmPkSetks_count::count);
    for (QLineEdit* b : {zc1, zc2, rq1, rq2}) connect(b, &QLineEdit::textChanged, this, &FrmPkSetks_count::weeksFromCalendar);

    // The school years and the term of today.
    const stats::Presets p = stats::presets(today_);
    xnd->addItem(QStringLiteral("选择学年度"));
    xnd->addItems(p.years);
    xnd->setCurrentIndex(p.year + 1);
    xueqi->addItems({QStringLiteral("选择学期"), QStringLiteral("上学期"), QStringLiteral("下学期")});
    xueqi->setCurrentText(p.term);
    db::guard(QStringLiteral("读取年级"), [this] { inputs::fillGrades(com_find_nj, {QStringLiteral("选择年级")}); });
    com_find_nj->setCurrentIndex(0);
    weeksFromCalendar();
    setFixedSize(sizeHint());
}

stats::Input FrmPkSetks_count::input() const {
    stats::Input in;
    in.xnd = xnd->currentText();
    in.xueqi = xueqi->currentText();
    in.zc1 = zc1->text();
    in.zc2 = zc2->text();
    in.rq1 = rq1->text();
    in.rq2 = rq2->text();
    in.grade = com_find_nj->currentText();
    for (size_t i = 0; i < 10; ++i) in.weeks[i] = weeks_[i]->text();
    in.byName = com_px->currentIndex() == 1;
    return in;
}

void FrmPkSetks_count::weeksFromCalendar() {
    std::optional<std::array<int, 10>> weeks;
    bool term = false;
    db::guard(QStringLiteral("读取校历"), [&] {
        const tdk::Calendar calendar = tdk::Calendar::load();
        term = calendar.hasTerm();
        weeks = stats::calendarWeeks(stats::request(input()), calendar);
    });
    if (weeks && !typed_) {
        typed_.emplace();
        for (size_t i = 0; i < 10; ++i) (*typed_)[i] = weeks_[i]->text();
    }
    for (size_t i = 0; i < 10; ++i) {
        if (weeks) weeks_[i]->setText(QString::number((*weeks)[i]));
        else if (typed_) weeks_[i]->setText((*typed_)[i]);
        weeks_[i]->setReadOnly(weeks.has_value());
    }
    if (!weeks) typed_.reset();
    lbl_xl->setText(weeks  ? QStringLiteral("周数已按校历计算：放假的日子不计，调休上课的日子\n计入所上课表的那一天。")
                    : term ? QStringLiteral("已设置校历：输入本学期的周次或日期后，周数按校历\n自动计算；其他时间请按实际上课情况填写周数。")
                           : QStringLiteral("周数请按实际上课情况填写（在“调代课 / 校历设置”中\n设置校历后，本学期的周数自动计算）。"));
}

bool FrmPkSetks_count::eventFilter(QObject* watched, QEvent* event) {
    // A date box left with text that is no date keeps the focus. Focus going
    // to a message box or another window does not count as leaving.
    if (event->type() == QEvent::FocusOut && !checkingDate_) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        auto* b = qobject_cast<QLineEdit*>(watched);
        if (b && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !b->text().isEmpty() &&
            !stats::parseDate(b->text()).isValid()) {
            checkingDate_ = true;
            ui::warning(QStringLiteral("日期不合法！且不能有空格！"), kTitle);
            QTimer::singleShot(0, b, [this, b] {
                b->setFocus(Qt::OtherFocusReason);
                checkingDate_ = false;
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPkSetks_count::openCalendar(QLineEdit* box, QToolButton* picker) {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(picker->objectName() + QStringLiteral("_calendar"));
    auto* cal = new QCalendarWidget(popup);
    cal->setObjectName(QStringLiteral("calendar"));
    // The picker starts at the box's date when it holds one, else today.
    const QDate shown = stats::parseDate(box->text());
    cal->setSelectedDate(shown.isValid() ? shown : today_);
    (new QVBoxLayout(popup))->addWidget(cal);
    auto choose = [box, popup](const QDate& d) {
        box->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
        popup->close();
    };
    connect(cal, &QCalendarWidget::clicked, popup, choose);
    connect(cal, &QCalendarWidget::activated, popup, choose);
    popup->move(picker->mapToGlobal(QPoint(0, picker->height())));
    popup->show();
    cal->setFocus();
}

void FrmPkSetks_count::count() {
    weeksFromCalendar();  // the calendar as it is now
    const stats::Input in = input();
    if (const auto r = stats::check(in)) {
        if (auto* w = findChild<QWidget*>(r->focus)) w->setFocus(Qt::OtherFocusReason);
        ui::warning(r->text, kTitle);
        return;
    }
    const stats::Request req = stats::request(in);
    picLOAD->start(1);
    std::optional<qint64> replace;
    if (!db::guard(QStringLiteral("读取月课时统计"), [&] { replace = stats::earlier(req); })) {
        picLOAD->hide();
        return;
    }
    if (replace && (!ui::askYesNo(stats::replaceQuestion(req), kTitle) ||
                    !ui::askYesNo(stats::replaceAgainQuestion(), QStringLiteral("再次确认")))) {
        picLOAD->hide();
        return;
    }
    stats::Result result;
    if (!db::guard(QStringLiteral("计算月课时"), [&] { result = stats::compute(req, replace); })) {
        picLOAD->hide();
        return;
    }
    const int n = int(result.rows.size());
    if (n == 0) {
        picLOAD->hide();
        ui::warning(stats::kNoLessons, kTitle);
        return;
    }
    // The result is stored; the workbook shows it at once, with the
    // substitutions of the period beside it.
    stats::Substitutions subs;
    db::guard(QStringLiteral("读取代课记录"), [&] { subs = stats::substitutions(req, result.rows); });
    toExcel::Export x([this] { picLOAD->hide(); });
    if (x.xlt_open(toExcel::kMonthlyCount)) {
        x.cell(1, 1, stats::title(req, n, QDate::currentDate()));
        x.renameSheet(req.njmc);
        for (int i = 0; i < subs.rows.size(); ++i) {
            const stats::Row& r = subs.rows[i];
            x.cells(i + 3, 1, {req.njmc, r.xm, r.xk, r.total, r.wk, r.lk});
            if (subs.known) x.cells(i + 3, 7, {subs.figures[i].first, subs.figures[i].second});
            picLOAD->progress(std::min(i + 1, n), n);
        }
        x.xlt_show(QStringLiteral("月课时统计_") + req.njmc.trimmed());
    }
    ui::warning(stats::doneText(n), kTitle);
    picLOAD->hide();
}
