// Daily changes in a two-week school: a date teaches the lessons of its week
// (and a make-up day those of the week it follows), so an absence lists, the
// suggestions free, a change accepts and the dated week shows only the
// lessons of that date's week.
#include "datedweek.h"
#include "dayplan.h"
#include "dates.h"
#include "db.h"
#include "lessonchanges.h"
#include "suggest.h"
#include "frmtdk_xiaoli.h"
#include "tdkkit.h"
#include "uikit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tdk;
using namespace tdkkit;

namespace {

// The term begins on Tuesday 2026-09-01, whose week is 单周; 2026-12-14 is
// then in 双周 and 2026-12-07 in 单周.
const QDate kOddMonday(2026, 12, 7);

// The small school of the daily changes, two-week: besides its lessons,
// 钱七 teaches 高一(3) 数学 at 周一第3节 in 单周 only. The make-up Saturday
// of the 双周 week follows Monday of 单周 when oddMakeUp.
struct School : TempSchool {
    Calendar c;
    explicit School(bool oddMakeUp = false) {
        school(*this);
        twoweek::saveCycle({true, {}, false});
        lesson(1, 3, "钱七", "数学", 13, twoweek::Odd);
        QList<SpecialDay> days;
        for (int d = 1; d <= 7; ++d) days << SpecialDay{QDate(2026, 10, d), SpecialDay::NoLessons, 0, "国庆节"};
        days << SpecialDay{kMakeUp, SpecialDay::MakeUp, 1, "调休", oddMakeUp ? twoweek::Odd : twoweek::Every};
        saveCalendar(Calendar(QDate(2026, 9, 1), QDate(2027, 1, 22), days));
        c = Calendar::load();
    }
};

Lesson qianqi(const QDate& d) { return lesson(d, 13, 1, 3, "钱七", "数学"); }

}  // namespace

class TwoWeekCover : public QObject {
    Q_OBJECT
private slots:
    void theWeeksOfTheCalendar();
    void aDateTeachesItsWeeksLessonsOnly_data();
    void aDateTeachesItsWeeksLessonsOnly();
    void calendarScreenSetsTheWeekOfAMakeUpDay();
};

void TwoWeekCover::theWeeksOfTheCalendar() {
    {
        School s(true);
        QCOMPARE(s.c.timetableParity(kOddMonday), int(twoweek::Odd));
        QCOMPARE(s.c.timetableParity(kMonday), int(twoweek::Even));
        QCOMPARE(s.c.timetableParity(kMakeUp), int(twoweek::Odd));
        // The day's note names the other week it follows, not its own.
        QCOMPARE(timetableDayText(s.c, kMakeUp), QString("按单周周一课表上课"));
    }
    School s(false);
    QCOMPARE(s.c.timetableParity(kMakeUp), int(twoweek::Even));
    QCOMPARE(timetableDayText(s.c, kMakeUp), QString("按周一课表上课"));
}

// For each date: whether 钱七's 单周 lesson is listed when 钱七 is away,
// whether 钱七 is offered to cover 张三's lesson at the same period (busy
// with her own lesson in 单周), whether a change of her lesson is accepted,
// whether 一键安排 takes it up, and whether the class's dated week shows it.
void TwoWeekCover::aDateTeachesItsWeeksLessonsOnly_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("oddMakeUp");
    QTest::addColumn<bool>("taught");
    QTest::newRow("Monday of 单周") << kOddMonday << false << true;
    QTest::newRow("Monday of 双周") << kMonday << false << false;
    QTest::newRow("make-up day of 双周 following its own week") << kMakeUp << false << false;
    QTest::newRow("make-up day of 双周 following 单周") << kMakeUp << true << true;
}

void TwoWeekCover::aDateTeachesItsWeeksLessonsOnly() {
    QFETCH(QDate, day);
    QFETCH(bool, oddMakeUp);
    QFETCH(bool, taught);
    FakeUi fake;
    School s(oddMakeUp);
    bool offered = false;
    for (const Candidate& c : suggest(s.c, zhangsan(day, 3), Options{}, {}, QDateTime(day, QTime(6, 0))).teachers)
        offered |= c.xm == "钱七";
    QCOMPARE(offered, !taught);

    absent("钱七", day, 1, day, 9);
    bool listed = false;
    for (const BoardRow& r : board(s.c, day, day)) listed |= r.lesson.sameAs(qianqi(day));
    QCOMPARE(listed, taught);

    bool planned = false;
    for (const PlanRow& r : propose(s.c, day, day, Options{}, QDateTime(day, QTime(6, 0))).rows)
        planned |= r.row.lesson.sameAs(qianqi(day));
    QCOMPARE(planned, taught);

    const DatedWeek w = datedClassWeek(s.c, day, 1, 3);
    const int cell = (day.dayOfWeek() - 1) * 9 + 3 - 1;
    QCOMPARE(w.captions[size_t(cell)].contains("数学"), taught);

    const Outcome o = recordChange(s.c, qianqi(day), Choice{Kind::Substitute, "李四"}, 0, false);
    QCOMPARE(o.status == Outcome::Saved, taught);
}

// 校历设置 itself gives a make-up day its week, in a two-week school only.
void TwoWeekCover::calendarScreenSetsTheWeekOfAMakeUpDay() {
    FakeUi fake;
    School s;
    {
        FrmTdk_xiaoli w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* week = child<QComboBox>(&w, "com_zhou");
        QVERIFY(week->isVisible() && !week->isEnabled());
        // Saturday 2026-12-12 (in 单周) teaches Wednesday of 双周.
        chooseItem(child<QComboBox>(&w, "com_lx"), "调休上课");
        QVERIFY(week->isEnabled());
        QLineEdit* day = child<QLineEdit>(&w, "rq1");
        day->clear();
        QTest::keyClicks(day, "2026-12-12");
        chooseItem(child<QComboBox>(&w, "com_xq"), "上星期三的课");
        chooseItem(week, "双周的课");
        QTest::mouseClick(child<QPushButton>(&w, "cmd_add"), Qt::LeftButton);
        bool listed = false;
        auto* list = child<QTreeWidget>(&w, "lvw_rq");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed |= list->topLevelItem(i)->text(1) == "2026-12-12" && list->topLevelItem(i)->text(4) == "周三（双周）";
        QVERIFY(listed);
        QTest::mouseClick(child<QPushButton>(&w, "cmd_save"), Qt::LeftButton);
        QCOMPARE(fake.texts(), QStringList{"校历已保存！"});
    }
    const Calendar c = Calendar::load();
    QCOMPARE(c.timetableDay(QDate(2026, 12, 12)), 3);
    QCOMPARE(c.timetableParity(QDate(2026, 12, 12)), int(twoweek::Even));
    // The other make-up day kept its week.
    QCOMPARE(c.timetableParity(kMakeUp), int(twoweek::Even));
    // A school whose weeks are alike does not see the choice.
    twoweek::saveCycle({false, {}, false});
    FrmTdk_xiaoli plain;
    plain.show();
    QVERIFY(!child<QComboBox>(&plain, "com_zhou")->isVisible());
}

QTEST_MAIN(TwoWeekCover)
#include "tst_twoweek_cover.moc"
