// Rearranging on the workbench (调课) driven as a clerk does it: pick a lesson
// up with the mouse or the keyboard, see where it may go, drop it to move or
// swap it or to take it there by a chain; undo and redo every step; see the
// breaches in red; lock lessons and have them stay through the automatic
// completion.
#include "appcontext.h"
#include "autoschedule.h"
#include "breaches.h"
#include "combined.h"
#include "db.h"
#include "frmpaike.h"
#include "locks.h"
#include "sampleschool.h"
#include "scheduleboard.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "testkit.h"
#include "uikit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using ui::Answer;
using scheduling::rearrange::Colour;

namespace {

// Grade 1 "高一" with 3 classes; 语文 张三 in (1) and (2), 数学 李四 in (1)
// and 孙七 in (2), 英语 王五 in both. Lessons are planted by each test.
struct School : TempSchool {
    School() {
        grade(1, "高一", 3);
        subject("语文", 1);
        subject("数学", 2);
        subject("英语", 3);
        for (auto [xm, xk] : {std::pair{"张三", "语文"}, {"李四", "数学"}, {"孙七", "数学"}, {"王五", "英语"}})
            teacher(xm, xk);
        for (int bj : {1, 2}) {
            assign(1, bj, "语文", "张三");
            assign(1, bj, "数学", bj == 1 ? "李四" : "孙七");
            assign(1, bj, "英语", "王五");
            for (const char* xk : {"语文", "数学", "英语"}) quota(1, bj, xk, 5);
        }
    }
    void lessons(int bj, std::initializer_list<std::tuple<const char*, const char*, int>> rows) {
        for (const auto& [xm, xk, jc] : rows) lesson(1, bj, xm, xk, jc);
    }
};

QStringList timetable() { return query("select * from tbkebiao order by ID"); }
// Where each lesson of a class is: "语文@11".
QStringList classWeek(int bj) { return query("select xk || '@' || jc from tbkebiao where nj=1 and bj=? order by jc, xk", {bj}); }
qint64 idAt(int bj, int jc) { return db::value("select ID from tbkebiao where nj=1 and bj=? and jc=?", {bj, jc}).toLongLong(); }

// The workbench on class (1) of 高一 with its 语文 teacher chosen.
class Bench {
public:
    explicit Bench(int bj = 1) : w(FrmPaike::create()) {
        w->show();
        QTest::qWaitForWindowActive(w.get());
        child<QComboBox>(w.get(), "com_find_bj")->setEditText(QString::number(bj));
    }
    SlotGrid* grid() const { return w->board().cmdbjkb; }
    SlotGrid* teacherGrid() const { return w->board().cmdgrkb; }
    QToolButton* button(const char* name) const { return child<QToolButton>(w.get(), name); }
    void rearrange() { QTest::mouseClick(button("cmd_tiaoke"), Qt::LeftButton); }
    void click(int jc, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(grid()->widget(jc), b); }
    void drag(int from, int to) {
        QTest::mousePress(grid()->widget(from), Qt::LeftButton);
        QTest::mouseRelease(grid()->widget(to), Qt::LeftButton);
    }
    void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(grid(), Qt::Key(k), m); }
    void shortcut(int k, Qt::KeyboardModifiers m) { QTest::keyClick(w.get(), Qt::Key(k), m); }
    QString status() const { return child<QStatusBar>(w.get(), "sta_pk")->currentMessage(); }
    QColor tint(int jc) const { return grid()->cell(jc)->background(); }
    QString tip(int jc) const { return grid()->widget(jc)->toolTip(); }

    std::unique_ptr<FrmPaike> w;
};

const QColor kGreen = tintColour(Colour::Move), kBlue = tintColour(Colour::Swap), kAmber = tintColour(Colour::Breaks),
             kRed = tintColour(Colour::Refused), kWhite = Qt::white;

}  // namespace

class RearrangeTest : public QObject {
    Q_OBJECT
private slots:
    void moveByClickAndSwapByDrag();
    void refusedDropsSayWhy_data();
    void refusedDropsSayWhy();
    void amberDropAsksOnce_data();
    void amberDropAsksOnce();
    void chainTakesTheLessonThere_data();
    void chainTakesTheLessonThere();
    void undoAndRedoEachKind_data();
    void undoAndRedoEachKind();
    void historyKeepsAHundredSteps();
    void undoRefusedAfterAnOutsideChange();
    void dropAfterAnotherProgramChangedTheClass();
    void keyboardPicksDropsAndLocks();
    void pickUpNeedsALessonAndDropOutsidePutsItDown();
    void combinedLessonMovesWhole();
    void clashesInRedInBothGrids();
    void undoKeysFromTheClassBoxInBothModes();
    void emptiedClassBoxClearsTheGrids();
    void sampleSchoolsKeepTheirOwnRules();
    void acceptedBreachesOfDaysDoublesAndRoomsInRed_data();
    void acceptedBreachesOfDaysDoublesAndRoomsInRed();
    void lockedLessonSaysSoAndShowsAPadlock();
    void tintsMeanNothingTheTeacherGridShades();
    void statusKeepsTheWholeReasonBesideLongStepNames();
    void readOnlyUserCannotRearrange();
    void locksSurviveAutomaticCompletionWithClearing();
    void tintAgreesWithTheRulesOnTheLargeSchool_data();
    void tintAgreesWithTheRulesOnTheLargeSchool();
};

