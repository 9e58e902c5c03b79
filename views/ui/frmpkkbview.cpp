#include "frmpkkbview.h"

#include "appcontext.h"
#include "classfinder.h"
#include "datebox.h"
#include "datedweek.h"
#include "dates.h"
#include "db.h"
#include "grids.h"
#include "livefollow.h"
#include "lookup.h"
#include "notice.h"
#include "printouts.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "rosterpanel.h"
#include "scheduleboard.h"
#include "screens.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "viewwidgets.h"
#include "twoweek.h"
#include "week.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

const QString kTeachersTitle = QStringLiteral("班级教师列表");
const QString kClassGridTitle = QStringLiteral("班级课程表");
const QString kTeacherClassesTitle = QStringLiteral("教师任教班级");

QTreeWidget* list(const QString& name, QWidget* owner, const QStringList& headers, const QList<int>& hidden,
                  const QList<std::pair<int, int>>& widths) {
    auto* l = new QTreeWidget(owner);
    l->setObjectName(name);
    reportlist::setup(l, headers, hidden);
    for (auto [c, twips] : widths) l->setColumnWidth(c, viewui::pixels(l, twips));
    return l;
}

}  // namespace

FrmPkkbview* FrmPkkbview::create(QWidget* parent) {
    if (!screens::requireGrades()) return nullptr;
    return new FrmPkkbview(parent);
}

FrmPkkbview::FrmPkkbview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkkbview"));
    setWindowTitle(QStringLiteral("个人课表及班级课表查询"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    Frame1 = new ClassFinder(QStringLiteral("Frame1"), this);
    frm_lvw_alljs = new RosterPanel(this, [](int n) { return roster::title(n); });
    frm_lvw_alljs->setHint(QStringLiteral("拼音首字母、姓名"));
    frm_lvw_alljs->cmd_findjs->hide();

    lvw_bjjs = list(QStringLiteral("lvw_bjjs"), this,
                    {QStringLiteral("xm_ID"), QStringLiteral("年级代号"), QStringLiteral("学科"), QStringLiteral("教师"),
                     QStringLiteral("年级"), QStringLiteral("班级"), QStringLiteral("实排"), QStringLiteral("应排"),
                     QStringLiteral("正确")},
                    {1, 4, 5}, {{2, 1000}, {3, 900}, {6, 550}, {7, 550}, {8, 550}});
    frm_lvw_bjjs = boardFrame(QStringLiteral("frm_lvw_bjjs"), kTeachersTitle, this, lvw_bjjs);
    lvw_onejs = list(QStringLiteral("lvw_onejs"), this,
                     {QStringLiteral("xm_ID"), QStringLiteral("年级代号"), QStringLiteral("年级"), QStringLiteral("班级"),
                      QStringLiteral("节数"), QStringLiteral("节次"), QStringLiteral("学科")},
                     {1}, {{2, 750}, {3, 550}, {4, 550}, {6, 900}});
    // 节次 takes what is left, so 学科 after it stays in sight.
    lvw_onejs->header()->setSectionResizeMode(5, QHeaderView::Stretch);
    frm_lvw_onejs = boardFrame(QStringLiteral("frm_lvw_onejs"), kTeacherClassesTitle, this, lvw_onejs);

    cmdbjkb = new SlotGrid({QStringLiteral("cmdbjkb"), QStringLiteral("cmdbxq"), QStringLiteral("cmdjc"),
                            QStringLiteral("txt_ampmbj")},
                           this);
    frmbjkb = boardFrame(QStringLiteral("frmbjkb"), kClassGridTitle, this, cmdbjkb);
    cmdgrkb = new SlotGrid({QStringLiteral("cmdgrkb"), QStringLiteral("cmdgrxq"), QStringLiteral("cmdgrjc"),
                            QStringLiteral("txt_ampmgr")},
                           this);
    frmgrkb = boardFrame(QStringLiteral("frmgrkb"), QStringLiteral("个人课程表"), this, cmdgrkb);
    txt_sel_show = new QLineEdit(QStringLiteral("当前选中："), this);
    txt_sel_show->setObjectName(QStringLiteral("txt_sel_show"));
    txt_sel_show->setReadOnly(true);
    Frame3 = boardFrame(QStringLiteral("Frame3"), QString(), this, txt_sel_show);
    // A real week: the timetable of the week of a date with that week's
    // changes (调代课) marked.
    chk_rq = new QCheckBox(QStringLiteral("按日期显示当周调代课"), this);
    chk_rq->setObjectName(QStringLiteral("chk_rq"));
    txt_rq = new DateBox(QStringLiteral("txt_rq"), this);
    txt_rq->setDate(QDate::currentDate());
    lbl_rq = new QLabel(this);
    lbl_rq->setObjectName(QStringLiteral("lbl_rq"));
    auto* dateRow = new QWidget(this);
    auto* dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(chk_rq);
    dl->addWidget(txt_rq);
    dl->addWidget(lbl_rq, 1);
    frm_rq = boardFrame(QStringLiteral("frm_rq"), QString(), this, dateRow);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmd_dayin_bj = button("cmd_dayin_bj", "打印班级课表…");
    cmd_pdf_bj = button("cmd_pdf_bj", "班级课表PDF");
    cmd_dayin_gr = button("cmd_dayin_gr", "打印个人课表…");
    cmd_pdf_gr = button("cmd_pdf_gr", "个人课表PDF");
    buildLayout();
    connect(cmd_dayin_bj, &QPushButton::clicked, this, [this] { classPages(false); });
    connect(cmd_pdf_bj, &QPushButton::clicked, this, [this] { classPages(true); });
    connect(cmd_dayin_gr, &QPushButton::clicked, this, [this] { teacherPages(false); });
    connect(cmd_pdf_gr, &QPushButton::clicked, this, [this] { teacherPages(true); });

    connect(Frame1, &ClassFinder::classChanged, this, &FrmPkkbview::classChosen);
    connect(Frame1, &ClassFinder::findClicked, this, &FrmPkkbview::findClass);
    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, &FrmPkkbview::teacherFromRoster);
    connect(lvw_bjjs, &QTreeWidget::itemClicked, this, &FrmPkkbview::teacherFromClass);
    reportlist::onKeyUp(lvw_bjjs, [this] { teacherFromClass(); });
    connect(lvw_onejs, &QTreeWidget::itemClicked, this, &FrmPkkbview::classFromTeacher);
    reportlist::onKeyUp(lvw_onejs, [this] { classFromTeacher(); });
    connect(chk_rq, &QCheckBox::toggled, this, &FrmPkkbview::datedChanged);
    connect(txt_rq, &DateBox::dateChosen, this, [this] {
        if (chk_rq->isChecked()) datedChanged();
    });

    const int periods = app::g().jnall();
    cmdbjkb->setPeriods(periods);
    cmdgrkb->setPeriods(periods);
    db::guard(QStringLiteral("打开课表查询"), [this] {
        frm_lvw_alljs->load();
        Frame1->fillGrades();
    });
    live::follow(this, scheduling::Week::tables() + tdk::datedTables(), [this] { showAgain(); }, QStringLiteral("刷新课表"));
    screens::fitToScreen(this, 1200);
}

