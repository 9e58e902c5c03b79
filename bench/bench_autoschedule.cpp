// Automatic completion of the timetable, end to end as the screen runs it
// (read the school, check, search, write the rows in one transaction), on the
// sample schools: the large one (6 grades x 25 classes, 15 subjects, 400
// teachers, 5,440 lessons) and the small one (3 x 12 classes), each from an
// empty timetable and with half of it placed, with every default rule; the
// large one also with the school's own rules (double periods, a combined
// group, a room of one class, a subject meeting) and with the hard rules
// alone, and the large one with two weeks (half lessons). Wall and process CPU time (the two cores are shared), lessons
// placed, hard-rule breaches found afterwards in the database, the rules'
// figures, the school norms (gaps inside class days, subjects on
// neighbouring days, twice a day), the teachers' free periods between
// lessons and days taught, and the process's peak memory. The large school
// also with the teachers' compact days switched on.
#include "appcontext.h"
#include "autoschedule.h"
#include "db.h"
#include "sampleschool.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace autoschedule;

namespace {

// Large2x and Large4x: the large school's grades with twice and four times
// its classes and teachers (10,880 and 21,760 lessons), to see the search
// stay near-linear in the school's size.
enum School { Small, Large, LargeWithRules, Large2x, Large4x, LargeTwoWeeks };

struct Lesson {
    QVariant nj, njmc, bj, xm, xk, jc;
};

// The school in the one temporary database (-1: none yet; kOther: one of
// the tight schools); rebuilt when another is asked for.
constexpr int kOther = 100;
int current = -1;

std::vector<Lesson>& start(School s) {
    static std::vector<Lesson> rows;
    if (current == s) return rows;
    sample::Size size = s == Small ? sample::small() : sample::large();
    const int times = s == Large2x ? 2 : s == Large4x ? 4 : 1;
    size.classesPerGrade *= times;
    size.teachers *= times;
    size.timetableFill = 0.5;
    size.rules = s == LargeWithRules;
    if (current < 0) sample::openTemporary(size);
    else sample::build(size);
    if (s == LargeTwoWeeks) sample::alternate();
    app::g().gJnall = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu")).toString();
    current = s;
    rows.clear();
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bj, xm, xk, jc from tbkebiao order by ID"));
    while (q.next()) rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return rows;
}

// Puts the timetable back as the school started (half placed) or empties it.
void reset(School s, bool empty) {
    const std::vector<Lesson>& rows = start(s);
    db::Transaction t;
    db::exec(QStringLiteral("delete from tbkebiao"));
    if (!empty) {
        QSqlQuery q(db::connection());
        q.prepare(QStringLiteral("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (?,?,?,?,?,?)"));
        for (const Lesson& r : rows) {
            for (const QVariant& v : {r.nj, r.njmc, r.bj, r.xm, r.xk, r.jc}) q.addBindValue(v);
            q.exec();
        }
    }
    t.commit();
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// soft: the default rules (else the hard rules alone); compact: also the
// teachers' compact days (few free periods between lessons, few days).
void run(benchmark::State& state, School school, bool empty, bool soft, bool compact = false) {
    start(school);
    Settings settings = defaultSettings();
    if (!soft)
        for (RuleSetting& r : settings) r.on = false;
    if (compact) settings[TeacherIdle].on = settings[TeacherCluster].on = true;
    int blocking = 0;
    int needed = 0, placed = 0, problems = 0;
    Quality quality;
    using Ms = std::chrono::duration<double, std::milli>;
    Ms reading{}, solving{}, writing{};
    double solvingCpu = 0;  // ms of the process's CPU time in solve()
    for (auto _ : state) {
        state.PauseTiming();
        reset(school, empty);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const Input in = read(Scope{}, false);
        const QList<Problem> found = check(in, settings);
        problems = int(found.size());
        blocking = int(std::count_if(found.begin(), found.end(), [](const Problem& p) { return p.blocking(); }));
        const auto t1 = std::chrono::steady_clock::now();
        const std::clock_t c1 = std::clock();
        Options o = optionsOf(settings);
        o.seed = 20261213;
        o.seconds = 30;
        Solution s = solve(in.model, o);
        settleHalves(in, s);
        const auto t2 = std::chrono::steady_clock::now();
        solvingCpu += 1000.0 * double(std::clock() - c1) / CLOCKS_PER_SEC;
        Run done;
        QString why;
        if (!write(in, s, &done, &why)) state.SkipWithError(qPrintable(why));
        const auto t3 = std::chrono::steady_clock::now();
        state.PauseTiming();
        reading += t1 - t0;
        solving += t2 - t1;
        writing += t3 - t2;
        needed = autoschedule::needed(in);
        placed = s.placed;
        quality = evaluate(in.model, s, o.weights);
        state.ResumeTiming();
    }
    state.counters["needed"] = needed;
    state.counters["placed"] = placed;
    state.counters["problems"] = problems;
    state.counters["blocking"] = blocking;
    state.counters["breaches"] = breaches(Scope{}).size();
    state.counters["score"] = quality.score;
    for (int r = 0; r < kRules; ++r) state.counters["rule" + std::to_string(r + 1)] = quality.broken[r];
    state.counters["spread_pct"] = quality.events ? 100.0 * quality.spreadOk / quality.events : 100.0;
    // The school norms: class days with a free period inside or before the
    // first lesson; three (two) a week with lessons on neighbouring days;
    // class subjects twice in one day.
    state.counters["gap_days"] = quality.gapDays;
    state.counters["three_neighbours_pct"] = quality.three ? 100.0 * quality.threeNeighbours / quality.three : 0.0;
    state.counters["two_neighbours"] = quality.twoNeighbours;
    state.counters["twice_a_day"] = quality.twice;
    // The teachers' compact days: free periods between a teacher's lessons
    // of a day, and the days on which teachers teach at all.
    state.counters["teacher_idle"] = quality.broken[TeacherIdle];
    state.counters["teacher_days"] =
        db::value(QStringLiteral("select count(*) from (select distinct xm, jc / 10 from tbkebiao) t")).toInt();
    state.counters["peak_MB"] = peakMegabytes();
    const double n = double(state.iterations());
    state.counters["read_check_ms"] = reading.count() / n;
    state.counters["solve_ms"] = solving.count() / n;
    state.counters["solve_cpu_ms"] = solvingCpu / n;
    state.counters["write_ms"] = writing.count() / n;
}

// Tight schools (paike-sample --tight): N classes, teachers and rooms, each
// busy in every slot of a six-period week around a planted timetable, with a
// share of double periods. Each is solved from several seeds with the
// screen's default rules and the time limit of PAIKE_TIGHT_SECONDS (60 s):
// the fraction of seeds that place every lesson, the median time of those
// that do, and the most lessons any seed leaves unplaced.
void tight(benchmark::State& state) {
    const int n = int(state.range(0)), doubles = int(state.range(1));
    auto setting = [](const char* name, int fallback) {
        const int v = qEnvironmentVariableIntValue(name);
        return v > 0 ? v : fallback;
    };
    const int seeds = setting("PAIKE_TIGHT_SEEDS", 5);
    const double seconds = setting("PAIKE_TIGHT_SECONDS", 60);
    start(Small);
    std::vector<double> finished;
    int worst = 0, runs = 0, timedOut = 0;
    for (auto _ : state)
        for (int seed = 1; seed <= seeds; ++seed) {
            state.PauseTiming();
            sample::Tight t;
            t.size = n;
            t.doublesPercent = doubles;
            t.seed = unsigned(seed);
            app::g().gJnall = QStringLiteral("6");
            sample::tight(t);
            const Input in = read(Scope{}, false);
            state.ResumeTiming();
            Options o = optionsOf(loadSettings());
            o.seed = std::uint64_t(seed);
            o.seconds = seconds;
            const Solution s = solve(in.model, o);
            ++runs;
            const int left = autoschedule::needed(in) - s.placed;
            worst = std::max(worst, left);
            if (!left) finished.push_back(s.seconds);
            if (s.timedOut) ++timedOut;
            if (qEnvironmentVariableIsSet("PAIKE_TIGHT_VERBOSE"))
                std::fprintf(stderr, "tight %d/%d%% seed %d: %d left, %.2f s%s\n", n, doubles, seed, left, s.seconds,
                             s.timedOut ? " (time out)" : "");
        }
    std::sort(finished.begin(), finished.end());
    state.counters["finished_pct"] = runs ? 100.0 * double(finished.size()) / runs : 0.0;
    state.counters["median_s"] = finished.empty() ? -1.0 : finished[finished.size() / 2];
    state.counters["worst_left"] = worst;
    state.counters["timed_out"] = timedOut;
    current = kOther;  // the other schools are built again after this one
}

void BM_LargeFromEmpty(benchmark::State& state) { run(state, Large, true, true); }
void BM_LargeHalfPlaced(benchmark::State& state) { run(state, Large, false, true); }
void BM_SmallFromEmpty(benchmark::State& state) { run(state, Small, true, true); }
void BM_SmallHalfPlaced(benchmark::State& state) { run(state, Small, false, true); }
void BM_LargeFromEmpty_SchoolRules(benchmark::State& state) { run(state, LargeWithRules, true, true); }
void BM_LargeFromEmpty_HardOnly(benchmark::State& state) { run(state, Large, true, false); }
void BM_LargeFromEmpty_CompactDays(benchmark::State& state) { run(state, Large, true, true, true); }
void BM_Scale(benchmark::State& state) {
    const int times = int(state.range(0));
    run(state, times == 4 ? Large4x : times == 2 ? Large2x : Large, true, true);
}
// The large school with two weeks: 音乐 and 美术 half a lesson in every
// class, 生物 and 地理 1.5 in two grades (sample::alternate()); against
// BM_LargeFromEmpty, the same school with whole lessons.
void BM_LargeTwoWeeksFromEmpty(benchmark::State& state) { run(state, LargeTwoWeeks, true, true); }

BENCHMARK(BM_LargeFromEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_LargeHalfPlaced)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_LargeFromEmpty_SchoolRules)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_LargeTwoWeeksFromEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_LargeFromEmpty_HardOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SmallFromEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_SmallHalfPlaced)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_LargeFromEmpty_CompactDays)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK(BM_Scale)->ArgName("times")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(tight)->Name("BM_Tight")->ArgNames({"n", "doubles_pct"})
    ->ArgsProduct({{4, 5, 6, 7, 8}, {0, 25, 50}})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::close();
    return 0;
}
