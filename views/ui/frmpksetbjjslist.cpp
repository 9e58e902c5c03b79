/*
 * Shows every class's head teacher and subject teachers as one matrix (board_) beside an
 * AssignPanel that edits one class at a time. Picking a class in the board hands it to the panel.
 * Picking a panel row fills the edit combo with that subject's roster teachers and puts the stored
 * name in it. add, del and save write through db::guard and then call refresh, which relists the
 * panel and rebuilds the board. The subject columns are read once at construction, after 班主任.
 * Read-only users lose both import buttons and the panel's adding frame, delete and save.
 */
#include "frmpksetbjjslist.h"

#include "appcontext.h"
#include "assignments.h"
#include "assignpanel.h"
#include "classteachers.h"
#include "db.h"
#include "exports.h"
#include "gradefilter.h"
#include "matrix.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "viewwidgets.h"
#include "workbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace views;
namespace t = views::teachers;

namespace {

const QString kWord = QStringLiteral("教师");

// "" then the roster's teachers of the subject.
void fillTeachers(QComboBox* box, const QString& xk) {
    // The box's signals are held back while it is cleared and refilled, so nothing connected to it
    // reacts to the in-between states.
    const QSignalBlocker b(box);
    box->clear();
    // The empty first entry lets a subject be added with no teacher. add() then answers with
    // addedWithoutTeacherText instead of success.
    box->addItem(QString());
    // With no subject, only the empty entry is offered.
    if (xk.isEmpty()) return;
    for (const roster::Teacher& r : roster::ofSubject(xk)) box->addItem(r.xm);
}

}  // namespace

FrmPkSetbjjslist::FrmPkSetbjjslist(QWidget* parent) : QWidget(parent), board_(this, QStringLiteral("lvw_xxjs")) {
    setObjectName(QStringLiteral("frmPkSetbjjslist"));
    setWindowTitle(QStringLiteral("各班任课教师名单查看与管理"));
    viewui::noteMade(this);

    viewui::ViewToolBar* bar = board_.Toolbar1;
    bar->separator(1);
    QToolButton* exportButton = bar->exportButton(2);
    bar->separator(3);
    QToolButton* importButton = bar->button(4, QStringLiteral("导入Excel"), QStyle::SP_DialogOpenButton);
    QToolButton* headsButton = bar->button(5, QStringLiteral("导入班主任"), QStyle::SP_FileDialogDetailedView);
    QToolButton* closeButton = bar->closeButton(6);

    com_xkjsxm_add = new QComboBox;
    com_xkjsxm_add->setObjectName(QStringLiteral("com_xkjsxm_add"));
    com_xkjsxm_add->setToolTip(QStringLiteral("选择教师"));
    com_xkxm = new QComboBox;
    com_xkxm->setObjectName(QStringLiteral("com_xkxm"));
    com_xkxm->setToolTip(QStringLiteral("选择教师或手工录入"));
    // The box is editable so a name can be typed. NoInsert keeps typed names out of the list, and
    // the completer is removed. save() checks any typed name against the roster before writing.
    com_xkxm->setEditable(true);
    com_xkxm->setInsertPolicy(QComboBox::NoInsert);
    com_xkxm->setCompleter(nullptr);
    frm_lvw_bjjs = new AssignPanel({QStringLiteral("frm_lvw_bjjs"), QStringLiteral("frm_add"),
                                    QStringLiteral("新增学科或教师"), QStringLiteral("frm_upd"),
                                    QStringLiteral("现有学科及该科教师管理"), QStringLiteral("lvw_bjjs"),
                                    QStringLiteral("bjjsID"), QStringLiteral("姓名"), kWord, QStringLiteral("修改教师"),
                                    Kind::Teachers, QStringLiteral("教师"), QStringLiteral("位")},
                                   com_xkjsxm_add, com_xkxm, this);

    board_.layOut(frm_lvw_bjjs);

    // Read-only users browse and export only.
    if (app::g().readOnly()) {
        // Buttons 4 and 5 are the two imports. Export and close stay visible.
        bar->hideButton(4);
        bar->hideButton(5);
        frm_lvw_bjjs->addFrame->hide();
        frm_lvw_bjjs->cmd_del->hide();
        frm_lvw_bjjs->cmd_save->hide();
    }

    connect(exportButton, &QToolButton::clicked, this, [this] {
        board_.exportList([this](const auto& hide) { exports::classTeachers(board_.Picture1->scope(), hide); });
    });
    connect(importButton, &QToolButton::clicked, this,
            [this] { viewui::openImport(this, QStringLiteral("munxlsin_bjjs"), QStringLiteral("munSetbjjslist")); });
    connect(headsButton, &QToolButton::clicked, this, [this] {
        viewui::openImport(this, QStringLiteral("munxlsin_banzhuren"), QStringLiteral("munSetbjjslist"));
    });
    connect(closeButton, &QToolButton::clicked, this, [this] { viewui::closeScreen(this); });
    board_.rows = [](const Scope& s) {
        const TeacherMatrix m = teacherMatrix(s);
        // Names go into cells unchanged. m.heads is passed so the board fills the 班主任 column that
        // leads the column list built below.
        return viewui::matrixRows(m, [](const QString& xm) { return xm; }, m.heads);
    };
    board_.picked = [this] {
        // board_.shown records the class before the panel lists that class's rows.
        board_.shown = viewui::classOf(board_.list->currentItem());
        frm_lvw_bjjs->chooseClass(*board_.shown);
    };
    // The head teacher first, then the subjects in order.
    frm_lvw_bjjs->leadingRows = [](const ClassRef& c) {
        // The head teacher row carries kHeadRow in its subject cell. del() and save() tell it
        // apart from subject rows by that value.
        const t::HeadTeacher head = t::headTeacher(c.nj, c.bj);
        return QList<QStringList>{{QString::number(head.id), t::kHeadRow, head.xm}};
    };
    connect(frm_lvw_bjjs->list, &QTreeWidget::itemClicked, this, &FrmPkSetbjjslist::rowPicked);
    // Releasing a key also takes the row, so browsing with the arrow keys keeps the edit combo in
    // step.
    reportlist::onKeyUp(frm_lvw_bjjs->list, [this] { rowPicked(); });
    connect(frm_lvw_bjjs->com_xk_add, &QComboBox::activated, this, &FrmPkSetbjjslist::subjectForAdding);
    connect(com_xkjsxm_add, &QComboBox::activated, this,
            [this] { frm_lvw_bjjs->valueChosen(com_xkjsxm_add->currentText()); });
    connect(frm_lvw_bjjs->cmd_addxkjs, &QPushButton::clicked, this, &FrmPkSetbjjslist::add);
    connect(frm_lvw_bjjs->cmd_del, &QPushButton::clicked, this, &FrmPkSetbjjslist::del);
    connect(frm_lvw_bjjs->cmd_save, &QPushButton::clicked, this, &FrmPkSetbjjslist::save);

    QList<viewui::Column> columns{{QStringLiteral("班主任"), 800}};
    // If reading the subjects fails, only the 班主任 column is built and resetAdd is not called.
    db::guard(QStringLiteral("读取学科"), [&] {
        const QStringList subjects = scheduling::subjects();
        for (const QString& xk : subjects) columns << viewui::Column{xk, 800};
        frm_lvw_bjjs->resetAdd(subjects);
    });
    board_.start(viewui::classColumns(columns));
    resize(1200, 640);
}

