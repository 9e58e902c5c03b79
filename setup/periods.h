#pragma once
#include <QList>
#include <QString>

#include <array>

// Periods per day (tb_set_sys_jieshu): four fixed choices, each with its split
// into morning and afternoon periods.
namespace periods {

struct Option {
    int lb;     // option number 1..4
    int jnall;  // periods per day
    int jnam;   // morning periods
    int jnpm;   // afternoon periods
};

const std::array<Option, 4>& options();
// "每天排 6 节 （其中上午 4 节，下午 2 节）"
QString caption(const Option& o);

struct Setting {
    bool found = false;  // the table has a row
    int lb = 0;
    int jnall = 0;
};
Setting read();

// Slot codes whose period lies beyond jnall (their lessons and fixed lessons
// go when the day is shortened).
QList<int> slotsBeyond(int jnall);

// Rewrites the setting as option lb and deletes the lessons and fixed lessons
// of the periods beyond the new count, all or nothing.
void save(int lb);

}  // namespace periods
