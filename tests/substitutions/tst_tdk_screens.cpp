// The daily changes driven as the clerk does: the calendar, an absence
// registered, every lesson of two days covered from the suggestions (and a
// clash refused), the day's notice written and read back, the counts in
// 代课统计 and in 月课时统计, the changes in the dated 课表查询, the records
// list, and the menu for the two roles.
#include "absences.h"
#include "appcontext.h"
#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "docx.h"
#include "frmpkkbview.h"
#include "frmpksetks_count.h"
#include "frmtdk_anpai.h"
#include "frmtdk_jilu.h"
#include "frmtdk_qingjia.h"
#include "frmtdk_shezhi.h"
#include "frmtdk_tongji.h"
#include "frmtdk_tongzhi.h"
#include "frmtdk_xiaoli.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "screens.h"
#include "slotgrid.h"
#include "tdkkit.h"
#include "tdkoptions.h"
#include "publishkit.h"
#include "viewskit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QtTest>

using namespace tdkkit;
using ui::Answer;

namespace {

// Types a date into a date box and leaves it with Enter.
void typeDate(QWidget* screen, const QString& box, const QString& text) {
    // The box is reached through its QLineEdit child named by the box's object name. The same
    // boxes accept several notations in these tests ("2026/9/1", "2027年1月22日", "10月1日" with the
    // year taken from the term, "2026-10-10").
    auto* edit = child<QLineEdit>(screen, box);
    retype(edit, text);
    // Enter commits the typed text. The checks that follow a typeDate call read the screen right
    // away, so they rely on the screen having reacted to the new date during this key press.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Every list these screens show is a QTreeWidget, looked up by object name.
QTreeWidget* list(QWidget* w, const QString& name) { return child<QTreeWidget>(w, name); }

// The rows of 代课安排's lesson list: period, class, teacher, state.
QStringList lessons(QWidget* w) {
    QStringList out;
    QTreeWidget* l = list(w, "lvw_qk");
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = l->topLevelItem(i);
        // Five columns are read, the date in column 1 first, so a row reads
        // "2026-12-14|第1节|高一(1)班|张三|未安排". Columns 2, 5 and 7 are skipped, so changes there never
        // affect these comparisons.
        out << QStringList{it->text(1), it->text(3), it->text(4), it->text(6), it->text(8)}.join('|');
    }
    return out;
}

// The evening before kMonday: every lesson of its week is still to come.
const QDateTime kSundayEvening(kMonday.addDays(-1), QTime(20, 0));

// Double-clicks the suggestion the screen put first (the best substitute).
void takeBest(QWidget* w) {
    QTreeWidget* l = list(w, "lvw_jy");
    // A failure here returns from this helper only; the calling slot goes on, but it is already
    // marked failed.
    QVERIFY(l->currentItem());
    // The row of the current item is double-clicked (the true flag), the gesture that arranges a
    // suggestion on the screen.
    clickRow(l, l->indexOfTopLevelItem(l->currentItem()), true);
}

}  // namespace

// Each slot builds its own TempSchool, so no slot depends on data left by another. QtTest runs
// them in declaration order, with initTestCase first.
class TdkScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void calendarIsSetUp();
    void absenceRegisteredAndRefused();
    void twoDaysCoveredFromTheSuggestions();
    void arrangementMovesOnAndKeepsTheRange();
    void absencesListedAndCoverToldAgain();
    void arrangementFollowsAnotherClerk();
    void noticeWrittenAndReadBack();
    void noticeAsksPrintsAndExports();
    void countsForTheMonth();
    void datedLookupMarksTheChanges();
    void recordsListedUndoneAndExported();
    void menuFollowsTheRole();
    void coverSettingsShowInTheSuggestions();
    void wholeDayArrangedInOneStep();
};

// Runs once before every other slot, so each screen and main window created later comes after the
// registration.
void TdkScreens::initTestCase() { registerSubstitutionScreens(); }

