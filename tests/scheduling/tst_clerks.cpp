// Several clerks on one school on the server. The other clerk is a second
// program: this test binary started again with --clerk, on a connection of
// its own. Only on the test server (scripts/test-postgresql.sh).
#include "appcontext.h"
#include "autoschedule.h"
#include "db.h"
#include "frmpaike.h"
#include "frmpkbjkebiaolist.h"
#include "frmpkclash.h"
#include "frmpkkbview.h"
#include "placement.h"
#include "rearrange.h"
#include "slotgrid.h"
#include "testkit.h"
#include "uikit.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <memory>

using ui::Answer;

namespace {

// What the other clerk's screen showed: nothing at any slot.
struct EmptyScreen : scheduling::GridView {
    QString classCaption(int) const override { return {}; }
    QString teacherCaption(int) const override { return {}; }
};

// The other clerk: --clerk <database> <nj> <bj> <xm> <xk> <jc> [stall]. It
// places the lesson by a click on a class slot its screen showed empty,
// answers No to every question and prints "placed", "refused" or "asked:"
// with the question. With stall it stops after its insert, inside the
// transaction, prints "inside" and waits to be killed.
int clerk(const QStringList& a) {
    std::optional<db::Server> server = db::parseServer(a.value(0), nullptr);
    QString why;
    if (!server || !db::openServer(*server, &why)) {
        std::printf("cannot open: %s\n", qPrintable(why));
        return 2;
    }
    app::g().gJnall = QStringLiteral("9");
    FakeUi fake;
    if (a.value(6) == QLatin1String("stall"))
        db::setStatementHook([](const QString& sql) {
            if (!sql.startsWith(QLatin1String("insert into tbkebiao"))) return;
            std::printf("inside\n");
            std::fflush(stdout);
            QThread::sleep(120);
        });
    const QString njmc = a.value(1) == QLatin1String("2") ? QStringLiteral("高二") : QStringLiteral("高一");
    scheduling::Selection s{a.value(1), njmc, a.value(2), a.value(3), a.value(4)};
    bool placed = false;
    db::guard(QStringLiteral("排课"), [&] { placed = scheduling::place(scheduling::Grid::Class, s, a.value(5).toInt(), EmptyScreen{}); });
    if (!fake.shown.isEmpty()) std::printf("asked: %s\n", qPrintable(fake.shown.first().text));
    std::printf("%s\n", placed ? "placed" : "refused");
    std::fflush(stdout);
    db::close();
    return 0;
}

// The other clerk started; its output when it ended (or was killed).
class OtherClerk {
public:
    explicit OtherClerk(const QStringList& args) {
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(QStringList{QStringLiteral("--clerk"), db::server()->url()} + args);
        p.start();
    }
    ~OtherClerk() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
    QString result() {
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QProcess p;
};

void fillSchool(TempSchool& s) {
    s.grade(1, "高一", 4);
    s.subject("语文", 1);
    s.teacher("张三", "语文");
    for (int bj : {1, 2, 3}) {
        s.assign(1, bj, "语文", "张三");
        s.quota(1, bj, "语文", 5);
    }
}

// The automatic completion's result for what it read, ready to be written.
autoschedule::Solution solved(const autoschedule::Input& in) {
    autoschedule::Options o = autoschedule::optionsOf(autoschedule::defaultSettings());
    o.seed = 1;
    o.seconds = 5;
    return autoschedule::solve(in.model, o);
}

}  // namespace

class ClerksTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!onTestServer()) QSKIP("several clerks share a school on a server only");
    }
    void oneTeacherOneSlotAtOnce();
    void killedClerkLeavesNothing();
    void completionWaitsForAPlacementInProgress();
    void completionLocksItsGradeAndTeachersOnly();
    void otherClerksLessonAppearsWithinASecond();
    void lookUpScreensFollowWithinASecond();
    void moveWaitsForAPlacementAtItsSlot();
    void rosterFollowsAnotherClerksTeachers();
    void openQuestionKeepsNoOneWaiting_data();
    void openQuestionKeepsNoOneWaiting();
    void askedAgainWhenTheSlotChangesWhileAsked();
};

