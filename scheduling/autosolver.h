#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The search behind the automatic completion of a timetable. It works on
// compact arrays only (no database, no Qt): the lessons still to place, each
// belonging to a class subject ("event") with its class (or the classes of a
// combined group), its teacher and the slots where it may go; whatever stays
// (lessons already placed, blocked slots, fixed lessons) is folded into those
// slot masks beforehand. A double period is one piece of two lessons in
// consecutive periods of a half-day.
//
// The method, from the class-teacher timetabling literature:
//  1. each class's day is planned to run from its first period without a
//     gap: the free periods the quotas leave go to the ends of days, spread
//     over the week (and over the classes);
//  2. construction by saturation order (the class subject with the least
//     room left goes first), each piece into a slot of that plan where its
//     classes and its teacher are free, the best one for the soft rules;
//  3. a piece that finds no such slot is placed by an alternating-path swap
//     (a Kempe chain between two slots, or two pairs of slots for doubles, as
//     in bipartite edge colouring); when no chain fits, a conflict-directed
//     search places it anyway and takes the pieces in its way out again
//     (with a tabu memory), keeping the best state seen; only if the plan
//     cannot be completed are its ends given up; pieces still waiting go to
//     a tabu search that lets every piece have a start, clashes and all, and
//     drives the clashes to zero (solver/conflicts.h): what a fully booked
//     week needs;
//  4. simulated annealing over Kempe-chain moves (which include the plain
//     move to a free slot and the swap of two lessons) for the soft rules,
//     with gaps inside a class's day counted at a weight no other rule
//     reaches when that rule is hard.
// No move ever puts two lessons of a class or of a teacher into one slot, a
// lesson outside its allowed slots, more lessons of a room's subjects into a
// slot than the room holds, or more lessons into a teacher's day than the
// teacher's maximum. While lessons are left unplaced and time is left, the
// search starts again, from other seeds and from the best state so far with
// some of it taken out, and the best is kept. Deterministic for a given seed
// when it stops by itself; a time limit or a stop request cuts it where it
// is and the best state found is returned.
namespace autoschedule {

// Slots as bits: bit (day - 1) * 9 + period - 1 for slot code day*10+period.
using Mask = std::uint64_t;
constexpr int kDays = 5;
constexpr int kBits = 45;
constexpr int bitOf(int jc) { return (jc / 10 - 1) * 9 + jc % 10 - 1; }
constexpr int codeOf(int bit) { return (bit / 9 + 1) * 10 + bit % 9 + 1; }
constexpr Mask one(int bit) { return Mask(1) << bit; }
inline int popcount(Mask m) { return __builtin_popcountll(m); }

// The soft rules, in the order the screen lists them (and stores them: rule
// number = index + 1).
enum Rule {
    DailyOnce,    // a subject at most once a day in a class (quota > 5: twice, not in one half-day)
    Spread,       // a subject's days apart: no two of them neighbours where that can be helped
    CoreMorning,  // 语文, 数学, 英语 in the morning
    TeacherRun,   // a teacher at most four lessons in a row
    TeacherDays,  // a teacher's lessons spread over the days
    NoGap,        // no free period inside a class's day or before its first lesson
    TeacherIdle,  // few free periods between a teacher's lessons of a day
    TeacherCluster,  // a teacher's lessons on as few days as they fit (rule TeacherDays gives way)
    kRules
};
// The weight of each rule; 0 switches it off.
using Weights = std::array<int, kRules>;

// A class subject, or a combined group's subject (one lesson in the same
// slot of every class of the group, one teacher).
struct Event {
    std::vector<int> classes;  // at least one
    int teacher = -1;   // -1: the subject has no teacher in the class, nothing can be placed
    // A second teacher busy at the same slots (-1: none): two alternating
    // lessons of one class, 单周 and 双周, placed as one.
    int teacher2 = -1;
    int quota = 0;      // lessons a week
    int need = 0;       // lessons still to place (in each of its classes)
    int doubles = 0;    // of them, pairs to place as double periods
    int room = -1;      // the room its lessons need, if any
    bool core = false;  // 语文, 数学, 英语
    Mask allowed = 0;   // slots where one of its lessons may go
    // Its lessons that stay, by day, in the morning and in the afternoon (a
    // double period that stays counts once, in the half-day it sits in).
    std::array<std::uint8_t, kDays> am{}, pm{};
    int cls() const { return classes.empty() ? -1 : classes.front(); }
};

// A teacher's lessons that stay (in any class): periods taught by day (bit
// period - 1), lessons by day, and the week's lessons with those to place.
struct Teacher {
    std::array<std::uint16_t, kDays> periods{};
    std::array<std::uint8_t, kDays> count{};
    int total = 0;
    int maxDaily = 0;  // most lessons a day (0: no limit)
    // The fewest days the week's lessons fit into, in days of that many periods.
    int fewestDays(int periodsADay) const {
        const int most = maxDaily > 0 ? std::min(maxDaily, periodsADay) : periodsADay;
        return most > 0 ? (total + most - 1) / most : 0;
    }
};

struct Room {
    int capacity = 1;                        // lessons at once
    std::array<std::uint8_t, kBits> used{};  // lessons that stay, by slot
};

struct Model {
    int periods = 8;  // per day
    int morning = 5;  // of them in the morning
    int classes = 0;
    // Per class: slots taken by a fixed lesson or a lesson that stays (for
    // the gaps inside a day). Empty: none anywhere.
    std::vector<Mask> classBusy;
    Mask doubleStarts = 0;  // slots s where s and s + 1 may form a double period
    std::vector<Event> events;
    std::vector<Teacher> teachers;
    std::vector<Room> rooms;

