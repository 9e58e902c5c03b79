#include "autosolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace autoschedule {

int Model::lessons() const {
    int n = 0;
    for (const Event& e : events) n += e.need;
    return n;
}

namespace {

int popcount(Mask m) { return __builtin_popcountll(m); }

// The n-th set bit (from 0) of m.
int nthBit(Mask m, int n) {
    while (n-- > 0) m &= m - 1;
    return __builtin_ctzll(m);
}

// The rules' counting, shared by the search and evaluate().
struct Rules {
    int morning = 5;
    std::array<int, 32> even{};   // days used (bit d) -> breaches of the even-week rule
    std::array<int, 512> runs{};  // periods taught in a day -> lessons beyond four in a row

    explicit Rules(int morningPeriods) : morning(morningPeriods) {
        // Gaps between the days a subject is taught, counted around the week
        // (Friday to Monday is one school day): even when the gaps are as
        // equal as they can be. Breaches: half the excess of the sum of the
        // squared gaps over that best sum (always an even number).
        for (int days = 1; days < 32; ++days) {
            int k = popcount(Mask(days)), sum = 0, first = -1, prev = -1;
            for (int d = 0; d < kDays; ++d) {
                if (!(days >> d & 1)) continue;
                if (first < 0) first = d;
                else sum += (d - prev) * (d - prev);
                prev = d;
            }
            const int wrap = first + kDays - prev;
            sum += wrap * wrap;
            const int q = kDays / k, r = kDays % k;  // best: r gaps of q + 1, k - r gaps of q
            const int best = r * (q + 1) * (q + 1) + (k - r) * q * q;
            even[days] = (sum - best) / 2;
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
        }
    }

    // Breaches of the first rule on one day.
    static int daily(int quota, int am, int pm) {
        if (quota <= 5) return std::max(0, am + pm - 1);
        return std::max(0, am - 1) + std::max(0, pm - 1);
    }
};

using Clock = std::chrono::steady_clock;

class Search {
public:
    Search(const Model& m, const Options& o, Progress* p)
        : m_(m), o_(o), p_(p), rules_(m.morning), rng_(o.seed), start_(Clock::now()) {
        soft_ = std::any_of(o.weights.begin(), o.weights.end(), [](int w) { return w > 0; });
        const int events = int(m.events.size());
        first_.resize(events + 1);
        for (int e = 0; e < events; ++e) {
            first_[e] = int(ev_.size());
            for (int k = 0; k < m.events[e].need; ++k) ev_.push_back(e);
        }
        first_[events] = int(ev_.size());
        lessons_ = int(ev_.size());
        at_.assign(lessons_, -1);
        classOcc_.assign(size_t(m.classes) * kBits, -1);
        teacherOcc_.assign(m.teachers.size() * kBits, -1);
        classUsed_.assign(m.classes, 0);
        teacherUsed_.assign(m.teachers.size(), 0);
        am_.resize(events);
        pm_.resize(events);
        for (int e = 0; e < events; ++e) {
            am_[e] = m.events[e].am;
            pm_[e] = m.events[e].pm;
        }
        cap_.resize(m.teachers.size());
        for (size_t t = 0; t < m.teachers.size(); ++t) cap_[t] = (m.teachers[t].total + kDays - 1) / kDays;
        mark_.assign(lessons_, 0);
        evMark_.assign(events, 0);
        tdMark_.assign(m.teachers.size() * kDays, 0);
        tabu_.assign(size_t(lessons_) * kBits, 0);
        if (p_) {
            p_->needed = lessons_;
            p_->placed = 0;
            p_->score = -1;
        }
    }

    Solution run() {
        construct();
        repair();
        if (soft_ && !halted()) anneal();
        Solution s;
        s.lessonEvent = ev_;
        s.where = at_;
        s.placed = placed_;
        s.stopped = stopped_;
        s.timedOut = timedOut_;
        s.moves = moves_;
        s.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        return s;
    }

private:
    // ---- state -------------------------------------------------------------
    int cls(int l) const { return m_.events[ev_[l]].cls; }
    int teacher(int l) const { return m_.events[ev_[l]].teacher; }
    Mask allowed(int l) const { return m_.events[ev_[l]].allowed; }