void TdkScreens::calendarIsSetUp() {
    TempSchool s(8);
    FakeUi fake;
    FrmTdk_xiaoli w;
    w.show();
    typeDate(&w, "ksrq", "2026/9/1");
    typeDate(&w, "jsrq", "2027年1月22日");
    // Worked: 2026-09-01 is a Tuesday, so week 1 starts on the Monday before it, 8月31日. From there
    // to 2027-01-22 is 144 days, which gives 21 started weeks.
    QCOMPARE(child<QLabel>(&w, "lbl_weeks")->text(), QString("共 21 周，第1周从 8月31日（周一） 开始"));
    // The National Day week, then a make-up Saturday with Friday's lessons.
    typeDate(&w, "rq1", "10月1日");
    typeDate(&w, "rq2", "10月7日");
    retype(child<QLineEdit>(&w, "txt_bz"), "国庆节");
    press(child<QPushButton>(&w, "cmd_add"));
    // Index 1 of com_lx switches to a single-date entry, which is why rq2 is then disabled.
    choose(child<QComboBox>(&w, "com_lx"), 1);
    QVERIFY(!child<QLineEdit>(&w, "rq2")->isEnabled());
    typeDate(&w, "rq1", "2026-10-10");
    // Index 4 of com_xq is Friday (index 0 being Monday). The list shows 周五 and timetableDay
    // returns 5 for that Saturday.
    choose(child<QComboBox>(&w, "com_xq"), 4);
    press(child<QPushButton>(&w, "cmd_add"));
    // The weekend of the holiday needs no row.
    QCOMPARE(column(list(&w, "lvw_rq"), 1),
             (QStringList{"2026-10-01", "2026-10-02", "2026-10-05", "2026-10-06", "2026-10-07", "2026-10-10"}));
    QCOMPARE(column(list(&w, "lvw_rq"), 4).last(), QString("周五"));
    press(child<QPushButton>(&w, "cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"校历已保存！"});
    const tdk::Calendar c = tdk::Calendar::load();
    QCOMPARE(c.timetableDay(QDate(2026, 10, 10)), 5);
    // A holiday has timetable day 0, meaning no lessons are taught.
    QCOMPARE(c.timetableDay(QDate(2026, 10, 6)), 0);
    // A wrong term is refused and nothing changes; closing asks to save.
    typeDate(&w, "jsrq", "2026-8-1");
    fake.clear();
    fake.answer({Answer::Yes});
    // The queued Yes makes closing try to save. The save is refused, so close returns false and
    // the window stays open, with the stored end date unchanged.
    QVERIFY(!w.close());
    QCOMPARE(fake.texts(), (QStringList{"校历已修改，是否保存？", "学期的最后一天不能早于第一天！"}));
    QCOMPARE(tdk::Calendar::load().last(), QDate(2027, 1, 22));
    // No leaves without saving, so the second close succeeds.
    fake.answer({Answer::No});
    QVERIFY(w.close());
}

void TdkScreens::absenceRegisteredAndRefused() {
    TempSchool s(8);
    school(s);
    calendar();
    FakeUi fake;
    FrmTdk_qingjia w(nullptr, kMonday);
    w.show();
    // 张三 from the roster by his initials.
    retype(child<QLineEdit>(&w, "txt_findjs"), "zs");
    clickRow(list(&w, "lvw_alljs"), 0);
    QCOMPARE(child<QLineEdit>(&w, "txt_xm")->text(), QString("张三"));
    choose(child<QComboBox>(&w, "com_lb"), "事假");
    typeDate(&w, "rq1", "12月14日");
    typeDate(&w, "rq2", "2026/12/15");
    // Index 7 of the last-period box is period 8, as the stored jie2 shows.
    choose(child<QComboBox>(&w, "com_jie2"), 7);
    press(child<QPushButton>(&w, "cmd_save"));
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
    QCOMPARE(query("select xm, xk, rq1, jie1, rq2, jie2, lb from tb_tdk_qj"),
             QStringList{"张三|数学|2026-12-14|1|2026-12-15|8|事假"});
    // The count of 3 is the lessons of 张三 inside the range: Monday periods 1 and 3 and Tuesday
    // period 2, the same three the arrangement screen lists.
    QCOMPARE(child<QLabel>(&w, "lbl_msg")->text(),
             QString("已保存：张三 事假 12月14日（周一）第1节 至 12月15日（周二）第8节，涉及 3 节课。"));
    QCOMPARE(rows(list(&w, "lvw_qj")),
             QStringList{"张三|数学|事假|2026-12-14 第1节|2026-12-15 第8节|3|0|"});
    // The same again as a new one overlaps it.
    press(child<QPushButton>(&w, "cmd_new"));
    // After cmd_new only the name is set. The save is refused as an overlap with the absence just
    // stored, and no second row is written.
    child<QLineEdit>(&w, "txt_xm")->setText("张三");
    press(child<QPushButton>(&w, "cmd_save"));
    QVERIFY(fake.last().text.startsWith("张三 在这段时间已经登记了请假"));
    // A date of another term asks for the calendar first (No: nothing opens).
    fake.clear();
    // The answer No to "set the calendar now?" keeps the calendar screen closed. The row count
    // below shows nothing was saved either.
    fake.answer({Answer::No});
    typeDate(&w, "rq1", "2027-3-1");
    typeDate(&w, "rq2", "2027-3-1");
    press(child<QPushButton>(&w, "cmd_save"));
    QCOMPARE(fake.texts(), QStringList{"2027-03-01 不在本学期（2026-09-01 至 2027-01-22）内。\r\n"
                                       "请先在“调代课 / 校历设置”中设置这个学期的校历。\r\n\r\n现在设置校历吗？"});
    QCOMPARE(countRows("select count(*) from tb_tdk_qj"), 1);
    // Editing the chosen one: the kind changes, and so do its records' kinds.
    clickRow(list(&w, "lvw_qj"), 0);
    QCOMPARE(child<QPushButton>(&w, "cmd_save")->text(), QString("保存修改"));
    choose(child<QComboBox>(&w, "com_lb"), "病假");
    fake.clear();
    press(child<QPushButton>(&w, "cmd_save"));
    QCOMPARE(query("select lb from tb_tdk_qj"), QStringList{"病假"});
    // Removing it asks first.
    fake.answer({Answer::Yes});
    press(child<QPushButton>(&w, "cmd_del"));
    QCOMPARE(countRows("select count(*) from tb_tdk_qj"), 0);
}

void TdkScreens::arrangementFollowsAnotherClerk() {
    // Changes made by another clerk only reach the screen on a server database, so the slot is
    // skipped elsewhere.
    if (!onTestServer()) QSKIP("another clerk's changes are told on a server only");
    TempSchool s(8);
    school(s);
    calendar();
    absent("张三", kMonday, 1, kMonday, 8, "事假");
    FakeUi fake;
    FrmTdk_anpai w(nullptr, kMonday);
    w.show();
    clickRow(list(&w, "lvw_qk"), 1);
    // Row 1 is 张三's period 3. It is chosen before the outside change so the check below can show
    // the selection survives a reload.
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(3), QString("第3节"));
    // Another clerk records 王五 away on Monday, on a connection of its own.
    {
        // A separate named connection stands in for another clerk, so the insert does not come
        // through the screen's own connection.
        QSqlDatabase other = *db::addServerConnection("other-clerk", *db::server(), nullptr);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.prepare("insert into tb_tdk_qj (xm, xk, rq1, jie1, rq2, jie2, lb, bz) values (?, '', ?, 1, ?, 8, '病假', '')"));
        for (const QString& v : {QString("王五"), dates::iso(kMonday), dates::iso(kMonday)}) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The query is released before close and removeDatabase; Qt warns if a connection is
        // removed while queries still use it.
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other-clerk");
    // 王五's lessons join the list; the lesson chosen stays chosen.
    QTRY_VERIFY_WITH_TIMEOUT(lessons(&w).contains("2026-12-14|第2节|高一(1)班|王五|未安排"), 1000);
    // 王五's period 2 row now sorts between 张三's periods 1 and 3, moving period 3 from index 1 to 2.
    // The selection follows the lesson, not the index.
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(3), QString("第3节"));
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(6), QString("张三"));
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
}

