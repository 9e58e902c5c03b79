// The class timetable summary, the placed-versus-required check and the
// grade teacher summary: their tables under the filters, the class shown
// beside them, and their exports read back.
#include "db.h"
#include "frmpkbjkebiaolist.h"
#include "frmpknjjs_view.h"
#include "frmpksetbjxkkeshiview.h"
#include "package.h"
#include "publishkit.h"
#include "slotgrid.h"
#include "viewskit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

// Adds name lookups to Shown for the parts these screens share: tree lists, group boxes whose
// titles carry the class shown, and numbered toolbar buttons.
template <class W>
struct Screen : Shown<W> {
    using Shown<W>::w;
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
    explicit Screen(W* made) : Shown<W>(made) {}
    QTreeWidget* list(const QString& name) const { return get<QTreeWidget>(name); }
    QString title(const QString& frame) const { return get<QGroupBox>(frame)->title(); }
    // Toolbar buttons are named Toolbar1_ plus a number; in these tests 4 prints, 5 writes the PDF
    // and 6 exports the workbook.
    QToolButton* tool(int i) const { return get<QToolButton>(QString("Toolbar1_%1").arg(i)); }
    // The cell of a row under a heading.
    QString cell(const QString& listName, int row, const QString& heading) const {
        // The column is found by its header text, so cells are addressed by slot name, not
        // position; a heading no column has ends the run through qFatal.
        QTreeWidget* l = list(listName);
        for (int c = 0; c < l->columnCount(); ++c)
            if (l->headerItem()->text(c) == heading) return l->topLevelItem(row)->text(c);
        qFatal("no column %s", qPrintable(heading));
    }
};

// Clicks a row of a list wider than its window, where it shows.
void clickShownRow(QTreeWidget* list, int row) {
    // When the list is wider than its window, the item's rect runs past the viewport's right edge.
    // A point 40 pixels in from its left edge stays on screen, where the centre may not.
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.center().y()));
}

// Shown fails the test through QVERIFY when create() returns null, as it does for a school without
// a grade.
Screen<FrmPkbjkebiaolist> summaryScreen() { return Screen<FrmPkbjkebiaolist>(FrmPkbjkebiaolist::create()); }

}  // namespace

class ViewsSummaries : public QObject {
    Q_OBJECT
private slots:
    void summaryHasAColumnPerSlot();
    void summaryShowsNamesOnRequest();
    void summaryShowsAClass();
    void summaryExport_data();
    void summaryExport();
    void summaryPrintedAndAsPdf();
    void summaryNeedsAGrade();
    void summaryRefusesAClassBeyondTheGrade();
    void summaryForgetsADeletedClass();

    void checkMatrix();
    void checkOfAClass();
    void checkExport();

    void gradeTeachers();
    void gradeTeachersExport();
};

// ---- class timetable summary ----

