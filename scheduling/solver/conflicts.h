#pragma once
#include "autosolver.h"

#include <functional>
#include <random>
#include <vector>

// A phase of the search that lets the hard rules be broken for a while: every
// piece gets a start, two lessons of a class, of a teacher or more than a room
// holds may share a slot and a teacher's day may run over the maximum, and a
// tabu search drives the number of such clashes to zero (the way the best
// methods finish fully booked weeks). Its moves: a piece to another start, or
// a piece swapped with what its classes have at that start.
namespace autoschedule::solver {

struct Pieces {
    const std::vector<int>& event;   // per piece: its event
    const std::vector<int>& length;  // 1, or 2 for a double period
    const std::vector<Mask>& starts; // where it may start at all
};

struct ClashBudget {
    long long patience = 0;  // steps without a better state before a kick from the best (50 kicks, then it gives up)
    std::function<bool()> halted;  // the run's stop request or time limit
    long long* moves = nullptr;    // counts the steps
};

// From the placement `at` (-1: not placed), a placement without any clash,
// with every piece placed when the search gets to no clash at all; otherwise
// the best one it saw with the fewest pieces taken out again to end its
// clashes.
std::vector<int> resolveClashes(const Model& m, const Pieces& p, std::vector<int> at, std::mt19937_64& rng,
                                const ClashBudget& budget);

}  // namespace autoschedule::solver
