#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QDialog;
class QMdiArea;
class QWidget;

// Where every screen of the program is registered under the object name of
// its main-menu item ("munSet_nianji"), so the menus, the tool bar and the
// help screen's step buttons open it the same way. Items whose screen is not
// registered stay disabled.
namespace screens {

enum class Mode {
    Modal,         // a dialog shown modally
    ModalLoading,  // the same, loaded behind the frmLoading notice
    ChildLoading,  // a child window of the main window, behind the notice
    Modeless,      // a separate window that is not modal
    Command,       // no screen: the factory does the work and returns null
};

using Factory = std::function<QWidget*(QWidget* parent)>;

void add(const QString& name, Mode mode, Factory factory);
bool has(const QString& name);
// Makes the screen without showing it (for tools that picture the screens);
// null when nothing is registered or the screen declined to open.
QWidget* make(const QString& name, QWidget* parent);
// Names of every registered screen.
QStringList names();
// Opens it as its menu item does; false when nothing is registered.
bool open(const QString& name, QWidget* parent);
// Esc does nothing on the program's screens: they close by their own buttons
// and the window's close box, so a stray Esc never loses a selection or
// unsaved typing. (Message boxes and file dialogs keep closing on Esc.)
// screens::open applies it to every dialog it opens.
// The same rule makes Enter press the focused button (as Space does), and,
// in a text box given one by enterPresses(), the dialog's main action.
void ignoreEscape(QDialog* dialog);

// In these boxes (line edits, editable drop-downs, or a frame holding them)
// Enter presses button, when it is enabled: add in the roster, save in the
// set-up screens. Boxes with Enter actions of their own are not given one.
void enterPresses(std::initializer_list<QWidget*> boxes, QAbstractButton* button);

// The screens that need a grade (scheduling, look-up, summary, printing)
// call this while loading: with no grade at all it tells the user to set up
// grades and start again, ends the program and returns false.
bool requireGrades();

// Gives a window its preferred size, at least minWidth wide, but never more
// than the screen leaves room for (and never less than its minimum).
void fitToScreen(QWidget* w, int minWidth = 0);

// The main window's child-window area (set by the main window).
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

}  // namespace screens
