// The scheduling workbench on the large sample school, driven offscreen as a
// user drives it: choosing a class, and placing and removing one lesson; the
// teacher adjustment's hand-over and the grade migration; rearranging (调课)
// and the clash list (冲突检查). With PAIKE_BENCH_TWO_WEEKS=1 the school is
// one of two weeks (sample::alternate(): 音乐 单周 and 美术 双周 in every
// class, 1.5-lesson subjects in two grades).
#include "adjust.h"
#include "appcontext.h"
#include "breaches.h"
#include "db.h"
#include "frmpaike.h"
#include "frmpkclash.h"
#include "migration.h"
#include "prompt.h"
#include "rearrange.h"
#include "sampleschool.h"
#include "schema.h"
#include "slotcode.h"
#include "slotgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Answers every question with Yes (and every message with OK).
class YesPrompter : public ui::Prompter {
public:
    int questions = 0;
    ui::Answer show(const ui::Message& m) override {
        if (m.buttons == ui::Buttons::Ok) return ui::Answer::Ok;
        ++questions;
        return ui::Answer::Yes;
    }
};

YesPrompter& prompter() {
    static YesPrompter p;
    return p;
}

// The large sample school in a program folder of its own, opened once.
void openLargeSchool() {
    static const bool done = [] {
        sample::openTemporary(sample::large());
        if (qEnvironmentVariableIntValue("PAIKE_BENCH_TWO_WEEKS")) sample::alternate();
        ui::setPrompter(&prompter());
        return true;
    }();
    (void)done;
}

std::unique_ptr<FrmPaike> openWorkbench() {
    openLargeSchool();
    std::unique_ptr<FrmPaike> w(FrmPaike::create());
    if (!w) qFatal("the workbench did not open");
    w->show();
    return w;
}