    void put(int l, int s) {
        const int e = ev_[l], c = m_.events[e].cls, t = m_.events[e].teacher;
        at_[l] = s;
        classOcc_[size_t(c) * kBits + s] = l;
        teacherOcc_[size_t(t) * kBits + s] = l;
        classUsed_[c] |= one(s);
        teacherUsed_[t] |= one(s);
        (s % 9 < m_.morning ? am_ : pm_)[e][s / 9]++;
        ++placed_;
    }

    void take(int l) {
        const int s = at_[l], e = ev_[l], c = m_.events[e].cls, t = m_.events[e].teacher;
        at_[l] = -1;
        classOcc_[size_t(c) * kBits + s] = -1;
        teacherOcc_[size_t(t) * kBits + s] = -1;
        classUsed_[c] &= ~one(s);
        teacherUsed_[t] &= ~one(s);
        (s % 9 < m_.morning ? am_ : pm_)[e][s / 9]--;
        --placed_;
    }

    // Slots where lesson l can go now without moving anything.
    Mask free(int l) const {
        const Event& e = m_.events[ev_[l]];
        return e.allowed & ~classUsed_[e.cls] & ~teacherUsed_[e.teacher];
    }

    // ---- soft rules --------------------------------------------------------
    int eventCost(int e) const {
        const Event& E = m_.events[e];
        const Weights& w = o_.weights;
        int daily = 0, afternoon = 0, days = 0;
        for (int d = 0; d < kDays; ++d) {
            const int a = am_[e][d], b = pm_[e][d];
            daily += Rules::daily(E.quota, a, b);
            afternoon += b;
            if (a + b) days |= 1 << d;
        }
        return w[DailyOnce] * daily + w[EvenWeek] * rules_.even[days] + (E.core ? w[CoreMorning] * afternoon : 0);
    }

    int dayCost(int t, int d) const {
        const Teacher& T = m_.teachers[t];
        const unsigned moving = unsigned(teacherUsed_[t] >> (d * 9)) & 0x1FF;
        const int count = T.count[d] + popcount(moving);
        const Weights& w = o_.weights;
        return w[TeacherRun] * rules_.runs[T.periods[d] | moving] + w[TeacherDays] * std::max(0, count - cap_[t]);
    }

    // What putting lesson l into slot s adds to the score.
    int placeCost(int l, int s) {
        const int e = ev_[l], t = m_.events[e].teacher, d = s / 9;
        const int before = eventCost(e) + dayCost(t, d);
        put(l, s);
        const int after = eventCost(e) + dayCost(t, d);
        take(l);
        return after - before;
    }

