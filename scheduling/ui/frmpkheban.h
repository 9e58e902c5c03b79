#pragma once
#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// 合班设置: classes of one grade taught one subject by one teacher at the
// same time. A group is chosen by grade, subject and teacher, then its
// classes are ticked; it is stored when its classes have the same teacher
// and the same weekly quota. Also how the monthly lesson count counts a
// combined lesson.
class FrmPkHeban : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkHeban(QWidget* parent = nullptr);

private:
    void fill();
    void gradeChosen();
    void subjectChosen();
    void teacherChosen();
    void pick();
    void save();
    void del();
    void cancel();
    void countChosen();
    int chosenGrade(QString* njmc = nullptr) const;

    QTreeWidget* lvw_heban;
    QComboBox* com_find_nj;
    QComboBox* com_xk;
    QComboBox* com_js;
    QListWidget* lst_bj;
    QPushButton* cmd_save;
    QPushButton* cmd_del;
    QPushButton* cmd_quxiao;
    QRadioButton* rad_ks_1;
    QRadioButton* rad_ks_2;

    int id_ = 0;           // the group being edited (0: a new one)
    bool filling_ = false;  // the boxes are being filled, not chosen by the user
};
