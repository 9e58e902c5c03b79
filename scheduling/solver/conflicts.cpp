#include "conflicts.h"

#include <algorithm>

namespace autoschedule::solver {

namespace {

// Measured on fully booked schools (paike-sample --tight, bench_autoschedule):
// a kick moves 3 % of the pieces, the tabu tenure is 5 to 14 steps plus half
// the cells in a clash, and each step looks at the pieces of two of them.
constexpr int kKicks = 50;
constexpr int kKickPercent = 3;
constexpr int kCells = 2;
// A step weighs up so many moves (it weighs every move of a few pieces).
constexpr int kStepMoves = 16;

// A piece's cells: (class, slot), (teacher, slot), (room, slot), each with
// the list of pieces in it; a cell holds `cap` of them without a clash.
// After them one cell per teacher day, for the daily maximum (counted in
// lessons, without a list).
class Clashes {
public:
    Clashes(const Model& m, const Pieces& p, std::mt19937_64& rng) : m_(m), p_(p), rng_(rng) {
        const int C = m.classes, T = int(m.teachers.size()), R = int(m.rooms.size());
        teacherBase_ = C;
        roomBase_ = C + T;
        dayBase_ = size_t(C + T + R) * kBits;
        const size_t cells = dayBase_ + size_t(T) * kDays;
        occ_.resize(dayBase_);
        cap_.assign(cells, 1);
        load_.assign(cells, 0);
        overPos_.assign(cells, -1);
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < kBits; ++s)
                cap_[size_t(roomBase_ + r) * kBits + s] = m.rooms[r].capacity - m.rooms[r].used[s];
        for (int t = 0; t < T; ++t)
            for (int d = 0; d < kDays; ++d) {
                const size_t x = dayBase_ + size_t(t) * kDays + d;
                const int max = m.teachers[t].maxDaily;
                load_[x] = m.teachers[t].count[d];
                cap_[x] = max > 0 ? max : 1 << 20;
                cost_ += std::max(0, load_[x] - cap_[x]);
                mark(x);
            }
        at_.assign(p.event.size(), -1);
        tabu_.assign(p.event.size() * kBits, 0);
    }

    int cost() const { return cost_; }
    const std::vector<int>& at() const { return at_; }

    void add(int k, int s) {
        at_[k] = s;
        forCells(k, s, [&](size_t x, int n) {
            if (x < dayBase_) occ_[x].push_back(k);
            change(x, n);
        });
    }
    void remove(int k) {
        const int s = at_[k];
        at_[k] = -1;
        forCells(k, s, [&](size_t x, int n) {
            if (x < dayBase_) {
                std::vector<int>& o = occ_[x];
                *std::find(o.begin(), o.end(), k) = o.back();
                o.pop_back();
            }
            change(x, -n);
        });
    }
    // Back to a saved placement.
    void load(const std::vector<int>& at) {
        for (size_t k = 0; k < at_.size(); ++k)
            if (at_[k] >= 0) remove(int(k));
        for (size_t k = 0; k < at.size(); ++k)
            if (at[k] >= 0) add(int(k), at[k]);
    }

    // Every piece without a start gets the one where it clashes least.
    void placeAll() {
        for (size_t k = 0; k < at_.size(); ++k) {
            if (at_[k] >= 0 || !p_.starts[k]) continue;
            int best = -1, bestCost = 0, ties = 0;
            for (Mask f = p_.starts[k]; f; f &= f - 1) {
                const int s = __builtin_ctzll(f);
                moving_ = {int(k)};
                targets_ = {s};
                const int c = delta();
                if (best < 0 || c < bestCost) {
                    best = s;
                    bestCost = c;
                    ties = 1;
                } else if (c == bestCost && rng_() % ++ties == 0) {
                    best = s;
                }
            }
            add(int(k), best);
        }
    }