// The workbench in 调课 on 高一(1), its lesson at 周一第1节 picked up.
std::unique_ptr<FrmPaike> pickedUpAt11() {
    std::unique_ptr<FrmPaike> w(FrmPaike::create());
    if (!w) return w;
    w->show();
    child<QComboBox>(w.get(), "com_find_bj")->setEditText("1");
    QTest::mouseClick(child<QToolButton>(w.get(), "cmd_tiaoke"), Qt::LeftButton);
    QTest::mouseClick(w->board().cmdbjkb->widget(11), Qt::LeftButton);
    return w;
}

// Another clerk's lesson, written on a connection of its own (committed at once).
void otherClerkWrites(const QString& sql, const QVariantList& args) {
    {
        QSqlDatabase other = *db::addServerConnection("other-writer", *db::server(), nullptr);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.prepare(sql));
        for (const QVariant& v : args) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other-writer");
}

void ClerksTest::oneTeacherOneSlotAtOnce() {
    TempSchool school;
    fillSchool(school);
    // Two other clerks place 张三 at 周一第1节 in 高一(1) and 高一(2) at the
    // same moment, each on a screen that showed both slots empty.
    OtherClerk first({"1", "1", "张三", "语文", "11"});
    OtherClerk second({"1", "2", "张三", "语文", "11"});
    QStringList results{first.result(), second.result()};
    results.sort();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[1], QString("placed"));
    QVERIFY2(results[0].startsWith("asked: 注意：\r\n\r\n该位置教师【张三】有 1 节课"), qPrintable(results[0]));
    QVERIFY2(results[0].endsWith("refused"), qPrintable(results[0]));
    QCOMPARE(countRows("select count(*) from tbkebiao where xm='张三' and jc=11"), 1);

    // This clerk's screen showed the slot empty too: the same question, and
    // Yes places the teacher's second lesson knowingly.
    FakeUi fake;
    fake.answer({Answer::Yes});
    scheduling::Selection s{"1", "高一", "3", "张三", "语文"};
    QVERIFY(db::guard("排课", [&] { QVERIFY(scheduling::place(scheduling::Grid::Class, s, 11, EmptyScreen{})); }));
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY(fake.texts()[0].startsWith("注意：\r\n\r\n该位置教师【张三】有 1 节课"));
    QCOMPARE(countRows("select count(*) from tbkebiao where xm='张三' and jc=11"), 2);
}

void ClerksTest::killedClerkLeavesNothing() {
    TempSchool school;
    fillSchool(school);
    OtherClerk other({"1", "1", "张三", "语文", "12", "stall"});
    QVERIFY(other.p.waitForReadyRead(30000));
    QCOMPARE(other.p.readLine().trimmed(), QByteArray("inside"));
    // Its insert is not seen while its transaction is open, and is gone
    // with it when the program dies.
    QCOMPARE(countRows("select count(*) from tbkebiao"), 0);
    other.p.kill();
    other.p.waitForFinished();
    // The server ends the dead program's transaction and its slot lock: the
    // slot is free for this clerk at once, without a question.
    FakeUi fake;
    scheduling::Selection s{"1", "高一", "2", "张三", "语文"};
    bool placed = false;
    QVERIFY(db::guard("排课", [&] { placed = scheduling::place(scheduling::Grid::Class, s, 12, EmptyScreen{}); }));
    QVERIFY(placed);
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join("\n")));
    QCOMPARE(query("select bj from tbkebiao where jc=12"), QStringList{"2"});
}