    // The free slot of lesson l that is best for the soft rules (the first
    // of equals from a random start); -1 when none is free.
    int bestFree(int l) {
        const Mask f = free(l);
        if (!f) return -1;
        const int n = popcount(f);
        const int start = int(rng_() % n);
        if (!soft_) {
            // Without soft rules: a day that has no lesson of the subject yet, if any.
            const int e = ev_[l];
            for (int k = 0; k < n; ++k) {
                const int s = nthBit(f, (start + k) % n);
                if (am_[e][s / 9] + pm_[e][s / 9] == 0) return s;
            }
            return nthBit(f, start);
        }
        int best = -1, bestCost = 0;
        for (int k = 0; k < n; ++k) {
            const int s = nthBit(f, (start + k) % n);
            const int c = placeCost(l, s);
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
        if (!p_) return;
        p_->placed.store(placed_, std::memory_order_relaxed);
        if (score >= 0) p_->score.store(score, std::memory_order_relaxed);
    }

    // ---- construction ------------------------------------------------------
    // Saturation order: the class subject with the least slack (free slots
    // minus lessons still to place) goes next. Buckets by slack, entries
    // checked against the current slack when taken.
    void construct() {
        const int events = int(m_.events.size());
        std::vector<int> left(events), key(events);
        constexpr int kOffset = 64;  // slack -64..63
        std::vector<std::vector<int>> bucket(128);
        auto slack = [&](int e) {
            const Event& E = m_.events[e];
            const int room = popcount(E.allowed & ~classUsed_[E.cls] & ~teacherUsed_[E.teacher]);
            return std::clamp(room - left[e], -kOffset, kOffset - 1) + kOffset;
        };
        auto push = [&](int e) {
            if (left[e] == 0) return;
            key[e] = slack(e);
            bucket[key[e]].push_back(e);
        };
        // Class subjects of each class and of each teacher, to refresh after a placement.
        std::vector<std::vector<int>> ofClass(m_.classes), ofTeacher(m_.teachers.size());
        for (int e = 0; e < events; ++e) {
            const Event& E = m_.events[e];
            if (E.teacher < 0 || E.need == 0) continue;
            left[e] = E.need;
            ofClass[E.cls].push_back(e);
            ofTeacher[E.teacher].push_back(e);
        }
        // A random order among equals, fixed by the seed.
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
            const int l = first_[e] + (m_.events[e].need - left[e]);
            --left[e];
            const int s = bestFree(l);
            if (s >= 0) put(l, s);
            else if (!chainInto(l)) waiting_.push_back(l);
            if (left[e] > 0) push(e);
            const Event& E = m_.events[e];
            for (int x : ofClass[E.cls])
                if (x != e) push(x);
            for (int x : ofTeacher[E.teacher])
                if (x != e && m_.events[x].cls != E.cls) push(x);
            if ((placed_ & 63) == 0) report();
            ++moves_;
        }
        // Stopped early: whatever was not reached waits too.
        for (int e = 0; e < events; ++e)
            for (int k = m_.events[e].need - left[e]; k < m_.events[e].need; ++k) waiting_.push_back(first_[e] + k);
        report();
    }

    // ---- Kempe chains ------------------------------------------------------
    // The lessons that must swap between slots a and b when lesson l0 (in one
    // of them) moves to the other: everything that shares a class or a
    // teacher with a moving lesson in the slot it moves to. False when the
    // chain grows beyond limit or a lesson may not go where it must.
    bool chain(int l0, int a, int b, int limit) {
        chain_.clear();
        ++gen_;
        chain_.push_back(l0);
        mark_[l0] = gen_;
        for (size_t i = 0; i < chain_.size(); ++i) {
            const int l = chain_[i];
            const int to = at_[l] == a ? b : a;
            const Event& E = m_.events[ev_[l]];
            if (!(E.allowed & one(to))) return false;
            for (int x : {classOcc_[size_t(E.cls) * kBits + to], teacherOcc_[size_t(E.teacher) * kBits + to]}) {
                if (x < 0 || mark_[x] == gen_) continue;
                mark_[x] = gen_;
                chain_.push_back(x);
            }
            if (int(chain_.size()) > limit) return false;
        }
        return true;
    }

    // Swaps the lessons of chain_ between a and b (doing it twice undoes it).
    void swapChain(int a, int b) {
        from_.clear();
        for (int l : chain_) {
            from_.push_back(at_[l]);
            take(l);
        }
        for (size_t i = 0; i < chain_.size(); ++i) put(chain_[i], from_[i] == a ? b : a);
    }

    // Places lesson l, which finds no free slot, by moving a chain out of its
    // way: in a slot s where its class is free the teacher's lesson there
    // goes to a slot b where the teacher is free (and what that displaces
    // comes to s, and so on); or the other way round for a slot where the
    // teacher is free. True when l was placed.
    bool chainInto(int l) {
        const Event& E = m_.events[ev_[l]];
        const int c = E.cls, t = E.teacher;
        for (int side = 0; side < 2; ++side) {
            // side 0: class free, teacher busy; side 1: teacher free, class busy.
            const Mask cand = side == 0 ? E.allowed & ~classUsed_[c] & teacherUsed_[t]
                                         : E.allowed & classUsed_[c] & ~teacherUsed_[t];
            const int n = popcount(cand);
            if (!n) continue;
            const int start = int(rng_() % n);
            for (int k = 0; k < n; ++k) {
                const int s = nthBit(cand, (start + k) % n);
                const int x = side == 0 ? teacherOcc_[size_t(t) * kBits + s] : classOcc_[size_t(c) * kBits + s];
                const Mask targets = allowed(x) & ~one(s) & (side == 0 ? ~teacherUsed_[t] : ~classUsed_[c]);
                const int nt = popcount(targets);
                if (!nt) continue;
                const int tstart = int(rng_() % nt);
                for (int j = 0; j < nt; ++j) {
                    const int b = nthBit(targets, (tstart + j) % nt);
                    if (!chain(x, s, b, kChainLimit)) continue;
                    swapChain(s, b);
                    if (!(classUsed_[c] & one(s)) && !(teacherUsed_[t] & one(s))) {
                        put(l, s);
                        return true;
                    }
                    swapChain(s, b);
                }
            }
        }
        return false;
    }

