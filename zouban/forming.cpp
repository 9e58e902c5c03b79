/*
 * Forms teaching groups by assigning each student's courses to blocks and then cutting every
 * block's course cells into groups. form runs formKind for 走班 and, when otherWalks is set, for 学考.
 * formKind interns courses into an Arrangement, ties together positions that must share a block
 * (pinned groups and a class's kept subjects), and computes a lower bound on the number of blocks.
 * It then anneals block counts upward from that bound and keeps the best result by (hard, small,
 * cost). Students in blocks still over their rooms or teachers are dropped, and each remaining
 * cell is split into groups. weekProblem checks the block counts against the week's free periods,
 * and audit rechecks any group list.
 */
#include "forming.h"

#include <QMap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <random>
#include <set>
#include <vector>

namespace zouban {

// A positive classNo marks a course kept within one class, which is named after that class; any
// other group is named by its number.
QString Group::name() const {
    if (course.classNo > 0) return course.name() + QStringLiteral("(%1)班").arg(course.classNo);
    return course.name() + QStringLiteral("%1班").arg(number);
}

QString blockName(Kind kind, int block) {
    // Blocks 0 to 25 become the letters A to Z, and from 26 on the number block + 1 is used. So
    // block 2 is "走班C" and block 26 is "走班27".
    const QString letter = block < 26 ? QString(QChar(u'A' + block)) : QString::number(block + 1);
    return (kind == Kind::Chosen ? QStringLiteral("走班") : QStringLiteral("学考")) + letter;
}

// A chosen course's level is 选考 plus the student's layer for that subject, for example "选考A", or
// plain 选考 when there is no layer. Other courses are listed only when otherWalks is set: each
// model subject the student did not choose, at level 学考.
QList<Course> coursesOf(const Student& s, const Settings& o, Kind kind) {
    QList<Course> out;
    if (kind == Kind::Chosen) {
        for (const QString& subject : s.chosen) out.append({subject, kChosen + s.layer.value(subject), Kind::Chosen, 0});
    } else if (o.otherWalks) {
        for (const QString& subject : subjectsOf(o.model))
            if (!s.chosen.contains(subject)) out.append({subject, kOther, Kind::Other, 0});
    }
    return out;
}

namespace {

constexpr long kHard = 1000000;  // a group beyond the rooms or the teachers of a block
constexpr long kGroup = 4000;    // every group is a teacher's lessons and a room
// For example, a cell of 6 students with minSize 10 adds 4 × 400 = 1600.
constexpr long kSmall = 400;     // per student a group lacks of the minimum size
// And the sum of the groups' sizes squared, which is least when the groups
// of a course are even across the blocks (never worth a group more: a
// group less saves about a full group's size squared, below kGroup).

// One kind's arrangement as the search sees it: each student's courses
// (internal ids: one per course, one per course kept in a class, one per
// pinned group) and the block of each.
class Arrangement {
public:
    // A tie is a set of (student, position) pairs that always share one block. Fixed ties come
    // from pinned groups, and anneal never moves them.
    struct Tie {
        std::vector<std::pair<int, int>> members;  // (student, position)
        bool fixed = false;
        // For a class tie, home is the class number plus the count of that class's earlier ties.
        // So class 3's two kept subjects get homes 3 and 4, which become different blocks modulo
        // the block count.
        int home = 0;  // where it starts: a class's ties in different blocks
    };

    // formKind overwrites these defaults from the settings.
    int blocks = 0, cap = 45, minSize = 10, rooms = 0;
    std::vector<Course> courses;
    std::vector<int> pinnedGroup;  // course id -> index into the pinned list, or -1
    std::vector<int> subjectOf;    // course id -> subject index
    std::vector<int> teacherLimit; // subject index -> teachers (INT_MAX: no limit)
    // For each student and position: cs holds the course id, bl the block (-1 once the student is
    // dropped), and tie the tie index (-1 when untied).
    std::vector<std::vector<int>> cs, bl, tie;  // per student, per position
    std::vector<Tie> ties;

    // A linear intern keyed on both the course and the pinned index, so each pinned group gets its
    // own id and its own cell. subjectOf starts at -1; the caller must fill it before reset,
    // because change indexes the teacher counts by it.
    int courseId(const Course& c, int pinned = -1) {
        for (int i = 0; i < int(courses.size()); ++i)
            if (courses[i] == c && pinnedGroup[i] == pinned) return i;
        courses.push_back(c);
        pinnedGroup.push_back(pinned);
        subjectOf.push_back(-1);
        return int(courses.size()) - 1;
    }