    // One step of the tabu search: of the moves of the pieces in a clash or
    // two picked at random, the one that leaves the fewest clashes (not one
    // that brings a piece back to a start it left recently, unless it beats
    // the best count seen). False when there is no move.
    bool step(long long iter, int bestCost) {
        if (over_.empty()) return false;
        candidates_.clear();
        auto candidate = [&](int k) {
            if (std::find(candidates_.begin(), candidates_.end(), k) == candidates_.end()) candidates_.push_back(k);
        };
        for (int pick = 0; pick < kCells; ++pick) {
            const size_t cell = over_[rng_() % over_.size()];
            if (cell < dayBase_) {
                for (int k : occ_[cell]) candidate(k);
            } else {
                // A teacher's day beyond the maximum: the pieces of that day.
                const int t = int((cell - dayBase_) / kDays), d = int((cell - dayBase_) % kDays);
                for (int q = 0; q < 9; ++q)
                    for (int k : occ_[size_t(teacherBase_ + t) * kBits + d * 9 + q]) candidate(k);
            }
        }
        Move best;
        int ties = 0;
        auto consider = [&](const Move& m) {
            const int change = delta();
            if (tabu_[size_t(m.k) * kBits + m.to] > iter && cost_ + change >= bestCost) return;
            if (best.k < 0 || change < best.change) {
                best = m;
                best.change = change;
                ties = 1;
            } else if (change == best.change && rng_() % ++ties == 0) {
                best = m;
                best.change = change;
            }
        };
        for (int k : candidates_) {
            const int a = at_[k];
            for (Mask f = p_.starts[k] & ~one(a); f; f &= f - 1) {
                const int b = __builtin_ctzll(f);
                for (int kind = Plain; kind <= Shift; ++kind)
                    if (gather(Move{k, b, kind})) consider(Move{k, b, kind});
            }
        }
        if (best.k < 0) return false;
        gather(best);
        const long long tenure = 5 + static_cast<long long>(rng_() % 10 + over_.size() / 2);
        for (int x : moving_) tabu_[size_t(x) * kBits + at_[x]] = iter + tenure;
        apply();
        return true;
    }

    // A kick out of a valley: n pieces to random starts.
    void kick(int n) {
        for (int i = 0; i < n; ++i) {
            const int k = int(rng_() % at_.size());
            if (at_[k] < 0) continue;
            Mask g = p_.starts[k];
            for (int j = int(rng_() % __builtin_popcountll(g)); j > 0; --j) g &= g - 1;
            remove(k);
            add(k, __builtin_ctzll(g));
        }
    }

    // Takes pieces out until nothing clashes: each time the one in the most
    // clashing cells.
    void settle() {
        while (!over_.empty()) {
            int worst = -1, most = 0;
            for (size_t k = 0; k < at_.size(); ++k) {
                if (at_[k] < 0) continue;
                int n = 0;
                forCells(int(k), at_[k], [&](size_t x, int) { n += load_[x] > cap_[x]; });
                if (n > most) {
                    most = n;
                    worst = int(k);
                }
            }
            if (worst < 0) break;
            remove(worst);
        }
    }

private:
    enum Kind {
        Plain,  // the piece alone
        Swap,   // with what its classes hold where it goes, into the slots it leaves
        Shift,  // what its classes hold between where it is and where it goes moves over
    };
    struct Move {
        int k = -1, to = -1;
        int kind = Plain;
        int change = 0;
    };

    // The pieces a move moves (k first) and where, into moving_ and
    // targets_. False when it cannot be made: a piece in the way reaches out
    // of the slots that change places, or may not start where it would go.
    bool gather(const Move& m) {
        const int k = m.k, L = p_.length[k], a = at_[k], b = m.to;
        moving_.assign(1, k);
        targets_.assign(1, b);
        // What k's classes hold in [from, from + len) goes to the same offset at `to`.
        auto take = [&](int from, int len, int to) {
            for (int i = 0; i < len; ++i)
                for (int c : m_.events[p_.event[k]].classes)
                    for (int z : occ_[size_t(c) * kBits + from + i]) {
                        if (std::find(moving_.begin(), moving_.end(), z) != moving_.end()) continue;
                        const int off = at_[z] - from;
                        if (off < 0 || off + p_.length[z] > len || !(p_.starts[z] & one(to + off))) return false;
                        moving_.push_back(z);
                        targets_.push_back(to + off);
                    }
            return true;
        };
        switch (m.kind) {
        case Plain:
            return true;
        case Swap:
            return std::abs(a - b) >= L && take(b, L, a) && moving_.size() > 1;
        default:
            // Moving right, what lies between goes left by k's length, and the other way round.
            if (a / 9 != b / 9) return false;
            return (b > a ? take(a + L, b - a, a) : take(b, a - b, b + L)) && moving_.size() > 1;
        }
    }