    // ---- repair ------------------------------------------------------------
    // Lessons that found no place are placed by a conflict-directed search:
    // the waiting lesson with the fewest free slots goes next; when it has
    // none and no chain helps, it takes the slot with the fewest lessons in
    // its way (not one it was recently pushed out of), and those wait in its
    // stead. The best state (fewest waiting) is kept.
    void repair() {
        // A class subject never gets more lessons than it has allowed slots:
        // the rest is left out of the search.
        {
            std::vector<int> room(m_.events.size());
            for (size_t e = 0; e < m_.events.size(); ++e) room[e] = popcount(m_.events[e].allowed);
            for (int l = 0; l < lessons_; ++l)
                if (at_[l] >= 0) --room[ev_[l]];
            std::vector<int> keep;
            for (int l : waiting_)
                if (room[ev_[l]]-- > 0) keep.push_back(l);
            waiting_.swap(keep);
        }
        if (waiting_.empty()) return;
        tabu_.assign(size_t(lessons_) * kBits, 0);
        std::vector<int> best = at_;
        size_t bestWaiting = waiting_.size();
        long long sinceBest = 0;
        const long long patience = 20000 + 20LL * lessons_;
        long long iter = 0;
        while (!waiting_.empty() && sinceBest < patience && !halted()) {
            ++iter;
            ++moves_;
            ++sinceBest;
            // The waiting lesson with the fewest free slots (random among equals).
            size_t pick = 0;
            int fewest = kBits + 1;
            const size_t startAt = size_t(rng_() % waiting_.size());
            for (size_t k = 0; k < waiting_.size(); ++k) {
                const size_t i = (startAt + k) % waiting_.size();
                const int n = popcount(free(waiting_[i]));
                if (n < fewest) {
                    fewest = n;
                    pick = i;
                }
            }
            const int l = waiting_[pick];
            waiting_[pick] = waiting_.back();
            waiting_.pop_back();
            const int s = bestFree(l);
            if (s >= 0) put(l, s);
            else if (!chainInto(l)) eject(l, iter);
            if (waiting_.size() < bestWaiting) {
                bestWaiting = waiting_.size();
                best = at_;
                sinceBest = 0;
                report();
            }
        }
        if (waiting_.size() > bestWaiting) restore(best);
        report();
    }

    // Puts l into the allowed slot with the fewest lessons in the way and
    // sends those to wait.
    void eject(int l, long long iter) {
        const Event& E = m_.events[ev_[l]];
        const Mask cand = E.allowed;
        const int n = popcount(cand);
        if (!n) {
            waiting_.push_back(l);
            return;
        }
        int best = -1, bestCost = 0;
        const int start = int(rng_() % n);
        for (int k = 0; k < n; ++k) {
            const int s = nthBit(cand, (start + k) % n);
            int cost = (classOcc_[size_t(E.cls) * kBits + s] >= 0) + (teacherOcc_[size_t(E.teacher) * kBits + s] >= 0);
            if (tabu_[size_t(l) * kBits + s] > iter) cost += 3;
            if (best < 0 || cost < bestCost) {
                best = s;
                bestCost = cost;
            }
        }
        const long long tenure = 7 + static_cast<long long>(rng_() % 8);
        for (int x : {classOcc_[size_t(E.cls) * kBits + best], teacherOcc_[size_t(E.teacher) * kBits + best]}) {
            if (x < 0 || at_[x] != best) continue;
            take(x);
            tabu_[size_t(x) * kBits + best] = iter + tenure;
            waiting_.push_back(x);
        }
        put(l, best);
    }