void ClerksTest::completionWaitsForAPlacementInProgress() {
    TempSchool school;
    fillSchool(school);
    using namespace autoschedule;
    const Input in = read({1, "高一", 0}, false);
    const Solution s = solved(in);
    // The other clerk is inside a placement of the grade when the completion
    // comes to write: the write waits for it, and when it does not end
    // within the lock wait the completion says so and writes nothing.
    auto other = std::make_unique<OtherClerk>(QStringList{"1", "1", "张三", "语文", "15", "stall"});
    QVERIFY(other->p.waitForReadyRead(30000));
    QCOMPARE(other->p.readLine().trimmed(), QByteArray("inside"));
    FakeUi fake;
    QString why;
    bool written = true;
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!db::guard("自动排课", [&] { written = write(in, s, nullptr, &why); }));
    QVERIFY(waited.elapsed() >= 2500);
    QVERIFY(fake.waits > 0);  // the wait indicator was on
    QVERIFY2(fake.last().text.contains("数据正被其他用户修改，请稍后再试。"), qPrintable(fake.last().text));
    QCOMPARE(countRows("select count(*) from tbkebiao"), 0);
    // The other program dies in the middle: its lesson never was, and the
    // completion's result still fits the timetable.
    other.reset();
    Run run;
    QVERIFY(db::guard("自动排课", [&] { written = write(in, s, &run, &why); }));
    QVERIFY2(written, qPrintable(why));
    QCOMPARE(countRows("select count(*) from tbkebiao"), int(run.inserted.size()));
}

void ClerksTest::completionLocksItsGradeAndTeachersOnly() {
    TempSchool school;
    fillSchool(school);
    school.grade(2, "高二", 2);
    school.subject("数学", 2);
    school.teacher("李四", "数学");
    school.assign(2, 1, "数学", "李四");
    school.quota(2, 1, "数学", 5);
    school.assign(2, 2, "语文", "张三");
    school.quota(2, 2, "语文", 5);
    using namespace autoschedule;
    const Input in = read({1, "高一", 0}, false);
    const Solution s = solved(in);
    // While the completion of 高一 writes, two other clerks place lessons of
    // 高二: 李四, who teaches no class of 高一, goes in at once; 张三, whom the
    // completion places in 高一, waits for the write and, since it does not
    // end within the lock wait, is told so and placed nowhere.
    QString free, held;
    db::setStatementHook([&](const QString& sql) {
        // The write reads the highest ID once it holds its locks.
        if (!free.isEmpty() || !sql.startsWith(QLatin1String("select coalesce(max(ID), 0) from tbkebiao"))) return;
        free = OtherClerk({"2", "1", "李四", "数学", "11"}).result();
        held = OtherClerk({"2", "2", "张三", "语文", "11"}).result();
    });
    FakeUi fake;
    Run run;
    QString why;
    bool written = false;
    const bool ok = db::guard("自动排课", [&] { written = write(in, s, &run, &why); });
    db::setStatementHook(nullptr);
    QVERIFY2(ok, qPrintable(fake.texts().join("\n")));
    QVERIFY2(written, qPrintable(why));
    QVERIFY2(free == "placed", qPrintable(free + " | " + held));
    QVERIFY2(held.contains("数据正被其他用户修改，请稍后再试。") && held.endsWith("refused"), qPrintable(held));
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=2"), 1);
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=1"), int(run.inserted.size()));
    // With the write done, 张三 goes into 高二 where the completion left him free.
    const QStringList busy = query("select jc from tbkebiao where xm='张三'");
    QString freeSlot;
    for (int d = 1; d <= 5 && freeSlot.isEmpty(); ++d)
        for (int p = 1; p <= 9 && freeSlot.isEmpty(); ++p)
            if (!busy.contains(QString::number(d * 10 + p))) freeSlot = QString::number(d * 10 + p);
    QCOMPARE(OtherClerk({"2", "2", "张三", "语文", freeSlot}).result(), QString("placed"));
}

