/*
 * Replaces or removes the teacher of one subject in one class. A class is chosen in the
 * ClassFinder, a teacher from the class's teacher list, and a new teacher from the roster on the
 * left. Those choices are written into sel_ and newXm_, newXk_ and oldXm_. The captions of the
 * replace and remove buttons carry the pending action, and a caption back at its default means
 * there is nothing to do. The database work runs inside db::guard, and the ScheduleBoard's lists
 * and grids are repainted from sel_ after each change.
 */
#include "frmpk_jsweitiao.h"

#include "adjust.h"
#include "appcontext.h"
#include "classfinder.h"
#include "db.h"
#include "prompt.h"
#include "reportlist.h"
#include "rosterpanel.h"
#include "screens.h"
#include "slotgrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

// These default captions also mark "nothing chosen": replaceTeacher and removeTeacher compare the
// button text with them and refuse to act, so a caption may only leave its default when a real
// choice has been made.
const QString kReplaceDefault = QStringLiteral("教师修改 -->>");
const QString kRemoveDefault = QStringLiteral("<<-- 教师移除");
const QString kTitle = QStringLiteral("提示");
const QString kChooseClassFirst = QStringLiteral("请先选择班级！");

const QString kHelp = QStringLiteral(
    "使用说明：\n"
    "1、先在右侧“班级查找”中选择班级；\n"
    "2、在左侧“可供修改的教师”中查找并选择新教师；\n"
    "3、点击“教师修改”按钮即可修改该班该学科的教师；\n"
    "4、如要移除教师，请先在“班级教师列表”中选择该班的学科教师，再点击“教师移除”；\n"
    "5、修改或移除之后，可在右下方的课程表中给新教师排课；\n"
    "6、本功能适用于课表已经排好后，个别任课教师有变动的情况。");

}  // namespace

