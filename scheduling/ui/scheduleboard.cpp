#include "scheduleboard.h"

#include "classfinder.h"
#include "db.h"
#include "grids.h"
#include "livefollow.h"
#include "prompt.h"
#include "reportlist.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "week.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

// Lists keep the row of the current choice selected after a rebuild.
void selectRow(QTreeWidget* list, const std::function<bool(QTreeWidgetItem*)>& match) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (match(item)) {
            list->setCurrentItem(item);
            return;
        }
    }
}

}  // namespace

QColor shadeColour(Shade s) {
    const Rgb c = rgb(s);
    return QColor(c.r, c.g, c.b);
}

QColor tintColour(rearrange::Colour c) {
    switch (c) {
    case rearrange::Colour::Move: return {186, 234, 180};
    // Purple, not blue: blue is the teacher grid's "the class is free".
    case rearrange::Colour::Swap: return {205, 185, 245};
    // Orange, apart from the teacher grid's yellow (the teacher blocked).
    case rearrange::Colour::Breaks: return {255, 180, 100};
    case rearrange::Colour::Refused: return {245, 160, 160};
    case rearrange::Colour::None: break;
    }
    return Qt::white;
}

QColor tintColour(const rearrange::Verdict& v) {
    const QColor c = tintColour(v.colour);
    if (v.norms.isEmpty()) return c;
    // Halfway to white: the same colour, a lighter shade.
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

// Light grey: lifted out of the week (yellow is the teacher grid's blocked slot).
QColor pickedColour() { return {214, 214, 214}; }

QGroupBox* boardFrame(const QString& name, const QString& title, QWidget* owner, QWidget* content) {
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(content);
    return box;
}

ScheduleBoard::ScheduleBoard(QWidget* owner) {
    cmdbjkb = new SlotGrid({QStringLiteral("cmdbjkb"), QStringLiteral("cmdbxq"), QStringLiteral("cmdjc"),
                            QStringLiteral("txt_ampmbj")},
                           owner);
    frmbjkb = boardFrame(QStringLiteral("frmbjkb"), QStringLiteral("班级课程表"), owner, cmdbjkb);
    cmdgrkb = new SlotGrid({QStringLiteral("cmdgrkb"), QStringLiteral("cmdgrxq"), QStringLiteral("cmdgrjc"),
                            QStringLiteral("txt_ampmgr")},
                           owner);
    frmgrkb = boardFrame(QStringLiteral("frmgrkb"), QStringLiteral("个人课程表"), owner, cmdgrkb);
    cmdgrkb->clear(shadeColour(Shade::Free));

    lvw_bjjs = new QTreeWidget(owner);
    lvw_bjjs->setObjectName(QStringLiteral("lvw_bjjs"));
    reportlist::setup(lvw_bjjs,
                      {QStringLiteral("xm_ID"), QStringLiteral("年级代号"), QStringLiteral("学科"), QStringLiteral("教师"),
                       QStringLiteral("年级"), QStringLiteral("班级"), QStringLiteral("实排"), QStringLiteral("应排"),
                       QStringLiteral("正确")},
                      {1, 4, 5});
    for (auto [c, w] : {std::pair{2, 56}, {3, 64}, {6, 40}, {7, 40}, {8, 40}}) lvw_bjjs->setColumnWidth(c, w);
    frm_lvw_bjjs = boardFrame(QStringLiteral("frm_lvw_bjjs"), QStringLiteral("班级教师列表"), owner, lvw_bjjs);

    lvw_onejs = new QTreeWidget(owner);
    lvw_onejs->setObjectName(QStringLiteral("lvw_onejs"));
    reportlist::setup(lvw_onejs,
                      {QStringLiteral("xm_ID"), QStringLiteral("年级代号"), QStringLiteral("年级"), QStringLiteral("班级"),
                       QStringLiteral("实排/应排合格"), QStringLiteral("节次"), QStringLiteral("学科")},
                      {1});
    for (auto [c, w] : {std::pair{2, 48}, {3, 40}, {4, 96}, {5, 150}, {6, 56}}) lvw_onejs->setColumnWidth(c, w);
    // 节次 takes what is left, so 学科 after it stays in sight.
    lvw_onejs->header()->setSectionResizeMode(5, QHeaderView::Stretch);
    frm_lvw_onejs = boardFrame(QStringLiteral("frm_lvw_onejs"), QStringLiteral("教师任教班级"), owner, lvw_onejs);

    txt_sel_show = new QLineEdit(QStringLiteral("当前选中："), owner);
    txt_sel_show->setObjectName(QStringLiteral("txt_sel_show"));
    txt_sel_show->setReadOnly(true);
    txt_sel_jskeshi = new QLineEdit(QStringLiteral("已排课时情况"), owner);
    txt_sel_jskeshi->setObjectName(QStringLiteral("txt_sel_jskeshi"));
    txt_sel_jskeshi->setReadOnly(true);
}

void ScheduleBoard::setPeriods(int jnall) {
    cmdbjkb->setPeriods(jnall);
    cmdgrkb->setPeriods(jnall);
}

void ScheduleBoard::paintClassGrid(const Selection& s) {
    const ClassGrid g = classGrid(s.gradeNo(), s.classNo());
    weekTips_ = g.tips;
    classTips_.fill(QString());  // the breaches follow (paintSight)
    for (int jc : slot::all()) {
        cmdbjkb->setCaption(jc, g.captions[slotIndex(jc)]);
        cmdbjkb->setTip(jc, classTip(jc));
    }
    classLessons_ = g.lessons;
    frmbjkb->setTitle(classGridTitle(s.njmc, s.bj, classLessons_));
}

void ScheduleBoard::showTeacherCell(int jc, const TeacherCell& c) {
    cmdgrkb->setCaption(jc, c.caption);
    cmdgrkb->setTip(jc, c.tip);
    teacherTips_[size_t(slotIndex(jc))] = c.tip;
    cmdgrkb->setBackground(jc, shadeColour(c.shade));
}

void ScheduleBoard::paintTeacherGrid(const Selection& s) {
    const TeacherGrid g = teacherGrid(s);
    for (int jc : slot::all()) showTeacherCell(jc, g.cells[slotIndex(jc)]);
    teacherLessons_ = g.lessons;
}

void ScheduleBoard::clearGrids() {
    cmdbjkb->clear();
    cmdgrkb->clear(Qt::white);
    teacherTips_.fill(QString());
    classTips_.fill(QString());
    weekTips_.fill(QString());
    for (int jc : slot::all())
        for (SlotGrid* g : {cmdbjkb, cmdgrkb}) {
            g->setAlert(jc, false);
            g->setLocked(jc, false);
        }
    classBreaches_ = teacherBreaches_ = 0;
    if (sight && sightPainted) sightPainted();
}

void ScheduleBoard::paintSight(const Selection& s) {
    if (!sight) return;
    const Sight marks = scheduling::sight(s);
    for (int jc : slot::all()) {
        const size_t i = size_t(slotIndex(jc));
        const SlotMarks& c = marks.classSlots[i];
        const SlotMarks& t = marks.teacherSlots[i];
        classTips_[i] = c.breaches.join(u'\n');
        cmdbjkb->setTip(jc, classTip(jc));
        cmdbjkb->setAlert(jc, !c.breaches.isEmpty());
        cmdbjkb->setLocked(jc, c.locked);
        QStringList tip;
        if (!teacherTips_[i].isEmpty()) tip << teacherTips_[i];
        tip << t.breaches;
        cmdgrkb->setTip(jc, tip.join(u'\n'));
        cmdgrkb->setAlert(jc, !t.breaches.isEmpty());
        cmdgrkb->setLocked(jc, t.locked);
    }
    classBreaches_ = marks.classBreaches;
    teacherBreaches_ = marks.teacherBreaches;
    if (sightPainted) sightPainted();
}

QString ScheduleBoard::classTip(int jc) const {
    if (!slot::valid(jc)) return {};
    QStringList lines;
    for (const QString& t : {weekTips_[size_t(slotIndex(jc))], classTips_[size_t(slotIndex(jc))]})
        if (!t.isEmpty()) lines << t;
    return lines.isEmpty() ? QString() : cmdbjkb->caption(jc) + u'\n' + lines.join(u'\n');
}

void ScheduleBoard::listClassTeachers(const Selection& s) {
    const QList<ClassTeacher> rows = classTeachers(s.gradeNo(), s.classNo());
    lvw_bjjs->clear();
    for (const ClassTeacher& r : rows)
        reportlist::add(lvw_bjjs, r.id,
                        {QString::number(r.nj), r.xk, r.xm, r.njmc, QString::number(r.bj), r.tally.scheduled,
                         r.tally.required, r.tally.complete() ? QString() : QStringLiteral("否")});
    frm_lvw_bjjs->setTitle(classTeachersTitle(s.njmc, s.bj, int(rows.size())));
    selectRow(lvw_bjjs, [&](QTreeWidgetItem* i) { return i->text(2) == s.xk && i->text(3) == s.xm; });
    if (classTeachersListed) classTeachersListed();
}

bool ScheduleBoard::findClass(Selection& s, const ClassFinder& finder) {
    const QString text = finder.classText();
    // A class outside the grade would let lessons be written for a class
    // that does not exist.
    if (!Selection::isNumber(text) || !finder.checkRange(true)) return false;
    s.nj = finder.gradeNo();
    s.njmc = finder.gradeName();
    s.bj = text;
    listClassTeachers(s);
    paintClassGrid(s);
    paintTeacherGrid(s);
    return true;
}

void ScheduleBoard::clearTeacherClasses() {
    lvw_onejs->clear();
    frm_lvw_onejs->setTitle(QStringLiteral("教师任教班级"));
    teacherClasses_ = 0;
    lastListed_.clear();
}

void ScheduleBoard::listTeacherClasses(const Selection& s) {
    if (s.xm.isEmpty()) {
        clearTeacherClasses();
        return;
    }
    const TeacherClasses t = teacherClasses(s.xm);
    lvw_onejs->clear();
    for (const TeacherClass& r : t.rows)
        reportlist::add(lvw_onejs, r.id,
                        {QString::number(r.nj), r.njmc, QString::number(r.bj), r.result, r.codes, r.xk});
    teacherClasses_ = int(t.rows.size());
    teacherLessons_ = t.lessons;
    lastListed_ = s.xm;
    frm_lvw_onejs->setTitle(teacherClassesTitle(s.xm, s.xk, teacherClasses_, teacherLessons_));
    frmgrkb->setTitle(teacherGridTitle(s.xm, s.xk, teacherClasses_, teacherLessons_, false));
    selectRow(lvw_onejs, [&](QTreeWidgetItem* i) {
        return i->text(1) == s.nj && i->text(3) == QString::number(s.classNo()) && i->text(6) == s.xk;
    });
}

QString ScheduleBoard::teacherTitle(const Selection& s) const {
    return teacherGridTitle(s.xm, s.xk, teacherClasses_, teacherLessons_, true);
}

void ScheduleBoard::updateCounters(const Selection& s, bool warn) {
    if (!s.hasClass() || s.xm.isEmpty()) return;
    const Tally t = tally(s);
    txt_sel_jskeshi->setText(counterText(t));
    if (currentClass) currentClass->setText(currentClassText(s, classBoxText ? classBoxText() : s.bj, t));
    if (warn && t.over()) ui::warning(overQuotaWarning(), QStringLiteral("提示"));
}

void ScheduleBoard::clearCounters() {
    txt_sel_jskeshi->setText(QStringLiteral("已排课时情况"));
    if (currentClass) currentClass->setText(QStringLiteral("当前班级"));
}

void ScheduleBoard::afterChange(const Selection& s, int jc) { afterChanges(s, {jc}); }

void ScheduleBoard::afterChanges(const Selection& s, const QList<int>& where, bool warn) {
    for (int jc : where) {
        if (!slot::valid(jc)) continue;
        cmdbjkb->setCaption(jc, classSlot(s.gradeNo(), s.classNo(), jc));
        weekTips_[size_t(slotIndex(jc))] = classSlotTip(s.gradeNo(), s.classNo(), jc);
        cmdbjkb->setTip(jc, classTip(jc));
        showTeacherCell(jc, teacherSlot(s, jc));
    }
    classLessons_ = scheduling::classLessonCount(s.gradeNo(), s.classNo());
    frmbjkb->setTitle(classGridTitle(s.njmc, s.bj, classLessons_));
    listTeacherClasses(s);
    updateCounters(s, warn);
    listClassTeachers(s);
    paintSight(s);
}

void ScheduleBoard::connectClicks(QWidget* screen, std::function<const Selection&()> selection, bool classOnly) {
    auto click = [this, selection, classOnly](Grid grid, bool left, int jc) {
        if (intercept && intercept(grid, left, jc)) return;
        const Selection& s = selection();
        const bool ready = (!left && grid == Grid::Class && classOnly) ? s.hasClass() : s.complete();
        if (!ready) return;
        db::guard(left ? QStringLiteral("排课") : QStringLiteral("删除排课"), [&] {
            Change done;
            const bool made = left ? place(grid, s, jc, *this, &done) : remove(grid, s, jc, *this, &done);
            if (!made) return;
            // The change is told first: a warning of the redraw must not come before it is recorded.
            if (changed) changed(left ? kPlace : kRemove, done);
            afterChange(s, jc);
        });
    };
    // Another clerk's change on the server shows within a second.
    live::follow(screen, scheduling::Week::tables(), [this, selection] { refresh(selection()); },
                 QStringLiteral("刷新课表"));
    QObject::connect(cmdbjkb, &SlotGrid::leftPressed, screen, [click](int jc) { click(Grid::Class, true, jc); });
    QObject::connect(cmdbjkb, &SlotGrid::rightPressed, screen, [click](int jc) { click(Grid::Class, false, jc); });
    QObject::connect(cmdgrkb, &SlotGrid::leftPressed, screen, [click](int jc) { click(Grid::Teacher, true, jc); });
    QObject::connect(cmdgrkb, &SlotGrid::rightPressed, screen, [click](int jc) { click(Grid::Teacher, false, jc); });
}

QString ScheduleBoard::classCaption(int jc) const { return cmdbjkb->caption(jc); }
QString ScheduleBoard::teacherCaption(int jc) const { return cmdgrkb->caption(jc); }

void ScheduleBoard::refresh(const Selection& s) {
    if (!s.hasClass()) return;
    const std::function<void()> listed = std::exchange(classTeachersListed, nullptr);
    listClassTeachers(s);
    classTeachersListed = listed;
    paintClassGrid(s);
    if (s.xm.isEmpty()) return;
    paintTeacherGrid(s);
    listTeacherClasses(s);
    txt_sel_jskeshi->setText(counterText(tally(s)));
    if (currentClass) currentClass->setText(currentClassText(s, classBoxText ? classBoxText() : s.bj, tally(s)));
}