    // The change of the number of clashes if moving_ went to targets_.
    int delta() {
        touched_.clear();
        auto touch = [&](size_t x, int n) {
            for (auto& t : touched_)
                if (t.first == x) {
                    t.second += n;
                    return;
                }
            touched_.push_back({x, n});
        };
        for (size_t i = 0; i < moving_.size(); ++i) {
            const int z = moving_[i];
            if (at_[z] >= 0) forCells(z, at_[z], [&](size_t x, int n) { touch(x, -n); });
            forCells(z, targets_[i], touch);
        }
        int d = 0;
        for (const auto& [x, n] : touched_) d += std::max(0, load_[x] + n - cap_[x]) - std::max(0, load_[x] - cap_[x]);
        return d;
    }
    void apply() {
        for (int z : moving_) remove(z);
        for (size_t i = 0; i < moving_.size(); ++i) add(moving_[i], targets_[i]);
    }

    // Calls f(cell, lessons) for each cell piece k at start s uses.
    template <class F>
    void forCells(int k, int s, F&& f) const {
        const Event& E = m_.events[p_.event[k]];
        const int L = p_.length[k];
        for (int i = 0; i < L; ++i) {
            for (int c : E.classes) f(size_t(c) * kBits + s + i, 1);
            f(size_t(teacherBase_ + E.teacher) * kBits + s + i, 1);
            if (E.teacher2 >= 0) f(size_t(teacherBase_ + E.teacher2) * kBits + s + i, 1);
            if (E.room >= 0) f(size_t(roomBase_ + E.room) * kBits + s + i, 1);
        }
        f(dayBase_ + size_t(E.teacher) * kDays + s / 9, L);
        if (E.teacher2 >= 0) f(dayBase_ + size_t(E.teacher2) * kDays + s / 9, L);
    }

    void change(size_t x, int n) {
        const int before = std::max(0, load_[x] - cap_[x]);
        load_[x] += n;
        cost_ += std::max(0, load_[x] - cap_[x]) - before;
        mark(x);
    }
    // Keeps the list of cells in a clash up to date for cell x.
    void mark(size_t x) {
        const bool over = load_[x] > cap_[x];
        if (over && overPos_[x] < 0) {
            overPos_[x] = int(over_.size());
            over_.push_back(x);
        } else if (!over && overPos_[x] >= 0) {
            const size_t last = over_.back();
            over_[size_t(overPos_[x])] = last;
            overPos_[last] = overPos_[x];
            over_.pop_back();
            overPos_[x] = -1;
        }
    }

    const Model& m_;
    const Pieces& p_;
    std::mt19937_64& rng_;
    int teacherBase_ = 0, roomBase_ = 0;
    size_t dayBase_ = 0;
    std::vector<std::vector<int>> occ_;
    std::vector<int> cap_, load_;
    std::vector<size_t> over_;
    std::vector<int> overPos_;
    std::vector<int> at_;
    std::vector<long long> tabu_;
    std::vector<int> candidates_, moving_, targets_;
    std::vector<std::pair<size_t, int>> touched_;
    int cost_ = 0;
};

}  // namespace

std::vector<int> resolveClashes(const Model& m, const Pieces& p, std::vector<int> at, std::mt19937_64& rng,
                                const ClashBudget& budget) {
    Clashes c(m, p, rng);
    for (size_t k = 0; k < at.size(); ++k)
        if (at[k] >= 0) c.add(int(k), at[k]);
    c.placeAll();
    std::vector<int> best = c.at();
    int bestCost = c.cost();
    // Tabu search; when it finds nothing better for a while, a kick from
    // the best state, so many times.
    long long since = 0;
    int kicks = 0;
    for (long long iter = 1; bestCost > 0; ++iter) {
        if (budget.halted && budget.halted()) break;
        if (since >= budget.patience) {
            if (kicks++ >= kKicks) break;
            c.load(best);
            c.kick(std::max(2, int(best.size()) * kKickPercent / 100));
            since = 0;
        }
        if (budget.moves) *budget.moves += kStepMoves;
        ++since;
        if (!c.step(iter, bestCost)) break;
        if (c.cost() < bestCost) {
            bestCost = c.cost();
            best = c.at();
            since = 0;
        }
    }
    if (bestCost == 0) return best;
    // The best state seen, its clashes ended by taking pieces out.
    c.load(best);
    c.settle();
    return c.at();
}

}  // namespace autoschedule::solver