    // Rebuilds every count and cost_ from bl, skipping positions at -1. It must run after bl is
    // final and before any read of cost, hard, small or the counts.
    void reset() {
        const int C = int(courses.size()), S = int(teacherLimit.size());
        n_.assign(size_t(blocks) * C, 0);
        gb_.assign(blocks, 0);
        sg_.assign(size_t(blocks) * S, 0);
        cost_ = 0;
        for (size_t i = 0; i < cs.size(); ++i)
            for (size_t j = 0; j < cs[i].size(); ++j)
                if (bl[i][j] >= 0) change(bl[i][j], cs[i][j], +1);
    }

    long cost() const { return cost_; }
    // Adds up the groups beyond the rooms and beyond each subject's teacher limit, block by block.
    // Subjects with limit INT_MAX never count.
    long hard() const {
        long h = 0;
        for (int b = 0; b < blocks; ++b) {
            if (rooms > 0) h += std::max(0, gb_[b] - rooms);
            for (size_t s = 0; s < teacherLimit.size(); ++s)
                h += std::max(0, sg_[b * teacherLimit.size() + s] - teacherLimit[s]);
        }
        return h;
    }
    // Counts non-empty cells below minSize, leaving pinned cells out.
    int small() const {
        int k = 0;
        for (size_t c = 0; c < courses.size(); ++c)
            for (int b = 0; b < blocks; ++b) {
                const int v = n_[b * courses.size() + c];
                if (v > 0 && v < minSize && pinnedGroup[c] < 0) ++k;
            }
        return k;
    }
    int count(int b, int c) const { return n_[size_t(b) * courses.size() + c]; }
    int groupsIn(int b) const { return gb_[b]; }
    int subjectGroups(int b, int s) const { return sg_[size_t(b) * teacherLimit.size() + s]; }

    // Takes student i out of every block.
    void drop(int i) {
        // Every position of the student is cleared, not only the offending one, so she leaves all
        // blocks and all later loops skip her.
        for (size_t j = 0; j < cs[i].size(); ++j)
            if (bl[i][j] >= 0) change(bl[i][j], cs[i][j], -1), bl[i][j] = -1;
    }

    // The position must be placed (bl[i][j] >= 0) before the call, since change indexes counts by
    // the old block.
    void move(int i, int j, int to) {
        change(bl[i][j], cs[i][j], -1);
        bl[i][j] = to;
        change(to, cs[i][j], +1);
    }
    // The position of student i's course in block b, or -1.
    int at(int i, int b) const {
        // Returns the first matching position.
        for (size_t j = 0; j < bl[i].size(); ++j)
            if (bl[i][j] == b) return int(j);
        return -1;
    }

    // A pinned cell is always one group whatever its size; any other cell needs ceil(v / cap)
    // groups. With cap 45, 46 students need 2 groups.
    int groups(int c, int v) const {
        if (v <= 0) return 0;
        return pinnedGroup[c] >= 0 ? 1 : (v + cap - 1) / cap;
    }

private:
    // Each group costs kGroup, plus the squares of sizes spread as evenly as possible. For v = 46
    // and cap 45: g = 2, q = 23, r = 0, so the cost is 8000 + 2 × 529 = 9058.
    long cellCost(int c, int v) const {
        const long g = groups(c, v);
        long k = g * kGroup;
        if (g > 0) {
            const long q = v / g, r = v % g;
            k += r * (q + 1) * (q + 1) + (g - r) * q * q;
        }
        if (v > 0 && v < minSize && pinnedGroup[c] < 0) k += (minSize - v) * kSmall;
        return k;
    }
    // A limit of 0 means no limit.
    long over(int v, int limit) const { return limit > 0 && v > limit ? (v - limit) * kHard : 0; }

