/*
 * A dialog for building a school timetable. The user picks a class in the class finder and a
 * teacher from one of three lists; the selection is kept in sel_. In placing mode the board
 * (board_) places or removes a lesson on each click and reports every change back here. In
 * rearrange mode, toggled by F8, a lesson in the class grid is picked up into picked_. verdicts_
 * holds a judgement for every slot, shown as tints, and dropAt moves, swaps or chain-moves the
 * lesson inside a transaction. Every change is recorded in history_ for undo and redo, and every
 * data access runs through db::guard.
 */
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
#include "schoolrules.h"
#include "screens.h"
#include "slotcode.h"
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
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;
using rearrange::Colour;

namespace {


// Shown in the instructions panel, whose scroll area keeps this long text from taking height away
// from the grids.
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
    "10、排课前请先设置好各班课时和禁止排课的位置；\n"
    "11、按“调课”（F8）后，单击或拖动班级课程表中的课来移动或交换，绿色可移动，紫色可交换，橙色会违反规则，红色不能放；\n"
    "12、红框表示违反规则的课；每一步都可以撤销（Ctrl+Z）和重做（Ctrl+Y）。");

// Status line text while rearranging; kPlaceHelp below is shown at construction and whenever
// rearranging is turned off.
const QString kRearrangeHelp = QStringLiteral(
    "单击（或拖动）班级课程表中的课把它拿起，再单击要放的位置：绿色可移动，蓝色可交换，橙色会违反规则，"
    "红色不能放；Esc 放下，L 锁定；方向键和空格键也可以操作。");
const QString kPlaceHelp = QStringLiteral("左击为排课，右击为取消排课。");

