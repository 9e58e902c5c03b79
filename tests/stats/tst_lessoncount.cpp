// Lesson counts: the figures against a direct evaluation of the rule, the
// checks and questions of the screen, what is stored and what is exported.
#include "appcontext.h"
#include "combined.h"
#include "db.h"
#include "frmpksetks_count.h"
#include "lessoncount.h"
#include "schoolrules.h"
#include "termcalendar.h"
#include "testkit.h"
#include "uikit.h"
#include "xlsx.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

using ui::Answer;

namespace {

// 高二 with 8 classes (1-4 liberal arts, 5-8 science when streams are on) and
// 高三 without lessons; three subjects, five teachers.
void smallSchool(TempSchool& s, bool streams) {
    if (streams) s.grade(2, "高二", 8, 1, 4, 5, 8);
    else s.grade(2, "高二", 8);
    s.grade(3, "高三", 4);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
}

// Weeks 1 to 4 of the autumn term of 2026 for 高二 (grade 2).
stats::Request weeksOneToFour(const QString& njmc) {
    stats::Request r;
    r.xnd = "2026-2027 学年度";
    r.xueqi = "上学期";
    r.zc1 = 1;
    r.zc2 = 4;
    r.rq1 = r.rq2 = QVariant(QMetaType(QMetaType::QString));
    r.nj = 2;
    r.njmc = njmc;
    return r;
}

struct Screen {
    FrmPkSetks_count w;
    explicit Screen(const QDate& today = QDate(2026, 10, 8)) : w(nullptr, today) { w.show(); }
    QLineEdit* box(const QString& name) { return child<QLineEdit>(&w, name); }
    QComboBox* combo(const QString& name) { return child<QComboBox>(&w, name); }
    void type(const QString& name, const QString& text) {
        box(name)->clear();
        QTest::keyClicks(box(name), text);
    }
    void chooseGrade(int index) { combo("com_find_nj")->setCurrentIndex(index); }
    // Weeks 1 to 4 of the index-th grade of the picker.
    void firstFourWeeks(int grade) {
        type("zc1", "1");
        type("zc2", "4");
        chooseGrade(grade);
    }
    void count() { QTest::mouseClick(child<QPushButton>(&w, "cmd_countks"), Qt::LeftButton); }
};

}  // namespace

class LessonCount : public QObject {
    Q_OBJECT
private slots:
    void figuresFollowTheRule_data();
    void figuresFollowTheRule();
    void halfDaysByPeriods();
    void calendarCountsTheDaysTaught_data();
    void calendarCountsTheDaysTaught();
    void combinedLessonCountsOnceForTheTeacher_data();
    void combinedLessonCountsOnceForTheTeacher();
    void checksInOrder_data();
    void checksInOrder();
    void presetsByMonth_data();
    void presetsByMonth();
    void recomputationAsksTwice_data();
    void recomputationAsksTwice();
    void gradeWithoutLessonsStoresNothing();
    void failureLeavesEverythingAsItWas();
    void workbookHoldsTheRows();
    void datePickerFillsTheBox();
    void workbookTitleNamesTheDates();
    void twoWeekLessonsCountInTheirWeeks_data();
    void twoWeekLessonsCountInTheirWeeks();
};

void LessonCount::figuresFollowTheRule_data() {
    QTest::addColumn<int>("periods");
    QTest::addColumn<bool>("streams");
    QTest::addColumn<unsigned>("seed");
    for (int periods : {6, 7, 8, 9})
        for (bool streams : {false, true})
            QTest::addRow("%d periods%s", periods, streams ? ", streams" : "")
                << periods << streams << unsigned(periods * 10 + streams);
}

