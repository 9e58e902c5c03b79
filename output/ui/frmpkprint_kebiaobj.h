#pragma once
#include "printouts.h"

#include <QDialog>

#include <optional>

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
    // "打印…" and "导出PDF" of one class and of a grade.
    void pagesOfClass(bool toPdf);
    void pagesOfGrade(bool toPdf);
    void pages(const printouts::Scope& s, const classprint::Options& o, bool toPdf);
    // The options of the one-class and the grade frames, the week included.
    classprint::Options classOptions() const;
    classprint::Options gradeOptions() const;
    // The class or grade chosen for printing (bj: the class, or the grade's
    // number of classes); refusals told.
    struct Chosen {
        int nj = 0;
        QString njmc;
        int bj = 0;
    };
    std::optional<Chosen> chosenClass();
    std::optional<Chosen> chosenGrade();
    void fillFixedLessonList();
    void pickFixedLesson();
    void saveFixedLesson();
    void deleteFixedLesson();
    void resetFixedLessonEditor();

    QGroupBox *Frame3, *Frame5, *frmbjkb, *frm_lvw_all;
    QComboBox *com_find_nj, *com_find_bj, *com_find_nj_all, *com_ggkejc;
    QComboBox *com_week_bj, *com_week_all;  // the week printed (two-week schools)
    QCheckBox *chk_ggk_bj, *chk_jsmd_bj, *chk_ggk_all, *chk_jsmd_all;
    QLineEdit *txt_bz_bj, *txt_bz_all, *txt_ggkemc;
    QPushButton *cmd_print_kbbj, *print_kbnj, *cmd_save, *cmd_del, *cmd_quxiao;
    QPushButton *cmd_dayin_kbbj, *cmd_pdf_kbbj, *cmd_dayin_kbnj, *cmd_pdf_kbnj;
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