// A text-only tool button with NoFocus, so clicking it leaves keyboard focus where it was, for
// example on the class grid, whose keys the event filter reads in rearrange mode.
QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A push button carrying both its caption and its object name.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// Returns the dialog only when the constructor's load() reported success; otherwise the half-built
// dialog is deleted and null is returned, so callers must check the result.
FrmPaike* FrmPaike::create(QWidget* parent) {
    auto* w = new FrmPaike(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

// Builds the widgets, shortcuts and layout, then wires the signals, and only then loads data, so
// that anything the data fills in is already connected.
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
    // The board shows the current class on this button and reads the finder's text through
    // classBoxText each time it needs it, not as a copy.
    board_.currentClass = cmd_bj_dqbj;
    board_.classBoxText = [this] { return frm_bj->com_find_bj->currentText(); };

    frm_sel = new QGroupBox(this);
    frm_sel->setObjectName(QStringLiteral("frm_sel"));

    // The roster panel gets its titles from roster::title for each number it passes.
    frm_lvw_alljs = new RosterPanel(this, [](int n) { return roster::title(n); });

    frm_caozuo = new QGroupBox(QStringLiteral("操作说明："), this);
    frm_caozuo->setObjectName(QStringLiteral("frm_caozuo"));
    lbl_caozuo = new QLabel(kInstructions, frm_caozuo);
    lbl_caozuo->setObjectName(QStringLiteral("lbl_caozuo"));
    lbl_caozuo->setWordWrap(true);
    lbl_caozuo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmd_tiaoke = toolButton(QStringLiteral("cmd_tiaoke"), QStringLiteral("调课"), this);
    cmd_tiaoke->setCheckable(true);
    cmd_tiaoke->setToolTip(QStringLiteral("调课：移动、交换班级课程表中的课 (F8)"));
    cmd_suoding = toolButton(QStringLiteral("cmd_suoding"), QStringLiteral("锁定"), this);
    cmd_suoding->setToolTip(QStringLiteral("锁定或解锁拿起的课 (L)；自动排课清除课表时，锁定的课保留在原位置"));
    cmd_undo = toolButton(QStringLiteral("cmd_undo"), QStringLiteral("撤销"), this);
    cmd_redo = toolButton(QStringLiteral("cmd_redo"), QStringLiteral("重做"), this);
    // The keys act at once (a button's own shortcut clicks it a moment later);
    // a text box keeps Ctrl+Z for its own typing.
    QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
    // The platform's Redo bindings need not include Ctrl+Y, so it is added; the redo tooltip
    // always names Ctrl+Y.
    if (!redo.contains(QKeySequence(QStringLiteral("Ctrl+Y")))) redo << QKeySequence(QStringLiteral("Ctrl+Y"));
    // Each shortcut clicks its button. A disabled button, for example undo with nothing to undo or
    // any button for read-only users, does nothing on click, so the key does nothing either.
    const std::pair<QList<QKeySequence>, QToolButton*> keys[] = {{{QKeySequence(Qt::Key_F8)}, cmd_tiaoke},
                                                                 {QKeySequence::keyBindings(QKeySequence::Undo), cmd_undo},
                                                                 {redo, cmd_redo}};
    for (const auto& [sequences, target] : keys) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(sequences);
        connect(shortcut, &QShortcut::activated, target, &QToolButton::click);
    }
    lbl_mode = new QLabel(QStringLiteral("排课模式"), this);
    lbl_mode->setObjectName(QStringLiteral("lbl_mode"));
    lbl_mode->setStyleSheet(QStringLiteral("font-weight: bold;"));
    sta_pk = new QStatusBar(this);
    sta_pk->setObjectName(QStringLiteral("sta_pk"));
    sta_pk->setSizeGripEnabled(false);
    lbl_chongtu = new QLabel(this);
    lbl_chongtu->setObjectName(QStringLiteral("lbl_chongtu"));
    // Read-only users change nothing: no 调课, no lock, no undo.
    const bool readOnly = app::g().readOnly();
    // The lock button stays disabled even for writers until a lesson is picked up; pickUp enables
    // it and putDown disables it again.
    for (QToolButton* b : {cmd_tiaoke, cmd_suoding, cmd_undo, cmd_redo}) b->setEnabled(!readOnly);
    cmd_suoding->setEnabled(false);
    // Sets the undo and redo captions and enabled states from history_, which is still empty here.
    showHistory();
    status(kPlaceHelp);

    buildLayout();

    // Moving through either list with the keyboard selects a row just as a mouse click does.
    reportlist::onKeyUp(board_.lvw_bjjs, [this] { teacherFromClass(); });
    reportlist::onKeyUp(board_.lvw_onejs, [this] { classFromTeacher(); });

    // The class box is empty after a grade is chosen: no class is shown
    // until one is chosen.
    connect(frm_bj, &ClassFinder::gradeChanged, this, [this] { classChosen(); });
    // A grade change and a class change both run classChosen; after a grade change the class box
    // is empty, so classChosen clears the view.
    connect(frm_bj, &ClassFinder::classChanged, this, [this] { classChosen(); });
    connect(frm_bj, &ClassFinder::findClicked, this, [this] { findClass(); });
    connect(cmd_bj_shang, &QPushButton::clicked, this, [this] { frm_bj->step(-1); });
    connect(cmd_bj_xia, &QPushButton::clicked, this, [this] { frm_bj->step(1); });
    connect(board_.lvw_bjjs, &QTreeWidget::itemClicked, this, [this] { teacherFromClass(); });
    connect(board_.lvw_onejs, &QTreeWidget::itemClicked, this, [this] { classFromTeacher(); });
    connect(frm_lvw_alljs, &RosterPanel::teacherPicked, this, [this] { teacherFromRoster(); });
    // The board reads the selection through this getter at click time, so it always sees the
    // current sel_.
    board_.connectClicks(this, [this]() -> const Selection& { return sel_; }, false);
    board_.sight = true;
    board_.sightPainted = [this] { showBreachCount(); };
    // Every lesson the board places or removes becomes one undo step, named by stepName from the
    // board's verb.
    board_.changed = [this](const QString& verb, const Change& c) { recordStep(stepName(verb, c), c); };
    // Returns true whenever rearranging and false in placing mode. While rearranging, a click on
    // the teacher grid only shows a hint, a right click on the class grid puts the picked lesson
    // down, and a left click goes to pressed.
    board_.intercept = [this](Grid grid, bool left, int jc) {
        if (!rearranging_) return false;
        if (grid == Grid::Teacher) status(QStringLiteral("调课时请在“班级课程表”中拿起和放下课。"));
        else if (!left) putDown();
        else pressed(jc);
        return true;
    };
    // Completes a drag. dragFrom_ is set only when pressed picked a lesson up. A release on the
    // same slot is a click, and the lesson stays picked up for a second click. A release with jc
    // 0, outside the grid, puts it down. For example, a press on one slot and a release on another
    // drops the lesson on the second slot.
    connect(board_.cmdbjkb, &SlotGrid::leftReleased, this, [this](int jc) {
        if (!rearranging_ || !dragFrom_) return;
        const int from = dragFrom_;
        dragFrom_ = 0;
        if (!picked_ || jc == from) return;  // a click: the lesson stays picked up
        if (!jc) {
            putDown(QStringLiteral("课放在了课程表以外，已放下。"));
            return;
        }
        board_.cmdbjkb->setCurrent(jc);
        dropAt(jc);
    });
    // The class grid's key presses go through eventFilter, which turns arrows, Space, Esc and L
    // into rearrange actions.
    board_.cmdbjkb->installEventFilter(this);
    // Ctrl+Z and Ctrl+Y undo and redo the workbench's steps wherever the
    // focus is: the class box (a number) has no typing worth undoing.
    frm_bj->com_find_bj->installEventFilter(this);
    // An editable combo box types through its line edit, which receives the shortcut override
    // events, so the filter watches that line edit too.
    if (frm_bj->com_find_bj->lineEdit()) frm_bj->com_find_bj->lineEdit()->installEventFilter(this);
    // Uses toggled, not clicked, so that F8's click, which toggles the checkable button, also
    // switches the mode.
    connect(cmd_tiaoke, &QToolButton::toggled, this, [this](bool on) { setRearranging(on); });
    connect(cmd_suoding, &QToolButton::clicked, this, [this] { toggleLock(); });
    connect(cmd_undo, &QToolButton::clicked, this, [this] { undoStep(true); });
    connect(cmd_redo, &QToolButton::clicked, this, [this] { undoStep(false); });
    // Esc puts a picked lesson down wherever the focus is.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Does nothing when no lesson is picked up.
    connect(esc, &QShortcut::activated, this, [this] {
        if (picked_) putDown();
    });

    // loaded_ stays as initialised unless load() runs and returns; create reads it.
    db::guard(QStringLiteral("打开排课窗口"), [this] { loaded_ = load(); });
}