void FrmPkkbview::showAgain() {
    const qint64 classRow = reportlist::currentId(lvw_bjjs), teacherRow = reportlist::currentId(lvw_onejs);
    if (sel_.hasClass()) {
        listClassTeachers();
        paintClassGrid();
    }
    if (!sel_.xm.isEmpty()) {
        listTeacherClasses();
        frmgrkb->setTitle(teacherTitle());
    }
    if (sel_.hasClass() || !sel_.xm.isEmpty()) paintTeacherGrid();
    reportlist::selectId(lvw_bjjs, classRow);
    reportlist::selectId(lvw_onejs, teacherRow);
}

void FrmPkkbview::buildLayout() {
    auto* top = new QHBoxLayout;
    top->addWidget(Frame1);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame3);
    right->addWidget(frm_rq);
    top->addLayout(right, 1);
    auto* printing = new QGridLayout;
    printing->addWidget(cmd_dayin_bj, 0, 0);
    printing->addWidget(cmd_pdf_bj, 0, 1);
    printing->addWidget(cmd_dayin_gr, 1, 0);
    printing->addWidget(cmd_pdf_gr, 1, 1);
    top->addLayout(printing);
    txt_sel_show->setMinimumWidth(360);
    auto* grids = new QHBoxLayout;
    grids->addWidget(frmbjkb, 1);
    grids->addWidget(frmgrkb, 1);
    for (QTreeWidget* l : {lvw_bjjs, lvw_onejs, frm_lvw_alljs->lvw_alljs}) l->setMinimumHeight(120);
    lvw_onejs->setMinimumWidth(330);
    auto* lists = new QHBoxLayout;
    lists->addWidget(frm_lvw_bjjs, 3);
    lists->addWidget(frm_lvw_onejs, 4);
    lists->addWidget(frm_lvw_alljs, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(grids, 3);
    all->addLayout(lists, 2);
}

// ---- painting ----