// Counts the statements sent to the database while it lives (on a server
// each is a round trip): the counter "statements" per iteration.
class Statements {
public:
    explicit Statements(benchmark::State& state) : state_(state) {
        db::setStatementHook([this](const QString&) { ++n_; });
    }
    ~Statements() {
        db::setStatementHook(nullptr);
        state_.counters["statements"] = benchmark::Counter(double(n_), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    qint64 n_ = 0;
};

void chooseClass(FrmPaike& w, int bj) {
    w.findChild<QComboBox*>(QStringLiteral("com_find_bj"))->setEditText(QString::number(bj));
}

// Repaints what changed, as the event loop would before the next input;
// Arg(0) leaves it out, so that only the program's own work is timed.
void settle(const benchmark::State& state) {
    if (state.range(0)) QApplication::processEvents();
}

// Choosing a class: class teacher list, teacher's class list, both grids and
// the counters. Walks through the classes of the first grade.
void BM_ChooseClass(benchmark::State& state) {
    auto w = openWorkbench();
    const int classes = w->findChild<QComboBox*>(QStringLiteral("com_find_bj"))->count();
    int bj = 0;
    const Statements counted(state);
    for (auto _ : state) {
        chooseClass(*w, bj % classes + 1);
        settle(state);
        ++bj;
    }
    state.counters["classes"] = classes;
    state.counters["lessons"] = db::count(QStringLiteral("select count(*) from tbkebiao"));
    state.counters["teachers"] = db::count(QStringLiteral("select count(*) from tbjsmd"));
}
BENCHMARK(BM_ChooseClass)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A slot of the chosen class where the chosen teacher has no lesson, if
// possible one the class already uses (so the placement asks its question).
int freeSlotOfTeacher(FrmPaike& w) {
    int fallback = 0;
    for (int jc : slot::all()) {
        if (slot::period(jc) > app::g().jnall()) continue;
        if (w.board().cmdgrkb->caption(jc).contains(u'.')) continue;
        if (!w.board().cmdbjkb->caption(jc).isEmpty()) return jc;
        if (!fallback) fallback = jc;
    }
    return fallback;
}

// Placing one lesson by a left click on the class grid (checks, question,
// write, redraw, lists and counters) and removing it again by a right click
// on the teacher grid. PlaceLesson times the placement alone.
void placeAndRemove(benchmark::State& state, bool timeRemoval) {
    auto w = openWorkbench();
    chooseClass(*w, 7);
    const int jc = freeSlotOfTeacher(*w);
    if (!jc || !w->selection().complete()) {
        state.SkipWithError("no free slot for the teacher");
        return;
    }
    const int before = db::count(QStringLiteral("select count(*) from tbkebiao"));
    const Statements counted(state);
    for (auto _ : state) {
        QTest::mouseClick(w->board().cmdbjkb->widget(jc), Qt::LeftButton);
        settle(state);
        if (!timeRemoval) state.PauseTiming();
        QTest::mouseClick(w->board().cmdgrkb->widget(jc), Qt::RightButton);
        settle(state);
        if (!timeRemoval) state.ResumeTiming();
    }
    if (db::count(QStringLiteral("select count(*) from tbkebiao")) != before)
        state.SkipWithError("the timetable changed");
    state.counters["questions"] = benchmark::Counter(prompter().questions, benchmark::Counter::kAvgIterations);
    prompter().questions = 0;
}

void BM_PlaceLesson(benchmark::State& state) { placeAndRemove(state, false); }
void BM_PlaceAndRemoveLesson(benchmark::State& state) { placeAndRemove(state, true); }
BENCHMARK(BM_PlaceLesson)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceAndRemoveLesson)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Teacher adjustment: in one of the classes of the teacher with the most
// lessons (20 or more), that teacher is replaced by a colleague of the same
// subject who is free at those slots, the lessons handed over; then back
// again. Overlap check and replacement, as the screen runs them.
void BM_ReplaceTeacherHandOver(benchmark::State& state) {
    openLargeSchool();
    QSqlQuery q = db::exec(QStringLiteral(
        "select b.nj, b.bj, b.xk, b.xm, (select count(*) from tbkebiao k where k.xm=b.xm) as n from tbbjjs b "
        "where b.xm<>'' order by n desc, b.ID limit 1"));
    if (!q.next()) return state.SkipWithError("no lessons");
    const int nj = q.value(0).toInt(), bj = q.value(1).toInt();
    const QString xk = q.value(2).toString(), from = q.value(3).toString();
    const int lessons = q.value(4).toInt();
    if (lessons < 20) return state.SkipWithError("no teacher with 20 lessons");
    // A colleague without lessons at any of those slots.
    QString to;
    QSqlQuery c = db::exec(QStringLiteral("select xm from tbjsmd where xk=? and xm<>? order by ID"), {xk, from});
    while (c.next() && to.isEmpty())
        if (scheduling::adjust::overlap(nj, bj, from, c.value(0).toString()).clashes == 0) to = c.value(0).toString();
    if (to.isEmpty()) return state.SkipWithError("no free colleague");
    QString a = from, b = to;
    for (auto _ : state) {
        const scheduling::adjust::Overlap o = scheduling::adjust::overlap(nj, bj, a, b);
        if (o.clashes != 0) state.SkipWithError("clash");
        scheduling::adjust::replace(nj, bj, xk, a, b, scheduling::adjust::Lessons::HandOver, o);
        std::swap(a, b);
    }
    if (a != from)
        scheduling::adjust::replace(nj, bj, xk, a, from, scheduling::adjust::Lessons::HandOver,
                                    scheduling::adjust::overlap(nj, bj, a, from));
    state.counters["lessons"] = lessons;
}
BENCHMARK(BM_ReplaceTeacherHandOver)->Unit(benchmark::kMillisecond);

// Grade timetable migration of a 25-class grade into the next one; each run
// is undone afterwards (outside the time) by rolling back an outer
// transaction.
void BM_MigrateGrade(benchmark::State& state) {
    openLargeSchool();
    const int lessons = db::count(QStringLiteral("select count(*) from tbkebiao where nj=1"));
    for (auto _ : state) {
        state.PauseTiming();
        auto outer = std::make_unique<db::Transaction>();
        state.ResumeTiming();
        const auto f = scheduling::migration::facts(1, 2);
        scheduling::migration::migrate(1, 2, QStringLiteral("高二"), f.sourceClasses);
        state.PauseTiming();
        outer.reset();  // rolls the move back
        state.ResumeTiming();
    }
    state.counters["lessons"] = lessons;
}
BENCHMARK(BM_MigrateGrade)->Unit(benchmark::kMillisecond);

// ---- rearranging by hand (调课) ----------------------------------------------

// The workbench in 调课 mode on a class of the first grade.
std::unique_ptr<FrmPaike> rearranging(int bj) {
    auto w = openWorkbench();
    chooseClass(*w, bj);
    w->findChild<QToolButton*>(QStringLiteral("cmd_tiaoke"))->click();
    return w;
}

// The slots of the chosen class holding a lesson of the chosen teacher.
QList<int> teacherSlots(FrmPaike& w) {
    QList<int> out;
    for (int jc : slot::all())
        if (slot::period(jc) <= app::g().jnall() && w.board().cmdgrkb->caption(jc).split(u'\n').contains(
                                                        w.selection().nj + u'.' + w.selection().bj))
            out << jc;
    return out;
}

// Picking a lesson up: the judgement of all 45 slots of its class, the tint
// and the tooltips. Each of the teacher's lessons in the class in turn, put
// down again outside the time.
void BM_PickUp(benchmark::State& state) {
    auto w = rearranging(7);
    const QList<int> at = teacherSlots(*w);
    if (at.isEmpty()) return state.SkipWithError("no lesson of the teacher");
    int k = 0;
    for (auto _ : state) {
        QTest::mouseClick(w->board().cmdbjkb->widget(at[k++ % at.size()]), Qt::LeftButton);
        settle(state);
        state.PauseTiming();
        if (!w->picked()) state.SkipWithError("nothing picked up");
        QTest::keyClick(w->board().cmdbjkb, Qt::Key_Escape);
        state.ResumeTiming();
    }
    state.counters["lessons"] = at.size();
}
BENCHMARK(BM_PickUp)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A move: a lesson dropped on a slot where it can go (green or blue), with
// the redraw of both grids, the lists, the counters and the breaches; undone
// outside the time.
void BM_MoveLesson(benchmark::State& state) {
    auto w = rearranging(7);
    const QList<int> at = teacherSlots(*w);
    int from = 0, to = 0;
    for (int a : at) {
        scheduling::rearrange::Judge judge(*scheduling::rearrange::pick(1, 7, a, w->selection().xm));
        for (int jc : slot::all()) {
            const auto c = judge.at(jc).colour;
            if (c == scheduling::rearrange::Colour::Move || c == scheduling::rearrange::Colour::Swap) {
                from = a;
                to = jc;
                break;
            }
        }
        if (to) break;
    }
    if (!to) return state.SkipWithError("no slot to move to");
    const QStringList before = [] {
        QStringList rows;
        QSqlQuery q = db::exec(QStringLiteral("select ID, jc from tbkebiao order by ID"));
        while (q.next()) rows << q.value(0).toString() + u'/' + q.value(1).toString();
        return rows;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(w->board().cmdbjkb->widget(from), Qt::LeftButton);
        state.ResumeTiming();
        QTest::mouseClick(w->board().cmdbjkb->widget(to), Qt::LeftButton);
        settle(state);
        state.PauseTiming();
        w->findChild<QToolButton*>(QStringLiteral("cmd_undo"))->click();
        state.ResumeTiming();
    }
    QSqlQuery q = db::exec(QStringLiteral("select ID, jc from tbkebiao order by ID"));
    QStringList after;
    while (q.next()) after << q.value(0).toString() + u'/' + q.value(1).toString();
    if (after != before) state.SkipWithError("the timetable changed");
}
BENCHMARK(BM_MoveLesson)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The search for a chain: a lesson wanted in a slot where its teacher
// teaches another class (every such case of a class in turn), the whole
// timetable read as the drop reads it.
void BM_ChainSearch(benchmark::State& state) {
    openLargeSchool();
    struct Case {
        scheduling::rearrange::Picked p;
        int to;
    };
    std::vector<Case> cases;
    for (int bj = 1; bj <= 5 && cases.size() < 20; ++bj)
        for (int jc : slot::all()) {
            if (slot::period(jc) > app::g().jnall()) continue;
            auto p = scheduling::rearrange::pick(1, bj, jc);
            if (!p) continue;
            scheduling::rearrange::Judge judge(*p);
            for (int to : slot::all())
                if (judge.at(to).chainable) {
                    cases.push_back({*p, to});
                    break;
                }
            if (cases.size() >= 20) break;
        }
    if (cases.empty()) return state.SkipWithError("no lesson to chain");
    size_t k = 0;
    int found = 0, moves = 0;
    for (auto _ : state) {
        const Case& c = cases[k++ % cases.size()];
        const auto chain = scheduling::rearrange::chain(c.p, c.to);
        found += !chain.isEmpty();
        moves += int(chain.size());
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.counters["moves"] = found ? double(moves) / found : 0;
}
BENCHMARK(BM_ChainSearch)->Unit(benchmark::kMillisecond);

// Every breach of the whole school, as the clash list reads them.
void BM_AuditWholeSchool(benchmark::State& state) {
    openLargeSchool();
    int n = 0;
    for (auto _ : state) n = int(scheduling::breach::audit().size());
    state.counters["breaches"] = n;
    state.counters["lessons"] = db::count(QStringLiteral("select count(*) from tbkebiao"));
}
BENCHMARK(BM_AuditWholeSchool)->Unit(benchmark::kMillisecond);

// 冲突检查 on the whole school: a click on 刷新 reads every breach, makes the
// rows, counts them by kind and fills the list. The sample school keeps every
// rule; planted:1 blocks 语文 in every slot for the run (rolled back after),
// so that each 语文 lesson is a row.
void BM_ClashList(benchmark::State& state) {
    openLargeSchool();
    db::Transaction planting;
    if (state.range(1))
        for (int jc : slot::all()) db::insert(QStringLiteral("tb_set_xk_hd"), {{"xk", QStringLiteral("语文")}, {"jc", jc}});
    FrmPkClash w;
    w.show();
    QApplication::processEvents();
    auto* refresh = w.findChild<QPushButton*>(QStringLiteral("cmd_refresh"));
    for (auto _ : state) {
        QTest::mouseClick(refresh, Qt::LeftButton);
        settle(state);
    }
    state.counters["rows"] = double(w.shown().size());
}
BENCHMARK(BM_ClashList)
    ->ArgNames({"repaint", "planted"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::close();
    return 0;
}