    // Keeps cost_ incremental. The cell's own cost is always updated, but the room and teacher
    // penalties are touched only when the cell's group count changes. That keeps cost_ equal to
    // the cells' costs plus the over() penalties that reset began from zero.
    void change(int b, int c, int d) {
        int& v = n_[size_t(b) * courses.size() + c];
        const int g0 = groups(c, v);
        cost_ -= cellCost(c, v);
        v += d;
        cost_ += cellCost(c, v);
        const int dg = groups(c, v) - g0;
        if (dg == 0) return;
        cost_ -= over(gb_[b], rooms);
        gb_[b] += dg;
        cost_ += over(gb_[b], rooms);
        const int s = subjectOf[c];
        int& t = sg_[size_t(b) * teacherLimit.size() + s];
        cost_ -= over(t, teacherLimit[s]);
        t += dg;
        cost_ += over(t, teacherLimit[s]);
    }

    std::vector<int> n_, gb_, sg_;
    long cost_ = 0;
};

// Simulated annealing over the students' blocks: a student swaps the blocks
// of two of her courses or moves one into a block she has free; the
// students kept together (a class's course, a pinned group) move as one.
void anneal(Arrangement& a, std::mt19937& rng) {
    // An empty arrangement returns at once.
    const int students = int(a.cs.size());
    if (students == 0) return;
    long positions = 0;
    for (const auto& c : a.cs) positions += long(c.size());
    // At least 40000 steps, otherwise 150 per position. For example, 300 students with 3 positions
    // each give 900 positions and 135000 steps.
    const long steps = std::max<long>(40000, positions * 150);
    const double t0 = 12000, t1 = 1;
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<int> tied;
    for (int t = 0; t < int(a.ties.size()); ++t)
        if (!a.ties[t].fixed) tied.push_back(t);

    // A worse state is accepted with probability exp(-d / temp). For d = 4000 that is about 0.72
    // at temp 12000 and effectively zero at temp 100. The temperature falls geometrically from
    // 12000 to 1.
    auto accept = [&](long before, double temp) {
        const long d = a.cost() - before;
        return d <= 0 || unit(rng) < std::exp(-double(d) / temp);
    };

    for (long step = 0; step < steps; ++step) {
        const double temp = t0 * std::pow(t1 / t0, double(step) / double(steps));
        const long before = a.cost();
        // About one step in eight moves a whole tie, and only when unfixed ties exist.
        if (!tied.empty() && rng() % 8 == 0) {
            // A tie to another block: each member trades with what she has there.
            const Arrangement::Tie& t = a.ties[tied[rng() % tied.size()]];
            // Members start in one block and move as one, so the first member's block is the tie's
            // block.
            const int from = a.bl[t.members[0].first][t.members[0].second];
            const int to = int(rng() % a.blocks);
            if (to == from) continue;
            // Refused when any member already has a tied position in the target block, because
            // moving it would split that other tie.
            bool ok = true;
            for (const auto& [i, j] : t.members) {
                const int k = a.at(i, to);
                if (k >= 0 && a.tie[i][k] >= 0) ok = false;
            }
            if (!ok) continue;
            // k is -1 when the member had nothing in the target block. The rollback then only
            // moves the tie's position back.
            std::vector<std::pair<int, int>> done;  // (student, position moved out of `to`)
            for (const auto& [i, j] : t.members) {
                const int k = a.at(i, to);
                if (k >= 0) a.move(i, k, from);
                a.move(i, j, to);
                done.emplace_back(i, k);
            }
            if (!accept(before, temp)) {
                for (size_t m = 0; m < done.size(); ++m) {
                    const auto [i, j] = t.members[m];
                    a.move(i, j, from);
                    if (done[m].second >= 0) a.move(i, done[m].second, to);
                }
            }
            continue;
        }
        // A single-position move, with a swap when the target block is occupied.
        const int i = int(rng() % students);
        const int positionsOf = int(a.cs[i].size());
        if (positionsOf == 0) continue;
        const int j = int(rng() % positionsOf);
        // A tied position moves only together with its tie.
        if (a.tie[i][j] >= 0) continue;
        const int from = a.bl[i][j];
        const int to = int(rng() % a.blocks);
        if (to == from) continue;
        const int k = a.at(i, to);
        if (k >= 0 && a.tie[i][k] >= 0) continue;
        // Whatever sat in the target block takes the vacated block, so this student does not gain
        // a second course in the block.
        if (k >= 0) a.move(i, k, from);
        a.move(i, j, to);
        if (!accept(before, temp)) {
            a.move(i, j, from);
            if (k >= 0) a.move(i, k, to);
        }
    }
}

struct KindOutcome {
    QList<Group> groups;
    KindReport report;
    QList<Unplaced> unplaced;
    QStringList notes;
};

// The class's two subjects most of its students share, for 定二走一.
std::pair<QString, QString> sharedPair(const QList<const Student*>& members) {
    // Pairs are keyed in each student's chosen order, so the same two subjects always form the
    // same key. With an empty class the result is two empty strings.
    std::map<std::pair<QString, QString>, int> pairs;
    for (const Student* s : members)
        for (int a = 0; a < s->chosen.size(); ++a)
            for (int b = a + 1; b < s->chosen.size(); ++b) ++pairs[{s->chosen[a], s->chosen[b]}];
    std::pair<QString, QString> best;
    int most = 0;
    for (const auto& [p, n] : pairs)
        if (n > most) most = n, best = p;
    return best;
}

KindOutcome formKind(const QList<Student>& students, const Settings& o, const QList<Group>& pinned, Kind kind) {
    KindOutcome out;
    const QStringList subjects = subjectsOf(o.model);
    Arrangement a;
    // Capacity is forced to at least 1 so the ceiling divisions are defined. Negative rooms become
    // 0, which means no room limit.
    a.cap = std::max(1, o.capacity);
    a.minSize = std::max(0, o.minSize);
    a.rooms = std::max(0, o.rooms);
    // A configured subject gets at least one teacher. Any subject left out of the configuration
    // gets no limit.
    for (const QString& s : subjects) a.teacherLimit.push_back(o.teachers.contains(s) ? std::max(1, o.teachers.value(s)) : INT_MAX);

    // Who is pinned where.
    QHash<QString, QList<int>> pinnedOf;  // 学号 -> pinned groups
    // Only pinned groups of this kind are considered.
    for (int g = 0; g < pinned.size(); ++g) {
        if (pinned[g].course.kind != kind) continue;
        for (const QString& m : pinned[g].members) pinnedOf[m].append(g);
    }

    // The classes' kept subjects.
    QHash<int, std::pair<QString, QString>> kept;
    // Kept subjects apply only to chosen courses, and only when keepTwo is set.
    if (o.keepTwo && kind == Kind::Chosen) {
        QHash<int, QList<const Student*>> byClass;
        for (const Student& s : students) byClass[s.classNo].append(&s);
        for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) kept.insert(it.key(), sharedPair(it.value()));
    }
    // Class ties use the class number and pinned ties use -pin - 1, so their keys never collide.
    // INT_MIN below means untied.
    std::map<std::pair<int, int>, int> tieOf;  // (class or -pinned-1, course id) -> tie
    QHash<int, int> classTies;                 // class -> its ties so far