void FrmPkkbview::paintClassGrid() {
    const views::ClassWeek w = views::classWeek(sel_.gradeNo(), sel_.classNo());
    for (int jc : slot::all()) {
        cmdbjkb->setCaption(jc, w.captions[slotIndex(jc)]);
        cmdbjkb->setStruck(jc, {});
        cmdbjkb->setTip(jc, QString());
        cmdbjkb->setBackground(jc, Qt::white);
    }
    frmbjkb->setTitle(classGridTitle(sel_.njmc, sel_.bj, w.lessons));
    if (!dated()) return;
    const tdk::DatedWeek d = tdk::datedClassWeek(tdk::Calendar::load(), txt_rq->date(), sel_.gradeNo(), sel_.classNo());
    showDated(cmdbjkb, d);
    const int last = d.hasLessons[6] ? 6 : d.hasLessons[5] ? 5 : 4;  // a make-up weekend day ends the week shown
    frmbjkb->setTitle(classGridTitle(sel_.njmc, sel_.bj, d.lessons) + QStringLiteral("（%1 至 %2）")
                                                                          .arg(dates::dayText(d.dates[0]), dates::dayText(d.dates[last])));
}

void FrmPkkbview::paintTeacherGrid() {
    const views::TeacherWeek w = views::teacherWeek(sel_.gradeNo(), sel_.classNo(), sel_.xm, sel_.xk);
    for (int jc : slot::all()) {
        cmdgrkb->setCaption(jc, w.captions[slotIndex(jc)]);
        cmdgrkb->setBackground(jc, shadeColour(w.shades[slotIndex(jc)]));
        cmdgrkb->setStruck(jc, {});
        cmdgrkb->setTip(jc, QString());
    }
    teacherLessons_ = w.lessons;
    if (!dated() || sel_.xm.isEmpty()) return;
    showDated(cmdgrkb, tdk::datedTeacherWeek(tdk::Calendar::load(), txt_rq->date(), sel_.xm));
}

bool FrmPkkbview::dated() const { return chk_rq->isChecked() && txt_rq->date().isValid(); }

void FrmPkkbview::showDated(SlotGrid* grid, const tdk::DatedWeek& w) {
    // Saturday and Sunday (a column only for a make-up day) first: they take
    // the shades of the weekday whose lessons they have.
    for (int d : {6, 7, 1, 2, 3, 4, 5}) {
        if (d > 5 && !grid->weekendDayShown(d)) continue;
        for (int p = 1; p <= 9; ++p) {
            const int jc = slot::code(d, p), i = slotIndex(jc);
            grid->setCaption(jc, w.captions[i]);
            grid->setStruck(jc, w.struck[i]);
            grid->setTip(jc, w.tips[i]);
            if (d > 5) {
                const SlotCell* weekday = grid->cell(slot::code(w.follows[d - 1], p));
                grid->setBackground(jc, weekday ? weekday->background() : QColor(Qt::white));
            }
            if (!w.hasLessons[d - 1]) grid->setBackground(jc, QColor(225, 225, 225));  // no lessons that day
            else if (w.changed[i])
                grid->setBackground(jc, QColor(255, 228, 196));
        }
    }
}

void FrmPkkbview::showDayHeaders(const tdk::DatedWeek* w) {
    for (SlotGrid* grid : {cmdbjkb, cmdgrkb}) {
        for (int d = 1; d <= 7; ++d) {
            if (d > 5) grid->showWeekendDay(d, w && w->hasLessons[d - 1]);
            if (d > 5 && !grid->weekendDayShown(d)) continue;
            QString text = slot::dayName(d);
            if (w) {
                text += u' ' + w->dates[d - 1].toString(QStringLiteral("M-d"));
                if (!w->dayNotes[d - 1].isEmpty()) text += u'\n' + w->dayNotes[d - 1];
            }
            grid->dayHeader(d)->setText(text);
        }
    }
}

void FrmPkkbview::datedChanged() {
    db::guard(QStringLiteral("读取调代课"), [this] {
        lbl_rq->clear();
        if (!dated()) {
            showDayHeaders(nullptr);
        } else {
            const tdk::Calendar c = tdk::Calendar::load();
            const tdk::DatedWeek w = tdk::weekOf(c, txt_rq->date());
            showDayHeaders(&w);
            QStringList notes = w.otherDays;
            if (!c.inTerm(txt_rq->date())) notes.prepend(c.outsideText(txt_rq->date()).section(QStringLiteral("\r\n"), 0, 0));
            else notes.prepend(QStringLiteral("第%1周").arg(c.week(txt_rq->date())) + twoweek::titleMark(c.parity(txt_rq->date())));
            lbl_rq->setText(notes.join(QStringLiteral("；")));
        }
        if (sel_.hasClass()) paintClassGrid();
        if (sel_.hasClass() || !sel_.xm.isEmpty()) paintTeacherGrid();
    });
}

