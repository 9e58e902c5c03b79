// The daily changes on the large sample school (150 classes, 400 teachers,
// full timetable) on a Monday in the last week of a term of 21 weeks whose
// every school day before had 30 teachers away and all their lessons
// changed: the suggestions for one lesson (substitutes ranked, swaps), the
// list of that day with 30 teachers away (the program's own work, and the
// screen's refresh with the first lesson's suggestions), and the counts for
// pay over the term.
#include "appcontext.h"
#include "dates.h"
#include "dayplan.h"
#include "db.h"
#include "frmtdk_anpai.h"
#include "lessonchanges.h"
#include "prompt.h"
#include "sampleschool.h"
#include "substitutecounts.h"
#include "suggest.h"
#include "tdkoptions.h"
#include "termcalendar.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QDate kDay(2027, 1, 18);  // the Monday of week 21

class Answers : public ui::Prompter {
public:
    ui::Answer show(const ui::Message& m) override {
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
};

struct School {
    tdk::Calendar calendar;
    tdk::Lesson lesson;  // a lesson of the first teacher away
    int records = 0;
};

// The term, 30 teachers away on kDay, half of their lessons covered through
// the suggestions; on every school day before, 30 others away with every
// lesson covered (written directly).
const School& school() {
    static const School s = [] {
        static Answers answers;
        ui::setPrompter(&answers);
        sample::openTemporary(sample::large());
        app::g().gQx = app::kRoleAdmin;
        QList<tdk::SpecialDay> days;
        for (int d = 1; d <= 7; ++d) days << tdk::SpecialDay{QDate(2026, 10, d), tdk::SpecialDay::NoLessons, 0, "国庆节"};
        tdk::saveCalendar(tdk::Calendar(QDate(2026, 9, 1), QDate(2027, 1, 22), days));
        School out;
        out.calendar = tdk::Calendar::load();
        QStringList teachers;
        QSqlQuery q = db::exec("select distinct xm from tbkebiao order by xm");
        while (q.next()) teachers << q.value(0).toString();
        std::mt19937 rng(20261214);
        db::Transaction t;
        int first = 0;
        for (QDate d = out.calendar.first(); d <= kDay; d = d.addDays(1)) {
            const int w = out.calendar.timetableDay(d);
            if (!w) continue;
            for (int i = 0; i < 30; ++i) {
                const QString xm = teachers[(first + i) % teachers.size()];
                db::insert("tb_tdk_qj", {{"xm", xm}, {"xk", ""}, {"rq1", dates::iso(d)}, {"jie1", 1}, {"rq2", dates::iso(d)},
                                         {"jie2", 8}, {"lb", i % 3 ? "事假" : "病假"}, {"bz", ""}});
                if (d == kDay) continue;
                QSqlQuery l = db::exec("select jc, nj, njmc, bj, xk from tbkebiao where xm=? and jc between ? and ?",
                                       {xm, w * 10 + 1, w * 10 + 9});
                while (l.next()) {
                    db::insert("tb_tdk_jl", {{"rq", dates::iso(d)}, {"jc", l.value(0)}, {"nj", l.value(1)}, {"njmc", l.value(2)},
                                             {"bj", l.value(3)}, {"xk", l.value(4)}, {"xm", xm}, {"lx", "代课"},
                                             {"dkxm", teachers[rng() % teachers.size()]}, {"qjlb", i % 3 ? "事假" : "病假"}});
                    ++out.records;
                }
            }
            first += 30;
        }
        t.commit();
        // kDay: half of the lessons covered from the suggestions.
        const QList<tdk::BoardRow> rows = tdk::board(out.calendar, kDay, kDay);
        out.lesson = rows.first().lesson;
        for (int i = 1; i < rows.size(); i += 2) {
            const tdk::Suggestions s = tdk::suggest(out.calendar, rows[i].lesson, tdk::Options{});
            if (!s.teachers.isEmpty())
                tdk::recordChange(out.calendar, rows[i].lesson, {tdk::Kind::Substitute, s.teachers.first().xm},
                                  rows[i].absenceId, false);
        }
        out.records = db::count("select count(*) from tb_tdk_jl");
        return out;
    }();
    return s;
}

void BM_SuggestionsForOneLesson(benchmark::State& state) {
    const School& s = school();
    size_t teachers = 0, swaps = 0;
    for (auto _ : state) {
        const tdk::Suggestions got = tdk::suggest(s.calendar, s.lesson, tdk::Options{});
        teachers = size_t(got.teachers.size());
        swaps = size_t(got.swaps.size());
    }
    state.counters["teachers"] = double(teachers);
    state.counters["swaps"] = double(swaps);
}
BENCHMARK(BM_SuggestionsForOneLesson)->Unit(benchmark::kMillisecond);

void BM_DayListWith30Absences(benchmark::State& state) {
    const School& s = school();
    size_t rows = 0;
    for (auto _ : state) rows = size_t(tdk::board(s.calendar, kDay, kDay).size());
    state.counters["lessons"] = double(rows);
}
BENCHMARK(BM_DayListWith30Absences)->Unit(benchmark::kMillisecond);

// The screen's 刷新: the calendar read, the list filled, the first open
// lesson chosen with its suggestions and that teacher's day.
void BM_DayListScreen(benchmark::State& state) {
    school();
    FrmTdk_anpai w(nullptr, kDay);
    auto* refresh = w.findChild<QPushButton*>("cmd_refresh");
    for (auto _ : state) QTest::mouseClick(refresh, Qt::LeftButton);
    state.counters["lessons"] = double(w.findChild<QTreeWidget*>("lvw_qk")->topLevelItemCount());
}
BENCHMARK(BM_DayListScreen)->Unit(benchmark::kMillisecond);

void BM_CountsForTheTerm(benchmark::State& state) {
    const School& s = school();
    size_t rows = 0;
    for (auto _ : state)
        rows = size_t(tdk::counts(s.calendar, s.calendar.first(), s.calendar.last(), {"事假"}).size());
    state.counters["teachers"] = double(rows);
    state.counters["records"] = double(s.records);
}
BENCHMARK(BM_CountsForTheTerm)->Unit(benchmark::kMillisecond);

// A flu morning on kDay, inside the caller's transaction (rolled back
// afterwards): its absences and records replaced by 30 teachers away all
// day, two of every three of those with the most lessons that day (~145
// lessons).
void fluMorning() {
    db::exec("delete from tb_tdk_jl where rq=?", {dates::iso(kDay)});
    db::exec("delete from tb_tdk_qj where rq1=?", {dates::iso(kDay)});
    QSqlQuery q = db::exec("select xm from tbkebiao where jc between 11 and 19 group by xm order by count(*) desc, xm");
    for (int i = 0; i < 45 && q.next(); ++i)
        if (i % 3 != 2)
            db::insert("tb_tdk_qj", {{"xm", q.value(0)}, {"xk", ""}, {"rq1", dates::iso(kDay)}, {"jie1", 1},
                                     {"rq2", dates::iso(kDay)}, {"jie2", 8}, {"lb", "病假"}, {"bz", ""}});
}

// 一键安排 on the flu morning: the proposal for every lesson of the 30
// teachers away.
void BM_ArrangeTheDay(benchmark::State& state) {
    const School& s = school();
    db::Transaction t;
    fluMorning();
    const QDateTime morning(kDay, QTime(7, 0));
    size_t rows = 0, arranged = 0;
    for (auto _ : state) {
        const tdk::Plan p = tdk::propose(s.calendar, kDay, kDay, tdk::Options{}, morning);
        rows = size_t(p.rows.size());
        arranged = 0;
        for (const tdk::PlanRow& r : p.rows) arranged += r.proposed();
    }
    state.counters["lessons"] = double(rows);
    state.counters["arranged"] = double(arranged);
}
BENCHMARK(BM_ArrangeTheDay)->Unit(benchmark::kMillisecond);

// The same proposal written in one step and undone in one.
void BM_WriteAndUndoTheDay(benchmark::State& state) {
    const School& s = school();
    db::Transaction t;
    fluMorning();
    const tdk::Plan p = tdk::propose(s.calendar, kDay, kDay, tdk::Options{}, QDateTime(kDay, QTime(7, 0)));
    for (auto _ : state) {
        QString why;
        tdk::undo(tdk::write(s.calendar, p, &why));
    }
    state.counters["lessons"] = double(p.rows.size());
}
BENCHMARK(BM_WriteAndUndoTheDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
