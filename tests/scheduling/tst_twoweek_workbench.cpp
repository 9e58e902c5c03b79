// The workbench in a two-week school, driven by clicks: placing asks for the
// week where a quota has a half or the slot holds the other week's lesson, a
// teacher is busy only in the weeks she teaches, a lesson of one week is
// refused where the class has a lesson every week, and the grids show both
// lessons of a slot with their weeks and teachers.
#include "db.h"
#include "frmpaike.h"
#include "scheduleboard.h"
#include "slotgrid.h"
#include "testkit.h"
#include "twoweek.h"
#include "uikit.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

const QString kWeekTitle = QStringLiteral("提示 - 单双周");

// 高一 of two classes in a two-week school: 音乐 张三 (half a lesson a week in
// both classes), 美术 李四 (half a lesson in (1)), 语文 王五 (five lessons in (1)).
struct School : TempSchool {
    School() {
        grade(1, "高一", 2);
        subjects({"语文", "音乐", "美术"});
        for (auto [xm, xk] : {std::pair{"王五", "语文"}, {"张三", "音乐"}, {"李四", "美术"}}) teacher(xm, xk);
        for (int bj : {1, 2}) {
            assign(1, bj, "音乐", "张三");
            halfQuota(1, bj, "音乐", 1);
        }
        assign(1, 1, "美术", "李四");
        halfQuota(1, 1, "美术", 1);
        assign(1, 1, "语文", "王五");
        quota(1, 1, "语文", 5);
        twoweek::saveCycle({true, {}, false});
    }
};

// The lessons as "class|subject|slot|week".
QStringList lessons() { return query("select k.bj, k.xk, k.jc, coalesce(w.dsz, 0) from tbkebiao k left join tb_kebiao_dsz w on w.kbid=k.ID order by k.ID"); }

struct Screen {
    std::unique_ptr<FrmPaike> w{FrmPaike::create()};
    Screen() { w->show(); }
    ScheduleBoard& board() const { return w->board(); }
    SlotGrid* classGrid() const { return board().cmdbjkb; }
    void classAndSubject(int bj, const QString& xk) {
        child<QComboBox>(w.get(), "com_find_bj")->setEditText(QString::number(bj));
        QTreeWidget* list = board().lvw_bjjs;
        ::clickRow(list, rowOf(list, xk, 2));
    }
    void left(int jc) { QTest::mouseClick(classGrid()->widget(jc), Qt::LeftButton); }
};

QString weekQuestion(const QString& lesson) {
    return lesson + "还差 0.5 节课，这节课上哪一周？\r\n\r\n（1）、排在单周 ----- 请按“是”\r\n\r\n（2）、排在双周 ----- 请按“否”"
                    "\r\n\r\n（3）、不排课 ------- 请按“取消”";
}

}  // namespace

class TwoWeekWorkbench : public QObject {
    Q_OBJECT
private slots:
    void aPairInOneSlot();
    void teacherBusyOnlyInHerWeeks_data();
    void teacherBusyOnlyInHerWeeks();
    void oneWeekRefusedOnAnEveryWeekLesson();
    void undoAndRedoKeepTheWeek();
};

