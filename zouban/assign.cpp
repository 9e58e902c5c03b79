#include "assign.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace zouban {

QStringList suggestTeachersAndRooms(QList<Group>& groups, const QHash<QString, QStringList>& teachers,
                                    const QHash<int, QString>& classRoom, const QList<Room>& rooms,
                                    const QHash<QString, int>& studentsClass) {
    QStringList notes;
    QHash<QString, int> load;  // teacher -> groups
    QHash<int, QSet<QString>> busy, taken;  // kind*100+block -> teachers, rooms
    for (const Group& g : groups) {
        const int key = int(g.course.kind) * 100 + g.block;
        if (!g.teacher.isEmpty()) ++load[g.teacher], busy[key].insert(g.teacher);
        if (!g.room.isEmpty()) taken[key].insert(g.room);
    }
    // Biggest groups choose first.
    QList<int> order;
    for (int i = 0; i < groups.size(); ++i) order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return groups[a].members.size() > groups[b].members.size(); });
    for (int i : order) {
        Group& g = groups[i];
        const int key = int(g.course.kind) * 100 + g.block;
        if (g.teacher.isEmpty()) {
            QString best;
            for (const QString& t : teachers.value(g.course.subject))
                if (!busy[key].contains(t) && (best.isEmpty() || load.value(t) < load.value(best))) best = t;
            if (best.isEmpty()) {
                notes << QStringLiteral("%1（%2）：本年级的%3教师在这个时段都已有教学班")
                             .arg(g.name(), blockName(g.course.kind, g.block), g.course.subject);
            } else {
                g.teacher = best;
                ++load[best];
                busy[key].insert(best);
            }
        }
        if (g.room.isEmpty()) {
            // The classes its students come from, most students first (then by class).
            std::map<int, int> from;  // class -> members
            for (const QString& m : g.members) ++from[studentsClass.value(m)];
            QList<std::pair<int, int>> byCount(from.begin(), from.end());
            std::stable_sort(byCount.begin(), byCount.end(), [](auto a, auto b) { return a.second > b.second; });
            for (const auto& [c, n] : byCount) {
                const QString r = classRoom.value(c);
                if (!r.isEmpty() && !taken[key].contains(r)) {
                    g.room = r;
                    break;
                }
            }
            if (g.room.isEmpty())
                for (const QString& r : classRoom)
                    if (!taken[key].contains(r)) {
                        g.room = r;
                        break;
                    }
            if (g.room.isEmpty())
                for (const Room& r : rooms)
                    if (!taken[key].contains(r.name) && (r.seats == 0 || r.seats >= g.members.size())) {
                        g.room = r.name;
                        break;
                    }
            if (g.room.isEmpty())
                notes << QStringLiteral("%1（%2）：这个时段没有空余的教室").arg(g.name(), blockName(g.course.kind, g.block));
            else taken[key].insert(g.room);
        }
    }
    return notes;
}

}  // namespace zouban