// Stretch factors: grids 3 to lists 2 in height; across the lists, class teachers, teacher's
// classes, roster and help take 3, 4, 3 and 3.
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
    // The instructions use a font one point smaller than the label's own.
    QFont small = lbl_caozuo->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    lbl_caozuo->setFont(small);

    for (QWidget* list : {static_cast<QWidget*>(board_.lvw_bjjs), static_cast<QWidget*>(board_.lvw_onejs),
                          static_cast<QWidget*>(frm_lvw_alljs->lvw_alljs)})
        list->setMinimumHeight(110);
    // Room for every column of the teacher's classes up to 学科.
    board_.lvw_onejs->setMinimumWidth(330);
    auto* lists = new QHBoxLayout;
    lists->addWidget(board_.frm_lvw_bjjs, 3);
    lists->addWidget(board_.frm_lvw_onejs, 4);
    lists->addWidget(frm_lvw_alljs, 3);
    lists->addWidget(frm_caozuo, 3);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    for (QToolButton* b : {cmd_tiaoke, cmd_suoding}) tools->addWidget(b);
    tools->addSpacing(12);
    for (QToolButton* b : {cmd_undo, cmd_redo}) tools->addWidget(b);
    tools->addSpacing(8);
    tools->addWidget(lbl_mode);
    tools->addStretch(1);
    tools->addWidget(lbl_chongtu);
    cmd_tiaoke->setMinimumWidth(64);
    cmd_suoding->setMinimumWidth(56);

    auto* all = new QVBoxLayout(this);
    all->setSpacing(4);
    all->addLayout(top);
    all->addLayout(tools);
    // The status line has a line of its own: a reason is never cut short by
    // the tool buttons' step names.
    all->addWidget(sta_pk);
    all->addLayout(grids, 3);
    all->addLayout(lists, 2);
}

// Returns false without grades, which makes create discard the dialog. The grids get the period
// count before the finder is filled with grades.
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
    // A picked lesson belongs to the class whose grid is about to be repainted, so it is put down
    // first. When checkRange fails, nothing is changed, not even the side captions.
    if (picked_) putDown();
    db::guard(QStringLiteral("选择班级"), [this] {
        if (!frm_bj->checkRange()) return;
        const QString text = frm_bj->classText();
        const bool number = Selection::isNumber(text);
        sel_.nj = frm_bj->gradeNo();
        sel_.njmc = frm_bj->gradeName();
        sel_.bj = text;
        if (!number) {
            // No class chosen (the box emptied): nothing on the grids can be
            // clicked, so nothing of the former class shows there.
            clearClassView(QStringLiteral("个人课程表"));
            board_.txt_sel_show->setText(QStringLiteral("当前选中："));
            board_.paintSight(sel_);
            showBreachCount();
        }
        // chooseTeacher decides who to show in the new class. Kept keeps the subject and takes
        // this class's teacher of it. Switched changes the subject and warns only when a subject
        // had been chosen before. FirstHasNoTeacher clears the teacher. NoTeachers clears the view
        // and warns.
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
                clearClassView(QStringLiteral(" 无教师任课表"));
                // The line names the subject and teacher before xm is cleared on the next line.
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
                // The teacher's class list is rebuilt only for a different teacher than the one
                // last listed, or when there is none, which empties it.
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
                board_.paintSight(sel_);
            }
        }
        // Runs on every path past checkRange, including the empty class box, which resets the
        // captions.
        updateSideCaptions();
    });
}

// Empties counters, lists and grids and resets the frame titles. The personal grid's title comes
// from the caller: a plain caption, or one saying the class has no teachers.
void FrmPaike::clearClassView(const QString& teacherTitle) {
    board_.clearCounters();
    board_.clearTeacherClasses();
    board_.clearGrids();
    board_.lvw_bjjs->clear();
    board_.frmgrkb->setTitle(teacherTitle);
    board_.frm_lvw_bjjs->setTitle(QStringLiteral("班级教师列表"));
    board_.frmbjkb->setTitle(QStringLiteral("班级课程表"));
}

