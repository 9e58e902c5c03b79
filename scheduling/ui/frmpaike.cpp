#include "frmpaike.h"

#include "appcontext.h"
#include "classfinder.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "rosterpanel.h"
#include "screens.h"
#include "slotgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {


const QString kInstructions = QStringLiteral(
    "1、在“班级查找”中选择班级；\n"
    "2、在“班级教师列表”中选择学科教师；\n"
    "3、在“个人任课表”或“班级课程表”的小方块上【左击为排课】，【右击为取消排课】；\n"
    "4、“已排/应排课时”对照该教师该班已排与应排的课时；\n"
    "5、两者相同为“合格”，不同为“未完成”；\n"
    "6、蓝色小方块表示该班该位置空白；\n"
    "7、排好后按“下一班”，接着排下一个班；\n"
    "8、也可以把一个班的各科都排完，再排下一个班；\n"
    "9、每个小方块都可以左击或右击；\n"
    "10、排课前请先设置好各班课时和禁止排课的位置。");

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

FrmPaike* FrmPaike::create(QWidget* parent) {
    auto* w = new FrmPaike(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPaike::FrmPaike(QWidget* parent) : QDialog(parent), board_(this) {
    setObjectName(QStringLiteral("frmpaike"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("松石智能排课软件"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    frm_bj = new ClassFinder(QStringLiteral("frm_bj"), this);
    cmd_bj_shang = button(QStringLiteral("cmd_bj_shang"), QStringLiteral("【上 一 个 班】"), this);
    cmd_bj_xia = button(QStringLiteral("cmd_bj_xia"), QStringLiteral("【下 一 个 班】"), this);
    cmd_bj_dqbj = button(QStringLiteral("cmd_bj_dqbj"), QStringLiteral("当前班级"), this);
    cmd_bj_dqbj->setFocusPolicy(Qt::NoFocus);
    board_.currentClass = cmd_bj_dqbj;
    board_.classBoxText = [this] { return frm_bj->com_find_bj->currentText(); };

    frm_sel = new QGroupBox(this);
    frm_sel->setObjectName(QStringLiteral("frm_sel"));

    frm_lvw_alljs = new RosterPanel(this, [](int n) { return roster::title(n); });

    frm_caozuo = new QGroupBox(QStringLiteral("操作说明："), this);
    frm_caozuo->setObjectName(QStringLiteral("frm_caozuo"));
    lbl_caozuo = new QLabel(kInstructions, frm_caozuo);
    lbl_caozuo->setObjectName(QStringLiteral("lbl_caozuo"));
    lbl_caozuo->setWordWrap(true);
    lbl_caozuo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    buildLayout();

    reportlist::onKeyUp(board_.lvw_bjjs, [this] { teacherFromClass(); });
    reportlist::onKeyUp(board_.lvw_onejs, [this] { classFromTeacher(); });

    // The class box is empty after a grade is chosen: no class is shown
    // until one is chosen.
    connect(frm_bj, &ClassFinder::gradeChanged, this, [this] { classChosen(); });
    connect(frm_bj, &ClassFinder::classChanged, this, [this] { classChosen(); });
    connect(frm_bj, &ClassFinder::findClicked, this, [this] { findClass(); });
    connect(cmd_bj_shang, &QPushButton::clicked, this, [this] { frm_bj->step(-1); });
    connect(cmd_bj_xia, &QPushButton::clicked, this, [this] { frm_bj->step(1); });
    connect(board_.lvw_bjjs, &QTreeWidget::itemClicked, this, [this] { teacherFromClass(); });
    connect(board_.lvw_onejs, &QTreeWidget::itemClicked, this, [this] { classFromTeacher(); });
    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, [this] { teacherFromRoster(); });
    board_.connectClicks(this, [this]() -> const Selection& { return sel_; }, false);

    db::guard(QStringLiteral("打开排课窗口"), [this] { loaded_ = load(); });
}

void FrmPaike::buildLayout() {
    auto* sel = new QVBoxLayout(frm_sel);
    sel->addWidget(board_.txt_sel_show);
    sel->addWidget(board_.txt_sel_jskeshi);
    board_.txt_sel_show->setMinimumWidth(300);

    cmd_bj_dqbj->setMinimumSize(220, 64);
    for (QPushButton* b : {cmd_bj_shang, cmd_bj_xia}) {
        b->setMinimumWidth(120);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(frm_bj);
    top->addWidget(frm_sel, 1);
    top->addWidget(cmd_bj_dqbj);

    auto* side = new QVBoxLayout;
    side->addWidget(cmd_bj_shang);
    side->addWidget(cmd_bj_xia);
    auto* grids = new QHBoxLayout;
    grids->addLayout(side);
    grids->addWidget(board_.frmbjkb, 1);
    grids->addWidget(board_.frmgrkb, 1);

    // The instructions scroll when the window is low, so they never take
    // height from the grids.
    auto* help = new QVBoxLayout(frm_caozuo);
    help->setContentsMargins(2, 2, 2, 2);
    auto* scroll = new QScrollArea(frm_caozuo);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(lbl_caozuo);
    help->addWidget(scroll);
    frm_caozuo->setMaximumWidth(330);
    QFont small = lbl_caozuo->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    lbl_caozuo->setFont(small);

    for (QWidget* list : {static_cast<QWidget*>(board_.lvw_bjjs), static_cast<QWidget*>(board_.lvw_onejs),
                          static_cast<QWidget*>(frm_lvw_alljs->lvw_alljs)})
        list->setMinimumHeight(120);
    // Room for every column of the teacher's classes up to 学科.
    board_.lvw_onejs->setMinimumWidth(330);
    auto* lists = new QHBoxLayout;
    lists->addWidget(board_.frm_lvw_bjjs, 3);
    lists->addWidget(board_.frm_lvw_onejs, 4);
    lists->addWidget(frm_lvw_alljs, 3);
    lists->addWidget(frm_caozuo, 3);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(grids, 3);
    all->addLayout(lists, 2);
}

bool FrmPaike::load() {
    if (!screens::requireGrades()) return false;
    board_.setPeriods(app::g().jnall());
    frm_lvw_alljs->load();
    frm_bj->fillGrades();
    // The height follows the periods per day; the lists want some width.
    screens::fitToScreen(this, 1200);
    return true;
}

// ---- class finder ----

void FrmPaike::classChosen() {
    db::guard(QStringLiteral("选择班级"), [this] {
        if (!frm_bj->checkRange()) return;
        const QString text = frm_bj->classText();
        const bool number = Selection::isNumber(text);
        sel_.nj = frm_bj->gradeNo();
        sel_.njmc = frm_bj->gradeName();
        sel_.bj = text;
        if (number) {
            const ClassChoice c = chooseTeacher(sel_.gradeNo(), sel_.classNo(), sel_.xk);
            switch (c.kind) {
            case ClassChoice::Kept:
                sel_.xm = c.xm;
                break;
            case ClassChoice::Switched:
                if (!sel_.xk.isEmpty())
                    ui::show(subjectSwitchText(sel_.xk, c.xk), QStringLiteral("注意"), ui::Icon::Warning);
                sel_.xm = c.xm;
                sel_.xk = c.xk;
                break;
            case ClassChoice::FirstHasNoTeacher:
                // No teacher to keep or switch to: the teacher of another
                // class must not be placed into this one.
                sel_.xm.clear();
                break;
            case ClassChoice::NoTeachers:
                board_.clearCounters();
                board_.clearTeacherClasses();
                board_.clearGrids();
                board_.lvw_bjjs->clear();
                board_.frmgrkb->setTitle(QStringLiteral(" 无教师任课表"));
                board_.frm_lvw_bjjs->setTitle(QStringLiteral("班级教师列表"));
                board_.frmbjkb->setTitle(QStringLiteral("班级课程表"));
                board_.txt_sel_show->setText(QStringLiteral("当前选中： ") + sel_.xk + QStringLiteral(" ，") + sel_.xm +
                                             QStringLiteral("，无任教班级"));
                sel_.xm.clear();
                ui::show(noTeachersText(sel_.njmc, sel_.bj), QStringLiteral("警告"), ui::Icon::None);
                break;
            }
            if (c.kind != ClassChoice::NoTeachers) {
                board_.listClassTeachers(sel_);
                board_.paintClassGrid(sel_);
                board_.paintTeacherGrid(sel_);
                if (sel_.xm != board_.lastListedTeacher() || sel_.xm.isEmpty()) board_.listTeacherClasses(sel_);
                board_.frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表")
                                                           : board_.teacherTitle(sel_));
                if (sel_.xm.isEmpty()) {
                    // Nobody chosen: the counters and the selection line must
                    // not go on naming the previous class's teacher.
                    board_.clearCounters();
                    board_.txt_sel_show->setText(QStringLiteral("当前选中："));
                } else {
                    board_.updateCounters(sel_);
                    board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj +
                                                 QStringLiteral("）班，") + sel_.xk + QStringLiteral("，") +
                                                 sel_.xm + u' ');
                }
            }
        }
        updateSideCaptions();
    });
}

void FrmPaike::updateSideCaptions() {
    if (sel_.bj.isEmpty()) {
        cmd_bj_shang->setText(QStringLiteral("【上 一 个 班】"));
        cmd_bj_xia->setText(QStringLiteral("【下 一 个 班】"));
        return;
    }
    const int bj = sel_.classNo();
    cmd_bj_shang->setText(bj <= 1 ? QStringLiteral("当前为最前一个班\n\n") + sel_.njmc + QStringLiteral(" （1）班")
                                  : QStringLiteral("【上 一 个 班】\n\n") + sel_.njmc + QStringLiteral(" （") +
                                        QString::number(bj - 1) + QStringLiteral("）班"));
    const int max = frm_bj->maxClass();
    cmd_bj_xia->setText(bj + 1 < max ? QStringLiteral("【下 一 个 班】\n\n") + sel_.njmc + QStringLiteral(" （") +
                                           QString::number(bj + 1) + QStringLiteral("）班")
                                     : QStringLiteral("转到最后一个班\n\n") + sel_.njmc + QStringLiteral(" （") +
                                           QString::number(max) + QStringLiteral("）班"));
}

void FrmPaike::findClass() {
    db::guard(QStringLiteral("查找班级"), [this] { board_.findClass(sel_, *frm_bj); });
}

// ---- the three lists ----

QString FrmPaike::selectionText() const {
    return QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral("）班 ，") + sel_.xk +
           QStringLiteral("，") + sel_.xm;
}

void FrmPaike::teacherFromClass() {
    QTreeWidgetItem* item = board_.lvw_bjjs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString oldXk = sel_.xk;
        sel_ = {item->text(1), item->text(4), item->text(5), item->text(3), item->text(2)};
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        if (sel_.xk != oldXk) frm_lvw_alljs->showSubject(sel_.xk);
        frm_lvw_alljs->txt_findjs->clear();
        board_.frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表") : board_.teacherTitle(sel_));
        frm_bj->show(sel_.gradeNo(), sel_.classNo());
        board_.txt_sel_show->setText(selectionText());
    });
}

void FrmPaike::classFromTeacher() {
    QTreeWidgetItem* item = board_.lvw_onejs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择班级"), [&] {
        if (!classExists(item->text(1), item->text(3).toInt())) return;
        sel_.nj = item->text(1);
        sel_.njmc = item->text(2);
        sel_.bj = item->text(3);
        sel_.xk = item->text(6);
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        frm_bj->show(sel_.gradeNo(), sel_.classNo());
        board_.txt_sel_show->setText(selectionText());
    });
}

