/*
 * Dialog for arranging one walking grade's teaching groups: choose a grade, form groups, move
 * students between groups, merge, split or pin groups, set teachers and rooms, save, and export
 * rosters. groups_ is the working copy and dirty_ marks changes not yet saved; notes_ fills the
 * report pane. Edits go through edited(), which reruns audit and calls showGroups; that rebuilds
 * the tree and then refreshes the right pane through groupChosen. Each tree row stores its index
 * in groups_ (−1 for a block row), so any change to groups_ must be followed by showGroups before
 * those indexes are used again.
 */
#include "frmzb_bianpai.h"

#include "db.h"
#include "edits.h"
#include "grade.h"
#include "inputs.h"
#include "notice.h"
#include "prompt.h"
#include "screens.h"
#include "store.h"
#include "zbwidgets.h"
#include "zbexports.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace zouban;

namespace {

// The box stays at least ten characters wide whatever its items are.
QComboBox* box(const QString& name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(10);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// classNo is not compared, so groups of one course kept within different classes still count as
// alternatives in the same block.
bool sameCourseAndBlock(const Group& a, const Group& b) {
    return a.course.subject == b.course.subject && a.course.level == b.course.level && a.course.kind == b.course.kind &&
           a.block == b.block;
}

}  // namespace

FrmZb_bianpai::FrmZb_bianpai(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZb_bianpai"));
    setWindowTitle(QStringLiteral("教学班编排"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    com_nj = box(QStringLiteral("com_nj"), this);
    inputs::noTyping(com_nj);
    cmd_form = zbui::button(QStringLiteral("cmd_form"), QStringLiteral("编排教学班"), this);
    cmd_assign = zbui::button(QStringLiteral("cmd_assign"), QStringLiteral("建议教师和教室"), this);
    cmd_save = zbui::button(QStringLiteral("cmd_save"), QStringLiteral("保 存"), this);
    cmd_roster = zbui::button(QStringLiteral("cmd_roster"), QStringLiteral("名单导出Excel"), this);
    cmd_rosterpdf = zbui::button(QStringLiteral("cmd_rosterpdf"), QStringLiteral("名单导出PDF"), this);
    cmd_close = zbui::button(QStringLiteral("cmd_close"), QStringLiteral("关闭本窗口"), this);

    frm_lvw_jxb = zbui::frame(QStringLiteral("frm_lvw_jxb"), QStringLiteral("走班时段与教学班"), nullptr, this);
    lvw_jxb = new QTreeWidget(frm_lvw_jxb);
    lvw_jxb->setObjectName(QStringLiteral("lvw_jxb"));
    lvw_jxb->setHeaderLabels({QStringLiteral("时段 / 教学班"), QStringLiteral("人数"), QStringLiteral("教师"),
                              QStringLiteral("教室"), QStringLiteral("固定")});
    lvw_jxb->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvw_jxb->setColumnWidth(1, 50);
    lvw_jxb->setColumnWidth(2, 80);
    lvw_jxb->setColumnWidth(3, 110);
    lvw_jxb->setColumnWidth(4, 50);
    frm_lvw_jxb->layout()->addWidget(lvw_jxb);

    frm_lvw_xs = zbui::frame(QStringLiteral("frm_lvw_xs"), QStringLiteral("教学班学生"), nullptr, this);
    lvw_xs = new QTreeWidget(frm_lvw_xs);
    lvw_xs->setObjectName(QStringLiteral("lvw_xs"));
    lvw_xs->setHeaderLabels({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("行政班")});
    lvw_xs->setRootIsDecorated(false);
    com_to = box(QStringLiteral("com_to"), frm_lvw_xs);
    cmd_move = zbui::button(QStringLiteral("cmd_move"), QStringLiteral("调入"), frm_lvw_xs);
    cmd_merge = zbui::button(QStringLiteral("cmd_merge"), QStringLiteral("整班并入"), frm_lvw_xs);
    cmd_split = zbui::button(QStringLiteral("cmd_split"), QStringLiteral("拆分本班"), frm_lvw_xs);
    com_js = box(QStringLiteral("com_js"), frm_lvw_xs);
    com_cd = box(QStringLiteral("com_cd"), frm_lvw_xs);
    cmd_setjs = zbui::button(QStringLiteral("cmd_setjs"), QStringLiteral("确定"), frm_lvw_xs);
    auto* moves = new QHBoxLayout;
    moves->addWidget(new QLabel(QStringLiteral("同时段同科："), frm_lvw_xs));
    moves->addWidget(com_to, 1);
    moves->addWidget(cmd_move);
    moves->addWidget(cmd_merge);
    moves->addWidget(cmd_split);
    auto* staff = new QHBoxLayout;
    staff->addWidget(new QLabel(QStringLiteral("教师："), frm_lvw_xs));
    staff->addWidget(com_js, 1);
    staff->addWidget(new QLabel(QStringLiteral("教室："), frm_lvw_xs));
    staff->addWidget(com_cd, 1);
    staff->addWidget(cmd_setjs);
    auto* right = static_cast<QVBoxLayout*>(frm_lvw_xs->layout());
    right->addWidget(lvw_xs, 1);
    right->addLayout(moves);
    right->addLayout(staff);

    txt_report = new QPlainTextEdit(this);
    txt_report->setObjectName(QStringLiteral("txt_report"));
    txt_report->setReadOnly(true);
    txt_report->setMaximumHeight(130);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年级："), this));
    top->addWidget(com_nj);
    for (QPushButton* b : {cmd_form, cmd_assign, cmd_save}) top->addWidget(b);
    top->addStretch();
    top->addWidget(cmd_roster);
    top->addWidget(cmd_rosterpdf);
    top->addWidget(cmd_close);
    auto* middle = new QHBoxLayout;
    middle->addWidget(frm_lvw_jxb, 3);
    middle->addWidget(frm_lvw_xs, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle, 1);
    all->addWidget(txt_report);

    // Entry 0 is the prompt, and each walking grade follows it with its grade name.
    db::guard(QStringLiteral("读取走班年级"), [&] {
        com_nj->addItem(QStringLiteral("选择年级"));
        for (int nj : store::walkingGrades())
            com_nj->addItem(grade::item(nj, db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {nj}).toString()));
    });
    // Set before the signal is connected, so it does not call gradeChosen; that call happens once
    // at the end, when every widget exists.
    if (com_nj->count() > 1) com_nj->setCurrentIndex(1);
    connect(com_nj, &QComboBox::currentIndexChanged, this, &FrmZb_bianpai::gradeChosen);
    connect(cmd_form, &QPushButton::clicked, this, &FrmZb_bianpai::formGroups);
    connect(cmd_assign, &QPushButton::clicked, this, &FrmZb_bianpai::suggest);
    connect(cmd_save, &QPushButton::clicked, this, &FrmZb_bianpai::save);
    for (QPushButton* b : {cmd_roster, cmd_rosterpdf})
        connect(b, &QPushButton::clicked, this, [this, b] {
            // The rosters come from the saved groups: the changes first, if the clerk wants them in.
            if (dirty_ && ui::askYesNo(QStringLiteral("名单按已保存的教学班导出，当前的改动要先保存吗？")) && !save()) return;
            db::guard(QStringLiteral("导出教学班名单"), [this, b] {
                if (b == cmd_roster) exports::rosters(nj_);
                else exports::rosterPdf(nj_);
            });
        });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    connect(lvw_jxb, &QTreeWidget::currentItemChanged, this, &FrmZb_bianpai::groupChosen);
    connect(lvw_jxb, &QTreeWidget::itemChanged, this, &FrmZb_bianpai::pinToggled);
    connect(cmd_move, &QPushButton::clicked, this, [this] {
        const int g = currentGroup();
        const QTreeWidgetItem* who = lvw_xs->currentItem();
        if (g < 0 || !who) {
            ui::warning(QStringLiteral("请先在教学班学生中选择要调动的学生！"));
            return;
        }
        const int to = com_to->currentData().toInt();
        // moveStudent reports an empty string on success; edited() warns on anything else and
        // keeps g selected.
        edited(moveStudent(groups_, g, to, who->text(0), settings_), g);
    });
    connect(cmd_merge, &QPushButton::clicked, this, [this] {
        const int g = currentGroup();
        const int into = com_to->currentData().toInt();
        const QString why = mergeGroups(groups_, into, g, settings_);
        // On success the selection follows the target, taking one off its index when it lies after
        // g (g 2 into 5 selects 4), since g is then expected to be gone from groups_.
        edited(why, why.isEmpty() ? (into > g ? into - 1 : into) : g);
    });
    connect(cmd_split, &QPushButton::clicked, this, [this] { edited(splitGroup(groups_, currentGroup(), settings_), currentGroup()); });
    connect(cmd_setjs, &QPushButton::clicked, this, [this] {
        const int g = currentGroup();
        // Seats come from the school's rooms by name; a class room is not among them, so it passes
        // 0, and with duplicate names the last one wins.
        int seats = 0;
        for (const Room& r : rooms_)
            if (r.name == com_cd->currentText()) seats = r.seats;
        edited(setTeacherAndRoom(groups_, g, com_js->currentText(), com_cd->currentText(), seats), g);
    });
    gradeChosen();
    lvw_jxb->setMinimumHeight(420);
    screens::fitToScreen(this, 1200);
}

int FrmZb_bianpai::grade() const { return zbui::gradeOf(com_nj); }

// Runs on every change of grade: unsaved edits are offered for saving, but are dropped either way
// once dirty_ is reset.
void FrmZb_bianpai::gradeChosen() {
    if (dirty_ && ui::askYesNo(QStringLiteral("教学班的改动还没有保存，要保存吗？"))) save();
    dirty_ = false;
    nj_ = grade();
    // Cleared before loading, so the prompt entry or a failed read leaves an empty view.
    groups_.clear();
    students_.clear();
    notes_.clear();
    if (nj_ > 0)
        db::guard(QStringLiteral("读取教学班"), [&] {
            // A grade without a settings row gets the Settings defaults.
            settings_ = store::gradeSettings(nj_).value_or(Settings{});
            students_ = store::students(nj_);
            groups_ = store::groups(nj_);
            teachers_ = store::teachersOf(nj_);
            classRooms_.clear();
            QSqlQuery g = db::exec(QStringLiteral("select njmc, bjn from tbnianji where nj=?"), {nj_});
            // Class rooms are named from the grade name and class number, one for each of the
            // grade's bjn classes.
            if (g.next())
                for (int c = 1; c <= g.value(1).toInt(); ++c)
                    classRooms_.insert(c, QStringLiteral("%1(%2)班").arg(g.value(0).toString()).arg(c));
            rooms_.clear();
            QSqlQuery r = db::exec(QStringLiteral("select mc, rl from tb_set_changdi order by ID"));
            while (r.next()) rooms_.append({r.value(0).toString(), r.value(1).toInt()});
        });
    for (QWidget* w : std::initializer_list<QWidget*>{cmd_form, cmd_assign, cmd_save, cmd_roster, cmd_rosterpdf})
        w->setEnabled(nj_ > 0);
    if (nj_ > 0 && !groups_.isEmpty()) {
        // The saved groups are audited on load, so problems show before any edit.
        notes_ = audit(students_, settings_, groups_);
        if (notes_.isEmpty())
            notes_ << QStringLiteral("已保存的教学班检查无误：每名学生的每门走班课恰在一个教学班，同一时段没有学生、教师或教室冲突。");
    } else if (nj_ > 0) {
        notes_ << QStringLiteral("本年级还没有教学班，请按“编排教学班”。");
    }
    showGroups();
}

void FrmZb_bianpai::formGroups() {
    if (students_.isEmpty()) {
        ui::warning(QStringLiteral("本年级还没有导入学生选科，请先在“学生选科”中导入！"));
        return;
    }
    QList<Group> pinned;
    for (const Group& g : groups_)
        if (g.pinned) pinned << g;
    // The question appears only when some group would be replaced; with no groups, or every group
    // pinned, forming goes ahead.
    if (groups_.size() > pinned.size() &&
        !ui::askYesNo(QStringLiteral("重新编排将替换所有未固定的教学班（固定的 %1 个保留），继续吗？").arg(pinned.size())))
        return;
    Formed f;
    {
        // The busy cursor lasts only for this block, the forming and the suggestions.
        const BusyCursor busy;
        f = form(students_, settings_, pinned);
        notes_ = f.notes;
        // The class of each student is built by a lambda called on the spot, for
        // suggestTeachersAndRooms to use.
        notes_ += suggestTeachersAndRooms(f.groups, teachers_, classRooms_, rooms_, [&] {
            QHash<QString, int> k;
            for (const Student& s : students_) k.insert(s.number, s.classNo);
            return k;
        }());
    }
    for (const Unplaced& u : f.unplaced) notes_ << QStringLiteral("未能分班：学号 %1，%2").arg(u.number, u.reason);
    db::guard(QStringLiteral("读取每周课时"), [&] {
        // The free slots leave out the model's walking subjects; a week problem goes to the top of
        // the report.
        const QString week = weekProblem(f, settings_, store::freeSlots(nj_, subjectsOf(settings_.model)));
        if (!week.isEmpty()) notes_.prepend(week);
    });
    // The new groups replace the working copy only; nothing is written until save().
    groups_ = f.groups;
    dirty_ = true;
    showGroups();
}

void FrmZb_bianpai::suggest() {
    QHash<QString, int> klass;
    for (const Student& s : students_) klass.insert(s.number, s.classNo);
    const QStringList lines = suggestTeachersAndRooms(groups_, teachers_, classRooms_, rooms_, klass);
    // An empty result is reported as every group already having a teacher and a room.
    notes_ = lines.isEmpty() ? QStringList{QStringLiteral("每个教学班都已有教师和教室。")} : lines;
    dirty_ = true;
    showGroups(currentGroup());
}

bool FrmZb_bianpai::save() {
    // The clerk sees the number of problems and the first one; saving despite them is allowed.
    const QStringList problems = audit(students_, settings_, groups_);
    if (!problems.isEmpty() &&
        !ui::askYesNo(QStringLiteral("教学班还有 %1 处问题（如：%2），仍要保存吗？").arg(problems.size()).arg(problems.first())))
        return false;
    // Returns false on a declined save or a database error, which the export and close paths use
    // to stop.
    if (!db::guard(QStringLiteral("保存教学班"), [&] { store::saveGroups(nj_, groups_); })) return false;
    dirty_ = false;
    ui::information(QStringLiteral("已保存 %1 个教学班。").arg(groups_.size()));
    return true;
}

void FrmZb_bianpai::showGroups(int current) {
    // Without the blocker, each setCheckState below would fire itemChanged into pinToggled, and
    // the clear would fire currentItemChanged.
    const QSignalBlocker block(lvw_jxb);
    lvw_jxb->clear();
    QMap<int, QTreeWidgetItem*> blocks;
    QTreeWidgetItem* chosen = nullptr;
    // Within a block in the subjects' order, then by level and number.
    const QStringList subjects = subjectsOf(settings_.model);
    QList<int> order;
    for (int i = 0; i < groups_.size(); ++i) order << i;
    // Kind, block, the subject's place in the model's list (−1, so first, for a subject not in
    // it), level, class, number; the stable sort keeps equal groups in list order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Group& x = groups_[a];
        const Group& y = groups_[b];
        return std::tuple(int(x.course.kind), x.block, subjects.indexOf(x.course.subject), x.course.level, x.course.classNo, x.number) <
               std::tuple(int(y.course.kind), y.block, subjects.indexOf(y.course.subject), y.course.level, y.course.classNo, y.number);
    });
    for (int i : order) {
        const Group& g = groups_[i];
        // 选考 block 2 gets key 2 and 学考 block 1 gets 101, so the map's ordering puts every 选考 block
        // before the 学考 ones as long as blocks stay below 100.
        const int key = int(g.course.kind) * 100 + g.block;
        QTreeWidgetItem*& top = blocks[key];
        if (!top) {
            top = new QTreeWidgetItem(lvw_jxb, {blockName(g.course.kind, g.block)});
            // Block rows carry −1 and are not selectable, so currentGroup never returns a block
            // row as a group.
            top->setData(0, Qt::UserRole, -1);
            top->setFlags(Qt::ItemIsEnabled);
            top->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(top, {g.name(), QString::number(g.members.size()), g.teacher, g.room});
        item->setData(0, Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(4, g.pinned ? Qt::Checked : Qt::Unchecked);
        // The count turns red below the minimum size, matching the groups the report calls small.
        if (g.members.size() < settings_.minSize) item->setForeground(1, QColor(0xc0, 0x39, 0x2b));
        // current is an index into groups_, so the same group stays selected after a redraw.
        if (i == current) chosen = item;
    }
    // Counts are added after all groups are placed, e.g. "走班A（6 个教学班）".
    for (QTreeWidgetItem* top : blocks)
        top->setText(0, top->text(0) + QStringLiteral("（%1 个教学班）").arg(top->childCount()));
    frm_lvw_jxb->setTitle(QStringLiteral("走班时段与教学班（%1 个时段，%2 个教学班）%3")
                              .arg(blocks.size())
                              .arg(groups_.size())
                              .arg(dirty_ ? QStringLiteral("  *未保存") : QString()));
    txt_report->setPlainText(notes_.join(u'\n'));
    if (chosen) lvw_jxb->setCurrentItem(chosen);
    // The blocker suppressed currentItemChanged, so the right pane is refreshed here explicitly.
    groupChosen();
}

int FrmZb_bianpai::currentGroup() const {
    const QTreeWidgetItem* item = lvw_jxb->currentItem();
    // −1 when nothing is selected or the item is a block row.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void FrmZb_bianpai::groupChosen() {
    lvw_xs->clear();
    com_to->clear();
    com_js->clear();
    com_cd->clear();
    const int g = currentGroup();
    for (QWidget* w : std::initializer_list<QWidget*>{cmd_move, cmd_merge, cmd_split, cmd_setjs, com_to, com_js, com_cd})
        w->setEnabled(g >= 0);
    if (g < 0) {
        frm_lvw_xs->setTitle(QStringLiteral("教学班学生"));
        return;
    }
    const Group& group = groups_[g];
    QHash<QString, const Student*> who;
    // Members not found among the students show their number with empty name and class.
    for (const Student& s : students_) who.insert(s.number, &s);
    for (const QString& m : group.members) {
        const Student* s = who.value(m);
        auto* item = new QTreeWidgetItem(lvw_xs, {m, s ? s->name : QString(), s ? QStringLiteral("%1班").arg(s->classNo) : QString()});
        item->setData(0, Qt::UserRole, m);
    }
    // Only other groups of the same course and block are offered, so a move never puts a student
    // in two groups of one block.
    for (int i = 0; i < groups_.size(); ++i)
        if (i != g && sameCourseAndBlock(groups_[i], group))
            com_to->addItem(QStringLiteral("%1（%2 人）").arg(groups_[i].name()).arg(groups_[i].members.size()), i);
    cmd_move->setEnabled(com_to->count() > 0);
    cmd_merge->setEnabled(com_to->count() > 0);
    // The blank first entry lets the clerk clear a teacher or room; a stored name that is not in
    // the list leaves the blank entry selected.
    com_js->addItem(QString());
    com_js->addItems(teachers_.value(group.course.subject));
    com_js->setCurrentText(group.teacher);
    com_cd->addItem(QString());
    for (const QString& r : classRooms_) com_cd->addItem(r);
    for (const Room& r : rooms_) com_cd->addItem(r.name);
    com_cd->setCurrentText(group.room);
    frm_lvw_xs->setTitle(QStringLiteral("%1（%2，%3 人）").arg(group.name(), blockName(group.course.kind, group.block)).arg(group.members.size()));
}

// An empty why means the edit succeeded; otherwise the warning is shown and groups_, dirty_ and
// the view stay as they were.
void FrmZb_bianpai::edited(const QString& why, int current) {
    if (!why.isEmpty()) {
        ui::warning(why);
        return;
    }
    dirty_ = true;
    notes_ = audit(students_, settings_, groups_);
    showGroups(current);
}

void FrmZb_bianpai::pinToggled(QTreeWidgetItem* item, int column) {
    const int g = item->data(0, Qt::UserRole).toInt();
    // Checks on block rows or in other columns are ignored; the tree is not redrawn, since only
    // the flag changes.
    if (column != 4 || g < 0) return;
    groups_[g].pinned = item->checkState(4) == Qt::Checked;
    dirty_ = true;
}

void FrmZb_bianpai::closeEvent(QCloseEvent* e) {
    // The window stays open only when the clerk wanted to save and the save failed or was
    // declined; answering no closes it and drops the edits.
    if (dirty_ && ui::askYesNo(QStringLiteral("教学班的改动还没有保存，要保存吗？")) && !save()) {
        e->ignore();
        return;
    }
    e->accept();
}