void RearrangeTest::moveByClickAndSwapByDrag() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}});
    const qint64 yuwen = idAt(1, 11), shuxue = idAt(1, 12);
    FakeUi fake;
    Bench b;
    b.rearrange();
    QVERIFY(b.w->rearranging());
    QCOMPARE(b.button("cmd_tiaoke")->text(), QString("排课"));
    b.click(11);
    QVERIFY(b.w->picked());
    QCOMPARE(b.tint(11), pickedColour());
    QCOMPARE(b.tint(12), kBlue);
    QCOMPARE(b.tip(12), QString("可以与 数学（李四） 交换"));
    // 周一第3节 keeps every rule, but leaves 周一第1节 free inside the day:
    // green, lighter, and the tooltip says why; 周一第4节 too.
    QCOMPARE(b.tip(13), QString("可以移到这里，不违反规则，但是：\n· 周一中间有空节"));
    QVERIFY(b.tint(13) != kGreen && b.tint(13).green() > b.tint(13).red() && b.tint(13).red() > kGreen.red());
    QVERIFY(b.status().startsWith("已拿起 高一(1) 语文（张三） 周一第1节"));
    // A click on a green slot moves it: the same row, another slot.
    b.click(13);
    QVERIFY(!b.w->picked());
    QCOMPARE(query("select ID, jc from tbkebiao order by ID"),
             (QStringList{QString("%1|13").arg(yuwen), QString("%1|12").arg(shuxue)}));
    QCOMPARE(b.grid()->caption(13), QString("语文"));
    QCOMPARE(b.grid()->caption(11), QString());
    QCOMPARE(b.tint(13), kWhite);
    QCOMPARE(b.button("cmd_undo")->text(), QString("撤销：移动 高一(1) 语文 周一第1节→周一第3节"));
    QCOMPARE(b.status(), QString("已移动 高一(1) 语文 周一第1节→周一第3节。"));
    // Dragged onto a blue slot: the two lessons change places.
    b.drag(12, 13);
    QCOMPARE(classWeek(1), (QStringList{"语文@12", "数学@13"}));
    QCOMPARE(b.button("cmd_undo")->text(), QString("撤销：交换 高一(1) 数学 周一第2节 与 语文 周一第3节"));
    QVERIFY(fake.shown.isEmpty());
}

void RearrangeTest::refusedDropsSayWhy_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("why");
    QTest::newRow("fixed lesson") << 14 << "不能放在这里：这时是全校固定课“班会”";
    QTest::newRow("the same teacher in the class") << 15 << "不能放在这里：【张三】这时在本班已有课";
    QTest::newRow("two lessons there") << 16 << "不能放在这里：这时已有 2 节课，不能交换";
}

void RearrangeTest::refusedDropsSayWhy() {
    QFETCH(int, target);
    QFETCH(QString, why);
    School school;
    school.fixed(14, "班会");
    school.lessons(1, {{"张三", "语文", 11}, {"张三", "语文", 15}, {"李四", "数学", 16}, {"王五", "英语", 16}});
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    QCOMPARE(b.tint(target), kRed);
    QCOMPARE(b.tip(target), why);
    b.click(target);
    // Nothing changes, nothing is asked; the status line says why and the
    // lesson stays in hand.
    QCOMPARE(timetable(), before);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(b.status(), slot::name(target) + " " + why);
    QVERIFY(b.w->picked());
    QVERIFY(!b.button("cmd_undo")->isEnabled());
}

void RearrangeTest::amberDropAsksOnce_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("no") << Answer::No;
    QTest::newRow("yes") << Answer::Yes;
}

void RearrangeTest::amberDropAsksOnce() {
    QFETCH(Answer, answer);
    School school;
    school.teacherBlocked("张三", 13);
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 13}});
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    QCOMPARE(b.tint(13), kAmber);
    QCOMPARE(b.tip(13), QString("可以与 数学（李四） 交换，但是：\n· 教师禁排：【张三】周一第3节不能排课"));
    fake.answer({answer});
    b.click(13);
    QCOMPARE(fake.texts(), QStringList{"把 高一(1) 语文（张三） 周一第1节 与 数学（李四） 周一第3节 交换会违反规则：\r\n\r\n"
                                       "· 教师禁排：【张三】周一第3节不能排课\r\n\r\n确定要交换吗？"});
    QCOMPARE(fake.last().title, QString("调课"));
    if (answer == Answer::No) {
        QCOMPARE(timetable(), before);
        QVERIFY(b.w->picked());
        QCOMPARE(b.status(), QString("没有调课。"));
        return;
    }
    QCOMPARE(classWeek(1), (QStringList{"数学@11", "语文@13"}));
    // Now a breach: red in both grids, named, counted.
    QVERIFY(b.grid()->cell(13)->alert());
    QVERIFY(b.teacherGrid()->cell(13)->alert());
    QVERIFY(b.tip(13).contains("教师禁排：【高一（1） 班】语文（张三）排在了教师的禁止排课时间 周一第3节"));
    QCOMPARE(child<QLabel>(b.w.get(), "lbl_chongtu")->text(), QString("本班冲突 1 处，【张三】冲突 1 处"));
}

void RearrangeTest::chainTakesTheLessonThere_data() {
    QTest::addColumn<bool>("acrossTwoSlots");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QStringList>("classTwo");
    // 张三 may teach only at 11 and 12: his lesson in (2) at 12 can only go
    // to 11, which takes (2)'s 数学 at 11 to 12.
    QTest::newRow("across the two slots")
        << true
        << QStringList{"高一(1) 语文 周一第1节→周一第2节", "高一(2) 语文 周一第2节→周一第1节", "高一(2) 数学 周一第1节→周一第2节"}
        << QStringList{"语文@11", "数学@12"};
    // (2)'s 数学 at 11 is locked: 张三's lesson in (2) goes to 13 instead.
    QTest::newRow("the other lesson to a third slot")
        << false << QStringList{"高一(1) 语文 周一第1节→周一第2节", "高一(2) 语文 周一第2节→周一第3节"}
        << QStringList{"数学@11", "语文@13"};
}