void FrmPaike::teacherFromRoster() {
    QTreeWidgetItem* item = frm_lvw_alljs->lvw_alljs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString xm = item->text(1);
        const QString xk = item->text(3);
        const auto first = firstAssignment(xm, xk);
        if (!first) {
            ui::warning(noClassesText(xm, xk), QStringLiteral("提示"));
            return;
        }
        if (!classExists(QString::number(first->nj), first->bj)) return;
        sel_.xm = first->xm;
        sel_.xk = first->xk;
        // The class of the row found for this teacher and subject: the
        // teacher's first listed class may be one where another subject is
        // taught, whose teacher of this subject is somebody else.
        sel_.nj = QString::number(first->nj);
        sel_.njmc = first->njmc;
        sel_.bj = QString::number(first->bj);
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        frm_bj->show(sel_.gradeNo(), sel_.classNo());
        board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
        board_.txt_sel_show->setText(selectionText());
    });
}

bool FrmPaike::classExists(const QString& nj, int bj) {
    const auto g = findGrade(nj);
    const int max = g ? g->bjn : 0;
    if (bj >= 1 && bj <= max) return true;
    // A class left behind when the grade's class count was lowered: lessons
    // must not be written for a class that does not exist.
    ui::warning(ClassFinder::outOfRangeText(max), QStringLiteral("警告"));
    return false;
}

// ---- events ----


void FrmPaike::mouseDoubleClickEvent(QMouseEvent* e) {
    QDialog::mouseDoubleClickEvent(e);
    // Double clicks that a slot, label or frame did not take arrive here too;
    // only the left button on the window's own background moves on.
    if (e->button() != Qt::LeftButton || childAt(e->position().toPoint())) return;
    frm_bj->step(1);
}