void TdkScreens::twoDaysCoveredFromTheSuggestions() {
    TempSchool s(8);
    school(s);
    calendar();
    const qint64 a = absent("张三", kMonday, 1, kMonday.addDays(1), 8, "事假");
    FakeUi fake;
    // kSundayEvening is passed as the current time, so none of the week's lessons counts as
    // already past.
    FrmTdk_anpai w(nullptr, kMonday, kSundayEvening);
    w.show();
    // Moving the end date to Tuesday brings 张三's Tuesday period 2 into the list.
    typeDate(&w, "rq2", "12月15日");
    QCOMPARE(lessons(&w), (QStringList{"2026-12-14|第1节|高一(1)班|张三|未安排", "2026-12-14|第3节|高一(1)班|张三|未安排",
                                       "2026-12-15|第2节|高一(1)班|张三|未安排"}));
    // The first lesson is chosen, its best substitute first; the teacher's
    // day beside it.
    QCOMPARE(list(&w, "lvw_jy")->currentItem()->text(2), QString("钱七"));
    QVERIFY(child<QGroupBox>(&w, "frm_lvw_day")->title().startsWith("钱七 12月14日（周一）的课"));
    // A click each.
    for (int i = 0; i < 3; ++i) takeBest(&w);
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
    QCOMPARE(lessons(&w), (QStringList{"2026-12-14|第1节|高一(1)班|张三|代课：钱七", "2026-12-14|第3节|高一(1)班|张三|代课：李四",
                                       "2026-12-15|第2节|高一(1)班|张三|代课：李四"}));
    QCOMPARE(child<QLabel>(&w, "lbl_count")->text(), QString("共 3 节课，已安排 3 节，未安排 0 节。"));
    // Every record carries the absence's id and its kind, 事假, so all three are counted against
    // absence a.
    QCOMPARE(countRows("select count(*) from tb_tdk_jl where qjid=? and qjlb='事假'", {a}), 3);
    // 钱七 substitutes on Monday already: for Monday 3 he dropped below the rest.
    clickRow(list(&w, "lvw_qk"), 1);
    // With a cover on Monday already, 钱七 ranks lower for another Monday lesson, and the reason
    // column says why.
    const int qian = rowOf(list(&w, "lvw_jy"), "钱七", 2);
    QVERIFY(list(&w, "lvw_jy")->topLevelItem(qian)->text(4).startsWith("当天已代课1节，排在后面"));
    // Another teacher named by hand: the lesson has a change, so first the
    // question, then the clash is named and nothing changes.
    retype(child<QComboBox>(&w, "com_js"), "李四");
    // Re-choosing row 0, which already has 代课：钱七, makes cmd_zd first ask whether to replace it.
    // The Yes leads to the clash check, and the clash with 李四's own 高一(2)班 lesson keeps the old
    // arrangement.
    clickRow(list(&w, "lvw_qk"), 0);
    fake.answer({Answer::Yes});
    press(child<QPushButton>(&w, "cmd_zd"));
    QCOMPARE(fake.texts(), (QStringList{"12月14日（周一）第1节 高一(1)班 数学（张三） 已安排为：代课：钱七\r\n\r\n是否改为：代课：李四？",
                                        "李四 周一第1节 在 高一(2)班 有课，不能安排！"}));
    QCOMPARE(lessons(&w).first(), QString("2026-12-14|第1节|高一(1)班|张三|代课：钱七"));
    // Undone, then a swap from the list instead.
    fake.clear();
    // Undoing asks first; the queued Yes lets it clear period 3 back to 未安排.
    fake.answer({Answer::Yes});
    clickRow(list(&w, "lvw_qk"), 1);
    press(child<QPushButton>(&w, "cmd_undo"));
    QCOMPARE(lessons(&w).at(1), QString("2026-12-14|第3节|高一(1)班|张三|未安排"));
    // 张三 is away all Monday: the swap goes to Wednesday.
    QCOMPARE(list(&w, "lvw_jy")->topLevelItem(1)->text(4), QString("与 12月16日（周三）第1节 语文（王五）对调"));
    clickRow(list(&w, "lvw_jy"), 1, true);
    QCOMPARE(lessons(&w).at(1), QString("2026-12-14|第3节|高一(1)班|张三|调课：与 周三第1节 语文（王五）对调"));
    // A study period with the chosen teacher as supervisor.
    clickRow(list(&w, "lvw_qk"), 2);
    // The Yes answers the replace question: this lesson already has 代课：李四 from the clicks above.
    fake.answer({Answer::Yes});
    clickRow(list(&w, "lvw_jy"), rowOf(list(&w, "lvw_jy"), "吴十", 2));
    press(child<QPushButton>(&w, "cmd_zx"));
    QCOMPARE(lessons(&w).at(2), QString("2026-12-15|第2节|高一(1)班|张三|自习：吴十看管"));
}

void TdkScreens::arrangementMovesOnAndKeepsTheRange() {
    TempSchool s(8);
    school(s);
    calendar();
    // 张三 away on Monday; 孙八, who was to take his period 3, too.
    const qint64 a = absent("张三", kMonday, 1, kMonday, 8, "事假");
    absent("孙八", kMonday, 1, kMonday, 8, "病假");
    // Putting 孙八 as the substitute of period 3 while he is himself away marks that lesson for
    // arranging again. His own period 4 also joins the list, unarranged.
    change(zhangsan(kMonday, 3), tdk::Kind::Substitute, "孙八", a, "事假");
    FakeUi fake;
    FrmTdk_anpai w(nullptr, kMonday, kSundayEvening);
    w.show();
    QCOMPARE(lessons(&w), (QStringList{"2026-12-14|第1节|高一(1)班|张三|未安排",
                                       "2026-12-14|第3节|高一(1)班|张三|代课：孙八（代课教师 孙八 请假，请重新安排）",
                                       "2026-12-14|第4节|高一(4)班|孙八|未安排"}));
    // The first lesson still to arrange is chosen when the screen opens.
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(3), QString("第1节"));
    // After the first is arranged the one to arrange again comes next.
    takeBest(&w);
    QCOMPARE(lessons(&w).first(), QString("2026-12-14|第1节|高一(1)班|张三|代课：钱七"));
    // After one lesson is arranged, the cursor moves to the next one that needs work, which here
    // is the flagged period 3.
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(3), QString("第3节"));
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
    // The lesson already has a cover, so arranging it again asks. The Yes lets the best suggestion
    // replace 孙八, and the cursor then moves on to period 4.
    fake.answer({Answer::Yes});
    takeBest(&w);
    QVERIFY(fake.last().text.startsWith("12月14日（周一）第3节 高一(1)班 数学（张三） 已安排为：代课：孙八\r\n\r\n是否改为："));
    QCOMPARE(list(&w, "lvw_qk")->currentItem()->text(3), QString("第4节"));
    fake.clear();
    // A week with a make-up Saturday: the board says whose timetable it teaches.
    typeDate(&w, "rq2", "12月19日");
    QVERIFY2(child<QGroupBox>(&w, "frm_lvw_qk")->title().endsWith("12月19日（周六）按周一课表上课"),
             qPrintable(child<QGroupBox>(&w, "frm_lvw_qk")->title()));
    // An earlier first date takes the range along, its length kept.
    typeDate(&w, "rq1", "12月7日");
    QCOMPARE(child<QLineEdit>(&w, "rq2")->text(), QString("2026-12-12"));
    typeDate(&w, "rq2", "12月7日");
    // With a zero-day range, a start of 10-12 also sets the end to 10-12.
    typeDate(&w, "rq1", "10月12日");
    QCOMPARE(child<QLineEdit>(&w, "rq2")->text(), QString("2026-10-12"));
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
    QCOMPARE(child<QLabel>(&w, "lbl_count")->text(), QString("这段时间没有需要安排的课。"));
}

