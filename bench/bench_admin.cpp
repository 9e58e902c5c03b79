// The database file operations on the large sample school: a backup while
// the program holds the database open, the check a restore makes of a
// backup, a whole restore, and a compaction.
#include "appcontext.h"
#include "dbfiles.h"
#include "scratch.h"
#include "sampleschool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

QString backupOfLargeSchool() {
    static const QString path = [] {
        sample::openTemporary(sample::large());
        const QString p = QDir(scratch::backupFolder()).filePath(QStringLiteral("large.bak"));
        QString why;
        if (!dbfiles::backup(p, &why)) qFatal("backup: %s", qPrintable(why));
        return p;
    }();
    return path;
}

void BM_Backup(benchmark::State& state) {
    backupOfLargeSchool();
    const QString target = QDir(scratch::backupFolder()).filePath(QStringLiteral("bench.bak"));
    for (auto _ : state) {
        QFile::remove(target);
        QString why;
        if (!dbfiles::backup(target, &why)) state.SkipWithError(qPrintable(why));
    }
    state.counters["bytes"] = double(QFileInfo(target).size());
}

void BM_CheckBackup(benchmark::State& state) {
    const QString backup = backupOfLargeSchool();
    for (auto _ : state)
        if (!dbfiles::checkDatabase(backup).isEmpty()) state.SkipWithError("check failed");
}

void BM_Restore(benchmark::State& state) {
    const QString backup = backupOfLargeSchool();
    for (auto _ : state) {
        QString why;
        if (dbfiles::restore(backup, &why) != dbfiles::Outcome::Done) state.SkipWithError(qPrintable(why));
    }
}

void BM_Compact(benchmark::State& state) {
    backupOfLargeSchool();
    for (auto _ : state) {
        qint64 before = 0, after = 0;
        QString why;
        if (!dbfiles::compact(&before, &after, &why)) state.SkipWithError(qPrintable(why));
    }
}

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBackup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
