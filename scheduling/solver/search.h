#pragma once
// The search behind the automatic completion (autosolver.h), by phase: the
// model and the rules' costs (model.cpp), the plan of the days (dayplan.cpp),
// the construction (construction.cpp), chains and repair (chains.cpp, with
// the search over clashes in conflicts.h), annealing and the last touches
// (annealing.cpp), and one run and the restarts of a solve (restarts.cpp).
#include "autosolver.h"

#include <array>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace autoschedule::solver {

// The n-th set bit (from 0) of m.
inline int nthBit(Mask m, int n) {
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
    std::array<int, 512> idle{};   // periods taught in a day -> free periods between them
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
            idle[mask] = idleOf(unsigned(mask));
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

// exp(-change / temp) of the annealing's whole-number changes, each worked
// out once per temperature (the temperature changes every thousand steps).
class Chance {
public:
    void cool(double temp) {
        temp_ = temp;
        ++gen_;
    }
    double operator()(int change) {
        if (change < 0 || change >= kKept) return std::exp(-change / temp_);
        if (done_[change] != gen_) {
            done_[change] = gen_;
            p_[change] = std::exp(-change / temp_);
        }
        return p_[change];
    }

private:
    static constexpr int kKept = 512;
    double temp_ = 1;
    unsigned gen_ = 1;
    std::array<unsigned, kKept> done_{};
    std::array<double, kKept> p_{};
};

// Gaps of a hard rule weigh more than any number of soft breaches a move can change.
constexpr int kHardGap = 100000;
// So few gaps left that they are likely the search's, not the school's.
constexpr int kFewGaps = 3;

// One run of the search from one seed: the state (each piece's start and
// who holds each slot), the phases that change it, and the rules' costs.
class Search {
public:
    // shown: lessons an earlier run of the same solve placed (the progress
    // never shows fewer).
    Search(const Model& m, const Options& o, Progress* p, int shown = 0);

    // From empty, or from the pieces' starts `from` (another run's, a few of
    // them taken out to be placed afresh).
    Solution run(const std::vector<int>* from = nullptr, double shake = 0);

    // Gaps inside the classes' days now, and the score as the screen shows it.
    int gaps() const;
    int shownScore() const { return shown_; }
    // The most lessons the search can place, counted in each class: those
    // of pieces with a start, no more of a class subject than it has allowed
    // slots, no more in a class than the slots its subjects may take.
    int reachable() const;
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

    void put(int k, int s);
    void take(int k);

    // Slots taken for piece k now: its classes, its teacher, its full room.
    Mask usedFor(int k) const;
    // Days on which the teacher of piece k has room for it under the daily maximum.
    Mask dayRoom(int k) const;
    // The same for its second teacher (Event::teacher2).
    Mask secondDayRoom(int k) const;
    // Starts where piece k can go now without moving anything.
    Mask free(int k) const {
        const Mask used = usedFor(k);
        const Mask ok = startsOf(k) & ~used & dayRoom(k);
        return pieceLen_[k] == 2 ? ok & ~(used >> 1) : ok;
    }

    // Room and daily maxima after a swap of the chain (the rules a Kempe
    // chain does not keep by itself).
    bool limitsKept() const;

    // ---- the rules' costs --------------------------------------------------
    int eventCost(int e) const;

    int dayCost(int t, int d) const;

    int classDayCost(int c, int d) const {
        if (!gapWeight_) return 0;
        return gapWeight_ * rules_.gaps[unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF];
    }

    // What putting piece k at s adds to the score (the gaps inside class
    // days are left to the plan while it is built).
    int placeCost(int k, int s);

    // The free start of piece k that is best for the soft rules (the first
    // of equals from a random start); -1 when none is free.
    int bestFree(int k);

    // ---- stopping ----------------------------------------------------------
    bool halted();
    void report(int score = -1);

    // ---- the plan of the days ----------------------------------------------
    // Before any period is chosen, each piece gets a day: its subject's days
    // spread apart and once a day, its teacher's days even, and each class's
    // day exactly as long as it can run from its first period without a gap
    // (at least up to its last lesson that stays, at most up to a slot none
    // of its subjects can use). A simulated annealing over the days (moves
    // of one piece, swaps of two pieces of one class), far cheaper than over
    // slots. Then each class's day is planned as its first periods: the
    // construction fills exactly them. False when nothing needs a plan.
    // A class's day in the plan, in one cache line's half (the search
    // touches all of it at once).
    struct alignas(32) ClassDay {
        std::int16_t lo = 0, hi = 0, n = 0;            // new lessons allowed, planned
        std::int16_t core = 0, morning = 0, open = 0;  // core lessons planned, open morning slots, open slots
        std::int16_t amOnly = 0, pmOnly = 0;           // lessons planned that fit only in the morning (afternoon)
        std::int16_t amNeed = 0, pmNeed = 0;           // lessons that must go into the morning (afternoon) for a
                                                       // subject of more than five a week to be there once each half-day
        std::array<std::uint8_t, 10> reaching{};       // pieces by reach
    };
    // A teacher's day in the plan: lessons (with those that stay), free
    // slots, lessons that stay, the daily maximum (0: none), the even share.
    struct TeacherDay {
        std::int16_t n = 0, avail = 0, fixed = 0, max = 0, cap = 0;
    };
    struct DayPlan {
        std::vector<ClassDay> cd;               // per class day
        std::vector<bool> planned;              // per class: its days run from their first periods
        std::vector<std::uint8_t> only;         // per piece and day: 1 morning only, 2 afternoon only
        std::vector<std::uint8_t> reach;        // per piece and day: how long its class's day must be for it
        std::vector<int> sess;                  // per event day: sessions
        std::vector<int> evCost;                // per event: planEventCost, kept up to date by planMove
        std::vector<TeacherDay> td;             // per teacher day
        std::vector<int> rn, rcap;              // per room day
        std::vector<int> opts;                  // per piece: the days it may take (bit d)
    };

    int dailyOf(int quota, int sessions) const { return std::max(0, sessions - (quota <= 5 ? 1 : 2)); }
    int planEventCost(const DayPlan& P, int e) const;
    int planTeacherCost(const DayPlan& P, int x) const;
    int planClassCost(const DayPlan& P, int x) const;
    int planRoomCost(const DayPlan& P, int x) const { return kPlanHard * std::max(0, P.rn[x] - P.rcap[x]); }

    // A subject of more than five a week twice in a day goes once each
    // half-day: the new lessons it needs in the morning and in the afternoon
    // beside those that stay.
    std::pair<int, int> halvesNeeded(const DayPlan& P, int e, int d) const;

    // Moves piece k to day d in the plan's counts (from its day, if any).
    void planMove(DayPlan& P, int k, int d);

    // The cost of the plan's terms a change of pieces ks between days a and b touches.
    int planCost(const DayPlan& P, std::initializer_list<int> ks, int a, int b);

    // Every cost term of the plan that an event's pieces touch, over the week.
    int planEventCosts(const DayPlan& P, int e);

    // The pieces of event e on the days of set (bit d), one a day as far as
    // they go; more pieces than days go to the days where they cost least.
    void planPattern(DayPlan& P, int e, int set);
    bool planDays();

    // Each piece's starts by the plan: within its classes' planned periods,
    // and on its planned day when onItsDay (unless one of its classes is loose).
    void restrict(bool onItsDay, const std::vector<bool>* loose = nullptr);

    // ---- construction ------------------------------------------------------
    // Saturation order: the class subject with the least slack (free starts
    // minus pieces still to place) goes next. Buckets by slack, entries
    // checked against the current slack when taken.
    void construct();

    // ---- Kempe chains ------------------------------------------------------
    // The swap maps slot a to b and back (pair: also a + 1 and b + 1).
    int sigma(int s) const;

    // The pieces that must swap when piece k0 moves by the swap a <-> b:
    // everything that shares a class or the teacher with a moving piece in
    // a slot it moves to. False when the chain grows beyond limit or a piece
    // may not go where it must (only whole pieces move).
    bool chain(int k0, int a, int b, bool pair, int limit);

    // Swaps the pieces of chain_ (doing it twice undoes it).
    void swapChain();

    // The pieces in the way of piece k at start s (its classes' and its
    // teacher's), into way_.
    void inTheWay(int k, int s);

    // Places piece k, which finds no free start, by moving the one piece in
    // its way elsewhere with a chain. True when k was placed.
    bool chainInto(int k);

    // ---- repair ------------------------------------------------------------
    // Pieces that found no place are placed by a conflict-directed search:
    // the waiting piece with the fewest free starts goes next; when it has
    // none and no chain helps, it takes the start with the fewest pieces in
    // its way (not one it was recently pushed out of), and those wait in its
    // stead. The best state (fewest waiting) is kept.
    void repair(long long patience);

    // Puts k at the start with the fewest pieces in the way and sends those
    // (and what a full room or a full teacher's day still holds) to wait.
    void eject(int k, long long iter);

    // Pieces still waiting after the repair: the search that lets clashes
    // exist for a while and drives them to zero; kept when it places more.
    void resolve();

    // Returns to a saved state.
    void restore(const std::vector<int>& cand);

    // ---- simulated annealing -----------------------------------------------
    int totalCost();

    // The score as booked in the cost arrays.
    int bookedCost() const;

    // The score as the screen shows it: without the gaps of a hard rule.
    int shownCost(int cost) const;

    // The change of the score when the pieces of chain_ swapped (already
    // done); the new costs are kept for accept().
    int delta();

    void accept() {
        for (size_t i = 0; i < touchedEv_.size(); ++i) evCost_[touchedEv_[i]] = newEv_[i];
        for (size_t i = 0; i < touchedTd_.size(); ++i) tdCost_[touchedTd_[i]] = newTd_[i];
        for (size_t i = 0; i < touchedCd_.size(); ++i) cdCost_[touchedCd_[i]] = newCd_[i];
    }

    void anneal(bool sameDay, long long perPiece, int maxRounds);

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
    bool tryMove(int k, int g, int* change, Swap* done);
    void undoMove(const Swap& m);
    void fillGaps();

    // Gaps still left: a walk over the classes that have them, moving their
    // lessons by chains and keeping every move that leaves no more gaps
    // (sideways too, whatever the soft rules say), until none is left or the
    // walk has gone on long enough. True when it closed any.
    bool gapWalk();

    // A subject twice in a day after the search: each of its pieces on such
    // a day tried in every other slot it may take, by a chain, kept when the
    // score gets better. Until no such move is left.
    void spreadDays();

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
    std::vector<int> tDay_, cap_, fewest_;  // per teacher day: lessons; per teacher: even share, fewest days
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

}  // namespace autoschedule::solver
