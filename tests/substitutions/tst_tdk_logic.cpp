// The daily changes without screens: the term's calendar, absences and their
// refusals, the one rule of who is free, the ranking of substitutes against
// planted cases, swaps, recording and replacing changes, the lists, the
// notice's rows, the counts for pay, the dated week and the migration.
#include "absences.h"
#include "appcontext.h"
#include "datedweek.h"
#include "dates.h"
#include "daynotice.h"
#include "db.h"
#include "lessonchanges.h"
#include "occupancy.h"
#include "roster.h"
#include "schema.h"
#include "substitutecounts.h"
#include "suggest.h"
#include "tdkkit.h"
#include "tdkoptions.h"
#include "termcalendar.h"
#include "termdays.h"
#include "dialect.h"

#include <QtTest>

using namespace tdk;
using namespace tdkkit;

namespace {

QStringList namesOf(const QList<Candidate>& c) {
    QStringList n;
    for (const Candidate& x : c) n << x.xm;
    return n;
}

const Candidate* find(const QList<Candidate>& c, const QString& xm) {
    for (const Candidate& x : c)
        if (x.xm == xm) return &x;
    return nullptr;
}

}  // namespace

class TdkLogic : public QObject {
    Q_OBJECT
private slots:
    void calendarDays_data();
    void calendarDays();
    void datesTypedAnyWay_data();
    void datesTypedAnyWay();
    void calendarRefusals_data();
    void calendarRefusals();
    void absenceRefusals_data();
    void absenceRefusals();
    void changeRemarksTakeTheRuleOfNames_data();
    void changeRemarksTakeTheRuleOfNames();
    void narrowingAnAbsenceDropsItsChanges();
    void ranking_data();
    void ranking();
    void swapsOfTheSameClassAndWeek();
    void swapsOnlyWithLessonsToCome_data();
    void swapsOnlyWithLessonsToCome();
    void lessonsSwappedInAreTheAbsentTeachersToo();
    void substituteMustBeFree_data();
    void substituteMustBeFree();
    void oneChangeALessonReplacedOnlyWhenAsked();
    void swapMovesBothTeachers();
    void failureLeavesTheChangesAsTheyWere();
    void boardListsEveryLessonWithItsState();
    void historyKeepsItsNames();
    void noticeRowsByPeriod();
    void countsForPay();
    void monthCountGainsTheSubstitutions();
    void datedWeekMarksTheChanges();
    void olderDatabaseGainsTheTables();
    void versionFiveTermBecomesTheCalendar();
};

// ---- calendar ----

void TdkLogic::calendarDays_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("why");
    QTest::newRow("first day, a Tuesday") << QDate(2026, 9, 1) << 2 << 1 << QString();
    QTest::newRow("Monday of week 1 is outside") << QDate(2026, 8, 31) << 0 << 0 << QString("不在本学期");
    QTest::newRow("an ordinary Monday") << kMonday << 1 << 16 << QString();
    QTest::newRow("a Sunday") << QDate(2026, 12, 13) << 0 << 15 << QString("周日");
    QTest::newRow("a holiday") << kHoliday << 0 << 5 << QString("国庆节 放假");
    QTest::newRow("a make-up Saturday") << kMakeUp << 1 << 16 << QString();
    QTest::newRow("the last day") << QDate(2027, 1, 22) << 5 << 21 << QString();
    QTest::newRow("after the term") << QDate(2027, 1, 25) << 0 << 0 << QString("不在本学期");
}

void TdkLogic::calendarDays() {
    QFETCH(QDate, day);
    QFETCH(int, weekday);
    QFETCH(int, week);
    QFETCH(QString, why);
    TempSchool s(8);
    const Calendar c = calendar();
    QCOMPARE(c.timetableDay(day), weekday);
    QCOMPARE(c.week(day), week);
    QCOMPARE(c.noLessonsText(day), why);
    if (week > 0) QVERIFY(c.monday(week) <= day && c.monday(week).addDays(6) >= day);
}

void TdkLogic::datesTypedAnyWay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    const QDate d(2026, 12, 14);
    QTest::newRow("iso") << "2026-12-14" << d;
    QTest::newRow("slashes") << "2026/12/14" << d;
    QTest::newRow("dots") << "2026.12.14" << d;
    QTest::newRow("compact") << "20261214" << d;
    QTest::newRow("chinese with year") << "2026年12月14日" << d;
    QTest::newRow("chinese without year") << "12月14日" << d;
    QTest::newRow("blanks around") << " 12月14日　" << d;
    QTest::newRow("month-day") << "12-14" << d;
    QTest::newRow("next January in this term") << "1月5日" << QDate(2027, 1, 5);
    QTest::newRow("no such day") << "2月30日" << QDate();
    QTest::newRow("blank inside") << "2026-12 -14" << QDate();
    QTest::newRow("words") << "明天" << QDate();
}

void TdkLogic::datesTypedAnyWay() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    TempSchool s(8);
    const Calendar c = calendar();
    QCOMPARE(c.parse(text, QDate(2026, 12, 13)), date);
    // Without a year rule only the forms with a year are dates.
    if (!text.contains(QRegularExpression("\\d{4}"))) QVERIFY(!dates::parse(text).isValid());
}

void TdkLogic::calendarRefusals_data() {
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("follows");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("refusal");
    const QDate f(2026, 9, 1), l(2027, 1, 22);
    QTest::newRow("no first day") << QDate() << l << QDate() << 0 << 0 << "" << "请输入学期的第一天！";
    QTest::newRow("last before first") << l << f << QDate() << 0 << 0 << "" << "学期的最后一天不能早于第一天！";
    QTest::newRow("longer than a year") << f << f.addYears(2) << QDate() << 0 << 0 << "" << "一个学期不能超过一年！";
    QTest::newRow("holiday outside") << f << l << QDate(2027, 2, 1) << 1 << 0 << "" << "2月1日（周一）不在本学期内！";
    QTest::newRow("make-up without weekday") << f << l << kMakeUp << 2 << 0 << "" << "12月19日（周六）要上哪一天的课？请选择星期一至星期五！";
    QTest::newRow("control character") << f << l << kHoliday << 1 << 0 << "国庆\t节"
                                       << "10月1日（周四）的说明含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！";
    QTest::newRow("accepted") << f << l << kMakeUp << 2 << 5 << "调休" << "";
}