void TdkScreens::absencesListedAndCoverToldAgain() {
    TempSchool s(8);
    school(s);
    const tdk::Calendar c = calendar();
    // 钱七 takes 张三's Monday period 1; 张三's period 3 changes places with
    // 王五's Wednesday period 1.
    const qint64 a = absent("张三", kMonday, 1, kMonday, 8, "事假");
    // Both changes belong to absence a, so the screen later lists them as lessons already arranged
    // for it.
    QCOMPARE(tdk::recordChange(c, zhangsan(kMonday, 1), {tdk::Kind::Substitute, "钱七"}, a, false).status, tdk::Outcome::Saved);
    QCOMPARE(tdk::recordChange(c, zhangsan(kMonday, 3), {tdk::Kind::Swap, "王五", kMonday.addDays(2), 31}, a, false).status,
             tdk::Outcome::Saved);
    FakeUi fake;
    FrmTdk_qingjia w(nullptr, kMonday);
    w.show();
    auto enter = [&](const QString& xm, const QString& from, const QString& to) {
        press(child<QPushButton>(&w, "cmd_new"));
        child<QLineEdit>(&w, "txt_xm")->setText(xm);
        typeDate(&w, "rq1", from);
        typeDate(&w, "rq2", to);
        press(child<QPushButton>(&w, "cmd_save"));
    };
    // 钱七 away on Monday: his period 1 for 张三 is named.
    enter("钱七", "12月14日", "12月14日");
    QCOMPARE(fake.texts(), QStringList{"钱七 在请假时间内已被安排了以下 1 节课，请在“代课安排”中重新安排：\r\n"
                                       "12月14日（周一）第1节 高一(1)班 数学（张三）：代课：钱七"});
    // 张三 away on Wednesday: no lesson of his own, the one the swap gave him.
    fake.clear();
    // 张三 has no lesson of his own on Wednesday. The one lesson involved is the period the swap
    // gave him there, reported under its Monday record.
    enter("张三", "12月16日", "12月16日");
    QCOMPARE(child<QLabel>(&w, "lbl_msg")->text(),
             QString("已保存：张三 病假 12月16日（周三）第1节 至 12月16日（周三）第8节，涉及 1 节课。"));
    QCOMPARE(fake.texts(), QStringList{"张三 在请假时间内已被安排了以下 1 节课，请在“代课安排”中重新安排：\r\n"
                                       "12月14日（周一）第3节 高一(1)班 数学（张三）：调课：与 周三第1节 语文（王五）对调"});
    // An absence of an earlier month shows in the list, chosen.
    fake.clear();
    // Search text is typed before saving. The row count below shows it does not narrow the list
    // after the save.
    retype(child<QLineEdit>(&w, "txt_find"), "钱");
    enter("王五", "11月10日", "11月10日");
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('\n')));
    QTreeWidget* l = list(&w, "lvw_qj");
    QVERIFY(l->currentItem());
    QCOMPARE(l->currentItem()->text(1), QString("王五"));
    QCOMPARE(l->currentItem()->text(4), QString("2026-11-10 第1节"));
    // The list's start date moves back to the first of the new absence's month, so the November
    // absence shows and can be chosen.
    QCOMPARE(child<QLineEdit>(&w, "find_rq1")->text(), QString("2026-11-01"));
    // Four rows: the Monday absences of 张三 and 钱七, 张三's Wednesday, and 王五's November day.
    QCOMPARE(l->topLevelItemCount(), 4);
}