void RearrangeTest::chainTakesTheLessonThere() {
    QFETCH(bool, acrossTwoSlots);
    QFETCH(QStringList, moves);
    QFETCH(QStringList, classTwo);
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    school.lessons(2, {{"张三", "语文", 12}, {"孙七", "数学", 11}});
    if (acrossTwoSlots) {
        for (int jc : slot::all())
            if (jc != 11 && jc != 12) school.teacherBlocked("张三", jc);
    } else {
        scheduling::locks::set({idAt(2, 11)}, true);
    }
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    QCOMPARE(b.tint(12), kAmber);
    QCOMPARE(b.tip(12), QString("可以移到这里，但是：\n· 【张三】这时在 高一（2） 班有课\n（放下时可以选择“连环调课”）"));
    fake.answer({Answer::Yes});
    b.click(12);
    QStringList listed;
    for (int i = 0; i < moves.size(); ++i) listed << QString("  %1. %2").arg(i + 1).arg(moves[i]);
    QCOMPARE(fake.texts(), QStringList{"把 高一(1) 语文（张三） 从 周一第1节 移到 周一第2节会违反规则：\r\n\r\n"
                                       "· 【张三】这时在 高一（2） 班有课\r\n\r\n"
                                       + QString("连环调课可以不违反规则地移过去，共移动 %1 节课：\r\n").arg(moves.size()) +
                                       listed.join("\r\n") +
                                       "\r\n\r\n按“是”连环调课，按“否”仍然直接移动，按“取消”不调课。"});
    QCOMPARE(fake.last().title, QString("调课 - 连环调课"));
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNoCancel);
    QCOMPARE(classWeek(1), QStringList{"语文@12"});
    QCOMPARE(classWeek(2), classTwo);
    for (const auto& br : autoschedule::breaches({})) QVERIFY2(!scheduling::breach::inSlot(br.kind), qPrintable(text(br)));
    QVERIFY(b.button("cmd_undo")->text().startsWith("撤销：连环调课 高一(1) 语文 周一第1节→周一第2节（共"));
    // One step back.
    b.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(timetable(), before);
}

void RearrangeTest::undoAndRedoEachKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    QTest::newRow("place") << "place" << "排课 高一(1) 语文 周一第4节";
    QTest::newRow("remove") << "remove" << "删除 高一(1) 数学 周一第2节";
    QTest::newRow("move") << "move" << "移动 高一(1) 语文 周一第1节→周一第3节";
    QTest::newRow("swap") << "swap" << "交换 高一(1) 语文 周一第1节 与 数学 周一第2节";
    QTest::newRow("chain") << "chain" << "连环调课 高一(1) 语文 周一第1节→周二第1节（共 2 节）";
}

void RearrangeTest::undoAndRedoEachKind() {
    QFETCH(QString, kind);
    QFETCH(QString, step);
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}});
    school.lessons(2, {{"张三", "语文", 21}});
    // The lesson count's stamps come back too.
    db::exec("update tbkebiao set ampm=11, wl=1, xkpx=2");
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    if (kind == "place") {
        b.click(14);
    } else if (kind == "remove") {
        QTest::mouseClick(b.grid()->widget(12), Qt::RightButton);
    } else {
        b.rearrange();
        if (kind == "move") {
            b.click(11);
            b.click(13);
        } else if (kind == "swap") {
            b.drag(11, 12);
        } else {
            fake.answer({Answer::Yes});
            b.click(11);
            b.click(21);
        }
    }
    const QStringList after = timetable();
    QVERIFY(after != before);
    QCOMPARE(b.button("cmd_undo")->text(), "撤销：" + step);
    QVERIFY(!b.button("cmd_redo")->isEnabled());
    b.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(timetable(), before);
    QCOMPARE(b.status(), "已撤销：" + step);
    QCOMPARE(b.button("cmd_redo")->text(), "重做：" + step);
    QVERIFY(!b.button("cmd_undo")->isEnabled());
    b.shortcut(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(timetable(), after);
    QCOMPARE(b.status(), "已重做：" + step);
    // The grids show it as a fresh repaint would.
    QStringList shown;
    for (int jc : {11, 12, 13, 14, 21}) shown << b.grid()->caption(jc) + "|" + b.teacherGrid()->caption(jc);
    b.w->board().paintClassGrid(b.w->selection());
    b.w->board().paintTeacherGrid(b.w->selection());
    QStringList fresh;
    for (int jc : {11, 12, 13, 14, 21}) fresh << b.grid()->caption(jc) + "|" + b.teacherGrid()->caption(jc);
    QCOMPARE(shown, fresh);
    QVERIFY(fake.texts().size() <= 1);  // the chain's question only
}

void RearrangeTest::historyKeepsAHundredSteps() {
    School school;
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    // 110 placements and removals in turn.
    for (int i = 0; i < 110; ++i) {
        const int jc = slot::all()[size_t(i / 2 % 45)];
        if (i % 2 == 0) b.click(jc);
        else QTest::mouseClick(b.grid()->widget(jc), Qt::RightButton);
    }
    b.click(11);
    const QStringList after = timetable();
    QCOMPARE(after.size(), 1);
    QCOMPARE(b.w->history().steps(), 111);
    for (int i = 0; i < 111; ++i) b.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(timetable(), before);
    QVERIFY(!b.button("cmd_undo")->isEnabled());
    for (int i = 0; i < 111; ++i) b.shortcut(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(timetable(), after);
}

void RearrangeTest::undoRefusedAfterAnOutsideChange() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    FakeUi fake;
    Bench b;
    b.click(12);  // 排课: a second 语文 at 12
    b.rearrange();
    b.click(11);
    b.click(13);  // moved 11 -> 13
    const qint64 moved = idAt(1, 13);
    // Another screen (or the automatic completion) moves it on.
    db::exec("update tbkebiao set jc=15 where ID=?", {moved});
    const QStringList changed = timetable();
    b.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(timetable(), changed);
    QCOMPARE(fake.texts(), QStringList{"“移动 高一(1) 语文 周一第1节→周一第3节”改动过的高一（1） 班 周一第3节之后又被改动了，"
                                       "不能撤销，已从撤销记录中去掉。"});
    // The rest of the history stays: the placement before it is undone.
    QCOMPARE(b.button("cmd_undo")->text(), QString("撤销：排课 高一(1) 语文 周一第2节"));
    b.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(classWeek(1), QStringList{"语文@15"});
    QCOMPARE(fake.texts().size(), 1);
}