// The constructor runs load() under db::guard. When loading fails or is refused, loaded_ stays
// false, the half-built dialog is deleted and the caller gets null.
FrmPk_jsweitiao* FrmPk_jsweitiao::create(QWidget* parent) {
    auto* w = new FrmPk_jsweitiao(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPk_jsweitiao::FrmPk_jsweitiao(QWidget* parent) : QDialog(parent), board_(this) {
    setObjectName(QStringLiteral("frmPk_jsweitiao"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("任课教师及其排课微调"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    frm_bj = new ClassFinder(QStringLiteral("frm_bj"), this);
    frm_sel = new QGroupBox(this);
    frm_sel->setObjectName(QStringLiteral("frm_sel"));
    // The roster caption is built from its count; a count of 12 gives "可供修改的教师 12 位".
    frm_lvw_alljs = new RosterPanel(this, [](int n) {
        return QStringLiteral("可供修改的教师 ") + QString::number(n) + QStringLiteral(" 位");
    });

    lvw_onejs_sel = new QTreeWidget(this);
    lvw_onejs_sel->setObjectName(QStringLiteral("lvw_onejs_sel"));
    reportlist::setup(lvw_onejs_sel,
                      {QStringLiteral("xm_ID"), QStringLiteral("年级代号"), QStringLiteral("年级"), QStringLiteral("班级"),
                       QStringLiteral("节数"), QStringLiteral("节次"), QStringLiteral("学科")},
                      {1});
    // Sets the widths of columns 2 to 6; column 5 (节次) then stretches to take whatever width is
    // left.
    for (auto [c, w] : {std::pair{2, 48}, {3, 40}, {4, 40}, {5, 110}, {6, 48}}) lvw_onejs_sel->setColumnWidth(c, w);
    lvw_onejs_sel->header()->setSectionResizeMode(5, QHeaderView::Stretch);
    frm_lvw_onejs_sel = new QGroupBox(QStringLiteral("教师任教班级"), this);
    frm_lvw_onejs_sel->setObjectName(QStringLiteral("frm_lvw_onejs_sel"));
    (new QVBoxLayout(frm_lvw_onejs_sel))->addWidget(lvw_onejs_sel);

    cmd_tobjjs = new QPushButton(kReplaceDefault, this);
    cmd_tobjjs->setObjectName(QStringLiteral("cmd_tobjjs"));
    cmd_bjjsout = new QPushButton(kRemoveDefault, this);
    cmd_bjjsout->setObjectName(QStringLiteral("cmd_bjjsout"));
    // With autoDefault off, neither button becomes the dialog's default, so pressing Enter in a
    // list or in the find box cannot start a replace or a remove.
    for (QPushButton* b : {cmd_tobjjs, cmd_bjjsout}) {
        b->setAutoDefault(false);
        b->setMinimumSize(180, 80);
    }
    lbl_help = new QLabel(kHelp, this);
    lbl_help->setObjectName(QStringLiteral("lbl_help"));
    lbl_help->setWordWrap(true);
    lbl_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_help->setStyleSheet(QStringLiteral("QLabel{color:#555;}"));

    buildLayout();

    // A key release and a click on the class teacher list both go through classTeacherChosen, so
    // arrowing through the rows also changes the selection.
    reportlist::onKeyUp(board_.lvw_bjjs, [this] { classTeacherChosen(); });
    connect(board_.lvw_bjjs, &QTreeWidget::itemClicked, this, [this] { classTeacherChosen(); });
    // Clicks on either teacher-classes list never switch the class; they only warn, so the class
    // is changed through the finder alone.
    connect(board_.lvw_onejs, &QTreeWidget::itemClicked, this, [this] { switchRefused(board_.lvw_onejs); });
    connect(lvw_onejs_sel, &QTreeWidget::itemClicked, this, [this] { switchRefused(lvw_onejs_sel); });
    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, [this] { newTeacherChosen(); });
    connect(frm_lvw_alljs, &RosterPanel::listed, this, [this] { resetButtons(); });
    connect(frm_bj, &ClassFinder::gradeChanged, this, [this] { classChosen(); });
    connect(frm_bj, &ClassFinder::classChanged, this, [this] { classChosen(); });
    connect(frm_bj, &ClassFinder::findClicked, this, [this] { findClass(); });
    connect(cmd_tobjjs, &QPushButton::clicked, this, [this] { replaceTeacher(); });
    connect(cmd_bjjsout, &QPushButton::clicked, this, [this] { removeTeacher(); });
    board_.connectClicks(this, [this]() -> const Selection& { return sel_; }, true);
    // Every rebuild of the class teacher list puts both buttons back to
    // their defaults: a caption must never name a teacher the button no
    // longer acts on.
    board_.classTeachersListed = [this] { resetButtons(); };

    // The load runs under the guard; if the guard stops it, loaded_ keeps its false default.
    db::guard(QStringLiteral("打开任课教师微调窗口"), [this] { loaded_ = load(); });
}

void FrmPk_jsweitiao::buildLayout() {
    auto* sel = new QVBoxLayout(frm_sel);
    sel->addWidget(board_.txt_sel_show);
    sel->addWidget(board_.txt_sel_jskeshi);

    // The left column gives the roster and the new teacher's classes heights in a 3:2 ratio. The
    // middle column is fixed at 200 pixels and holds the buttons and the help. On the right, the
    // finder row sits above the lists and the grids, which share the height 3:5.
    auto* left = new QVBoxLayout;
    frm_lvw_alljs->lvw_alljs->setMinimumHeight(160);
    left->addWidget(frm_lvw_alljs, 3);
    lvw_onejs_sel->setMinimumHeight(90);
    left->addWidget(frm_lvw_onejs_sel, 2);

    auto* middle = new QVBoxLayout;
    middle->addSpacing(40);
    middle->addWidget(cmd_tobjjs);
    middle->addSpacing(12);
    middle->addWidget(cmd_bjjsout);
    middle->addSpacing(12);
    middle->addWidget(lbl_help, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(frm_bj);
    top->addWidget(frm_sel, 1);
    auto* lists = new QHBoxLayout;
    board_.lvw_bjjs->setMinimumHeight(110);
    board_.lvw_onejs->setMinimumHeight(110);
    board_.lvw_onejs->setMinimumWidth(330);
    lists->addWidget(board_.frm_lvw_bjjs, 2);
    lists->addWidget(board_.frm_lvw_onejs, 3);
    auto* grids = new QHBoxLayout;
    grids->addWidget(board_.frmbjkb, 1);
    grids->addWidget(board_.frmgrkb, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addLayout(lists, 3);
    right->addLayout(grids, 5);

    auto* all = new QHBoxLayout(this);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setMaximumWidth(300);
    auto* middleBox = new QWidget(this);
    middleBox->setLayout(middle);
    middleBox->setFixedWidth(200);
    all->addWidget(leftBox);
    all->addWidget(middleBox);
    all->addLayout(right, 1);
}

bool FrmPk_jsweitiao::load() {
    // With no grade, load returns false and create hands back null.
    if (!screens::requireGrades()) return false;
    board_.setPeriods(app::g().jnall());
    frm_lvw_alljs->load();
    frm_bj->fillGrades();
    // Both captions start at their defaults, so neither button acts until a choice is made.
    resetButtons();
    screens::fitToScreen(this, 1300);
    return true;
}

void FrmPk_jsweitiao::resetButtons() {
    cmd_tobjjs->setText(kReplaceDefault);
    cmd_bjjsout->setText(kRemoveDefault);
}

// ---- the class and its teachers ----

void FrmPk_jsweitiao::classChosen() {
    db::guard(QStringLiteral("选择班级"), [this] {
        // If the finder's range check fails, the selection and the view are left untouched.
        if (!frm_bj->checkRange()) return;
        const QString text = frm_bj->classText();
        const bool number = Selection::isNumber(text);
        sel_.nj = frm_bj->gradeNo();
        sel_.njmc = frm_bj->gradeName();
        sel_.bj = text;
        // A class text that is not a number still updates the grade and class fields, but the
        // method stops before the lists and grids are touched.
        if (!number) return;
        const int nj = sel_.gradeNo(), bj = sel_.classNo();
        // The subject is kept; never switched to another one.
        if (!sel_.xk.isEmpty()) {
            // When no teacher holds the kept subject in the new class, both the subject and the
            // teacher are cleared, and the grids show the class alone.
            const auto teacher = adjust::teacherOf(nj, bj, sel_.xk);
            if (!teacher) {
                sel_.xk.clear();
                sel_.xm.clear();
            } else {
                sel_.xm = *teacher;
            }
        }
        // The old teacher's class list is emptied first so that it does not stay on screen while a
        // class with no teacher is shown.
        if (sel_.xm.isEmpty()) {
            board_.clearTeacherClasses();
            board_.frmgrkb->setTitle(QStringLiteral(" 无教师任课表"));
        }
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        if (!sel_.xm.isEmpty()) {
            board_.listTeacherClasses(sel_);
            board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
            // The counters are updated only when a teacher is selected; otherwise they are
            // cleared.
            board_.updateCounters(sel_);
        } else {
            board_.frmgrkb->setTitle(QStringLiteral("教师任课表 - 请从先班级教师列表中选择教师"));
            board_.clearCounters();
        }
        if (!sel_.xk.isEmpty() && sel_.xm.isEmpty()) {
            board_.frm_lvw_onejs->setTitle(QStringLiteral(" 无教师任课表"));
            ui::show(QStringLiteral("注意：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral(") 班没有添加“") + sel_.xk +
                         QStringLiteral("”学科教师"),
                     kTitle, ui::Icon::None);
        } else if (sel_.xk.isEmpty()) {
            board_.frm_lvw_onejs->setTitle(QStringLiteral(" 教师任教班级，请先选择教师"));
        }
        board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral(")班, ") +
                                     sel_.xm + QStringLiteral(", ") + sel_.xk);
    });
}

void FrmPk_jsweitiao::findClass() {
    db::guard(QStringLiteral("查找班级"), [this] { board_.findClass(sel_, *frm_bj); });
}

void FrmPk_jsweitiao::classTeacherChosen() {
    QTreeWidgetItem* item = board_.lvw_bjjs->currentItem();
    // With no current row there is nothing to read, so nothing changes.
    if (!item) return;
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString oldXk = sel_.xk;
        // The whole selection, grade and class included, is rebuilt from the row's columns.
        sel_ = {item->text(1), item->text(4), item->text(5), item->text(3), item->text(2)};
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.paintTeacherGrid(sel_);
        // Only a change of subject filters the roster and drops the pending new teacher, because a
        // teacher picked for another subject no longer fits. Re-clicking a row of the same subject
        // keeps that choice.
        if (sel_.xk != oldXk) {
            frm_lvw_alljs->showSubject(sel_.xk);
            newXm_.clear();
            newXk_.clear();
            cmd_tobjjs->setText(kReplaceDefault);
        }
        if (sel_.xm.isEmpty()) {
            board_.frmgrkb->setTitle(QStringLiteral("个人课程表"));
            board_.clearCounters();
        } else {
            board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
        }
        board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral(")班, ") +
                                     sel_.xk + QStringLiteral(", ") + sel_.xm);
        // The remove caption names the grade, class, subject and teacher. With no teacher it stays
        // at the default, so removeTeacher refuses.
        cmd_bjjsout->setText(sel_.xm.isEmpty()
                                 ? kRemoveDefault
                                 : adjust::removeCaption(sel_.njmc, sel_.classNo(), sel_.xk, sel_.xm));
    });
}

void FrmPk_jsweitiao::switchRefused(QTreeWidget* list) {
    // An empty list gives no warning; there is nothing in it to switch to.
    if (list->topLevelItemCount() == 0) return;
    ui::warning(QStringLiteral("如需要切换班级，为了不混淆班级，请通过班级查找的方式切换！"), kTitle);
}

// ---- the new teacher ----

void FrmPk_jsweitiao::newTeacherChosen() {
    QTreeWidgetItem* item = frm_lvw_alljs->lvw_alljs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择新教师"), [&] {
        newXm_ = item->text(1);
        newXk_ = item->text(3);
        // The title counts the rows and the lessons; for a teacher X with 2 rows and 8 lessons it
        // reads "X (2个班8节课)".
        const TeacherClasses t = teacherClasses(newXm_);
        lvw_onejs_sel->clear();
        for (const TeacherClass& r : t.rows)
            reportlist::add(lvw_onejs_sel, r.id,
                            {QString::number(r.nj), r.njmc, QString::number(r.bj), QString::number(r.lessons), r.codes,
                             r.xk});
        frm_lvw_onejs_sel->setTitle(newXm_ + QStringLiteral(" (") + QString::number(t.rows.size()) +
                                    QStringLiteral("个班") + QString::number(t.lessons) + QStringLiteral("节课)"));
        // Without a chosen class, only the list is filled and the replace caption stays as it was.
        if (!sel_.hasClass()) return;
        // The lookup uses the new teacher's subject, not sel_.xk. The caption shows a replacement
        // only when someone else already teaches that subject in the chosen class; otherwise it
        // returns to the default and replaceTeacher refuses.
        const auto old = adjust::teacherOf(sel_.gradeNo(), sel_.classNo(), newXk_);
        oldXm_ = old.value_or(QString());
        if (!old || *old == newXm_) {
            cmd_tobjjs->setText(kReplaceDefault);
            return;
        }
        cmd_tobjjs->setText(adjust::replaceCaption(sel_.njmc, sel_.classNo(), newXk_, oldXm_, newXm_));
    });
}

