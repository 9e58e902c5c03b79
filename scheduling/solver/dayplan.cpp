/*
 * Chooses a day for each piece before any slot is picked, scoring a DayPlan of counters per event,
 * class day, teacher day and room day. planMove is the one step that moves a piece; it keeps every
 * counter and the event's cached cost in step. planCost and planEventCosts add up the affected
 * terms, so a move's change is the cost after minus the cost before. planDays builds the counters,
 * seeds a plan event by event, improves it by annealing and then by descent, and turns it into
 * per-class slot shapes. restrict then applies those shapes to each piece's starts.
 */
#include "search.h"

#include <algorithm>
#include <cmath>

namespace autoschedule::solver {

// dailyOf per day weighted by DailyOnce, plus the Spread weight of rules_.spread looked up by the
// bitmask of days with a session.
int Search::planEventCost(const DayPlan& P, int e) const {
    const Event& E = m_.events[e];
    int daily = 0, days = 0;
    for (int d = 0; d < kDays; ++d) {
        const int s = P.sess[size_t(e) * kDays + d];
        daily += dailyOf(E.quota, s);
        if (s) days |= 1 << d;
    }
    return o_.weights[DailyOnce] * daily + o_.weights[Spread] * rules_.spread[days];
}

// x is t * kDays + d. Soft terms: lessons beyond cap (TeacherDays) and one TeacherCluster charge
// per day with any lesson. Hard terms, kPlanHard per lesson: lessons beyond the fixed ones plus
// the free slots, and lessons beyond maxDaily when it is set.
int Search::planTeacherCost(const DayPlan& P, int x) const {
    const TeacherDay& D = P.td[x];
    return o_.weights[TeacherDays] * std::max(0, D.n - D.cap) + o_.weights[TeacherCluster] * (D.n > 0) +
           kPlanHard * std::max(0, D.n - D.fixed - D.avail) + (D.max > 0 ? kPlanHard * std::max(0, D.n - D.max) : 0);
}

int Search::planClassCost(const DayPlan& P, int x) const {
    const ClassDay& D = P.cd[x];
    const int n = D.n;
    // The day's first n open periods: so many in the morning, the rest after noon
    // (or any of them when the class's days are not planned).
    const bool planned = P.planned[x / kDays];
    // A planned class fills its day from its first open periods, so e.g. n = 6 with 4 morning
    // periods gives am 4, pm 2.
    const int am = planned ? std::min(n, int(D.morning)) : D.morning;
    const int pm = planned ? n - am : D.open - D.morning;
    int reach = 0;
    // reach is the highest r for which some piece on this day needs r open periods to its end; a
    // smaller n would leave a gap before that piece.
    if (planned)
        for (int r = 9; r > 0 && !reach; --r)
            if (D.reaching[r]) reach = r;
    // kPlanHard per lesson short or over: below lo, above hi, too few afternoon or morning lessons
    // for half-bound pieces and needed halves, and n below reach.
    return kPlanHard * (std::max(0, D.lo - n) + std::max(0, n - D.hi) + std::max(0, D.pmOnly + D.pmNeed - pm) +
                        std::max(0, D.amOnly + D.amNeed - am) + std::max(0, reach - n)) +
           o_.weights[CoreMorning] * std::max(0, D.core - D.morning);
}

std::pair<int, int> Search::halvesNeeded(const DayPlan& P, int e, int d) const {
    const Event& E = m_.events[e];
    // Sessions beyond the fixed am and pm ones are fresh. A fixed morning alone asks for a fresh
    // afternoon, and the other way round. With nothing fixed, two or more fresh sessions ask for
    // one of each. The result is {morning, afternoon}.
    if (E.quota <= 5) return {0, 0};
    const int am = E.am[d], pm = E.pm[d];
    const int fresh = P.sess[size_t(e) * kDays + d] - am - pm;
    if (fresh <= 0) return {0, 0};
    if (am && !pm) return {0, 1};
    if (pm && !am) return {1, 0};
    if (!am && !pm && fresh >= 2) return {1, 1};
    return {0, 0};
}

void Search::planMove(DayPlan& P, int k, int d) {
    const Event& E = event(k);
    const int e = pieceEv_[k], L = pieceLen_[k];
    // Pass 0 takes k off its day and pass 1 puts it on d; a day of -1 skips its pass, so
    // planMove(P, k, -1) unplans k.
    for (int pass = 0; pass < 2; ++pass) {
        const int day = pass == 0 ? dayOf_[k] : d;
        if (day < 0) continue;
        const int sign = pass == 0 ? -1 : 1;
        // Half needs change by the halvesNeeded difference around the session change, so repeated
        // moves do not drift.
        const auto before = halvesNeeded(P, e, day);
        P.sess[size_t(e) * kDays + day] += sign;
        const auto after = halvesNeeded(P, e, day);
        for (int c : E.classes) {
            P.cd[size_t(c) * kDays + day].amNeed += after.first - before.first;
            P.cd[size_t(c) * kDays + day].pmNeed += after.second - before.second;
        }
        P.td[size_t(E.teacher) * kDays + day].n += sign * L;
        if (E.teacher2 >= 0) P.td[size_t(E.teacher2) * kDays + day].n += sign * L;
        const int only = P.only[size_t(k) * kDays + day];
        const int reach = P.reach[size_t(k) * kDays + day];
        for (int c : E.classes) {
            ClassDay& D = P.cd[size_t(c) * kDays + day];
            // reaching is a per-class-day histogram of the reach of its pieces; planClassCost
            // scans it from the top.
            D.reaching[reach] += sign;
            D.n += sign * L;
            if (E.core) D.core += sign * L;
            if (only == 1) D.amOnly += sign * L;
            if (only == 2) D.pmOnly += sign * L;
        }
        if (E.room >= 0) P.rn[size_t(E.room) * kDays + day] += sign * L;
    }
    // Only event costs are cached; day costs are computed from the counters when asked.
    P.evCost[e] = planEventCost(P, e);
    dayOf_[k] = d;
}

int Search::planCost(const DayPlan& P, std::initializer_list<int> ks, int a, int b) {
    // A fresh generation makes each event, teacher day, class day and room day count once, even
    // when k and its partner share them or a equals b.
    ++gen2_;
    int sum = 0;
    for (int k : ks) {
        if (k < 0) continue;
        const Event& E = event(k);
        const int e = pieceEv_[k];
        if (evMark_[e] != gen2_) {
            evMark_[e] = gen2_;
            sum += P.evCost[e];
        }
        for (int d : {a, b}) {
            for (int x : {E.teacher, E.teacher2}) {
                const int t = x * kDays + d;
                if (x >= 0 && tdMark_[t] != gen2_) {
                    tdMark_[t] = gen2_;
                    sum += planTeacherCost(P, t);
                }
            }
            for (int c : E.classes) {
                const int x = c * kDays + d;
                if (cdMark_[x] != gen2_) {
                    cdMark_[x] = gen2_;
                    sum += planClassCost(P, x);
                }
            }
            if (E.room >= 0) {
                const int x = E.room * kDays + d;
                if (rdMark_[x] != gen2_) {
                    rdMark_[x] = gen2_;
                    sum += planRoomCost(P, x);
                }
            }
        }
    }
    return sum;
}

// Sums all week days of e's teachers, classes and room without de-duplication; callers use it only
// as a difference around moves of e's own pieces.
int Search::planEventCosts(const DayPlan& P, int e) {
    const Event& E = m_.events[e];
    int sum = P.evCost[e];
    for (int d = 0; d < kDays; ++d) {
        sum += planTeacherCost(P, E.teacher * kDays + d);
        if (E.teacher2 >= 0) sum += planTeacherCost(P, E.teacher2 * kDays + d);
        for (int c : E.classes) sum += planClassCost(P, c * kDays + d);
        if (E.room >= 0) sum += planRoomCost(P, E.room * kDays + d);
    }
    return sum;
}

// Each piece of e that has day options takes the lowest day of set that it may use and no earlier
// piece took. Otherwise it takes the cheapest of its allowed days, found by trying each one and
// undoing with a move to -1. Example: set {1, 3} with three unrestricted pieces gives day 1, day
// 3, then the cheapest day.
void Search::planPattern(DayPlan& P, int e, int set) {
    const int first = firstPiece_[e], n = firstPiece_[e + 1] - first;
    int d = -1, used = 0;
    for (int k = first; k < first + n; ++k) {
        if (!P.opts[k]) continue;
        const int left = set & P.opts[k] & ~used;
        if (left) {
            d = __builtin_ctz(unsigned(left));
            used |= 1 << d;
            planMove(P, k, d);
            continue;
        }
        int best = -1, bestCost = 0;
        for (int x = 0; x < kDays; ++x) {
            if (!(P.opts[k] >> x & 1)) continue;
            const int before = planEventCosts(P, e);
            planMove(P, k, x);
            const int cost = planEventCosts(P, e) - before;
            planMove(P, k, -1);
            if (best < 0 || cost < bestCost) {
                best = x;
                bestCost = cost;
            }
        }
        planMove(P, k, best);
    }
}

bool Search::planDays() {
    const int C = m_.classes, T = int(m_.teachers.size()), E = int(m_.events.size());
    if (!pieces_) return false;
    DayPlan P;
    P.cd.assign(size_t(C) * kDays, {});
    P.sess.assign(size_t(E) * kDays, 0);
    P.td.assign(size_t(T) * kDays, {});
    P.rn.assign(m_.rooms.size() * kDays, 0);
    P.rcap.assign(m_.rooms.size() * kDays, 0);
    P.opts.assign(pieces_, 0);
    P.only.assign(size_t(pieces_) * kDays, 0);
    P.reach.assign(size_t(pieces_) * kDays, 0);
    rdMark_.assign(m_.rooms.size() * kDays, 0);

    // The classes' days: how many new lessons each may take without a gap.
    std::vector<int> need(C, 0);
    std::vector<Mask> possible(C, 0), teacherFree(T, 0);
    // need sums lesson lengths per class; possible and teacherFree collect the allowed slots of
    // events with a teacher and need > 0.
    for (int k = 0; k < pieces_; ++k)
        for (int c : event(k).classes) need[c] += pieceLen_[k];
    for (const Event& ev : m_.events)
        if (ev.teacher >= 0 && ev.need > 0) {
            for (int c : ev.classes) possible[c] |= ev.allowed;
            teacherFree[ev.teacher] |= ev.allowed;
            if (ev.teacher2 >= 0) teacherFree[ev.teacher2] |= ev.allowed;
        }
    std::vector<bool>& planned = P.planned;
    planned.assign(C, false);
    for (int c = 0; c < C; ++c) {
        if (!need[c]) continue;
        const Mask open = week_ & ~classBusy_[c];
        int room = 0;
        const Mask usable = open & possible[c];  // open slots where one of its subjects can go
        for (int d = 0; d < kDays; ++d) {
            int last = -1;
            for (int p = 0; p < m_.periods; ++p)
                if (classBusy_[c] & one(d * 9 + p)) last = p;
            int lo = 0, hi = 0, morning = 0;
            // lo counts usable slots before the last busy period, all of which must be filled to
            // avoid a gap. hi counts usable slots up to the first open but unusable slot after it.
            // Example: busy at period 3, usable 0, 1, 2, 4, 5, and open but unusable 6 gives lo 3
            // and hi 5.
            for (int p = 0; p < m_.periods; ++p) {
                const Mask bit = one(d * 9 + p);
                if (!(usable & bit)) {
                    if ((open & bit) && p > last) break;  // nothing can go there: the day ends before it
                    continue;
                }
                ++hi;
                if (p < last) ++lo;
                if (p < m_.morning) ++morning;
            }
            P.cd[size_t(c) * kDays + d].lo = lo;
            P.cd[size_t(c) * kDays + d].hi = std::max(lo, hi);
            P.cd[size_t(c) * kDays + d].morning = morning;
            P.cd[size_t(c) * kDays + d].open = popcount(usable & dayBits(d));
            room += std::max(lo, hi);
        }
        // A class is planned only when its days' upper bounds together hold all its lessons;
        // otherwise each day may take any open slot.
        planned[c] = room >= need[c];
        if (!gapWeight_) planned[c] = false;  // no rule of gaps: a day may take any of its open slots
        if (!planned[c])  // gaps cannot be avoided: the class's days are free to take anything
            for (int d = 0; d < kDays; ++d) {
                P.cd[size_t(c) * kDays + d].lo = 0;
                P.cd[size_t(c) * kDays + d].hi = popcount(open & dayBits(d));
            }
    }
    for (int t = 0; t < T; ++t)
        for (int d = 0; d < kDays; ++d) {
            TeacherDay& D = P.td[size_t(t) * kDays + d];
            D.avail = std::int16_t(popcount(teacherFree[t] & dayBits(d)));
            // Fixed lessons start both n and fixed, so avail limits only the lessons added beyond
            // them.
            D.n = D.fixed = m_.teachers[t].count[d];
            D.max = std::int16_t(m_.teachers[t].maxDaily);
            D.cap = std::int16_t(cap_[t]);
        }
    for (size_t r = 0; r < m_.rooms.size(); ++r)
        for (int s = 0; s < kBits; ++s)
            if (week_ & one(s)) P.rcap[r * kDays + s / 9] += std::max(0, m_.rooms[r].capacity - m_.rooms[r].used[s]);
    // Sessions start at the fixed ones, so halvesNeeded sees only fresh sessions as new.
    for (int e = 0; e < E; ++e)
        for (int d = 0; d < kDays; ++d) P.sess[size_t(e) * kDays + d] = m_.events[e].am[d] + m_.events[e].pm[d];
    P.evCost.resize(size_t(E));
    for (int e = 0; e < E; ++e) P.evCost[size_t(e)] = planEventCost(P, e);
    Mask mornings = 0;
    for (int d = 0; d < kDays; ++d) mornings |= ((Mask(1) << m_.morning) - 1) << (d * 9);
    for (int k = 0; k < pieces_; ++k)
        for (int d = 0; d < kDays; ++d) {
            const Mask day = baseStart_[k] & dayBits(d);
            if (!day) continue;
            P.opts[k] |= 1 << d;
            // only is 1 when all the piece's starts that day are in the morning, 2 when none are,
            // and 0 when they are mixed.
            P.only[size_t(k) * kDays + d] = !(day & ~mornings) ? 1 : !(day & mornings) ? 2 : 0;
            // Its earliest start, counted in the open periods of its classes' day.
            const int first = __builtin_ctzll(day);
            // The largest over its classes of the open usable periods before its first start plus
            // its length, clamped to 9, where planClassCost starts its scan.
            int reach = 0;
            for (int c : event(k).classes)
                reach = std::max(reach, popcount(week_ & ~classBusy_[c] & possible[c] & dayBits(d) & (one(first) - 1)) +
                                            pieceLen_[k]);
            P.reach[size_t(k) * kDays + d] = std::uint8_t(std::min(reach, 9));
        }

    // A first plan, event by event (the largest first): the set of days
    // for its pieces that costs least, its double periods first.
    dayOf_.assign(pieces_, -1);
    std::vector<int> order, events;
    for (int e = 0; e < E; ++e)
        if (firstPiece_[e + 1] > firstPiece_[e]) events.push_back(e);
    // Shuffling before the stable sort by piece count breaks ties at random.
    std::shuffle(events.begin(), events.end(), rng_);
    std::stable_sort(events.begin(), events.end(), [&](int a, int b) {
        return firstPiece_[a + 1] - firstPiece_[a] > firstPiece_[b + 1] - firstPiece_[b];
    });
    for (int e : events) {
        const int first = firstPiece_[e], n = firstPiece_[e + 1] - first;
        int opts = 0;
        for (int k = first; k < first + n; ++k) opts |= P.opts[k];
        if (!opts) continue;
        // Every day set of exactly width days inside opts (masks 1 to 31) is costed and undone,
        // and the cheapest is applied; width never exceeds the days in opts, so at least one set
        // qualifies.
        const int width = std::min(n, popcount(Mask(opts)));
        int best = -1, bestCost = 0;
        for (int set = 1; set < 32; ++set) {
            if ((set & ~opts) || popcount(Mask(set)) != width) continue;
            const int before = planEventCosts(P, e);
            planPattern(P, e, set);
            const int cost = planEventCosts(P, e) - before;
            for (int k = first; k < first + n; ++k) planMove(P, k, -1);
            if (best < 0 || cost < bestCost) {
                best = set;
                bestCost = cost;
            }
        }
        planPattern(P, e, best);
        for (int k = first; k < first + n; ++k)
            if (P.opts[k]) order.push_back(k);
    }

    // Annealing over the days.
    std::vector<std::vector<int>> ofClass(C);
    for (int k : order) ofClass[event(k).classes.front()].push_back(k);
    std::vector<int> movable;
    for (int k : order)
        if (popcount(Mask(P.opts[k])) > 1) movable.push_back(k);
    if (!movable.empty()) {
        // The temperature scales with the smallest positive day-rule weight (kPlanHard if there is
        // none) and falls geometrically from wmin to 5 % of it over 200 steps per movable piece.
        // For example, wmin 10 cools from 10 to 0.5.
        int wmin = kPlanHard;
        for (int r : {DailyOnce, Spread, TeacherDays, CoreMorning})
            if (o_.weights[r] > 0) wmin = std::min(wmin, o_.weights[r]);
        const double t0 = 1.0 * wmin, t1 = 0.05 * wmin;
        const long long steps = 200LL * (long long)movable.size();
        double temp = t0;
        Chance chance;
        auto unit = [this] { return double(rng_() >> 11) * 0x1.0p-53; };
        // What a step reads of a piece, side by side (a big school's arrays
        // are far apart in memory).
        struct Movable {
            int k, e, teacherDays, cls;
        };
        std::vector<Movable> hot;
        hot.reserve(movable.size());
        for (int k : movable) hot.push_back({k, pieceEv_[k], event(k).teacher * kDays, event(k).cls()});
        for (long long i = 0; i < steps && !halted(); ++i) {
            if ((i & 1023) == 0) chance.cool(temp = t0 * std::pow(t1 / t0, double(i) / double(steps)));
            const Movable& h = hot[rng_() % hot.size()];
            const int k = h.k;
            const int a = dayOf_[k];
            // Mostly pieces whose subject or teacher's day breaks a rule.
            if ((rng_() & 3) != 0 && P.evCost[h.e] == 0 && planTeacherCost(P, h.teacherDays + a) == 0)
                continue;
            const int opts = P.opts[k] & ~(1 << a);
            // opts is never empty, because movable pieces have two days or more.
            int b = nthBit(Mask(opts), int(rng_() % popcount(Mask(opts))));
            // Half the moves swap with a piece of the same class on that day.
            int k2 = -1;
            if (rng_() & 1) {
                const std::vector<int>& mates = ofClass[h.cls];
                // The partner must sit on b and be allowed on a; after four failed tries the move
                // is plain.
                for (int tries = 0; tries < 4 && k2 < 0; ++tries) {
                    const int y = mates[rng_() % mates.size()];
                    if (y != k && dayOf_[y] == b && (P.opts[y] >> a & 1)) k2 = y;
                }
            }
            const int before = planCost(P, {k, k2}, a, b);
            planMove(P, k, b);
            if (k2 >= 0) planMove(P, k2, a);
            const int change = planCost(P, {k, k2}, a, b) - before;
            // Gains and ties stay. A worse move stays only below 20 times the temperature and when
            // the chance draw passes; otherwise both moves are undone.
            if (change <= 0 || (change < 20 * temp && unit() < chance(change))) continue;
            planMove(P, k, a);
            if (k2 >= 0) planMove(P, k2, b);
        }
    }

    // Last, every piece of a subject that still breaks a rule of the days
    // tried on each of its other days (alone or swapped with a piece of its
    // class there), kept when the plan gets better.
    for (bool improved = true; improved && !halted();) {
        improved = false;
        for (int k : movable) {
            if (P.evCost[pieceEv_[k]] == 0) continue;
            const int a = dayOf_[k];
            // The b loop ends as soon as k has left a. k itself passes the partner filter and
            // stands for the plain move.
            for (int b = 0; b < kDays && dayOf_[k] == a; ++b) {
                if (b == a || !(P.opts[k] >> b & 1)) continue;
                for (int k2 : ofClass[event(k).classes.front()]) {
                    if (k2 != k && (dayOf_[k2] != b || !(P.opts[k2] >> a & 1))) continue;
                    const int other = k2 == k ? -1 : k2;  // k itself: a plain move
                    const int before = planCost(P, {k, other}, a, b);
                    planMove(P, k, b);
                    if (other >= 0) planMove(P, other, a);
                    // The first lowering move is kept, and sweeps repeat until one keeps nothing.
                    if (planCost(P, {k, other}, a, b) < before) {
                        improved = true;
                        break;
                    }
                    planMove(P, k, a);
                    if (other >= 0) planMove(P, other, b);
                }
            }
        }
    }
    // Each class's day: its first periods, as many as the plan gives it
    // (a class whose plan still breaks a rule of the days takes any).
    for (int x = 0; x < C * kDays; ++x)
        if (planClassCost(P, x) >= kPlanHard) planned[x / kDays] = false;
    // Classes with a day at kPlanHard or more were just unplanned and keep the full mask.
    shape_.assign(C, ~Mask(0));
    for (int c = 0; c < C; ++c) {
        if (!planned[c]) continue;
        const Mask open = week_ & ~classBusy_[c] & possible[c];
        Mask shape = 0;
        for (int d = 0; d < kDays; ++d) {
            int left = P.cd[size_t(c) * kDays + d].n;
            for (int p = 0; p < m_.periods && left > 0; ++p)
                if (open & one(d * 9 + p)) {
                    shape |= one(d * 9 + p);
                    --left;
                }
        }
        shape_[c] = shape;
    }
    return true;
}

// Each piece's starts lie within its event's allowed slots and the shapes of all its classes. When
// onItsDay is set, they are also limited to the piece's planned day, unless one of its classes is
// loose or the piece has no day.
void Search::restrict(bool onItsDay, const std::vector<bool>* loose) {
    for (int k = 0; k < pieces_; ++k) {
        const Event& E = event(k);
        Mask allowed = E.allowed;
        bool free = false;
        for (int c : E.classes) {
            allowed &= shape_[c];
            free = free || (loose && (*loose)[c]);
        }
        if (onItsDay && !free && dayOf_[k] >= 0) allowed &= dayBits(dayOf_[k]);
        starts_[k] = startsIn(allowed, pieceLen_[k]);
    }
}

}  // namespace autoschedule::solver