    int mostCourses = 0;
    std::vector<int> studentOf;  // arrangement's student -> index in students
    for (int si = 0; si < students.size(); ++si) {
        const Student& s = students[si];
        const QList<Course> list = coursesOf(s, o, kind);
        // A student with no course of this kind is left out. studentOf maps arrangement indices
        // back to students.
        if (list.isEmpty()) continue;
        std::vector<int> cs, tie;
        for (const Course& c : list) {
            int pin = -1;
            // If several pinned groups match the course, the last one wins.
            for (int g : pinnedOf.value(s.number))
                if (pinned[g].course.subject == c.subject && pinned[g].course.level == c.level) pin = g;
            Course course = c;
            int tieKey = INT_MIN;
            // A pinned group takes precedence over a class's kept subject. A kept subject gets a
            // course carrying the class number, so each class forms a separate cell.
            if (pin >= 0) {
                course = pinned[pin].course;
                tieKey = -pin - 1;
            } else if (kept.contains(s.classNo) && (kept[s.classNo].first == c.subject || kept[s.classNo].second == c.subject)) {
                course.classNo = s.classNo;
                tieKey = s.classNo;
            }
            const int id = a.courseId(course, pin);
            a.subjectOf[id] = int(subjects.indexOf(course.subject));
            int t = -1;
            if (tieKey != INT_MIN) {
                // One tie is created per key and course id. A new tie is fixed when it is pinned,
                // and a class tie gets its home from the class's running tie count.
                auto [it, fresh] = tieOf.try_emplace({tieKey, id}, int(a.ties.size()));
                if (fresh) a.ties.push_back({{}, pin >= 0, tieKey >= 0 ? tieKey + classTies[tieKey]++ : 0});
                t = it->second;
                // The member's position is cs.size() before the push_back just below, which is
                // exactly this course's index.
                a.ties[t].members.emplace_back(int(a.cs.size()), int(cs.size()));
            }
            cs.push_back(id);
            tie.push_back(t);
        }
        mostCourses = std::max(mostCourses, int(cs.size()));
        a.cs.push_back(cs);
        a.tie.push_back(tie);
        studentOf.push_back(si);
    }
    if (a.cs.empty()) return out;