void FrmPk_jsweitiao::replaceTeacher() {
    if (cmd_tobjjs->text() == kReplaceDefault) {
        ui::warning(QStringLiteral("要修改教师，请先从右侧选择班级，再从左侧选择用来修改的教师！"), kTitle);
        return;
    }
    // The grade may have been switched or the class box emptied since the
    // caption was set: it acts on the class chosen now, or on none.
    if (!sel_.hasClass()) {
        ui::warning(kChooseClassFirst, kTitle);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要修改吗？"), kTitle)) return;
    const int nj = sel_.gradeNo(), bj = sel_.classNo();
    // These values are fixed before the loop, so every retry works on the same subject and
    // teachers.
    const QString xk = newXk_, oldXm = oldXm_, newXm = newXm_;
    const bool done = db::guard(QStringLiteral("修改任课教师"), [&] {
        // Asked on what is read; written when it still holds under the
        // change's locks, else asked again.
        adjust::Replaced result = adjust::Replaced::Changed;
        // Changed means what was read for the questions no longer held when the change was
        // written. In that case the overlap is read again and the questions are asked again.
        while (result == adjust::Replaced::Changed) {
            adjust::Lessons lessons = adjust::Lessons::Keep;
            adjust::Overlap o;
            // With no old teacher there are no lessons to hand over, so Keep is passed without
            // asking anything.
            if (!oldXm.isEmpty()) {
                o = adjust::overlap(nj, bj, oldXm, newXm);
                // When the teachers clash, the only choices are deleting the old lessons or giving
                // up. Returning from the lambda here writes nothing.
                if (o.clashes > 0) {
                    if (!ui::askYesNo(adjust::clashQuestion(xk, oldXm, sel_.njmc, bj, o.lessons, newXm), kTitle)) return;
                    lessons = adjust::Lessons::Delete;
                } else {
                    // With no clash, the answer chooses between handing the lessons to the new
                    // teacher and deleting them.
                    lessons = ui::askYesNo(adjust::handOverQuestion(oldXm, newXm), kTitle) ? adjust::Lessons::HandOver
                                                                                              : adjust::Lessons::Delete;
                }
            }
            result = adjust::replace(nj, bj, xk, oldXm, newXm, lessons, o);
        }
        // NoSubject leaves the data as it was. The user is told, and classChosen repaints from the
        // database.
        if (result == adjust::Replaced::NoSubject) {
            ui::warning(adjust::unchangedText(sel_.njmc, bj, xk), kTitle);
            classChosen();
            return;
        }
        sel_.xm = newXm;
        // The selection follows the new teacher's subject, so the next
        // placement is written for the subject the teacher now teaches.
        sel_.xk = xk;
        ui::warning(QStringLiteral("操作成功！"), kTitle);
        oldXm_.clear();
        // Listing the class's teachers fires classTeachersListed, which puts both captions back to
        // their defaults, so a second click finds nothing pending.
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
        board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral(")班, ") +
                                     xk + QStringLiteral(", ") + newXm);
        lvw_onejs_sel->clear();
        frm_lvw_onejs_sel->setTitle(QStringLiteral("教师任教班级"));
    });
    if (!done) classChosen();  // show what the database holds after the rollback
}

