// Publishing the large sample school (6 grades of 25 classes, ~400
// teachers, 8 periods): every class's timetable as PDF (150 pages), the web
// folder written whole, one teacher's calendar.
#include "appcontext.h"
#include "calendars.h"
#include "printouts.h"
#include "sampleschool.h"
#include "webpublish.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void openLargeSchool() {
    static const bool done = [] {
        sample::openTemporary(sample::large());
        return true;
    }();
    (void)done;
}

void BM_EveryClassPdf(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) {
        const pdf::Document doc = printouts::classes({}, {true, true, QStringLiteral("单周")}, app::g().jnall());
        QString why;
        const QByteArray bytes = pdf::toBytes(doc, &why);
        if (doc.sheets.size() != 150 || bytes.isEmpty()) state.SkipWithError("not 150 pages");
    }
}
BENCHMARK(BM_EveryClassPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SchoolA3Pdf(benchmark::State& state) {
    openLargeSchool();
    for (auto _ : state) benchmark::DoNotOptimize(pdf::toBytes(printouts::school({}, true, app::g().jnall())));
}
BENCHMARK(BM_SchoolA3Pdf)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_WebFolder(benchmark::State& state) {
    openLargeSchool();
    QTemporaryDir dir;
    for (auto _ : state) {
        QString why;
        if (webpublish::publish(dir.path(), app::g().jnall(), &why).isEmpty()) state.SkipWithError(qPrintable(why));
    }
}
BENCHMARK(BM_WebFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TeacherIcs(benchmark::State& state) {
    openLargeSchool();
    const QString xm = printouts::teacherRows(std::nullopt).value(0).xm;
    const termdays::Term t{QDate(2026, 9, 1), QDate(2027, 1, 20), {QDate(2026, 10, 1), QDate(2026, 10, 2)}};
    for (auto _ : state) benchmark::DoNotOptimize(ics::write(calendars::teacher(xm, t, app::g().jnall())));
}
BENCHMARK(BM_TeacherIcs)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts for the pages
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
