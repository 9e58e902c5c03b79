// Two-week timetables: which week a date is in, the cycle and the make-up
// days' weeks as stored, quotas typed with half lessons.
#include "db.h"
#include "frmpkset_sys_jieshu.h"
#include "termcalendar.h"
#include "termdays.h"
#include "testkit.h"
#include "testplatform.h"
#include "twoweek.h"
#include "uikit.h"
#include "weekcycle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using tdk::Calendar;
using tdk::SpecialDay;
using twoweek::Cycle;

Q_DECLARE_METATYPE(Cycle)

namespace {

const int E = twoweek::Every, O = twoweek::Odd, D = twoweek::Even;

// 2026-09-01 (a Tuesday) to 2027-01-22; the week of 5 October without
// lessons, Saturday 26 September teaching Friday's lessons.
Calendar term(const Cycle& c, const QList<QDate>& off = {}, int makeUpWeek = E) {
    QList<SpecialDay> days;
    for (const QDate& d : off) days << SpecialDay{d, SpecialDay::NoLessons, 0, {}};
    for (int d = 5; d <= 9; ++d) days << SpecialDay{QDate(2026, 10, d), SpecialDay::NoLessons, 0, QStringLiteral("国庆节")};
    days << SpecialDay{QDate(2026, 9, 26), SpecialDay::MakeUp, 5, {}, makeUpWeek};
    Calendar cal(QDate(2026, 9, 1), QDate(2027, 1, 22), days);
    cal.setCycle(c);
    return cal;
}

// Clicks a radio button or check box on its mark, as the clerk does.
void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

}  // namespace

class TwoWeek : public QObject {
    Q_OBJECT
private slots:
    void weekOfADate_data();
    void weekOfADate();
    void makeUpDayFollowsItsWeek();
    void storedAndReadBack();
    void halvesTyped_data();
    void halvesTyped();
    void cycleSetOnTheScreen();
    void goingBackListsWhatIsInTheWay();
};

void TwoWeek::weekOfADate_data() {
    QTest::addColumn<Cycle>("cycle");
    QTest::addColumn<QList<QDate>>("off");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("parity");
    const Cycle plain{true, {}, false};
    const Cycle paused{true, {}, true};
    QTest::newRow("every week alike") << Cycle{} << QList<QDate>{} << QDate(2026, 9, 8) << E;
    QTest::newRow("first week") << plain << QList<QDate>{} << QDate(2026, 9, 1) << O;
    QTest::newRow("its Sunday") << plain << QList<QDate>{} << QDate(2026, 9, 6) << O;
    QTest::newRow("second week") << plain << QList<QDate>{} << QDate(2026, 9, 7) << D;
    QTest::newRow("third week") << plain << QList<QDate>{} << QDate(2026, 9, 18) << O;
    QTest::newRow("outside the term") << plain << QList<QDate>{} << QDate(2026, 8, 31) << E;
    QTest::newRow("after the term") << plain << QList<QDate>{} << QDate(2027, 1, 25) << E;
    QTest::newRow("holiday week counts") << plain << QList<QDate>{} << QDate(2026, 10, 12) << O;
    QTest::newRow("paused: the week after") << paused << QList<QDate>{} << QDate(2026, 10, 12) << D;
    QTest::newRow("paused: the holiday week itself") << paused << QList<QDate>{} << QDate(2026, 10, 6) << D;
    QTest::newRow("paused: before it") << paused << QList<QDate>{} << QDate(2026, 9, 28) << O;
    QTest::newRow("first week without lessons")
        << plain << QList<QDate>{QDate(2026, 9, 1), QDate(2026, 9, 2), QDate(2026, 9, 3), QDate(2026, 9, 4)}
        << QDate(2026, 9, 7) << O;
    QTest::newRow("单周 named") << Cycle{true, QDate(2026, 9, 9), false} << QList<QDate>{} << QDate(2026, 9, 10) << O;
    QTest::newRow("before the named 单周") << Cycle{true, QDate(2026, 9, 9), false} << QList<QDate>{} << QDate(2026, 9, 1)
                                           << D;
    QTest::newRow("单周 named before the term") << Cycle{true, QDate(2026, 8, 26), false} << QList<QDate>{}
                                                << QDate(2026, 9, 1) << D;
    QTest::newRow("paused, 单周 named after the holiday")
        << Cycle{true, QDate(2026, 10, 14), true} << QList<QDate>{} << QDate(2026, 9, 28) << D;
}

