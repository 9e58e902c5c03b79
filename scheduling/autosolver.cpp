#include "autosolver.h"
#include "solver/conflicts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace autoschedule {

int Model::lessons() const {
    int n = 0;
    for (const Event& e : events) n += e.need * int(e.classes.size());
    return n;
}

namespace {

int popcount(Mask m) { return __builtin_popcountll(m); }

// The n-th set bit (from 0) of m.
int nthBit(Mask m, int n) {
    while (n-- > 0) m &= m - 1;
    return __builtin_ctzll(m);
}

constexpr Mask kDay = 0x1FF;
constexpr Mask dayBits(int d) { return kDay << (d * 9); }

// The rules' counting, shared by the search and evaluate().
struct Rules {
    int morning = 5;
    std::array<int, 32> spread{};  // days used (bit d) -> breaches of the spread rule
    std::array<int, 512> runs{};   // periods taught in a day -> lessons beyond four in a row
    std::array<int, 512> gaps{};   // periods taken in a class's day -> free periods inside it

    explicit Rules(int morningPeriods) : morning(morningPeriods) {
        // Neighbouring days among the days a subject is taught (Friday and
        // Monday are no neighbours), beyond the fewest that many days must
        // have: none up to three days (Mon/Wed/Fri), two for four, four for five.
        for (int days = 0; days < 32; ++days) {
            const int k = popcount(Mask(days));
            const int neighbours = popcount(Mask(days & (days >> 1)));
            spread[days] = neighbours - std::max(0, 2 * k - 6);
        }
        // Runs of lessons within a half-day (the noon break ends a run).
        for (int mask = 0; mask < 512; ++mask) {
            int excess = 0, run = 0;
            for (int p = 0; p < 9; ++p) {
                if (p == morning) run = 0;
                if (mask >> p & 1) {
                    if (++run > 4) ++excess;
                } else {
                    run = 0;
                }
            }
            runs[mask] = excess;
            gaps[mask] = gapsOf(unsigned(mask));
        }
    }

    // Breaches of the first rule on one day (lessons or double periods in
    // the morning and in the afternoon).
    static int daily(int quota, int am, int pm) {
        if (quota <= 5) return std::max(0, am + pm - 1);
        return std::max(0, am - 1) + std::max(0, pm - 1);
    }
};

using Clock = std::chrono::steady_clock;

// Gaps of a hard rule weigh more than any number of soft breaches a move can change.
constexpr int kHardGap = 100000;
// So few gaps left that they are likely the search's, not the school's.
constexpr int kFewGaps = 3;

class Search {
public:
    // shown: lessons an earlier run of the same solve placed (the progress
    // never shows fewer).
    Search(const Model& m, const Options& o, Progress* p, int shown = 0)
        : m_(m), o_(o), p_(p), rules_(m.morning), rng_(o.seed), start_(Clock::now()), floor_(shown) {
        soft_ = std::any_of(o.weights.begin(), o.weights.end(), [](int w) { return w > 0; }) || o.gapsHard;
        gapWeight_ = o.gapsHard ? kHardGap : o.weights[NoGap];
        const int events = int(m.events.size());
        const int teachers = int(m.teachers.size());
        // Pieces: each event's double periods, then its single lessons.
        firstLesson_.resize(events + 1);
        firstPiece_.resize(events + 1);
        for (int e = 0; e < events; ++e) {
            const Event& E = m.events[e];
            firstLesson_[e] = int(ev_.size());
            for (int k = 0; k < E.need; ++k) ev_.push_back(e);
            firstPiece_[e] = int(pieceEv_.size());
            if (E.teacher < 0) continue;
            const int doubles = std::clamp(E.doubles, 0, E.need / 2);
            for (int k = 0; k < doubles; ++k) {
                pieceEv_.push_back(e);
                pieceLen_.push_back(2);
            }
            for (int k = 2 * doubles; k < E.need; ++k) {
                pieceEv_.push_back(e);
                pieceLen_.push_back(1);
            }
        }
        firstLesson_[events] = int(ev_.size());
        firstPiece_[events] = int(pieceEv_.size());
        pieces_ = int(pieceEv_.size());
        at_.assign(pieces_, -1);
        classOcc_.assign(size_t(m.classes) * kBits, -1);
        teacherOcc_.assign(size_t(teachers) * kBits, -1);
        classUsed_.assign(m.classes, 0);
        teacherUsed_.assign(teachers, 0);
        classBusy_.assign(m.classes, 0);
        for (int c = 0; c < m.classes && c < int(m.classBusy.size()); ++c) classBusy_[c] = m.classBusy[c];
        am_.resize(events);
        pm_.resize(events);
        pmLessons_.assign(events, 0);
        for (int e = 0; e < events; ++e) {
            am_[e] = m.events[e].am;
            pm_[e] = m.events[e].pm;
            for (int d = 0; d < kDays; ++d) pmLessons_[e] += m.events[e].pm[d];
        }
        tDay_.assign(size_t(teachers) * kDays, 0);
        cap_.resize(teachers);
        for (int t = 0; t < teachers; ++t) {
            cap_[t] = (m.teachers[t].total + kDays - 1) / kDays;
            for (int d = 0; d < kDays; ++d) tDay_[size_t(t) * kDays + d] = m.teachers[t].count[d];
        }
        roomCount_.assign(m.rooms.size() * kBits, 0);
        roomFull_.assign(m.rooms.size(), 0);
        roomPieces_.resize(m.rooms.size());
        for (size_t r = 0; r < m.rooms.size(); ++r)
            for (int s = 0; s < kBits; ++s) {
                roomCount_[r * kBits + s] = m.rooms[r].used[s];
                if (roomCount_[r * kBits + s] >= m.rooms[r].capacity) roomFull_[r] |= one(s);
            }
        for (int k = 0; k < pieces_; ++k)
            if (m.events[pieceEv_[k]].room >= 0) roomPieces_[m.events[pieceEv_[k]].room].push_back(k);
        week_ = 0;
        for (int d = 0; d < kDays; ++d) week_ |= ((Mask(1) << m.periods) - 1) << (d * 9);
        baseStart_.resize(pieces_);
        for (int k = 0; k < pieces_; ++k) baseStart_[k] = startsIn(m.events[pieceEv_[k]].allowed, pieceLen_[k]);
        starts_ = baseStart_;
        mark_.assign(pieces_, 0);
        evMark_.assign(events, 0);
        tdMark_.assign(size_t(teachers) * kDays, 0);
        cdMark_.assign(size_t(m.classes) * kDays, 0);
        tabu_.assign(size_t(pieces_) * kBits, 0);
        if (p_ && !shown) {
            p_->needed = m.lessons();
            p_->placed = 0;
            p_->score = -1;
        }
    }

    // From empty, or from the pieces' starts `from` (another run's, a few of
    // them taken out to be placed afresh).
    Solution run(const std::vector<int>* from = nullptr, double shake = 0) {
        // Each piece first where the plan of the days puts it, then anywhere
        // in its classes' plan, then anywhere at all.
        const bool planned = !from && soft_ && planDays();
        if (planned) restrict(true);
        if (from) {
            for (int k = 0; k < pieces_; ++k) {
                if ((*from)[k] >= 0 && double(rng_() >> 11) * 0x1.0p-53 >= shake) put(k, (*from)[k]);
                else if (baseStart_[k]) waiting_.push_back(k);
            }
            report();
        } else {
            construct();
        }
        repair(2000 + 2LL * pieces_);
        // What finds no place on its day: its class's pieces may change days
        // within the class's plan, then every piece, then anything goes anywhere.
        for (int level = 0; planned && level < 3 && !waiting_.empty() && !halted(); ++level) {
            if (level == 0) {
                std::vector<bool> loose(m_.classes, false);
                for (int k : waiting_)
                    for (int c : event(k).classes) loose[c] = true;
                restrict(true, &loose);
            } else if (level == 1) {
                restrict(false);
            } else {
                starts_ = baseStart_;
            }
            repair(2000 + 2LL * pieces_);
        }
        // The search for the soft rules counts the gaps instead of keeping the plan.
        starts_ = baseStart_;
        if (!waiting_.empty() && placedRows_ < reachable() && !halted()) resolve();
        if (soft_ && !halted()) anneal(true, 40, 1);
        if (soft_ && !halted()) anneal(false, 20, 3);
        if (gapWeight_ && !halted()) fillGaps();
        if (gapWeight_ && !halted() && gapWalk()) {
            // Gaps were closed at the soft rules' expense: those again.
            anneal(false, 20, 3);
            fillGaps();
        }
        if (soft_ && !halted()) spreadDays();
        Solution s;
        s.lessonEvent = ev_;
        s.where.assign(ev_.size(), -1);
        for (int k = 0; k < pieces_; ++k) {
            if (at_[k] < 0) continue;
            const int e = pieceEv_[k], j = k - firstPiece_[e];
            const int doubles = countDoubles(e);
            if (j < doubles) {
                s.where[firstLesson_[e] + 2 * j] = at_[k];
                s.where[firstLesson_[e] + 2 * j + 1] = at_[k] + 1;
            } else {
                s.where[firstLesson_[e] + doubles + j] = at_[k];
            }
        }
        s.placed = placedRows_;
        s.stopped = stopped_;
        s.timedOut = timedOut_;
        s.moves = moves_;
        s.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        return s;
    }