void TdkLogic::calendarRefusals() {
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, day);
    QFETCH(int, kind);
    QFETCH(int, follows);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    QList<SpecialDay> days;
    if (day.isValid()) days << SpecialDay{day, kind, follows, note};
    QCOMPARE(checkCalendar(Calendar(first, last, days)), refusal);
}

// ---- absences ----

void TdkLogic::absenceRefusals_data() {
    QTest::addColumn<QString>("xm");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("p1");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("p2");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("refusal");  // the start of it; empty: accepted
    const QDate tue = kMonday.addDays(1);
    QTest::newRow("accepted") << "张三" << kMonday << 1 << tue << 8 << "" << "";
    QTest::newRow("blanks around the name") << " 张三　" << kMonday << 1 << kMonday << 3 << "" << "";
    QTest::newRow("no teacher") << "" << kMonday << 1 << tue << 8 << "" << "请假教师不能为空！";
    QTest::newRow("not on the roster") << "张三丰" << kMonday << 1 << tue << 8 << "" << "“张三丰”不在教师总名单中";
    QTest::newRow("end before start") << "张三" << tue << 1 << kMonday << 8 << "" << "请假的结束时间不能早于开始时间！";
    QTest::newRow("earlier period the same day") << "张三" << kMonday << 5 << kMonday << 2 << "" << "请假的结束时间不能早于开始时间！";
    QTest::newRow("period beyond the day") << "张三" << kMonday << 1 << kMonday << 9 << "" << "节次只能是第1节至第8节！";
    QTest::newRow("no date") << "张三" << QDate() << 1 << kMonday << 8 << "" << "请输入正确的开始日期";
    QTest::newRow("outside the term") << "张三" << QDate(2027, 3, 1) << 1 << QDate(2027, 3, 2) << 8 << ""
                                      << "2027-03-01 不在本学期（2026-09-01 至 2027-01-22）内。\r\n请先在“调代课 / 校历设置”中设置";
    QTest::newRow("only a holiday") << "张三" << QDate(2026, 10, 2) << 1 << QDate(2026, 10, 4) << 8 << ""
                                    << "所选时间没有课，不必登记请假：\r\n10月2日（周五）国庆节 放假\r\n10月3日（周六）国庆节 放假";
    QTest::newRow("only a weekend") << "张三" << QDate(2026, 12, 12) << 1 << QDate(2026, 12, 13) << 8 << ""
                                    << "所选时间没有课，不必登记请假：\r\n12月12日（周六）周六\r\n12月13日（周日）周日";
    QTest::newRow("overlaps another") << "李四" << kMonday << 1 << kMonday << 2 << ""
                                      << "李四 在这段时间已经登记了请假（12月14日（周一）第2节 至 12月15日（周二）第8节，事假）";
    QTest::newRow("control character in the remark") << "张三" << kMonday << 1 << kMonday << 2 << "看\n病"
                                                     << "备注含有看不见的控制字符";
}

void TdkLogic::absenceRefusals() {
    QFETCH(QString, xm);
    QFETCH(QDate, from);
    QFETCH(int, p1);
    QFETCH(QDate, to);
    QFETCH(int, p2);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    absent("李四", kMonday, 2, kMonday.addDays(1), 8, "事假");
    const Absence a{0, xm, "", from, p1, to, p2, "病假", note};
    const QString why = checkAbsence(c, a, 8);
    if (refusal.isEmpty()) {
        QCOMPARE(why, QString());
        const qint64 id = saveAbsence(a);
        QCOMPARE(query("select xm, xk, rq1, jie1, lb from tb_tdk_qj where ID=?", {id}),
                 QStringList{"张三|数学|" + dates::iso(from) + "|" + QString::number(p1) + "|病假"});
    } else {
        QVERIFY2(why.startsWith(refusal), qPrintable(why));
    }
}

void TdkLogic::changeRemarksTakeTheRuleOfNames_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("stored");  // empty: refused
    QTest::newRow("plain") << "公开课" << "公开课";
    QTest::newRow("blanks around") << "　公开课 " << "公开课";
    QTest::newRow("none") << "" << "";
    QTest::newRow("Word's Shift+Enter") << QString("公开") + QChar(0x0B) + "课" << QString();
    QTest::newRow("NUL") << QString("公开") + QChar(0) + "课" << QString();
    QTest::newRow("direction override") << QString("公开") + QChar(0x202E) + "课" << QString();
    QTest::newRow("too long") << QString(101, QChar(u'长')) << QString();
}

// A change's remark goes into the notices and documents as a name does: the
// same rule keeps characters out that no document may hold.
void TdkLogic::changeRemarksTakeTheRuleOfNames() {
    QFETCH(QString, note);
    QFETCH(QString, stored);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    Choice in{Kind::Substitute, "钱七"};
    in.note = note;
    const Outcome out = recordChange(c, zhangsan(kMonday, 1), in, 0, false);
    if (stored.isEmpty() && !note.isEmpty()) {
        QCOMPARE(out.status, Outcome::Refused);
        QVERIFY2(out.text.startsWith("备注"), qPrintable(out.text));
        QCOMPARE(countRows("select count(*) from tb_tdk_jl"), 0);
    } else {
        QCOMPARE(out.status, Outcome::Saved);
        QCOMPARE(query("select bz from tb_tdk_jl"), QStringList{stored});
    }
}

void TdkLogic::narrowingAnAbsenceDropsItsChanges() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    Absence a{0, "张三", "", kMonday, 1, kMonday.addDays(1), 8, "事假", ""};
    a.id = saveAbsence(a);
    QCOMPARE(lessonsCovered(c, a), 3);  // Monday 1 and 3, Tuesday 2
    QCOMPARE(recordChange(c, zhangsan(kMonday, 1), {Kind::Substitute, "钱七"}, a.id, false).status, Outcome::Saved);
    QCOMPARE(recordChange(c, lesson(kMonday.addDays(1), 22, 1, 1, "张三", "数学"), {Kind::Study, "吴十"}, a.id, false).status,
             Outcome::Saved);
    // Only Monday now: Tuesday's study period goes, Monday's substitution stays.
    Absence narrower = a;
    narrower.to = kMonday;
    narrower.kind = "病假";
    const QList<Record> lost = recordsLeftOut(a.id, &narrower);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost[0].other, QString("吴十"));
    saveAbsence(narrower);
    QCOMPARE(query("select dkxm, qjlb from tb_tdk_jl"), QStringList{"钱七|病假"});
    removeAbsence(a.id);
    QCOMPARE(countRows("select count(*) from tb_tdk_jl"), 0);
    QCOMPARE(countRows("select count(*) from tb_tdk_qj"), 0);
}

