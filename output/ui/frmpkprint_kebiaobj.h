#pragma once
#include <QDialog>

class ProgressPanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class SlotGrid;

// 班级课表打印: prints the timetable of one class or of every class of a
// grade into documents, with a preview of the chosen class and an editor of
// the school-wide fixed lessons the printout can add.
class FrmPkPrint_kebiaobj : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade (the program is ended then).
    static FrmPkPrint_kebiaobj* create(QWidget* parent = nullptr);

private:
    explicit FrmPkPrint_kebiaobj(QWidget* parent);
    bool load();
    void fillClassCombo();
    void classChanged();
    void refreshPreview();
    void clearPreview();
    void gradeAllChosen();
    void printClass();
    void printGrade();
    void fillFixedLessonList();
    void pickFixedLesson();
    void saveFixedLesson();
    void deleteFixedLesson();
    void resetFixedLessonEditor();

    QGroupBox *Frame3, *Frame5, *frmbjkb, *frm_lvw_all;
    QComboBox *com_find_nj, *com_find_bj, *com_find_nj_all, *com_ggkejc;
    QCheckBox *chk_ggk_bj, *chk_jsmd_bj, *chk_ggk_all, *chk_jsmd_all;
    QLineEdit *txt_bz_bj, *txt_bz_all, *txt_ggkemc;
    QPushButton *cmd_print_kbbj, *print_kbnj, *cmd_save, *cmd_del, *cmd_quxiao;
    SlotGrid* cmdbjkb;
    QTreeWidget* lvw_all;
    ProgressPanel* picLOAD;

    bool loaded_ = false;
    int classes_ = 0;    // classes of the grade in com_find_nj
    QString nj_, njmc_;  // the class shown in the preview
    int bj_ = 0;
    qint64 fixedId_ = 0;  // the fixed lesson picked for editing (0: none)
    QString fixedName_;
    QString editMode_;  // "", "add" or "updordel"
};