void TdkScreens::noticeWrittenAndReadBack() {
    TempSchool s(8);
    school(s);
    s.shipTemplates();
    const tdk::Calendar c = calendar();
    // The school name set here heads every notice title below.
    app::g().gDwmc = "示范中学";
    const qint64 a = absent("张三", kMonday, 1, kMonday, 1, "事假");
    tdk::recordChange(c, zhangsan(kMonday, 1), {tdk::Kind::Substitute, "钱七"}, a, false);
    // The swap has no absence (0). Its rows therefore carry no reason, unlike the covered period
    // 1. 12 pairs with the 第2节 row, as 31 paired with Wednesday period 1 elsewhere.
    tdk::recordChange(c, zhangsan(kMonday, 3), {tdk::Kind::Swap, "王五", kMonday, 12}, 0, false);
    FakeUi fake;
    FrmTdk_tongzhi w(nullptr, kMonday);
    w.show();
    QCOMPARE(child<QLabel>(&w, "lbl_title")->text(), QString("示范中学调代课通知\n2026年12月14日 星期一（第16周）"));
    QCOMPARE(rows(list(&w, "lvw_tz")), (QStringList{"第1节|高一(1)班|数学|张三|代课|钱七|张三（请假）",
                                                   "第2节|高一(1)班|语文|王五|调课|张三（数学）|与第3节对调",
                                                   "第3节|高一(1)班|数学|张三|调课|王五（语文）|与第2节对调"}));
    // The kinds of absence only when the clerk asks for them, from then on.
    QTest::mouseClick(child<QCheckBox>(&w, "chk_lb"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(list(&w, "lvw_tz")->topLevelItem(0)->text(7), QString("张三（事假）"));
    QVERIFY(tdk::Options::load().noticeReasons);
    QTest::mouseClick(child<QCheckBox>(&w, "chk_lb"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!tdk::Options::load().noticeReasons);
    press(child<QPushButton>(&w, "cmd_make"));
    QCOMPARE(fake.saved.size(), 1);
    QStringList files = QDir(s.outputDir()).entryList(QDir::Files);
    files.sort();
    // Each file name joins the notice date with the day it was made, so the expected names use
    // today's date. Sorting puts .docx before .xlsx.
    QCOMPARE(files, (QStringList{"2026-12-14调代课通知_" + QDate::currentDate().toString("yyyy-MM-dd") + ".docx",
                                 "2026-12-14调代课通知_" + QDate::currentDate().toString("yyyy-MM-dd") + ".xlsx"}));
    // The document: title, date, headings, the rows grouped by period, one page.
    QString why;
    const auto doc = docx::Document::fromTemplate(QDir(s.outputDir()).filePath(files[0]), &why);
    QVERIFY2(doc, qPrintable(why));
    QCOMPARE(doc->tableCount(), 1);
    QCOMPARE(doc->cellText(1, 1, 1), QString("示范中学调代课通知"));
    QCOMPARE(doc->cellText(1, 2, 1), QString("2026年12月14日 星期一（第16周）"));
    QCOMPARE(doc->cellText(1, 3, 7), QString("说明"));
    // Table cells are addressed from 1, as (table, row, column). The three changes fill rows 4 to
    // 6 under the headings in row 3, and row 7 is empty.
    QStringList got;
    for (int r = 4; r <= 6; ++r) {
        QStringList cells;
        for (int col = 1; col <= 7; ++col) cells << doc->cellText(1, r, col);
        got << cells.join('|');
    }
    QCOMPARE(got, (QStringList{"第1节|高一(1)班|数学|张三|代课|钱七|张三（请假）", "第2节|高一(1)班|语文|王五|调课|张三（数学）|与第3节对调",
                               "第3节|高一(1)班|数学|张三|调课|王五（语文）|与第2节对调"}));
    QCOMPARE(doc->cellText(1, 7, 1), QString());
    // The workbook: the title with the date, then the same rows.
    QCOMPARE(sheetRows(QDir(s.outputDir()).filePath(files[1]), 1, 1, 1),
             QStringList{"示范中学调代课通知  2026年12月14日 星期一（第16周）"});
    // The workbook puts title and date together in row 1 with two spaces between, and starts the
    // same seven columns at row 3.
    QCOMPARE(sheetRows(QDir(s.outputDir()).filePath(files[1]), 3, 3, 7), got);
    // A day without changes writes nothing.
    fake.clear();
    // 12-15 has no changes, so making a notice only shows a message and writes no file.
    typeDate(&w, "rq", "12月15日");
    press(child<QPushButton>(&w, "cmd_make"));
    QCOMPARE(fake.texts(), QStringList{"12月15日（周二）没有调代课，不必出通知。"});
}

void TdkScreens::noticeAsksPrintsAndExports() {
    NEEDS_LINUX_TOOLS();
    TempSchool s(8);
    school(s);
    const tdk::Calendar c = calendar();
    app::g().gDwmc = "示范中学";
    // 张三 away on Monday: period 1 covered, period 3 still open.
    const qint64 a = absent("张三", kMonday, 1, kMonday, 8, "事假");
    tdk::recordChange(c, zhangsan(kMonday, 1), {tdk::Kind::Substitute, "钱七"}, a, false);
    FakeUi fake;
    FrmTdk_tongzhi w(nullptr, kMonday);
    w.show();
    QCOMPARE(rows(list(&w, "lvw_tz")).last(), QString("第3节|高一(1)班|数学|张三|未安排||张三（请假）"));
    // Two items, one still open: the title counts unarranged lessons separately.
    QCOMPARE(child<QGroupBox>(&w, "frm_lvw_tz")->title(), QString("12月14日（周一）的调代课（2 项，其中 1 节未安排）"));
    const QString question = "12月14日（周一）还有 1 节课未安排：\r\n第3节 高一(1)班 数学（张三）\r\n\r\n"
                             "仍然出通知吗？这些课在通知中写为“未安排”。";
    // Asked first; No writes nothing.
    fake.answer({Answer::No});
    // Every output first asks about open lessons. No cancels, and the empty folder shows nothing
    // was written.
    press(child<QPushButton>(&w, "cmd_pdf"));
    QCOMPARE(fake.texts(), QStringList{question});
    QVERIFY(QDir(s.outputDir()).entryList(QDir::Files).isEmpty());
    // Printed, and written as a PDF, the open lesson listed.
    fake.clear();
    fake.answer({Answer::Yes});
    press(child<QPushButton>(&w, "cmd_print"));
    QCOMPARE(fake.printJobs.size(), 1);
    QCOMPARE(fake.printJobs[0].title, QString("2026-12-14调代课通知"));
    // The notice prints on one plain sheet, neither A3 nor landscape.
    QVERIFY(!fake.printJobs[0].a3 && !fake.printJobs[0].landscape);
    fake.answer({Answer::Yes});
    press(child<QPushButton>(&w, "cmd_pdf"));
    // The question was asked again for the PDF, once per output, hence two copies.
    QCOMPARE(fake.texts(), (QStringList{question, question}));
    QCOMPARE(fake.saved.size(), 1);
    const QStringList files = QDir(s.outputDir()).entryList({"*.pdf"}, QDir::Files);
    QCOMPARE(files, QStringList{"2026-12-14调代课通知_" + QDate::currentDate().toString("yyyy-MM-dd") + ".pdf"});
    // simplified() collapses line breaks and spacing, so cells of one row can be matched joined by
    // single spaces.
    const QString text = pdfText(QDir(s.outputDir()).filePath(files[0])).simplified();
    for (const QString& part : {QString("示范中学调代课通知"), QString("2026年12月14日 星期一（第16周）"), QString("原任课教师"),
                                QString("代课 钱七 张三（请假）"), QString("未安排 张三（请假）")})
        QVERIFY2(text.contains(part), qPrintable(part + " / " + text));
    // The cover slips: 钱七's page, his lesson to take.
    fake.clear();
    // Cover slips do not ask about open lessons, so no message is shown. Only 钱七's cover gives a
    // page.
    press(child<QPushButton>(&w, "cmd_slips"));
    QVERIFY2(fake.texts().isEmpty(), qPrintable(fake.texts().join('\n')));
    const QStringList slips = QDir(s.outputDir()).entryList({"*代课单*.pdf"}, QDir::Files);
    QCOMPARE(slips.size(), 1);
    const QString slip = pdfText(QDir(s.outputDir()).filePath(slips[0])).simplified();
    // 420 by 595 points is the A5 page size.
    QCOMPARE(pdfInfo(QDir(s.outputDir()).filePath(slips[0])).size.toSize(), QSize(420, 595));  // A5
    for (const QString& part : {QString("代课通知单"), QString("钱七 老师：2026年12月14日 星期一（第16周）请上以下 1 节课"),
                                QString("第1节 高一(1)班 数学 张三 代课")})
        QVERIFY2(slip.contains(part), qPrintable(part + " / " + slip));
    // A make-up day says whose timetable it teaches.
    typeDate(&w, "rq", "12月19日");
    // On the make-up Saturday the title adds whose timetable is taught. No cover falls on that
    // day, so no slips are made.
    QCOMPARE(child<QLabel>(&w, "lbl_title")->text(), QString("示范中学调代课通知\n2026年12月19日 星期六（第16周） 按周一课表上课"));
    press(child<QPushButton>(&w, "cmd_slips"));
    QCOMPARE(fake.texts(), QStringList{"12月19日（周六）没有代课，不必出代课单。"});
}

void TdkScreens::countsForTheMonth() {
    TempSchool s(8);
    school(s);
    s.shipTemplates();
    const tdk::Calendar c = calendar();
    const qint64 a = absent("张三", kMonday, 1, kMonday.addDays(1), 8, "事假");
    const qint64 b = absent("孙八", kMonday, 1, kMonday, 8, "病假");
    tdk::recordChange(c, zhangsan(kMonday, 1), {tdk::Kind::Substitute, "钱七"}, a, false);
    tdk::recordChange(c, zhangsan(kMonday, 3), {tdk::Kind::Substitute, "吴十"}, a, false);
    tdk::recordChange(c, lesson(kMonday.addDays(1), 22, 1, 1, "张三", "数学"), {tdk::Kind::Study, "钱七"}, a, false);
    // 孙八's cover belongs to a 病假 absence, which is not counted until its box is ticked below.
    tdk::recordChange(c, lesson(kMonday, 14, 1, 4, "孙八", "语文"), {tdk::Kind::Substitute, "周九"}, b, false);
    FakeUi fake;
    {
        FrmTdk_tongji w;
        w.show();
        typeDate(&w, "rq1", "2026-12-1");
        typeDate(&w, "rq2", "2026-12-31");
        press(child<QPushButton>(&w, "cmd_count"));
        // Worked: 张三's three covered lessons of his 事假 absence show as 3 and give a balance of -3.
        // 钱七's cover plus his supervised study give 2.
        QCOMPARE(rows(list(&w, "lvw_tj")), (QStringList{"钱七|数学|1|1|0|0|0|0|0|0|2|2", "孙八|语文|0|0|1|0|0|0|0|0|0|0",
                                                       "吴十|英语|1|0|0|0|0|0|0|0|1|1", "张三|数学|0|0|0|3|0|0|0|3|-3|-3",
                                                       "周九|物理|1|0|0|0|0|0|0|0|1|1"}));
        // 病假 counts too from now on.
        QTest::mouseClick(child<QCheckBox>(&w, "chk_kind_1"), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(rows(list(&w, "lvw_tj")).at(1), QString("孙八|语文|0|0|1|0|0|0|0|1|-1|-1"));
        QCOMPARE(tdk::Options::load().counted, (QStringList{"病假", "事假"}));
        press(child<QPushButton>(&w, "cmd_export"));
        // The export opens the workbook it wrote; data rows start at row 3, twelve columns wide.
        QCOMPARE(sheetRows(fake.opened.last(), 3, 1, 12), QStringList{"钱七|数学|1|1|0|0|0|0|0|0|2|2"});
    }
    // 月课时统计 of 高一 for week 16 gains the two columns; 周九 (no lessons
    // of 高一) gets a row after the others.
    FrmPkSetks_count w(nullptr, QDate(2026, 12, 13));
    w.show();
    // From week 16 to week 16: just the week holding the changes and the make-up Saturday.
    retype(child<QLineEdit>(&w, "zc1"), "16");
    retype(child<QLineEdit>(&w, "zc2"), "16");
    // The weeks of each half-day from the calendar: the make-up Saturday
    // teaches Monday's lessons.
    QStringList weeks;
    for (int h : {11, 12, 21, 22, 31, 32, 41, 42, 51, 52}) {
        auto* box = child<QLineEdit>(&w, QString("xq%1").arg(h));
        QVERIFY(box->isReadOnly());
        weeks << box->text();
    }
    // The half-day boxes are filled from the calendar and are read-only. Both Monday halves count
    // 2 because the make-up Saturday also teaches Monday's lessons.
    QCOMPARE(weeks, (QStringList{"2", "2", "1", "1", "1", "1", "1", "1", "1", "1"}));
    // Index 1 of the grade box is 高一, the grade every expected row shows.
    choose(child<QComboBox>(&w, "com_find_nj"), 1);
    press(child<QPushButton>(&w, "cmd_countks"));
    // Row 2 holds the headings; the last two columns are the ones the substitution records add.
    QCOMPARE(sheetRows(fake.opened.last(), 2, 1, 8).first(), QString("年级|姓名|学科|总节数|文科节数|理科节数|代课节数|被代节数(扣)"));
    QCOMPARE(sheetRows(fake.opened.last(), 3, 8, 8),
             (QStringList{" 高一|孙八|语文|2|0|0|0|1", " 高一|王五|语文|3|0|0|0|0", " 高一|李四|数学|3|0|0|0|0",
                          " 高一|钱七|数学|1|0|0|2|0", " 高一|张三|数学|6|0|0|0|3", " 高一|赵六|英语|1|0|0|0|0",
                          " 高一|吴十|英语|0|0|0|1|0", " 高一|周九|物理|0|0|0|1|0"}));
    // The stored figures are the timetable's own, on the days the calendar has.
    QCOMPARE(query("select xm, jnall from admin_keshi_list where xm='张三'"), QStringList{"张三|6"});
    // xq11 and xq21 keep the 2 and 1 shown in the boxes above.
    QCOMPARE(query("select xq11, xq21 from admin_keshi_count"), QStringList{"2|1"});
}

void TdkScreens::datedLookupMarksTheChanges() {
    TempSchool s(8);
    school(s);
    const tdk::Calendar c = calendar();
    tdk::recordChange(c, zhangsan(kMonday, 3), {tdk::Kind::Substitute, "钱七"}, 0, false);
    FakeUi fake;
    std::unique_ptr<FrmPkkbview> w(FrmPkkbview::create());
    w->show();
    retype(child<QComboBox>(w.get(), "com_find_bj"), "1");
    SlotGrid* grid = child<QGroupBox>(w.get(), "frmbjkb")->findChild<SlotGrid*>();
    // Cell 13 is Monday period 3, 数学 in the plain weekly view.
    QCOMPARE(grid->caption(13), QString("数学"));
    QCOMPARE(grid->dayHeader(1)->text(), QString("星期一"));
    // With the date on, the grid shows the week holding 12-16, from Monday 12-14. The covered
    // lesson gets the substitute's name and its first line struck through.
    QTest::mouseClick(child<QCheckBox>(w.get(), "chk_rq"), Qt::LeftButton, {}, QPoint(5, 5));
    typeDate(w.get(), "txt_rq", "12月16日");
    QCOMPARE(grid->caption(13), QString("数学\n钱七代"));
    QCOMPARE(grid->cell(13)->struckLines(), QList<int>{0});
    QCOMPARE(grid->dayHeader(1)->text(), QString("星期一 12-14"));
    QCOMPARE(child<QLabel>(w.get(), "lbl_rq")->text(), QString("第16周；12月19日（周六）按周一课表上课"));
    // The make-up Saturday in a column of its own, with Monday's lessons.
    QVERIFY(grid->weekendDayShown(6) && !grid->weekendDayShown(7));
    QCOMPARE(grid->dayHeader(6)->text(), QString("星期六 12-19\n按周一课表上课"));
    QVERIFY(grid->widget(61)->isVisible());
    QCOMPARE(grid->caption(61), QString("数学"));
    QCOMPARE(grid->caption(63), QString("数学"));
    QVERIFY(child<QGroupBox>(w.get(), "frmbjkb")->title().endsWith("（12月14日（周一） 至 12月19日（周六））"));
    // Off again: the week's timetable as it is.
    QTest::mouseClick(child<QCheckBox>(w.get(), "chk_rq"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!grid->weekendDayShown(6) && !grid->widget(61)->isVisible());
    QCOMPARE(grid->caption(13), QString("数学"));
    QVERIFY(grid->cell(13)->struckLines().isEmpty());
    QCOMPARE(grid->dayHeader(1)->text(), QString("星期一"));
    QVERIFY(fake.shown.isEmpty());
}

void TdkScreens::recordsListedUndoneAndExported() {
    TempSchool s(8);
    school(s);
    s.shipTemplates();
    const tdk::Calendar c = calendar();
    tdk::recordChange(c, zhangsan(kMonday, 3), {tdk::Kind::Substitute, "钱七"}, 0, false);
    tdk::recordChange(c, lesson(kMonday, 14, 1, 4, "孙八", "语文"), {tdk::Kind::Study, "吴十"}, 0, false);
    // Deleting 孙八's timetable leaves his record in place but marks it 课表已变动.
    db::exec("delete from tbkebiao where xm='孙八'");
    FakeUi fake;
    FrmTdk_jilu w;
    w.show();
    typeDate(&w, "rq1", "2026-12-1");
    typeDate(&w, "rq2", "2026-12-31");
    // Only 吴十's record matches "吴".
    retype(child<QLineEdit>(&w, "txt_js"), "吴");
    press(child<QPushButton>(&w, "cmd_find"));
    QCOMPARE(rows(list(&w, "lvw_jl")),
             QStringList{"2026-12-14|周一|第4节|高一(4)班|语文|孙八|自习|吴十|自习：吴十看管|自行调代||课表已变动"});
    press(child<QPushButton>(&w, "cmd_export"));
    QCOMPARE(sheetRows(fake.opened.last(), 3, 1, 12),
             QStringList{"2026-12-14|周一|第4节|高一(4)班|语文|孙八|自习|吴十|自习：吴十看管|自行调代||课表已变动"});
    child<QLineEdit>(&w, "txt_js")->clear();
    press(child<QPushButton>(&w, "cmd_find"));
    QCOMPARE(list(&w, "lvw_jl")->topLevelItemCount(), 2);
    // Row 0 is 钱七's period 3 record. After the undo, only 吴十's record remains.
    clickRow(list(&w, "lvw_jl"), 0);
    fake.answer({Answer::Yes});
    press(child<QPushButton>(&w, "cmd_undo"));
    QCOMPARE(query("select dkxm from tb_tdk_jl"), QStringList{"吴十"});
}

void TdkScreens::menuFollowsTheRole() {
    TempSchool s(8);
    FakeUi fake;
    {
        // The window in this block uses the default role. It is destroyed at the block's end,
        // before the role changes below.
        MDIfrm w;
        QStringList items;
        for (QAction* a : w.menu("munTdk")->actions()) {
            items << a->text();
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        QCOMPARE(items, (QStringList{"校历设置", "教师请假登记", "代课安排", "调代课记录", "当日调代课通知", "代课统计", "代课设置"}));
        // F6 is shown in the toolbar button's tooltip as well.
        QCOMPARE(w.item("munTdk_anpai")->shortcut(), QKeySequence("F6"));
        auto* b = w.findChild<QToolButton*>("Toolbar1_tdk_anpai");
        QCOMPARE(b->text(), QString("代课安排"));
        QCOMPARE(b->toolTip(), QString("代课安排 (F6)"));
        fake.answer({Answer::Yes});
        w.close();
    }
    // The read-only role is set before a new main window is built.
    app::g().gQx = app::kRoleReadOnly;
    MDIfrm w;
    // Shown first, because on a hidden window every child reports not visible and the isVisible
    // checks would prove nothing.
    w.show();
    QVERIFY(!w.menu("munTdk")->menuAction()->isVisible());
    for (QAction* a : w.menu("munTdk")->actions()) QVERIFY(!a->isEnabled());
    for (const char* b : {"Toolbar1_tdk_qingjia", "Toolbar1_tdk_anpai", "Toolbar1_tdk_tongzhi"})
        QVERIFY2(!w.findChild<QToolButton*>(b)->isVisible(), b);
    // The toolbar's separator action is hidden too, so no empty group is left.
    QVERIFY(!w.findChild<QAction*>("Toolbar1_8_end_action")->isVisible());
    fake.answer({Answer::Yes});
    w.close();
}

// The last two slots are defined after this point. Being declared in the class, they still run, in
// declaration order.
QTEST_MAIN(TdkScreens)
#include "tst_tdk_screens.moc"

void TdkScreens::coverSettingsShowInTheSuggestions() {
    TempSchool s(8);
    school(s);
    calendar();
    absent("张三", kMonday, 1, kMonday, 8, "事假");
    FakeUi fake;
    {
        FrmTdk_shezhi w;
        w.show();
        // A weekly cap of 3 for every teacher, loaded back below as Cap{3, 0}.
        retype(child<QSpinBox>(&w, "spin_zsx"), "3");
        retype(child<QComboBox>(&w, "com_bu"), "吴十");
        press(child<QPushButton>(&w, "cmd_buadd"));
        // A name not on the roster is refused.
        retype(child<QComboBox>(&w, "com_bu"), "某某");
        // A name not on the roster is refused, and the never-ask list keeps just 吴十.
        press(child<QPushButton>(&w, "cmd_buadd"));
        QCOMPARE(fake.texts(), QStringList{"“某某”不在教师总名单中！"});
        QCOMPARE(column(list(&w, "lvw_bu"), 1), QStringList{"吴十"});
        retype(child<QComboBox>(&w, "com_yx"), "周九");
        press(child<QPushButton>(&w, "cmd_yxadd"));
        retype(child<QComboBox>(&w, "com_sxjs"), "钱七");
        retype(child<QSpinBox>(&w, "spin_jszsx"), "1");
        // A teacher's own cap overrides the general one. The third column shows 不限, loaded back as
        // 0 in the Cap.
        press(child<QPushButton>(&w, "cmd_sxadd"));
        QCOMPARE(rows(list(&w, "lvw_sx")), QStringList{"钱七|1|不限"});
        // "、" separates names, so the first duty entry loads back as two teachers.
        retype(child<QLineEdit>(&w, "txt_zb1"), "赵六、王五");
        press(child<QCheckBox>(&w, "chk_tk"));
        fake.clear();
        press(child<QPushButton>(&w, "cmd_save"));
        QCOMPARE(fake.texts(), QStringList{"代课设置已保存！"});
    }
    const tdk::Options o = tdk::Options::load();
    QCOMPARE(o.cap, (tdk::Options::Cap{3, 0}));
    QCOMPARE(o.capOf("钱七"), (tdk::Options::Cap{1, 0}));
    QCOMPARE(o.neverAsk, QStringList{"吴十"});
    QCOMPARE(o.preferred, QStringList{"周九"});
    QCOMPARE(o.duty[0], (QStringList{"赵六", "王五"}));
    QVERIFY(o.arrangeSwaps);
    // 钱七 covers once this week: at his own cap. The reasons tell each choice.
    change(lesson(kMonday.addDays(1), 21, 1, 2, "李四", "数学"), tdk::Kind::Substitute, "钱七");
    fake.clear();
    FrmTdk_anpai w(nullptr, kMonday, kSundayEvening);
    w.show();
    // Row 1 is Monday period 3.
    clickRow(list(&w, "lvw_qk"), 1);  // Monday's period 3
    QTreeWidget* jy = list(&w, "lvw_jy");
    QStringList substitutes;
    for (int i = 0; i < jy->topLevelItemCount(); ++i)
        if (jy->topLevelItem(i)->text(1) == "代课" && !jy->topLevelItem(i)->text(2).isEmpty())
            substitutes << jy->topLevelItem(i)->text(2) + ':' + jy->topLevelItem(i)->text(4);
    QCOMPARE(substitutes.size(), 7);
    // Order: the preferred teacher first, then same subject, then duty teachers (the one whose own
    // lesson comes right after first), with the capped teacher near the end and the never-ask
    // teacher last.
    QVERIFY2(substitutes[0].startsWith("周九:优先代课名单；"), qPrintable(substitutes[0]));
    QVERIFY2(substitutes[1].startsWith("李四:同学科") && substitutes[1].contains("本周代课0节（上限3）"), qPrintable(substitutes[1]));
    QVERIFY2(substitutes[2].startsWith("王五:") && substitutes[2].contains("当天值班，紧接本人第2节课"), qPrintable(substitutes[2]));
    QVERIFY2(substitutes[3].startsWith("赵六:") && substitutes[3].contains("当天值班"), qPrintable(substitutes[3]));
    QVERIFY2(substitutes[5].startsWith("钱七:已达代课上限，排在后面；") && substitutes[5].contains("本周代课1节（上限1）"),
             qPrintable(substitutes[5]));
    QVERIFY2(substitutes[6].startsWith("吴十:不安排代课名单，排在最后；"), qPrintable(substitutes[6]));
}

void TdkScreens::wholeDayArrangedInOneStep() {
    TempSchool s(8);
    school(s);
    calendar();
    absent("张三", kMonday, 1, kMonday, 8, "事假");
    absent("李四", kMonday, 1, kMonday, 1, "病假");
    FakeUi fake;
    FrmTdk_anpai w(nullptr, kMonday, kSundayEvening);
    w.show();
    // Nothing has been arranged in one step yet, so there is nothing to undo.
    QVERIFY(!child<QPushButton>(&w, "cmd_yjundo")->isEnabled());
    // The proposal opens modally: the clerk changes one row, leaves one out
    // and writes the rest.
    bool done = false;
    // The button below opens the proposal with a modal exec and blocks. This zero-delay timer
    // therefore runs inside the dialog's event loop and finds it as the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        QVERIFY(d);
        auto act = [&] {
            QCOMPARE(d->objectName(), QString("frmTdk_yijian"));
            QTreeWidget* l = list(d, "lvw_fa");
            // The three lessons: 张三's periods 1 and 3, and 李四's period 1 in 高一(2)班 in the middle.
            QCOMPARE(column(l, 6), (QStringList{"代课：钱七", "自习：王五看管", "代课：李四"}));
            QCOMPARE(child<QLabel>(d, "lbl_fa")->text(), QString("共 3 节课需要安排：代课 2 节，改上自习 1 节，调课 0 节。"));
            const QStringList reasons = column(l, 7);
            // Row 2 (张三's period 3) is changed from the cover by 李四 to a study period that 吴十
            // supervises.
            clickRow(l, 2);
            auto* box = child<QComboBox>(d, "com_fa");
            int study = -1;
            for (int i = 0; i < box->count() && study < 0; ++i)
                if (box->itemText(i).startsWith("自习：吴十看管（")) study = i;
            QVERIFY(study >= 0);
            QVERIFY(box->itemText(0).startsWith("调课："));  // the swaps first
            choose(box, study);
            press(child<QPushButton>(d, "cmd_gai"));
            // A click on the row's box leaves it out.
            const QRect cell = l->visualRect(l->model()->index(1, 1));
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
            // The other rows stay as proposed.
            QCOMPARE(column(l, 6), (QStringList{"代课：钱七", "自习：王五看管", "自习：吴十看管"}));
            QCOMPARE(column(l, 7).first(), reasons.first());
            QVERIFY(column(l, 7).last().startsWith("手工选定；"));
            QCOMPARE(l->topLevelItem(1)->checkState(1), Qt::Unchecked);
            QCOMPARE(child<QPushButton>(d, "cmd_ok")->text(), QString("确定（写入 2 节）"));
            press(child<QPushButton>(d, "cmd_ok"));
            done = true;
        };
        // A failed check returns from act early, leaving done false. The dialog is then closed so
        // exec returns and the slot fails instead of hanging.
        act();
        if (!done) d->close();
    });
    press(child<QPushButton>(&w, "cmd_yijian"));
    QVERIFY(done);
    // Only the two checked rows were written. jc 11 and 13 are 张三's periods 1 and 3, and 李四's
    // lesson stays unarranged.
    QCOMPARE(query("select jc, bj, xm, lx, dkxm, qjlb from tb_tdk_jl order by jc"),
             (QStringList{"11|1|张三|代课|钱七|事假", "13|1|张三|自习|吴十|事假"}));
    QCOMPARE(lessons(&w), (QStringList{"2026-12-14|第1节|高一(1)班|张三|代课：钱七", "2026-12-14|第1节|高一(2)班|李四|未安排",
                                       "2026-12-14|第3节|高一(1)班|张三|自习：吴十看管"}));
    // Undone as one step, after a question.
    QPushButton* undo = child<QPushButton>(&w, "cmd_yjundo");
    QVERIFY(undo->isEnabled());
    fake.answer({Answer::Yes});
    // The whole one-step batch is undone after one question, which disables the button again and
    // leaves all three lessons unarranged.
    press(undo);
    QCOMPARE(fake.last().text, QString("撤销刚才一键安排的 2 节课吗？被替换的安排将恢复。"));
    QCOMPARE(countRows("select count(*) from tb_tdk_jl"), 0);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(lessons(&w).filter("未安排").size(), 3);
}