void ClerksTest::otherClerksLessonAppearsWithinASecond() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    std::unique_ptr<FrmPaike> w(FrmPaike::create());
    QVERIFY(w);
    w->show();
    ScheduleBoard& board = w->board();
    child<QComboBox>(w.get(), "com_find_bj")->setEditText("1");
    auto* teachers = board.lvw_bjjs;
    clickRow(teachers, rowOf(teachers, "语文", 2));
    QCOMPARE(board.cmdgrkb->caption(13), QString());
    QCOMPARE(board.cmdbjkb->caption(14), QString());

    OtherClerk other({"1", "2", "张三", "语文", "13"});
    QCOMPARE(other.result(), QString("placed"));
    QElapsedTimer seen;
    seen.start();
    QTRY_COMPARE_WITH_TIMEOUT(board.cmdgrkb->caption(13), QString("1.2"), 1000);
    QVERIFY(seen.elapsed() < 1000);
    // The clerk's choice stays.
    QCOMPARE(teachers->currentItem(), teachers->topLevelItem(rowOf(teachers, "语文", 2)));

    // A lesson put into this clerk's class shows in the class grid too.
    OtherClerk again({"1", "1", "张三", "语文", "14"});
    QCOMPARE(again.result(), QString("placed"));
    QTRY_COMPARE_WITH_TIMEOUT(board.cmdbjkb->caption(14), QString("语文"), 1000);
    QCOMPARE(board.cmdgrkb->caption(14), QString("1.1"));
}

void ClerksTest::lookUpScreensFollowWithinASecond() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    // 课表查询 on 高一(1) with its 语文 row chosen, 各班课表汇总 with the
    // class chosen, and 冲突检查 (the quota of 高一(1) 语文 not met).
    std::unique_ptr<FrmPkkbview> look(FrmPkkbview::create());
    QVERIFY(look);
    look->show();
    child<QComboBox>(look.get(), "com_find_bj")->setEditText("1");
    auto* teachers = child<QTreeWidget>(look.get(), "lvw_bjjs");
    clickRow(teachers, rowOf(teachers, "语文", 2));
    SlotGrid* lookGrid = child<QGroupBox>(look.get(), "frmbjkb")->findChild<SlotGrid*>();
    std::unique_ptr<FrmPkbjkebiaolist> summary(FrmPkbjkebiaolist::create());
    QVERIFY(summary);
    summary->show();
    auto* classes = child<QTreeWidget>(summary.get(), "lvw_xxjs");
    // The list is wider than its window: its row is clicked where it shows.
    const QRect first = classes->visualItemRect(classes->topLevelItem(0));
    QTest::mouseClick(classes->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 40, first.center().y()));
    SlotGrid* summaryGrid = child<QGroupBox>(summary.get(), "frmbjkb")->findChild<SlotGrid*>();
    FrmPkClash clash;
    clash.show();
    auto* breaches = child<QTreeWidget>(&clash, "lvw_ct");
    const QStringList before = rows(breaches);
    QVERIFY(!before.isEmpty());
    QCOMPARE(lookGrid->caption(13), QString());
    QCOMPARE(summaryGrid->caption(13), QString());

    OtherClerk other({"1", "1", "张三", "语文", "13"});
    QCOMPARE(other.result(), QString("placed"));
    QElapsedTimer seen;
    seen.start();
    QTRY_COMPARE_WITH_TIMEOUT(lookGrid->caption(13), QString("语文"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(summaryGrid->caption(13), QString("语文"), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(rows(breaches) != before, 1000);
    QVERIFY(seen.elapsed() < 1000);
    // What the clerk chose stays chosen.
    QCOMPARE(teachers->currentItem(), teachers->topLevelItem(rowOf(teachers, "语文", 2)));
    QCOMPARE(classes->currentItem(), classes->topLevelItem(0));
    QCOMPARE(child<QTreeWidget>(look.get(), "lvw_onejs")->topLevelItem(0)->text(4), QString("1"));
}

void ClerksTest::moveWaitsForAPlacementAtItsSlot() {
    TempSchool school;
    fillSchool(school);
    school.lesson(1, 1, "张三", "语文", 11);
    FakeUi fake;
    std::unique_ptr<FrmPaike> w = pickedUpAt11();
    QVERIFY(w && w->picked());
    SlotGrid* grid = w->board().cmdbjkb;
    QVERIFY(grid->widget(12)->toolTip().startsWith("可以移到这里"));

    // Another clerk is placing 张三 at 周一第2节 in 高一(2) when this clerk
    // drops the lesson there: the drop waits for that placement, and when it
    // does not end within the lock wait says so and moves nothing.
    auto other = std::make_unique<OtherClerk>(QStringList{"1", "2", "张三", "语文", "12", "stall"});
    QVERIFY(other->p.waitForReadyRead(30000));
    QCOMPARE(other->p.readLine().trimmed(), QByteArray("inside"));
    QTest::mouseClick(grid->widget(12), Qt::LeftButton);
    QVERIFY2(fake.last().text.contains("数据正被其他用户修改，请稍后再试。"), qPrintable(fake.last().text));
    QCOMPARE(query("select jc from tbkebiao where bj=1"), QStringList{"11"});
    // That program dies: its lesson never was, and the drop goes through.
    other.reset();
    fake.clear();
    if (!w->picked()) QTest::mouseClick(grid->widget(11), Qt::LeftButton);
    QTest::mouseClick(grid->widget(12), Qt::LeftButton);
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join("\n")));
    QCOMPARE(query("select bj || '@' || jc from tbkebiao order by ID"), QStringList{"1@12"});
}

