#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The search behind the automatic completion of a timetable. It works on
// compact arrays only (no database, no Qt): the lessons still to place, each
// belonging to a class subject ("event") with its class, its teacher and the
// slots where it may go; whatever stays (lessons already placed, blocked
// slots, fixed lessons) is folded into those slot masks beforehand.
//
// The method, from the class-teacher timetabling literature:
//  1. construction by saturation order (the class subject with the least
//     room left goes first), each lesson into a slot where its class and its
//     teacher are both free, the best one for the soft rules;
//  2. a lesson that finds no such slot is placed by an alternating-path swap
//     (a Kempe chain between two slots, as in bipartite edge colouring); when
//     no chain fits, a conflict-directed search places it anyway and takes
//     the lessons in its way out again (with a tabu memory), keeping the best
//     state seen;
//  3. simulated annealing over Kempe-chain moves (which include the plain move
//     to a free slot and the swap of two lessons) for the soft rules.
// No move ever puts two lessons of a class or of a teacher into one slot, or
// a lesson outside its allowed slots. Deterministic for a given seed when it
// stops by itself; a time limit or a stop request cuts it where it is and
// the best state found is returned.
namespace autoschedule {

// Slots as bits: bit (day - 1) * 9 + period - 1 for slot code day*10+period.
using Mask = std::uint64_t;
constexpr int kDays = 5;
constexpr int kBits = 45;
constexpr int bitOf(int jc) { return (jc / 10 - 1) * 9 + jc % 10 - 1; }
constexpr int codeOf(int bit) { return (bit / 9 + 1) * 10 + bit % 9 + 1; }
constexpr Mask one(int bit) { return Mask(1) << bit; }

// The soft rules, in the order the screen lists them.
enum Rule {
    DailyOnce,    // a subject at most once a day in a class (quota > 5: twice, not in one half-day)
    EvenWeek,     // a subject's days spread evenly over the week
    CoreMorning,  // 语文, 数学, 英语 in the morning
    TeacherRun,   // a teacher at most four lessons in a row
    TeacherDays,  // a teacher's lessons spread over the days
    kRules
};
// The weight of each rule; 0 switches it off.
using Weights = std::array<int, kRules>;

// A class subject.
struct Event {
    int cls = 0;
    int teacher = -1;   // -1: the subject has no teacher in the class, nothing can be placed
    int quota = 0;      // lessons a week
    int need = 0;       // lessons still to place
    bool core = false;  // 语文, 数学, 英语
    Mask allowed = 0;   // slots where one of its lessons may go
    // Its lessons that stay, by day, in the morning and in the afternoon.
    std::array<std::uint8_t, kDays> am{}, pm{};
};

// A teacher's lessons that stay (in any class): periods taught by day (bit
// period - 1), lessons by day, and the week's lessons with those to place.
struct Teacher {
    std::array<std::uint16_t, kDays> periods{};
    std::array<std::uint8_t, kDays> count{};
    int total = 0;
};

struct Model {
    int periods = 8;  // per day
    int morning = 5;  // of them in the morning
    int classes = 0;
    std::vector<Event> events;
    std::vector<Teacher> teachers;

    int lessons() const;  // all lessons to place, with or without a teacher
};

struct Options {
    Weights weights{};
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
    // of event 1, ...) and sits in slot bit where[i] (-1: not placed).
    std::vector<int> lessonEvent;
    std::vector<int> where;
    int placed = 0;
    bool stopped = false;   // by the stop request
    bool timedOut = false;  // by the time limit
    long long moves = 0;
    double seconds = 0;
};

Solution solve(const Model& model, const Options& options, Progress* progress = nullptr);

// The soft rules' figures of a solution, counted afresh: each rule's breaches,
// the weighted score, and how many class subjects keep the first rule.
struct Quality {
    std::array<int, kRules> broken{};
    int score = 0;
    int events = 0;      // class subjects with lessons (staying or placed)
    int spreadOk = 0;    // of them keeping the first rule
};
Quality evaluate(const Model& model, const Solution& solution, const Weights& weights);

}  // namespace autoschedule
