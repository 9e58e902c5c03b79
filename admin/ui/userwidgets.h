#pragma once
#include <QString>

class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// Pieces the two user screens share.
namespace userui {

QLineEdit* box(QWidget* parent, const char* name);
// A grey note beside a box.
QLabel* note(QWidget* parent, const QString& text);
// Adds a row to a form: label, box and an optional note after it.
void line(QGridLayout* form, int* row, const QString& label, QLineEdit* box, const QString& noteText = {});
// Leaving the e-mail box with an address that is not valid: says so and
// empties the box. Focus lost to another window or a pop-up does not count.
void checkEmailOnLeave(QLineEdit* email, const QEvent* focusOut);

}  // namespace userui
