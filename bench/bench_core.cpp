// Start-up work, the whole start of the program up to its login window, and
// pinyin initials.
#include "appcontext.h"
#include "db.h"
#include "login.h"
#include "pinyin.h"
#include "sampleschool.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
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

// A program folder holding a copy of the program (whose folder is its
// program folder), for runs of the whole program.
const QString& programCopy() {
    static QTemporaryDir dir;
    static const QString exe = [] {
        const QString target = dir.filePath(QStringLiteral("paike"));
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/paike"), target);
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        return target;
    }();
    return exe;
}

// Milliseconds from starting the program to its login window's first paint
// (the program prints a line then, see app/main.cpp), or -1.
double startToLoginWindow() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAIKE_QUIT_ON_LOGIN_SHOWN"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(programCopy(), {});
    QByteArray out;
    while (!out.contains("login window shown") && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    return out.contains("login window shown") ? ms : -1;
}

// The large sample school's database in place; every run starts on it.
void BM_StartToLoginWindow_ExistingDatabase(benchmark::State& state) {
    const QString db = QFileInfo(programCopy()).dir().filePath(QStringLiteral("data/pkmaindata.db"));
    QFile::remove(db);
    QFile::copy(largeSchool(), db);
    for (auto _ : state) {
        const double ms = startToLoginWindow();
        if (ms < 0) state.SkipWithError("the login window did not show");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartToLoginWindow_ExistingDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A first start: the database is created each time.
void BM_StartToLoginWindow_NewDatabase(benchmark::State& state) {
    const QString db = QFileInfo(programCopy()).dir().filePath(QStringLiteral("data/pkmaindata.db"));
    for (auto _ : state) {
        QFile::remove(db);
        const double ms = startToLoginWindow();
        if (ms < 0) state.SkipWithError("the login window did not show");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartToLoginWindow_NewDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// `paike check` on the large school as IT staff run it from cron: the whole
// process, from its start to its end (the school is complete: nothing found).
void BM_CommandLineCheck(benchmark::State& state) {
    const QString data = QFileInfo(largeSchool()).absolutePath();
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/paike"),
                {QStringLiteral("--data"), data, QStringLiteral("check")});
        p.waitForFinished(30000);
        const double ms = t.nsecsElapsed() / 1e6;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) state.SkipWithError("paike check failed");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_CommandLineCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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

// One small statement as the screens send them, on the small sample school:
// with a value bound (Arg 1) and without (Arg 0). On a server its wall time
// is the driver's round trips.
void BM_OneStatement(benchmark::State& state) {
    static const bool opened = (sample::openTemporary(sample::small()), true);
    (void)opened;
    const bool bound = state.range(0);
    for (auto _ : state) {
        if (bound) benchmark::DoNotOptimize(db::count(QStringLiteral("select count(*) from tbkebiao where nj=?"), {1}));
        else benchmark::DoNotOptimize(db::count(QStringLiteral("select count(*) from tbkebiao where nj=1")));
    }
}
BENCHMARK(BM_OneStatement)->ArgName("bound")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
