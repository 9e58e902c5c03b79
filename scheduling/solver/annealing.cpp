#include "search.h"

#include <algorithm>
#include <cmath>

namespace autoschedule::solver {

int Search::totalCost() {
    int sum = 0;
    for (size_t e = 0; e < m_.events.size(); ++e) sum += evCost_[e] = eventCost(int(e));
    for (size_t t = 0; t < m_.teachers.size(); ++t)
        for (int d = 0; d < kDays; ++d) sum += tdCost_[t * kDays + d] = dayCost(int(t), d);
    for (int c = 0; c < m_.classes; ++c)
        for (int d = 0; d < kDays; ++d) sum += cdCost_[size_t(c) * kDays + d] = classDayCost(c, d);
    return sum;
}

int Search::bookedCost() const {
    int cost = 0;
    for (const std::vector<int>* v : {&evCost_, &tdCost_, &cdCost_})
        for (int x : *v) cost += x;
    return cost;
}

int Search::shownCost(int cost) const {
    if (!o_.gapsHard) return cost;
    int gaps = 0;
    for (int v : cdCost_) gaps += v;
    return cost - gaps;
}

int Search::delta() {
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
            for (int x : {E.teacher, E.teacher2}) {
                if (x < 0) continue;
                const int t = x * kDays + d;
                if (tdMark_[t] != gen2_) {
                    tdMark_[t] = gen2_;
                    touchedTd_.push_back(t);
                }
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

void Search::anneal(bool sameDay, long long perPiece, int maxRounds) {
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
    // The best state is brought up to date with the pieces moved since it
    // (not copied whole), and the gaps' share of the score is counted along:
    // a new best costs what changed since the last, not the school's size.
    std::vector<int> moved;
    std::vector<bool> isMoved(pieces_, false);
    int gaps = cost - shownCost(cost);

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
        Chance chance;
        for (long long i = 0; i < round; ++i) {
            if (halted()) break;
            ++moves_;
            if ((i & 1023) == 0) chance.cool(t0 * std::pow(t1 / t0, double(i) / double(round)));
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
            if (change <= 0 || unit() < chance(change)) {
                if (o_.gapsHard)
                    for (size_t j = 0; j < touchedCd_.size(); ++j) gaps += newCd_[j] - cdCost_[touchedCd_[j]];
                accept();
                cost += change;
                for (int x : chain_)
                    if (!isMoved[x]) {
                        isMoved[x] = true;
                        moved.push_back(x);
                    }
                if (cost < bestCost) {
                    bestCost = cost;
                    for (int x : moved) {
                        best[x] = at_[x];
                        isMoved[x] = false;
                    }
                    moved.clear();
                    report(bestCost - gaps);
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
        gaps = cost - shownCost(cost);
        for (int x : moved) isMoved[x] = false;
        moved.clear();
        t0 *= 0.7;
    }
    restore(best);
    totalCost();
    report(shownCost(bestCost));
}

bool Search::tryMove(int k, int g, int* change, Swap* done) {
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

void Search::undoMove(const Swap& m) {
    chain_ = m.chain;
    sa_ = m.a;
    sb_ = m.b;
    pair_ = m.pair;
    swapChain();
    delta();
    accept();
}

void Search::fillGaps() {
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

bool Search::gapWalk() {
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

void Search::spreadDays() {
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

}  // namespace autoschedule::solver