void ViewsSummaries::summaryHasAColumnPerSlot() {
    // With seven periods a day there are five leading columns, 5 × 7 = 35 slot columns, then grade
    // and class. So Monday period 7 is column 5 + 6 = 11, Tuesday period 1 is 12 and Friday period
    // 7 is 39.
    ViewSchool school(7);
    FakeUi fake;
    auto s = summaryScreen();
    QCOMPARE(s.w->windowTitle(), QString("各班课表汇总"));
    QTreeWidget* l = s.list("lvw_xxjs");
    QCOMPARE(l->columnCount(), 5 + 35 + 2);
    QCOMPARE(l->headerItem()->text(5), QString("周一.1节"));
    QCOMPARE(l->headerItem()->text(11), QString("周一.7节"));
    QCOMPARE(l->headerItem()->text(12), QString("周二.1节"));
    QCOMPARE(l->headerItem()->text(39), QString("周五.7节"));
    QCOMPARE(l->headerItem()->text(40), QString("年级"));
    QCOMPARE(l->headerItem()->text(41), QString("班级"));
    // The three classes of 高一 and the twelve of 高二 make 15 rows.
    QCOMPARE(l->topLevelItemCount(), 15);
    // Monday 1 shows 张三's 语文 at slot 11 and Tuesday 4 shows 李四's 数学 at 24. Friday 1 shows 孙七's 语文
    // at 51, though 孙七 is not assigned to the class.
    QCOMPARE(s.cell("lvw_xxjs", 0, "周一.1节"), QString("语文"));
    QCOMPARE(s.cell("lvw_xxjs", 0, "周二.4节"), QString("数学"));
    QCOMPARE(s.cell("lvw_xxjs", 0, "周五.1节"), QString("语文"));
    QCOMPARE(l->topLevelItem(0)->text(40), QString("高一"));
    QCOMPARE(l->topLevelItem(0)->text(41), QString("1"));
    // A class without lessons still has its row, every slot empty.
    QStringList third;
    for (int c = 5; c < 40; ++c) third << l->topLevelItem(2)->text(c);
    QCOMPARE(third.join(""), QString());
    // Columns 5 to 39 are the slots. Column 4 holds the class number, 3 for the third row.
    QCOMPARE(l->topLevelItem(2)->text(4), QString("3"));
    // No message box was raised while the screen opened.
    QVERIFY(fake.shown.isEmpty());
}

void ViewsSummaries::summaryShowsNamesOnRequest() {
    ViewSchool school;
    FakeUi fake;
    auto s = summaryScreen();
    auto* names = s.get<QCheckBox>("chk_showjsxm");
    // Ticking the box puts the teacher's name after a dash on each subject; unticking goes back to
    // subjects alone.
    QTest::mouseClick(names, Qt::LeftButton);
    QCOMPARE(s.cell("lvw_xxjs", 0, "周一.1节"), QString("语文-张三"));
    QCOMPARE(s.cell("lvw_xxjs", 0, "周三.1节"), QString("英语-王五"));
    QTest::mouseClick(names, Qt::LeftButton);
    QCOMPARE(s.cell("lvw_xxjs", 0, "周一.1节"), QString("语文"));
}

void ViewsSummaries::summaryShowsAClass() {
    ViewSchool school;
    school.lesson(1, 1, "王五", "英语", 11);  // a second lesson at Monday 1
    FakeUi fake;
    auto s = summaryScreen();
    // Clicking the first row, 高一(1), fills the class grid, its teacher list and both frame titles.
    clickShownRow(s.list("lvw_xxjs"), 0);
    SlotGrid* grid = s.get<QGroupBox>("frmbjkb")->findChild<SlotGrid*>();
    // The table shows one lesson of the slot, the grid both.
    QCOMPARE(s.cell("lvw_xxjs", 0, "周一.1节"), QString("语文"));
    // Grid captions are keyed by the same day-and-period numbers as the lessons. 11 is Monday 1,
    // where 张三's 语文 and the added 王五 英语 both sit, and 24 is Tuesday 4.
    QCOMPARE(grid->caption(11), QString("语文\n英语"));
    QCOMPARE(grid->caption(24), QString("数学"));
    // The title counts the class's lessons: the fixture's eight plus the one added here make 9.
    QCOMPARE(s.title("frmbjkb"), QString("高一 （1 ）班课程表 9节"));
    // The teacher list follows 高一(1)'s assignments, one row per subject.
    QCOMPARE(rows(s.list("lvw_bjjs")), (QStringList{"语文|张三", "数学|李四", "英语|王五"}));
    QCOMPARE(s.title("frm_lvw_bjjs"), QString("高一(1)班教师3位"));
    // Changing the filter clears the class.
    choose(s.get<QComboBox>("com_find_nj"), "1 . 高一");
    QCOMPARE(grid->caption(11), QString());
    QCOMPARE(s.title("frmbjkb"), QString("班级课程表"));
    QCOMPARE(s.title("frm_lvw_bjjs"), QString("班级教师列表"));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 0);
    // Only 高一's three classes remain after the grade filter.
    QCOMPARE(s.list("lvw_xxjs")->topLevelItemCount(), 3);
    // A class chosen that leaves one row shows it.
    choose(s.get<QComboBox>("com_find_bj"), "2");
    // Narrowing to class 2 leaves one row, and the screen shows it in the grid without a click;
    // 赵六's lesson at 13 is Monday 3.
    QCOMPARE(s.title("frmbjkb"), QString("高一 （2 ）班课程表 1节"));
    QCOMPARE(grid->caption(13), QString("语文"));
    QVERIFY(fake.shown.isEmpty());
}

