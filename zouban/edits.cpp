/*
 * Checked edits to a list of formed teaching groups. Each edit first validates its indices and its
 * rules; on any refusal it returns a message and leaves the list as it was, and on success it
 * changes the list and returns an empty string. A block is identified by course kind plus block
 * number. A course is identified by subject and level within a block. The indices are positions in
 * the list, so an insert by splitGroup or a removal by mergeGroups shifts the positions that
 * follow.
 */
#include "edits.h"

#include <set>

namespace zouban {

namespace {

// 走班 and 学考 blocks are numbered separately, so a block number alone does not identify a time slot.
bool sameBlock(const Group& a, const Group& b) {
    return a.course.kind == b.course.kind && a.block == b.block;
}

// The course's classNo and the group number are not compared.
bool sameCourse(const Group& a, const Group& b) {
    return a.course.subject == b.course.subject && a.course.level == b.course.level && sameBlock(a, b);
}

QString blockOf(const Group& g) { return blockName(g.course.kind, g.block); }

}  // namespace

QString moveStudent(QList<Group>& groups, int from, int to, const QString& number, const Settings& o) {
    // Covers a from or to index that is out of range or equal to the other.
    if (from < 0 || to < 0 || from >= groups.size() || to >= groups.size() || from == to)
        return QStringLiteral("请选择要调入的教学班");
    Group& a = groups[from];
    Group& b = groups[to];
    // Only the source group's membership is checked; the target's is not.
    if (!a.members.contains(number)) return QStringLiteral("学号 %1 不在%2").arg(number, a.name());
    if (!sameCourse(a, b))
        return QStringLiteral("%1和%2不是同一时段的同一科目，学生只能在同一时段的同科教学班之间调动（否则会在一个时段上两个教学班）")
            .arg(a.name(), b.name());
    // Counts the target after the move. With capacity 45, a target that already holds 45 students
    // is refused.
    if (b.members.size() + 1 > o.capacity)
        return QStringLiteral("%1已有 %2 人，再调入就超过了容量 %3").arg(b.name()).arg(b.members.size()).arg(o.capacity);
    // removeOne removes the first match of the number.
    a.members.removeOne(number);
    b.members.append(number);
    return {};
}

QString splitGroup(QList<Group>& groups, int g, const Settings& o) {
    if (g < 0 || g >= groups.size()) return QStringLiteral("请选择要拆分的教学班");
    Group& a = groups[g];
    if (a.members.size() < 2) return QStringLiteral("%1不足 2 人，不能拆分").arg(a.name());
    // A rooms value of zero means no room limit is applied.
    if (o.rooms > 0) {
        int inBlock = 0;
        // The count includes a itself. With 6 rooms and 6 groups in the block, the split is
        // refused.
        for (const Group& x : groups) inBlock += sameBlock(x, a) ? 1 : 0;
        if (inBlock + 1 > o.rooms)
            return QStringLiteral("%1已有 %2 个教学班，只有 %3 间教室").arg(blockOf(a)).arg(inBlock).arg(o.rooms);
    }
    // Numbers are collected across every block for the same subject, level and kind, so the new
    // group's name cannot repeat one used elsewhere.
    std::set<int> used;
    for (const Group& x : groups)
        if (x.course.subject == a.course.subject && x.course.level == a.course.level && x.course.kind == a.course.kind)
            used.insert(x.number);
    Group half;
    half.course = a.course;
    half.block = a.block;
    // Takes the lowest free number: with 1, 2 and 4 used, the new group gets 3.
    half.number = 1;
    while (used.count(half.number)) ++half.number;
    // The original group keeps the larger half: 7 members leave 4 here and put 3 in the new group.
    const int keep = int(a.members.size() + 1) / 2;
    half.members = a.members.mid(keep);
    a.members = a.members.mid(0, keep);
    // The new group sits right after the original; its teacher and room stay at Group's defaults.
    groups.insert(g + 1, half);
    return {};
}

QString mergeGroups(QList<Group>& groups, int into, int other, const Settings& o) {
    if (into < 0 || other < 0 || into >= groups.size() || other >= groups.size() || into == other)
        return QStringLiteral("请选择要合并的教学班");
    Group& a = groups[into];
    // b refers into groups. Its members are read before removeAt, which would invalidate that
    // reference.
    const Group& b = groups[other];
    if (!sameCourse(a, b)) return QStringLiteral("%1和%2不是同一时段的同一科目，不能合并").arg(a.name(), b.name());
    // The sum of both sizes is checked, so two groups of 23 under capacity 45 are refused.
    if (a.members.size() + b.members.size() > o.capacity)
        return QStringLiteral("合并后有 %1 人，超过了容量 %2").arg(a.members.size() + b.members.size()).arg(o.capacity);
    a.members += b.members;
    // When other comes before into, the merged group's index moves down by one.
    groups.removeAt(other);
    return {};
}

QString setTeacherAndRoom(QList<Group>& groups, int g, const QString& teacher, const QString& room, int seats) {
    if (g < 0 || g >= groups.size()) return QStringLiteral("请选择教学班");
    const Group& a = groups[g];
    // Only the other groups of the same block are compared with this one.
    for (int i = 0; i < groups.size(); ++i) {
        if (i == g || !sameBlock(groups[i], a)) continue;
        if (!teacher.isEmpty() && groups[i].teacher == teacher)
            return QStringLiteral("%1在%2已教%3，同一时段不能再教%4").arg(teacher, blockOf(a), groups[i].name(), a.name());
        // An empty teacher or room skips its clash check and clears that field when the edit is
        // taken.
        if (!room.isEmpty() && groups[i].room == room)
            return QStringLiteral("%1在%2已是%3的教室").arg(room, blockOf(a), groups[i].name());
    }
    // Seats are checked only when a room is given and seats is positive.
    if (!room.isEmpty() && seats > 0 && a.members.size() > seats)
        return QStringLiteral("%1有 %2 人，%3只能容纳 %4 人").arg(a.name()).arg(a.members.size()).arg(room).arg(seats);
    // Written through groups[g] because a is a const reference.
    groups[g].teacher = teacher;
    groups[g].room = room;
    return {};
}

}  // namespace zouban