void RearrangeTest::dropAfterAnotherProgramChangedTheClass() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    QVERIFY(b.tip(13).startsWith("可以移到这里"));
    // Another program places a lesson where it is about to go.
    school.lesson(1, 1, "李四", "数学", 13);
    const QStringList changed = timetable();
    b.click(13);
    QCOMPARE(timetable(), changed);
    // On the server it was another clerk: said so.
    QCOMPARE(fake.texts(), QStringList{QString("课表已被%1改动，本次调课没有进行。\r\n\r\n课表已重新读取，请重新拿起要调的课。")
                                           .arg(onTestServer() ? "其他用户" : "其他程序")});
    QVERIFY(!b.w->picked());
    QCOMPARE(b.grid()->caption(13), QString("数学"));  // the grids read again
    QCOMPARE(b.tint(13), kWhite);
}

void RearrangeTest::keyboardPicksDropsAndLocks() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 22}});
    FakeUi fake;
    Bench b;
    b.shortcut(Qt::Key_F8, {});
    QVERIFY(b.w->rearranging());
    QCOMPARE(b.grid()->current(), 11);
    // Space picks up, Esc puts down.
    b.key(Qt::Key_Space);
    QVERIFY(b.w->picked());
    b.key(Qt::Key_Escape);
    QVERIFY(!b.w->picked());
    QCOMPARE(b.tint(12), kWhite);
    // L locks the lesson in hand: marked in both grids, stored.
    b.key(Qt::Key_Space);
    b.key(Qt::Key_L);
    QVERIFY(scheduling::locks::locked(idAt(1, 11)));
    QVERIFY(b.grid()->cell(11)->locked() && b.teacherGrid()->cell(11)->locked());
    QCOMPARE(b.button("cmd_suoding")->text(), QString("解锁"));
    // Arrows take the cursor to 周二第2节; Space there drops it, and a locked
    // lesson asks first.
    b.key(Qt::Key_Right);
    b.key(Qt::Key_Down);
    QCOMPARE(b.grid()->current(), 22);
    QVERIFY(b.status().startsWith("周二第2节：可以与 数学（李四） 交换"));
    fake.answer({Answer::No});
    b.key(Qt::Key_Space);
    QCOMPARE(fake.texts(), QStringList{"高一(1) 语文（张三） 周一第1节 已锁定。\r\n\r\n"
                                       "确定要把 高一(1) 语文（张三） 周一第1节 与 数学（李四） 周二第2节 交换吗？"});
    QCOMPARE(classWeek(1), (QStringList{"语文@11", "数学@22"}));
    fake.answer({Answer::Yes});
    b.key(Qt::Key_Space);
    QCOMPARE(classWeek(1), (QStringList{"数学@11", "语文@22"}));
    // The lock goes with the lesson.
    QVERIFY(scheduling::locks::locked(idAt(1, 22)));
    QVERIFY(b.grid()->cell(22)->locked() && !b.grid()->cell(11)->locked());
    // Back to 排课: a click places again.
    b.shortcut(Qt::Key_F8, {});
    QVERIFY(!b.w->rearranging());
    QCOMPARE(b.grid()->current(), 0);
}

void RearrangeTest::pickUpNeedsALessonAndDropOutsidePutsItDown() {
    School school;
    school.fixed(12, "班会");
    school.lessons(1, {{"张三", "语文", 11}});
    const QStringList before = timetable();
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(13);
    QVERIFY(!b.w->picked());
    QCOMPARE(b.status(), QString("周一第3节没有课。"));
    b.click(12);
    QVERIFY(!b.w->picked());
    QCOMPARE(b.status(), QString("周一第2节是全校固定课，不能移动。"));
    // Pressed on the lesson and let go outside the grid: put down.
    QTest::mousePress(b.grid()->widget(11), Qt::LeftButton);
    QVERIFY(b.w->picked());
    QWidget* outside = child<QWidget>(b.w.get(), "lbl_mode");
    QTest::mouseRelease(b.grid()->widget(11), Qt::LeftButton, {},
                        b.grid()->widget(11)->mapFromGlobal(outside->mapToGlobal(QPoint(2, 2))));
    QVERIFY(!b.w->picked());
    QCOMPARE(b.status(), QString("课放在了课程表以外，已放下。"));
    // The teacher grid takes no drops.
    b.click(11);
    QTest::mouseClick(b.teacherGrid()->widget(13), Qt::LeftButton);
    QVERIFY(b.w->picked());
    QCOMPARE(timetable(), before);
    QVERIFY(fake.shown.isEmpty());
}

void RearrangeTest::combinedLessonMovesWhole() {
    School school;
    scheduling::combined::save({0, 1, "高一", "语文", {1, 2}, {}});
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 14}});
    school.lessons(2, {{"张三", "语文", 11}, {"孙七", "数学", 13}});
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    QCOMPARE(b.w->picked()->rows.size(), 2);
    QCOMPARE(b.tint(12), kGreen);
    QCOMPARE(b.tip(13), QString("不能放在这里：合班的高一（2） 班这时已有课"));
    QCOMPARE(b.tip(14), QString("不能放在这里：合班课只能移到各班都空着的时间"));
    b.click(12);
    QCOMPARE(query("select bj || '@' || jc from tbkebiao where xm='张三' order by bj"), (QStringList{"1@12", "2@12"}));
    QCOMPARE(b.button("cmd_undo")->text(), QString("撤销：移动 高一(1)(2) 语文 周一第1节→周一第2节"));
    QVERIFY(fake.shown.isEmpty());
}