// ---- who is suggested ----

void TdkLogic::ranking_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("workloadFirst");
    QTest::addColumn<QStringList>("plant");
    QTest::addColumn<QStringList>("order");    // the whole list, best first
    QTest::addColumn<QStringList>("reasons");  // "teacher:part of the reason"
    const QStringList all{"钱七", "李四", "王五", "赵六", "孙八", "吴十", "周九"};
    auto lessonAt = [](const QString& xm, int bj, int jc) {
        return QString("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (1, '高一', %1, '%2', '数学', %3)")
            .arg(bj).arg(xm).arg(jc);
    };
    auto changeBy = [](const QString& xm, const QString& day, int jc) {
        return QString("insert into tb_tdk_jl (rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, qjlb) "
                       "values ('%1', %2, 1, '高一', 4, '语文', '孙八', '代课', '%3', '事假')").arg(day).arg(jc).arg(xm);
    };
    auto setting = [](const QString& name, const QString& value) {
        return QString("insert into tb_tdk_sz (mc, z) values ('%1', '%2')").arg(name, value);
    };
    QTest::newRow("free, same subject, teaches the class, same grade")
        << kMonday << 3 << false << QStringList{} << all
        << QStringList{"钱七:同学科，同年级，本月代课0节，当天0节课", "赵六:本班班主任", "王五:任教本班，本月代课0节，当天1节课",
                       "孙八:同年级", "吴十:本月代课0节，当天0节课", "王五:紧接本人第2节课", "孙八:紧接本人第4节课",
                       "赵六:当天无课，可能不在校", "李四:前后没有课，可能不在校", "钱七:本周代课0节，本学期0节"};
    QTest::newRow("a lesson elsewhere at the period") << kMonday << 3 << false << QStringList{lessonAt("钱七", 3, 13)}
                                                       << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九"} << QStringList{};
    QTest::newRow("load this month") << kMonday << 3 << false
                                     << QStringList{changeBy("钱七", "2026-12-07", 14), changeBy("钱七", "2026-12-01", 24)}
                                     << QStringList{"李四", "钱七", "王五", "赵六", "孙八", "吴十", "周九"}
                                     << QStringList{"钱七:本月代课2节"};
    QTest::newRow("last month does not count") << kMonday << 3 << false << QStringList{changeBy("钱七", "2026-11-30", 14)}
                                               << all << QStringList{"钱七:本月代课0节"};
    QTest::newRow("own absence") << kMonday << 3 << false
                                 << QStringList{"insert into tb_tdk_qj (xm, rq1, jie1, rq2, jie2, lb) values "
                                                "('李四', '2026-12-14', 2, '2026-12-14', 4, '病假')"}
                                 << QStringList{"钱七", "王五", "赵六", "孙八", "吴十", "周九"} << QStringList{};
    QTest::newRow("absence ending before the period") << kMonday << 3 << false
                                                      << QStringList{"insert into tb_tdk_qj (xm, rq1, jie1, rq2, jie2, lb) values "
                                                                     "('李四', '2026-12-14', 1, '2026-12-14', 2, '病假')"}
                                                      << all << QStringList{};
    QTest::newRow("never asked: last") << kMonday << 3 << false << QStringList{setting("不安排代课的教师", "吴十,钱七")}
                                       << QStringList{"李四", "王五", "赵六", "孙八", "周九", "钱七", "吴十"}
                                       << QStringList{"钱七:不安排代课名单，排在最后；同学科"};
    QTest::newRow("preferred: first") << kMonday << 3 << false << QStringList{setting("优先代课的教师", "周九")}
                                      << QStringList{"周九", "钱七", "李四", "王五", "赵六", "孙八", "吴十"}
                                      << QStringList{"周九:优先代课名单；"};
    QTest::newRow("the week's cap reached") << kMonday << 3 << false
                                            << QStringList{setting("每周代课上限", "1"), changeBy("钱七", "2026-12-16", 14)}
                                            << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九", "钱七"}
                                            << QStringList{"钱七:已达代课上限，排在后面；", "钱七:本周代课1节（上限1）",
                                                           "李四:本周代课0节（上限1）"};
    QTest::newRow("a teacher's own cap for the term") << kMonday << 3 << false
                                                      << QStringList{setting("教师代课上限", "钱七:0:2"),
                                                                     changeBy("钱七", "2026-11-02", 14),
                                                                     changeBy("钱七", "2026-09-07", 14)}
                                                      << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九", "钱七"}
                                                      << QStringList{"钱七:本学期2节（上限2）", "李四:本周代课0节，本学期0节"};
    QTest::newRow("a teacher's own cap above the school's")
        << kMonday << 3 << false
        << QStringList{setting("每周代课上限", "1"), setting("教师代课上限", "钱七:2:0"), changeBy("钱七", "2026-12-15", 14)}
        << QStringList{"李四", "钱七", "王五", "赵六", "孙八", "吴十", "周九"} << QStringList{"钱七:本周代课1节（上限2）"};
    QTest::newRow("at school: lessons before and after") << kMonday << 3 << false
                                                        << QStringList{lessonAt("赵六", 3, 11), lessonAt("赵六", 3, 15)}
                                                        << QStringList{"钱七", "李四", "赵六", "王五", "孙八", "吴十", "周九"}
                                                        << QStringList{"赵六:前后都有课，在校"};
    QTest::newRow("at school: on duty that weekday") << kMonday << 3 << false << QStringList{setting("值班教师1", "赵六")}
                                                    << QStringList{"钱七", "李四", "赵六", "王五", "孙八", "吴十", "周九"}
                                                    << QStringList{"赵六:当天值班"};
    QTest::newRow("on duty another weekday") << kMonday << 3 << false << QStringList{setting("值班教师2", "赵六")} << all
                                            << QStringList{"赵六:当天无课，可能不在校"};
    QTest::newRow("blocked slot") << kMonday << 3 << false
                                  << QStringList{"insert into tb_set_js_hd (xm, xk, py, jc) values ('钱七', '数学', 'QQ', 13)"}
                                  << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九"} << QStringList{};
    QTest::newRow("already substituting that day") << kMonday << 3 << false << QStringList{changeBy("钱七", "2026-12-14", 14)}
                                                   << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九", "钱七"}
                                                   << QStringList{"钱七:当天已代课1节，排在后面；同学科"};
    QTest::newRow("substituting at this very period") << kMonday << 3 << false
                                                      << QStringList{changeBy("钱七", "2026-12-14", 13)}
                                                      << QStringList{"李四", "王五", "赵六", "孙八", "吴十", "周九"}
                                                      << QStringList{};
    QTest::newRow("four lessons that day") << kMonday << 3 << false
                                           << QStringList{lessonAt("李四", 2, 16), lessonAt("李四", 2, 17), lessonAt("李四", 2, 18)}
                                           << QStringList{"钱七", "王五", "赵六", "孙八", "吴十", "周九", "李四"}
                                           << QStringList{"李四:当天已有4节课，再代课将超过4节，排在后面"};
    QTest::newRow("workload first") << kMonday << 3 << true << QStringList{}
                                    << QStringList{"王五", "孙八", "钱七", "赵六", "吴十", "李四", "周九"} << QStringList{};
    QTest::newRow("make-up day follows Monday") << kMakeUp << 1 << false << QStringList{}
                                                << QStringList{"钱七", "王五", "赵六", "孙八", "吴十", "周九"}
                                                << QStringList{"王五:当天1节课"};
    QTest::newRow("holiday has no lessons") << kHoliday.addDays(4) << 1 << false << QStringList{} << QStringList{}
                                            << QStringList{};
}

