// The automatic scheduling screen, driven by clicks and keys: opened with F5
// and from the tool bar (not for a read-only user), completing the half-made
// sample school and undoing it, clearing first after two confirmations,
// stopping (keep or discard), closing while it runs, its refusals, and the
// report of a two-week school's half lessons.
#include "appcontext.h"
#include "autoschedule.h"
#include "db.h"
#include "frmpkauto.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "sampleschool.h"
#include "slotcode.h"
#include "testkit.h"
#include "twoweek.h"
#include "uikit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using ui::Answer;
using namespace autoschedule;

namespace {

QStringList timetable() { return query("select * from tbkebiao order by ID"); }

struct Screen {
    std::unique_ptr<FrmPkAuto> w{FrmPkAuto::create()};
    Screen() {
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    template <class T>
    T* get(const char* name) { return child<T>(w.get(), name); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString report() { return get<QPlainTextEdit>("txt_report")->toPlainText(); }
    // Chooses the n-th grade (0: the whole school) with the keyboard.
    void chooseGrade(int n) {
        auto* box = get<QComboBox>("com_find_nj");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < n; ++i) QTest::keyClick(box, Qt::Key_Down);
    }
    void typeClass(const QString& text) {
        auto* box = get<QComboBox>("com_find_bj");
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }
    void waitUntilDone(int ms = 60000) { QTRY_VERIFY_WITH_TIMEOUT(!w->running(), ms); }
};

// The small sample school: 3 grades x 12 classes, 9 subjects, half placed.
struct SampleSchool : TempSchool {
    explicit SampleSchool(sample::Size size = sample::small()) : TempSchool(8) {
        sample::build(size);
        lastRun() = Run{};
    }
};

int lessonsNeeded() { return db::count("select coalesce(sum(ks), 0) from tbbjxkkeshi"); }

}  // namespace

class AutoScheduleScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerSchedulingScreens(); }
    void openedWithF5AndFromTheToolBar();
    void hiddenFromReadOnlyUsers();
    void completesTheSampleSchoolAndUndoes();
    void largeSchoolWithItsRulesFromEmpty();
    void clearingFirstAsksTwice_data();
    void clearingFirstAsksTwice();
    void stopKeepsOrDiscardsAndClosingAsks();
    void refusals();
    void problemsAreToldBeforeTheRun();
    void twoWeekRunTellsTheLoneHalves();
};

void AutoScheduleScreenTest::openedWithF5AndFromTheToolBar() {
    SampleSchool school;
    FakeUi fake;
    MDIfrm main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QAction* item = main.item("munPkAuto");
    QCOMPARE(item->text(), QString("自动排课"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(item->isEnabled());
    QCOMPARE(main.menu("munPk")->actions().indexOf(item), 1);
    auto* button = child<QToolButton>(&main, "Toolbar1_auto");
    QCOMPARE(button->text(), QString("自动排课"));
    QCOMPARE(button->toolTip(), QString("自动排课 (F5)"));
    // Beside 排 课 (position 5); the numbered positions are as before.
    const auto tools = main.findChild<QToolBar*>("Toolbar1")->actions();
    QCOMPARE(tools.indexOf(main.findChild<QAction*>("Toolbar1_auto_action")),
             tools.indexOf(main.toolButton(5)) + 1);

    QString opened;
    auto watch = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* m = QApplication::activeModalWidget();
            opened = m ? m->objectName() + "|" + m->windowTitle() : QString();
            if (m) m->close();
        });
    };
    watch();
    QTest::keyClick(&main, Qt::Key_F5);
    QCOMPARE(opened, QString("frmPkAuto|自动排课"));
    opened.clear();
    watch();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, QString("frmPkAuto|自动排课"));
    fake.answer({Answer::Yes});
    main.close();
}