void FrmPaike::updateSideCaptions() {
    // Without a class, both side buttons carry their plain captions.
    if (sel_.bj.isEmpty()) {
        cmd_bj_shang->setText(QStringLiteral("【上 一 个 班】"));
        cmd_bj_xia->setText(QStringLiteral("【下 一 个 班】"));
        return;
    }
    // Each caption names the class it leads to. For example, with bj 3 and maxClass 8 they name
    // classes 2 and 4. With bj 7, the test 8 < 8 fails, so the lower button already reads as going
    // to the last class, 8. With bj 1, the upper button says this is the first class.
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

// board_.findClass fills sel_ from the finder; the sight is repainted only when it reports
// success.
void FrmPaike::findClass() {
    if (picked_) putDown();
    db::guard(QStringLiteral("查找班级"), [this] {
        if (board_.findClass(sel_, *frm_bj)) board_.paintSight(sel_);
    });
}

// ---- the three lists ----

QString FrmPaike::selectionText() const {
    // Selection line used after choosing from a list and after the picked lesson's teacher is
    // adopted.
    return QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral("）班 ，") + sel_.xk +
           QStringLiteral("，") + sel_.xm;
}

// Reads the row under the list's cursor. A drop in progress is put down first because the whole
// selection changes.
void FrmPaike::teacherFromClass() {
    QTreeWidgetItem* item = board_.lvw_bjjs->currentItem();
    if (!item) return;
    if (picked_) putDown();
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString oldXk = sel_.xk;
        // The row fills the whole selection. Column 2 holds the subject and column 3 the teacher,
        // the same columns choosePickedTeacher matches on.
        sel_ = {item->text(1), item->text(4), item->text(5), item->text(3), item->text(2)};
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        // The roster is switched to the subject only when the subject changed. The roster's search
        // box is cleared on every pick.
        if (sel_.xk != oldXk) frm_lvw_alljs->showSubject(sel_.xk);
        frm_lvw_alljs->txt_findjs->clear();
        board_.frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表") : board_.teacherTitle(sel_));
        // Keeps the class finder showing the class the row belongs to.
        frm_bj->show(sel_.gradeNo(), sel_.classNo());
        board_.txt_sel_show->setText(selectionText());
        board_.paintSight(sel_);
    });
}

// Chooses one of the teacher's classes and keeps the teacher (xm). The subject comes from the row,
// column 6, since a teacher may teach different subjects in different classes.
void FrmPaike::classFromTeacher() {
    QTreeWidgetItem* item = board_.lvw_onejs->currentItem();
    if (!item) return;
    if (picked_) putDown();
    db::guard(QStringLiteral("选择班级"), [&] {
        // A row may name a class above the grade's current class count; nothing is changed then.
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
        board_.paintSight(sel_);
    });
}

// Jumps to the class of the first assignment found for the teacher and subject picked in the
// roster; with none, it only warns.
void FrmPaike::teacherFromRoster() {
    QTreeWidgetItem* item = frm_lvw_alljs->lvw_alljs->currentItem();
    if (!item) return;
    if (picked_) putDown();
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
        board_.paintSight(sel_);
    });
}

// An unknown grade counts as having 0 classes, so every class number fails. For example, with bjn
// 6, bj 7 fails and bj 1 to 6 pass. On failure the user is warned and false is returned.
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
    // The base handler runs first; a double click on the bare background steps to the next class.
    QDialog::mouseDoubleClickEvent(e);
    // Double clicks that a slot, label or frame did not take arrive here too;
    // only the left button on the window's own background moves on.
    if (e->button() != Qt::LeftButton || childAt(e->position().toPoint())) return;
    frm_bj->step(1);
}


// Ctrl+Z, Ctrl+Y and Redo in the class box would otherwise be accepted by the line edit for its
// own typing. Ignoring the override and stopping it here lets the window's undo and redo shortcuts
// fire instead.
bool FrmPaike::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        (watched == frm_bj->com_find_bj || watched == frm_bj->com_find_bj->lineEdit())) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
            QKeySequence(k->keyCombination()) == QKeySequence(QStringLiteral("Ctrl+Y"))) {
            k->ignore();  // not the box's: the workbench's shortcut takes it
            return true;
        }
    }
    // Everything past this line applies only to key presses on the class grid while rearranging.
    if (watched != board_.cmdbjkb || event->type() != QEvent::KeyPress || !rearranging_)
        return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    // A key with any modifier other than the keypad one is passed on, so Ctrl+Left and similar
    // keys keep their usual meaning, while keypad arrows still move the cursor.
    if (k->modifiers() & ~Qt::KeypadModifier) return QDialog::eventFilter(watched, event);
    switch (k->key()) {
    case Qt::Key_Left: moveCursor(-1, 0); return true;
    case Qt::Key_Right: moveCursor(1, 0); return true;
    case Qt::Key_Up: moveCursor(0, -1); return true;
    case Qt::Key_Down: moveCursor(0, 1); return true;
    // Space acts as a click on the cursor's slot, placing a cursor first if there is none.
    // dragFrom_ is cleared so that a later mouse release is not taken as the end of a drag.
    case Qt::Key_Space:
        if (!board_.cmdbjkb->current()) moveCursor(0, 0);
        pressed(board_.cmdbjkb->current());
        dragFrom_ = 0;
        return true;
    case Qt::Key_Escape:
        if (picked_) putDown();
        return true;
    case Qt::Key_L: toggleLock(); return true;
    default: return QDialog::eventFilter(watched, event);
    }
}

// ---- 调课 ----

void FrmPaike::status(const QString& text) {
    // The tooltip repeats the message in full, in case the status bar cuts it short.
    sta_pk->showMessage(text);
    sta_pk->setToolTip(text);
}