void TdkLogic::ranking() {
    QFETCH(QDate, day);
    QFETCH(int, period);
    QFETCH(bool, workloadFirst);
    QFETCH(QStringList, plant);
    QFETCH(QStringList, order);
    QFETCH(QStringList, reasons);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    for (const QString& sql : plant) db::exec(sql);
    Options o = Options::load();
    if (workloadFirst) o.order = Options::Order::WorkloadFirst;
    const Suggestions got = suggest(c, zhangsan(day, period), o);
    QCOMPARE(namesOf(got.teachers), order);
    for (const QString& r : reasons) {
        const QString xm = r.section(':', 0, 0), part = r.section(':', 1);
        const Candidate* cand = find(got.teachers, xm);
        QVERIFY2(cand, qPrintable(xm));
        QVERIFY2(cand->reason.contains(part), qPrintable(cand->reason));
    }
}

void TdkLogic::swapsOfTheSameClassAndWeek() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    absent("张三", kMonday, 3, kMonday, 3);
    const QDateTime sunday(kMonday.addDays(-1), QTime(20, 0));
    Suggestions got = suggest(c, zhangsan(kMonday, 3), Options{}, {}, sunday);
    QStringList texts;
    for (const SwapOption& o : got.swaps) texts << o.text;
    // 王五's Monday 2 (the same day first), Wednesday 1, 赵六's Thursday 3 and
    // 王五's Monday 2 again on the make-up Saturday; never 张三's own lessons.
    QCOMPARE(texts, (QStringList{"与 12月14日（周一）第2节 语文（王五）对调", "与 12月16日（周三）第1节 语文（王五）对调",
                                 "与 12月17日（周四）第3节 英语（赵六）对调", "与 12月19日（周六）第2节 语文（王五）对调"}));
    // 张三 away on Wednesday and Saturday too: those swaps would put him where he is absent.
    absent("张三", kMonday.addDays(2), 1, kMonday.addDays(2), 8);
    absent("张三", kMakeUp, 1, kMakeUp, 8);
    // 赵六 busy at Monday 3 with a substitution: his swap goes.
    change(lesson(kMonday, 14, 1, 4, "孙八", "语文"), Kind::Substitute, "赵六");
    db::exec("update tb_tdk_jl set jc=13");
    got = suggest(c, zhangsan(kMonday, 3), Options{}, {}, sunday);
    texts.clear();
    for (const SwapOption& o : got.swaps) texts << o.text;
    QCOMPARE(texts, QStringList{"与 12月14日（周一）第2节 语文（王五）对调"});
}

void TdkLogic::swapsOnlyWithLessonsToCome_data() {
    QTest::addColumn<int>("jc");         // 张三's lesson in the week of kMonday
    QTest::addColumn<QDateTime>("now");  // when it is arranged
    QTest::addColumn<QStringList>("offered");
    const QString mon2 = "与 12月14日（周一）第2节 语文（王五）对调", wed1 = "与 12月16日（周三）第1节 语文（王五）对调",
                  thu3 = "与 12月17日（周四）第3节 英语（赵六）对调", sat2 = "与 12月19日（周六）第2节 语文（王五）对调";
    const QDateTime sunday(kMonday.addDays(-1), QTime(20, 0));
    QTest::newRow("Monday's lesson the day before") << 13 << sunday << QStringList{mon2, wed1, thu3, sat2};
    QTest::newRow("Thursday's lesson: nothing before Thursday") << 42 << sunday << QStringList{thu3, sat2};
    // Period 2 begins at 08:55 by the default bell times.
    QTest::newRow("today before period 2") << 13 << QDateTime(kMonday, QTime(8, 50)) << QStringList{mon2, wed1, thu3, sat2};
    QTest::newRow("today once period 2 began") << 13 << QDateTime(kMonday, QTime(9, 0)) << QStringList{wed1, thu3, sat2};
    QTest::newRow("Monday's lesson recorded on Wednesday afternoon") << 13 << QDateTime(kMonday.addDays(2), QTime(15, 0))
                                                                      << QStringList{thu3, sat2};
}

