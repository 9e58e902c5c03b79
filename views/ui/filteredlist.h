#pragma once
#include "classes.h"
#include "viewwidgets.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class GradeFilter;
class QTreeWidget;
class QWidget;
class WaitNotice;

// The parts of the view screens that list classes (or grades) under the
// grade filter: the screen's tool bar with the filter at its right edge, the
// list, and the red wait notice shown while the list is rebuilt. Made with
// their control names, parented to the screen, which lays them out.
class FilteredList {
public:
    // withClass false: a grade filter without a class box.
    FilteredList(QWidget* owner, const QString& listName, bool withClass = true);

    viewui::ViewToolBar* Toolbar1;
    GradeFilter* Picture1;
    QTreeWidget* list;
    WaitNotice* picLOAD;

    // The rows of a scope, each from the hidden ID column on.
    std::function<QList<QStringList>(const views::Scope&)> rows;
    // A row was clicked, released a key on, or is the one row left.
    std::function<void()> picked;

    // The screen's layout: the tool bar above, the side (if any) left of the
    // list.
    void layOut(QWidget* side = nullptr);
    // Puts the filter at the tool bar's right edge (after the screen's
    // buttons) and lists with "所有年级" chosen.
    void start(const QList<viewui::Column>& columns);
    // Lists again; the row of the class shown stays current. A class shown
    // that is no longer listed (its grade or class deleted meanwhile) is
    // forgotten and lost() runs, so the screen clears what it showed of it.
    void rebuild();
    std::optional<views::ClassRef> shown;
    std::function<void()> lost;
    // Runs an export behind the wait notice; hide hides it before a failure
    // message. A class number beyond the grade is refused first.
    void exportList(const std::function<void(const std::function<void()>& hide)>& run);

private:
    void pick();

    QWidget* owner_;
};