void LessonCount::figuresFollowTheRule() {
    QFETCH(int, periods);
    QFETCH(bool, streams);
    QFETCH(unsigned, seed);
    TempSchool school(periods);
    smallSchool(school, streams);
    QRandomGenerator rnd(seed);
    const QStringList teachers{"张三", "李四", "王五", "赵六", "孙七"};
    const QStringList subjects{"语文", "数学", "英语"};
    struct Lesson {
        QString xm, xk;
        int bj, jc;
    };
    QList<Lesson> lessons;
    for (int i = 0; i < 120; ++i) {
        // Every slot code, also periods beyond the day (never counted).
        const Lesson l{teachers[rnd.bounded(5)], subjects[rnd.bounded(3)], int(rnd.bounded(1, 9)),
                       int(rnd.bounded(1, 6) * 10 + rnd.bounded(1, 10))};
        school.lesson(2, l.bj, l.xm, l.xk, l.jc);
        lessons << l;
    }
    school.lesson(3, 1, "张三", "语文", 11);  // another grade: not counted
    stats::Request r = weeksOneToFour(" 高二");
    for (int& w : r.weeks) w = int(rnd.bounded(0, 6));  // holidays in some half-days

    // The rule, evaluated directly: Σ lessons in half-day h × weeks(h).
    QMap<std::pair<QString, QString>, std::array<qint64, 3>> expected;
    for (const Lesson& l : lessons) {
        const int h = stats::halfDay(l.jc, periods);
        const int i = int(std::find(stats::kHalfDays.begin(), stats::kHalfDays.end(), h) - stats::kHalfDays.begin());
        auto& e = expected[{l.xm, l.xk}];
        if (h == 0) continue;
        const qint64 n = r.weeks[size_t(i)];
        e[0] += n;
        if (streams) e[l.bj <= 4 ? 1 : 2] += n;
    }
    const stats::Result result = stats::compute(r, std::nullopt);
    QCOMPARE(result.rows.size(), expected.size());
    for (const stats::Row& row : result.rows) {
        const auto e = expected.value({row.xm, row.xk});
        QCOMPARE((std::array<qint64, 3>{row.total, row.wk, row.lk}), e);
    }
    // Stored: one header and the same rows.
    QCOMPARE(countRows("select count(*) from admin_keshi_count"), 1);
    QCOMPARE(query("select njmc, zc1, zc2 from admin_keshi_count"), QStringList{"高二|1|4"});
    for (const stats::Row& row : result.rows)
        QCOMPARE(query("select jnall, jnwk, jnlk from admin_keshi_list where xm=? and xk=?", {row.xm, row.xk}),
                 QStringList{QStringLiteral("%1|%2|%3").arg(row.total).arg(row.wk).arg(row.lk)});
    // Ordered by subject, then name.
    for (int i = 1; i < result.rows.size(); ++i)
        QVERIFY(subjects.indexOf(result.rows[i - 1].xk) <= subjects.indexOf(result.rows[i].xk));
    // The whole timetable is marked: half-days, streams, subject order.
    QCOMPARE(countRows("select count(*) from tbkebiao where jc % 10 <= ? and ampm is null", {periods}), 0);
    QCOMPARE(countRows("select count(*) from tbkebiao where xkpx is null"), 0);
    if (streams) QCOMPARE(countRows("select count(*) from tbkebiao where nj=2 and wl is null"), 0);
}

void LessonCount::combinedLessonCountsOnceForTheTeacher_data() {
    QTest::addColumn<bool>("eachClass");
    QTest::addColumn<qint64>("total");
    QTest::newRow("once a slot (the default)") << false << qint64(2 * 4);
    QTest::newRow("once a class, as some schools pay") << true << qint64(3 * 4);
}

void LessonCount::combinedLessonCountsOnceForTheTeacher() {
    QFETCH(bool, eachClass);
    QFETCH(qint64, total);
    TempSchool school(8);
    smallSchool(school, false);
    school.subject("体育", 4);
    for (int bj : {1, 2}) {
        school.assign(2, bj, "体育", "周八");
        school.quota(2, bj, "体育", 2);
    }
    scheduling::combined::save({0, 2, "高二", "体育", {1, 2}, {}});
    school.lesson(2, 1, "周八", "体育", 11);  // the group's lesson, in both classes
    school.lesson(2, 2, "周八", "体育", 11);
    school.lesson(2, 1, "周八", "体育", 23);  // one class alone
    scheduling::rules::Options o;
    o.countEachClass = eachClass;
    scheduling::rules::saveOptions(o);
    stats::Request r = weeksOneToFour("高二");
    r.weeks.fill(4);
    const stats::Result result = stats::compute(r, std::nullopt);
    QCOMPARE(result.rows.size(), 1);
    QCOMPARE(result.rows[0].total, total);
}

