// Spreadsheet exports end to end, to the written file: the roster of the
// large sample school (400 teachers) from its screen's button, and a class by
// subject matrix of 150 classes and 15 subjects; reading such a matrix back.
#include "appcontext.h"
#include "frmpkset_jsmd.h"
#include "prompt.h"
#include "sampleschool.h"
#include "toexcel.h"
#include "xlsx.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Notes the files the desktop is asked to open, so they can be removed.
class Recorder : public ui::Launcher, public ui::Prompter {
public:
    QStringList opened;
    int messages = 0;
    bool openFile(const QString& path) override {
        opened << path;
        return true;
    }
    ui::Answer show(const ui::Message&) override {
        ++messages;
        return ui::Answer::Ok;
    }
    void removeFiles() {
        for (const QString& f : opened) QFile::remove(f);
        opened.clear();
    }
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

// The large sample school in a program folder with the shipped templates,
// writing its exports into a folder of its own.
void openLargeSchool() {
    static const bool done = [] {
        sample::openTemporary(sample::large());
        sample::shipFiles();
        ui::setLauncher(&recorder());
        ui::setPrompter(&recorder());
        return true;
    }();
    (void)done;
}

// The roster screen's 导出Excel: template read, 401 rows written, the file
// written and handed to the desktop.
void BM_RosterExport(benchmark::State& state) {
    openLargeSchool();
    FrmPkSet_jsmd w;
    w.show();
    auto* button = w.findChild<QToolButton*>(QStringLiteral("Toolbar1_2"));
    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
        state.PauseTiming();
        if (recorder().opened.size() != 1 || recorder().messages) state.SkipWithError("no file written");
        recorder().removeFiles();
        state.ResumeTiming();
    }
    state.counters["rows"] = w.findChild<QTreeWidget*>(QStringLiteral("lvw_alljs"))->topLevelItemCount();
}
BENCHMARK(BM_RosterExport)->Unit(benchmark::kMillisecond);

// 150 classes by 15 subjects into a matrix template: numbers (quotas) or
// teacher names.
void BM_MatrixExport(benchmark::State& state) {
    openLargeSchool();
    const bool names = state.range(0);
    for (auto _ : state) {
        toExcel::Export x;
        if (!x.xlt_open(names ? toExcel::kClassTeachers : toExcel::kClassQuotas)) state.SkipWithError("template");
        x.cell(1, 1, QStringLiteral("年级"));
        x.cell(1, 2, QStringLiteral("班级"));
        for (int s = 0; s < 15; ++s) x.cell(1, 3 + s, QStringLiteral("学科%1").arg(s + 1));
        for (int c = 0; c < 150; ++c) {
            x.cell(2 + c, 1, QStringLiteral("高%1").arg(c / 25 + 1));
            x.cell(2 + c, 2, c % 25 + 1);
            for (int s = 0; s < 15; ++s) {
                if (names) x.cell(2 + c, 3 + s, QStringLiteral("教师%1").arg((c * 15 + s) % 400));
                else x.cell(2 + c, 3 + s, (c + s) % 7);
            }
        }
        x.xlt_show();
        state.PauseTiming();
        if (recorder().opened.size() != 1) state.SkipWithError("no file written");
        recorder().removeFiles();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MatrixExport)->ArgName("names")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading such a matrix back (what the imports start with).
void BM_ReadMatrix(benchmark::State& state) {
    QTemporaryDir dir;
    xlsx::Workbook wb = xlsx::Workbook::create();
    for (int c = 0; c < 150; ++c)
        for (int s = 0; s < 17; ++s) wb.set(1 + c, 1 + s, QStringLiteral("教师%1").arg((c * 17 + s) % 400));
    const QString path = dir.filePath("matrix.xlsx");
    wb.save(path);
    for (auto _ : state) {
        const auto book = xlsx::read(path);
        if (!book || book->sheets[0].rows() != 150) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadMatrix)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