    // The lower bound: every course of a student in a block of its own; the
    // groups the courses need against the rooms and each subject's teachers.
    std::map<int, int> perCourse;
    // Pupil counts per course over all blocks. Splitting a course across blocks can only add
    // groups, so ceil(total / cap) never exceeds what any arrangement needs.
    for (const auto& cs : a.cs)
        for (int c : cs) ++perCourse[c];
    int allGroups = 0;
    std::vector<int> perSubject(subjects.size(), 0);
    for (const auto& [c, v] : perCourse) {
        const int g = a.groups(c, v);
        allGroups += g;
        perSubject[a.subjectOf[c]] += g;
    }
    // For example, 30 groups with 8 rooms gives a bound of 4, and 7 物理 groups with 2 teachers also
    // gives 4.
    int bound = mostCourses;
    QString why = QStringLiteral("每名学生有 %1 门课在%2教学班上").arg(mostCourses).arg(kind == Kind::Chosen ? kChosen : kOther);
    if (a.rooms > 0 && (allGroups + a.rooms - 1) / a.rooms > bound) {
        bound = (allGroups + a.rooms - 1) / a.rooms;
        why = QStringLiteral("至少 %1 个教学班，每个时段只有 %2 间教室").arg(allGroups).arg(a.rooms);
    }
    for (size_t s = 0; s < subjects.size(); ++s) {
        if (a.teacherLimit[s] == INT_MAX) continue;
        const int b = (perSubject[s] + a.teacherLimit[s] - 1) / a.teacherLimit[s];
        if (b > bound) {
            bound = b;
            why = QStringLiteral("%1至少 %2 个教学班，只有 %3 位教师").arg(subjects[s]).arg(perSubject[s]).arg(a.teacherLimit[s]);
        }
    }
    out.report.lowerBound = bound;
    out.report.boundWhy = why;

    const QString kindName = kind == Kind::Chosen ? kChosen : kOther;
    // When any student needs more positions than maxBlocks, no one of this kind is arranged. Those
    // students are listed as unplaced and no groups are returned.
    if (mostCourses > o.maxBlocks) {
        for (size_t i = 0; i < a.cs.size(); ++i)
            if (int(a.cs[i].size()) > o.maxBlocks)
                out.unplaced.append({students[studentOf[i]].number,
                                     QStringLiteral("%1课需要 %2 个走班时段，每周只能排下 %3 个").arg(kindName).arg(a.cs[i].size()).arg(o.maxBlocks)});
        out.notes << QStringLiteral("%1：需要 %2 个走班时段，每周只能排下 %3 个").arg(kindName).arg(mostCourses).arg(o.maxBlocks);
        return out;
    }

