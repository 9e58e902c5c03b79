#pragma once
#include "history.h"
#include "placement.h"
#include "rearrange.h"
#include "roster.h"
#include "scheduleboard.h"
#include "workbench.h"

#include <QDialog>

#include <array>
#include <optional>

class ClassFinder;
class RosterPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;

// The scheduling workbench: find a class, pick one of its teachers and place
// or remove lessons by clicking the class grid or the teacher grid (排课).
// In 调课 mode a lesson of the class grid is picked up (click or drag, or
// the keyboard), every slot tinted by where it may go, and dropped to move or
// swap it, or taken there by a chain of swaps; a picked lesson can be locked.
// Every change made here can be undone and redone; the breaches of the hard
// rules in both grids show in red.
class FrmPaike : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade yet: the user has been told and the
    // program ended.
    static FrmPaike* create(QWidget* parent = nullptr);

    const scheduling::Selection& selection() const { return sel_; }
    ScheduleBoard& board() { return board_; }
    bool rearranging() const { return rearranging_; }
    const std::optional<scheduling::rearrange::Picked>& picked() const { return picked_; }
    const scheduling::History& history() const { return history_; }
    // Opens on a class and a teacher with the cursor at a slot (from the
    // clash list).
    void showAt(int nj, int bj, const QString& xm, const QString& xk, int jc);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrmPaike(QWidget* parent);
    void buildLayout();
    bool load();

    void classChosen();
    void findClass();
    void updateSideCaptions();
    // Both grids, the class's teachers, the counters and the lists emptied.
    void clearClassView(const QString& teacherTitle);

    void teacherFromClass();
    void classFromTeacher();
    void teacherFromRoster();
    // False (and the user told) when the grade has no such class.
    bool classExists(const QString& nj, int bj);


    QString selectionText() const;

    // ---- 调课 ----
    void setRearranging(bool on);
    // A press on the class grid in 调课 mode.
    void pressed(int jc);
    void pickUp(int jc);
    // The picked lesson's tint on the class grid, from the verdicts.
    void showTint();
    // Puts the picked lesson down (the status line says message).
    void putDown(const QString& message = {});
    void dropAt(int jc);
    // The questions of a drop on its plan; false when the clerk says no. The
    // moves to write (the direct ones or the chain) and the step's verb.
    bool askDrop(const scheduling::rearrange::DropPlan& plan, int jc, QList<scheduling::rearrange::Move>* moves,
                 QString* verb);
    void toggleLock();
    void moveCursor(int days, int periods);
    // The picked lesson's teacher becomes the chosen one.
    void choosePickedTeacher();
    // ---- history ----
    void undoStep(bool back);
    void recordStep(const QString& name, const scheduling::Change& c);
    void showHistory();
    // Both grids, the lists, the counters and the breaches anew.
    void repaintAll();
    void status(const QString& text);
    void showBreachCount();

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
    QToolButton* cmd_tiaoke;   // 调课 / back to 排课
    QToolButton* cmd_suoding;  // lock or unlock the picked lesson
    QToolButton* cmd_undo;
    QToolButton* cmd_redo;
    QLabel* lbl_mode;
    QStatusBar* sta_pk;
    QLabel* lbl_chongtu;       // breaches of the class and of the teacher

    bool rearranging_ = false;
    std::optional<scheduling::rearrange::Picked> picked_;
    std::array<scheduling::rearrange::Verdict, 45> verdicts_;
    int dragFrom_ = 0;  // the slot a press picked a lesson up from, until the button is let go
    scheduling::History history_;
};
