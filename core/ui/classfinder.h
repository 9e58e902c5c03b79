#pragma once
#include <QGroupBox>

class QComboBox;
class QPushButton;

// The class finder of the scheduling and look-up screens: a grade picker
// ("nj . njmc", chosen only), a class box (1..the grade's class count, typed
// digits or chosen) and the buttons " 查 找 ", "首班", "上一班", "下一班" and
// "末班". Changing the class box's text, by typing, choosing or a button,
// emits classChanged; the screen runs its class-chosen steps on it.
class ClassFinder : public QGroupBox {
    Q_OBJECT
public:
    // frameName is the frame's control name ("frm_bj", "Frame1").
    ClassFinder(const QString& frameName, QWidget* parent);

    QComboBox* com_find_nj;
    QComboBox* com_find_bj;
    QPushButton* cmd_bj_find;
    QPushButton* cmd_bj_first;
    QPushButton* cmd_bj_pre;
    QPushButton* cmd_bj_next;
    QPushButton* cmd_bj_last;

    // Lists every grade and chooses the first (which empties the class box).
    // False when the school has no grade.
    bool fillGrades();
    // The chosen grade's number and name ("" when none).
    QString gradeNo() const;
    QString gradeName() const;
    // The chosen grade's class count.
    int maxClass() const { return maxClass_; }
    // The class box's text, trimmed.
    QString classText() const;
    void setClassText(const QString& text);
    // Previous or next class: an empty box goes to class 1; nothing happens
    // before class 1 or at the grade's last class.
    void step(int delta);
    // Shows a class: its grade in the picker and its number in the class box.
    void show(int nj, int bj);

    // The range message of a class number above the grade's class count.
    static QString outOfRangeText(int maxClass);
    // False, with the range message, when the class box holds a number above
    // the grade's class count (or, strict, also below 1).
    bool checkRange(bool strict = false) const;

signals:
    // A grade was chosen; the class box is empty again.
    void gradeChanged();
    void classChanged();
    void findClicked();

private:
    void gradeChosen();

    int maxClass_ = 0;
};
