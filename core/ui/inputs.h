#pragma once
#include <QObject>
#include <QString>

class QComboBox;
class QEvent;
class QLineEdit;
class QWidget;

namespace inputs {

// The first item of a class box that stands for no class chosen yet.
inline const QString kChooseClass = QStringLiteral("选择班级");

// Typed characters must be digits: any other printable character is refused
// with "只能录入数字" (warning, "警告"); so is pasted or dropped text that is
// not all digits. Full-width digits (from a Chinese input method) count as
// the digits they are. Navigation, editing and shortcut keys (Tab, Delete,
// Esc, Ctrl+A/C/V/X/Z ...) work as anywhere. Works on line edits and
// editable combo boxes. placeholder is a first item the box may show as it
// stands (kChooseClass); what is typed or pasted into it replaces it.
void digitsOnly(QWidget* box, const QString& placeholder = {});

// A grade picker can only be chosen from: a typed printable character (or an
// input method's text) is refused with "年级只能选择，不从能键盘录入"
// (warning, "警告"); navigation and shortcut keys work as anywhere.
void noTyping(QComboBox* box);

// True for a focus-in event that means the user entered the box (a click,
// Tab, a shortcut), false when focus merely comes back to the window after
// another application or a message box, or after a pop-up closed.
bool enteredByUser(const QEvent* e);

// Fills a grade picker with "nj . njmc" of every grade, ordered by nj, after
// optional leading items ("所有年级", "选择年级").
void fillGrades(QComboBox* box, const QStringList& leading = {});

}  // namespace inputs