    // Gaps inside the classes' days now, and the score as the screen shows it.
    int gaps() const {
        int n = 0;
        for (int c = 0; c < m_.classes; ++c)
            for (int d = 0; d < kDays; ++d) n += rules_.gaps[unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF];
        return n;
    }
    int shownScore() const { return shown_; }
    // The most lessons the search can place, counted in each class: those
    // of pieces with a start, no more of a class subject than it has allowed
    // slots, no more in a class than the slots its subjects may take.
    int reachable() const {
        std::vector<int> rows(m_.classes, 0);
        std::vector<Mask> slots(m_.classes, 0);
        for (size_t e = 0; e < m_.events.size(); ++e) {
            const Event& E = m_.events[e];
            int room = popcount(E.allowed), lessons = 0;
            for (int k = firstPiece_[e]; k < firstPiece_[e + 1]; ++k)
                if (baseStart_[k] && (room -= pieceLen_[k]) >= 0) lessons += pieceLen_[k];
            for (int c : E.classes) {
                rows[c] += lessons;
                if (lessons) slots[c] |= E.allowed;
            }
        }
        int n = 0;
        for (int c = 0; c < m_.classes; ++c) n += std::min(rows[c], popcount(slots[c]));
        return n;
    }
    // Each piece's start (-1: not placed).
    const std::vector<int>& starts() const { return at_; }

private:
    // ---- state -------------------------------------------------------------
    const Event& event(int k) const { return m_.events[pieceEv_[k]]; }
    int countDoubles(int e) const {
        int n = 0;
        for (int k = firstPiece_[e]; k < firstPiece_[e + 1] && pieceLen_[k] == 2; ++k) ++n;
        return n;
    }

    // Starts of a piece of length len within the allowed slots.
    Mask startsIn(Mask allowed, int len) const {
        return len == 2 ? allowed & (allowed >> 1) & m_.doubleStarts : allowed;
    }
    // Where piece k may start (by the current plan, or at all).
    Mask startsOf(int k) const { return starts_[k]; }
    Mask baseStartsOf(int k) const { return baseStart_[k]; }

    void put(int k, int s) {
        const int e = pieceEv_[k], L = pieceLen_[k];
        const Event& E = m_.events[e];
        at_[k] = s;
        for (int i = 0; i < L; ++i) {
            const int x = s + i;
            for (int c : E.classes) {
                classOcc_[size_t(c) * kBits + x] = k;
                classUsed_[c] |= one(x);
            }
            teacherOcc_[size_t(E.teacher) * kBits + x] = k;
            teacherUsed_[E.teacher] |= one(x);
            if (E.room >= 0) {
                const size_t r = size_t(E.room);
                if (++roomCount_[r * kBits + x] >= m_.rooms[r].capacity) roomFull_[r] |= one(x);
            }
        }
        tDay_[size_t(E.teacher) * kDays + s / 9] += L;
        if (s % 9 < m_.morning) {
            am_[e][s / 9]++;
        } else {
            pm_[e][s / 9]++;
            pmLessons_[e] += L;
        }
        placedRows_ += L * int(E.classes.size());
    }

    void take(int k) {
        const int s = at_[k], e = pieceEv_[k], L = pieceLen_[k];
        const Event& E = m_.events[e];
        at_[k] = -1;
        for (int i = 0; i < L; ++i) {
            const int x = s + i;
            for (int c : E.classes) {
                classOcc_[size_t(c) * kBits + x] = -1;
                classUsed_[c] &= ~one(x);
            }
            teacherOcc_[size_t(E.teacher) * kBits + x] = -1;
            teacherUsed_[E.teacher] &= ~one(x);
            if (E.room >= 0) {
                const size_t r = size_t(E.room);
                if (--roomCount_[r * kBits + x] < m_.rooms[r].capacity) roomFull_[r] &= ~one(x);
            }
        }
        tDay_[size_t(E.teacher) * kDays + s / 9] -= L;
        if (s % 9 < m_.morning) {
            am_[e][s / 9]--;
        } else {
            pm_[e][s / 9]--;
            pmLessons_[e] -= L;
        }
        placedRows_ -= L * int(E.classes.size());
    }

    // Slots taken for piece k now: its classes, its teacher, its full room.
    Mask usedFor(int k) const {
        const Event& E = event(k);
        Mask used = teacherUsed_[E.teacher];
        for (int c : E.classes) used |= classUsed_[c];
        if (E.room >= 0) used |= roomFull_[E.room];
        return used;
    }
    // Days on which the teacher of piece k has room for it under the daily maximum.
    Mask dayRoom(int k) const {
        const Event& E = event(k);
        const int max = m_.teachers[E.teacher].maxDaily;
        if (max <= 0) return ~Mask(0);
        Mask ok = 0;
        for (int d = 0; d < kDays; ++d)
            if (tDay_[size_t(E.teacher) * kDays + d] + pieceLen_[k] <= max) ok |= dayBits(d);
        return ok;
    }
    // Starts where piece k can go now without moving anything.
    Mask free(int k) const {
        const Mask used = usedFor(k);
        const Mask ok = startsOf(k) & ~used & dayRoom(k);
        return pieceLen_[k] == 2 ? ok & ~(used >> 1) : ok;
    }

    // Room and daily maxima after a swap of the chain (the rules a Kempe
    // chain does not keep by itself).
    bool limitsKept() const {
        for (int k : chain_) {
            const Event& E = event(k);
            if (E.room >= 0)
                for (int i = 0; i < pieceLen_[k]; ++i)
                    if (roomCount_[size_t(E.room) * kBits + at_[k] + i] > m_.rooms[E.room].capacity) return false;
            const int max = m_.teachers[E.teacher].maxDaily;
            if (max > 0 && tDay_[size_t(E.teacher) * kDays + at_[k] / 9] > max) return false;
        }
        return true;
    }

    // ---- the rules' costs --------------------------------------------------
    int eventCost(int e) const {
        const Event& E = m_.events[e];
        const Weights& w = o_.weights;
        int daily = 0, days = 0;
        for (int d = 0; d < kDays; ++d) {
            const int a = am_[e][d], b = pm_[e][d];
            daily += Rules::daily(E.quota, a, b);
            if (a + b) days |= 1 << d;
        }
        return w[DailyOnce] * daily + w[Spread] * rules_.spread[days] + (E.core ? w[CoreMorning] * pmLessons_[e] : 0);
    }

    int dayCost(int t, int d) const {
        const Teacher& T = m_.teachers[t];
        const unsigned moving = unsigned(teacherUsed_[t] >> (d * 9)) & 0x1FF;
        const int count = tDay_[size_t(t) * kDays + d];
        const Weights& w = o_.weights;
        return w[TeacherRun] * rules_.runs[T.periods[d] | moving] + w[TeacherDays] * std::max(0, count - cap_[t]);
    }

    int classDayCost(int c, int d) const {
        if (!gapWeight_) return 0;
        return gapWeight_ * rules_.gaps[unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF];
    }

    // What putting piece k at s adds to the score (the gaps inside class
    // days are left to the plan while it is built).
    int placeCost(int k, int s) {
        const int e = pieceEv_[k], t = event(k).teacher, d = s / 9;
        const int before = eventCost(e) + dayCost(t, d);
        put(k, s);
        const int after = eventCost(e) + dayCost(t, d);
        take(k);
        return after - before;
    }