void ClerksTest::rosterFollowsAnotherClerksTeachers() {
    TempSchool school;
    fillSchool(school);
    school.teacher("王五", "语文");
    FakeUi fake;
    std::unique_ptr<FrmPaike> w(FrmPaike::create());
    QVERIFY(w);
    w->show();
    auto* roster = child<QTreeWidget>(w.get(), "lvw_alljs");
    clickRow(roster, rowOf(roster, "王五"));
    QCOMPARE(rowOf(roster, "李四"), -1);
    // Another clerk adds 李四 to the school's teachers, on a connection of its own.
    {
        QSqlDatabase other = *db::addServerConnection("other-clerk", *db::server(), nullptr);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.prepare("insert into tbjsmd (xm, xk, py) values (?, ?, ?)"));
        for (const char* v : {"李四", "语文", "LS"}) q.addBindValue(QString::fromUtf8(v));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other-clerk");
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(roster, "李四") >= 0, 1000);
    QCOMPARE(roster->currentItem()->text(1), QString("王五"));
}

// While this clerk leaves a question open, another clerk places a lesson
// at the same slot of the grade (李四 in 高一(3) at 周一第2节): it is placed
// at once, not refused after the lock wait. Asked by a click on the
// workbench (placing, removing, moving a locked lesson, a chain).
void ClerksTest::openQuestionKeepsNoOneWaiting_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("placing a second lesson of the teacher") << "place";
    QTest::newRow("removing one of two lessons") << "remove";
    QTest::newRow("moving a locked lesson") << "move";
    QTest::newRow("a chain of swaps") << "chain";
}

