#pragma once
#include "forming.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Teachers and rooms for the teaching groups, as suggestions the clerk can
// change: a group keeps what it has; the others get one of the grade's
// teachers of the subject (the least loaded who is free in that block) and
// a room (the 行政班 room most of its students come from, when free in that
// block, else a room of the school big enough).
namespace zouban {

struct Room {
    QString name;
    int seats = 0;  // 0: not known
};

// teachers: subject -> the grade's teachers of it. classRoom: class -> the
// name of its room. rooms: the other rooms. studentsClass: 学号 -> class.
// Lines for what could not be given.
QStringList suggestTeachersAndRooms(QList<Group>& groups, const QHash<QString, QStringList>& teachers,
                                    const QHash<int, QString>& classRoom, const QList<Room>& rooms,
                                    const QHash<QString, int>& studentsClass);

}  // namespace zouban