    // The free start of piece k that is best for the soft rules (the first
    // of equals from a random start); -1 when none is free.
    int bestFree(int k) {
        const Mask f = free(k);
        if (!f) return -1;
        const int n = popcount(f);
        const int start = int(rng_() % n);
        if (!soft_) {
            // Without soft rules: a day that has no lesson of the subject yet, if any.
            const int e = pieceEv_[k];
            for (int i = 0; i < n; ++i) {
                const int s = nthBit(f, (start + i) % n);
                if (am_[e][s / 9] + pm_[e][s / 9] == 0) return s;
            }
            return nthBit(f, start);
        }
        int best = -1, bestCost = 0;
        for (int i = 0; i < n; ++i) {
            const int s = nthBit(f, (start + i) % n);
            const int c = placeCost(k, s);
            if (best < 0 || c < bestCost) {
                best = s;
                bestCost = c;
            }
        }
        return best;
    }

    // ---- stopping ----------------------------------------------------------
    bool halted() {
        if (stopped_ || timedOut_) return true;
        if (p_ && p_->stop.load(std::memory_order_relaxed)) stopped_ = true;
        else if (o_.maxMoves > 0 && moves_ >= o_.maxMoves) timedOut_ = true;
        else if ((++ticks_ & 255) == 0 &&
                 std::chrono::duration<double>(Clock::now() - start_).count() >= o_.seconds)
            timedOut_ = true;
        return stopped_ || timedOut_;
    }

    void report(int score = -1) {
        if (score >= 0) shown_ = score;
        if (!p_ || placedRows_ < floor_) return;
        p_->placed.store(placedRows_, std::memory_order_relaxed);
        if (score >= 0) p_->score.store(score, std::memory_order_relaxed);
    }

    // ---- the plan of the days ----------------------------------------------
    // Before any period is chosen, each piece gets a day: its subject's days
    // spread apart and once a day, its teacher's days even, and each class's
    // day exactly as long as it can run from its first period without a gap
    // (at least up to its last lesson that stays, at most up to a slot none
    // of its subjects can use). A simulated annealing over the days (moves
    // of one piece, swaps of two pieces of one class), far cheaper than over
    // slots. Then each class's day is planned as its first periods: the
    // construction fills exactly them. False when nothing needs a plan.
    struct DayPlan {
        std::vector<int> lo, hi, n;             // per class day: new lessons allowed, planned
        std::vector<int> core, morning, open;   // per class day: core lessons planned, open morning slots, open slots
        std::vector<bool> planned;              // per class: its days run from their first periods
        std::vector<int> amOnly, pmOnly;        // per class day: lessons planned that fit only in the morning (afternoon)
        std::vector<int> amNeed, pmNeed;        // per class day: lessons that must go into the morning (afternoon)
                                                // for a subject of more than five a week to be there once each half-day
        std::vector<std::uint8_t> only;         // per piece and day: 1 morning only, 2 afternoon only
        std::vector<std::uint8_t> reach;        // per piece and day: how long its class's day must be for it
        std::vector<std::array<std::uint8_t, 10>> reaching;  // per class day: pieces by reach
        std::vector<int> sess;                  // per event day: sessions
        std::vector<int> tn, avail;             // per teacher day: lessons (with those that stay), free slots
        std::vector<int> rn, rcap;              // per room day
        std::vector<int> opts;                  // per piece: the days it may take (bit d)
    };

    int dailyOf(int quota, int sessions) const { return std::max(0, sessions - (quota <= 5 ? 1 : 2)); }
    int planEventCost(const DayPlan& P, int e) const {
        const Event& E = m_.events[e];
        int daily = 0, days = 0;
        for (int d = 0; d < kDays; ++d) {
            const int s = P.sess[size_t(e) * kDays + d];
            daily += dailyOf(E.quota, s);
            if (s) days |= 1 << d;
        }
        return o_.weights[DailyOnce] * daily + o_.weights[Spread] * rules_.spread[days];
    }
    int planTeacherCost(const DayPlan& P, int x) const {
        const int t = x / kDays, d = x % kDays;
        const int total = P.tn[x];
        const int fresh = total - m_.teachers[t].count[d];
        const int max = m_.teachers[t].maxDaily;
        return o_.weights[TeacherDays] * std::max(0, total - cap_[t]) + kPlanHard * std::max(0, fresh - P.avail[x]) +
               (max > 0 ? kPlanHard * std::max(0, total - max) : 0);
    }
    int planClassCost(const DayPlan& P, int x) const {
        const int n = P.n[x];
        // The day's first n open periods: so many in the morning, the rest after noon
        // (or any of them when the class's days are not planned).
        const bool planned = P.planned[x / kDays];
        const int am = planned ? std::min(n, P.morning[x]) : P.morning[x];
        const int pm = planned ? n - am : P.open[x] - P.morning[x];
        int reach = 0;
        if (planned)
            for (int r = 9; r > 0 && !reach; --r)
                if (P.reaching[x][r]) reach = r;
        return kPlanHard * (std::max(0, P.lo[x] - n) + std::max(0, n - P.hi[x]) +
                            std::max(0, P.pmOnly[x] + P.pmNeed[x] - pm) + std::max(0, P.amOnly[x] + P.amNeed[x] - am) +
                            std::max(0, reach - n)) +
               o_.weights[CoreMorning] * std::max(0, P.core[x] - P.morning[x]);
    }
    int planRoomCost(const DayPlan& P, int x) const { return kPlanHard * std::max(0, P.rn[x] - P.rcap[x]); }

    // A subject of more than five a week twice in a day goes once each
    // half-day: the new lessons it needs in the morning and in the afternoon
    // beside those that stay.
    std::pair<int, int> halvesNeeded(const DayPlan& P, int e, int d) const {
        const Event& E = m_.events[e];
        if (E.quota <= 5) return {0, 0};
        const int am = E.am[d], pm = E.pm[d];
        const int fresh = P.sess[size_t(e) * kDays + d] - am - pm;
        if (fresh <= 0) return {0, 0};
        if (am && !pm) return {0, 1};
        if (pm && !am) return {1, 0};
        if (!am && !pm && fresh >= 2) return {1, 1};
        return {0, 0};
    }

    // Moves piece k to day d in the plan's counts (from its day, if any).
    void planMove(DayPlan& P, int k, int d) {
        const Event& E = event(k);
        const int e = pieceEv_[k], L = pieceLen_[k];
        for (int pass = 0; pass < 2; ++pass) {
            const int day = pass == 0 ? dayOf_[k] : d;
            if (day < 0) continue;
            const int sign = pass == 0 ? -1 : 1;
            const auto before = halvesNeeded(P, e, day);
            P.sess[size_t(e) * kDays + day] += sign;
            const auto after = halvesNeeded(P, e, day);
            for (int c : E.classes) {
                P.amNeed[size_t(c) * kDays + day] += after.first - before.first;
                P.pmNeed[size_t(c) * kDays + day] += after.second - before.second;
            }
            P.tn[size_t(E.teacher) * kDays + day] += sign * L;
            const int only = P.only[size_t(k) * kDays + day];
            const int reach = P.reach[size_t(k) * kDays + day];
            for (int c : E.classes) {
                const size_t x = size_t(c) * kDays + day;
                P.reaching[x][reach] += sign;
                P.n[x] += sign * L;
                if (E.core) P.core[x] += sign * L;
                if (only == 1) P.amOnly[x] += sign * L;
                if (only == 2) P.pmOnly[x] += sign * L;
            }
            if (E.room >= 0) P.rn[size_t(E.room) * kDays + day] += sign * L;
        }
        dayOf_[k] = d;
    }