    // Returns to a saved state.
    void restore(const std::vector<int>& cand) {
        for (int l = 0; l < lessons_; ++l)
            if (at_[l] >= 0) take(l);
        for (int l = 0; l < lessons_; ++l)
            if (cand[l] >= 0) put(l, cand[l]);
    }

    // ---- soft rules: simulated annealing -----------------------------------
    int totalCost() {
        int sum = 0;
        for (size_t e = 0; e < m_.events.size(); ++e) sum += evCost_[e] = eventCost(int(e));
        for (size_t t = 0; t < m_.teachers.size(); ++t)
            for (int d = 0; d < kDays; ++d) sum += tdCost_[t * kDays + d] = dayCost(int(t), d);
        return sum;
    }

    // The change of the score when the lessons of chain_ swap between a and
    // b (already done); the new costs are kept in newEv_/newTd_ for accept().
    int delta(int a, int b) {
        ++gen2_;
        touchedEv_.clear();
        touchedTd_.clear();
        for (int l : chain_) {
            const int e = ev_[l];
            if (evMark_[e] != gen2_) {
                evMark_[e] = gen2_;
                touchedEv_.push_back(e);
            }
            const int t = m_.events[e].teacher;
            for (int d : {a / 9, b / 9}) {
                const int k = t * kDays + d;
                if (tdMark_[k] != gen2_) {
                    tdMark_[k] = gen2_;
                    touchedTd_.push_back(k);
                }
            }
        }
        int change = 0;
        newEv_.clear();
        newTd_.clear();
        for (int e : touchedEv_) {
            newEv_.push_back(eventCost(e));
            change += newEv_.back() - evCost_[e];
        }
        for (int k : touchedTd_) {
            newTd_.push_back(dayCost(k / kDays, k % kDays));
            change += newTd_.back() - tdCost_[k];
        }
        return change;
    }

    void accept() {
        for (size_t i = 0; i < touchedEv_.size(); ++i) evCost_[touchedEv_[i]] = newEv_[i];
        for (size_t i = 0; i < touchedTd_.size(); ++i) tdCost_[touchedTd_[i]] = newTd_[i];
    }

    void anneal() {
        std::vector<int> movable;
        for (int l = 0; l < lessons_; ++l)
            if (at_[l] >= 0 && popcount(allowed(l)) > 1) movable.push_back(l);
        evCost_.assign(m_.events.size(), 0);
        tdCost_.assign(m_.teachers.size() * kDays, 0);
        int cost = totalCost();
        int bestCost = cost;
        std::vector<int> best = at_;
        report(bestCost);
        if (movable.empty() || cost == 0) return;

        // Temperatures: from about the smallest weight down to a tenth of
        // it over one round; a round that finds nothing better ends the search.
        int wmin = 1 << 20;
        for (int w : o_.weights)
            if (w > 0) wmin = std::min(wmin, w);
        double t0 = 1.5 * wmin, t1 = 0.08 * wmin;
        const long long round = std::max<long long>(200000, 150LL * (long long)movable.size());
        auto unit = [this] { return double(rng_() >> 11) * 0x1.0p-53; };
        for (;;) {
            const int roundStart = bestCost;
            double temp = t0;
            for (long long i = 0; i < round; ++i) {
                if (halted()) break;
                ++moves_;
                if ((i & 1023) == 0) temp = t0 * std::pow(t1 / t0, double(i) / double(round));
                const int l = movable[rng_() % movable.size()];
                const int a = at_[l];
                const Mask targets = allowed(l) & ~one(a);
                const int b = nthBit(targets, int(rng_() % popcount(targets)));
                if (!chain(l, a, b, kChainLimit)) continue;
                swapChain(a, b);
                const int change = delta(a, b);
                if (change <= 0 || unit() < std::exp(-change / temp)) {
                    accept();
                    cost += change;
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = at_;
                        report(bestCost);
                        if (cost == 0) break;
                    }
                } else {
                    swapChain(a, b);
                }
            }
            if (halted() || bestCost == 0 || bestCost >= roundStart) break;
            // Again from the best state, a little cooler.
            restore(best);
            cost = totalCost();
            t0 *= 0.7;
        }
        restore(best);
        report(bestCost);
    }