    // The fewest blocks that hold everything, from the bound up.
    std::mt19937 rng(o.seed * 7919u + unsigned(kind));
    // The seed is mixed with the kind, so the two kinds draw different random streams.
    std::optional<Arrangement> best;
    // Compared lexicographically: hard violations first, then small cells, then cost.
    auto worse = [](const Arrangement& x, const Arrangement& y) {
        return std::tuple(x.hard(), x.small(), x.cost()) > std::tuple(y.hard(), y.small(), y.cost());
    };
    // The bound is capped at maxBlocks but never set below mostCourses. Since mostCourses ≤
    // maxBlocks here, the loop runs at least once and best is always set at the dereference below.
    for (int blocks = std::max(mostCourses, std::min(bound, o.maxBlocks)); blocks <= o.maxBlocks; ++blocks) {
        Arrangement trial = a;
        trial.blocks = blocks;
        // Start: the students of one combination alike, pinned groups in their blocks.
        std::map<std::vector<int>, std::vector<int>> start;
        trial.bl.assign(trial.cs.size(), {});
        for (size_t i = 0; i < trial.cs.size(); ++i) {
            // Students with identical course lists share one shuffled order, so each combination
            // starts in the same blocks. The blocks are distinct, and there are enough of them
            // because blocks ≥ mostCourses.
            std::vector<int>& order = start[trial.cs[i]];
            if (order.empty()) {
                order.resize(blocks);
                for (int b = 0; b < blocks; ++b) order[b] = b;
                std::shuffle(order.begin(), order.end(), rng);
            }
            trial.bl[i].clear();
            for (size_t j = 0; j < trial.cs[i].size(); ++j) trial.bl[i].push_back(order[j]);
        }
        // Ties start in one block, a free one for each of its members.
        for (size_t t = 0; t < trial.ties.size(); ++t) {
            const auto& tie = trial.ties[t];
            const int c = trial.cs[tie.members[0].first][tie.members[0].second];
            // A pinned tie goes to its group's block, and a class tie to its home modulo the block
            // count.
            const int want = trial.pinnedGroup[c] >= 0 ? pinned[trial.pinnedGroup[c]].block : tie.home % blocks;
            for (const auto& [i, j] : tie.members) {
                const int k = trial.at(i, want);
                // Swapping with the position already in the wanted block keeps the student's
                // blocks distinct.
                if (k >= 0 && k != j) std::swap(trial.bl[i][k], trial.bl[i][j]);
                trial.bl[i][j] = want;
            }
        }
        trial.reset();
        anneal(trial, rng);
        // A later trial replaces the best only if it is strictly better, so more blocks are kept
        // only when they lower (hard, small, cost).
        if (!best || worse(*best, trial)) best = trial;
        // Stops at the first block count with no violations and no small cells.
        if (best->hard() == 0 && best->small() == 0) break;
    }
    Arrangement& r = *best;
    out.report.blocks = r.blocks;

    // Blocks still beyond their rooms or teachers: the students of the
    // smallest cells there are left out, with the reason.
    for (int b = 0; b < r.blocks; ++b) {
        for (;;) {
            // When the block has too many groups for its rooms, every course there is a candidate.
            // Otherwise only subjects over their teacher limit are.
            const bool rooms = r.rooms > 0 && r.groupsIn(b) > r.rooms;
            int worst = -1;
            for (size_t c = 0; c < r.courses.size(); ++c) {
                const int s = r.subjectOf[c];
                if (!rooms && r.subjectGroups(b, s) <= r.teacherLimit[s]) continue;
                if (r.count(b, int(c)) == 0 || r.pinnedGroup[c] >= 0) continue;
                // The smallest unpinned cell is picked, so the fewest students are left out.
                if (worst < 0 || r.count(b, int(c)) < r.count(b, worst)) worst = int(c);
            }
            // Also ends the loop when only pinned cells remain over the limits.
            if (worst < 0) break;
            const QString reason = rooms ? QStringLiteral("%1的教学班超过教室数 %2").arg(blockName(kind, b)).arg(r.rooms)
                                         : QStringLiteral("%1的%2教学班超过该科教师数").arg(blockName(kind, b), r.courses[worst].subject);
            for (size_t i = 0; i < r.cs.size(); ++i)
                for (size_t j = 0; j < r.cs[i].size(); ++j)
                    if (r.cs[i][j] == worst && r.bl[i][j] == b) {
                        out.unplaced.append({students[studentOf[i]].number, reason});
                        // drop empties the cell, so it is not picked again and the loop
                        // terminates. The student leaves all her other blocks as well.
                        r.drop(int(i));
                        // Exits only the position loop; the outer loop goes on to the other
                        // students of the same cell.
                        break;
                    }
        }
    }