void FrmPkSetbjjslist::rowPicked() {
    // takeRow() returning false leaves the edit combo as it was.
    if (!frm_lvw_bjjs->takeRow()) return;
    const AssignPanel::Row& r = frm_lvw_bjjs->row();
    // The list is filled first because fillTeachers clears the box. The stored name is then
    // written as edit text, so it shows even when it is not on the roster.
    db::guard(QStringLiteral("读取教师名单"), [&] { fillTeachers(com_xkxm, r.xk); });
    com_xkxm->setEditText(r.value);
}

// ---- adding ----

void FrmPkSetbjjslist::subjectForAdding() {
    // The adding combo is refilled for the subject now chosen before the panel is told of the
    // choice.
    db::guard(QStringLiteral("读取教师名单"), [this] { fillTeachers(com_xkjsxm_add, frm_lvw_bjjs->subject()); });
    frm_lvw_bjjs->subjectChosen();
}

void FrmPkSetbjjslist::add() {
    const auto& c = frm_lvw_bjjs->chosenClass();
    // An empty chosenClass means no class has been picked in the board yet.
    if (!c) {
        ui::warning(QStringLiteral("操作失败，请先选择班级！"), QStringLiteral("警告"));
        return;
    }
    const QString xk = frm_lvw_bjjs->subject();
    if (xk.isEmpty()) return;  // the button waits for a subject
    const QString xm = com_xkjsxm_add->currentText();
    // When the write fails, the function stops without refresh or the success message.
    if (!db::guard(QStringLiteral("新增学科或教师"), [&] { addItem(Kind::Teachers, *c, xk, xm); })) return;
    refresh();
    // The subject is no longer offered, with or without its teacher.
    frm_lvw_bjjs->offerMissing();
    ui::warning(xm.isEmpty() ? t::addedWithoutTeacherText() : QStringLiteral("操作成功！"), QStringLiteral("提示"));
}

// ---- changing ----

