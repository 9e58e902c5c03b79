#pragma once
#include "scheduleboard.h"
#include "workbench.h"

#include <QDialog>

class ClassFinder;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class RosterPanel;

// Teacher adjustment: replace or remove the teacher of one subject in one
// class after the timetable was made, handing the lessons over or deleting
// them, with the workbench's grids to place the new teacher's lessons.
class FrmPk_jsweitiao : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade yet: the user has been told and the
    // program ended.
    static FrmPk_jsweitiao* create(QWidget* parent = nullptr);

    const scheduling::Selection& selection() const { return sel_; }
    ScheduleBoard& board() { return board_; }

private:
    explicit FrmPk_jsweitiao(QWidget* parent);
    void buildLayout();
    bool load();

    void classChosen();
    void findClass();
    void classTeacherChosen();
    void newTeacherChosen();
    void replaceTeacher();
    void removeTeacher();
    void resetButtons();
    void switchRefused(QTreeWidget* list);

    scheduling::Selection sel_;
    QString newXm_, newXk_, oldXm_;
    bool loaded_ = false;
    ScheduleBoard board_;

    ClassFinder* frm_bj;
    QGroupBox* frm_sel;
    RosterPanel* frm_lvw_alljs;
    QGroupBox* frm_lvw_onejs_sel;
    QTreeWidget* lvw_onejs_sel;
    QPushButton* cmd_tobjjs;
    QPushButton* cmd_bjjsout;
    QLabel* lbl_help;
};