    static constexpr int kChainLimit = 24;

    const Model& m_;
    Options o_;
    Progress* p_;
    Rules rules_;
    std::mt19937_64 rng_;
    Clock::time_point start_;
    bool soft_ = false;
    bool stopped_ = false, timedOut_ = false;
    long long moves_ = 0;
    unsigned ticks_ = 0;
    int lessons_ = 0, placed_ = 0;

    std::vector<int> first_, ev_, at_;
    std::vector<int> classOcc_, teacherOcc_;
    std::vector<Mask> classUsed_, teacherUsed_;
    std::vector<std::array<std::uint8_t, kDays>> am_, pm_;
    std::vector<int> cap_;
    std::vector<int> waiting_;
    std::vector<long long> tabu_;

    std::vector<unsigned> mark_;
    unsigned gen_ = 0;
    std::vector<int> chain_, from_;

    std::vector<unsigned> evMark_, tdMark_;
    unsigned gen2_ = 0;
    std::vector<int> touchedEv_, touchedTd_, newEv_, newTd_;
    std::vector<int> evCost_, tdCost_;
};

}  // namespace

Solution solve(const Model& model, const Options& options, Progress* progress) {
    Search s(model, options, progress);
    return s.run();
}

Quality evaluate(const Model& m, const Solution& sol, const Weights& w) {
    const Rules rules(m.morning);
    Quality q;
    std::vector<std::array<int, kDays>> am(m.events.size()), pm(m.events.size());
    std::vector<std::array<unsigned, kDays>> periods(m.teachers.size());
    std::vector<std::array<int, kDays>> count(m.teachers.size());
    for (size_t e = 0; e < m.events.size(); ++e)
        for (int d = 0; d < kDays; ++d) {
            am[e][d] = m.events[e].am[d];
            pm[e][d] = m.events[e].pm[d];
        }
    for (size_t t = 0; t < m.teachers.size(); ++t)
        for (int d = 0; d < kDays; ++d) {
            periods[t][d] = m.teachers[t].periods[d];
            count[t][d] = m.teachers[t].count[d];
        }
    for (size_t i = 0; i < sol.where.size(); ++i) {
        const int s = sol.where[i];
        if (s < 0) continue;
        const Event& E = m.events[sol.lessonEvent[i]];
        (s % 9 < m.morning ? am : pm)[sol.lessonEvent[i]][s / 9]++;
        periods[E.teacher][s / 9] |= 1u << (s % 9);
        count[E.teacher][s / 9]++;
    }
    for (size_t e = 0; e < m.events.size(); ++e) {
        int daily = 0, afternoon = 0, days = 0;
        for (int d = 0; d < kDays; ++d) {
            daily += Rules::daily(m.events[e].quota, am[e][d], pm[e][d]);
            afternoon += pm[e][d];
            if (am[e][d] + pm[e][d]) days |= 1 << d;
        }
        if (!days) continue;
        ++q.events;
        if (daily == 0) ++q.spreadOk;
        q.broken[DailyOnce] += daily;
        q.broken[EvenWeek] += rules.even[days];
        if (m.events[e].core) q.broken[CoreMorning] += afternoon;
    }
    for (size_t t = 0; t < m.teachers.size(); ++t) {
        const int cap = (m.teachers[t].total + kDays - 1) / kDays;
        for (int d = 0; d < kDays; ++d) {
            q.broken[TeacherRun] += rules.runs[periods[t][d] & 0x1FF];
            q.broken[TeacherDays] += std::max(0, count[t][d] - cap);
        }
    }
    for (int r = 0; r < kRules; ++r) q.score += w[r] * q.broken[r];
    return q;
}

}  // namespace autoschedule
