#pragma once
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;

// The pieces the 选课走班 screens share.
namespace zbui {

QPushButton* button(const QString& name, const QString& text, QWidget* parent);
// A titled frame holding one control.
QGroupBox* frame(const QString& name, const QString& title, QWidget* inside, QWidget* parent);
// The grade a grade picker shows ("1 . 高一" is 1), 0 for none.
int gradeOf(const QComboBox* box);
// Shows the grade nj in the picker without telling its listeners.
void showGrade(QComboBox* box, int nj);

}  // namespace zbui
