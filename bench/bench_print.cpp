// Timetable printing on the large sample school: a whole grade of 25
// classes, and 210 teachers, each to the written document file.
#include "appcontext.h"
#include "classprint.h"
#include "sampleschool.h"
#include "teacherprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The large school with the shipped templates beside it; finished documents
// go to a temporary folder (nothing opens them: there is no desktop here).
void openLargeSchool() {
    static QTemporaryDir out;
    static const bool done = [] {
        sample::openTemporary(sample::large());
        const QString from = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xlt/课表模板"));
        const QString to = QDir(app::programDir()).filePath(QStringLiteral("xlt/课表模板"));
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString target = QDir(to).filePath(QDir(from).relativeFilePath(f));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(f, target);
        }
        QSettings(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("output/folder"), out.path());
        return true;
    }();
    (void)done;
}

void BM_GradeToFile(benchmark::State& state) {
    openLargeSchool();
    const classprint::Options o{true, true, QStringLiteral("单周")};
    for (auto _ : state) {
        QStringList shown;
        QString why;
        classprint::printGrade(1, QStringLiteral("高一"), 25, o, app::g().jnall(), {}, &why, &shown);
        if (shown.size() != 1) state.SkipWithError(qPrintable(why));
    }
}
BENCHMARK(BM_GradeToFile)->Unit(benchmark::kMillisecond);

void BM_TeachersToFile(benchmark::State& state) {
    openLargeSchool();
    const QList<teacherprint::Entry> entries = teacherprint::searchSchool({}).mid(0, 210);
    if (entries.size() != 210) state.SkipWithError("fewer than 210 teacher entries");
    for (auto _ : state) {
        QString why;
        if (teacherprint::print(entries, QStringLiteral("单周"), app::g().jnall(), {}, &why).isEmpty())
            state.SkipWithError(qPrintable(why));
    }
}
BENCHMARK(BM_TeachersToFile)->Unit(benchmark::kMillisecond);

// Where the time of a teacher run goes: reading the 35-page template, and
// writing the document out as zip bytes.
void BM_TeacherTemplateRead(benchmark::State& state) {
    openLargeSchool();
    const QString path = teacherprint::templatePath(210, app::g().jnall());
    for (auto _ : state) benchmark::DoNotOptimize(docx::Document::fromTemplate(path));
}
BENCHMARK(BM_TeacherTemplateRead)->Unit(benchmark::kMillisecond);

void BM_TeacherDocumentBytes(benchmark::State& state) {
    openLargeSchool();
    const auto doc = docx::Document::fromTemplate(teacherprint::templatePath(210, app::g().jnall()));
    for (auto _ : state) benchmark::DoNotOptimize(doc->package().toBytes());
}
BENCHMARK(BM_TeacherDocumentBytes)->Unit(benchmark::kMillisecond);

void BM_TeacherSlotTexts(benchmark::State& state) {
    openLargeSchool();
    const QList<teacherprint::Entry> entries = teacherprint::searchSchool({}).mid(0, 210);
    for (auto _ : state)
        for (const auto& e : entries) benchmark::DoNotOptimize(teacherprint::slotTexts(e.xm, e.nj));
}
BENCHMARK(BM_TeacherSlotTexts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
