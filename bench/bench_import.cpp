// The class teacher import end to end, for the large sample school: a
// workbook of 150 classes x 15 subjects, as .xlsx (our writer) and as .xls
// (saved by LibreOffice from it, when LibreOffice is installed), read,
// checked, replacing every class's teachers after the question, with the
// 400 teachers added to the roster again each time.
#include "db.h"
#include "imports.h"
#include "prompt.h"
#include "sampleschool.h"
#include "xlsx.h"
#include "xlsxdesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Answers Yes to the question and counts the messages.
class Clerk : public ui::Prompter {
public:
    int messages = 0;
    ui::Answer show(const ui::Message& m) override {
        ++messages;
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
};

struct Files {
    QTemporaryDir dir;
    QString xlsx, xls;
};

// The large school without lessons, and its class teachers as workbooks.
Files& files() {
    static Files f = [] {
        Files out;
        sample::openTemporary(sample::large());
        db::exec(QStringLiteral("delete from tbkebiao"));
        xlsx::Design d;
        QStringList subjects;
        QSqlQuery s = db::exec(QStringLiteral("select xk from tbxueke order by px"));
        while (s.next()) subjects << s.value(0).toString();
        auto& cells = d.sheets[0].cells;
        cells << xlsx::SheetDesign::Cell{1, 1, xlsx::Value("年级")} << xlsx::SheetDesign::Cell{1, 2, xlsx::Value("班级")};
        for (int i = 0; i < subjects.size(); ++i) cells << xlsx::SheetDesign::Cell{1, 3 + i, xlsx::Value(subjects[i])};
        QSqlQuery c = db::exec(QStringLiteral("select distinct njmc, bj, nj from tbbjjs order by nj, bj"));
        int row = 1;
        while (c.next()) {
            ++row;
            cells << xlsx::SheetDesign::Cell{row, 1, xlsx::Value(c.value(0).toString())}
                  << xlsx::SheetDesign::Cell{row, 2, xlsx::Value(c.value(1).toInt())};
            for (int i = 0; i < subjects.size(); ++i) {
                const QString xm = db::value(QStringLiteral("select xm from tbbjjs where nj=? and bj=? and xk=?"),
                                             {c.value(2), c.value(1), subjects[i]})
                                       .toString();
                if (!xm.isEmpty()) cells << xlsx::SheetDesign::Cell{row, 3 + i, xlsx::Value(xm)};
            }
        }
        out.xlsx = out.dir.filePath(QStringLiteral("Sheet1.xlsx"));
        xlsx::build(d).write(out.xlsx);
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (!soffice.isEmpty()) {
            QProcess p;
            p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + out.dir.filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                              QStringLiteral("--outdir"), out.dir.path(), out.xlsx});
            p.waitForFinished(120000);
            if (QFileInfo::exists(out.dir.filePath(QStringLiteral("Sheet1.xls"))))
                out.xls = out.dir.filePath(QStringLiteral("Sheet1.xls"));
        }
        return out;
    }();
    return f;
}

void importClassTeachers(benchmark::State& state, bool xls) {
    const QString path = xls ? files().xls : files().xlsx;
    if (path.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed: no .xls to read");
        return;
    }
    Clerk clerk;
    ui::setPrompter(&clerk);
    for (auto _ : state) {
        state.PauseTiming();
        db::exec(QStringLiteral("delete from tbjsmd"));
        state.ResumeTiming();
        const imports::Outcome out = imports::classTeachers(path, [](const QString&) {});
        if (!out.imported) state.SkipWithError("the import was refused");
    }
    ui::setPrompter(nullptr);
    state.counters["rows"] = double(db::count(QStringLiteral("select count(*) from tbbjjs")));
}

void BM_ImportClassTeachersXlsx(benchmark::State& state) { importClassTeachers(state, false); }
void BM_ImportClassTeachersXls(benchmark::State& state) { importClassTeachers(state, true); }

}  // namespace

BENCHMARK(BM_ImportClassTeachersXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportClassTeachersXls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