void FrmPaike::showBreachCount() {
    // Without a class the conflict label is empty.
    if (!sel_.hasClass()) {
        lbl_chongtu->clear();
        return;
    }
    // Counts come from the board's last sight painting. For example, 2 class conflicts with a
    // teacher at 0 shows both counts in red; red appears whenever either count is nonzero.
    const int c = board_.classBreaches(), t = board_.teacherBreaches();
    QString text = c ? QStringLiteral("本班冲突 %1 处").arg(c) : QStringLiteral("本班没有冲突");
    if (!sel_.xm.isEmpty())
        text += t ? QStringLiteral("，【%1】冲突 %2 处").arg(sel_.xm).arg(t) : QStringLiteral("，【%1】没有冲突").arg(sel_.xm);
    lbl_chongtu->setText(text);
    lbl_chongtu->setStyleSheet(c || t ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
}

void FrmPaike::setRearranging(bool on) {
    // Read-only users are always kept in placing mode. Any picked lesson is put down before the
    // mode changes.
    if (app::g().readOnly()) on = false;
    if (picked_) putDown();
    rearranging_ = on;
    {
        // Setting the state back, for example when read-only forces it off, would emit toggled
        // again and re-enter this method; the blocker stops that.
        const QSignalBlocker quiet(cmd_tiaoke);
        cmd_tiaoke->setChecked(on);
    }
    cmd_tiaoke->setText(on ? QStringLiteral("排课") : QStringLiteral("调课"));
    cmd_tiaoke->setToolTip(on ? QStringLiteral("回到排课：左击排课，右击取消排课 (F8)")
                              : QStringLiteral("调课：移动、交换班级课程表中的课 (F8)"));
    lbl_mode->setText(on ? QStringLiteral("调课模式") : QStringLiteral("排课模式"));
    lbl_mode->setStyleSheet(on ? QStringLiteral("font-weight: bold; color: rgb(190, 90, 0);")
                               : QStringLiteral("font-weight: bold;"));
    // The grid takes keyboard focus only while rearranging. Turning the mode on puts a cursor on
    // the grid; turning it off removes it.
    board_.cmdbjkb->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (on) {
        board_.cmdbjkb->setFocus();
        if (!board_.cmdbjkb->current()) moveCursor(0, 0);
        status(kRearrangeHelp);
    } else {
        board_.cmdbjkb->setCurrent(0);
        status(kPlaceHelp);
    }
}

// The move starts from the cursor, else from the picked lesson, else from day 1 period 1. The day
// is clamped to 1 to 5 and the period to the grid's period count. For example, Right at day 5
// stays at day 5. While a lesson is picked, the status line shows the verdict for the new slot.
void FrmPaike::moveCursor(int days, int periods) {
    SlotGrid* g = board_.cmdbjkb;
    int jc = g->current() ? g->current() : (picked_ ? picked_->jc() : slot::code(1, 1));
    const int day = std::clamp(slot::day(jc) + days, 1, 5);
    const int period = std::clamp(slot::period(jc) + periods, 1, g->periods());
    jc = slot::code(day, period);
    g->setCurrent(jc);
    if (picked_) {
        const rearrange::Verdict& v = verdicts_[size_t(slotIndex(jc))];
        status(slot::name(jc) + QStringLiteral("：") + (jc == picked_->jc() ? QStringLiteral("拿起的课") : v.tip));
    }
}

// Invalid slot codes are ignored. Without a picked lesson the press picks one up and remembers the
// slot as a drag start. On the picked slot it puts the lesson down; on any other slot it drops the
// lesson there.
void FrmPaike::pressed(int jc) {
    if (!slot::valid(jc)) return;
    board_.cmdbjkb->setFocus();
    board_.cmdbjkb->setCurrent(jc);
    if (!picked_) {
        pickUp(jc);
        if (picked_) dragFrom_ = jc;
    } else if (jc == picked_->jc()) {
        putDown();
    } else {
        dropAt(jc);
    }
}

// rearrange::pick yields nothing for an empty slot or a school-wide fixed lesson; the status line
// tells these apart by whether the slot has a caption.
void FrmPaike::pickUp(int jc) {
    if (!sel_.hasClass()) return;
    db::guard(QStringLiteral("拿起课"), [&] {
        std::optional<rearrange::Picked> p = rearrange::pick(sel_.gradeNo(), sel_.classNo(), jc, sel_.xm);
        if (!p) {
            status(board_.cmdbjkb->caption(jc).isEmpty() ? QStringLiteral("%1没有课。").arg(slot::name(jc))
                                                           : QStringLiteral("%1是全校固定课，不能移动。").arg(slot::name(jc)));
            return;
        }
        picked_ = std::move(p);
        // When the lesson belongs to another teacher or subject than the selection, with names
        // compared through rules::nameKey, the selection switches to that teacher so the personal
        // grid shows where they are busy.
        if (rules::nameKey(picked_->row().xm) != rules::nameKey(sel_.xm) || picked_->row().xk != sel_.xk)
            choosePickedTeacher();
        // Every slot is judged once at pick-up. The results in verdicts_ serve the tints, the
        // cursor's status and the tips until the lesson is put down.
        rearrange::Judge judge(*picked_);
        verdicts_ = judge.all();
        showTint();
        cmd_suoding->setEnabled(!app::g().readOnly());
        cmd_suoding->setText(picked_->locked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
        const Row& r = picked_->row();
        status(QStringLiteral("已拿起 %1（%2） %3%4：绿色可移动，紫色可交换，橙色会违反规则，红色不能放；Esc 放下。")
                   .arg(lessonText(r), r.xm, slot::name(r.jc), picked_->locked ? QStringLiteral("（已锁定）") : QString()));
    });
}

// Makes the picked lesson's teacher and subject the selection and repaints the teacher's side. The
// matching row in the class teacher list is made current, the last match winning; setCurrentItem
// emits no itemClicked, so teacherFromClass does not run.
void FrmPaike::choosePickedTeacher() {
    const Row& r = picked_->row();
    sel_.xm = r.xm;
    sel_.xk = r.xk;
    board_.paintTeacherGrid(sel_);
    board_.listTeacherClasses(sel_);
    board_.updateCounters(sel_, false);
    board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
    board_.txt_sel_show->setText(selectionText());
    QTreeWidget* list = board_.lvw_bjjs;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(2) == r.xk && list->topLevelItem(i)->text(3) == r.xm)
            list->setCurrentItem(list->topLevelItem(i));
    board_.paintSight(sel_);
}

// The picked slot gets its own colour and a tip naming the lesson and whether it is locked. Every
// other slot gets its verdict's colour and tip, falling back to the class tip when the verdict has
// none.
void FrmPaike::showTint() {
    if (!picked_) return;
    const Row& r = picked_->row();
    for (int jc : slot::all()) {
        const rearrange::Verdict& v = verdicts_[size_t(slotIndex(jc))];
        if (jc == picked_->jc()) {
            board_.cmdbjkb->setBackground(jc, pickedColour());
            board_.cmdbjkb->setTip(jc, QStringLiteral("拿起的课：%1（%2）%3").arg(lessonText(r), r.xm,
                                                                          picked_->locked ? QStringLiteral("，已锁定") : QString()));
            continue;
        }
        board_.cmdbjkb->setBackground(jc, tintColour(v));
        board_.cmdbjkb->setTip(jc, v.tip.isEmpty() ? board_.classTip(jc) : v.tip);
    }
}

// dragFrom_ is cleared even with nothing picked, so a stray mouse release does nothing.
// Backgrounds go back to white and tips to the class tips.
void FrmPaike::putDown(const QString& message) {
    dragFrom_ = 0;
    if (!picked_) return;
    picked_.reset();
    verdicts_ = {};
    for (int jc : slot::all()) {
        board_.cmdbjkb->setBackground(jc, Qt::white);
        board_.cmdbjkb->setTip(jc, board_.classTip(jc));
    }
    cmd_suoding->setEnabled(false);
    cmd_suoding->setText(QStringLiteral("锁定"));
    status(message.isEmpty() ? QStringLiteral("课已放下。") : message);
}

// Works only while rearranging and for writers. The lock is written first and then copied into
// picked_, and sight and tints are repainted because the lock shows in tips and in askDrop's
// questions.
void FrmPaike::toggleLock() {
    if (!rearranging_ || app::g().readOnly()) return;
    if (!picked_) {
        status(QStringLiteral("请先拿起要锁定或解锁的课。"));
        return;
    }
    db::guard(QStringLiteral("锁定课"), [&] {
        const bool on = !picked_->locked;
        rearrange::setLocked(*picked_, on);
        picked_->locked = on;
        board_.paintSight(sel_);
        showTint();
        cmd_suoding->setText(on ? QStringLiteral("解锁") : QStringLiteral("锁定"));
        const Row& r = picked_->row();
        status((on ? QStringLiteral("已锁定 %1（%2） %3：自动排课清除课表时它保留在原位置，移动它时会先询问。")
                   : QStringLiteral("已解锁 %1（%2） %3。"))
                   .arg(lessonText(r), r.xm, slot::name(r.jc)));
    });
}

// Starts from the direct moves and the move or swap verb. A rule-breaking drop lists its reasons,
// with the lock first when locked. If a chain exists, Yes takes the chain, No keeps the direct
// drop, and Cancel returns false. Without a chain it asks yes or no. Any other drop asks only when
// the lesson is locked. For example, a chain of 3 moves is listed as steps 1 to 3.
bool FrmPaike::askDrop(const rearrange::DropPlan& plan, int jc, QList<rearrange::Move>* moves, QString* verb) {
    const rearrange::Picked& p = *picked_;
    const Row& r = p.row();
    const rearrange::Verdict& v = plan.v;
    const QString what = QStringLiteral("%1（%2）").arg(lessonText(r), r.xm);
    const QString action =
        v.partner.isEmpty()
            ? QStringLiteral("把 %1 从 %2 移到 %3").arg(what, slot::name(r.jc), slot::name(jc))
            : QStringLiteral("把 %1 %2 与 %3（%4） %5 交换")
                  .arg(what, slot::name(r.jc), v.partner[0].xk, v.partner[0].xm, slot::name(jc));
    const QString how = v.partner.isEmpty() ? QStringLiteral("移动") : QStringLiteral("交换");
    *moves = plan.direct;
    *verb = v.partner.isEmpty() ? kMove : kSwap;
    if (v.colour == Colour::Breaks) {
        QStringList reasons = v.reasons;
        if (p.locked) reasons.prepend(QStringLiteral("这节课已锁定"));
        const QString head = action + QStringLiteral("会违反规则：\r\n\r\n· ") + reasons.join(QStringLiteral("\r\n· "));
        if (!plan.chain.isEmpty()) {
            QStringList steps;
            for (int i = 0; i < plan.chain.size(); ++i)
                steps << QStringLiteral("  %1. %2").arg(i + 1).arg(rearrange::moveText(plan.chain[i]));
            const ui::Answer a = ui::show(
                head + QStringLiteral("\r\n\r\n连环调课可以不违反规则地移过去，共移动 %1 节课：\r\n").arg(plan.chain.size()) +
                    steps.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n\r\n按“是”连环调课，按“否”仍然直接%1，按“取消”不调课。").arg(how),
                QStringLiteral("调课 - 连环调课"), ui::Icon::Information, ui::Buttons::YesNoCancel);
            if (a == ui::Answer::Yes) {
                *moves = plan.chain;
                *verb = kChain;
                return true;
            }
            return a == ui::Answer::No;
        }
        return ui::askYesNo(head + (v.chainable ? QStringLiteral("\r\n\r\n（找不到不违反规则的连环调课。）") : QString()) +
                                QStringLiteral("\r\n\r\n确定要%1吗？").arg(how),
                            QStringLiteral("调课"));
    }
    return !p.locked || ui::askYesNo(QStringLiteral("%1 %2 已锁定。\r\n\r\n确定要%3吗？").arg(what, slot::name(r.jc), action),
                                     QStringLiteral("调课 - 锁定的课"));
}

// The picked lesson is copied, and the drop is judged against this copy throughout.
void FrmPaike::dropAt(int jc) {
    if (!picked_ || !slot::valid(jc)) return;
    const rearrange::Picked p = *picked_;
    bool changedMeanwhile = false;
    QString name, why;
    QList<int> where;
    db::guard(QStringLiteral("调课"), [&] {
        // The drop is judged and asked about on what is read, with no lock
        // held, so that a question left open keeps no other clerk waiting.
        // Under the drop's locks it is judged again: when that differs from
        // what the clerk was asked, the clerk is asked again.
        for (;;) {
            // What was judged at the pick-up must still hold.
            if (!rearrange::unchanged(p)) {
                changedMeanwhile = true;
                return;
            }
            // None does nothing silently. Refused only explains on the status line, and the lesson
            // stays picked up so another slot can be tried.
            const rearrange::DropPlan plan = rearrange::planDrop(p, jc);
            if (plan.v.colour == Colour::None) return;
            if (plan.v.colour == Colour::Refused) {
                status(slot::name(jc) + QStringLiteral(" ") + plan.v.tip);
                return;
            }
            QList<rearrange::Move> moves;
            QString verb;
            if (!askDrop(plan, jc, &moves, &verb)) {
                status(QStringLiteral("没有调课。"));
                return;
            }
            db::Transaction t;
            // When the drop's rows cannot be locked, the loop starts over: the drop is planned and
            // asked about again.
            if (!rearrange::lockDrop(p, jc, moves)) continue;
            if (!rearrange::unchanged(p)) {
                changedMeanwhile = true;
                return;
            }
            // On the server the plan is made again under the locks; if it differs from what the
            // user agreed to, the loop asks again.
            if (db::onServer() && !(rearrange::planDrop(p, jc) == plan)) continue;
            Change c;
            // A failed apply may fill why, which the warning below then shows in place of the
            // general text.
            if (!rearrange::apply(moves, &c, &why)) {
                changedMeanwhile = true;
                return;
            }
            t.commit();
            name = stepName(verb, c);
            recordStep(name, c);
            // Collects each slot a moved lesson left or reached, once each, so only those are
            // refreshed.
            for (const Change::Moved& m : c.moved)
                for (int s : {m.row.jc, m.to})
                    if (!where.contains(s)) where << s;
            return;
        }
    });
    // The schedule changed under the pick-up, so the lesson is put down, everything is read again
    // and the user must pick up once more.
    if (changedMeanwhile) {
        putDown(QStringLiteral("课表已被改动，本次调课没有进行。"));
        db::guard(QStringLiteral("刷新课表"), [this] { repaintAll(); });
        // On the server it is another clerk's change; on the file another program's.
        const QString who = db::onServer() ? QStringLiteral("其他用户") : QStringLiteral("其他程序");
        ui::warning(why.isEmpty() ? QStringLiteral("课表已被%1改动，本次调课没有进行。\r\n\r\n课表已重新读取，请重新拿起要调的课。").arg(who)
                                  : why + QStringLiteral("\r\n\r\n课表已重新读取，请重新拿起要调的课。"),
                    QStringLiteral("提示"));
        return;
    }
    // An empty name means nothing was applied (no verdict, refused or declined), and the lesson
    // stays picked up.
    if (name.isEmpty()) return;
    putDown(QStringLiteral("已") + name + QStringLiteral("。"));
    db::guard(QStringLiteral("刷新课表"), [&] { board_.afterChanges(sel_, where, false); });
}

// ---- history ----

void FrmPaike::recordStep(const QString& name, const Change& c) {
    // The buttons are refreshed even if recording failed.
    db::guard(QStringLiteral("记录操作"), [&] { history_.record(name, c); });
    showHistory();
}

// Undo and redo are enabled only for writers with a step available. Captions name the step, elided
// at 400 pixels, and the shortcut is appended to the tooltip after name() has set it.
void FrmPaike::showHistory() {
    const bool writes = !app::g().readOnly();
    cmd_undo->setEnabled(writes && history_.canUndo());
    cmd_redo->setEnabled(writes && history_.canRedo());
    // A long step name is shortened on the button; the tooltip has it whole.
    const auto name = [](QToolButton* b, const QString& text) {
        b->setText(b->fontMetrics().elidedText(text, Qt::ElideRight, 400));
        b->setToolTip(text);
    };
    name(cmd_undo, history_.canUndo() ? QStringLiteral("撤销：") + history_.undoName() : QStringLiteral("撤销"));
    name(cmd_redo, history_.canRedo() ? QStringLiteral("重做：") + history_.redoName() : QStringLiteral("重做"));
    cmd_undo->setToolTip(cmd_undo->toolTip() + QStringLiteral(" (Ctrl+Z)"));
    cmd_redo->setToolTip(cmd_redo->toolTip() + QStringLiteral(" (Ctrl+Y)"));
}

void FrmPaike::undoStep(bool back) {
    // Does nothing for read-only users or with no step in that direction; a picked lesson is put
    // down because its slot may change.
    if (app::g().readOnly() || !(back ? history_.canUndo() : history_.canRedo())) return;
    if (picked_) putDown();
    const QString name = back ? history_.undoName() : history_.redoName();
    QString why;
    Change done;
    bool ok = false;
    // If the guard reports failure, the method stops without refreshing the buttons.
    if (!db::guard(back ? QStringLiteral("撤销") : QStringLiteral("重做"),
                   [&] { ok = back ? history_.undo(&why, &done) : history_.redo(&why, &done); }))
        return;
    showHistory();
    // A failed step shows its reason and rereads everything, because the schedule is no longer
    // what history_ expected.
    if (!ok) {
        status(why);
        ui::warning(why, QStringLiteral("提示"));
        db::guard(QStringLiteral("刷新课表"), [this] { repaintAll(); });
        return;
    }
    QList<int> where;
    auto add = [&](int jc) {
        if (!where.contains(jc)) where << jc;
    };
    // Each slot touched by an added, removed or moved lesson is gathered once.
    for (const Row& r : done.added) add(r.jc);
    for (const Row& r : done.removed) add(r.jc);
    for (const Change::Moved& m : done.moved) {
        add(m.row.jc);
        add(m.to);
    }
    status((back ? QStringLiteral("已撤销：") : QStringLiteral("已重做：")) + name);
    // A complete selection gets a refresh of just those slots; anything else is repainted in full.
    if (sel_.complete()) db::guard(QStringLiteral("刷新课表"), [&] { board_.afterChanges(sel_, where, false); });
    else db::guard(QStringLiteral("刷新课表"), [this] { repaintAll(); });
}

void FrmPaike::repaintAll() {
    // Without a class there is nothing to paint; the teacher's list and counters need a teacher.
    if (!sel_.hasClass()) return;
    board_.listClassTeachers(sel_);
    board_.paintClassGrid(sel_);
    board_.paintTeacherGrid(sel_);
    if (!sel_.xm.isEmpty()) {
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_, false);
    }
    board_.paintSight(sel_);
}

