#pragma once
#include "workbench.h"

#include <QDialog>

class ClassFinder;
class DateBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RosterPanel;
class SlotGrid;
namespace tdk {
struct DatedWeek;
}

// 个人课表及班级课表查询: a class's timetable and teachers beside a teacher's
// timetable and classes, found from the class finder, the school's teachers
// or each other's lists. Nothing can be changed here.
class FrmPkkbview : public QDialog {
    Q_OBJECT
public:
    // Room for the lists; the window is kept within the screen.
    QSize sizeHint() const override { return {1300, 728}; }
    // Null when the school has no grade yet (the user has been told and the
    // program ends).
    static FrmPkkbview* create(QWidget* parent = nullptr);

    const scheduling::Selection& selection() const { return sel_; }

private:
    explicit FrmPkkbview(QWidget* parent);
    void buildLayout();

    void classChosen();
    void findClass();
    void teacherFromRoster();
    void teacherFromClass();
    void classFromTeacher();

    // Another clerk changed the timetable: the class, the teacher and the
    // rows chosen stay; what they show is read again.
    void showAgain();

    void listClassTeachers();
    void listTeacherClasses();
    void paintClassGrid();
    void paintTeacherGrid();
    void clearAll();
    // The class in the finder without running the class-chosen steps.
    void showClassInFinder();
    // "打印…" or PDF of the class's or the teacher's week, a page on A4.
    void classPages(bool toPdf);
    void teacherPages(bool toPdf);
    QString teacherTitle() const;
    QString selectionText() const;
    // The week of a date with its changes (调代课) instead of the timetable.
    bool dated() const;
    void datedChanged();
    // Writes a dated week into a grid; shades (the teacher grid's) stay
    // where nothing changed.
    void showDated(SlotGrid* grid, const tdk::DatedWeek& w);
    void showDayHeaders(const tdk::DatedWeek* w);

    scheduling::Selection sel_;
    int teacherClasses_ = 0;
    int teacherLessons_ = 0;
    QString lastListed_;

    ClassFinder* Frame1;
    RosterPanel* frm_lvw_alljs;
    QGroupBox* frm_lvw_bjjs;
    QTreeWidget* lvw_bjjs;
    QGroupBox* frm_lvw_onejs;
    QTreeWidget* lvw_onejs;
    QGroupBox* frmbjkb;
    SlotGrid* cmdbjkb;
    QGroupBox* frmgrkb;
    SlotGrid* cmdgrkb;
    QGroupBox* Frame3;
    QLineEdit* txt_sel_show;
    QPushButton *cmd_dayin_bj, *cmd_pdf_bj, *cmd_dayin_gr, *cmd_pdf_gr;
    QGroupBox* frm_rq;
    QCheckBox* chk_rq;
    DateBox* txt_rq;
    QLabel* lbl_rq;
};
