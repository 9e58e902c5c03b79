#pragma once
#include "grids.h"
#include "placement.h"
#include "rearrange.h"
#include "workbench.h"

#include <QColor>

#include <array>

#include <functional>

class ClassFinder;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class SlotGrid;
class QWidget;

// The colour of a teacher-grid slot's shade.
QColor shadeColour(scheduling::Shade s);
// The tint of a class-grid slot while a lesson is picked up (调课): green,
// purple, orange, red; white for none. The picked lesson's own slot is light
// grey. None of them is a colour the teacher grid shades with.
QColor tintColour(scheduling::rearrange::Colour c);
// A slot's tint for its verdict: lighter where the move keeps every rule but
// makes the school's norms worse.
QColor tintColour(const scheduling::rearrange::Verdict& v);
QColor pickedColour();
// A named frame holding one widget, as the boards' grids and lists sit.
QGroupBox* boardFrame(const QString& name, const QString& title, QWidget* owner, QWidget* content);

// The parts the scheduling screens share: the class grid and the teacher grid
// in their frames, the class teacher list, the teacher's class list and the
// counters, painted from the timetable by the same rules on every screen.
// The widgets are made with their control names, parented to the screen,
// which lays them out.
class ScheduleBoard : public scheduling::GridView {
public:
    explicit ScheduleBoard(QWidget* owner);

    QGroupBox* frmbjkb;
    SlotGrid* cmdbjkb;
    QGroupBox* frmgrkb;
    SlotGrid* cmdgrkb;
    QGroupBox* frm_lvw_bjjs;
    QTreeWidget* lvw_bjjs;
    QGroupBox* frm_lvw_onejs;
    QTreeWidget* lvw_onejs;
    QLineEdit* txt_sel_show;
    QLineEdit* txt_sel_jskeshi;
    // The workbench's current-class button; its caption names the class box
    // text, which classBoxText gives.
    QPushButton* currentClass = nullptr;
    std::function<QString()> classBoxText;

    // Hides the rows above the periods per day in both grids.
    void setPeriods(int jnall);

    // Full repaints.
    void paintClassGrid(const scheduling::Selection& s);
    void paintTeacherGrid(const scheduling::Selection& s);
    // Both grids empty, the teacher grid white.
    void clearGrids();

    // Class teacher list of the class of s, with its frame caption; the row
    // of the current subject is selected. classTeachersListed, when set,
    // runs after every rebuild.
    void listClassTeachers(const scheduling::Selection& s);
    std::function<void()> classTeachersListed;

    // Find (" 查 找 "): when the finder's class box holds a class of its grade
    // (else the user is told), that class becomes the class of s, keeping the
    // teacher and subject; its class teacher list is rebuilt and both grids
    // painted. False when nothing was shown.
    bool findClass(scheduling::Selection& s, const ClassFinder& finder);
    // Teacher's class list, its frame caption and the teacher-grid caption
    // (without the comma). Empty when no teacher is chosen.
    void listTeacherClasses(const scheduling::Selection& s);
    void clearTeacherClasses();
    // txt_sel_jskeshi (and the current-class button) for a chosen grade,
    // class and teacher; warns when more lessons are placed than required
    // (unless warn is off: a teacher chosen by picking up a lesson).
    void updateCounters(const scheduling::Selection& s, bool warn = true);
    // The counters' empty state, while no teacher is chosen.
    void clearCounters();

    // Everything after a lesson was placed or removed at jc; after lessons
    // moved (or a step was undone), at the slots they left and took: there
    // the counts did not change for the lessons moved, warn off tells no
    // over-quota warning again.
    void afterChange(const scheduling::Selection& s, int jc);
    void afterChanges(const scheduling::Selection& s, const QList<int>& where, bool warn = true);

    // Left and right presses on both grids place and remove lessons for the
    // selection the screen gives. Placing needs a complete selection;
    // removing from the class grid needs a class only when classOnly is set
    // (teacher adjustment), else a complete selection as well.
    void connectClicks(QWidget* screen, std::function<const scheduling::Selection&()> selection, bool classOnly);
    // A press the screen takes for itself first (true: nothing else happens).
    std::function<bool(scheduling::Grid grid, bool left, int jc)> intercept;
    // Told of every placement and removal made by a press ("排课", "删除").
    std::function<void(const QString& verb, const scheduling::Change& c)> changed;

    // The breaches of the hard rules in red (with their tooltips) and the
    // locked lessons marked, in both grids, when sight is on; the numbers of
    // breaches of the class and of the teacher, for the screen to tell.
    bool sight = false;
    void paintSight(const scheduling::Selection& s);
    int classBreaches() const { return classBreaches_; }
    int teacherBreaches() const { return teacherBreaches_; }
    std::function<void()> sightPainted;
    // A class-grid slot's tooltip with its breaches (empty: the caption shows).
    QString classTip(int jc) const;

    // Repaints what s shows from the database as it is now (another clerk's
    // changes on the server), keeping the selection and the list rows
    // chosen; no warnings.
    void refresh(const scheduling::Selection& s);

    // Teacher-grid caption after a selection ("个班," form).
    QString teacherTitle(const scheduling::Selection& s) const;

    int teacherClassCount() const { return teacherClasses_; }
    int teacherLessonCount() const { return teacherLessons_; }
    int classLessonCount() const { return classLessons_; }
    // The teacher whose class list was built last.
    QString lastListedTeacher() const { return lastListed_; }

    QString classCaption(int jc) const override;
    QString teacherCaption(int jc) const override;

private:
    void showTeacherCell(int jc, const scheduling::TeacherCell& c);

    int teacherClasses_ = 0;
    int teacherLessons_ = 0;
    int classLessons_ = 0;
    QString lastListed_;
    std::array<QString, 45> teacherTips_;  // the teacher grid's own tooltips
    std::array<QString, 45> classTips_;    // the class grid's breaches
    std::array<QString, 45> weekTips_;     // the class grid's lessons of 单周 and 双周 with their teachers
    int classBreaches_ = 0, teacherBreaches_ = 0;
};