void ViewsSummaries::summaryExport_data() {
    // answer is the reply to whether the workbook should carry teachers' names. monday1 is the
    // expected Monday period 1 cell of 高一(1), with the name on a new line after a Yes.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("monday1");
    QTest::newRow("subjects only") << Answer::No << "语文";
    QTest::newRow("with teachers") << Answer::Yes << "语文\n张三";
}

void ViewsSummaries::summaryExport() {
    QFETCH(Answer, answer);
    QFETCH(QString, monday1);
    ViewSchool school(7);
    // The export writes from templates; the seven-period one is checked below.
    school.shipTemplates();
    FakeUi fake;
    auto s = summaryScreen();
    // The queued answer replies to the names question that the click raises.
    fake.answer({answer});
    QTest::mouseClick(s.tool(6), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"选择提示（导出需要您耐心等待一些时间）：\r\n\r\n1、如果导出的excel中要包含 “ 教师姓名 ”，"
                                       "请按【是】\r\n\r\n2、不要包含 “ 教师姓名 ”，请按【否】"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    // Exactly one workbook is opened, and its path is read back.
    QCOMPARE(fake.opened.size(), 1);
    const auto book = xlsx::read(fake.opened[0]);
    QVERIFY(book);
    const xlsx::Sheet& sheet = book->sheets[0];
    // The seven-period template: Tuesday starts at column 3 + 7.
    QCOMPARE(sheet.cell(2, 10).text(), QString("星期二"));
    // Class rows begin at row 4. 高一(1)'s class number is stored as a number, not text, and column
    // 5 (Monday period 3) is empty for that class.
    QCOMPARE(sheet.cell(4, 1).text(), QString("高一"));
    QCOMPARE(sheet.cell(4, 2).type(), xlsx::Value::Type::Number);
    QCOMPARE(sheet.cell(4, 3).text(), monday1);
    QCOMPARE(sheet.cell(4, 3 + 7 + 3).text(), answer == Answer::Yes ? QString("数学\n李四") : QString("数学"));
    QCOMPARE(sheet.cell(4, 5).text(), QString());
    // 高一 fills rows 4 to 6 and 高二's twelve classes fill rows 7 to 18, so row 18 is 高二 class 12 and
    // row 19 stays empty.
    QCOMPARE(sheet.cell(18, 1).text() + sheet.cell(18, 2).text(), QString("高二12"));
    QCOMPARE(sheet.cell(19, 1).text(), QString());
    // Printed on A3 across, each grade from a page of its own.
    const QString layout = QString::fromUtf8(opc::Package::read(fake.opened[0])->part("xl/worksheets/sheet1.xml"));
    QVERIFY(layout.contains("paperSize=\"8\""));
    QVERIFY(layout.contains("orientation=\"landscape\""));
    // The single manual break after row 6 starts 高二 on a page of its own.
    QVERIFY(layout.contains("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"6\" max=\"16383\" man=\"1\"/></rowBreaks>"));

    // A grade and class 2: one row, in row 4.
    fake.clear();
    choose(s.get<QComboBox>("com_find_nj"), "1 . 高一");
    retype(s.get<QComboBox>("com_find_bj"), "2");
    fake.answer({answer});
    QTest::mouseClick(s.tool(6), Qt::LeftButton);
    // fake.clear() above dropped the first export's records, so opened[0] is this workbook. Class
    // 2 alone is in row 4 and row 5 is empty; column 5, Monday period 3, holds 赵六's 语文 from slot
    // 13.
    QCOMPARE(sheetRows(fake.opened[0], 4, 2, 2), (QStringList{"高一|2", "|"}));
    QCOMPARE(xlsx::read(fake.opened[0])->sheets[0].cell(4, 3 + 2).text(),
             answer == Answer::Yes ? QString("语文\n赵六") : QString("语文"));
}

void ViewsSummaries::summaryPrintedAndAsPdf() {
    NEEDS_LINUX_TOOLS();
    ViewSchool school(7);
    FakeUi fake;
    auto s = summaryScreen();
    QTest::mouseClick(s.tool(4), Qt::LeftButton);
    QCOMPARE(fake.printJobs.size(), 1);
    // The print job is A3 landscape, the same as the exported workbook's layout.
    QVERIFY(fake.printJobs[0].a3 && fake.printJobs[0].landscape);
    // With the teachers' names as the screen shows them: a grade a page.
    QTest::mouseClick(s.get<QCheckBox>("chk_showjsxm"), Qt::LeftButton);
    QTest::mouseClick(s.tool(5), Qt::LeftButton);
    QCOMPARE(fake.opened.size(), 1);
    // Named as the summary's workbook is, not as the 全校总课表.
    QVERIFY2(QFileInfo(fake.opened[0]).fileName().startsWith("各班课表汇总_全校_"),
             qPrintable(fake.opened[0]));
    // There are two pages, one per grade with 高一 first. The first page includes 张三 because the
    // names box is ticked.
    QCOMPARE(pdfInfo(fake.opened[0]).pages, 2);
    const QString first = pdfText(fake.opened[0], 1);
    QVERIFY(first.contains("高一 总课表"));
    QVERIFY(first.contains("张三"));
    QVERIFY(pdfText(fake.opened[0], 2).contains("高二 总课表"));
    QVERIFY(fake.texts().isEmpty());
}

void ViewsSummaries::summaryNeedsAGrade() {
    TempSchool school;
    FakeUi fake;
    // TempSchool alone has no grade, so create() returns null and the run ends after a 警告 message
    // box.
    QVERIFY(!FrmPkbjkebiaolist::create());
    QVERIFY(fake.ended);
    QCOMPARE(fake.last().title, QString("警告"));
}

// "5" in a grade of three classes is refused while typed and stays in the
// box; the export refuses it too instead of writing an empty workbook.
void ViewsSummaries::summaryRefusesAClassBeyondTheGrade() {
    ViewSchool school;
    school.shipTemplates();
    FakeUi fake;
    auto s = summaryScreen();
    choose(s.get<QComboBox>("com_find_nj"), "1 . 高一");
    // retype goes through the line edit, so the class number is checked as it is typed; 高一 has
    // three classes, hence the maximum 3.
    retype(s.get<QComboBox>("com_find_bj"), "5");
    QCOMPARE(fake.texts(), QStringList{"班级超出范围，该年级最大班级为：3"});
    fake.clear();
    fake.answer({Answer::Yes});
    // The export repeats the check against the 5 still in the box and writes no workbook.
    QTest::mouseClick(s.tool(6), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"班级超出范围，该年级最大班级为：3"});
    QCOMPARE(fake.last().title, QString("警告"));
    QVERIFY(fake.opened.isEmpty());
}