void TdkLogic::swapsOnlyWithLessonsToCome() {
    QFETCH(int, jc);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, offered);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    QStringList texts;
    for (const SwapOption& o : suggest(c, lesson(kMonday.addDays(jc / 10 - 1), jc, 1, 1, "张三", "数学"), Options{}, {}, now).swaps)
        texts << o.text;
    QCOMPARE(texts, offered);
}

void TdkLogic::lessonsSwappedInAreTheAbsentTeachersToo() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const QDate wednesday = kMonday.addDays(2);
    // On Monday 张三's period 3 changes places with 王五's Wednesday period 1;
    // then 张三 is away on Wednesday.
    const Outcome swap = recordChange(c, zhangsan(kMonday, 3), {Kind::Swap, "王五", wednesday, 31}, 0, false);
    QCOMPARE(swap.status, Outcome::Saved);
    Absence a{0, "张三", "", wednesday, 1, wednesday, 8, "病假", ""};
    QCOMPARE(checkAbsence(c, a, 8), QString());
    a.id = saveAbsence(a);
    QCOMPARE(lessonsCovered(c, a), 1);  // none of his own that day, one swapped in
    auto boardOf = [&](const QDate& d) {
        QStringList got;
        for (const BoardRow& r : board(c, d, d))
            got << QString("%1 %2 %3 %4 %5").arg(r.lesson.period()).arg(r.lesson.xm, r.lesson.xk, r.absenceKind, r.status());
        return got;
    };
    auto noticeOf = [&](const QDate& d) {
        QStringList got;
        for (const NoticeRow& r : noticeRows(c, d, false)) got << r.cells().join('|');
        return got;
    };
    QCOMPARE(boardOf(wednesday), QStringList{"1 张三 数学 病假 未安排（调来的课，与 12月14日（周一）第3节对调，请重新安排）"});
    QCOMPARE(noticeOf(wednesday), (QStringList{"第1节|高一(1)班|数学|张三|未安排||张三（请假），调来的课",
                                              "第1节|高一(1)班|语文|王五|调课|张三（数学）|与12月14日（周一）第3节对调，张三（请假）"}));
    // It is covered like any lesson, but not swapped again.
    const BoardRow row = board(c, wednesday, wednesday).first();
    QVERIFY(suggest(c, row.lesson, Options{}, {}, QDateTime(kMonday, QTime(7, 0))).swaps.isEmpty());
    QCOMPARE(recordChange(c, row.lesson, {Kind::Swap, "赵六", kMonday.addDays(3), 43}, a.id, false).text,
             QString("12月16日（周三）第1节 高一(1)班 数学（张三） 是对调来的课，不能再对调，请安排代课或改上自习！"));
    const Outcome cover = recordChange(c, row.lesson, {Kind::Substitute, "钱七"}, a.id, false);
    QCOMPARE(cover.status, Outcome::Saved);
    QCOMPARE(boardOf(wednesday), QStringList{"1 张三 数学 病假 代课：钱七（调来的课，与 12月14日（周一）第3节对调）"});
    QCOMPARE(noticeOf(wednesday).first(), QString("第1节|高一(1)班|数学|张三|代课|钱七|张三（请假），调来的课"));
    const Occupancy occ = Occupancy::load(c, {kMonday, kMonday.addDays(6), 0, {}});
    QCOMPARE(occ.busy("钱七", wednesday, 1), QString("钱七 周三第1节 已为 高一(1)班 代课"));
    QCOMPARE(occ.lessons("张三", wednesday), 0);
    QCOMPARE(occ.lessons("钱七", wednesday), 1);
    QVERIFY(!listRecords(c, {wednesday, wednesday, "钱七", 0, 0, {}}).first().timetableChanged);
    // 王五 away on Monday: the lesson the swap gave him there is his to arrange.
    absent("王五", kMonday, 3, kMonday, 3, "事假");
    QVERIFY(boardOf(kMonday).contains("3 王五 语文 事假 未安排（调来的课，与 12月16日（周三）第1节对调，请重新安排）"));
    // Undoing the swap takes the cover along.
    undoChange(swap.id);
    QCOMPARE(countRows("select count(*) from tb_tdk_jl"), 0);
    QCOMPARE(lessonsCovered(c, a), 0);
}

// ---- recording ----

void TdkLogic::substituteMustBeFree_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QStringList>("plant");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a lesson") << 1 << "李四" << QStringList{} << "李四 周一第1节 在 高一(2)班 有课，不能安排！";
    QTest::newRow("absent") << 3 << "钱七"
                            << QStringList{"insert into tb_tdk_qj (xm, rq1, jie1, rq2, jie2, lb) values ('钱七', '2026-12-14', 1, "
                                           "'2026-12-14', 8, '公假/培训')"}
                            << "钱七 周一第3节 请假（公假/培训），不能安排！";
    QTest::newRow("substituting") << 3 << "钱七"
                                  << QStringList{"insert into tb_tdk_jl (rq, jc, nj, njmc, bj, xk, xm, lx, dkxm) values "
                                                 "('2026-12-14', 13, 2, '高二', 1, '物理', '周九', '代课', '钱七')"}
                                  << "钱七 周一第3节 已为 高二(1)班 代课，不能安排！";
    QTest::newRow("blocked") << 3 << "钱七" << QStringList{"insert into tb_set_js_hd (xm, jc) values ('钱七', 13)"}
                             << "钱七 周一第3节 是其禁止排课时间，不能安排！";
    QTest::newRow("the lesson's own teacher") << 3 << "张三" << QStringList{} << "不能安排任课教师本人（张三）！";
    QTest::newRow("not on the roster") << 3 << "张三丰" << QStringList{} << "“张三丰”不在教师总名单中！";
    QTest::newRow("no lesson there") << 2 << "钱七" << QStringList{}
                                     << "12月14日（周一）第2节 高一(1)班 数学（张三） 已不在课表中（课表已变动），不能安排！";
    QTest::newRow("free") << 3 << "钱七" << QStringList{} << "";
}