void FrmPkkbview::listClassTeachers() {
    const QList<views::SubjectTeacher> rows = views::subjectTeachers(sel_.gradeNo(), sel_.classNo());
    lvw_bjjs->clear();
    for (const views::SubjectTeacher& r : rows)
        reportlist::add(lvw_bjjs, r.id,
                        {QString::number(r.nj), r.xk, r.xm, r.njmc, QString::number(r.bj), r.check.placed,
                         r.check.required, r.check.ok() ? QString() : QStringLiteral("否")});
    frm_lvw_bjjs->setTitle(classTeachersTitle(sel_.njmc, sel_.bj, int(rows.size())));
}

void FrmPkkbview::listTeacherClasses() {
    lvw_onejs->clear();
    lastListed_ = sel_.xm;
    if (sel_.xm.isEmpty()) {
        teacherClasses_ = 0;
        frm_lvw_onejs->setTitle(kTeacherClassesTitle);
        return;
    }
    const TeacherClasses t = teacherClasses(sel_.xm);
    for (const TeacherClass& r : t.rows)
        reportlist::add(lvw_onejs, r.id,
                        {QString::number(r.nj), r.njmc, QString::number(r.bj), QString::number(r.lessons), r.codes, r.xk});
    teacherClasses_ = int(t.rows.size());
    teacherLessons_ = t.lessons;
    frm_lvw_onejs->setTitle(sel_.xm + QStringLiteral(" (") + QString::number(teacherClasses_) +
                            QStringLiteral("个班") + QString::number(teacherLessons_) + QStringLiteral("节课)"));
}

void FrmPkkbview::clearAll() {
    lvw_bjjs->clear();
    cmdbjkb->clear();
    cmdgrkb->clear(Qt::white);
    frm_lvw_bjjs->setTitle(kTeachersTitle);
    frmbjkb->setTitle(kClassGridTitle);
}

QString FrmPkkbview::teacherTitle() const {
    return sel_.xm + QStringLiteral(" 任课表(") + QString::number(teacherClasses_) + QStringLiteral("个班,") +
           QString::number(teacherLessons_) + QStringLiteral("节课)");
}

QString FrmPkkbview::selectionText() const {
    return QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral("）班 ，") + sel_.xk +
           QStringLiteral("，") + sel_.xm;
}

void FrmPkkbview::showClassInFinder() {
    const QSignalBlocker b(Frame1);
    Frame1->show(sel_.gradeNo(), sel_.classNo());
}

// ---- the class finder ----

void FrmPkkbview::classChosen() {
    db::guard(QStringLiteral("查看班级课表"), [this] {
        if (!Frame1->checkRange(true)) return;
        const QString text = Frame1->classText();
        if (!Selection::isNumber(text)) return;
        sel_.nj = Frame1->gradeNo();
        sel_.njmc = Frame1->gradeName();
        sel_.bj = QString::number(text.toInt());
        const ClassChoice c = chooseTeacher(sel_.gradeNo(), sel_.classNo(), sel_.xk);
        switch (c.kind) {
        case ClassChoice::NoTeachers:
            lvw_onejs->clear();
            clearAll();
            frmgrkb->setTitle(QStringLiteral(" 无教师任课表"));
            frm_lvw_onejs->setTitle(kTeacherClassesTitle);
            txt_sel_show->setText(QStringLiteral("当前选中： ") + sel_.xk + QStringLiteral(" ，") + sel_.xm +
                                  QStringLiteral("，无任教班级"));
            sel_.xm.clear();
            lastListed_.clear();
            ui::show(noTeachersText(sel_.njmc, sel_.bj), QStringLiteral("警告"), ui::Icon::None);
            return;
        case ClassChoice::Switched:
            if (!sel_.xk.isEmpty())
                ui::show(subjectSwitchText(sel_.xk, c.xk), QStringLiteral("注意"), ui::Icon::Warning);
            sel_.xk = c.xk;
            [[fallthrough]];
        case ClassChoice::Kept:
            sel_.xm = c.xm;
            break;
        case ClassChoice::FirstHasNoTeacher:
            break;  // the teacher and subject shown so far stay
        }
        listClassTeachers();
        paintClassGrid();
        paintTeacherGrid();
        if (sel_.xm != lastListed_) listTeacherClasses();
        frmgrkb->setTitle(teacherTitle());
        txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral("）班，") +
                              sel_.xk + QStringLiteral("，") + sel_.xm + u' ');
    });
}