// Jumps to a class, optionally a teacher or subject, and a slot. It stops unless the class exists
// and the selection is that class after the finder is shown.
void FrmPaike::showAt(int nj, int bj, const QString& xm, const QString& xk, int jc) {
    bool exists = false;
    db::guard(QStringLiteral("选择班级"), [&] { exists = classExists(QString::number(nj), bj); });
    if (!exists) return;
    frm_bj->show(nj, bj);
    if (sel_.classNo() != bj || sel_.gradeNo() != nj) return;
    QTreeWidget* list = board_.lvw_bjjs;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // The teacher (of the subject, when given); only the subject when no
        // teacher is named (a quota).
        const bool teacher = xm.isEmpty() ? !xk.isEmpty() : rules::nameKey(item->text(3)) == rules::nameKey(xm);
        if (teacher && (xk.isEmpty() || item->text(2) == xk)) {
            list->setCurrentItem(item);
            teacherFromClass();
            break;
        }
    }
    // The status line names the slot and adds the class tip from its second line on, with line
    // breaks turned into separators.
    if (slot::valid(jc)) {
        board_.cmdbjkb->setCurrent(jc);
        status(QStringLiteral("%1（%2）班 %3").arg(sel_.njmc, sel_.bj, slot::name(jc)) +
               (board_.classTip(jc).isEmpty() ? QString() : QStringLiteral("：") + board_.classTip(jc).section(u'\n', 1).replace(u'\n', QStringLiteral("；"))));
    }
}