void RearrangeTest::clashesInRedInBothGrids() {
    School school;
    // 张三 in (1) and (2) at once, 李四's 数学 on a subject's blocked slot.
    school.subjectBlocked("数学", 12);
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}});
    school.lessons(2, {{"张三", "语文", 11}});
    FakeUi fake;
    Bench b;
    QVERIFY(b.grid()->cell(11)->alert());
    QVERIFY(b.teacherGrid()->cell(11)->alert());
    QCOMPARE(b.tip(11), QString("语文\n教师重课：教师【张三】在 周一第1节 有 2 节课（高一（1） 班、高一（2） 班）"));
    QVERIFY(b.grid()->cell(12)->alert());
    QVERIFY(!b.teacherGrid()->cell(12)->alert());  // 张三's grid: not his lesson
    QVERIFY(!b.grid()->cell(13)->alert());
    QCOMPARE(child<QLabel>(b.w.get(), "lbl_chongtu")->text(), QString("本班冲突 2 处，【张三】冲突 1 处"));
    // Declared as a combined group, the two lessons are one: no longer red.
    scheduling::combined::save({0, 1, "高一", "语文", {1, 2}, {}});
    child<QComboBox>(b.w.get(), "com_find_bj")->setEditText("2");
    child<QComboBox>(b.w.get(), "com_find_bj")->setEditText("1");
    QVERIFY(!b.grid()->cell(11)->alert());
    QCOMPARE(b.tip(11), QString());
    QCOMPARE(child<QLabel>(b.w.get(), "lbl_chongtu")->text(), QString("本班冲突 1 处，【张三】没有冲突"));
    QVERIFY(fake.shown.isEmpty());
}

// Ctrl+Z and Ctrl+Y are the workbench's wherever the focus is, the class
// box too (where the clerk has just typed the class), in 排课 and in 调课.
void RearrangeTest::undoKeysFromTheClassBoxInBothModes() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    FakeUi fake;
    Bench b;
    QLineEdit* box = child<QComboBox>(b.w.get(), "com_find_bj")->lineEdit();
    auto typeClass = [&] {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "1");
        QCOMPARE(box->text(), QString("1"));
    };
    b.click(12);  // 排课: 张三's 语文 placed at 周一第2节
    QCOMPARE(classWeek(1), (QStringList{"语文@11", "语文@12"}));
    typeClass();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(classWeek(1), QStringList{"语文@11"});
    QCOMPARE(box->text(), QString("1"));
    QCOMPARE(b.grid()->caption(11), QString("语文"));
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(classWeek(1), (QStringList{"语文@11", "语文@12"}));

    b.rearrange();  // 调课: a move, undone from the class box
    b.click(11);
    b.click(21);
    QCOMPARE(classWeek(1), (QStringList{"语文@12", "语文@21"}));
    typeClass();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(classWeek(1), (QStringList{"语文@11", "语文@12"}));
    QCOMPARE(box->text(), QString("1"));
    QVERIFY(fake.shown.isEmpty());
}

// An emptied class box: no class is chosen, and nothing of the former
// class stays on the grids to be clicked in vain.
void RearrangeTest::emptiedClassBoxClearsTheGrids() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    FakeUi fake;
    Bench b;
    QCOMPARE(b.grid()->caption(11), QString("语文"));
    QLineEdit* box = child<QComboBox>(b.w.get(), "com_find_bj")->lineEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    for (int jc : {11, 12})
        QCOMPARE(b.grid()->caption(jc), QString());
    QCOMPARE(b.teacherGrid()->caption(11), QString());
    QCOMPARE(b.w->board().lvw_bjjs->topLevelItemCount(), 0);
    b.click(12);
    QCOMPARE(classWeek(1), QStringList{"语文@11"});
    QTest::keyClicks(box, "1");
    QCOMPARE(b.grid()->caption(11), QString("语文"));
}

// The sample schools (with and without their scheduling rules) break none
// of the rules they set: what is placed keeps them; only what is still to
// place (quotas, double periods) is missing.
void RearrangeTest::sampleSchoolsKeepTheirOwnRules() {
    for (bool rules : {false, true}) {
        TempSchool school(8);
        app::g().gJnall = "8";
        sample::Size size = sample::small();
        size.rules = rules;
        sample::build(size);
        for (const scheduling::breach::Breach& b : scheduling::breach::audit()) {
            using K = scheduling::breach::Kind;
            QVERIFY2(b.kind == K::Quota || b.kind == K::Doubles,
                     qPrintable(QString("rules %1: %2").arg(rules).arg(scheduling::breach::tip(b))));
        }
    }
}

// Breaches the clerk accepted that are not of one slot show red on the
// grids too, at each of their lessons, with the reason in the tooltip.
void RearrangeTest::acceptedBreachesOfDaysDoublesAndRoomsInRed_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QList<int>>("red");  // class (1)'s slots
    QTest::addColumn<QString>("reason");
    QTest::newRow("a teacher's day beyond the maximum") << "day" << QList<int>{11, 13} << "超过每天最多节数";
    QTest::newRow("a double period split") << "double" << QList<int>{11, 13} << "连堂不足";
    QTest::newRow("a room over its capacity") << "room" << QList<int>{21} << "场地超员";
}