void ClerksTest::openQuestionKeepsNoOneWaiting() {
    QFETCH(QString, step);
    TempSchool school;
    fillSchool(school);
    school.subject("数学", 2);
    school.teacher("李四", "数学");
    school.teacher("王五", "数学");
    school.assign(1, 3, "数学", "李四");
    school.assign(1, 1, "数学", "王五");
    school.assign(1, 2, "数学", "王五");
    FakeUi fake;
    QString other;
    fake.whileShown = [&](const ui::Message&) {
        if (other.isEmpty()) other = OtherClerk({"1", "3", "李四", "数学", "12"}).result();
    };
    // Every question is left open, then answered No (or Cancel).
    if (step == "place" || step == "remove") {
        school.lesson(1, 2, "张三", "语文", 12);
        if (step == "remove") {
            school.lesson(1, 1, "王五", "数学", 12);
            school.lesson(1, 1, "张三", "语文", 12);
        }
        scheduling::Selection s{"1", "高一", "1", "张三", "语文"};
        struct Shown : scheduling::GridView {
            QString classCaption(int jc) const override { return jc == 12 ? QStringLiteral("数学\n语文") : QString(); }
            QString teacherCaption(int jc) const override { return jc == 12 ? QStringLiteral("1.1\n1.2") : QString(); }
        };
        QVERIFY(db::guard("排课", [&] {
            if (step == "place")
                QVERIFY(!scheduling::place(scheduling::Grid::Class, s, 12, EmptyScreen{}));
            else
                QVERIFY(!scheduling::remove(scheduling::Grid::Class, s, 12, Shown{}));
        }));
    } else {
        // 张三's lesson in 高一(1) at 周一第1节 is dropped at 周一第2节.
        school.lesson(1, 1, "张三", "语文", 11);
        if (step == "chain") {
            // 张三 teaches 高一(2) at 周一第2节 and 王五 高一(2) at 周一第1节:
            // the direct move breaks a rule, the chain swaps 高一(2) too.
            school.lesson(1, 2, "张三", "语文", 12);
            school.lesson(1, 2, "王五", "数学", 11);
        }
        std::unique_ptr<FrmPaike> w = pickedUpAt11();
        QVERIFY(w && w->picked());
        SlotGrid* grid = w->board().cmdbjkb;
        if (step == "move") QTest::mouseClick(child<QToolButton>(w.get(), "cmd_suoding"), Qt::LeftButton);
        fake.clear();
        fake.whileShown = [&](const ui::Message&) {
            if (other.isEmpty()) other = OtherClerk({"1", "3", "李四", "数学", "12"}).result();
        };
        QTest::mouseClick(grid->widget(12), Qt::LeftButton);
        QVERIFY2(fake.texts().join("").contains(step == "move" ? "已锁定" : "连环调课"), qPrintable(fake.texts().join("\n")));
        QCOMPARE(query("select jc from tbkebiao where bj=1 and xm='张三'"), QStringList{"11"});
    }
    QCOMPARE(other, QString("placed"));
    QCOMPARE(query("select xm from tbkebiao where bj=3 and jc=12"), QStringList{"李四"});
}

// The clerk is asked on what the screen and the database showed; another
// clerk places the teacher elsewhere at that slot before the answer. The
// click is judged again when written: the question changed, so it is asked
// again, and Yes to both places the lesson knowingly.
void ClerksTest::askedAgainWhenTheSlotChangesWhileAsked() {
    TempSchool school;
    fillSchool(school);
    school.lesson(1, 1, "张三", "语文", 11);
    FakeUi fake;
    fake.answer({Answer::Yes, Answer::Yes});
    bool once = false;
    fake.whileShown = [&](const ui::Message&) {
        if (std::exchange(once, true)) return;
        otherClerkWrites("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (1, '高一', 2, '张三', '语文', 11)", {});
    };
    scheduling::Selection s{"1", "高一", "3", "张三", "语文"};
    bool placed = false;
    QVERIFY(db::guard("排课", [&] { placed = scheduling::place(scheduling::Grid::Class, s, 11, EmptyScreen{}); }));
    QVERIFY(placed);
    QCOMPARE(fake.texts().size(), 2);
    QVERIFY2(fake.texts()[0].contains("该位置教师【张三】有 1 节课"), qPrintable(fake.texts()[0]));
    QVERIFY2(fake.texts()[1].contains("该位置教师【张三】有 2 节课"), qPrintable(fake.texts()[1]));
    QCOMPARE(countRows("select count(*) from tbkebiao where xm='张三' and jc=11"), 3);

    // Said No the second time: nothing is written.
    fake.clear();
    once = false;
    fake.answer({Answer::Yes, Answer::No});
    fake.whileShown = [&](const ui::Message&) {
        if (std::exchange(once, true)) return;
        otherClerkWrites("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (1, '高一', 2, '张三', '语文', 12)", {});
    };
    school.lesson(1, 1, "张三", "语文", 12);
    s.bj = "4";
    QVERIFY(db::guard("排课", [&] { placed = scheduling::place(scheduling::Grid::Class, s, 12, EmptyScreen{}); }));
    QVERIFY(!placed);
    QCOMPARE(fake.texts().size(), 2);
    QCOMPARE(countRows("select count(*) from tbkebiao where bj=4"), 0);
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--clerk") == 0) return clerk(app.arguments().mid(2));
    ClerksTest t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_clerks.moc"