void TwoWeek::weekOfADate() {
    QFETCH(Cycle, cycle);
    QFETCH(QList<QDate>, off);
    QFETCH(QDate, day);
    QFETCH(int, parity);
    QCOMPARE(term(cycle, off).parity(day), parity);
}

// A make-up day teaches the weekday and the week the calendar names; by
// default the week it stands in.
void TwoWeek::makeUpDayFollowsItsWeek() {
    const Cycle c{true, {}, false};
    QCOMPARE(term(c).parity(QDate(2026, 9, 26)), D);
    QCOMPARE(term(c).timetableParity(QDate(2026, 9, 26)), D);
    QCOMPARE(term(c, {}, O).timetableParity(QDate(2026, 9, 26)), O);
    QCOMPARE(term(c, {}, O).timetableParity(QDate(2026, 9, 25)), D);  // only the make-up day
    QCOMPARE(term(Cycle{}, {}, O).timetableParity(QDate(2026, 9, 26)), E);
    QCOMPARE(tdk::specialText(term(c, {}, O).days().last()), QString("9月26日（周六）上周五（单周）的课"));
    Calendar bad = term(c);
    QList<SpecialDay> days = bad.days();
    days.last().week = 7;
    QVERIFY(tdk::checkCalendar(Calendar(bad.first(), bad.last(), days)).contains("单周或双周"));
}

// The cycle and a make-up day's week are stored and read back; changing the
// term's holidays keeps the make-up day's week.
void TwoWeek::storedAndReadBack() {
    FakeUi fake;
    TempSchool school;
    QCOMPARE(twoweek::cycle(), Cycle{});
    const Cycle c{true, QDate(2026, 9, 9), true};
    twoweek::saveCycle(c);
    QCOMPARE(twoweek::cycle(), c);
    QVERIFY(twoweek::alternating());
    tdk::saveCalendar(term(c, {}, O));
    QCOMPARE(Calendar::load().cycle(), c);
    QCOMPARE(Calendar::load().days().first().week, O);  // in date order
    QCOMPARE(Calendar::load().timetableParity(QDate(2026, 9, 26)), O);
    termdays::Term t = termdays::read();
    t.off << QDate(2026, 11, 11);
    termdays::save(t);
    QCOMPARE(Calendar::load().days().size(), 7);
    QCOMPARE(Calendar::load().timetableParity(QDate(2026, 9, 26)), O);
    twoweek::saveCycle(Cycle{});
    QCOMPARE(Calendar::load().timetableParity(QDate(2026, 9, 26)), E);
}

void TwoWeek::halvesTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("halves");  // -1: refused
    QTest::newRow("whole") << "2" << 4;
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("one and a half") << "1.5" << 3;
    QTest::newRow("a half") << "0.5" << 1;
    QTest::newRow("full width") << "１．５" << 3;
    QTest::newRow("blanks") << " 3 " << 6;
    QTest::newRow("point nought") << "2.0" << 4;
    QTest::newRow("the most") << "45" << 90;
    QTest::newRow("quarter") << "1.25" << -1;
    QTest::newRow("words") << "一节半" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("point alone") << "1." << -1;
    QTest::newRow("no whole part") << ".5" << -1;
    QTest::newRow("other fraction") << "1.3" << -1;
    QTest::newRow("beyond the most") << "45.5" << -1;
    QTest::newRow("vulgar fraction") << "1½" << -1;
}

void TwoWeek::halvesTyped() {
    QFETCH(QString, text);
    QFETCH(int, halves);
    const std::optional<int> got = twoweek::parseHalves(text, 45);
    QCOMPARE(got.value_or(-1), halves);
    if (got) QCOMPARE(twoweek::parseHalves(twoweek::halvesText(*got), 45), got);
}

