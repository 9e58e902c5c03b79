#pragma once
#include "changemodel.h"
#include "termcalendar.h"

#include <QString>

class DateBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QWidget;

// What the forms of the daily changes share.
namespace tdkui {

// The calendar as stored (an empty one after a failure, which was told).
tdk::Calendar calendar();

// True when the date lies in the term; otherwise tells so and asks whether
// to set the calendar now, opening 校历设置 on Yes; false then.
bool inTerm(const tdk::Calendar& c, const QDate& d, QWidget* parent);

// The day a dated screen starts on: today when it has lessons, else the next
// day of the term that has; today when the term has none.
QDate startDay(const tdk::Calendar& c);

// A date box whose dates without a year take the year that puts them into
// the term of *calendar (the screen's, which it may reload).
DateBox* dateBox(const QString& name, QWidget* parent, const tdk::Calendar* calendar);

// Asks before a change is undone ("撤销 … 的安排（…）吗？"), naming the
// arrangements of the lessons a swap gave, which go with it.
bool askUndo(const tdk::Record& r);

// A push button that Enter in a box does not press.
QPushButton* button(const QString& name, const QString& text, QWidget* parent);

// An editable box of the roster's names that completes what is typed.
QComboBox* teacherBox(const QString& name, QWidget* parent);

// A report list in a named frame.
QTreeWidget* list(const QString& name, QWidget* parent, const QStringList& headers, const QList<int>& widths);
QGroupBox* frame(const QString& name, const QString& title, QWidget* parent, QWidget* content);

}  // namespace tdkui
