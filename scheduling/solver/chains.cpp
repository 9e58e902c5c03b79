#include "search.h"
#include "conflicts.h"

#include <algorithm>

namespace autoschedule::solver {

int Search::sigma(int s) const {
    if (s == sa_) return sb_;
    if (s == sb_) return sa_;
    if (pair_) {
        if (s == sa_ + 1) return sb_ + 1;
        if (s == sb_ + 1) return sa_ + 1;
    }
    return -1;
}

bool Search::chain(int k0, int a, int b, bool pair, int limit) {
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
            if (E.teacher2 >= 0) add(teacherOcc_[size_t(E.teacher2) * kBits + x]);
        }
        if (int(chain_.size()) > limit) return false;
    }
    return true;
}

void Search::swapChain() {
    from_.clear();
    for (int k : chain_) {
        from_.push_back(at_[k]);
        take(k);
    }
    for (size_t i = 0; i < chain_.size(); ++i) put(chain_[i], sigma(from_[i]));
}

void Search::inTheWay(int k, int s) {
    way_.clear();
    const Event& E = event(k);
    for (int j = 0; j < pieceLen_[k]; ++j) {
        const int x = s + j;
        auto add = [&](int y) {
            if (y >= 0 && std::find(way_.begin(), way_.end(), y) == way_.end()) way_.push_back(y);
        };
        for (int c : E.classes) add(classOcc_[size_t(c) * kBits + x]);
        add(teacherOcc_[size_t(E.teacher) * kBits + x]);
        if (E.teacher2 >= 0) add(teacherOcc_[size_t(E.teacher2) * kBits + x]);
    }
}

bool Search::chainInto(int k) {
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

void Search::repair(long long patience) {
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

void Search::eject(int k, long long iter) {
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

void Search::resolve() {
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

void Search::restore(const std::vector<int>& cand) {
    for (int k = 0; k < pieces_; ++k)
        if (at_[k] >= 0) take(k);
    for (int k = 0; k < pieces_; ++k)
        if (cand[k] >= 0) put(k, cand[k]);
}

}  // namespace autoschedule::solver
