#include "search.h"

#include <algorithm>

namespace autoschedule {

namespace solver {

Solution Search::run(const std::vector<int>* from, double shake) {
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

}  // namespace solver

int Model::lessons() const {
    int n = 0;
    for (const Event& e : events) n += e.need * int(e.classes.size());
    return n;
}

using solver::Clock;
using solver::Rules;
using solver::Search;
using solver::kFewGaps;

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
            for (int t : {E.teacher, E.teacher2})
                if (t >= 0) {
                    periods[t][s / 9] |= 1u << (s % 9);
                    count[t][s / 9]++;
                }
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
        int days = 0;
        for (int d = 0; d < kDays; ++d) {
            q.broken[TeacherRun] += rules.runs[periods[t][d] & 0x1FF];
            q.broken[TeacherDays] += std::max(0, count[t][d] - cap);
            q.broken[TeacherIdle] += rules.idle[periods[t][d] & 0x1FF];
            days += count[t][d] > 0;
        }
        if (days) q.broken[TeacherCluster] += std::max(0, days - m.teachers[t].fewestDays(m.periods));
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