void AutoScheduleScreenTest::hiddenFromReadOnlyUsers() {
    TempSchool school;
    FakeUi fake;
    app::g().gQx = app::kRoleReadOnly;
    MDIfrm main;
    QVERIFY(!main.item("munPkAuto")->isEnabled());
    QAction* tool = main.findChild<QAction*>("Toolbar1_auto_action");
    QVERIFY(!tool->isVisible());
    QVERIFY(!tool->isEnabled());
    fake.answer({Answer::Yes});
    main.close();
}

void AutoScheduleScreenTest::completesTheSampleSchoolAndUndoes() {
    SampleSchool school;
    FakeUi fake;
    const QStringList before = timetable();
    const int missing = lessonsNeeded() - before.size();
    QVERIFY(missing > 0);
    Screen s;
    QCOMPARE(s.w->windowTitle(), QString("自动排课"));
    QCOMPARE(s.get<QLabel>("lbl_fw")->text(), QString("范围：全校各班"));
    QVERIFY(!s.get<QPushButton>("cmd_undo")->isEnabled());
    QVERIFY(!s.get<QPushButton>("cmd_stop")->isEnabled());
    // The clerk switches off the second rule and gives the fourth weight 7.
    QTest::mouseClick(s.get<QCheckBox>("chk_gz_2"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(!s.get<QSpinBox>("txt_qz_2")->isEnabled());
    auto* weight = s.get<QSpinBox>("txt_qz_4");
    weight->setFocus();
    QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(weight, "7");
    QCOMPARE(weight->value(), 7);
    // No gaps inside a class's day: hard, without a weight, until it is made soft.
    auto* gapWeight = s.get<QSpinBox>("txt_qz_6");
    QVERIFY(s.get<QCheckBox>("chk_yg_6")->isChecked());
    QVERIFY(!gapWeight->isEnabled());
    QTest::mouseClick(s.get<QCheckBox>("chk_yg_6"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(gapWeight->isEnabled());

    s.click("cmd_check");
    QVERIFY2(s.report().startsWith(QStringLiteral("检查结果：全校，还要排 %1 节课。").arg(missing)), qPrintable(s.report()));
    QVERIFY(timetable() == before);

    s.click("cmd_start");
    s.waitUntilDone();
    QCOMPARE(fake.texts(), QStringList{QStringLiteral("自动排课完成！\r\n\r\n已排 %1 节课，未排 0 节。").arg(missing)});
    QCOMPARE(fake.last().title, QString("提示"));
    // Complete, every rule kept, the lessons placed by hand where they were.
    QCOMPARE(countRows("select count(*) from tbkebiao"), lessonsNeeded());
    QCOMPARE(breachLines({}), QStringList());
    QCOMPARE(query("select * from tbkebiao order by ID").mid(0, before.size()), before);
    QVERIFY2(s.report().contains("硬规则检查：所选范围内的课表没有违反硬规则。"), qPrintable(s.report()));
    QVERIFY(s.report().contains(QStringLiteral("需要排 %1 节课，已排 %1 节，未排 0 节").arg(missing)));
    auto* bar = s.get<QProgressBar>("ProgressBar1");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(s.get<QLabel>("lbl_wf_2")->text(), QString("未启用"));
    // The rules as set are kept for the next time.
    const Settings stored = loadSettings();
    QVERIFY(!stored[Spread].on);
    QCOMPARE(stored[TeacherRun].weight, 7);
    QVERIFY(!stored[NoGap].hard);

    // Seen on the workbench, which opens from here.
    QCOMPARE(openedModally([&] { s.click("cmd_paike"); }), QString("frmpaike"));

    // Undone after a question.
    fake.clear();
    fake.answer({Answer::Yes});
    QVERIFY(s.get<QPushButton>("cmd_undo")->isEnabled());
    s.click("cmd_undo");
    QCOMPARE(fake.texts(), (QStringList{QStringLiteral("确认要撤销本次自动排课吗？\r\n\r\n将删除本次自动排的 %1 节课。").arg(missing),
                                        "已撤销本次自动排课。"}));
    QCOMPARE(timetable(), before);
    QVERIFY(!s.get<QPushButton>("cmd_undo")->isEnabled());
}

void AutoScheduleScreenTest::largeSchoolWithItsRulesFromEmpty() {
    // 语文 in a double period in the first grade, its classes 1 and 2 taking
    // 体育 together, a computer room of one class, 数学's meeting on Thursday
    // afternoon; nothing placed yet.
    sample::Size size = sample::large();
    size.timetableFill = 0;
    size.rules = true;
    SampleSchool school(size);
    FakeUi fake;
    Screen s;
    s.click("cmd_start");
    s.waitUntilDone();
    QCOMPARE(fake.texts(), QStringList{"自动排课完成！\r\n\r\n已排 5440 节课，未排 0 节。"});
    QCOMPARE(breachLines({}), QStringList());
    // No free period inside any class's day or before its first lesson.
    QVERIFY2(s.report().contains("中间有空节（或第1节空着）的班级天数：0"), qPrintable(s.report()));
    // The double periods and the combined lessons as the workbench shows them.
    QCOMPARE(countRows("select count(*) from (select bj from tbkebiao a where nj=1 and xk='语文' and exists (select 1 from "
                       "tbkebiao b where b.nj=1 and b.bj=a.bj and b.xk='语文' and b.jc=a.jc+1) group by bj) d"),
             25);
    QCOMPARE(query("select jc from tbkebiao where nj=1 and bj=1 and xk='体育' order by jc"),
             query("select jc from tbkebiao where nj=1 and bj=2 and xk='体育' order by jc"));
    QCOMPARE(countRows("select count(*) from (select jc from tbkebiao where nj=1 and xk='信息技术' group by jc having count(*)>1) d"), 0);
    QCOMPARE(countRows("select count(*) from tbkebiao where xk='数学' and jc between 46 and 48"), 0);
}

void AutoScheduleScreenTest::clearingFirstAsksTwice_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("runs");
    QTest::newRow("no at the first") << QList<Answer>{Answer::No} << false;
    QTest::newRow("no at the second") << QList<Answer>{Answer::Yes, Answer::No} << false;
    QTest::newRow("yes, yes") << QList<Answer>{Answer::Yes, Answer::Yes} << true;
}

void AutoScheduleScreenTest::clearingFirstAsksTwice() {
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, runs);
    SampleSchool school;
    FakeUi fake;
    const QStringList before = timetable();
    const QStringList others = query("select * from tbkebiao where nj<>2 order by ID");
    const qint64 last = db::value("select max(ID) from tbkebiao").toLongLong();
    Screen s;
    s.chooseGrade(2);
    QCOMPARE(s.get<QLabel>("lbl_fw")->text(), QString("范围：【高二 年级】（共 12 个班）"));
    QTest::mouseClick(s.get<QCheckBox>("chk_qingchu"), Qt::LeftButton, {}, QPoint(8, 8));
    for (Answer a : answers) fake.answer({a});
    s.click("cmd_start");
    s.waitUntilDone();
    const QString q = "确认要先删除 【高二 年级】 的课表，再自动排课 吗 ？";
    QCOMPARE(fake.shown[0].text, q + "\r\n\r\n（删除的课可以用“撤销本次自动排课”恢复，之后再改动了课表就不能恢复了，慎重！）"
                                     "\r\n\r\n注意：如果按“是”，则将进入第二次删除确认");
    QCOMPARE(fake.shown[0].title, QString("第一次删除确认"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    if (answers.size() > 1) {
        QCOMPARE(fake.shown[1].text, q + "\r\n\r\n（本次为第二次删除确认）\r\n\r\n注意：如果按“是”，则将开始自动排课，排好保存时删除原有的课表！");
        QCOMPARE(fake.shown[1].title, QString("第二次删除确认"));
    }
    if (!runs) {
        QCOMPARE(fake.shown.size(), answers.size());
        QCOMPARE(timetable(), before);
        return;
    }
    // The grade is made anew; the other grades keep theirs.
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=2 and ID<=?", {last}), 0);
    QCOMPARE(query("select * from tbkebiao where nj<>2 order by ID"), others);
    QCOMPARE(countRows("select count(*) from tbkebiao where nj=2"),
             db::count("select sum(ks) from tbbjxkkeshi where nj=2"));
    QCOMPARE(breachLines({2, "高二", 0}), QStringList());
    QVERIFY(s.report().contains("排课前清除了所选范围内原有的"));
    // Undo puts the old lessons back.
    fake.clear();
    fake.answer({Answer::Yes});
    s.click("cmd_undo");
    QVERIFY2(fake.shown[0].text.contains("，并恢复排课前清除的"), qPrintable(fake.shown[0].text));
    QCOMPARE(timetable(), before);
}

void AutoScheduleScreenTest::stopKeepsOrDiscardsAndClosingAsks() {
    sample::Size large = sample::large();
    large.timetableFill = 0;
    SampleSchool school(large);
    // One class with more lessons than its week holds keeps the search at
    // work on what cannot be placed, long enough to be stopped.
    db::exec("update tbbjxkkeshi set ks=20 where nj=1 and bj=1 and xk='语文'");
    const int needed = lessonsNeeded();
    FakeUi fake;
    Screen s;
    auto* bar = s.get<QProgressBar>("ProgressBar1");
    auto runAndStop = [&](Answer keep) {
        fake.clear();
        fake.answer({Answer::Yes, keep});  // go on despite the check, then keep or not
        s.click("cmd_start");
        QVERIFY(s.w->running());
        QVERIFY(s.get<QPushButton>("cmd_stop")->isEnabled());
        QVERIFY(!s.get<QPushButton>("cmd_start")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > needed / 2, 20000);
        QVERIFY(s.w->running());
        s.click("cmd_stop");
        s.waitUntilDone();
    };
    runAndStop(Answer::No);
    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(fake.last().title, QString("停止自动排课"));
    const QRegularExpression best("^已停止自动排课。\r\n\r\n目前最好的结果：已排 (\\d+) / (\\d+) 节课，质量分 ");
    QVERIFY2(best.match(fake.last().text).hasMatch(), qPrintable(fake.last().text));
    QCOMPARE(best.match(fake.last().text).captured(2).toInt(), needed);
    QCOMPARE(countRows("select count(*) from tbkebiao"), 0);
    QVERIFY(s.report().endsWith("已放弃本次自动排课的结果，课表没有改变。"));
    QVERIFY(!s.get<QPushButton>("cmd_undo")->isEnabled());

    runAndStop(Answer::Yes);
    QCOMPARE(fake.shown.size(), 3);
    const int placed = best.match(fake.shown[1].text).captured(1).toInt();
    QCOMPARE(fake.last().text, QStringLiteral("自动排课完成！\r\n\r\n已排 %1 节课，未排 %2 节。").arg(placed).arg(needed - placed));
    QCOMPARE(countRows("select count(*) from tbkebiao"), placed);
    for (const QString& line : breachLines({})) QVERIFY2(line.contains("应排"), qPrintable(line));
    QVERIFY(s.report().startsWith("自动排课完成（按“停止”结束）。"));

    // Closing while it runs asks; No goes on, Yes stops and keeps nothing.
    const QStringList before = timetable();
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes, Answer::Yes});  // the clearing, the check
    QTest::mouseClick(s.get<QCheckBox>("chk_qingchu"), Qt::LeftButton, {}, QPoint(8, 8));
    s.click("cmd_start");
    QVERIFY(s.w->running());
    fake.answer({Answer::No});
    QVERIFY(!s.w->close());
    QCOMPARE(fake.shown.size(), 4);
    QCOMPARE(fake.shown[3].text, QString("正在自动排课，确认要停止并放弃本次的结果吗？"));
    QVERIFY(s.w->running());
    fake.answer({Answer::Yes});
    QVERIFY(s.w->close());
    QVERIFY(!s.w->running());
    QCOMPARE(fake.shown.size(), 5);
    QCOMPARE(timetable(), before);
}

void AutoScheduleScreenTest::refusals() {
    SampleSchool school;
    FakeUi fake;
    Screen s;
    auto* grade = s.get<QComboBox>("com_find_nj");
    auto* box = s.get<QComboBox>("com_find_bj");
    QVERIFY(!box->isEnabled());  // whole school: no class
    QTest::keyClick(grade, Qt::Key_A);
    QCOMPARE(fake.texts(), QStringList{"年级只能选择，不从能键盘录入"});
    s.chooseGrade(1);
    QVERIFY(box->isEnabled());
    fake.clear();
    QTest::keyClicks(box->lineEdit(), "x");
    QCOMPARE(fake.texts(), QStringList{"只能录入数字"});
    fake.clear();
    s.typeClass("13");
    QCOMPARE(s.get<QLabel>("lbl_fw")->text(), QString("范围：【高一（13） 班】"));
    const QStringList before = timetable();
    s.click("cmd_start");
    QCOMPARE(fake.texts(), QStringList{"班级超出范围，该年级最大班级为：12"});
    QCOMPARE(fake.last().title, QString("警告"));
    // One class; complete once, then nothing is left to place.
    fake.clear();
    s.typeClass("3");
    s.click("cmd_start");
    s.waitUntilDone();
    QCOMPARE(breachLines({1, "高一", 3}), QStringList());
    fake.clear();
    s.click("cmd_start");
    QCOMPARE(fake.texts(), QStringList{"所选范围内的课已经排满，没有需要自动排的课。"});
    // The other classes are as they were.
    QStringList others;
    for (const QString& r : before)
        if (!r.contains("|1|高一|3|")) others << r;
    QCOMPARE(query("select * from tbkebiao where not (nj=1 and bj=3) order by ID"), others);
}

void AutoScheduleScreenTest::problemsAreToldBeforeTheRun() {
    TempSchool school(6);
    school.grade(1, "高一", 1);
    school.subject("语文", 1);
    school.subject("物理", 2);
    school.teacher("张三", "语文");
    school.teacher("李四", "物理");
    school.assign(1, 1, "语文", "张三");
    school.quota(1, 1, "语文", 4);
    school.quota(1, 1, "物理", 2);
    for (int d = 1; d <= 2; ++d)
        for (int p = 1; p <= 6; ++p) school.teacherBlocked("张三", slot::code(d, p));
    lastRun() = Run{};
    FakeUi fake;
    Screen s;
    const QString problem = "【高一（1） 班】物理还要排 2 节课，但没有任课教师（请先设置该班的任课教师）";
    const QString notice = "【高一（1） 班】语文（张三）还要排 4 节课，只有 3 天还没有这门课又能排，会有一天上两节";
    auto items = [&](const char* name) {
        QStringList t;
        auto* list = s.get<QListWidget>(name);
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
        return t;
    };
    // The check tells what keeps lessons unplaced apart from what is worth knowing.
    s.click("cmd_check");
    QCOMPARE(items("lst_yy"), QStringList{problem});
    QCOMPARE(items("lst_ts"), QStringList{notice});
    QCOMPARE(s.get<QGroupBox>("frm_yy")->title(), QString("无法排完的原因（1）"));
    QCOMPARE(s.get<QGroupBox>("frm_ts")->title(), QString("提示（1）"));
    QVERIFY2(s.report().startsWith("检查结果：全校，还要排 6 节课。\n\n发现 1 个使课排不下的原因，见“无法排完的原因”。\n"
                                   "另有 1 条提示，见“提示”（不会因此少排课）。"),
             qPrintable(s.report()));
    QCOMPARE(s.get<QLabel>("lbl_wf_1")->text(), QString("0"));
    // Only what keeps lessons unplaced is asked about.
    fake.answer({Answer::No});
    s.click("cmd_start");
    QCOMPARE(fake.texts(), QStringList{"检查发现以下问题，有些课可能排不下：\r\n\r\n" + problem + "\r\n\r\n是否继续，先排能排的课？"});
    QCOMPARE(fake.last().title, QString("自动排课"));
    QCOMPARE(countRows("select count(*) from tbkebiao"), 0);
    // Going on places what can be placed and tells what cannot.
    fake.clear();
    fake.answer({Answer::Yes});
    s.click("cmd_start");
    s.waitUntilDone();
    QCOMPARE(fake.last().text, QString("自动排课完成！\r\n\r\n已排 4 节课，未排 2 节。"));
    QCOMPARE(countRows("select count(*) from tbkebiao where xk='语文' and xm='张三'"), 4);
    QVERIFY2(s.report().contains("【高一（1） 班】物理：2 节未排。原因：" + problem), qPrintable(s.report()));
    // The notice held: 语文 twice on one of its three days.
    QCOMPARE(s.get<QLabel>("lbl_wf_1")->text(), QString("1"));
    // With a teacher for 物理, the check shows every figure anew.
    school.assign(1, 1, "物理", "李四");
    s.click("cmd_check");
    QCOMPARE(items("lst_yy"), QStringList());
    QCOMPARE(s.get<QGroupBox>("frm_yy")->title(), QString("无法排完的原因（0）"));
    QCOMPARE(items("lst_ts"), QStringList());
    QVERIFY2(s.report().startsWith("检查结果：全校，还要排 2 节课。\n\n没有发现使课排不下的原因。"), qPrintable(s.report()));
    QCOMPARE(s.get<QLabel>("lbl_wf_1")->text(), QString("1"));
    QCOMPARE(s.get<QLabel>("lbl_jd")->text(), QString("检查完毕：还要排 2 节课。"));
}

// A two-week school: the report tells which class has a slot in one week
// only, the lesson written with its week.
void AutoScheduleScreenTest::twoWeekRunTellsTheLoneHalves() {
    TempSchool school(6);
    FakeUi fake;
    twoweek::saveCycle({true, {}, false});
    school.grade(1, "高一", 2);
    school.subjects({"语文", "音乐", "美术"});
    school.teacher("赵六", "语文");
    school.teacher("张三", "音乐");
    school.teacher("李四", "美术");
    for (int bj : {1, 2}) {
        school.assign(1, bj, "语文", "赵六");
        school.quota(1, bj, "语文", 4);
        school.assign(1, bj, "音乐", "张三");
        school.assign(1, bj, "美术", "李四");
    }
    school.halfQuota(1, 1, "音乐", 1);
    school.halfQuota(1, 2, "音乐", 1);
    school.halfQuota(1, 2, "美术", 1);
    lastRun() = Run{};
    Screen s;
    s.click("cmd_start");
    s.waitUntilDone();
    QCOMPARE(breachLines({}), QStringList());
    const QString report = s.report();
    QVERIFY2(report.contains("单双周的课：1 处一个班的两门课单周、双周合用一节，0 处同一教师的两个班单周、双周合用一节，"
                             "0 节排在已有的另一周的课旁，1 节单独占一节。"),
             qPrintable(report));
    const int jc = db::value("select jc from tbkebiao where bj=1 and xk='音乐'").toInt();
    QVERIFY2(report.contains(QStringLiteral("以下班级这一节只在一周有课，另一周空着：【高一（1） 班】%1（音乐双周空）")
                                 .arg(slot::name(jc))),
             qPrintable(report));
    // The three half lessons carry their weeks: 单周 alone in (1), 单周 and 双周 paired in (2).
    QList<int> weeks = twoweek::lessonWeeks().values();
    std::sort(weeks.begin(), weeks.end());
    QCOMPARE(weeks, (QList<int>{twoweek::Odd, twoweek::Odd, twoweek::Even}));
}

QTEST_MAIN(AutoScheduleScreenTest)
#include "tst_autoschedule_screen.moc"
