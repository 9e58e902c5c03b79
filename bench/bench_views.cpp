// The views on the large sample school (150 classes, 15 subjects, 400
// teachers, full timetable): each matrix and summary built by the program
// alone, and the same through its screen with Qt's repaint; one class and one
// teacher looked up; every export to its written file.
#include "appcontext.h"
#include "exports.h"
#include "frmpkbjkebiaolist.h"
#include "frmpkkbview.h"
#include "frmpknjjs_view.h"
#include "frmpksetbjjslist.h"
#include "frmpksetbjxkkeshilist.h"
#include "frmpksetbjxkkeshiview.h"
#include "gradeteachers.h"
#include "matrix.h"
#include "prompt.h"
#include "sampleschool.h"
#include "summary.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Notes the files the desktop is asked to open; answers every question Yes.
class Recorder : public ui::Launcher, public ui::Prompter {
public:
    QStringList opened;
    int messages = 0;
    bool openFile(const QString& path) override {
        opened << path;
        return true;
    }
    ui::Answer show(const ui::Message& m) override {
        if (m.buttons == ui::Buttons::Ok) ++messages;
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
    bool wroteOne() {
        const bool one = opened.size() == 1 && QFile::exists(opened[0]) && messages == 0;
        for (const QString& f : opened) QFile::remove(f);
        opened.clear();
        return one;
    }
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

void openLargeSchool() {
    static const bool done = [] {
        sample::openTemporary(sample::large());
        sample::shipFiles();
        app::g().gQx = app::kRoleAdmin;
        ui::setLauncher(&recorder());
        ui::setPrompter(&recorder());
        return true;
    }();
    (void)done;
}

const views::Scope kWholeSchool;

// ---- the program's own work ----

void BM_TeacherMatrix(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) benchmark::DoNotOptimize(views::teacherMatrix(kWholeSchool));
    state.counters["cells"] = double(views::teacherMatrix(kWholeSchool).cells.size());
}
BENCHMARK(BM_TeacherMatrix)->Unit(benchmark::kMillisecond);

void BM_QuotaMatrix(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) benchmark::DoNotOptimize(views::quotaMatrix(kWholeSchool));
}
BENCHMARK(BM_QuotaMatrix)->Unit(benchmark::kMillisecond);

void BM_CheckMatrix(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) benchmark::DoNotOptimize(views::checkMatrix(kWholeSchool));
}
BENCHMARK(BM_CheckMatrix)->Unit(benchmark::kMillisecond);

void BM_ClassSummary(benchmark::State& state) {
    openLargeSchool();
    const int periods = app::g().jnall();
    for (auto _ : state) benchmark::DoNotOptimize(views::summary(kWholeSchool, periods));
    state.counters["periods"] = periods;
}
BENCHMARK(BM_ClassSummary)->Unit(benchmark::kMillisecond);

void BM_GradeTeachers(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) benchmark::DoNotOptimize(views::gradeTeachers(std::nullopt));
}
BENCHMARK(BM_GradeTeachers)->Unit(benchmark::kMillisecond);

// ---- through the screens, with the repaint ----

// The whole school listed again (the search button) and the list painted.
template <class W>
void rebuild(benchmark::State& state, W* w, const char* list) {
    w->resize(1366, 728);
    w->show();
    QApplication::processEvents();
    auto* search = w->template findChild<QToolButton*>(QStringLiteral("Image_search"));
    auto* l = w->template findChild<QTreeWidget*>(QString::fromLatin1(list));
    for (auto _ : state) {
        QTest::mouseClick(search, Qt::LeftButton);
        l->viewport()->repaint();
    }
    state.counters["rows"] = l->topLevelItemCount();
    state.counters["columns"] = l->columnCount();
}

void BM_TeacherListsScreen(benchmark::State& state) {
    openLargeSchool();
    FrmPkSetbjjslist w;
    rebuild(state, &w, "lvw_xxjs");
}
BENCHMARK(BM_TeacherListsScreen)->Unit(benchmark::kMillisecond);

void BM_QuotasScreen(benchmark::State& state) {
    openLargeSchool();
    FrmPkSetbjxkkeshilist w;
    rebuild(state, &w, "lvw_xxbjxkks");
}
BENCHMARK(BM_QuotasScreen)->Unit(benchmark::kMillisecond);

void BM_CheckScreen(benchmark::State& state) {
    openLargeSchool();
    FrmPkSetbjxkkeshiView w;
    rebuild(state, &w, "lvw_xxbjxkks");
}
BENCHMARK(BM_CheckScreen)->Unit(benchmark::kMillisecond);

void BM_SummaryScreen(benchmark::State& state) {
    openLargeSchool();
    std::unique_ptr<FrmPkbjkebiaolist> w(FrmPkbjkebiaolist::create());
    rebuild(state, w.get(), "lvw_xxjs");
}
BENCHMARK(BM_SummaryScreen)->Unit(benchmark::kMillisecond);

void BM_GradeTeachersScreen(benchmark::State& state) {
    openLargeSchool();
    FrmPknjjs_view w;
    rebuild(state, &w, "lvw_xxbjxkks");
}
BENCHMARK(BM_GradeTeachersScreen)->Unit(benchmark::kMillisecond);

// One class typed into the query's class box (its teacher list, both grids
// and the teacher's classes), and one teacher picked from the school list;
// alone, and with Qt's repaint of what changed that follows.
void BM_LookupClass(benchmark::State& state) {
    openLargeSchool();
    std::unique_ptr<FrmPkkbview> w(FrmPkkbview::create());
    w->show();
    QApplication::processEvents();
    auto* bj = w->findChild<QComboBox*>(QStringLiteral("com_find_bj"));
    int n = 0;
    for (auto _ : state) {
        bj->setEditText(QString::number(n++ % 25 + 1));
        if (state.range(0)) QApplication::processEvents();
    }
}
BENCHMARK(BM_LookupClass)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LookupTeacher(benchmark::State& state) {
    openLargeSchool();
    std::unique_ptr<FrmPkkbview> w(FrmPkkbview::create());
    w->show();
    QApplication::processEvents();
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("lvw_alljs"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTreeWidgetItem* item = list->topLevelItem(n++ % 12);
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        state.ResumeTiming();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (state.range(0)) QApplication::processEvents();
    }
}
BENCHMARK(BM_LookupTeacher)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- exports to the written file ----

void BM_Export(benchmark::State& state) {
    openLargeSchool();
    const int which = int(state.range(0));
    const int periods = app::g().jnall();
    for (auto _ : state) {
        switch (which) {
        case 0: views::exports::classTeachers(kWholeSchool); break;
        case 1: views::exports::quotas(kWholeSchool); break;
        case 2: views::exports::summary(kWholeSchool, periods, true); break;
        case 3: views::exports::checks(kWholeSchool); break;
        case 4: views::exports::gradeTeachers(std::nullopt); break;
        }
        state.PauseTiming();
        if (!recorder().wroteOne()) state.SkipWithError("no file written");
        state.ResumeTiming();
    }
    static const char* const names[] = {"class teachers", "quotas", "summary with names", "placed/required",
                                        "grade teachers"};
    state.SetLabel(names[which]);
}
BENCHMARK(BM_Export)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