void RearrangeTest::acceptedBreachesOfDaysDoublesAndRoomsInRed() {
    QFETCH(QString, rule);
    QFETCH(QList<int>, red);
    QFETCH(QString, reason);
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"张三", "语文", 13}, {"李四", "数学", 21}});
    school.lessons(2, {{"孙七", "数学", 21}});
    if (rule == "day") db::insert("tb_set_js_zd", {{"xm", "张三"}, {"zd", 1}});
    if (rule == "double") {  // 语文's two lessons a week, one double period asked
        db::insert("tb_set_liantang", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xk", "语文"}, {"ts", 1}});
        db::exec("update tbbjxkkeshi set ks=2 where nj=1 and bj=1 and xk='语文'");
    }
    if (rule == "room") {
        const qint64 room = db::insert("tb_set_changdi", {{"mc", "实验室"}, {"rl", 1}});
        db::insert("tb_set_changdi_xk", {{"cd", room}, {"xk", "数学"}, {"nj", 1}, {"njmc", "高一"}});
    }
    FakeUi fake;
    Bench b;
    for (int jc : {11, 12, 13, 21, 22}) {
        QCOMPARE(b.grid()->cell(jc)->alert(), red.contains(jc));
        if (red.contains(jc)) QVERIFY2(b.tip(jc).contains(reason), qPrintable(b.tip(jc)));
    }
    // 张三's own grid shows the breaches of his lessons.
    if (rule != "room")
        for (int jc : red) QVERIFY(b.teacherGrid()->cell(jc)->alert());
    QVERIFY(child<QLabel>(b.w.get(), "lbl_chongtu")->text().startsWith("本班冲突 1 处"));
}

void RearrangeTest::lockedLessonSaysSoAndShowsAPadlock() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}});
    FakeUi fake;
    Bench b;
    b.rearrange();
    b.click(11);
    b.key(Qt::Key_L);
    b.key(Qt::Key_Escape);
    SlotCell* cell = b.grid()->cell(11);
    QVERIFY(cell->locked());
    QVERIFY2(cell->tipText().contains("已锁定"), qPrintable(cell->tipText()));
    QVERIFY(!b.grid()->cell(12)->tipText().contains("已锁定"));
    QVERIFY(b.teacherGrid()->cell(11)->tipText().contains("已锁定"));
    // A padlock that can be seen: at least 12 px wide in a cell of the usual size.
    cell->resize(cell->sizeHint());
    QVERIFY2(cell->padlockRect().width() >= 12, qPrintable(QString::number(cell->padlockRect().width())));
    QVERIFY(cell->rect().contains(cell->padlockRect()));
}

// One colour, one meaning: none of the class grid's tints while a lesson is
// picked up (in either shade) is a colour the teacher grid shades with.
void RearrangeTest::tintsMeanNothingTheTeacherGridShades() {
    QList<QColor> tints{pickedColour()};
    for (Colour c : {Colour::Move, Colour::Swap, Colour::Breaks, Colour::Refused}) {
        scheduling::rearrange::Verdict v;
        v.colour = c;
        tints << tintColour(v);
        v.norms = QStringList{"周一中间有空节"};
        tints << tintColour(v);
    }
    for (scheduling::Shade s : {scheduling::Shade::Free, scheduling::Shade::SubjectBlocked, scheduling::Shade::TeacherBlocked}) {
        const QColor shade = shadeColour(s);
        for (const QColor& t : tints) {
            // Alike to the eye: the same hue family (within 25 degrees) and both pale or both strong.
            const int dh = std::abs(t.hslHue() - shade.hslHue());
            const bool sameHue = std::min(dh, 360 - dh) < 25;
            QVERIFY2(!(sameHue && std::abs(t.hslSaturation() - shade.hslSaturation()) < 90),
                     qPrintable(t.name() + " ~ " + shade.name()));
        }
    }
}

// Step names on the undo and redo buttons leave the status line its room:
// a refused drop's reason shows whole at 1366 x 768.
void RearrangeTest::statusKeepsTheWholeReasonBesideLongStepNames() {
    School school;
    school.fixed(18, "班会活动与心理健康教育");
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}, {"王五", "英语", 13}});
    FakeUi fake;
    Bench b;
    b.w->showNormal();
    b.w->resize(1366, 700);
    b.rearrange();
    b.click(11);
    b.click(14);  // a move: the undo button names it
    b.click(12);
    b.click(13);  // a swap: likewise
    b.shortcut(Qt::Key_Z, Qt::ControlModifier);  // redo names one too
    QVERIFY(b.button("cmd_undo")->text().startsWith("撤销："));
    QVERIFY(b.button("cmd_redo")->text().startsWith("重做："));
    b.click(14);
    b.click(18);  // refused: the fixed lesson
    const QString reason = b.status();
    QVERIFY2(reason.contains("这时是全校固定课“班会活动与心理健康教育”"), qPrintable(reason));
    auto* bar = child<QStatusBar>(b.w.get(), "sta_pk");
    QVERIFY2(bar->fontMetrics().horizontalAdvance(reason) + 12 <= bar->width(),
             qPrintable(QString("%1 px in %2 px").arg(bar->fontMetrics().horizontalAdvance(reason)).arg(bar->width())));
}

void RearrangeTest::readOnlyUserCannotRearrange() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}});
    app::g().gQx = app::kRoleReadOnly;
    FakeUi fake;
    Bench b;
    for (const char* name : {"cmd_tiaoke", "cmd_suoding", "cmd_undo", "cmd_redo"}) QVERIFY(!b.button(name)->isEnabled());
    b.shortcut(Qt::Key_F8, {});
    QVERIFY(!b.w->rearranging());
    app::g().gQx = app::kRoleAdmin;
}

void RearrangeTest::locksSurviveAutomaticCompletionWithClearing() {
    School school;
    school.lessons(1, {{"张三", "语文", 11}, {"李四", "数学", 12}, {"王五", "英语", 13}});
    FakeUi fake;
    const QStringList locked = query("select * from tbkebiao where nj=1 and bj=1 and jc=12");
    {
        Bench b;
        b.rearrange();
        b.click(12);
        b.key(Qt::Key_L);
        b.key(Qt::Key_Escape);
    }
    // F5 with "先清除所选范围内的课表" for the class.
    const autoschedule::Input in = autoschedule::read({1, "高一", 1}, true);
    QCOMPARE(in.lockedKept, 1);
    autoschedule::Options o = autoschedule::optionsOf(autoschedule::defaultSettings());
    o.seconds = 10;
    const autoschedule::Solution s = autoschedule::solve(in.model, o);
    QString why;
    QVERIFY2(autoschedule::write(in, s, nullptr, &why), qPrintable(why));
    QCOMPARE(query("select * from tbkebiao where nj=1 and bj=1 and jc=12"), locked);
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=1 and bj=1"), 15);
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=1 and bj=1 and jc=12"), 1);
}

