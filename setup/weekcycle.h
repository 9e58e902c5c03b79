#pragma once
#include "twoweek.h"

#include <QDate>
#include <QHash>
#include <QStringList>

// The school's setting of the two-week cycle (单双周) as the set-up screen
// keeps it: the cycle, and the week each make-up day of the term's calendar
// follows.
namespace weekcycle {

struct Setting {
    twoweek::Cycle cycle;
    // Make-up days of the calendar and the week they follow (twoweek::Every:
    // the week they stand in).
    QHash<QDate, int> makeUp;
    bool operator==(const Setting&) const = default;
};
// Throws db::Error.
Setting read();

// What keeps a school from going back to every week alike: its lessons of
// 单周 or 双周 and its quotas with a half lesson, one line each, in grade,
// class and slot order ("高一(1) 周二第3节 音乐（张三） 单周", "高一(1) 音乐 应排 1.5
// 节"). Throws db::Error.
QStringList inTheWay();

// Stores the setting in one transaction: refused (false, nothing changed)
// when it goes back to every week alike while something is in the way
// (listed in *lines). Throws db::Error.
bool save(const Setting& s, QStringList* lines = nullptr);

// The lines of inTheWay() written as a new workbook at path (序号 and what
// stands in the way, a row each). False with a reason when it cannot be.
bool writeInTheWay(const QStringList& lines, const QString& path, QString* error = nullptr);

}  // namespace weekcycle