    // The groups: each cell split into groups as even as the capacity
    // allows, the students of one class together.
    std::map<QString, std::set<int>> usedNumbers;
    // The pinned groups' numbers are reserved per course name, so new groups never reuse them.
    for (const Group& g : pinned)
        if (g.course.kind == kind) usedNumbers[g.course.name()].insert(g.number);
    for (int b = 0; b < r.blocks; ++b) {
        for (size_t c = 0; c < r.courses.size(); ++c) {
            QList<int> members;
            for (size_t i = 0; i < r.cs.size(); ++i)
                for (size_t j = 0; j < r.cs[i].size(); ++j)
                    if (r.cs[i][j] == int(c) && r.bl[i][j] == b) members.append(int(i));
            if (members.isEmpty()) continue;
            // A pinned cell yields the pinned group with its own members and only its block
            // updated.
            if (r.pinnedGroup[c] >= 0) {
                Group g = pinned[r.pinnedGroup[c]];
                g.block = b;
                out.groups.append(g);
                continue;
            }
            // Sorted by class and then 学号, so a class's students land in consecutive groups.
            std::stable_sort(members.begin(), members.end(), [&](int x, int y) {
                const Student& p = students[studentOf[x]];
                const Student& q = students[studentOf[y]];
                return std::pair(p.classNo, p.number) < std::pair(q.classNo, q.number);
            });
            const int n = int(members.size());
            // 50 students with cap 45 give 2 groups of 25; 91 students give 3 groups of 31, 30 and
            // 30.
            const int g = (n + r.cap - 1) / r.cap;
            int from = 0;
            std::set<int>& used = usedNumbers[r.courses[c].name()];
            for (int k = 0; k < g; ++k) {
                const int size = n / g + (k < n % g ? 1 : 0);
                Group group;
                group.course = r.courses[c];
                group.block = b;
                // The lowest free number for the course name is taken, shared across all blocks.
                int number = 1;
                while (used.count(number)) ++number;
                used.insert(number);
                group.number = number;
                for (int m = from; m < from + size; ++m) group.members << students[studentOf[members[m]]].number;
                from += size;
                out.groups.append(group);
            }
        }
    }

    // The figures and what they mean.
    out.report.groups = int(out.groups.size());
    std::map<QString, std::pair<int, int>> sizes;  // course -> (smallest, largest)
    for (const Group& g : out.groups) {
        // Class-kept groups are left out of both the spread and the small-group notes.
        if (g.course.classNo > 0) continue;
        const int n = int(g.members.size());
        auto [it, fresh] = sizes.try_emplace(g.course.name(), n, n);
        if (!fresh) it->second = {std::min(it->second.first, n), std::max(it->second.second, n)};
        // Pinned groups are never reported as small. Each member's combination is found by
        // searching the full student list.
        if (!g.pinned && n < a.minSize) {
            ++out.report.smallGroups;
            QMap<QString, int> combos;
            for (const QString& m : g.members)
                for (const Student& s : students)
                    if (s.number == m) ++combos[comboName(o.model, s.chosen)];
            QStringList parts;
            for (auto it = combos.cbegin(); it != combos.cend(); ++it) parts << QStringLiteral("%1 %2 人").arg(it.key()).arg(it.value());
            out.notes << QStringLiteral("%1（%2）只有 %3 人：%4").arg(g.name(), blockName(kind, g.block)).arg(n).arg(parts.join(QStringLiteral("，")));
        }
    }
    // The spread is the largest max-minus-min size over all courses.
    for (const auto& [name, s] : sizes) out.report.spread = std::max(out.report.spread, s.second - s.first);
    // Prepended so the summary comes before the small-group notes.
    out.notes.prepend(QStringLiteral("%1：%2 个时段（下限 %3：%4），%5 个教学班，同科教学班人数最多相差 %6")
                          .arg(kindName)
                          .arg(out.report.blocks)
                          .arg(out.report.lowerBound)
                          .arg(out.report.boundWhy)
                          .arg(out.report.groups)
                          .arg(out.report.spread));
    return out;
}

}  // namespace

// Both kinds receive the same pinned list, and formKind keeps only groups of its own kind. Reports
// are indexed by int(kind).
Formed form(const QList<Student>& students, const Settings& o, const QList<Group>& pinned) {
    Formed f;
    for (Kind kind : {Kind::Chosen, Kind::Other}) {
        // When otherWalks is off, the 学考 report keeps its default values.
        if (kind == Kind::Other && !o.otherWalks) continue;
        KindOutcome k = formKind(students, o, pinned, kind);
        f.groups += k.groups;
        f.kinds[int(kind)] = k.report;
        f.unplaced += k.unplaced;
        f.notes += k.notes;
    }
    return f;
}