// ---- the tint against the rules, on the large sample school ---------------------

namespace {

// The rules, checked here on their own: where the lesson of class (nj, bj)
// at a may go among the slots of the class.
struct Lesson {
    qint64 id;
    int bj;
    QString xm, xk;
    int jc;
};
QList<Lesson> lessonsWhere(const QString& where, const QVariantList& args) {
    QList<Lesson> out;
    QSqlQuery q = db::exec("select ID, bj, xm, xk, jc from tbkebiao where " + where + " order by ID", args);
    while (q.next()) out << Lesson{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(), q.value(4).toInt()};
    return out;
}
bool blocked(const QString& table, const QString& column, const QString& name, int jc) {
    return db::exists(QString("select ID from %1 where %2=? and jc=?").arg(table, column), {name, jc});
}
// The colour and the words of the reason the tooltip must hold.
std::pair<Colour, QStringList> expected(int nj, const Lesson& l, int b) {
    if (db::exists("select ID from tb_gudingPk where jc=?", {b})) return {Colour::Refused, {"固定课"}};
    const QList<Lesson> here = lessonsWhere("nj=? and bj=? and jc=?", {nj, l.bj, b});
    for (const Lesson& h : here)
        if (h.xm == l.xm) return {Colour::Refused, {"本班已有课"}};
    if (here.size() > 1) return {Colour::Refused, {"不能交换"}};
    QStringList why;
    auto teacherAt = [&](const QString& xm, int jc, qint64 except) {
        for (const Lesson& o : lessonsWhere("xm=? and jc=?", {xm, jc}))
            if (o.id != except && !(o.bj == l.bj && here.size() == 1 && o.id == here[0].id)) return true;
        return false;
    };
    if (teacherAt(l.xm, b, l.id)) why << "【" + l.xm + "】这时在";
    if (blocked("tb_set_js_hd", "xm", l.xm, b)) why << "教师禁排：【" + l.xm + "】";
    if (blocked("tb_set_xk_hd", "xk", l.xk, b)) why << "学科禁排：" + l.xk;
    if (here.size() == 1) {
        const Lesson& n = here[0];
        if (teacherAt(n.xm, l.jc, n.id)) why << "【" + n.xm + "】这时在";
        if (blocked("tb_set_js_hd", "xm", n.xm, l.jc)) why << "教师禁排：【" + n.xm + "】";
        if (blocked("tb_set_xk_hd", "xk", n.xk, l.jc)) why << "学科禁排：" + n.xk;
    }
    if (!why.isEmpty()) return {Colour::Breaks, why};
    return {here.isEmpty() ? Colour::Move : Colour::Swap, {}};
}

// The school's norms a move or swap that keeps the rules makes worse in the
// class, counted here on their own: the words the tooltip must hold (none:
// the plain tint). A subject in two separate runs of a day, a free period
// before the day's last lesson (the fixed lesson counts), a subject of three
// lessons a week on neighbouring days.
QStringList normsWorse(int nj, const Lesson& l, int b) {
    const int periods = app::g().jnall();
    const QList<Lesson> here = lessonsWhere("nj=? and bj=? and jc=?", {nj, l.bj, b});
    struct At {
        QString xk;
        int before, after;
    };
    QList<At> week;
    for (const Lesson& x : lessonsWhere("nj=? and bj=?", {nj, l.bj})) {
        if (slot::period(x.jc) > periods) continue;
        const int after = x.id == l.id ? b : (here.size() == 1 && x.id == here[0].id ? l.jc : x.jc);
        week << At{x.xk, x.jc, after};
    }
    QList<int> fixed;
    for (const QString& jc : query("select jc from tb_gudingPk")) fixed << jc.toInt();
    auto periodsOn = [&](int day, bool after, const QString& xk) {
        QSet<int> taken;
        for (const At& a : week)
            if ((xk.isEmpty() || a.xk == xk) && slot::day(after ? a.after : a.before) == day)
                taken << slot::period(after ? a.after : a.before);
        if (xk.isEmpty())
            for (int jc : fixed)
                if (slot::day(jc) == day && slot::period(jc) <= periods) taken << slot::period(jc);
        return taken;
    };
    auto runs = [](const QSet<int>& p) {
        int n = 0;
        for (int x : p) n += !p.contains(x - 1);
        return n;
    };
    auto gaps = [](const QSet<int>& p) {
        const int last = p.isEmpty() ? 0 : *std::max_element(p.begin(), p.end());
        return last - int(p.size());
    };
    QStringList subjects{l.xk};
    if (here.size() == 1 && here[0].xk != l.xk) subjects << here[0].xk;
    const QList<int> days = slot::day(l.jc) == slot::day(b) ? QList<int>{slot::day(b)} : QList<int>{slot::day(l.jc), slot::day(b)};
    QStringList words;
    for (const QString& xk : subjects) {
        for (int d : days)
            if (runs(periodsOn(d, true, xk)) > 1 && runs(periodsOn(d, true, xk)) > runs(periodsOn(d, false, xk)))
                words << "“" + xk + "”有两节";
        if (std::count_if(week.begin(), week.end(), [&](const At& a) { return a.xk == xk; }) == 3) {
            auto neighbours = [&](bool after) {
                int n = 0;
                for (int d = 1; d < 5; ++d) n += !periodsOn(d, after, xk).isEmpty() && !periodsOn(d + 1, after, xk).isEmpty();
                return n;
            };
            if (neighbours(true) > neighbours(false)) words << "相邻的两天";
        }
    }
    for (int d : days)
        if (gaps(periodsOn(d, true, {})) > gaps(periodsOn(d, false, {}))) words << slot::shortDayName(d) + "中间有空节";
    return words;
}

const QString& largeSchool() {
    static const QString path = sample::openTemporary(sample::large());
    return path;
}

}  // namespace