void TdkLogic::substituteMustBeFree() {
    QFETCH(int, period);
    QFETCH(QString, teacher);
    QFETCH(QStringList, plant);
    QFETCH(QString, refusal);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    for (const QString& sql : plant) db::exec(sql);
    const int before = countRows("select count(*) from tb_tdk_jl");
    const Outcome o = recordChange(c, zhangsan(kMonday, period), {Kind::Substitute, teacher}, 0, false);
    if (refusal.isEmpty()) {
        QCOMPARE(o.status, Outcome::Saved);
        QCOMPARE(query("select rq, jc, xm, lx, dkxm, dkxk, qjlb from tb_tdk_jl where ID=?", {o.id}),
                 QStringList{"2026-12-14|13|张三|代课|钱七|数学|自行调代"});
    } else {
        QCOMPARE(o.status, Outcome::Refused);
        QCOMPARE(o.text, refusal);
        QCOMPARE(countRows("select count(*) from tb_tdk_jl"), before);
    }
}

void TdkLogic::oneChangeALessonReplacedOnlyWhenAsked() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const qint64 a = absent("张三", kMonday, 1, kMonday, 8, "事假");
    const Lesson l = zhangsan(kMonday, 3);
    QCOMPARE(recordChange(c, l, {Kind::Substitute, "钱七"}, a, false).status, Outcome::Saved);
    // The same teacher again as supervisor: asked, since the lesson has a change.
    Outcome o = recordChange(c, l, {Kind::Study, "钱七"}, a, false);
    QCOMPARE(o.status, Outcome::AskReplace);
    QCOMPARE(o.text, QString("12月14日（周一）第3节 高一(1)班 数学（张三） 已安排为：代课：钱七\r\n\r\n是否改为：自习：钱七看管？"));
    QCOMPARE(query("select lx, dkxm from tb_tdk_jl"), QStringList{"代课|钱七"});
    o = recordChange(c, l, {Kind::Study, "钱七"}, a, true);
    QCOMPARE(o.status, Outcome::Saved);
    QCOMPARE(query("select lx, dkxm, qjid, qjlb from tb_tdk_jl"), QStringList{"自习|钱七|" + QString::number(a) + "|事假"});
    undoChange(o.id);
    QCOMPARE(countRows("select count(*) from tb_tdk_jl"), 0);
}

void TdkLogic::swapMovesBothTeachers() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    absent("张三", kMonday, 3, kMonday, 3);
    const Lesson l = zhangsan(kMonday, 3);
    Outcome o = recordChange(c, l, {Kind::Swap, "王五", kMonday, 12}, 0, false);
    QCOMPARE(o.status, Outcome::Saved);
    QCOMPARE(o.text, QString("调课：与 周一第2节 语文（王五）对调"));
    const Occupancy occ = Occupancy::load(c, {kMonday, kMonday, 0, {}});
    QCOMPARE(occ.busy("张三", kMonday, 2), QString("张三 周一第2节 在 高一(1)班 有调来的课"));
    QCOMPARE(occ.busy("王五", kMonday, 3), QString("王五 周一第3节 在 高一(1)班 有调来的课"));
    QCOMPARE(occ.busy("王五", kMonday, 2), QString());
    QCOMPARE(occ.lessons("王五", kMonday), 1);
    // 王五's own Monday 2 now has a change: another for it asks first.
    o = recordChange(c, lesson(kMonday, 12, 1, 1, "王五", "语文"), {Kind::Substitute, "吴十"}, 0, false);
    QCOMPARE(o.status, Outcome::AskReplace);
    QVERIFY(o.text.startsWith("12月14日（周一）第3节 高一(1)班 数学（张三） 已安排为：调课：与 周一第2节 语文（王五）对调"));
    // A swap into another week, or with a lesson that is not there, is refused.
    QCOMPARE(recordChange(c, l, {Kind::Swap, "赵六", kMonday.addDays(10), 43}, 0, true).text,
             QString("调课只能与同一周内的课对调！"));
    QCOMPARE(recordChange(c, l, {Kind::Swap, "赵六", kMonday, 15}, 0, true).text,
             QString("赵六 周一第5节 在 高一(1)班 没有课，不能对调！"));
}

void TdkLogic::failureLeavesTheChangesAsTheyWere() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const Lesson l = zhangsan(kMonday, 3);
    QCOMPARE(recordChange(c, l, {Kind::Substitute, "钱七"}, 0, false).status, Outcome::Saved);
    const QStringList before = query("select * from tb_tdk_jl");
    failOn("tb_tdk_jl", "insert");
    QVERIFY_THROWS_EXCEPTION(db::Error, recordChange(c, l, {Kind::Substitute, "吴十"}, 0, true));
    QCOMPARE(query("select * from tb_tdk_jl"), before);
}

// ---- lists ----

void TdkLogic::boardListsEveryLessonWithItsState() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const qint64 a = absent("张三", kMonday, 1, kMonday.addDays(1), 8, "病假");
    absent("钱七", kMonday, 1, kMonday, 8, "事假");
    recordChange(c, zhangsan(kMonday, 1), {Kind::Substitute, "钱七"}, a, false);  // refused: 钱七 is away
    db::exec("insert into tb_tdk_jl (rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, qjid, qjlb) values "
             "('2026-12-14', 11, 1, '高一', 1, '数学', '张三', '代课', '钱七', ?, '病假')", {a});
    QCOMPARE(recordChange(c, zhangsan(kMonday, 3), {Kind::Study, "吴十"}, a, false).status, Outcome::Saved);
    // An agreed change of another teacher, and one whose lesson left the timetable.
    change(lesson(kMonday, 14, 1, 4, "孙八", "语文"), Kind::Substitute, "周九");
    change(lesson(kMonday.addDays(1), 27, 1, 3, "钱七", "数学"), Kind::Substitute, "吴十");
    QStringList got;
    for (const BoardRow& r : board(c, kMonday, kMonday.addDays(1)))
        got << QString("%1 %2 %3 %4 %5").arg(dates::iso(r.lesson.date)).arg(r.lesson.period()).arg(r.lesson.xm, r.absenceKind,
                                                                                                      r.status());
    QCOMPARE(got, (QStringList{"2026-12-14 1 张三 病假 代课：钱七（代课教师 钱七 请假，请重新安排）",
                               "2026-12-14 3 张三 病假 自习：吴十看管", "2026-12-14 4 孙八 自行调代 代课：周九",
                               "2026-12-15 2 张三 病假 未安排", "2026-12-15 7 钱七 自行调代 代课：吴十（课表已变动）"}));
    // The records list marks the same change.
    QList<ListedRecord> listed = listRecords(c, {kMonday, kMonday.addDays(1), "吴十", 0, 0, {}});
    QCOMPARE(listed.size(), 2);
    QVERIFY(!listed[0].timetableChanged);
    QVERIFY(listed[1].timetableChanged);
    QCOMPARE(recordCells(listed[1]).last(), QString("课表已变动"));
    QCOMPARE(listRecords(c, {{}, {}, {}, 1, 4, "代课"}).size(), 1);
}

