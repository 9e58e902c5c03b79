/*
 * Builds and maintains the state of one search run. The constructor splits each event with a
 * teacher into pieces (its double periods first, then single lessons) and copies the model's fixed
 * lessons into per-class, per-teacher and per-room slot masks, per-day counts and
 * morning/afternoon tallies. put and take change all of these together and undo each other
 * exactly. The cost functions read the tallies, and placeCost prices a candidate by putting the
 * piece, scoring it and taking it back. A slot is day * 9 + period.
 */
#include "search.h"

#include <algorithm>

namespace autoschedule::solver {

Search::Search(const Model& m, const Options& o, Progress* p, int shown)
    : m_(m), o_(o), p_(p), rules_(m.morning), rng_(o.seed), start_(Clock::now()), floor_(shown) {
    // Soft search is on when any weight is positive or gaps are a hard rule.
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
        // An event without a teacher still gets its lessons in ev_, but it gets no pieces, so put
        // and take never see a negative teacher.
        if (E.teacher < 0) continue;
        // Doubles are clamped to need / 2. For example, need 5 and doubles 4 gives 2 doubles and
        // one single, which covers all 5 lessons.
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
    // A value of -1 means unplaced in at_, or a slot that no piece holds in the occupant arrays.
    at_.assign(pieces_, -1);
    classOcc_.assign(size_t(m.classes) * kBits, -1);
    teacherOcc_.assign(size_t(teachers) * kBits, -1);
    classUsed_.assign(m.classes, 0);
    teacherUsed_.assign(teachers, 0);
    classBusy_.assign(m.classes, 0);
    // Only the entries m.classBusy actually has are copied; the remaining classes stay at 0.
    for (int c = 0; c < m.classes && c < int(m.classBusy.size()); ++c) classBusy_[c] = m.classBusy[c];
    am_.resize(events);
    pm_.resize(events);
    pmLessons_.assign(events, 0);
    for (int e = 0; e < events; ++e) {
        am_[e] = m.events[e].am;
        pm_[e] = m.events[e].pm;
        // Afternoon lessons that are already fixed in the model seed the count that the
        // core-morning cost charges.
        for (int d = 0; d < kDays; ++d) pmLessons_[e] += m.events[e].pm[d];
    }
    tDay_.assign(size_t(teachers) * kDays, 0);
    cap_.resize(teachers);
    fewest_.resize(teachers);
    for (int t = 0; t < teachers; ++t) {
        // The even share is ceil(total / kDays). With 5 days, a total of 17 gives 4.
        cap_[t] = (m.teachers[t].total + kDays - 1) / kDays;
        fewest_[t] = m.teachers[t].fewestDays(m.periods);
        for (int d = 0; d < kDays; ++d) tDay_[size_t(t) * kDays + d] = m.teachers[t].count[d];
    }
    roomCount_.assign(m.rooms.size() * kBits, 0);
    roomFull_.assign(m.rooms.size(), 0);
    roomPieces_.resize(m.rooms.size());
    for (size_t r = 0; r < m.rooms.size(); ++r)
        for (int s = 0; s < kBits; ++s) {
            roomCount_[r * kBits + s] = m.rooms[r].used[s];
            // A room slot counts as full once its fixed use reaches capacity, and usedFor then
            // excludes that slot.
            if (roomCount_[r * kBits + s] >= m.rooms[r].capacity) roomFull_[r] |= one(s);
        }
    for (int k = 0; k < pieces_; ++k)
        if (m.events[pieceEv_[k]].room >= 0) roomPieces_[m.events[pieceEv_[k]].room].push_back(k);
    week_ = 0;
    // Marks the first m.periods slots of each 9-slot day. For example, 7 periods gives 0x7F
    // shifted to each day.
    for (int d = 0; d < kDays; ++d) week_ |= ((Mask(1) << m.periods) - 1) << (d * 9);
    baseStart_.resize(pieces_);
    // A double may only start where both s and s + 1 are allowed and m_.doubleStarts permits it.
    for (int k = 0; k < pieces_; ++k) baseStart_[k] = startsIn(m.events[pieceEv_[k]].allowed, pieceLen_[k]);
    starts_ = baseStart_;
    mark_.assign(pieces_, 0);
    evMark_.assign(events, 0);
    tdMark_.assign(size_t(teachers) * kDays, 0);
    cdMark_.assign(size_t(m.classes) * kDays, 0);
    tabu_.assign(size_t(pieces_) * kBits, 0);
    // Only a run with shown == 0 resets the progress, so a restart keeps the counts that earlier
    // runs showed.
    if (p_ && !shown) {
        p_->needed = m.lessons();
        p_->placed = 0;
        p_->score = -1;
    }
}

int Search::gaps() const {
    int n = 0;
    for (int c = 0; c < m_.classes; ++c)
        for (int d = 0; d < kDays; ++d) n += rules_.gaps[unsigned((classUsed_[c] | classBusy_[c]) >> (d * 9)) & 0x1FF];
    return n;
}

int Search::reachable() const {
    std::vector<int> rows(m_.classes, 0);
    std::vector<Mask> slots(m_.classes, 0);
    for (size_t e = 0; e < m_.events.size(); ++e) {
        const Event& E = m_.events[e];
        // room is a budget of allowed slots that every piece with a start spends, even one already
        // too large to count. For example, with 3 slots and pieces double, double, single, only
        // the first double counts, giving 2 lessons.
        int room = popcount(E.allowed), lessons = 0;
        for (int k = firstPiece_[e]; k < firstPiece_[e + 1]; ++k)
            if (baseStart_[k] && (room -= pieceLen_[k]) >= 0) lessons += pieceLen_[k];
        for (int c : E.classes) {
            rows[c] += lessons;
            if (lessons) slots[c] |= E.allowed;
        }
    }
    int n = 0;
    // A class can gain no more lessons than the union of its counted subjects' allowed slots
    // offers.
    for (int c = 0; c < m_.classes; ++c) n += std::min(rows[c], popcount(slots[c]));
    return n;
}

// Requires at_[k] == -1. Every slot of the piece is booked for all its classes, its teachers and
// its room.
void Search::put(int k, int s) {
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
        if (E.teacher2 >= 0) {
            teacherOcc_[size_t(E.teacher2) * kBits + x] = k;
            teacherUsed_[E.teacher2] |= one(x);
        }
        if (E.room >= 0) {
            const size_t r = size_t(E.room);
            if (++roomCount_[r * kBits + x] >= m_.rooms[r].capacity) roomFull_[r] |= one(x);
        }
    }
    // Teacher day counts rise by the piece's length, while am_/pm_ count one session per piece.
    tDay_[size_t(E.teacher) * kDays + s / 9] += L;
    if (E.teacher2 >= 0) tDay_[size_t(E.teacher2) * kDays + s / 9] += L;
    // The half-day is decided by the start period alone.
    if (s % 9 < m_.morning) {
        am_[e][s / 9]++;
    } else {
        pm_[e][s / 9]++;
        pmLessons_[e] += L;
    }
    // placedRows_ counts lessons times classes, the same unit as Model::lessons().
    placedRows_ += L * int(E.classes.size());
}