QString weekProblem(const Formed& f, const Settings& o, int free) {
    const int chosen = f.kinds[int(Kind::Chosen)].blocks, other = o.otherWalks ? f.kinds[int(Kind::Other)].blocks : 0;
    // For example, 4 chosen blocks × 5 hours + 2 other blocks × 2 hours = 24. With only 22 free
    // periods, fit = (22 - 4) / 5 = 3.
    const int need = chosen * o.hoursChosen + other * o.hoursOther;
    if (need <= free) return {};
    // A non-positive hoursChosen is treated as 1 here.
    const int fit = std::max(0, (free - other * o.hoursOther) / std::max(1, o.hoursChosen));
    QString text = QStringLiteral("需要 %1 个走班时段，每周只能排下 %2 个").arg(chosen).arg(fit);
    return text + QStringLiteral("（走班课每周共 %1 节，各班除其他课和固定课外只剩 %2 节）").arg(need).arg(free);
}

// Returns one message per problem found, in the order found. An empty list means every check
// passed.
QStringList audit(const QList<Student>& students, const Settings& o, const QList<Group>& groups) {
    QStringList problems;
    // 学号 -> (kind, block) -> group, and course -> groups.
    QHash<QString, QHash<QString, int>> inCourse;
    QHash<QString, QHash<int, int>> inBlock;
    QHash<int, QHash<QString, int>> teachers;   // kind*100+block -> teacher -> group
    QHash<int, QHash<QString, int>> rooms;      // kind*100+block -> room -> group
    QHash<int, int> perBlock;
    for (int g = 0; g < groups.size(); ++g) {
        const Group& gr = groups[g];
        // The key combines kind and block as kind * 100 + block. The room check below splits it
        // back with / 100 and % 100.
        const int key = int(gr.course.kind) * 100 + gr.block;
        if (gr.members.size() > o.capacity)
            problems << QStringLiteral("%1有 %2 人，超过容量 %3").arg(gr.name()).arg(gr.members.size()).arg(o.capacity);
        if (!gr.teacher.isEmpty()) {
            // Each clash names the most recently recorded group, because insert overwrites the
            // entry.
            if (teachers[key].contains(gr.teacher))
                problems << QStringLiteral("%1在%2同时教%3和%4")
                                .arg(gr.teacher, blockName(gr.course.kind, gr.block), groups[teachers[key][gr.teacher]].name(), gr.name());
            teachers[key].insert(gr.teacher, g);
        }
        if (!gr.room.isEmpty()) {
            if (rooms[key].contains(gr.room))
                problems << QStringLiteral("%1在%2同时是%3和%4的教室")
                                .arg(gr.room, blockName(gr.course.kind, gr.block), groups[rooms[key][gr.room]].name(), gr.name());
            rooms[key].insert(gr.room, g);
        }
        ++perBlock[key];
        for (const QString& m : gr.members) {
            const QString course = gr.course.subject + gr.course.level;
            // The course is keyed by subject + level, so layered levels such as 选考A and 选考B count
            // as different courses.
            if (inCourse[m].contains(course))
                problems << QStringLiteral("学号 %1 同时在%2和%3").arg(m, groups[inCourse[m][course]].name(), gr.name());
            inCourse[m].insert(course, g);
            // The same block number under the two kinds gives different keys, so 走班 and 学考 are
            // checked separately.
            if (inBlock[m].contains(key))
                problems << QStringLiteral("学号 %1 在%2同时上%3和%4")
                                .arg(m, blockName(gr.course.kind, gr.block), groups[inBlock[m][key]].name(), gr.name());
            inBlock[m].insert(key, g);
        }
    }
    // Rooms are checked only when a room limit is set.
    if (o.rooms > 0)
        for (auto it = perBlock.cbegin(); it != perBlock.cend(); ++it)
            if (it.value() > o.rooms)
                problems << QStringLiteral("%1有 %2 个教学班，只有 %3 间教室")
                                .arg(blockName(Kind(it.key() / 100), it.key() % 100))
                                .arg(it.value())
                                .arg(o.rooms);
    // Every course coursesOf expects must appear in some group. 学考 courses are expected only when
    // otherWalks is set.
    for (const Student& s : students)
        for (Kind kind : {Kind::Chosen, Kind::Other})
            for (const Course& c : coursesOf(s, o, kind))
                if (!inCourse.value(s.number).contains(c.subject + c.level))
                    problems << QStringLiteral("学号 %1 没有%2的教学班").arg(s.number, c.name());
    return problems;
}

}  // namespace zouban