void TdkLogic::historyKeepsItsNames() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    QCOMPARE(recordChange(c, zhangsan(kMonday, 3), {Kind::Substitute, "钱七"}, 0, false).status, Outcome::Saved);
    // Renaming the absent teacher carries into the timetable, not the history.
    const qint64 id = db::value("select ID from tbjsmd where xm='张三'").toLongLong();
    QVERIFY(!roster::update(id, "张叁", "数学"));
    const QList<ListedRecord> listed = listRecords(c, {});
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].record.lesson.xm, QString("张三"));
    QVERIFY(listed[0].timetableChanged);
    // Clearing the timetable leaves it readable.
    db::exec("delete from tbkebiao");
    QCOMPARE(listRecords(c, {}).value(0).record.choiceText(), QString("代课：钱七"));
}

void TdkLogic::noticeRowsByPeriod() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const qint64 a = absent("张三", kMonday, 1, kMonday, 8, "事假");
    recordChange(c, zhangsan(kMonday, 3), {Kind::Swap, "赵六", kMonday.addDays(3), 43}, a, false);
    recordChange(c, zhangsan(kMonday, 1), {Kind::Substitute, "钱七", {}, 0, "已通知家长"}, a, false);
    // 孙八's period 4 is still open.
    absent("孙八", kMonday, 1, kMonday, 8, "病假");
    auto rowsOf = [&](const QDate& d, bool reasons) {
        QStringList got;
        for (const NoticeRow& r : noticeRows(c, d, reasons)) got << r.cells().join('|');
        return got;
    };
    // The staff room reads only that they are away, unless the reasons are asked for.
    QCOMPARE(rowsOf(kMonday, false), (QStringList{"第1节|高一(1)班|数学|张三|代课|钱七|张三（请假），已通知家长",
                                                 "第3节|高一(1)班|数学|张三|调课|赵六（英语）|与12月17日（周四）第3节对调，张三（请假）",
                                                 "第4节|高一(4)班|语文|孙八|未安排||孙八（请假）"}));
    QCOMPARE(rowsOf(kMonday, true), (QStringList{"第1节|高一(1)班|数学|张三|代课|钱七|张三（事假），已通知家长",
                                                "第3节|高一(1)班|数学|张三|调课|赵六（英语）|与12月17日（周四）第3节对调，张三（事假）",
                                                "第4节|高一(4)班|语文|孙八|未安排||孙八（病假）"}));
    QCOMPARE(rowsOf(kMonday.addDays(3), false), QStringList{"第3节|高一(1)班|英语|赵六|调课|张三（数学）|与12月14日（周一）第3节对调"});
    QCOMPARE(noticeDate(c, kMonday), QString("2026年12月14日 星期一（第16周）"));
    QCOMPARE(noticeDate(c, kMakeUp), QString("2026年12月19日 星期六（第16周） 按周一课表上课"));
    QCOMPARE(noticeName(kMonday), QString("2026-12-14调代课通知"));
}

void TdkLogic::countsForPay() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    const Lesson l = zhangsan(kMonday, 3);
    // In December: 钱七 takes two of 张三's (事假, 病假), supervises one of
    // 孙八's (公假/培训); 吴十 one agreed with 王五; a swap counts for nobody.
    change(l, Kind::Substitute, "钱七", 1, "事假");
    change(zhangsan(kMonday, 1), Kind::Substitute, "钱七", 2, "病假");
    change(lesson(kMonday, 14, 1, 4, "孙八", "语文"), Kind::Study, "钱七", 3, "公假/培训");
    change(lesson(kMonday, 12, 1, 1, "王五", "语文"), Kind::Substitute, "吴十");
    change(lesson(kMonday.addDays(1), 22, 1, 1, "张三", "数学"), Kind::Swap, "王五", 1, "事假");
    // In November: 张三 takes one of 钱七's.
    change(lesson(QDate(2026, 11, 10), 23, 1, 3, "钱七", "数学"), Kind::Substitute, "张三", 4, "事假");
    QStringList got;
    for (const CountRow& r : counts(c, QDate(2026, 12, 1), QDate(2026, 12, 31), {"事假"})) got << countCells(r).join('|');
    // 教师|学科|代课|看自习|病假|事假|公假/培训|其他|自行调代|计入扣减|本期结余|学期结余
    QCOMPARE(got, (QStringList{"钱七|数学|2|1|0|0|0|0|0|0|3|2", "孙八|语文|0|0|0|0|1|0|0|0|0|0",
                               "王五|语文|0|0|0|0|0|0|1|0|0|0", "吴十|英语|1|0|0|0|0|0|0|0|1|1",
                               "张三|数学|0|0|1|1|0|0|0|1|-1|0"}));
    got.clear();
    for (const CountRow& r : counts(c, QDate(2026, 12, 1), QDate(2026, 12, 31), {"事假", "病假", "自行调代"}))
        got << r.xm + ":" + QString::number(r.counted);
    QCOMPARE(got, (QStringList{"钱七:0", "孙八:0", "王五:1", "吴十:0", "张三:2"}));
    QCOMPARE(countHeadings().size(), countCells(CountRow{}).size());
}