void FrmPkSetbjjslist::del() {
    if (!frm_lvw_bjjs->rowChosen()) {
        ui::warning(QStringLiteral("请先选择学科！"), QStringLiteral("提示"));
        return;
    }
    const ClassRef c = *frm_lvw_bjjs->chosenClass();
    const AssignPanel::Row r = frm_lvw_bjjs->row();
    // The head teacher row is removed without a yes/no question. Subject rows are confirmed first.
    if (r.xk == t::kHeadRow) {
        if (!db::guard(QStringLiteral("删除班主任"), [&] { t::removeHeadTeacher(c.nj, c.bj); })) return;
        refresh();
        frm_lvw_bjjs->resetEdit();
        ui::warning(QStringLiteral("成功删除了该班主任姓名！"), QStringLiteral("提示"));
        return;
    }
    if (!ui::askYesNo(t::removeSubjectQuestion(r.xk, r.value, c.njmc, c.bj))) return;
    if (!db::guard(QStringLiteral("删除学科"), [&] { t::removeSubject(r.id, c.nj, c.bj, r.xk); })) return;
    frm_lvw_bjjs->resetEdit();
    frm_lvw_bjjs->offerMissing();
    refresh();
    ui::warning(QStringLiteral("删除学科成功！"), QStringLiteral("提示"));
}

void FrmPkSetbjjslist::save() {
    if (!frm_lvw_bjjs->rowChosen()) return;
    const ClassRef c = *frm_lvw_bjjs->chosenClass();
    const AssignPanel::Row r = frm_lvw_bjjs->row();
    const QString oldXm = r.value;
    // Surrounding spaces are dropped before the comparison, so "张三 " against a stored "张三" counts
    // as no change.
    const QString newXm = com_xkxm->currentText().trimmed();
    const bool head = r.xk == t::kHeadRow;
    if (newXm == oldXm) {
        ui::warning(QStringLiteral("如要修改，请选择或录入不同的教师！"), QStringLiteral("提示"));
        return;
    }
    bool known = true;
    // An empty name skips the roster check, so clearing a teacher is allowed. A head teacher is
    // checked against the whole roster (empty subject), a subject teacher against that subject's
    // teachers.
    if (!newXm.isEmpty() &&
        !db::guard(QStringLiteral("检查教师名单"), [&] { known = t::onRoster(newXm, head ? QString() : r.xk); }))
        return;
    if (!known) {
        ui::warning(t::notOnRosterText(), QStringLiteral("错误提示"));
        return;
    }
    if (head) {
        if (!db::guard(QStringLiteral("修改班主任"), [&] { t::setHeadTeacher(c, newXm); })) return;
        // keepValue makes the new name the one a later save must differ from.
        frm_lvw_bjjs->keepValue(newXm);
        refresh(r.xk);
        ui::warning(QStringLiteral("成功修改了班主任姓名！"), QStringLiteral("提示"));
        return;
    }

    // Rows without a positive id stop here silently, after the roster check.
    if (r.id <= 0) return;
    // What becomes of the old teacher's lessons in the class: asked on what
    // is read, written when it still holds under the change's locks, else
    // asked again.
    for (bool written = false; !written;) {
        t::Lessons lessons = t::Lessons::Keep;
        scheduling::adjust::Overlap o;
        // With no old teacher, there are no lessons to dispose of. The default Keep and an empty
        // Overlap go to changeTeacher.
        if (!oldXm.isEmpty()) {
            if (!db::guard(QStringLiteral("统计排课"), [&] { o = scheduling::adjust::overlap(c.nj, c.bj, oldXm, newXm); }))
                return;
            // Clearing the teacher, or a new teacher whose lessons clash, can only delete the old
            // lessons once confirmed. Without clashes, a No to handOverQuestion still goes ahead,
            // but with Delete rather than cancelling.
            if (newXm.isEmpty()) {
                if (!ui::askYesNo(t::removeTeacherQuestion(r.xk, oldXm, c.njmc, c.bj, o.lessons))) return;
                lessons = t::Lessons::Delete;
            } else if (o.clashes > 0) {
                if (!ui::askYesNo(t::clashQuestion(r.xk, oldXm, c.njmc, c.bj, o.lessons, newXm))) return;
                lessons = t::Lessons::Delete;
            } else {
                if (!ui::askYesNo(t::noClashQuestion(oldXm, newXm))) return;
                lessons = ui::askYesNo(t::handOverQuestion(oldXm, newXm)) ? t::Lessons::HandOver : t::Lessons::Delete;
            }
        }
        if (!db::guard(QStringLiteral("修改教师"),
                       [&] { written = t::changeTeacher(r.id, c.nj, c.bj, oldXm, newXm, lessons, o); }))
            return;
    }
    frm_lvw_bjjs->keepValue(newXm);
    refresh(r.xk);
    ui::warning(QStringLiteral("修改成功！"), QStringLiteral("提示"));
}

void FrmPkSetbjjslist::refresh(const QString& keepRow) {
    // The panel is relisted (keeping keepRow chosen when given) before the board is rebuilt from
    // the database.
    frm_lvw_bjjs->relist(keepRow);
    board_.rebuild();
}

