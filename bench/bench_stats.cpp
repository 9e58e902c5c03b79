// Lesson counts on the large sample school, end to end from the screen's
// button to the written workbook: one 25-class grade, and all six grades one
// after the other. Every run after the first replaces the stored result
// (both questions answered Yes).
#include "appcontext.h"
#include "frmpksetks_count.h"
#include "prompt.h"
#include "sampleschool.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

class Answers : public ui::Launcher, public ui::Prompter {
public:
    QStringList opened;
    QStringList messages;
    bool openFile(const QString& path) override {
        opened << path;
        return true;
    }
    ui::Answer show(const ui::Message& m) override {
        messages << m.text;
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
};

Answers& answers() {
    static Answers a;
    return a;
}

void openLargeSchool() {
    static const bool done = [] {
        sample::openTemporary(sample::large());
        sample::shipFiles();
        ui::setLauncher(&answers());
        ui::setPrompter(&answers());
        return true;
    }();
    (void)done;
}

void count(FrmPkSetks_count& w, int grade) {
    w.findChild<QComboBox*>(QStringLiteral("com_find_nj"))->setCurrentIndex(grade);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmd_countks")), Qt::LeftButton);
}

void BM_CountOneGrade(benchmark::State& state) {
    openLargeSchool();
    FrmPkSetks_count w;
    w.findChild<QLineEdit*>(QStringLiteral("zc1"))->setText(QStringLiteral("1"));
    w.findChild<QLineEdit*>(QStringLiteral("zc2"))->setText(QStringLiteral("4"));
    for (auto _ : state) {
        count(w, 2);
        state.PauseTiming();
        if (answers().opened.size() != 1) state.SkipWithError("no workbook written");
        for (const QString& f : answers().opened) QFile::remove(f);
        answers().opened.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CountOneGrade)->Unit(benchmark::kMillisecond);

void BM_CountSixGrades(benchmark::State& state) {
    openLargeSchool();
    FrmPkSetks_count w;
    w.findChild<QLineEdit*>(QStringLiteral("zc1"))->setText(QStringLiteral("1"));
    w.findChild<QLineEdit*>(QStringLiteral("zc2"))->setText(QStringLiteral("4"));
    for (auto _ : state) {
        for (int g = 1; g <= 6; ++g) count(w, g);
        state.PauseTiming();
        if (answers().opened.size() != 6) state.SkipWithError("workbooks missing");
        for (const QString& f : answers().opened) QFile::remove(f);
        answers().opened.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CountSixGrades)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