// The exact inverse of put. It reads the start from at_, so the piece must be placed.
void Search::take(int k) {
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
        if (E.teacher2 >= 0) {
            teacherOcc_[size_t(E.teacher2) * kBits + x] = -1;
            teacherUsed_[E.teacher2] &= ~one(x);
        }
        if (E.room >= 0) {
            const size_t r = size_t(E.room);
            // A room slot stops being full as soon as its count drops below capacity.
            if (--roomCount_[r * kBits + x] < m_.rooms[r].capacity) roomFull_[r] &= ~one(x);
        }
    }
    tDay_[size_t(E.teacher) * kDays + s / 9] -= L;
    if (E.teacher2 >= 0) tDay_[size_t(E.teacher2) * kDays + s / 9] -= L;
    if (s % 9 < m_.morning) {
        am_[e][s / 9]--;
    } else {
        pm_[e][s / 9]--;
        pmLessons_[e] -= L;
    }
    placedRows_ -= L * int(E.classes.size());
}

Mask Search::usedFor(int k) const {
    const Event& E = event(k);
    Mask used = teacherUsed_[E.teacher];
    if (E.teacher2 >= 0) used |= teacherUsed_[E.teacher2];
    for (int c : E.classes) used |= classUsed_[c];
    // Only full room slots block; a room with capacity left does not.
    if (E.room >= 0) used |= roomFull_[E.room];
    return used;
}

Mask Search::dayRoom(int k) const {
    const Event& E = event(k);
    const int max = m_.teachers[E.teacher].maxDaily;
    Mask ok = ~Mask(0);
    // A maximum of 0 or less means no daily limit. Otherwise, with a maximum of 6, 5 lessons
    // booked and a double, that day is excluded.
    if (max > 0) {
        ok = 0;
        for (int d = 0; d < kDays; ++d)
            if (tDay_[size_t(E.teacher) * kDays + d] + pieceLen_[k] <= max) ok |= dayBits(d);
    }
    if (E.teacher2 >= 0) ok &= secondDayRoom(k);
    return ok;
}

Mask Search::secondDayRoom(int k) const {
    const Event& E = event(k);
    const int max = m_.teachers[E.teacher2].maxDaily;
    if (max <= 0) return ~Mask(0);
    Mask ok = 0;
    for (int d = 0; d < kDays; ++d)
        if (tDay_[size_t(E.teacher2) * kDays + d] + pieceLen_[k] <= max) ok |= dayBits(d);
    return ok;
}

