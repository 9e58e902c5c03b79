#pragma once
#include "placement.h"
#include "roster.h"
#include "scheduleboard.h"
#include "workbench.h"

#include <QDialog>

class ClassFinder;
class RosterPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The scheduling workbench: find a class, pick one of its teachers and place
// or remove lessons by clicking the class grid or the teacher grid.
class FrmPaike : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade yet: the user has been told and the
    // program ended.
    static FrmPaike* create(QWidget* parent = nullptr);

    const scheduling::Selection& selection() const { return sel_; }
    ScheduleBoard& board() { return board_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    explicit FrmPaike(QWidget* parent);
    void buildLayout();
    bool load();

    void classChosen();
    void findClass();
    void updateSideCaptions();

    void teacherFromClass();
    void classFromTeacher();
    void teacherFromRoster();
    // False (and the user told) when the grade has no such class.
    bool classExists(const QString& nj, int bj);


    QString selectionText() const;

    scheduling::Selection sel_;
    bool loaded_ = false;
    ScheduleBoard board_;

    ClassFinder* frm_bj;
    QPushButton* cmd_bj_shang;
    QPushButton* cmd_bj_xia;
    QPushButton* cmd_bj_dqbj;
    QGroupBox* frm_sel;
    RosterPanel* frm_lvw_alljs;
    QGroupBox* frm_caozuo;
    QLabel* lbl_caozuo;
    // Keys whose press a list saw; a release acts only on those, so the key
    // that closed a message box does not act on the list again.
};
