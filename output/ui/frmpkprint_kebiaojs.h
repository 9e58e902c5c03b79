#pragma once
#include "teacherprint.h"

#include <QDialog>

class ProgressPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SlotGrid;

// 个人课表打印: collects teachers (the teachers of a grade or class, or a
// school-wide search moved into a chosen list) and prints their timetables,
// six to a page, with a preview of one teacher's week.
class FrmPkPrint_kebiaojs : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade (the program is ended then).
    static FrmPkPrint_kebiaojs* create(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrmPkPrint_kebiaojs(QWidget* parent);
    bool load();
    void gradeChosen();
    void refreshGradeTeacherList();
    void searchSchoolTeachers();
    void schoolGradeChosen();
    void schoolSubjectChosen();
    void listEntries(QTreeWidget* list, const QList<teacherprint::Entry>& entries);
    static teacherprint::Entry entryOf(const QTreeWidget* list, const QTreeWidgetItem* item);
    QList<teacherprint::Entry> entriesOf(const QTreeWidget* list) const;
    bool holds(const QTreeWidget* list, const teacherprint::Entry& e) const;
    void addEntry(QTreeWidget* list, const teacherprint::Entry& e);
    void showEntry(QTreeWidget* list);
    void refreshTeacherPreview();
    void moveRight();
    void moveLeft();
    void moveAllRight();
    void moveAllLeft();
    void removeFromGradeList();
    void updateCaptions(bool chosenForPrinting);
    void updateGradeCaptions();
    void print(QTreeWidget* list, QLineEdit* remark, const QString& emptyText);
    // "打印…" or "导出PDF" of a list: one teacher a page.
    void pages(QTreeWidget* list, QLineEdit* remark, const QString& emptyText, bool toPdf);

    QGroupBox *frm_lvw_js_nj, *frm_js_nj, *frm_alljs, *frm_js_sel, *frmgrkb;
    QComboBox *com_find_nj, *com_find_bj, *com_find_xk, *cmd_px;
    QComboBox *com_find_xk_all, *cmd_find_nj_all, *com_find_bj_all;
    QComboBox* com_week;  // the week printed and previewed (two-week schools)
    QPushButton *cmd_js_out_nj, *cmd_print_jskb_nj, *cmd_print_jskb;
    QPushButton *cmd_dayin_jskb_nj, *cmd_pdf_jskb_nj, *cmd_dayin_jskb, *cmd_pdf_jskb;
    QPushButton *cmd_js_to, *cmd_js_to_all, *cmd_js_out, *cmd_js_del;
    QTreeWidget *lvw_js_nj, *lvw_alljs, *lvw_js_sel;
    QLineEdit *bz_nj, *bz, *txt_findjs;
    QLabel* Label1;
    SlotGrid* cmdgrkb;
    ProgressPanel* picLOAD;

    bool loaded_ = false;
    int classes_ = 0;  // classes of the panel's grade
    teacherprint::Entry shown_;  // the teacher in the preview
};
