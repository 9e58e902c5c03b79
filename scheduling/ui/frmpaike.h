#pragma once
#include "placement.h"
#include "roster.h"
#include "scheduleboard.h"
#include "workbench.h"

#include <QDialog>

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrmPaike(QWidget* parent);
    void buildLayout();
    bool load();

    void gradeChosen();
    void classChosen();
    void findClass();
    void setClassText(const QString& text);
    void stepClass(int delta);
    void updateSideCaptions();
    void putIntoFinder(int nj, int bj);

    void teacherFromClass();
    void classFromTeacher();
    void teacherFromRoster();

    void listRoster(const QList<roster::Teacher>& rows);
    void subjectFilter();
    void searchChanged(const QString& text);
    void resetSearch();
    void selectNoSubject();

    void gridClick(scheduling::Grid grid, bool left, int jc);
    QString selectionText() const;

    scheduling::Selection sel_;
    int maxClass_ = 0;
    bool loaded_ = false;
    ScheduleBoard board_;

    QGroupBox* frm_bj;
    QComboBox* com_find_nj;
    QComboBox* com_find_bj;
    QPushButton* cmd_bj_find;
    QPushButton* cmd_bj_first;
    QPushButton* cmd_bj_pre;
    QPushButton* cmd_bj_next;
    QPushButton* cmd_bj_last;
    QPushButton* cmd_bj_shang;
    QPushButton* cmd_bj_xia;
    QPushButton* cmd_bj_dqbj;
    QGroupBox* frm_sel;
    QGroupBox* frm_lvw_alljs;
    QComboBox* com_find_xk;
    QLineEdit* txt_findjs;
    QPushButton* cmd_findjs;
    QTreeWidget* lvw_alljs;
    QGroupBox* frm_caozuo;
    QLabel* lbl_caozuo;
    // Keys whose press a list saw; a release acts only on those, so the key
    // that closed a message box does not act on the list again.
};