void TdkLogic::monthCountGainsTheSubstitutions() {
    TempSchool s(8);
    school(s);
    calendar();
    change(zhangsan(kMonday, 3), Kind::Substitute, "钱七", 1, "事假");
    change(zhangsan(kMonday, 1), Kind::Substitute, "周九", 2, "病假");
    change(lesson(kMonday, 15, 2, 1, "周九", "物理"), Kind::Substitute, "钱七", 3, "事假");
    const GradeFigures g = gradeFigures(1, QDate(2026, 12, 1), QDate(2026, 12, 31), {"事假"});
    QCOMPARE(g.taught.value("钱七"), 1);  // 高二's lesson is not 高一's
    QCOMPARE(g.taught.value("周九"), 1);
    QCOMPARE(g.counted.value("张三|数学"), 1);  // the 病假 one does not count
    QCOMPARE(g.counted.size(), 1);
}

void TdkLogic::datedWeekMarksTheChanges() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    recordChange(c, zhangsan(kMonday, 3), {Kind::Substitute, "钱七"}, 0, false);
    recordChange(c, zhangsan(kMonday, 1), {Kind::Swap, "王五", kMonday.addDays(2), 31}, 0, false);
    const DatedWeek w = datedClassWeek(c, kMonday.addDays(3), 1, 1);
    QCOMPARE(w.dates[0], kMonday);
    QCOMPARE(w.captions[2], QString("数学\n钱七代"));  // Monday 3
    QCOMPARE(w.struck[2], QList<int>{0});
    QCOMPARE(w.captions[0], QString("数学\n语文(调)"));  // Monday 1: 王五's lesson comes here
    QCOMPARE(w.captions[18], QString("语文\n数学(调)"));  // Wednesday 1: 张三's goes there
    QCOMPARE(w.struck[18], QList<int>{0});
    QVERIFY(w.tips[2].contains("代课：钱七"));
    const DatedWeek t = datedTeacherWeek(c, kMonday, "钱七");
    QCOMPARE(t.captions[2], QString("1.1代"));
    const DatedWeek z = datedTeacherWeek(c, kMonday, "张三");
    QCOMPARE(z.captions[2], QString("1.1"));
    QCOMPARE(z.struck[2], QList<int>{0});
    QCOMPARE(z.captions[18], QString("1.1调"));
    // The National Day week: every column says why it has no lessons.
    const DatedWeek h = datedClassWeek(c, kHoliday, 1, 1);
    QCOMPARE(h.dayNotes[3], QString("国庆节 放假"));
    QVERIFY(h.captions[27].isEmpty());  // Thursday 1
    // The make-up Saturday: Monday's lessons in a column of its own.
    const DatedWeek m = datedClassWeek(c, kMonday, 1, 1);
    QCOMPARE(m.otherDays, QStringList{"12月19日（周六）按周一课表上课"});
    QCOMPARE(m.dayNotes[5], QString("按周一课表上课"));
    QVERIFY(m.hasLessons[5] && !m.hasLessons[6]);
    QCOMPARE((QStringList{m.captions[45], m.captions[46], m.captions[47]}), (QStringList{"数学", "语文", "数学"}));
}

void TdkLogic::olderDatabaseGainsTheTables() {
    TempSchool s(8);
    for (const char* t : {"tb_tdk_xq", "tb_tdk_rq", "tb_tdk_qj", "tb_tdk_jl", "tb_tdk_sz"})
        db::exec(QString("drop table %1").arg(t));
    QVERIFY(dialect::setVersion(db::connection(), 3));
    QCOMPARE(schema::verify(db::connection()), QString());  // a version 3 database is whole without them
    schema::upgrade();
    QCOMPARE(schema::version(), schema::kVersion);
    QCOMPARE(schema::verify(db::connection()), QString());
    const QString indexes = onTestServer() ? "select count(*) from pg_indexes where indexname like ?"
                                           : "select count(*) from sqlite_master where type='index' and name like ?";
    QCOMPARE(countRows(indexes, {"ix_tdk_%"}), 6);
    QCOMPARE(countRows(indexes, {"ix_kebiao_slot"}), 1);
    // And the options work on it.
    Options o;
    o.dayLimit = 5;
    o.counted = {"病假", "事假"};
    o.order = Options::Order::WorkloadFirst;
    o.save();
    const Options back = Options::load();
    QCOMPARE(back.dayLimit, 5);
    QCOMPARE(back.counted, (QStringList{"病假", "事假"}));
    QCOMPARE(back.order, Options::Order::WorkloadFirst);
}

void TdkLogic::versionFiveTermBecomesTheCalendar() {
    // A version 5 file kept the term of its calendar exports in tables of
    // their own; the upgrade moves it into the term's calendar. (Databases on
    // a server begin at a later version.)
    SQLITE_ONLY();
    TempSchool s(8);
    for (const char* t : {"tb_tdk_xq", "tb_tdk_rq", "tb_tdk_qj", "tb_tdk_jl", "tb_tdk_sz"})
        db::exec(QString("drop table %1").arg(t));
    db::exec("create table tb_set_xueqi (ID integer primary key autoincrement, ksrq text, jsrq text)");
    db::exec("create table tb_set_fkrq (ID integer primary key autoincrement, rq text)");
    db::exec("insert into tb_set_xueqi (ksrq, jsrq) values ('2026-09-01', '2027-01-20')");
    for (const char* d : {"2026-10-02", "2026-10-01", "2026-10-01", "2027-03-01"})
        db::exec("insert into tb_set_fkrq (rq) values (?)", {QString(d)});
    db::exec("pragma user_version = 5");
    schema::upgrade();
    QCOMPARE(schema::verify(db::connection()), QString());
    const Calendar c = Calendar::load();
    QCOMPARE(c.first(), QDate(2026, 9, 1));
    QCOMPARE(c.last(), QDate(2027, 1, 20));
    QCOMPARE(c.days().size(), 2);  // each day once, the one outside the term left out
    QCOMPARE(c.noLessonsText(QDate(2026, 10, 1)), QString("放假"));
    QCOMPARE(countRows("select count(*) from sqlite_master where name in ('tb_set_xueqi', 'tb_set_fkrq')"), 0);
    // Both views of the term read the same calendar.
    const termdays::Term t = termdays::read();
    QCOMPARE(t.off, (QList<QDate>{QDate(2026, 10, 1), QDate(2026, 10, 2)}));
}

QTEST_MAIN(TdkLogic)
#include "tst_tdk_logic.moc"