void RearrangeTest::tintAgreesWithTheRulesOnTheLargeSchool_data() {
    // What is planted around the lesson of 高一(1) at 周二第3节 before the
    // pick-up, and the colour that must show at the target.
    QTest::addColumn<QString>("plant");
    QTest::addColumn<Colour>("colour");
    QTest::newRow("green: an empty slot, the teacher free") << "empty" << Colour::Move;
    QTest::newRow("blue: a swap that keeps the rules") << "swap" << Colour::Swap;
    QTest::newRow("amber: the teacher busy in another class") << "busy" << Colour::Breaks;
    QTest::newRow("amber: the teacher's blocked slot") << "teacherBlocked" << Colour::Breaks;
    QTest::newRow("amber: the subject's blocked slot") << "subjectBlocked" << Colour::Breaks;
    QTest::newRow("amber: the other lesson's teacher busy at the start") << "partnerBusy" << Colour::Breaks;
    QTest::newRow("red: a fixed lesson") << "fixed" << Colour::Refused;
    QTest::newRow("red: the teacher already in the class") << "same" << Colour::Refused;
}

void RearrangeTest::tintAgreesWithTheRulesOnTheLargeSchool() {
    QFETCH(QString, plant);
    QFETCH(Colour, colour);
    largeSchool();
    FakeUi fake;
    db::Transaction outer;  // everything planted goes again
    const int a = 23, target = 41;
    const QList<Lesson> at = lessonsWhere("nj=1 and bj=1 and jc=?", {a});
    QVERIFY(!at.isEmpty());
    const Lesson l = at[0];
    auto clearTarget = [&] { db::exec("delete from tbkebiao where nj=1 and bj=1 and jc=?", {target}); };
    auto freeTeacher = [&](const QString& xm, int jc) {
        db::exec("delete from tbkebiao where xm=? and jc=? and not (nj=1 and bj=1)", {xm, jc});
        db::exec("delete from tb_set_js_hd where xm=? and jc=?", {xm, jc});
    };
    db::exec("delete from tb_set_xk_hd where jc=? or jc=?", {a, target});
    db::exec("delete from tb_gudingPk where jc=?", {target});
    freeTeacher(l.xm, target);
    if (plant == "empty" || plant == "busy" || plant == "teacherBlocked" || plant == "subjectBlocked" || plant == "fixed")
        clearTarget();
    if (plant == "swap" || plant == "partnerBusy" || plant == "same") {
        const QList<Lesson> there = lessonsWhere("nj=1 and bj=1 and jc=?", {target});
        QVERIFY(!there.isEmpty());
        db::exec("delete from tbkebiao where nj=1 and bj=1 and jc=? and ID<>?", {target, there[0].id});
        if (plant == "same") db::exec("update tbkebiao set xm=? where ID=?", {l.xm, there[0].id});
        else freeTeacher(there[0].xm, a);
        if (there[0].xm == l.xm && plant != "same") db::exec("update tbkebiao set xm='代课' where ID=?", {there[0].id});
        if (plant == "partnerBusy")
            db::insert("tbkebiao", {{"nj", 1}, {"njmc", "高一"}, {"bj", 9}, {"xm", lessonsWhere("ID=?", {there[0].id})[0].xm},
                                    {"xk", "数学"}, {"jc", a}});
    }
    if (plant == "busy") db::insert("tbkebiao", {{"nj", 1}, {"njmc", "高一"}, {"bj", 9}, {"xm", l.xm}, {"xk", l.xk}, {"jc", target}});
    if (plant == "teacherBlocked") db::insert("tb_set_js_hd", {{"xm", l.xm}, {"xk", l.xk}, {"py", ""}, {"jc", target}});
    if (plant == "subjectBlocked") db::insert("tb_set_xk_hd", {{"xk", l.xk}, {"jc", target}});
    if (plant == "fixed") db::insert("tb_gudingPk", {{"jc", target}, {"mc", "班会"}});

    Bench b;
    b.rearrange();
    QTest::mouseClick(b.grid()->widget(a), Qt::LeftButton);
    QVERIFY(b.w->picked());
    const qint64 picked = b.w->picked()->row().id;
    const Lesson mine = lessonsWhere("ID=?", {picked})[0];
    QCOMPARE(expected(1, mine, target).first, colour);
    // And every slot of the week against the rules and the norms checked
    // here: the colour, lighter where the norms get worse, and the words.
    for (int jc : slot::all()) {
        if (slot::period(jc) > app::g().jnall() || jc == a) continue;
        auto [want, words] = expected(1, mine, jc);
        scheduling::rearrange::Verdict v;
        v.colour = want;
        if (want == Colour::Move || want == Colour::Swap) v.norms = normsWorse(1, mine, jc);
        words << v.norms;
        QVERIFY2(b.tint(jc) == tintColour(v),
                 qPrintable(QString("%1: %2 (%3)").arg(slot::name(jc), b.tip(jc), words.join(","))));
        for (const QString& w : words) QVERIFY2(b.tip(jc).contains(w), qPrintable(slot::name(jc) + ": " + b.tip(jc) + " / " + w));
        if (v.norms.isEmpty() && want == Colour::Move) QCOMPARE(b.tip(jc), QString("可以移到这里"));
    }
    b.w.reset();
}

QTEST_MAIN(RearrangeTest)
#include "tst_rearrange.moc"
