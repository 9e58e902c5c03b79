#pragma once
#include "classes.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The grade and class filter on the view screens' tool bars (the box
// Picture1): com_find_nj ("所有年级" and the grades, chosen only), com_find_bj
// (the grade's classes, typed in digits or chosen), Image_search and cmd_reset
// ("重置"), and the hidden cmdSSSSSSX and Check_listview_select ("反选").
// Every change of the filter asks for the list to be rebuilt; a class chosen
// from the class box that leaves one row selects it.
class GradeFilter : public QWidget {
    Q_OBJECT
public:
    // withClass false: the grade alone (no class box).
    GradeFilter(QWidget* parent, bool withClass = true);

    QComboBox* com_find_nj;
    QComboBox* com_find_bj = nullptr;
    QToolButton* Image_search;
    QPushButton* cmd_reset;
    QPushButton* cmdSSSSSSX;
    QCheckBox* Check_listview_select;

    // The list the filter drives (for the one-row selection and "反选").
    void setList(QTreeWidget* list) { list_ = list; }
    // Lists the grades with "所有年级" chosen, which rebuilds the list.
    void load();
    // The grade and class chosen; a class box that holds no number means
    // every class of the grade.
    views::Scope scope() const;
    bool allGrades() const;
    // False, after the warning the class box gives, when it holds a class
    // number beyond the grade's classes (typed and refused, but left there).
    bool classInRange() const;

signals:
    // The filter changed (before any message or rebuild).
    void changed();
    void rebuild();
    // A class chosen in the class box left one row, now current.
    void onlyRowSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void gradeChosen();
    void classTyped(const QString& text);
    void classChosen();

    QTreeWidget* list_ = nullptr;
    int classes_ = 0;  // of the chosen grade
};