// The class shown belongs to a grade deleted meanwhile: refreshing the list
// clears its timetable and teachers instead of leaving them captioned.
void ViewsSummaries::summaryForgetsADeletedClass() {
    ViewSchool school;
    FakeUi fake;
    auto s = summaryScreen();
    clickShownRow(s.list("lvw_xxjs"), 0);
    QCOMPARE(s.title("frmbjkb"), QString("高一 （1 ）班课程表 8节"));
    // Grade 1 leaves the lessons, class-teacher and grade tables directly in the database. The
    // search button then refreshes the screen.
    db::exec("delete from tbkebiao where nj=1");
    db::exec("delete from tbbjjs where nj=1");
    db::exec("delete from tbnianji where nj=1");
    QTest::mouseClick(s.get<QToolButton>("Image_search"), Qt::LeftButton);
    // Only 高二's twelve classes remain.
    QCOMPARE(s.list("lvw_xxjs")->topLevelItemCount(), 12);
    QCOMPARE(s.title("frmbjkb"), QString("班级课程表"));
    QCOMPARE(s.title("frm_lvw_bjjs"), QString("班级教师列表"));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 0);
    SlotGrid* grid = s.get<QGroupBox>("frmbjkb")->findChild<SlotGrid*>();
    // Slot 11 (Monday 1) held 高一(1)'s 语文 before the deletion.
    QCOMPARE(grid->caption(11), QString());
    QVERIFY(fake.shown.isEmpty());
}