void FrmPkkbview::findClass() {
    db::guard(QStringLiteral("查找班级"), [this] {
        const QString text = Frame1->classText();
        if (!Selection::isNumber(text) || !Frame1->checkRange(true)) return;
        sel_.nj = Frame1->gradeNo();
        sel_.njmc = Frame1->gradeName();
        sel_.bj = QString::number(text.toInt());
        listClassTeachers();
        paintClassGrid();
        paintTeacherGrid();
    });
}

// ---- the three lists ----

void FrmPkkbview::teacherFromRoster() {
    QTreeWidgetItem* item = frm_lvw_alljs->lvw_alljs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("查看教师课表"), [&] {
        sel_.xm = item->text(1);
        sel_.xk = item->text(3);
        listTeacherClasses();
        if (lvw_onejs->topLevelItemCount() == 0) {
            clearAll();
            frmgrkb->setTitle(teacherTitle());
            {
                const QSignalBlocker b(Frame1);
                Frame1->setClassText(QString());
            }
            txt_sel_show->setText(QStringLiteral("当前选中： ") + sel_.xm + QStringLiteral(" ，") + sel_.xk +
                                  QStringLiteral("，无任教班级"));
            return;
        }
        // The first class where the teacher teaches the roster subject, else
        // the first class of all: the grids show the teacher that was picked.
        QTreeWidgetItem* first = lvw_onejs->topLevelItem(0);
        for (int i = 0; i < lvw_onejs->topLevelItemCount(); ++i)
            if (lvw_onejs->topLevelItem(i)->text(6) == sel_.xk) {
                first = lvw_onejs->topLevelItem(i);
                break;
            }
        sel_.nj = first->text(1);
        sel_.njmc = first->text(2);
        sel_.bj = first->text(3);
        sel_.xk = first->text(6);
        lvw_onejs->setCurrentItem(first);
        paintClassGrid();
        paintTeacherGrid();
        showClassInFinder();
        listClassTeachers();
        frmgrkb->setTitle(teacherTitle());
        txt_sel_show->setText(selectionText());
    });
}

void FrmPkkbview::teacherFromClass() {
    QTreeWidgetItem* item = lvw_bjjs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("查看教师课表"), [&] {
        const QString oldXk = sel_.xk;
        sel_ = {item->text(1), item->text(4), item->text(5), item->text(3), item->text(2)};
        listTeacherClasses();
        paintClassGrid();
        paintTeacherGrid();
        if (sel_.xk != oldXk) frm_lvw_alljs->showSubject(sel_.xk);
        frm_lvw_alljs->txt_findjs->clear();
        frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表") : teacherTitle());
        showClassInFinder();
        txt_sel_show->setText(selectionText());
    });
}

void FrmPkkbview::classFromTeacher() {
    QTreeWidgetItem* item = lvw_onejs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("查看班级课表"), [&] {
        sel_.nj = item->text(1);
        sel_.njmc = item->text(2);
        sel_.bj = item->text(3);
        sel_.xk = item->text(6);
        listClassTeachers();
        paintClassGrid();
        paintTeacherGrid();
        showClassInFinder();
        txt_sel_show->setText(selectionText());
    });
}

// ---- printing ----

void FrmPkkbview::classPages(bool toPdf) {
    if (!sel_.hasClass()) {
        ui::warning(QStringLiteral("请先选择班级"));
        return;
    }
    const printouts::Scope s{sel_.gradeNo(), sel_.classNo()};
    pdf::Document doc;
    QString name;
    {
        const BusyCursor busy;
        if (!db::guard(QStringLiteral("生成班级课表"), [&] {
                doc = printouts::classes(s, {}, app::g().jnall());
                name = printouts::classesName(s);
            }))
            return;
    }
    if (toPdf) printouts::savePdf(doc, name);
    else printouts::print(doc, name);
}

void FrmPkkbview::teacherPages(bool toPdf) {
    if (sel_.xm.isEmpty()) {
        ui::warning(QStringLiteral("请先选择教师"));
        return;
    }
    pdf::Document doc;
    {
        const BusyCursor busy;
        if (!db::guard(QStringLiteral("生成个人课表"),
                       [&] { doc = printouts::teachers({sel_.xm}, {}, app::g().jnall()); }))
            return;
    }
    if (toPdf) printouts::savePdf(doc, doc.title);
    else printouts::print(doc);
}