    int lessons() const;  // all lessons to place (in every class), with or without a teacher
};

struct Options {
    Weights weights{};
    bool gapsHard = true;    // gaps inside a class's day outweigh everything else
    std::uint64_t seed = 1;
    double seconds = 30;     // time limit (wall clock)
    long long maxMoves = 0;  // >0: also stop after that many search steps
};

// Shared with the window while the search runs on another thread.
struct Progress {
    std::atomic<bool> stop{false};  // set by the window: stop and keep the best so far
    std::atomic<int> needed{0};
    std::atomic<int> placed{0};
    std::atomic<int> score{-1};     // weighted soft-rule score of the best state (-1: not yet)
};

struct Solution {
    // Lesson i belongs to event lessonEvent[i] (the lessons of event 0, then
    // of event 1, ...; an event's double periods first, two lessons each)
    // and sits in slot bit where[i] (-1: not placed) in each of its classes.
    std::vector<int> lessonEvent;
    std::vector<int> where;
    int placed = 0;         // lessons placed, counted in each class
    bool stopped = false;   // by the stop request
    bool timedOut = false;  // by the time limit
    long long moves = 0;
    double seconds = 0;
};

Solution solve(const Model& model, const Options& options, Progress* progress = nullptr);

// The rules' figures of a solution, counted afresh: each rule's breaches
// (NoGap: free periods inside class days), the weighted score, and the
// figures the benchmark follows. Class subjects of a combined group count
// once for each of its classes.
struct Quality {
    std::array<int, kRules> broken{};
    int score = 0;
    int events = 0;       // class subjects with lessons (staying or placed)
    int spreadOk = 0;     // of them keeping the first rule
    int gapDays = 0;      // class days with a free period inside or before the first lesson
    int twice = 0;        // class subjects (up to five a week) twice in one day
    int three = 0, threeNeighbours = 0;  // three a week; of them with lessons on neighbouring days
    int two = 0, twoNeighbours = 0;      // the same for two a week
};
Quality evaluate(const Model& model, const Solution& solution, const Weights& weights);

// Free periods between the first and the last taken one of a day.
constexpr int idleOf(unsigned day) {
    if (!day) return 0;
    int first = -1, last = 0, n = 0;
    for (int p = 0; p < 9; ++p)
        if (day >> p & 1) {
            if (first < 0) first = p;
            last = p;
            ++n;
        }
    return last - first + 1 - n;
}

// Gaps in one day of a class (bit p-1: period p taken): free periods before
// the last taken one.
constexpr int gapsOf(unsigned day) {
    if (!day) return 0;
    int top = 0, n = 0;
    for (int p = 0; p < 9; ++p)
        if (day >> p & 1) {
            top = p + 1;
            ++n;
        }
    return top - n;
}

}  // namespace autoschedule