void FrmPk_jsweitiao::removeTeacher() {
    // A default caption means no teacher has been picked from the class teacher list.
    if (cmd_bjjsout->text() == kRemoveDefault) {
        ui::warning(QStringLiteral("要移除教师，请先从右侧选择班级，再选择要移除的教师！"), kTitle);
        return;
    }
    if (!sel_.hasClass()) {
        ui::warning(kChooseClassFirst, kTitle);
        return;
    }
    // The question repeats the caption, so the user confirms exactly the class, subject and
    // teacher named on the button.
    if (!ui::askYesNo(QStringLiteral("确认 ") + cmd_bjjsout->text() +
                          QStringLiteral(" ？\r\n\r\n（注：移除之后，此教师的在该班的排课也将会删除，请慎用）"),
                      kTitle))
        return;
    const bool done = db::guard(QStringLiteral("移除任课教师"), [&] {
        // A false result means nothing was removed; the user is told and the view is reloaded from
        // the database.
        if (!adjust::removeTeacher(sel_.gradeNo(), sel_.classNo(), sel_.xk, sel_.xm)) {
            ui::warning(adjust::unchangedText(sel_.njmc, sel_.classNo(), sel_.xk), kTitle);
            classChosen();
            return;
        }
        ui::warning(adjust::removedText(sel_.njmc, sel_.classNo(), sel_.xk, sel_.xm), kTitle);
        // Only the teacher is cleared; the subject stays selected, so a new teacher for it can be
        // chosen next.
        sel_.xm.clear();
        // As after a replace, listing the class teachers resets both captions through
        // classTeachersListed.
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        board_.frmgrkb->setTitle(QStringLiteral("个人课程表"));
        board_.clearTeacherClasses();
        board_.clearCounters();
        lvw_onejs_sel->clear();
        frm_lvw_onejs_sel->setTitle(QStringLiteral("教师任教班级"));
        board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral(")班, ") +
                                     sel_.xk + QStringLiteral(", "));
    });
    // The early return inside the lambda does not make done false; that path repaints through its
    // own classChosen call.
    if (!done) classChosen();
}