// ---- placed against required ----

void ViewsSummaries::checkMatrix() {
    ViewSchool school;
    FakeUi fake;
    // The screen owns the new view through Shown's unique_ptr.
    Screen<FrmPkSetbjxkkeshiView> s(new FrmPkSetbjxkkeshiView);
    QCOMPARE(s.w->windowTitle(), QString("各班各学科已排课时查看"));
    QCOMPARE(s.get<QLineEdit>("Text1")->text(), QString("示例：“5 / 6 / 否”(实排课时 / 应排课时 / 合格与否)"));
    QTreeWidget* l = s.list("lvw_xxbjxkks");
    // There is one row per class. Each cell reads placed / required, with 否 when they disagree; _
    // stands for zero, whether a quota of 0 or none set.
    QCOMPARE(l->topLevelItemCount(), 15);
    // Placed counts every lesson of the subject; a quota of 0 and none
    // placed is correct, a lesson without a quota is not.
    QCOMPARE(rows(l).at(0), QString("1|1|高一|1|3/5否|4/4|1/_ 否|_ /_ "));
    QCOMPARE(rows(l).at(1), QString("2|1|高一|2|1/2否|_ /_ |_ /_ |_ /_ "));
    // 高二(1) has 孙七's 语文 at 11 but no quota, so it fails as 1/_.
    QCOMPARE(rows(l).at(3), QString("4|2|高二|1|1/_ 否|_ /_ |_ /_ |_ /_ "));
    choose(s.get<QComboBox>("com_find_nj"), "2 . 高二");
    retype(s.get<QComboBox>("com_find_bj"), "1");
    // Filtered to 高二 class 1, the single row is renumbered 1.
    QCOMPARE(rows(l), QStringList{"1|2|高二|1|1/_ 否|_ /_ |_ /_ |_ /_ "});
    QVERIFY(fake.shown.isEmpty());
}

void ViewsSummaries::checkOfAClass() {
    ViewSchool school;
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshiView> s(new FrmPkSetbjxkkeshiView);
    clickRow(s.list("lvw_xxbjxkks"), 0);
    // Only the subjects with a quota, in subject order, the quota as stored.
    QCOMPARE(rows(s.list("lvw_bjxkks")), (QStringList{"语文|张三|3|5|否", "数学|李四|4|4|", "英语|王五|1|0|否"}));
    // The title counts the three subjects with a stored quota, 英语's 0 among them.
    QCOMPARE(s.title("frm_lvw_bjxkks"), QString("高一(1)班已设应排3个学科的课时"));
    // 高二(1) has a lesson but no quota: nothing to list.
    clickRow(s.list("lvw_xxbjxkks"), 3);
    QCOMPARE(s.list("lvw_bjxkks")->topLevelItemCount(), 0);
    QCOMPARE(s.title("frm_lvw_bjxkks"), QString("高二(1)班已设应排0个学科的课时"));
}

