// The check before the automatic completion: for each class, each teacher
// and each room, the lessons still to place against the slots where they can
// go, as a maximum flow (Hall's condition: a set of lessons with fewer slots
// open to them than lessons is exactly what the flow's minimum cut finds),
// so that obstacles no single subject shows are found with their numbers;
// and the notices worth knowing beside them.
#include "autocheck.h"

#include "appcontext.h"
#include "db.h"
#include "schoolrules.h"
#include "slotcode.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

namespace autoschedule {

using scheduling::rules::nameKey;
namespace combined = scheduling::combined;
namespace rules = scheduling::rules;

namespace {

// A maximum flow on a small graph (Dinic's method).
class Flow {
public:
    // Edges live in to_ and cap_, and each edge is followed directly by its reverse, so e ^ 1 is
    // always its twin.
    explicit Flow(int nodes) : adj_(nodes), level_(nodes), next_(nodes) {}
    // The forward edge gets cap and the reverse gets 0. Both are appended together, so each pair
    // starts at an even index.
    void edge(int a, int b, int cap) {
        adj_[a].push_back(int(to_.size()));
        to_.push_back(b);
        cap_.push_back(cap);
        adj_[b].push_back(int(to_.size()));
        to_.push_back(a);
        cap_.push_back(0);
    }
    // Each phase builds a level graph, then pushes paths until none is left. next_ is reset so
    // every node starts again from its first edge. Afterwards cap_ holds the residual capacities
    // that reachable reads.
    int run(int s, int t) {
        int flow = 0;
        while (levels(s, t)) {
            std::fill(next_.begin(), next_.end(), 0);
            while (const int f = push(s, t, INT_MAX)) flow += f;
        }
        return flow;
    }
    // Nodes reachable from s in the residual graph (the source side of a minimum cut).
    std::vector<bool> reachable(int s) const {
        // A depth-first walk over edges with residual capacity. After run it returns the nodes on
        // the source side of a minimum cut.
        std::vector<bool> seen(adj_.size(), false);
        std::vector<int> todo{s};
        seen[s] = true;
        while (!todo.empty()) {
            const int a = todo.back();
            todo.pop_back();
            for (int e : adj_[a])
                if (cap_[e] > 0 && !seen[to_[e]]) {
                    seen[to_[e]] = true;
                    todo.push_back(to_[e]);
                }
        }
        return seen;
    }

private:
    // Breadth-first distances from s over edges with capacity left; returns false once t cannot be
    // reached, which ends run.
    bool levels(int s, int t) {
        std::fill(level_.begin(), level_.end(), -1);
        std::vector<int> queue{s};
        level_[s] = 0;
        for (size_t i = 0; i < queue.size(); ++i)
            for (int e : adj_[queue[i]])
                if (cap_[e] > 0 && level_[to_[e]] < 0) {
                    level_[to_[e]] = level_[queue[i]] + 1;
                    queue.push_back(to_[e]);
                }
        return level_[t] >= 0;
    }
    // Finds one path from a to t that rises one level per edge and carries at most limit. The flow
    // is taken from each edge and added to its twin. next_[a] is held by reference, so edges that
    // led nowhere are skipped for the rest of the phase.
    int push(int a, int t, int limit) {
        if (a == t) return limit;
        for (int& i = next_[a]; i < int(adj_[a].size()); ++i) {
            const int e = adj_[a][i], b = to_[e];
            if (cap_[e] <= 0 || level_[b] != level_[a] + 1) continue;
            if (const int f = push(b, t, std::min(limit, cap_[e]))) {
                cap_[e] -= f;
                cap_[e ^ 1] += f;
                return f;
            }
        }
        return 0;
    }
    std::vector<std::vector<int>> adj_;
    std::vector<int> to_, cap_, level_, next_;
};

// Lessons of some class subjects against slots: each event may take its
// allowed slots once; a slot holds slotCap[s] lessons; day d holds dayCap[d]
// (with dayCap empty: no limit). What cannot be placed, and the events it
// concerns (the source side of a minimum cut), with their lessons and how
// many of them fit.
struct Shortage {
    // The events on the source side of the cut. Empty when every lesson fits.
    std::vector<int> events;
    int lessons = 0;
    int fit = 0;
    bool any() const { return lessons > fit; }
};
// Nodes are laid out as source 0, events 1..E, then kBits slots, then kDays days, then the sink T.
// For example, with E = 2 the first slot node is 3.
Shortage shortage(const Model& m, const std::vector<int>& events, const std::vector<int>& demand, Mask within,
                  const std::array<int, kBits>& slotCap, const std::vector<int>& dayCap) {
    const int E = int(events.size());
    const int S = 0, firstSlot = 1 + E, firstDay = firstSlot + kBits, T = firstDay + kDays;
    Flow f(T + 1);
    int total = 0;
    for (int i = 0; i < E; ++i) {
        // The source gives each event its demand, so the flow into it is the number of its lessons
        // placed.
        f.edge(S, 1 + i, demand[i]);
        total += demand[i];
        const Mask allowed = m.events[events[i]].allowed & within;
        for (int s = 0; s < kBits; ++s)
            if (allowed & one(s)) f.edge(1 + i, firstSlot + s, 1);
    }
    for (int s = 0; s < kBits; ++s)
        if ((within & one(s)) && slotCap[s] > 0) f.edge(firstSlot + s, firstDay + s / 9, slotCap[s]);
    // An empty dayCap gives kBits, which never binds. A negative day capacity is clamped to 0.
    for (int d = 0; d < kDays; ++d) f.edge(firstDay + d, T, dayCap.empty() ? kBits : std::max(0, dayCap[d]));
    const int flow = f.run(S, T);
    Shortage out;
    // Every lesson fits: the result is empty and any() is false.
    if (flow == total) return out;
    // An event whose source edge is not full stays reachable, so every lesson that cannot be
    // placed belongs to an event on this side.
    const std::vector<bool> side = f.reachable(S);
    for (int i = 0; i < E; ++i)
        if (side[1 + i]) {
            out.events.push_back(events[i]);
            out.lessons += demand[i];
        }
    // The whole shortfall lies on the source side. For example, demand 7 there with total 10 and
    // flow 8 gives fit 7 − 2 = 5.
    out.fit = out.lessons - (total - flow);
    return out;
}

// Lessons of the event that can go somewhere at all (a class subject never
// gets more than its allowed slots; the rest is its own problem).
int placeable(const Event& e) { return std::min(e.need, popcount(e.allowed)); }

// Distinct subject names in the order they first appear, joined with 、.
QString subjectsOf(const Input& in, const std::vector<int>& events) {
    QStringList out;
    for (int e : events)
        if (!out.contains(in.subjects[e])) out << in.subjects[e];
    return out.join(QStringLiteral("、"));
}

// Distinct class texts over every class of each event.
QString classesOf(const Input& in, const std::vector<int>& events) {
    QStringList out;
    for (int e : events)
        for (int c : in.model.events[e].classes) {
            const QString t = classText(in.classes[c].njmc, in.classes[c].bj);
            if (!out.contains(t)) out << t;
        }
    return out.join(QStringLiteral("、"));
}

}  // namespace

// The most double periods that fit into mask: two consecutive slots each,
// starting where a double may start.
int pairsIn(Mask mask, Mask starts) {
    // Greedy from the earliest slot, clearing both bits of each pair taken. For example, with
    // slots 0, 1 and 2 set and starts at 0 and 1, the pair 0–1 is taken and slot 2 is left alone,
    // giving 1.
    int n = 0;
    for (int s = 0; s < kBits; ++s)
        if ((starts & one(s)) && (mask & one(s)) && (mask & one(s + 1))) {
            ++n;
            mask &= ~(one(s) | one(s + 1));
        }
    return n;
}

// Half lessons list each half with its classes. A combined group is prefixed with 合班; otherwise
// the text is the class and subject. The teacher is appended when there is one.
QString eventText(const Input& in, int e) {
    const Event& E = in.model.events[e];
    QString t;
    // Half lessons (单双周), each with its classes and teacher: "【高一（1） 班】音乐（张三）半节".
    if (e < int(in.alternate.size()) && in.alternate[e].kind != Input::Alternate::Every) {
        const Input::Alternate& a = in.alternate[e];
        QStringList each;
        for (const Input::Half* h : {&a.first, &a.second}) {
            if (h->classes.empty()) continue;
            QString one;
            for (int c : h->classes) one += classText(in.classes[c].njmc, in.classes[c].bj);
            one += h->xk;
            if (h->teacher >= 0) one += QStringLiteral("（") + in.teachers[h->teacher].xm + QStringLiteral("）");
            each << one + QStringLiteral("半节");
        }
        return each.join(QStringLiteral("、"));
    }
    // eventGroup may also be shorter; -1 means the event is not part of a combined group.
    const int g = e < int(in.eventGroup.size()) ? in.eventGroup[e] : -1;
    if (g >= 0) t = QStringLiteral("合班") + combined::groupText(in.groups[g]);
    else t = classText(in.classes[E.cls()].njmc, in.classes[E.cls()].bj) + in.subjects[e];
    if (E.teacher >= 0) t += QStringLiteral("（") + in.teachers[E.teacher].xm + QStringLiteral("）");
    return t;
}

// Problems go into out and notices into notices, and the result lists the problems first.
QList<Problem> check(const Input& in, const Settings& settings) {
    QList<Problem> out, notices;
    const Model& m = in.model;
    std::vector<std::vector<int>> ofClass(in.classes.size()), ofTeacher(in.teachers.size()), ofRoom(m.rooms.size());
    // Events with no lessons left or no teacher join none of these lists, so they are judged only
    // in the per-subject pass.
    for (size_t i = 0; i < m.events.size(); ++i) {
        const Event& e = m.events[i];
        if (e.need == 0 || e.teacher < 0) continue;
        for (int c : e.classes) ofClass[c].push_back(int(i));
        ofTeacher[e.teacher].push_back(int(i));
        if (e.teacher2 >= 0) ofTeacher[e.teacher2].push_back(int(i));
        if (e.room >= 0) ofRoom[e.room].push_back(int(i));
    }

    // Each class subject on its own.
    for (size_t i = 0; i < m.events.size(); ++i) {
        const Event& e = m.events[i];
        if (e.need == 0) continue;
        const int ev = int(i);
        // The same p can be appended twice, as SubjectSlots and then as DoubleSlots, each time
        // with its kind and text overwritten.
        Problem p{Problem::NoTeacher};
        p.cls = e.cls();
        p.teacher = e.teacher;
        p.event = ev;
        p.events = {ev};
        if (e.teacher < 0) {
            p.text = QStringLiteral("%1还要排 %2 节课，但没有任课教师（请先设置该班的任课教师）")
                         .arg(asText(eventText(in, ev)), asText(e.need));
            out << p;
            continue;
        }
        const int room = popcount(e.allowed);
        const int g = in.eventGroup[i];
        // The event covers fewer classes than its combined group, so some of the group's classes
        // lie outside the scope.
        const bool outside = g >= 0 && int(e.classes.size()) < in.groups[g].classes.size();
        if (e.need > room) {
            p.kind = Problem::SubjectSlots;
            p.text = outside
                         ? QStringLiteral("%1还要排 %2 节课，合班的其他班不在排课范围内，只能排在它们上这门课的时间，这样的时间只有 %3 个")
                               .arg(asText(eventText(in, ev)), asText(e.need), asText(room))
                         : QStringLiteral("%1还要排 %2 节课，只有 %3 个时间可排（该班和教师都空着，又不是学科或教师的禁止排课时间）")
                               .arg(asText(eventText(in, ev)), asText(e.need), asText(room));
            out << p;
        }
        if (e.doubles > 0) {
            const int pairs = pairsIn(e.allowed, m.doubleStarts);
            if (pairs < e.doubles) {
                p.kind = Problem::DoubleSlots;
                p.text = QStringLiteral("%1每周还要排 %2 次连堂课（同一个半天里相连的两节），只有 %3 处相连的两节都可排")
                             .arg(asText(eventText(in, ev)), asText(e.doubles), asText(pairs));
                out << p;
            }
        }
    }

    // The lessons of each class together.
    std::array<int, kBits> ones;
    // Each slot takes one lesson of the class.
    ones.fill(1);
    for (size_t c = 0; c < in.classes.size(); ++c) {
        if (ofClass[c].empty()) continue;
        std::vector<int> demand;
        for (int e : ofClass[c]) demand.push_back(placeable(m.events[e]));
        // A half lesson may also go where the class is free in one week only.
        const Input::Class& k = in.classes[c];
        // The class's slots are taken as the union of the slots free in either week. The day limit
        // is left empty.
        const Shortage s = shortage(m, ofClass[c], demand, k.weekFree[0] | k.weekFree[1], ones, {});
        if (!s.any()) continue;
        Problem p{Problem::ClassFull};
        p.cls = int(c);
        p.events = s.events;
        int all = 0;
        for (int d : demand) all += d;
        // When the cut holds all the class's lessons and fit equals its free slots, the free time
        // itself is too small. Otherwise only some subjects are limited by their teachers.
        if (s.lessons == all && s.fit == popcount(k.free))
            p.text = QStringLiteral("%1还要排 %2 节课，只有 %3 个空余的时间（每天 %4 节，每周 %5 节；全校固定课占 %6 节，已排的课 %7 节）")
                         .arg(asText(classText(k.njmc, k.bj)), asText(s.lessons), asText(s.fit), asText(in.periods),
                              asText(in.periods * kDays), asText(in.fixedSlots), asText(k.staying));
        else
            p.text = QStringLiteral("%1的%2还要排 %3 节课，只有 %4 个时段有其任课教师有空（其余的时段这些教师已有课或不能排课，或是学科的禁止排课时间）")
                         .arg(asText(classText(k.njmc, k.bj)), asText(subjectsOf(in, s.events)), asText(s.lessons), asText(s.fit));
        out << p;
    }

    // The lessons of each teacher together (a combined lesson once), then
    // under the teacher's daily maximum.
    for (size_t t = 0; t < in.teachers.size(); ++t) {
        if (ofTeacher[t].empty()) continue;
        std::vector<int> demand;
        for (int e : ofTeacher[t]) demand.push_back(placeable(m.events[e]));
        const Teacher& T = m.teachers[t];
        Problem p{Problem::TeacherFull};
        p.teacher = int(t);
        const QString who = teacherText(in.teachers[t].xm);
        // Anywhere the teacher's lessons are allowed (a combined group's lesson may join
        // classes outside the scope at slots the teacher already teaches them).
        Shortage s = shortage(m, ofTeacher[t], demand, ~Mask(0), ones, {});
        if (s.any()) {
            int all = 0;
            for (int d : demand) all += d;
            p.events = s.events;
            // As for classes: either the teacher's whole free time is short, or only the lessons
            // with some classes are.
            if (s.lessons == all && s.fit == popcount(in.teachers[t].free))
                p.text = QStringLiteral("教师%1还要排 %2 节课，只有 %3 个可排的时间（其余的时间已有课、是禁止排课时间、教研活动或全校固定课）")
                             .arg(asText(who), asText(s.lessons), asText(s.fit));
            else
                p.text = QStringLiteral("教师%1在%2的课还要排 %3 节，只有 %4 个时段教师和班级都有空")
                             .arg(asText(who), asText(classesOf(in, s.events)), asText(s.lessons), asText(s.fit));
            out << p;
            continue;
        }
        // A daily maximum of 0 or less means no limit. The day check runs only when the first flow
        // found no shortage.
        if (T.maxDaily <= 0) continue;
        std::vector<int> days(kDays);
        // Room left each day is the maximum minus the lessons the teacher already has that day;
        // shortage clamps a negative value to 0.
        for (int d = 0; d < kDays; ++d) days[d] = T.maxDaily - T.count[d];
        s = shortage(m, ofTeacher[t], demand, ~Mask(0), ones, days);
        if (!s.any()) continue;
        p.events = s.events;
        p.text = QStringLiteral("教师%1还要排 %2 节课，每天最多 %3 节，只能排下 %4 节")
                     .arg(asText(who), asText(s.lessons), asText(T.maxDaily), asText(s.fit));
        out << p;
    }

    // The lessons of each room together.
    for (size_t r = 0; r < m.rooms.size(); ++r) {
        if (ofRoom[r].empty()) continue;
        std::vector<int> demand;
        for (int e : ofRoom[r]) demand.push_back(placeable(m.events[e]));
        std::array<int, kBits> cap{};
        // Places left per slot are the capacity minus the lessons already there, at least 0.
        for (int s = 0; s < kBits; ++s) cap[s] = std::max(0, m.rooms[r].capacity - m.rooms[r].used[s]);
        Mask week = 0;
        // All slots are allowed here; the events' own allowed masks still limit them.
        for (int s = 0; s < kBits; ++s) week |= one(s);
        const Shortage s = shortage(m, ofRoom[r], demand, week, cap, {});
        if (!s.any()) continue;
        Problem p{Problem::RoomFull};
        p.room = int(r);
        p.events = s.events;
        p.text = QStringLiteral("场地“%1”同时只能容 %2 个班：在它上课的%3还要排 %4 节，只能排下 %5 节（其余的时间场地已满，或这些班、教师不能排）")
                     .arg(asText(in.roomNames[r]), asText(m.rooms[r].capacity), asText(subjectsOf(in, s.events)),
                          asText(s.lessons), asText(s.fit));
        out << p;
    }

    // Notices: combined groups that cannot be kept as declared.
    for (const QString& note : in.groupNotes) {
        Problem p{Problem::Group};
        p.text = note;
        notices << p;
    }

    // Gaps that cannot be avoided: a slot where none of the class's subjects
    // can go before a lesson of the same day, or more free periods than the
    // ends of the days can take.
    if (settings[NoGap].on) {
        Mask week = 0;
        // The first in.periods bits of each nine-bit day. For example, 7 periods give 0x7F for
        // each day.
        for (int d = 0; d < kDays; ++d) week |= ((Mask(1) << in.periods) - 1) << (d * 9);
        for (size_t c = 0; c < in.classes.size(); ++c) {
            if (ofClass[c].empty()) continue;
            const Input::Class& k = in.classes[c];
            Mask possible = 0;
            int need = 0;
            for (int e : ofClass[c]) {
                possible |= m.events[e].allowed;
                need += m.events[e].need;
            }
            // busy covers the teaching slots the class does not have free. forced covers free
            // slots where none of its events may go.
            const Mask open = k.free, busy = week & ~open, forced = open & ~possible;
            int tails = 0;
            bool reported = false;
            for (int d = 0; d < kDays; ++d) {
                int last = -1;
                for (int p = 0; p < in.periods; ++p)
                    if (busy & one(d * 9 + p)) last = p;
                // A forced slot before the day's last busy slot must stay empty. reported is not
                // reset per day, so each class gets at most one such notice.
                for (int p = 0; p < last && !reported; ++p)
                    if (forced & one(d * 9 + p)) {
                        Problem n{Problem::Gap};
                        n.cls = int(c);
                        n.text = QStringLiteral("%1%2没有一门课能排（各科教师此时已有课或不能排课），而这天%3已有课，这一天会有空节")
                                     .arg(asText(classText(k.njmc, k.bj)), asText(slot::name(codeOf(d * 9 + p))),
                                          asText(slot::name(codeOf(d * 9 + last)).mid(2)));
                        notices << n;
                        reported = true;
                    }
                // Counts the free periods at the end of the day, stopping at the first that is not
                // free. For example, 8 periods with the last two free add 2.
                int p = in.periods;
                while (p > 0 && (open & one(d * 9 + p - 1))) --p;
                tails += in.periods - p;
            }
            // spare is the free slots the class will not fill. When it exceeds what the day ends
            // can absorb, some free slot must fall inside a day.
            const int spare = popcount(open) - need;
            if (!reported && spare > 0 && spare > tails) {
                Problem n{Problem::Gap};
                n.cls = int(c);
                n.text = QStringLiteral("%1还要排 %2 节课，要空出 %3 节，而各天最后能空出的只有 %4 节（前后都已有课），会有空节")
                             .arg(asText(classText(k.njmc, k.bj)), asText(need), asText(spare), asText(tails));
                notices << n;
            }
        }
    }

    // The first soft rule: days (half-days) still without the subject.
    if (settings[DailyOnce].on) {
        // The first m.morning periods of each day.
        Mask morning = 0;
        for (int d = 0; d < kDays; ++d)
            for (int p = 0; p < m.morning; ++p) morning |= one(d * 9 + p);
        for (size_t i = 0; i < m.events.size(); ++i) {
            const Event& e = m.events[i];
            // Events whose lessons exceed their allowed slots are skipped here because they are
            // already reported as SubjectSlots.
            if (e.need == 0 || e.teacher < 0 || e.need > popcount(e.allowed)) continue;
            // Each double counts as one session, with at most need/2 doubles. For example, need 5
            // with 1 double gives 4 sessions.
            const int sessions = e.need - std::min(e.doubles, e.need / 2);
            int open = 0;
            for (int d = 0; d < kDays; ++d) {
                // The event's nine allowed bits for day d.
                const Mask day = e.allowed >> (d * 9) & 0x1FF;
                const Mask am = (e.allowed & morning) >> (d * 9) & 0x1FF;
                const Mask pm = day & ~am;
                // With a quota of 5 or less, whole days are counted that are allowed and still
                // without the subject; otherwise half-days are counted. Each true comparison adds
                // 1.
                if (e.quota <= 5) open += day && e.am[d] + e.pm[d] == 0;
                else open += (am && e.am[d] == 0) + (pm && e.pm[d] == 0);
            }
            if (sessions <= open) continue;
            Problem p{Problem::SubjectDays};
            p.cls = e.cls();
            p.teacher = e.teacher;
            p.event = int(i);
            p.text = e.quota <= 5
                         ? QStringLiteral("%1还要排 %2 节课，只有 %3 天还没有这门课又能排，会有一天上两节")
                               .arg(asText(eventText(in, int(i))), asText(sessions), asText(open))
                         : QStringLiteral("%1还要排 %2 节课，只有 %3 个半天还没有这门课又能排，会有半天上两节")
                               .arg(asText(eventText(in, int(i))), asText(sessions), asText(open));
            notices << p;
        }
    }

    for (const Row& r : in.beyond) {
        Problem p{Problem::Beyond};
        p.text = QStringLiteral("%1%2（%3）排在了每天排课节数以外的时间（%4）：它算作已排的课，却不在课表中。"
                                "在“每天排课节数设置”中再保存一次节数可删除它")
                     .arg(asText(classText(r.njmc, r.bj)), asText(r.xk), asText(r.xm), asText(slot::name(r.jc)));
        notices << p;
    }
    for (const Input::Clash& c : in.clashes) {
        Problem p{Problem::Clash};
        p.text = QStringLiteral("已排的课有冲突：教师%1在 %2 同时有 %3 节课（%4）")
                     .arg(asText(teacherText(c.xm)), asText(slot::name(c.jc)), asText(c.classes.size()), asText(c.classes.join(QStringLiteral("、"))));
        notices << p;
    }
    // Problems first, then the notices.
    return out + notices;
}

}  // namespace autoschedule

