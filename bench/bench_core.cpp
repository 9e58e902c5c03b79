// Start-up work and pinyin initials.
#include "appcontext.h"
#include "db.h"
#include "login.h"
#include "pinyin.h"
#include "sampleschool.h"
#include "schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A program folder with the large sample school, made once.
const QString& largeSchool() {
    static const QString path = [] {
        const QString p = sample::openTemporary(sample::large());
        db::close();
        return p;
    }();
    return path;
}

// Opening the database as start-up does: open, check every table and column,
// read the periods per day and the school's name.
void BM_OpenAndReadStartupValues(benchmark::State& state) {
    const QString path = largeSchool();
    for (auto _ : state) {
        QString why;
        if (!db::open(path, &why)) state.SkipWithError("open failed");
        if (!schema::verify(db::connection()).isEmpty()) state.SkipWithError("schema");
        benchmark::DoNotOptimize(db::value(QStringLiteral("select jnall from tb_set_sys_jieshu")));
        benchmark::DoNotOptimize(login::readUnitName());
        db::close();
    }
}
BENCHMARK(BM_OpenAndReadStartupValues)->Unit(benchmark::kMillisecond);

void BM_PinyinInitials10000Names(benchmark::State& state) {
    const QString path = largeSchool();
    QString why;
    db::open(path, &why);
    QStringList names;
    QSqlQuery q = db::exec(QStringLiteral("select xm from tbjsmd"));
    while (q.next()) names << q.value(0).toString();
    db::close();
    QStringList many;
    while (many.size() < 10000) many << names[many.size() % names.size()] + QString::number(many.size() % 7);
    get_pinyin_initials(many.front());  // the code table is built once per run
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& n : many) total += get_pinyin_initials(n).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PinyinInitials10000Names)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