    // The cost of the plan's terms a change of pieces ks between days a and b touches.
    int planCost(const DayPlan& P, std::initializer_list<int> ks, int a, int b) {
        ++gen2_;
        int sum = 0;
        for (int k : ks) {
            if (k < 0) continue;
            const Event& E = event(k);
            const int e = pieceEv_[k];
            if (evMark_[e] != gen2_) {
                evMark_[e] = gen2_;
                sum += planEventCost(P, e);
            }
            for (int d : {a, b}) {
                const int t = E.teacher * kDays + d;
                if (tdMark_[t] != gen2_) {
                    tdMark_[t] = gen2_;
                    sum += planTeacherCost(P, t);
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

    // Every cost term of the plan that an event's pieces touch, over the week.
    int planEventCosts(const DayPlan& P, int e) {
        const Event& E = m_.events[e];
        int sum = planEventCost(P, e);
        for (int d = 0; d < kDays; ++d) {
            sum += planTeacherCost(P, E.teacher * kDays + d);
            for (int c : E.classes) sum += planClassCost(P, c * kDays + d);
            if (E.room >= 0) sum += planRoomCost(P, E.room * kDays + d);
        }
        return sum;
    }

    // The pieces of event e on the days of set (bit d), one a day as far as
    // they go; more pieces than days go to the days where they cost least.
    void planPattern(DayPlan& P, int e, int set) {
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

    bool planDays() {
        const int C = m_.classes, T = int(m_.teachers.size()), E = int(m_.events.size());
        if (!pieces_) return false;
        DayPlan P;
        for (std::vector<int>* v : {&P.lo, &P.hi, &P.n, &P.core, &P.morning, &P.open, &P.amOnly, &P.pmOnly, &P.amNeed, &P.pmNeed})
            v->assign(size_t(C) * kDays, 0);
        P.sess.assign(size_t(E) * kDays, 0);
        P.tn.assign(size_t(T) * kDays, 0);
        P.avail.assign(size_t(T) * kDays, 0);
        P.rn.assign(m_.rooms.size() * kDays, 0);
        P.rcap.assign(m_.rooms.size() * kDays, 0);
        P.opts.assign(pieces_, 0);
        P.only.assign(size_t(pieces_) * kDays, 0);
        P.reach.assign(size_t(pieces_) * kDays, 0);
        P.reaching.assign(size_t(C) * kDays, {});
        rdMark_.assign(m_.rooms.size() * kDays, 0);

        // The classes' days: how many new lessons each may take without a gap.
        std::vector<int> need(C, 0);
        std::vector<Mask> possible(C, 0), teacherFree(T, 0);
        for (int k = 0; k < pieces_; ++k)
            for (int c : event(k).classes) need[c] += pieceLen_[k];
        for (const Event& ev : m_.events)
            if (ev.teacher >= 0 && ev.need > 0) {
                for (int c : ev.classes) possible[c] |= ev.allowed;
                teacherFree[ev.teacher] |= ev.allowed;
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
                P.lo[size_t(c) * kDays + d] = lo;
                P.hi[size_t(c) * kDays + d] = std::max(lo, hi);
                P.morning[size_t(c) * kDays + d] = morning;
                P.open[size_t(c) * kDays + d] = popcount(usable & dayBits(d));
                room += std::max(lo, hi);
            }
            planned[c] = room >= need[c];
            if (!gapWeight_) planned[c] = false;  // no rule of gaps: a day may take any of its open slots
            if (!planned[c])  // gaps cannot be avoided: the class's days are free to take anything
                for (int d = 0; d < kDays; ++d) {
                    P.lo[size_t(c) * kDays + d] = 0;
                    P.hi[size_t(c) * kDays + d] = popcount(open & dayBits(d));
                }
        }
        for (int t = 0; t < T; ++t)
            for (int d = 0; d < kDays; ++d) {
                P.avail[size_t(t) * kDays + d] = popcount(teacherFree[t] & dayBits(d));
                P.tn[size_t(t) * kDays + d] = m_.teachers[t].count[d];
            }
        for (size_t r = 0; r < m_.rooms.size(); ++r)
            for (int s = 0; s < kBits; ++s)
                if (week_ & one(s)) P.rcap[r * kDays + s / 9] += std::max(0, m_.rooms[r].capacity - m_.rooms[r].used[s]);
        for (int e = 0; e < E; ++e)
            for (int d = 0; d < kDays; ++d) P.sess[size_t(e) * kDays + d] = m_.events[e].am[d] + m_.events[e].pm[d];
        Mask mornings = 0;
        for (int d = 0; d < kDays; ++d) mornings |= ((Mask(1) << m_.morning) - 1) << (d * 9);
        for (int k = 0; k < pieces_; ++k)
            for (int d = 0; d < kDays; ++d) {
                const Mask day = baseStart_[k] & dayBits(d);
                if (!day) continue;
                P.opts[k] |= 1 << d;
                P.only[size_t(k) * kDays + d] = !(day & ~mornings) ? 1 : !(day & mornings) ? 2 : 0;
                // Its earliest start, counted in the open periods of its classes' day.
                const int first = __builtin_ctzll(day);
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
        std::shuffle(events.begin(), events.end(), rng_);
        std::stable_sort(events.begin(), events.end(), [&](int a, int b) {
            return firstPiece_[a + 1] - firstPiece_[a] > firstPiece_[b + 1] - firstPiece_[b];
        });
        for (int e : events) {
            const int first = firstPiece_[e], n = firstPiece_[e + 1] - first;
            int opts = 0;
            for (int k = first; k < first + n; ++k) opts |= P.opts[k];
            if (!opts) continue;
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
            int wmin = kPlanHard;
            for (int r : {DailyOnce, Spread, TeacherDays, CoreMorning})
                if (o_.weights[r] > 0) wmin = std::min(wmin, o_.weights[r]);
            const double t0 = 1.0 * wmin, t1 = 0.05 * wmin;
            const long long steps = 200LL * (long long)movable.size();
            double temp = t0;
            auto unit = [this] { return double(rng_() >> 11) * 0x1.0p-53; };
            for (long long i = 0; i < steps && !halted(); ++i) {
                if ((i & 1023) == 0) temp = t0 * std::pow(t1 / t0, double(i) / double(steps));
                const int k = movable[rng_() % movable.size()];
                const int a = dayOf_[k];
                // Mostly pieces whose subject or teacher's day breaks a rule.
                if ((rng_() & 3) != 0 && planEventCost(P, pieceEv_[k]) == 0 &&
                    planTeacherCost(P, event(k).teacher * kDays + a) == 0)
                    continue;
                const int opts = P.opts[k] & ~(1 << a);
                int b = nthBit(Mask(opts), int(rng_() % popcount(Mask(opts))));
                // Half the moves swap with a piece of the same class on that day.
                int k2 = -1;
                if (rng_() & 1) {
                    const std::vector<int>& mates = ofClass[event(k).classes.front()];
                    for (int tries = 0; tries < 4 && k2 < 0; ++tries) {
                        const int y = mates[rng_() % mates.size()];
                        if (y != k && dayOf_[y] == b && (P.opts[y] >> a & 1)) k2 = y;
                    }
                }
                const int before = planCost(P, {k, k2}, a, b);
                planMove(P, k, b);
                if (k2 >= 0) planMove(P, k2, a);
                const int change = planCost(P, {k, k2}, a, b) - before;
                if (change <= 0 || (change < 20 * temp && unit() < std::exp(-change / temp))) continue;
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
                if (planEventCost(P, pieceEv_[k]) == 0) continue;
                const int a = dayOf_[k];
                for (int b = 0; b < kDays && dayOf_[k] == a; ++b) {
                    if (b == a || !(P.opts[k] >> b & 1)) continue;
                    for (int k2 : ofClass[event(k).classes.front()]) {
                        if (k2 != k && (dayOf_[k2] != b || !(P.opts[k2] >> a & 1))) continue;
                        const int other = k2 == k ? -1 : k2;  // k itself: a plain move
                        const int before = planCost(P, {k, other}, a, b);
                        planMove(P, k, b);
                        if (other >= 0) planMove(P, other, a);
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
        shape_.assign(C, ~Mask(0));
        for (int c = 0; c < C; ++c) {
            if (!planned[c]) continue;
            const Mask open = week_ & ~classBusy_[c] & possible[c];
            Mask shape = 0;
            for (int d = 0; d < kDays; ++d) {
                int left = P.n[size_t(c) * kDays + d];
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

    // Each piece's starts by the plan: within its classes' planned periods,
    // and on its planned day when onItsDay (unless one of its classes is loose).
    void restrict(bool onItsDay, const std::vector<bool>* loose = nullptr) {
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

    // ---- construction ------------------------------------------------------
    // Saturation order: the class subject with the least slack (free starts
    // minus pieces still to place) goes next. Buckets by slack, entries
    // checked against the current slack when taken.
    void construct() {
        const int events = int(m_.events.size());
        std::vector<int> left(events), key(events);
        constexpr int kOffset = 64;  // slack -64..63
        std::vector<std::vector<int>> bucket(128);
        auto nextPiece = [&](int e) { return firstPiece_[e + 1] - left[e]; };
        auto slack = [&](int e) {
            return std::clamp(popcount(free(nextPiece(e))) - left[e], -kOffset, kOffset - 1) + kOffset;
        };
        auto push = [&](int e) {
            if (left[e] == 0) return;
            key[e] = slack(e);
            bucket[key[e]].push_back(e);
        };
        // Events of each class and of each teacher, to refresh after a placement.
        std::vector<std::vector<int>> ofClass(m_.classes), ofTeacher(m_.teachers.size());
        for (int e = 0; e < events; ++e) {
            left[e] = firstPiece_[e + 1] - firstPiece_[e];
            if (!left[e]) continue;
            for (int c : m_.events[e].classes) ofClass[c].push_back(e);
            ofTeacher[m_.events[e].teacher].push_back(e);
        }
        std::vector<int> order(events);
        for (int e = 0; e < events; ++e) order[e] = e;
        std::shuffle(order.begin(), order.end(), rng_);
        for (int e : order) push(e);

        while (!halted()) {
            int e = -1;
            for (int low = 0; low < 128 && e < 0; ++low) {
                auto& b = bucket[low];
                while (!b.empty()) {
                    const int x = b.back();
                    b.pop_back();
                    if (left[x] > 0 && key[x] == low) {
                        e = x;
                        break;
                    }
                }
            }
            if (e < 0) break;
            const int k = nextPiece(e);
            --left[e];
            const int s = bestFree(k);
            if (s >= 0) put(k, s);
            else if (!chainInto(k)) waiting_.push_back(k);
            if (left[e] > 0) push(e);
            const Event& E = m_.events[e];
            ++gen2_;
            evMark_[e] = gen2_;
            for (int c : E.classes)
                for (int x : ofClass[c])
                    if (evMark_[x] != gen2_) {
                        evMark_[x] = gen2_;
                        push(x);
                    }
            for (int x : ofTeacher[E.teacher])
                if (evMark_[x] != gen2_) {
                    evMark_[x] = gen2_;
                    push(x);
                }
            if ((placedRows_ & 63) == 0) report();
            ++moves_;
        }
        // Stopped early: whatever was not reached waits too.
        for (int e = 0; e < events; ++e)
            for (int k = firstPiece_[e + 1] - left[e]; k < firstPiece_[e + 1]; ++k) waiting_.push_back(k);
        report();
    }

    // ---- Kempe chains ------------------------------------------------------
    // The swap maps slot a to b and back (pair: also a + 1 and b + 1).
    int sigma(int s) const {
        if (s == sa_) return sb_;
        if (s == sb_) return sa_;
        if (pair_) {
            if (s == sa_ + 1) return sb_ + 1;
            if (s == sb_ + 1) return sa_ + 1;
        }
        return -1;
    }

    // The pieces that must swap when piece k0 moves by the swap a <-> b:
    // everything that shares a class or the teacher with a moving piece in
    // a slot it moves to. False when the chain grows beyond limit or a piece
    // may not go where it must (only whole pieces move).
    bool chain(int k0, int a, int b, bool pair, int limit) {
        sa_ = a;
        sb_ = b;
        pair_ = pair;
        chain_.clear();
        ++gen_;
        chain_.push_back(k0);
        mark_[k0] = gen_;
        for (size_t i = 0; i < chain_.size(); ++i) {
            const int k = chain_[i];
            const int L = pieceLen_[k];
            const int to = sigma(at_[k]);
            if (to < 0 || (L == 2 && sigma(at_[k] + 1) != to + 1)) return false;
            if (!(startsOf(k) & one(to))) return false;
            const Event& E = event(k);
            for (int j = 0; j < L; ++j) {
                const int x = to + j;
                auto add = [&](int y) {
                    if (y < 0 || mark_[y] == gen_) return;
                    mark_[y] = gen_;
                    chain_.push_back(y);
                };
                for (int c : E.classes) add(classOcc_[size_t(c) * kBits + x]);
                add(teacherOcc_[size_t(E.teacher) * kBits + x]);
            }
            if (int(chain_.size()) > limit) return false;
        }
        return true;
    }

    // Swaps the pieces of chain_ (doing it twice undoes it).
    void swapChain() {
        from_.clear();
        for (int k : chain_) {
            from_.push_back(at_[k]);
            take(k);
        }
        for (size_t i = 0; i < chain_.size(); ++i) put(chain_[i], sigma(from_[i]));
    }

    // The pieces in the way of piece k at start s (its classes' and its
    // teacher's), into way_.
    void inTheWay(int k, int s) {
        way_.clear();
        const Event& E = event(k);
        for (int j = 0; j < pieceLen_[k]; ++j) {
            const int x = s + j;
            auto add = [&](int y) {
                if (y >= 0 && std::find(way_.begin(), way_.end(), y) == way_.end()) way_.push_back(y);
            };
            for (int c : E.classes) add(classOcc_[size_t(c) * kBits + x]);
            add(teacherOcc_[size_t(E.teacher) * kBits + x]);
        }
    }

    // Places piece k, which finds no free start, by moving the one piece in
    // its way elsewhere with a chain. True when k was placed.
    bool chainInto(int k) {
        const Mask cand = startsOf(k) & dayRoom(k);
        const int n = popcount(cand);
        if (!n) return false;
        const int start = int(rng_() % n);
        for (int i = 0; i < n; ++i) {
            const int s = nthBit(cand, (start + i) % n);
            inTheWay(k, s);
            if (way_.size() != 1) continue;
            const int x = way_[0];
            const int a = at_[x];
            const bool pair = pieceLen_[x] == 2;
            Mask targets = startsOf(x) & ~one(a);
            // Apart from the slots the swap must leave for k.
            for (int j = 0; j < pieceLen_[k]; ++j) targets &= ~one(s + j);
            if (pair) targets &= ~(one(a + 1) | (a > 0 ? one(a - 1) : 0) | one(s + 1) | (s > 0 ? one(s - 1) : 0));
            const int nt = popcount(targets);
            if (!nt) continue;
            const int tstart = int(rng_() % nt);
            for (int j = 0; j < nt && j < 12; ++j) {
                const int b = nthBit(targets, (tstart + j) % nt);
                if (!chain(x, a, b, pair, kChainLimit)) continue;
                swapChain();
                if (limitsKept() && (free(k) & one(s))) {
                    put(k, s);
                    return true;
                }
                swapChain();
            }
        }
        return false;
    }

    // ---- repair ------------------------------------------------------------
    // Pieces that found no place are placed by a conflict-directed search:
    // the waiting piece with the fewest free starts goes next; when it has
    // none and no chain helps, it takes the start with the fewest pieces in
    // its way (not one it was recently pushed out of), and those wait in its
    // stead. The best state (fewest waiting) is kept.
    void repair(long long patience) {
        // A class subject never gets more lessons than it has allowed slots:
        // the rest is left out of the search.
        {
            std::vector<int> room(m_.events.size());
            for (size_t e = 0; e < m_.events.size(); ++e) room[e] = popcount(m_.events[e].allowed);
            for (int k = 0; k < pieces_; ++k)
                if (at_[k] >= 0) room[pieceEv_[k]] -= pieceLen_[k];
            std::vector<int> keep;
            for (int k : waiting_)
                if ((room[pieceEv_[k]] -= pieceLen_[k]) >= 0 && baseStartsOf(k)) keep.push_back(k);
            waiting_.swap(keep);
        }
        if (waiting_.empty()) return;
        std::fill(tabu_.begin(), tabu_.end(), 0);
        std::vector<int> best = at_;
        size_t bestWaiting = waiting_.size();
        long long sinceBest = 0;
        long long iter = 0;
        while (!waiting_.empty() && sinceBest < patience && !halted()) {
            ++iter;
            ++moves_;
            ++sinceBest;
            size_t pick = 0;
            int fewest = kBits + 1;
            const size_t startAt = size_t(rng_() % waiting_.size());
            for (size_t i = 0; i < waiting_.size(); ++i) {
                const size_t j = (startAt + i) % waiting_.size();
                const int n = popcount(free(waiting_[j]));
                if (n < fewest) {
                    fewest = n;
                    pick = j;
                }
            }
            const int k = waiting_[pick];
            waiting_[pick] = waiting_.back();
            waiting_.pop_back();
            const int s = bestFree(k);
            if (s >= 0) put(k, s);
            else if (!chainInto(k)) eject(k, iter);
            if (waiting_.size() < bestWaiting) {
                bestWaiting = waiting_.size();
                best = at_;
                sinceBest = 0;
                report();
            }
        }
        if (waiting_.size() > bestWaiting) {
            restore(best);
            waiting_.clear();
            for (int k = 0; k < pieces_; ++k)
                if (at_[k] < 0 && baseStartsOf(k)) waiting_.push_back(k);
        }
        report();
    }

    // Puts k at the start with the fewest pieces in the way and sends those
    // (and what a full room or a full teacher's day still holds) to wait.
    void eject(int k, long long iter) {
        const Event& E = event(k);
        const Mask cand = startsOf(k);
        const int n = popcount(cand);
        if (!n) {
            waiting_.push_back(k);
            return;
        }
        const int max = m_.teachers[E.teacher].maxDaily;
        int best = -1, bestCost = 0;
        const int start = int(rng_() % n);
        for (int i = 0; i < n; ++i) {
            const int s = nthBit(cand, (start + i) % n);
            inTheWay(k, s);
            int cost = int(way_.size());
            if (E.room >= 0)
                for (int j = 0; j < pieceLen_[k]; ++j) cost += roomFull_[E.room] >> (s + j) & 1;
            if (max > 0 && tDay_[size_t(E.teacher) * kDays + s / 9] + pieceLen_[k] > max) ++cost;
            if (tabu_[size_t(k) * kBits + s] > iter) cost += 3;
            if (best < 0 || cost < bestCost) {
                best = s;
                bestCost = cost;
            }
        }
        const long long tenure = 7 + static_cast<long long>(rng_() % 8);
        auto send = [&](int x) {
            tabu_[size_t(x) * kBits + at_[x]] = iter + tenure;
            take(x);
            waiting_.push_back(x);
        };
        inTheWay(k, best);
        for (int x : std::vector<int>(way_)) send(x);
        if (E.room >= 0)
            for (int j = 0; j < pieceLen_[k]; ++j) {
                const int x = best + j;
                std::vector<int>& rp = roomPieces_[E.room];
                while (roomCount_[size_t(E.room) * kBits + x] >= m_.rooms[E.room].capacity) {
                    int victim = -1;
                    for (int y : rp)
                        if (at_[y] >= 0 && at_[y] <= x && at_[y] + pieceLen_[y] > x) victim = y;
                    if (victim < 0) break;  // lessons that stay fill the room
                    send(victim);
                }
            }
        if (max > 0) {
            const int d = best / 9;
            while (tDay_[size_t(E.teacher) * kDays + d] + pieceLen_[k] > max) {
                int victim = -1;
                for (int p = 0; p < 9 && victim < 0; ++p) victim = teacherOcc_[size_t(E.teacher) * kBits + d * 9 + p];
                if (victim < 0) break;
                send(victim);
            }
        }
        if (free(k) & one(best)) put(k, best);
        else waiting_.push_back(k);
    }

    // Pieces still waiting after the repair: the search that lets clashes
    // exist for a while and drives them to zero; kept when it places more.
    void resolve() {
        const solver::Pieces pieces{pieceEv_, pieceLen_, baseStart_};
        solver::ClashBudget budget;
        budget.patience = 5000 + 20LL * pieces_;  // steps without a better state before a kick
        budget.halted = [this] { return halted(); };
        budget.moves = &moves_;
        const std::vector<int> next = solver::resolveClashes(m_, pieces, at_, rng_, budget);
        int rows = 0;
        for (int k = 0; k < pieces_; ++k)
            if (next[k] >= 0) rows += pieceLen_[k] * int(event(k).classes.size());
        if (rows > placedRows_) {
            restore(next);
            waiting_.clear();
            for (int k = 0; k < pieces_; ++k)
                if (at_[k] < 0 && baseStart_[k]) waiting_.push_back(k);
        }
        report();
    }

    // Returns to a saved state.
    void restore(const std::vector<int>& cand) {
        for (int k = 0; k < pieces_; ++k)
            if (at_[k] >= 0) take(k);
        for (int k = 0; k < pieces_; ++k)
            if (cand[k] >= 0) put(k, cand[k]);
    }

    // ---- simulated annealing -----------------------------------------------
    int totalCost() {
        int sum = 0;
        for (size_t e = 0; e < m_.events.size(); ++e) sum += evCost_[e] = eventCost(int(e));
        for (size_t t = 0; t < m_.teachers.size(); ++t)
            for (int d = 0; d < kDays; ++d) sum += tdCost_[t * kDays + d] = dayCost(int(t), d);
        for (int c = 0; c < m_.classes; ++c)
            for (int d = 0; d < kDays; ++d) sum += cdCost_[size_t(c) * kDays + d] = classDayCost(c, d);
        return sum;
    }

    // The score as booked in the cost arrays.
    int bookedCost() const {
        int cost = 0;
        for (const std::vector<int>* v : {&evCost_, &tdCost_, &cdCost_})
            for (int x : *v) cost += x;
        return cost;
    }

    // The score as the screen shows it: without the gaps of a hard rule.
    int shownCost(int cost) const {
        if (!o_.gapsHard) return cost;
        int gaps = 0;
        for (int v : cdCost_) gaps += v;
        return cost - gaps;
    }

    // The change of the score when the pieces of chain_ swapped (already
    // done); the new costs are kept for accept().
    int delta() {
        ++gen2_;
        touchedEv_.clear();
        touchedTd_.clear();
        touchedCd_.clear();
        const int da = sa_ / 9, db = sb_ / 9;
        for (int k : chain_) {
            const int e = pieceEv_[k];
            if (evMark_[e] != gen2_) {
                evMark_[e] = gen2_;
                touchedEv_.push_back(e);
            }
            const Event& E = m_.events[e];
            for (int d : {da, db}) {
                const int t = E.teacher * kDays + d;
                if (tdMark_[t] != gen2_) {
                    tdMark_[t] = gen2_;
                    touchedTd_.push_back(t);
                }
                if (!gapWeight_) continue;
                for (int c : E.classes) {
                    const int x = c * kDays + d;
                    if (cdMark_[x] != gen2_) {
                        cdMark_[x] = gen2_;
                        touchedCd_.push_back(x);
                    }
                }
            }
        }
        int change = 0;
        newEv_.clear();
        newTd_.clear();
        newCd_.clear();
        for (int e : touchedEv_) {
            newEv_.push_back(eventCost(e));
            change += newEv_.back() - evCost_[e];
        }
        for (int t : touchedTd_) {
            newTd_.push_back(dayCost(t / kDays, t % kDays));
            change += newTd_.back() - tdCost_[t];
        }
        for (int x : touchedCd_) {
            newCd_.push_back(classDayCost(x / kDays, x % kDays));
            change += newCd_.back() - cdCost_[x];
        }
        return change;
    }

    void accept() {
        for (size_t i = 0; i < touchedEv_.size(); ++i) evCost_[touchedEv_[i]] = newEv_[i];
        for (size_t i = 0; i < touchedTd_.size(); ++i) tdCost_[touchedTd_[i]] = newTd_[i];
        for (size_t i = 0; i < touchedCd_.size(); ++i) cdCost_[touchedCd_[i]] = newCd_[i];
    }

    void anneal(bool sameDay, long long perPiece, int maxRounds) {
        std::vector<int> movable;
        for (int k = 0; k < pieces_; ++k)
            if (at_[k] >= 0 && popcount(baseStartsOf(k)) > 1) movable.push_back(k);
        evCost_.assign(m_.events.size(), 0);
        tdCost_.assign(m_.teachers.size() * kDays, 0);
        cdCost_.assign(size_t(m_.classes) * kDays, 0);
        int cost = totalCost();
        int bestCost = cost;
        std::vector<int> best = at_;
        report(shownCost(bestCost));
        if (movable.empty() || cost == 0) return;

        // Temperatures: from about the smallest weight down to a tenth of
        // it over one round; a round that finds nothing better ends the search.
        int wmin = 1 << 20;
        for (int r = 0; r < kRules; ++r)
            if (o_.weights[r] > 0) wmin = std::min(wmin, o_.weights[r]);
        if (wmin == 1 << 20) wmin = 1;
        double t0 = 1.5 * wmin, t1 = 0.08 * wmin;
        const long long round = std::max<long long>(20000, perPiece * (long long)movable.size());
        auto unit = [this] { return double(rng_() >> 11) * 0x1.0p-53; };
        for (;;) {
            const int roundStart = bestCost;
            double temp = t0;
            for (long long i = 0; i < round; ++i) {
                if (halted()) break;
                ++moves_;
                if ((i & 1023) == 0) temp = t0 * std::pow(t1 / t0, double(i) / double(round));
                const int k = movable[rng_() % movable.size()];
                const int a = at_[k];
                // Mostly pieces whose subject, teacher's day or class's day breaks a rule.
                if ((rng_() & 3) != 0 && evCost_[pieceEv_[k]] == 0 &&
                    tdCost_[size_t(event(k).teacher) * kDays + a / 9] == 0 &&
                    cdCost_[size_t(event(k).cls()) * kDays + a / 9] == 0)
                    continue;
                const bool pair = pieceLen_[k] == 2;
                Mask targets = startsOf(k) & ~one(a);
                if (pair) targets &= ~(one(a + 1) | (a > 0 ? one(a - 1) : 0));
                if (sameDay) targets &= dayBits(a / 9);
                if (!targets) continue;
                const int b = nthBit(targets, int(rng_() % popcount(targets)));
                if (!chain(k, a, b, pair, kChainLimit)) continue;
                swapChain();
                if (!limitsKept()) {
                    swapChain();
                    continue;
                }
                const int change = delta();
                if (change <= 0 || unit() < std::exp(-change / temp)) {
                    accept();
                    cost += change;
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = at_;
                        report(shownCost(bestCost));
                        if (cost == 0) break;
                    }
                } else {
                    swapChain();
                }
            }
            if (halted() || bestCost == 0 || bestCost >= roundStart || --maxRounds <= 0) break;
            // Again from the best state, a little cooler.
            restore(best);
            cost = totalCost();
            t0 *= 0.7;
        }
        restore(best);
        totalCost();
        report(shownCost(bestCost));
    }

    // Gaps left after the search: a lesson of the class moved into the gap
    // by a chain, or moved there and another of the class into the slot it
    // left (the gap moving on and closing); kept when the score gets better.
    // Until no gap or no such move is left.
    struct Swap {
        std::vector<int> chain;
        int a, b;
        bool pair;
    };
    // Moves single piece k to slot g by a chain and books the change; false
    // (nothing changed) when the chain or the limits do not allow it.
    bool tryMove(int k, int g, int* change, Swap* done) {
        ++moves_;
        if (k < 0 || pieceLen_[k] != 1 || at_[k] == g || !(baseStart_[k] & one(g))) return false;
        if (!chain(k, at_[k], g, false, 2 * kChainLimit)) return false;
        swapChain();
        if (!limitsKept()) {
            swapChain();
            return false;
        }
        *change = delta();
        accept();
        *done = {chain_, sa_, sb_, pair_};
        return true;
    }
    void undoMove(const Swap& m) {
        chain_ = m.chain;
        sa_ = m.a;
        sb_ = m.b;
        pair_ = m.pair;
        swapChain();
        delta();
        accept();
    }

    void fillGaps() {
        if (cdCost_.empty()) {
            evCost_.assign(m_.events.size(), 0);
            tdCost_.assign(m_.teachers.size() * kDays, 0);
            cdCost_.assign(size_t(m_.classes) * kDays, 0);
            totalCost();
        }
        auto lessonsOf = [&](int c) {
            std::vector<int> out;
            for (int s = 0; s < kBits; ++s) {
                const int k = classOcc_[size_t(c) * kBits + s];
                if (k >= 0 && at_[k] == s && pieceLen_[k] == 1) out.push_back(k);
            }
            return out;
        };
        for (bool improved = true; improved && !halted();) {
            improved = false;
            for (int c = 0; c < m_.classes && !halted(); ++c)
                for (int d = 0; d < kDays; ++d) {
                    const unsigned day = unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF;
                    if (!rules_.gaps[day]) continue;
                    const int top = 31 - __builtin_clz(day);
                    bool moved = false;
                    for (int p = 0; p < top && !moved; ++p) {
                        if (day >> p & 1) continue;
                        const int g = d * 9 + p;
                        for (int k : lessonsOf(c)) {
                            const int from = at_[k];
                            int first = 0;
                            Swap m1;
                            if (!tryMove(k, g, &first, &m1)) continue;
                            if (first < 0) {
                                moved = improved = true;
                                break;
                            }
                            // The slot it left is a gap now: another lesson of the class into it.
                            for (int k2 : lessonsOf(c)) {
                                int second = 0;
                                Swap m2;
                                if (k2 == k || !tryMove(k2, from, &second, &m2)) continue;
                                if (first + second < 0) {
                                    moved = improved = true;
                                    break;
                                }
                                undoMove(m2);
                            }
                            if (moved) break;
                            undoMove(m1);
                        }
                    }
                }
        }
        report(shownCost(bookedCost()));
    }

    // Gaps still left: a walk over the classes that have them, moving their
    // lessons by chains and keeping every move that leaves no more gaps
    // (sideways too, whatever the soft rules say), until none is left or the
    // walk has gone on long enough. True when it closed any.
    bool gapWalk() {
        auto gapsOfClass = [&](int c) {
            int n = 0;
            for (int d = 0; d < kDays; ++d)
                n += rules_.gaps[unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF];
            return n;
        };
        std::vector<int> classes;
        int total = 0;
        for (int c = 0; c < m_.classes; ++c) {
            const int n = gapsOfClass(c);
            if (n) classes.push_back(c);
            total += n;
        }
        // Many gaps are those lessons that stay leave: walking over them
        // would only cost the soft rules.
        if (!total || total > kFewGaps) return false;
        const int before = total;
        std::vector<int> lessons;
        for (long long step = 0, budget = 50000 + 20LL * pieces_; step < budget && total > 0 && !halted(); ++step) {
            ++moves_;
            const int c = classes[rng_() % classes.size()];
            lessons.clear();
            for (int s = 0; s < kBits; ++s) {
                const int k = classOcc_[size_t(c) * kBits + s];
                if (k >= 0 && at_[k] == s && pieceLen_[k] == 1) lessons.push_back(k);
            }
            if (lessons.empty()) continue;
            const int k = lessons[rng_() % lessons.size()];
            const int a = at_[k];
            // Where a lesson of the class can go without a new gap: into a
            // gap, right after a day's last lesson, or first in an empty day.
            Mask fit = 0;
            for (int d = 0; d < kDays; ++d) {
                const unsigned day = unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF;
                const int top = day ? 31 - __builtin_clz(day) : -1;
                const unsigned below = top >= 0 ? ((1u << top) - 1) & ~day : 0;
                fit |= Mask(below | (top + 1 < m_.periods ? 1u << (top + 1) : 0)) << (d * 9);
            }
            const Mask targets = baseStart_[k] & fit & ~one(a);
            if (!targets) continue;
            const int b = nthBit(targets, int(rng_() % popcount(targets)));
            if (!chain(k, a, b, false, kChainLimit)) continue;
            // The gaps of the classes the chain touches, before and after.
            touched_.clear();
            for (int x : chain_)
                for (int cl : event(x).classes)
                    if (std::find(touched_.begin(), touched_.end(), cl) == touched_.end()) touched_.push_back(cl);
            int was = 0;
            for (int cl : touched_) was += gapsOfClass(cl);
            swapChain();
            int now = 0;
            for (int cl : touched_) now += gapsOfClass(cl);
            if (!limitsKept() || now > was) {
                swapChain();
                continue;
            }
            total += now - was;
            if (now < was) {
                classes.clear();
                for (int cl = 0; cl < m_.classes; ++cl)
                    if (gapsOfClass(cl)) classes.push_back(cl);
            }
        }
        totalCost();
        return total < before;
    }

    // A subject twice in a day after the search: each of its pieces on such
    // a day tried in every other slot it may take, by a chain, kept when the
    // score gets better. Until no such move is left.
    void spreadDays() {
        if (cdCost_.empty()) return;
        for (bool improved = true; improved && !halted();) {
            improved = false;
            for (int e = 0; e < int(m_.events.size()) && !halted(); ++e) {
                const Event& E = m_.events[e];
                int daily = 0;
                for (int d = 0; d < kDays; ++d) daily += Rules::daily(E.quota, am_[e][d], pm_[e][d]);
                if (!daily) continue;
                for (int k = firstPiece_[e]; k < firstPiece_[e + 1]; ++k) {
                    const int a = at_[k];
                    if (a < 0 || Rules::daily(E.quota, am_[e][a / 9], pm_[e][a / 9]) == 0) continue;
                    const bool pair = pieceLen_[k] == 2;
                    Mask targets = baseStart_[k] & ~dayBits(a / 9);
                    bool moved = false;
                    for (; targets && !moved; targets &= targets - 1) {
                        const int b = __builtin_ctzll(targets);
                        ++moves_;
                        if (!chain(k, a, b, pair, kChainLimit)) continue;
                        swapChain();
                        if (limitsKept() && delta() < 0) {
                            accept();
                            moved = improved = true;
                        } else {
                            swapChain();
                        }
                    }
                    if (moved) break;
                }
            }
        }
        report(shownCost(bookedCost()));
    }

    static constexpr int kChainLimit = 24;
    static constexpr int kPlanHard = 1000;  // a plan that breaks a rule of the days outright

    const Model& m_;
    Options o_;
    Progress* p_;
    Rules rules_;
    std::mt19937_64 rng_;
    Clock::time_point start_;
    int floor_ = 0;  // lessons an earlier run of the same solve placed
    bool soft_ = false;
    int gapWeight_ = 0;
    bool stopped_ = false, timedOut_ = false;
    long long moves_ = 0;
    unsigned ticks_ = 0;
    int pieces_ = 0, placedRows_ = 0;
    int shown_ = -1;  // the last score reported
    Mask week_ = 0;

    std::vector<int> firstLesson_, ev_;               // lessons
    std::vector<int> firstPiece_, pieceEv_, pieceLen_, at_;  // pieces
    std::vector<Mask> starts_, baseStart_;  // per piece: where it may start now (the plan), at all
    std::vector<int> classOcc_, teacherOcc_;
    std::vector<Mask> classUsed_, teacherUsed_, classBusy_;
    std::vector<std::array<std::uint8_t, kDays>> am_, pm_;
    std::vector<int> pmLessons_;
    std::vector<int> tDay_, cap_;
    std::vector<int> roomCount_;
    std::vector<Mask> roomFull_;
    std::vector<std::vector<int>> roomPieces_;
    std::vector<int> waiting_;
    std::vector<long long> tabu_;

    std::vector<unsigned> mark_;
    unsigned gen_ = 0;
    int sa_ = 0, sb_ = 0;
    bool pair_ = false;
    std::vector<int> chain_, from_, way_, touched_;

    std::vector<unsigned> evMark_, tdMark_, cdMark_, rdMark_;
    std::vector<int> dayOf_;     // per piece: its day in the plan (-1: none)
    std::vector<Mask> shape_;    // per class: the periods the plan fills
    unsigned gen2_ = 0;
    std::vector<int> touchedEv_, touchedTd_, touchedCd_, newEv_, newTd_, newCd_;
    std::vector<int> evCost_, tdCost_, cdCost_;
};

}  // namespace

Solution solve(const Model& model, const Options& options, Progress* progress) {
    // The time limit holds for the whole solve, restarts included.
    const auto began = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    Search first(model, options, progress);
    const int needed = first.reachable();
    Solution best = first.run();
    std::vector<int> bestStarts = first.starts();
    int gaps = first.gaps(), score = first.shownScore();
    // While lessons are left unplaced, or a few gaps where none may be, the
    // search goes on as long as the time allows: from other seeds, and from
    // the best state so far with some of its pieces taken out (the best is
    // kept; still deterministic for a seed when it ends by itself). Many
    // gaps cannot be helped (lessons that stay leave them), and a stopped
    // search is not repeated.
    int gapRuns = 0;
    for (std::uint64_t again = 1; !best.stopped && !best.timedOut; ++again) {
        const bool unplaced = best.placed < needed;
        if (!unplaced && !(options.gapsHard && gaps > 0 && gaps <= kFewGaps && gapRuns++ < 4)) break;
        Options o = options;
        o.seed = options.seed + again;
        o.seconds = options.seconds - elapsed();
        if (o.maxMoves > 0) o.maxMoves = std::max(1LL, o.maxMoves - best.moves);
        Search next(model, o, progress, best.placed);
        // Every other run starts from the best so far, a tenth to a third of it shaken loose.
        const bool fromBest = unplaced && again % 2 == 0;
        Solution s = fromBest ? next.run(&bestStarts, 0.1 + 0.05 * double(again / 2 % 5)) : next.run();
        s.moves += best.moves;
        s.seconds = elapsed();
        if (s.placed > best.placed || (s.placed == best.placed && next.gaps() < gaps)) {
            best = std::move(s);
            bestStarts = next.starts();
            gaps = next.gaps();
            score = next.shownScore();
        } else {
            best.moves = s.moves;
            best.seconds = s.seconds;
            best.stopped = s.stopped;
            best.timedOut = s.timedOut;
        }
    }
    if (progress) {
        progress->placed.store(best.placed);
        progress->score.store(score);
    }
    return best;
}

Quality evaluate(const Model& m, const Solution& sol, const Weights& w) {
    const Rules rules(m.morning);
    Quality q;
    const size_t events = m.events.size();
    std::vector<std::array<int, kDays>> am(events), pm(events);
    std::vector<int> afternoon(events, 0);
    std::vector<std::array<unsigned, kDays>> periods(m.teachers.size());
    std::vector<std::array<int, kDays>> count(m.teachers.size());
    std::vector<Mask> classes(m.classes, 0);
    for (int c = 0; c < m.classes && c < int(m.classBusy.size()); ++c) classes[c] = m.classBusy[c];
    for (size_t e = 0; e < events; ++e)
        for (int d = 0; d < kDays; ++d) {
            am[e][d] = m.events[e].am[d];
            pm[e][d] = m.events[e].pm[d];
            afternoon[e] += m.events[e].pm[d];
        }
    for (size_t t = 0; t < m.teachers.size(); ++t)
        for (int d = 0; d < kDays; ++d) {
            periods[t][d] = m.teachers[t].periods[d];
            count[t][d] = m.teachers[t].count[d];
        }
    // The lessons of each event in order: its double periods first.
    size_t i = 0;
    for (size_t e = 0; e < events; ++e) {
        const Event& E = m.events[e];
        const int doubles = E.teacher < 0 ? 0 : std::clamp(E.doubles, 0, E.need / 2);
        for (int k = 0; k < E.need; ++k, ++i) {
            if (i >= sol.where.size()) break;
            const int s = sol.where[i];
            if (s < 0) continue;
            const bool second = k < 2 * doubles && k % 2 == 1;  // the second lesson of a double period
            if (!second) (s % 9 < m.morning ? am : pm)[e][s / 9]++;
            if (s % 9 >= m.morning) afternoon[e]++;
            periods[E.teacher][s / 9] |= 1u << (s % 9);
            count[E.teacher][s / 9]++;
            for (int c : E.classes) classes[c] |= one(s);
        }
    }
    for (size_t e = 0; e < events; ++e) {
        const Event& E = m.events[e];
        int daily = 0, days = 0;
        for (int d = 0; d < kDays; ++d) {
            daily += Rules::daily(E.quota, am[e][d], pm[e][d]);
            if (am[e][d] + pm[e][d]) days |= 1 << d;
        }
        if (!days) continue;
        const int n = int(E.classes.size());
        q.events += n;
        if (daily == 0) q.spreadOk += n;
        if (daily > 0 && E.quota <= 5) q.twice += n;
        const bool neighbours = (days & (days >> 1)) != 0;
        if (E.quota == 3) {
            q.three += n;
            if (neighbours) q.threeNeighbours += n;
        } else if (E.quota == 2) {
            q.two += n;
            if (neighbours) q.twoNeighbours += n;
        }
        q.broken[DailyOnce] += daily;
        q.broken[Spread] += rules.spread[days];
        if (E.core) q.broken[CoreMorning] += afternoon[e];
    }
    for (size_t t = 0; t < m.teachers.size(); ++t) {
        const int cap = (m.teachers[t].total + kDays - 1) / kDays;
        for (int d = 0; d < kDays; ++d) {
            q.broken[TeacherRun] += rules.runs[periods[t][d] & 0x1FF];
            q.broken[TeacherDays] += std::max(0, count[t][d] - cap);
        }
    }
    for (int c = 0; c < m.classes; ++c)
        for (int d = 0; d < kDays; ++d) {
            const int g = rules.gaps[unsigned(classes[c] >> (d * 9)) & 0x1FF];
            q.broken[NoGap] += g;
            if (g) ++q.gapDays;
        }
    for (int r = 0; r < kRules; ++r) q.score += w[r] * q.broken[r];
    return q;
}

}  // namespace autoschedule
