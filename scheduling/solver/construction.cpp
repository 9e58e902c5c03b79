/*
 * Places every piece greedily, most constrained event first. Each event waits in a bucket keyed by
 * its slack: the free starts of its next piece minus the pieces it still has to place. The loop
 * takes an event from the lowest non-empty bucket and places its next piece at bestFree's start,
 * else through chainInto, else queues it in waiting_. It then re-keys every event that shares a
 * class or teacher with it. Old bucket entries are never purged, only skipped when popped.
 */
#include "search.h"

#include <algorithm>

namespace autoschedule::solver {

void Search::construct() {
    const int events = int(m_.events.size());
    std::vector<int> left(events), key(events);
    // Example: a next piece with 5 free starts and 3 pieces left has slack 2 and goes to bucket
    // 66; clamping keeps every key within the 128 buckets.
    constexpr int kOffset = 64;  // slack -64..63
    std::vector<std::vector<int>> bucket(128);
    // Pieces are taken in index order from firstPiece_[e]; the next one sits left[e] before the
    // event's end.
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
        if (m_.events[e].teacher2 >= 0) ofTeacher[m_.events[e].teacher2].push_back(e);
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
                // An entry counts only while the event has pieces left and its current key matches
                // this bucket; copies pushed before a re-key fail and are dropped.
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
        for (int t : {E.teacher, E.teacher2})
            for (int x : t >= 0 ? ofTeacher[t] : std::vector<int>{})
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

}  // namespace autoschedule::solver
