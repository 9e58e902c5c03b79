#pragma once
#include "history.h"
#include "workbench.h"

#include <QString>

// Placing and removing one lesson by a click on a week grid. The rules ask
// the screen what its grids show at the slot, put their questions through the
// message facade and write tbkebiao. The checks and the write of one click
// run in one transaction, so a failure never leaves half a placement.
namespace scheduling {

// What the two grids of a screen show at a slot. The class grid's caption is
// the occupancy test: a slot showing only a fixed lesson counts as taken.
class GridView {
public:
    virtual ~GridView() = default;
    virtual QString classCaption(int jc) const = 0;
    virtual QString teacherCaption(int jc) const = 0;
};

enum class Grid { Class, Teacher };

// Left click: one lesson of s.xm in s.xk for the class of s at jc. From the
// class grid the teacher's lessons elsewhere at jc are asked about too.
// True when a lesson was written (the rows written in *done). Needs a
// complete selection.
bool place(Grid from, const Selection& s, int jc, const GridView& view, Change* done = nullptr);

// Right click: removes one lesson at jc, of the class (class grid, needs a
// chosen class) or of the teacher (teacher grid, needs a teacher). True when
// a lesson was deleted (the rows as they were in *done).
bool remove(Grid from, const Selection& s, int jc, const GridView& view, Change* done = nullptr);

}  // namespace scheduling