// Only the pieces in chain_ are checked. Reaching capacity or the maximum is allowed; only going
// over it fails.
bool Search::limitsKept() const {
    for (int k : chain_) {
        const Event& E = event(k);
        if (E.room >= 0)
            for (int i = 0; i < pieceLen_[k]; ++i)
                if (roomCount_[size_t(E.room) * kBits + at_[k] + i] > m_.rooms[E.room].capacity) return false;
        const int max = m_.teachers[E.teacher].maxDaily;
        if (max > 0 && tDay_[size_t(E.teacher) * kDays + at_[k] / 9] > max) return false;
        if (E.teacher2 >= 0) {
            const int max2 = m_.teachers[E.teacher2].maxDaily;
            if (max2 > 0 && tDay_[size_t(E.teacher2) * kDays + at_[k] / 9] > max2) return false;
        }
    }
    return true;
}

int Search::eventCost(int e) const {
    const Event& E = m_.events[e];
    const Weights& w = o_.weights;
    int daily = 0, days = 0;
    for (int d = 0; d < kDays; ++d) {
        const int a = am_[e][d], b = pm_[e][d];
        daily += Rules::daily(E.quota, a, b);
        if (a + b) days |= 1 << d;
    }
    // Each afternoon lesson of a core subject costs the CoreMorning weight once.
    return w[DailyOnce] * daily + w[Spread] * rules_.spread[days] + (E.core ? w[CoreMorning] * pmLessons_[e] : 0);
}

int Search::dayCost(int t, int d) const {
    const Teacher& T = m_.teachers[t];
    const unsigned moving = unsigned(teacherUsed_[t] >> (d * 9)) & 0x1FF;
    const int count = tDay_[size_t(t) * kDays + d];
    const Weights& w = o_.weights;
    // The teacher's fixed periods and the periods booked by the search together form the day that
    // runs and idle slots are measured on.
    const unsigned day = T.periods[d] | moving;
    // Days taught beyond the fewest: each day with lessons counts, Monday
    // less the fewest (the sum over the week is never below zero).
    const int days = (count > 0) - (d == 0 ? fewest_[t] : 0);
    // TeacherDays charges each lesson beyond the even share on that day.
    return w[TeacherRun] * rules_.runs[day] + w[TeacherDays] * std::max(0, count - cap_[t]) +
           w[TeacherIdle] * rules_.idle[day] + w[TeacherCluster] * days;
}

// Only the terms that the move touches are compared: the piece's event and its teachers' day. put
// and take leave the state exactly as it was.
int Search::placeCost(int k, int s) {
    const int e = pieceEv_[k], t = event(k).teacher, t2 = event(k).teacher2, d = s / 9;
    const int before = eventCost(e) + dayCost(t, d) + (t2 >= 0 ? dayCost(t2, d) : 0);
    put(k, s);
    const int after = eventCost(e) + dayCost(t, d) + (t2 >= 0 ? dayCost(t2, d) : 0);
    take(k);
    return after - before;
}

int Search::bestFree(int k) {
    const Mask f = free(k);
    if (!f) return -1;
    const int n = popcount(f);
    // A random rotation of the free starts breaks ties between equal candidates differently from
    // seed to seed.
    const int start = int(rng_() % n);
    if (!soft_) {
        // Without soft rules: a day that has no lesson of the subject yet, if any.
        const int e = pieceEv_[k];
        for (int i = 0; i < n; ++i) {
            const int s = nthBit(f, (start + i) % n);
            if (am_[e][s / 9] + pm_[e][s / 9] == 0) return s;
        }
        // Every free day already holds the subject, so the random starting slot is used.
        return nthBit(f, start);
    }
    int best = -1, bestCost = 0;
    for (int i = 0; i < n; ++i) {
        const int s = nthBit(f, (start + i) % n);
        const int c = placeCost(k, s);
        // The strict comparison keeps the first of the cheapest slots in rotation order.
        if (best < 0 || c < bestCost) {
            best = s;
            bestCost = c;
        }
    }
    return best;
}

// The stop and timeout flags stay set once raised. The clock is read only every 256th call that
// reaches it, to keep the check cheap.
bool Search::halted() {
    if (stopped_ || timedOut_) return true;
    if (p_ && p_->stop.load(std::memory_order_relaxed)) stopped_ = true;
    else if (o_.maxMoves > 0 && moves_ >= o_.maxMoves) timedOut_ = true;
    else if ((++ticks_ & 255) == 0 &&
             std::chrono::duration<double>(Clock::now() - start_).count() >= o_.seconds)
        timedOut_ = true;
    return stopped_ || timedOut_;
}

void Search::report(int score) {
    if (score >= 0) shown_ = score;
    // shown_ is recorded even without progress. Progress is published only once this run has
    // placed at least as many lessons as an earlier run showed.
    if (!p_ || placedRows_ < floor_) return;
    p_->placed.store(placedRows_, std::memory_order_relaxed);
    if (score >= 0) p_->score.store(score, std::memory_order_relaxed);
}

}  // namespace autoschedule::solver
