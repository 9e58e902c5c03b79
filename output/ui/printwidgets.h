#pragma once
#include "classstep.h"

#include <QFrame>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace printui {

// A drop-down box; an editable one takes typed text without adding items.
QComboBox* combo(QWidget* parent, const QString& name, bool editable = false);
// The week a printout shows, in a two-week school: 两周 (both in one grid),
// 单周 or 双周 alone; the box stands in a row of its own (its parent widget,
// labelled 打印周次) that is hidden in a school whose weeks are alike.
QComboBox* weekChoice(QWidget* parent, const QString& name);
// The week chosen (a twoweek::Parity; Every when the row is hidden).
int shownWeek(const QComboBox* box);
// A push button that is never the default button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);

// The class stepping buttons: with "选择年级" chosen in the grade box the
// class box is emptied; otherwise its text steps (which fires its change).
void stepClass(QComboBox* gradeBox, QComboBox* classBox, classstep::Step s, int classes);
// Fills a class box with "选择班级" and 1..classes (empty with no grade).
void fillClasses(QComboBox* classBox, int classes);

// The class finder of both printing screens: the grade box com_find_nj
// (chosen only), the class box com_find_bj (digits only) and the four
// stepping buttons, laid out in rows 0 and 1 of a grid. classes() tells the
// number of classes of the chosen grade.
struct ClassFinder {
    ClassFinder(QWidget* parent, QGridLayout* grid, std::function<int()> classes);
    QComboBox* grade;
    QComboBox* cls;
};

}  // namespace printui