void ViewsSummaries::checkExport() {
    ViewSchool school;
    school.shipTemplates();
    FakeUi fake;
    Screen<FrmPkSetbjxkkeshiView> s(new FrmPkSetbjxkkeshiView);
    // The export raises no message box.
    QTest::mouseClick(s.tool(6), Qt::LeftButton);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(fake.opened.size(), 1);
    // Rows 1 to 3 over six columns hold the header, then 高一(1) and 高一(2). A backslash replaces the
    // screen's slash between placed and required.
    QCOMPARE(sheetRows(fake.opened[0], 1, 3, 6), (QStringList{"年级|班级|语文|数学|英语|物理",
                                                              "高一|1|3\\5否|4\\4|1\\_ 否|_ \\_ ",
                                                              "高一|2|1\\2否|_ \\_ |_ \\_ |_ \\_ "}));
    // The sheet has 16 rows: the header plus the 15 classes.
    QCOMPARE(xlsx::read(fake.opened[0])->sheets[0].rows(), 16);
}

// ---- grade teacher summary ----

void ViewsSummaries::gradeTeachers() {
    ViewSchool school;
    school.assign(2, 1, "物理", "钱八");  // 钱八 in three classes: listed once
    school.assign(2, 2, "物理", "钱八");
    school.assign(2, 8, "英语", "");  // a subject nobody teaches yet
    FakeUi fake;
    Screen<FrmPknjjs_view> s(new FrmPknjjs_view);
    QCOMPARE(s.w->windowTitle(), QString("年级教师简表"));
    QTreeWidget* l = s.list("lvw_xxbjxkks");
    QCOMPARE(l->headerItem()->text(5), QString("教师列表 （可调节列宽）"));
    // There is one row per grade and subject, with the teachers of all its classes joined by 、 and
    // each named once. 高一 语文 joins 张三 of class 1 and 赵六 of class 2. 高一(2)'s teacherless 数学 adds
    // nothing, and 高二 英语 is listed with no teacher.
    QCOMPARE(rows(l), (QStringList{"1|1|高一|语文|张三、赵六", "2|1|高一|数学|李四", "3|1|高一|英语|王五",
                                   "4|2|高二|英语|", "5|2|高二|物理|钱八"}));
    // This screen has no class filter.
    QVERIFY(!s.w->findChild<QComboBox*>("com_find_bj"));
    choose(s.get<QComboBox>("com_find_nj"), "2 . 高二");
    QCOMPARE(rows(l), (QStringList{"1|2|高二|英语|", "2|2|高二|物理|钱八"}));
    // cmd_reset drops the grade filter and restores all five rows.
    QTest::mouseClick(s.get<QPushButton>("cmd_reset"), Qt::LeftButton);
    QCOMPARE(l->topLevelItemCount(), 5);
    QVERIFY(fake.shown.isEmpty());
}

void ViewsSummaries::gradeTeachersExport() {
    ViewSchool school;
    school.shipTemplates();
    FakeUi fake;
    Screen<FrmPknjjs_view> s(new FrmPknjjs_view);
    choose(s.get<QComboBox>("com_find_nj"), "1 . 高一");
    QTest::mouseClick(s.tool(6), Qt::LeftButton);
    QVERIFY(fake.shown.isEmpty());
    // Rows 1 to 5 over three columns hold the header, 高一's three subjects, then an empty row, so
    // only the chosen grade was written.
    QCOMPARE(sheetRows(fake.opened[0], 1, 5, 3),
             (QStringList{"年级|学科|教师列表", "高一|语文|张三、赵六", "高一|数学|李四", "高一|英语|王五", "||"}));
}

QTEST_MAIN(ViewsSummaries)
#include "tst_views_summaries.moc"