// The clerk sets 单双周 beside the periods per day: the first 单周, holiday
// weeks paused, the make-up day teaching 双周's Friday.
void TwoWeek::cycleSetOnTheScreen() {
    FakeUi fake;
    TempSchool school;
    tdk::saveCalendar(term(Cycle{}));
    FrmPkSet_sys_jieshu w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(child<QRadioButton>(&w, "opt_zhouqi_1")->isChecked());
    QVERIFY(!child<QCheckBox>(&w, "chk_zt")->isEnabled());
    tick(child<QRadioButton>(&w, "opt_zhouqi_2"));
    tick(child<QCheckBox>(&w, "chk_dzrq"));
    auto* first = child<QLineEdit>(&w, "dt_dzrq");
    QVERIFY(first->isEnabled());
    QTest::keyClicks(first, "2026-09-09");
    QTest::keyClick(first, Qt::Key_Return);
    tick(child<QCheckBox>(&w, "chk_zt"));
    chooseItem(child<QComboBox>(&w, "com_tiaoxiu_20260926"), "双周");
    QTest::mouseClick(child<QPushButton>(&w, "cmd_save_zhouqi"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"单双周设置已保存：本校按单周、双周两张课表上课。"});
    QCOMPARE(twoweek::cycle(), (Cycle{true, QDate(2026, 9, 9), true}));
    const Calendar c = Calendar::load();
    QCOMPARE(c.parity(QDate(2026, 9, 26)), O);  // the week of 9 September
    QCOMPARE(c.timetableParity(QDate(2026, 9, 26)), D);
    // Shown as stored when the screen opens again.
    FrmPkSet_sys_jieshu again;
    QVERIFY(child<QRadioButton>(&again, "opt_zhouqi_2")->isChecked());
    QCOMPARE(child<QLineEdit>(&again, "dt_dzrq")->text(), QString("2026-09-09"));
    QVERIFY(child<QCheckBox>(&again, "chk_zt")->isChecked());
    QCOMPARE(child<QComboBox>(&again, "com_tiaoxiu_20260926")->currentText(), QString("双周"));
}

// Back to every week alike: refused while lessons of one week or half quotas
// stand in the way, each listed; nothing changes until they are gone.
void TwoWeek::goingBackListsWhatIsInTheWay() {
    FakeUi fake;
    TempSchool school;
    school.grade(1, "高一", 2);
    school.subject("音乐", 1);
    school.teacher("张三", "音乐");
    twoweek::saveCycle({true, {}, false});
    school.lesson(1, 2, "张三", "音乐", 23, O);
    school.lesson(1, 2, "张三", "音乐", 24);
    school.halfQuota(1, 1, "音乐", 3);
    FrmPkSet_sys_jieshu w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(child<QRadioButton>(&w, "opt_zhouqi_2")->isChecked());
    tick(child<QRadioButton>(&w, "opt_zhouqi_1"));
    QVERIFY(child<QRadioButton>(&w, "opt_zhouqi_1")->isChecked());
    // The list exported (导出) as a workbook, read back by LibreOffice.
    QTemporaryDir out;
    const QString file = out.filePath("单双周.xlsx");
    fake.answer({ui::Answer::Yes});
    fake.answerFiles({file});
    fake.answerSaved({ui::Answer::Ok});
    QTest::mouseClick(child<QPushButton>(&w, "cmd_save_zhouqi"), Qt::LeftButton);
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(fake.last().text.startsWith("不能改成每周相同"), qPrintable(fake.last().text));
    const QStringList way{"高一(2) 周二第3节 音乐（张三） 单周", "高一(1) 音乐 应排 1.5 节"};
    QCOMPARE(fake.last().details, way);
    QCOMPARE(fake.saved.size(), 1);
    QVERIFY(fake.saved[0].text.contains("单双周.xlsx"));
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (!soffice.isEmpty() && testplatform::hasLinuxTools()) {
        QProcess lo;
        lo.start(soffice, {"-env:UserInstallation=file://" + out.filePath("profile"), "--headless", "--convert-to",
                           "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out.path(), file});
        QVERIFY(lo.waitForFinished(180000));
        QFile csv(out.filePath("单双周.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"序号,单周或双周的课、半节的应排课时", "1," + way[0], "2," + way[1]}));
    }
    QVERIFY(twoweek::alternating());
    QVERIFY(child<QRadioButton>(&w, "opt_zhouqi_2")->isChecked());  // shown as it stays
    // Turned into a lesson every week and a whole quota: now it goes.
    twoweek::setLessonWeek(db::value("select min(ID) from tbkebiao").toLongLong(), twoweek::Every);
    twoweek::setHalf(db::value("select ID from tbbjxkkeshi").toLongLong(), false);
    fake.clear();
    tick(child<QRadioButton>(&w, "opt_zhouqi_1"));
    QTest::mouseClick(child<QPushButton>(&w, "cmd_save_zhouqi"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"单双周设置已保存：本校每周课表相同。"});
    QVERIFY(!twoweek::alternating());
    QVERIFY(weekcycle::inTheWay().isEmpty());
}

QTEST_MAIN(TwoWeek)
#include "tst_twoweek.moc"