// ---- why lessons stay unplaced ----------------------------------------------------

namespace autoschedule {

// Twice the seconds taken (at least 1 s), rounded up to tens. For example, 23.4 s gives ceil(4.68)
// × 10 = 50; 0.5 s gives 10.
int longerLimit(const Solution& s) { return int(std::ceil(std::max(1.0, s.seconds) * 2 / 10)) * 10; }

namespace {

// The timetable a run leaves: who holds each slot, besides what stays.
struct Held {
    std::vector<std::array<int, kBits>> cls, teacher;  // the event placed there (-1: none)
    std::vector<std::array<int, kBits>> room;          // lessons in the room, those that stay included
    std::vector<std::array<int, kDays>> day;           // a teacher's lessons a day, those that stay included

    // Starts from what stays (room use, the teacher's count per day) and adds each placed lesson:
    // lesson i of the run sits at where[i] for event lessonEvent[i], and a negative slot means it
    // was not placed.
    Held(const Model& m, const Solution& s) : cls(m.classes), teacher(m.teachers.size()), room(m.rooms.size()), day(m.teachers.size()) {
        for (auto& a : cls) a.fill(-1);
        for (auto& a : teacher) a.fill(-1);
        for (size_t r = 0; r < m.rooms.size(); ++r)
            for (int x = 0; x < kBits; ++x) room[r][x] = m.rooms[r].used[x];
        for (size_t t = 0; t < m.teachers.size(); ++t)
            for (int d = 0; d < kDays; ++d) day[t][d] = m.teachers[t].count[d];
        for (size_t i = 0; i < s.where.size(); ++i) {
            const int x = s.where[i], e = s.lessonEvent[i];
            if (x < 0) continue;
            const Event& E = m.events[e];
            for (int c : E.classes) cls[c][x] = e;
            for (int t : {E.teacher, E.teacher2})
                if (t >= 0) {
                    teacher[t][x] = e;
                    // x / 9 is the day of slot x.
                    day[t][x / 9]++;
                }
            if (E.room >= 0) room[E.room][x]++;
        }
    }
};

// "周一第3节", "周一第1、2节".
QString startText(int start, int len) {
    // chopped(1) drops the trailing 节. The second period is start % 9 + 2 because slot index p is
    // period p + 1.
    const QString first = slot::name(codeOf(start));
    return len == 1 ? first : first.chopped(1) + QStringLiteral("、%1节").arg(start % 9 + 2);
}

}  // namespace

// Each event with lessons left unplaced gets one line. The reason is the text of the first
// blocking problem naming the event; failing that, an account of its possible starts; failing
// that, no teacher.
QStringList unplaced(const Input& in, const Solution& s, const QList<Problem>& problems) {
    const Model& m = in.model;
    const Held held(m, s);
    Mask week = 0;
    for (int d = 0; d < kDays; ++d) week |= ((Mask(1) << m.periods) - 1) << (d * 9);
    std::vector<int> missing(m.events.size());
    std::vector<bool> doubleMissing(m.events.size(), false);
    {
        // The run's lessons are laid out event by event, need of each in event order, and i walks
        // them. The first 2 × doubles lessons of an event are its doubles, so a gap there marks a
        // double as missing.
        size_t i = 0;
        for (size_t e = 0; e < m.events.size(); ++e) {
            const Event& E = m.events[e];
            // Without a teacher the event has no doubles; otherwise doubles are clamped to at most
            // need/2.
            const int doubles = E.teacher < 0 ? 0 : std::clamp(E.doubles, 0, E.need / 2);
            for (int k = 0; k < E.need && i < s.where.size(); ++k, ++i)
                if (s.where[i] < 0) {
                    ++missing[e];
                    if (k < 2 * doubles) doubleMissing[e] = true;
                }
        }
    }
    QStringList out;
    for (size_t i = 0; i < m.events.size(); ++i) {
        if (!missing[i]) continue;
        const Event& e = m.events[i];
        QString reason;
        for (const Problem& p : problems) {
            if (!p.blocking()) continue;
            if (p.event == int(i) || std::find(p.events.begin(), p.events.end(), int(i)) != p.events.end()) {
                reason = p.text;
                break;
            }
        }
        if (reason.isEmpty() && e.teacher >= 0) {
            // Each start it may take, and what holds it there now: its
            // classes, its teacher elsewhere, its room, its teacher's day.
            const int len = doubleMissing[i] ? 2 : 1;
            // A double needs x and x + 1 both allowed and x a start where a double may begin.
            const Mask starts = len == 2 ? e.allowed & (e.allowed >> 1) & m.doubleStarts : e.allowed;
            const QString who = teacherText(in.teachers[e.teacher].xm);
            const int max = m.teachers[e.teacher].maxDaily;
            std::array<int, 4> by{};  // starts held by the class, the teacher, the room, the day's maximum
            int fewest = INT_MAX, open = 0;
            std::vector<std::pair<int, QStringList>> closest;
            for (int x = 0; x < kBits; ++x) {
                if (!(starts & one(x))) continue;
                QStringList why;
                std::array<bool, 4> kinds{};
                auto note = [&](int kind, const QString& t) {
                    kinds[kind] = true;
                    if (!why.contains(t)) why << t;
                };
                for (int j = 0; j < len; ++j) {
                    const int y = x + j;
                    for (int c : e.classes)
                        if (const int o = held.cls[c][y]; o >= 0)
                            note(0, classText(in.classes[c].njmc, in.classes[c].bj) + QStringLiteral("已有") + in.subjects[o] +
                                        (m.events[o].doubles > 0 && o != int(i) ? QStringLiteral("（连堂）") : QString()));
                    // The teacher counts as busy elsewhere only when the event holding them is not
                    // the one of this class at that slot.
                    if (const int o = held.teacher[e.teacher][y]; o >= 0 && held.cls[e.cls()][y] != o)
                        note(1, QStringLiteral("教师%1在%2有课").arg(asText(who), asText(classesOf(in, {o}))));
                    if (e.room >= 0 && held.room[e.room][y] >= m.rooms[e.room].capacity)
                        note(2, QStringLiteral("场地“%1”已满").arg(asText(in.roomNames[e.room])));
                }
                // The daily maximum is checked once per start, with both lessons of a double
                // counted.
                if (max > 0 && held.day[e.teacher][x / 9] + len > max)
                    note(3, QStringLiteral("教师%1这天已有 %2 节（每天最多 %3 节）")
                                .arg(asText(who), asText(held.day[e.teacher][x / 9]), asText(max)));
                for (int k = 0; k < 4; ++k) by[k] += kinds[k];
                if (why.isEmpty()) ++open;
                const int n = int(why.size());
                // Keeps up to three starts with the fewest reasons, the earliest slots first.
                if (n < fewest) {
                    fewest = n;
                    closest.clear();
                }
                if (n == fewest && closest.size() < 3) closest.push_back({x, why});
            }
            // Teaching slots of the week outside the event's allowed slots.
            const int blocked = popcount(week & ~e.allowed);
            QStringList taken;
            if (by[0]) taken << QStringLiteral("%1 个该班已有课").arg(by[0]);
            if (by[1]) taken << QStringLiteral("%1 个教师在别的班有课").arg(by[1]);
            if (by[2]) taken << QStringLiteral("%1 个场地已满").arg(by[2]);
            if (by[3]) taken << QStringLiteral("%1 个教师当天已排满").arg(by[3]);
            const QString what = len == 2 ? QStringLiteral("连堂课可排的相连两节") : QStringLiteral("它可排的时间");
            QString where = QStringLiteral("%1有 %2 处").arg(what, asText(popcount(starts)));
            if (blocked) where += QStringLiteral("（另有 %1 个时间是固定课、已排好的课、禁止排课时间或教研活动）").arg(blocked);
            QStringList near;
            for (const auto& [x, why] : closest)
                near << startText(x, len) + (why.isEmpty() ? QString() : QStringLiteral("：") + why.join(QStringLiteral("，")));
            const QString nearest = near.isEmpty() ? QString() : QStringLiteral("；最接近的是 ") + near.join(QStringLiteral("；"));
            // With no open start, everything is taken. Otherwise the run was stopped or timed out,
            // or else the open starts are put down to gaps they would leave in the class's day.
            if (!open)
                reason = where + QStringLiteral("，都已被占用：") + taken.join(QStringLiteral("，")) + nearest;
            else if (s.stopped)
                reason = QStringLiteral("排课被停止时还没有为它找到位置（%1，其中 %2 处还空着）").arg(where, asText(open));
            else if (s.timedOut)
                reason = QStringLiteral("限定的时间用完时还没有为它找到位置（%1，其中 %2 处还空着），可以把时间限制加长到 %3 秒后再试")
                             .arg(where, asText(open), asText(longerLimit(s)));
            else
                reason = QStringLiteral("%1，其中 %2 处还空着，但排在那里会在班级的一天中留下空节").arg(where, asText(open));
        }
        if (reason.isEmpty())
            reason = QStringLiteral("没有任课教师");
        out << QStringLiteral("%1：%2 节未排。原因：%3")
                   .arg(asText(eventText(in, int(i))), asText(missing[i] * int(e.classes.size())), asText(reason));
    }
    return out;
}

}  // namespace autoschedule
