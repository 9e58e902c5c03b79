#pragma once
#include <QObject>

class QComboBox;
class QLineEdit;
class QWidget;

namespace inputs {

// Lets only digits, Backspace and Enter through; other keys are refused with
// "只能录入数字" (warning, "警告"), pasted text that is not all digits is
// refused silently. Works on line edits and editable combo boxes.
void digitsOnly(QWidget* box);

// A grade picker can only be chosen from: typing is refused with
// "年级只能选择，不从能键盘录入" (warning, "警告").
void noTyping(QComboBox* box);

// Fills a grade picker with "nj . njmc" of every grade, ordered by nj, after
// optional leading items ("所有年级", "选择年级").
void fillGrades(QComboBox* box, const QStringList& leading = {});

}  // namespace inputs