// 音乐 in 单周, then 美术 beside it in 双周: both asked, both shown. The
// week's question cancelled writes nothing.
void TwoWeekWorkbench::aPairInOneSlot() {
    School school;
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "音乐");
    fake.answer({Answer::Cancel, Answer::Yes});
    s.left(23);
    QVERIFY(lessons().isEmpty());
    QCOMPARE(s.classGrid()->caption(23), QString());
    s.left(23);
    QCOMPARE(fake.texts(), QStringList(2, weekQuestion("“音乐（张三）”")));
    QCOMPARE(fake.last().title, kWeekTitle);
    QCOMPARE(lessons(), QStringList{"1|音乐|23|1"});
    QCOMPARE(s.classGrid()->caption(23), QString("音乐(单)"));
    QCOMPARE(child<QLineEdit>(s.w.get(), "txt_sel_jskeshi")->text(), QString("已排/应排课时：0.5/0.5 合格"));

    fake.clear();
    s.classAndSubject(1, "美术");
    fake.answer({Answer::Yes});
    s.left(23);
    QCOMPARE(fake.texts(), QStringList{"高一(1) 周二第3节 单周有“音乐（张三）”。\r\n\r\n是否把“美术（李四）”排在双周？"});
    QCOMPARE(lessons(), (QStringList{"1|音乐|23|1", "1|美术|23|2"}));
    QCOMPARE(s.classGrid()->caption(23), QString("音乐(单)/美术(双)"));
    QCOMPARE(s.classGrid()->cell(23)->tipText(), QString("音乐(单)/美术(双)\n单周：音乐（张三）\n双周：美术（李四）"));
    QVERIFY(!s.classGrid()->cell(23)->alert());  // no clash in either week
    // A lesson every week (no half in its quota) is asked nothing more.
    fake.clear();
    s.classAndSubject(1, "语文");
    s.left(11);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(lessons().last(), QString("1|语文|11|0"));
    QCOMPARE(s.classGrid()->caption(11), QString("语文"));
}

void TwoWeekWorkbench::teacherBusyOnlyInHerWeeks_data() {
    QTest::addColumn<Answer>("week");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("caption");  // her slot, 单周 first
    QTest::newRow("双周 beside her 单周 lesson of the other class") << Answer::No << false << "1.2(单)/1.1(双)";
    QTest::newRow("单周 like her lesson of the other class") << Answer::Yes << true << "1.1(单)/1.2(单)";
}

// 张三 teaches 高一(2) in 单周 at the slot: 高一(1) in 双周 is no clash, in
// 单周 it is (drawn red, as a clash of every week is).
void TwoWeekWorkbench::teacherBusyOnlyInHerWeeks() {
    QFETCH(Answer, week);
    QFETCH(bool, busy);
    QFETCH(QString, caption);
    School school;
    school.lesson(1, 2, "张三", "音乐", 23, twoweek::Odd);
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "音乐");
    QCOMPARE(s.board().cmdgrkb->caption(23), QString("1.2(单)"));
    fake.answer({week});
    s.left(23);
    QCOMPARE(fake.texts(), QStringList{weekQuestion("“音乐（张三）”")});
    QCOMPARE(lessons().last(), QString("1|音乐|23|%1").arg(week == Answer::Yes ? 1 : 2));
    QCOMPARE(s.board().cmdgrkb->caption(23), caption);
    QCOMPARE(s.board().cmdgrkb->cell(23)->alert(), busy);
}

// Half a lesson of 音乐 where 语文 is taught every week: refused, naming 语文.
void TwoWeekWorkbench::oneWeekRefusedOnAnEveryWeekLesson() {
    School school;
    school.lesson(1, 1, "王五", "语文", 23);
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "音乐");
    s.left(23);
    QCOMPARE(fake.texts(), QStringList{"高一(1) 周二第3节 每周都有“语文（王五）”，“音乐（张三）”只差单周或双周的半节课，不能排在这里！"});
    QCOMPARE(lessons(), QStringList{"1|语文|23|0"});
}

// A lesson of 单周 taken away by 撤销 comes back in 单周 by 重做.
void TwoWeekWorkbench::undoAndRedoKeepTheWeek() {
    School school;
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "音乐");
    fake.answer({Answer::Yes});
    s.left(23);
    QCOMPARE(lessons(), QStringList{"1|音乐|23|1"});
    QTest::mouseClick(child<QToolButton>(s.w.get(), "cmd_undo"), Qt::LeftButton);
    QVERIFY(lessons().isEmpty());
    QCOMPARE(s.classGrid()->caption(23), QString());
    QTest::mouseClick(child<QToolButton>(s.w.get(), "cmd_redo"), Qt::LeftButton);
    QCOMPARE(lessons(), QStringList{"1|音乐|23|1"});
    QCOMPARE(s.classGrid()->caption(23), QString("音乐(单)"));
}

QTEST_MAIN(TwoWeekWorkbench)
#include "tst_twoweek_workbench.moc"