void LessonCount::halfDaysByPeriods() {
    // Period 5 is morning with 8 or 9 periods, afternoon with 6 or 7.
    QCOMPARE(stats::halfDay(35, 9), 31);
    QCOMPARE(stats::halfDay(35, 8), 31);
    QCOMPARE(stats::halfDay(35, 7), 32);
    QCOMPARE(stats::halfDay(35, 6), 32);
    QCOMPARE(stats::halfDay(17, 6), 0);
    QCOMPARE(stats::halfDay(59, 9), 52);
}

void LessonCount::calendarCountsTheDaysTaught_data() {
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<QStringList>("period");  // weeks, or dates (then no weeks)
    QTest::addColumn<QList<int>>("weeks");    // Monday morning .. Friday afternoon; empty: those typed hold
    const QList<int> whole{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("no calendar") << false << QStringList{"16", "16"} << QList<int>{};
    QTest::newRow("a make-up Saturday teaches Monday's lessons") << true << QStringList{"16", "16"}
                                                                 << QList<int>{2, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("the National Day holiday") << true << QStringList{"5", "5"} << QList<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    QTest::newRow("week 1 from the Tuesday the term begins") << true << QStringList{"1", "2"}
                                                             << QList<int>{1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    QTest::newRow("dates past the term's end") << true << QStringList{"", "", "2027-1-18", "2027-2-28"} << whole;
    QTest::newRow("dates of another term") << true << QStringList{"", "", "2027-3-1", "2027-3-31"} << QList<int>{};
}

void LessonCount::calendarCountsTheDaysTaught() {
    QFETCH(bool, calendar);
    QFETCH(QStringList, period);
    QFETCH(QList<int>, weeks);
    QList<tdk::SpecialDay> days;
    for (int d = 1; d <= 7; ++d) days << tdk::SpecialDay{QDate(2026, 10, d), tdk::SpecialDay::NoLessons, 0, "国庆节"};
    days << tdk::SpecialDay{QDate(2026, 12, 19), tdk::SpecialDay::MakeUp, 1, "调休"};
    const tdk::Calendar c = calendar ? tdk::Calendar(QDate(2026, 9, 1), QDate(2027, 1, 22), days) : tdk::Calendar();
    stats::Input in;
    in.zc1 = period.value(0);
    in.zc2 = period.value(1);
    in.rq1 = period.value(2);
    in.rq2 = period.value(3);
    const auto got = stats::calendarWeeks(stats::request(in), c);
    QCOMPARE(got.has_value(), !weeks.isEmpty());
    if (got) QCOMPARE(QList<int>(got->begin(), got->end()), weeks);
}

void LessonCount::checksInOrder_data() {
    QTest::addColumn<QStringList>("typed");  // name=value
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no year") << QStringList{"xnd=选择学年度"} << "请录入 学年度！" << "xnd";
    QTest::newRow("blank year") << QStringList{"xnd=  "} << "请录入 学年度！" << "xnd";
    QTest::newRow("no term") << QStringList{"xueqi=选择学期"} << "请录入 学期！" << "xueqi";
    QTest::newRow("one week") << QStringList{"zc2="} << "请录入 周次范围！" << "zc1";
    QTest::newRow("weeks backwards") << QStringList{"zc1=5", "zc2=4"} << "周次范围前者不能大于后者！" << "zc1";
    QTest::newRow("one date") << QStringList{"rq1=2026-9-1"} << "日期为可选，起止日期不合法！" << "rq1";
    QTest::newRow("dates backwards") << QStringList{"rq1=2026-9-30", "rq2=2026-9-1"} << "起止日期前者不能大于后者！"
                                     << "rq1";
    QTest::newRow("neither weeks nor dates") << QStringList{"zc1=", "zc2="} << "周次与日期不能同时为空！" << "zc1";
    QTest::newRow("no grade") << QStringList{"grade=0"} << "请选择年级！" << "com_find_nj";
    QTest::newRow("a week box empty") << QStringList{"xq42="} << "请录入 星期一到星期五上下午的周数！" << "xq11";
}

void LessonCount::checksInOrder() {
    QFETCH(QStringList, typed);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    TempSchool school;
    smallSchool(school, false);
    FakeUi fake;
    Screen s;
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    s.firstFourWeeks(1);
    for (const QString& t : typed) {
        const QString name = t.section('=', 0, 0), value = t.section('=', 1);
        if (name == "grade") s.chooseGrade(value.toInt());
        else if (name == "xnd" || name == "xueqi") s.combo(name)->setEditText(value);
        else s.box(name)->setText(value);
    }
    s.count();
    QCOMPARE(fake.texts(), QStringList{text});
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(QApplication::focusWidget()->objectName().isEmpty() ? QApplication::focusWidget()->parent()->objectName()
                                                                  : QApplication::focusWidget()->objectName(),
             focus);
    QCOMPARE(countRows("select count(*) from admin_keshi_count"), 0);
}

void LessonCount::presetsByMonth_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("term");
    QTest::newRow("september") << QDate(2013, 9, 1) << "2013-2014 学年度" << "上学期";
    QTest::newRow("december") << QDate(2013, 12, 31) << "2013-2014 学年度" << "上学期";
    QTest::newRow("january") << QDate(2014, 1, 15) << "2013-2014 学年度" << "上学期";
    QTest::newRow("february") << QDate(2014, 2, 28) << "2013-2014 学年度" << "上学期";
    QTest::newRow("march") << QDate(2014, 3, 1) << "2013-2014 学年度" << "下学期";
    QTest::newRow("august") << QDate(2014, 8, 31) << "2013-2014 学年度" << "下学期";
}

void LessonCount::presetsByMonth() {
    QFETCH(QDate, today);
    QFETCH(QString, year);
    QFETCH(QString, term);
    TempSchool school;
    FakeUi fake;
    Screen s(today);
    auto* xnd = s.combo("xnd");
    QCOMPARE(xnd->currentText(), year);
    QCOMPARE(s.combo("xueqi")->currentText(), term);
    QCOMPARE(xnd->count(), 7);
    QCOMPARE(xnd->itemText(0), QString("选择学年度"));
    QCOMPARE(xnd->itemText(1), QStringLiteral("%1-%2 学年度").arg(today.year()).arg(today.year() + 1));
    QCOMPARE(xnd->itemText(6), QStringLiteral("%1-%2 学年度").arg(today.year() - 5).arg(today.year() - 4));
    QCOMPARE(s.combo("com_px")->currentText(), QString("按学科排序"));
    QCOMPARE(s.box("xq52")->text(), QString("4"));
}

void LessonCount::recomputationAsksTwice_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no") << QList<Answer>{Answer::No} << false;
    QTest::newRow("yes then no") << QList<Answer>{Answer::Yes, Answer::No} << false;
    QTest::newRow("yes twice") << QList<Answer>{Answer::Yes, Answer::Yes} << true;
}

void LessonCount::recomputationAsksTwice() {
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, replaced);
    TempSchool school;
    smallSchool(school, false);
    school.shipTemplates();
    school.lesson(2, 1, "张三", "语文", 11);
    FakeUi fake;
    Screen s;
    s.firstFourWeeks(1);
    s.count();
    QCOMPARE(fake.last().text, QString("成功计算出1位教师的课时\r\n\r\n且结果已保存在数据库中，便于下次不必统计，而是直接查看即可！ "));
    const QStringList before = query("select * from admin_keshi_count");
    school.lesson(2, 2, "张三", "语文", 12);
    fake.clear();
    for (Answer a : answers) fake.answer({a});
    s.count();
    // The grade's name as the picker shows it, after the point.
    QCOMPARE(fake.shown[0].text,
             QString("警告： 2026-2027 学年度上学期1至4周， 高二年级的课时此前已经计算过\r\n\r\n"
                     "您可以从“月课时计算 / 月课时查看”菜单中直接查看之前计算的结果，也可以重新计算\r\n\r\n"
                     " （ 注意：如重新计算将会自动删除此年级此时间段原来的计算结果，请慎重！）\r\n\r\n"
                     "*** 如要 重新计算 课时请按【是】按钮，否则请按“否” ***"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    if (answers.size() > 1) {
        QCOMPARE(fake.shown[1].title, QString("再次确认"));
        QCOMPARE(fake.shown[1].text, QString(" /// 重新计算 课时请按【是】按钮，否则请按“否” \\\\\\\r\n\r\n"
                                             " （ 注意：如重新计算将会自动删除此年级此时间段原来的计算结果，请慎重！）"));
    }
    QCOMPARE(countRows("select count(*) from admin_keshi_count"), 1);
    QCOMPARE(query("select * from admin_keshi_count") == before, !replaced);
    QCOMPARE(query("select jnall from admin_keshi_list"), QStringList{replaced ? "8" : "4"});
}

void LessonCount::gradeWithoutLessonsStoresNothing() {
    TempSchool school;
    smallSchool(school, false);
    school.lesson(2, 1, "张三", "语文", 11);
    FakeUi fake;
    Screen s;
    s.firstFourWeeks(2);  // 高三
    s.count();
    QCOMPARE(fake.texts(), QStringList{"该年级无排课记录!"});
    QCOMPARE(countRows("select count(*) from admin_keshi_count"), 0);
    // The next run is no re-computation.
    fake.clear();
    s.count();
    QCOMPARE(fake.texts(), QStringList{"该年级无排课记录!"});
}

void LessonCount::failureLeavesEverythingAsItWas() {
    TempSchool school;
    smallSchool(school, true);
    school.lesson(2, 1, "张三", "语文", 11);
    FakeUi fake;
    Screen s;
    s.firstFourWeeks(1);
    s.count();
    const QStringList before = query("select * from admin_keshi_count") + query("select * from admin_keshi_list");
    db::exec("update tbkebiao set ampm=null, wl=null, xkpx=null");
    const QStringList timetable = query("select * from tbkebiao");
    failOn("admin_keshi_list", "insert");
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    s.count();
    QCOMPARE(fake.last().title, QString("数据库错误"));
    QCOMPARE(query("select * from admin_keshi_count") + query("select * from admin_keshi_list"), before);
    QCOMPARE(query("select * from tbkebiao"), timetable);
}

void LessonCount::workbookHoldsTheRows() {
    TempSchool school;
    smallSchool(school, true);
    school.shipTemplates();
    school.lesson(2, 1, "张三", "语文", 11);  // liberal arts, Monday morning
    school.lesson(2, 1, "张三", "语文", 12);
    school.lesson(2, 6, "张三", "语文", 16);  // science, Monday afternoon
    school.lesson(2, 6, "李四", "数学", 21);
    school.lesson(2, 7, "王'五", "英语", 22);
    FakeUi fake;
    Screen s;
    s.type("zc1", "1");
    s.type("zc2", "4");
    s.box("xq12")->setText("3");  // one Monday afternoon was a holiday
    s.chooseGrade(1);
    s.combo("com_px")->setCurrentIndex(1);  // by name
    s.count();
    QCOMPARE(fake.opened.size(), 1);
    QString why;
    const auto book = xlsx::read(fake.opened[0], &why);
    QVERIFY2(book, qPrintable(why));
    // The grade's name as the picker shows it, after the point.
    QCOMPARE(book->names(), QStringList{" 高二"});
    const xlsx::Sheet* sheet = book->sheet(" 高二");
    QCOMPARE(sheet->cell(1, 1).text(), QStringLiteral("2026-2027 学年度上学期1至4周， 高二年级的课时记录（3）条 --") +
                                           QDate::currentDate().toString("yyyy-M-d"));
    QStringList rows;
    for (int r = 3; r <= sheet->rows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 6; ++c) cells << sheet->cell(r, c).text();
        rows << cells.join('|');
    }
    // By name in pinyin order: 李四, 王'五, 张三.
    QCOMPARE(rows, (QStringList{" 高二|李四|数学|4|0|4", " 高二|王'五|英语|4|0|4", " 高二|张三|语文|11|8|3"}));
    QCOMPARE(query("select xm, jnall, jnwk, jnlk from admin_keshi_list order by ID"),
             (QStringList{"李四|4|0|4", "王'五|4|0|4", "张三|11|8|3"}));
}

void LessonCount::datePickerFillsTheBox() {
    TempSchool school;
    FakeUi fake;
    Screen s(QDate(2026, 10, 8));
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    auto* rq1 = s.box("rq1");
    rq1->setText("2026-9-1");
    QTest::mouseClick(child<QToolButton>(&s.w, "DTPicker1"), Qt::LeftButton);
    auto* cal = s.w.findChild<QCalendarWidget*>("calendar");
    QVERIFY(cal);
    QCOMPARE(cal->selectedDate(), QDate(2026, 9, 1));  // starts at the box's date
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(rq1->text(), QString("2026-09-02"));
    // A date box left holding no date keeps the focus.
    s.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    rq1->setFocus();
    rq1->setText("2026-13-1");
    QTest::keyClick(rq1, Qt::Key_Tab);
    QCOMPARE(fake.texts(), QStringList{"日期不合法！且不能有空格！"});
    QTRY_VERIFY(rq1->hasFocus());
}

// The period given by dates only: the title says the dates, not "0至0周".
void LessonCount::workbookTitleNamesTheDates() {
    TempSchool school;
    smallSchool(school, false);
    school.shipTemplates();
    school.lesson(2, 1, "张三", "语文", 11);
    FakeUi fake;
    Screen s;
    s.type("zc1", "");
    s.type("zc2", "");
    s.type("rq1", "2026-9-1");
    s.type("rq2", "2026-9-30");
    s.chooseGrade(1);
    s.count();
    QCOMPARE(fake.opened.size(), 1);
    QString why;
    const auto book = xlsx::read(fake.opened[0], &why);
    QVERIFY2(book, qPrintable(why));
    QCOMPARE(book->sheet(" 高二")->cell(1, 1).text(),
             QStringLiteral("2026-2027 学年度上学期2026-09-01至2026-09-30日， 高二年级的课时记录（1）条 --") +
                 QDate::currentDate().toString("yyyy-M-d"));
}

// A two-week school (the term from Tuesday 2026-09-01, whose week is 单周;
// Tuesday 09-15 off; Saturday 09-26, in 双周, following Tuesday of the week
// given): each teacher's lessons of 高二 over dates equal those counted here
// date by date, a lesson of 单周 or 双周 on the dates of its week only.
void LessonCount::twoWeekLessonsCountInTheirWeeks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("makeUpWeek");
    QTest::newRow("September") << "2026-09-01" << "2026-09-30" << int(twoweek::Every);
    QTest::newRow("September, the make-up day following 单周") << "2026-09-01" << "2026-09-30" << int(twoweek::Odd);
    QTest::newRow("one 双周 week") << "2026-09-07" << "2026-09-13" << int(twoweek::Every);
    QTest::newRow("from a Wednesday of 单周 to one of 双周") << "2026-09-16" << "2026-09-23" << int(twoweek::Every);
}

