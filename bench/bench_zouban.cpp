// 选课走班: forming the teaching groups and blocks of generated grades (1,000
// students in 20 classes, 3+1+2), with the figures to judge them by: blocks
// against the lower bound, groups, the largest size spread within a course.
#include "forming.h"
#include "sample.h"

#include <benchmark/benchmark.h>

using namespace zouban;

namespace {

void report(benchmark::State& state, const Formed& f) {
    for (Kind kind : {Kind::Chosen, Kind::Other}) {
        const KindReport& k = f.kinds[int(kind)];
        if (k.groups == 0) continue;
        const std::string p = kind == Kind::Chosen ? "chosen_" : "other_";
        state.counters[p + "blocks"] = k.blocks;
        state.counters[p + "bound"] = k.lowerBound;
        state.counters[p + "groups"] = k.groups;
        state.counters[p + "spread"] = k.spread;
        state.counters[p + "small"] = k.smallGroups;
    }
    state.counters["unplaced"] = double(f.unplaced.size());
}

// Arguments: seed of the grade, whether the 学考 subjects walk too.
void BM_FormGroups(benchmark::State& state) {
    const unsigned seed = unsigned(state.range(0));
    const QList<Student> grade = sampleGrade(1000, 20, seed);
    Settings o;
    o.capacity = 45;
    o.rooms = 26;
    o.otherWalks = state.range(1) != 0;
    o.seed = seed;
    for (const QString& s : subjectsOf(o.model)) o.teachers.insert(s, 9);
    Formed f;
    for (auto _ : state) {
        f = form(grade, o);
        benchmark::DoNotOptimize(f.groups.size());
    }
    report(state, f);
}
BENCHMARK(BM_FormGroups)->ArgsProduct({{1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

// 定二走一 on the same grades.
void BM_FormKeepTwo(benchmark::State& state) {
    const unsigned seed = unsigned(state.range(0));
    const QList<Student> grade = sampleGrade(1000, 20, seed);
    Settings o;
    o.keepTwo = true;
    o.otherWalks = false;
    o.seed = seed;
    Formed f;
    for (auto _ : state) {
        f = form(grade, o);
        benchmark::DoNotOptimize(f.groups.size());
    }
    report(state, f);
}
BENCHMARK(BM_FormKeepTwo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
