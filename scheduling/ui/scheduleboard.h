#pragma once
#include "grids.h"
#include "placement.h"
#include "workbench.h"

#include <QColor>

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
    // class and teacher; warns when more lessons are placed than required.
    void updateCounters(const scheduling::Selection& s);
    // The counters' empty state, while no teacher is chosen.
    void clearCounters();

    // Everything after a lesson was placed or removed at jc.
    void afterChange(const scheduling::Selection& s, int jc);

    // Left and right presses on both grids place and remove lessons for the
    // selection the screen gives. Placing needs a complete selection;
    // removing from the class grid needs a class only when classOnly is set
    // (teacher adjustment), else a complete selection as well.
    void connectClicks(QObject* screen, std::function<const scheduling::Selection&()> selection, bool classOnly);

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
};