void LessonCount::twoWeekLessonsCountInTheirWeeks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, makeUpWeek);
    FakeUi fake;
    TempSchool school(8);
    smallSchool(school, false);
    twoweek::saveCycle({true, {}, false});
    struct Placed {
        QString xm, xk;
        int jc, weeks;
    };
    const QList<Placed> placed{{"张三", "语文", 21, twoweek::Every}, {"张三", "语文", 22, twoweek::Odd},
                               {"张三", "语文", 31, twoweek::Even},  {"李四", "数学", 21, twoweek::Even},
                               {"李四", "数学", 26, twoweek::Odd},   {"王五", "英语", 11, twoweek::Every}};
    for (const Placed& p : placed) school.lesson(2, 1, p.xm, p.xk, p.jc, p.weeks);
    const QDate makeUp(2026, 9, 26), off(2026, 9, 15);
    tdk::saveCalendar(tdk::Calendar(QDate(2026, 9, 1), QDate(2027, 1, 22),
                                    {{off, tdk::SpecialDay::NoLessons, 0, "运动会"},
                                     {makeUp, tdk::SpecialDay::MakeUp, 2, "调休", makeUpWeek}}));
    stats::Request r = weeksOneToFour("高二");
    r.zc1 = r.zc2 = QVariant(QMetaType(QMetaType::Int));
    r.rq1 = from;
    r.rq2 = to;
    QHash<QString, qint64> counted;
    for (QDate d = QDate::fromString(from, Qt::ISODate); d <= QDate::fromString(to, Qt::ISODate); d = d.addDays(1)) {
        if (d == off || (d.dayOfWeek() > 5 && d != makeUp)) continue;
        const int weekday = d == makeUp ? 2 : d.dayOfWeek();
        const int week = QDate(2026, 8, 31).daysTo(d) / 7 % 2 == 0 ? twoweek::Odd : twoweek::Even;
        const int taught = d == makeUp && makeUpWeek != twoweek::Every ? makeUpWeek : week;
        for (const Placed& p : placed)
            if (p.jc / 10 == weekday && (p.weeks == twoweek::Every || p.weeks == taught)) ++counted[p.xm];
    }
    const stats::Result result = stats::compute(r, std::nullopt);
    QCOMPARE(result.rows.size(), 3);
    for (const stats::Row& row : result.rows) QCOMPARE(row.total, counted.value(row.xm));
}

QTEST_MAIN(LessonCount)
#include "tst_lessoncount.moc"
