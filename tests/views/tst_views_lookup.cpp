// The timetable query, driven as a clerk drives it: the class finder, the
// school's teachers, the class's teachers and the teacher's classes.
#include "db.h"
#include "frmpkkbview.h"
#include "publishkit.h"
#include "slotgrid.h"
#include "viewskit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

struct Screen : Shown<FrmPkkbview> {
    Screen() : Shown(FrmPkkbview::create()) {}
    QString title(const QString& frame) const { return get<QGroupBox>(frame)->title(); }
    QString selected() const { return get<QLineEdit>("txt_sel_show")->text(); }
    QTreeWidget* list(const QString& name) const { return get<QTreeWidget>(name); }
    // The week grid in its frame.
    SlotGrid* grid(const QString& name) const {
        // Maps the button-style name "cmdbjkb" to the class frame "frmbjkb" and every other name
        // to the teacher frame "frmgrkb", then returns the first SlotGrid inside that frame.
        return get<QGroupBox>(name == "cmdbjkb" ? "frmbjkb" : "frmgrkb")->findChild<SlotGrid*>();
    }
    // Retypes the class number so that the form's change handling runs as it would for a clerk
    // typing; the grade box keeps whatever grade it already shows.
    void typeClass(const QString& bj) { retype(get<QComboBox>("com_find_bj"), bj); }
    // Finds the row whose column col holds text and clicks it: column 1 is the name in the roster,
    // and column 2 is the subject or grade in the class and teacher lists.
    void pick(const QString& listName, const QString& text, int col) {
        clickRow(list(listName), rowOf(list(listName), text, col));
    }
};

// Builds the expected cell backgrounds so that colour checks compare QColor to QColor.
QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

}  // namespace

// Each slot builds its own ViewSchool and FakeUi before the Screen, so the form reads that
// school's data and every message box lands in fake instead of a real dialog.
class ViewsLookup : public QObject {
    Q_OBJECT
private slots:
    void opensWithNothingShown();
    void aClassAndItsTeacher();
    void classFinderKeepsTheSubject();
    void classWithoutTeachers();
    void twoLessonsInOneSlot();
    void teachersFromTheRoster();
    void teacherAndClassLists();
    void rosterTeacherStaysChosen();
    void sevenPeriods();
    void noGradeEndsTheProgram();
    void printingTheWeeksShown();
};

// On opening, the first grade is chosen but no class is; the search box holds its hint text and
// the roster counts all 8 teachers, and fake.shown staying empty proves that no dialog appears at
// startup.
void ViewsLookup::opensWithNothingShown() {
    ViewSchool school;
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w->windowTitle(), QString("个人课表及班级课表查询"));
    QCOMPARE(s.get<QComboBox>("com_find_nj")->currentText(), QString("1 . 高一"));
    QCOMPARE(s.get<QComboBox>("com_find_nj")->count(), 2);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->count(), 3);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString());
    QCOMPARE(s.title("frm_lvw_alljs"), QString("　全校 8 位教师"));
    QCOMPARE(s.get<QLineEdit>("txt_findjs")->text(), QString("拼音首字母、姓名"));
    QCOMPARE(s.get<QComboBox>("com_find_xk")->currentText(), QString("选择学科"));
    QVERIFY(!s.get<QPushButton>("cmd_findjs")->isVisible());
    QCOMPARE(s.title("frmbjkb"), QString("班级课程表"));
    QCOMPARE(s.selected(), QString("当前选中："));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 0);
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLookup::aClassAndItsTeacher() {
    ViewSchool school;
    FakeUi fake;
    Screen s;
    s.typeClass("1");
    QVERIFY(fake.shown.isEmpty());  // no subject before: nothing switched
    // The class's teachers by subject name, placed (of any teacher) against
    // the quota.
    QCOMPARE(rows(s.list("lvw_bjjs")), (QStringList{"1|数学|李四|高一|1|4|4|", "1|英语|王五|高一|1|1|_ |否",
                                                    "1|语文|张三|高一|1|3|5|否"}));
    // The teacher count in the frame title matches the three rows above, one per subject taught in
    // the class.
    QCOMPARE(s.title("frm_lvw_bjjs"), QString("高一 ( 1 )  的教师3位"));
    // The class grid shows subjects only.
    SlotGrid* c = s.grid("cmdbjkb");
    // Slot codes read as day digit then period digit, so 11 and 51 hold 语文, 21 holds 数学, and the
    // free slot 41 stays blank.
    QCOMPARE(c->caption(11), QString("语文"));
    QCOMPARE(c->caption(21), QString("数学"));
    QCOMPARE(c->caption(51), QString("语文"));
    QCOMPARE(c->caption(41), QString());
    QCOMPARE(s.title("frmbjkb"), QString("高一 （1 ）班课程表 8节"));
    // The teacher grid: the teacher's classes, white where the class is
    // busy, light blue where it is free, the subject's blocked slot cyan.
    SlotGrid* t = s.grid("cmdgrkb");
    // In the teacher grid each lesson reads grade.class; slots 11 and 12 match the "11,12" column
    // of the teacher's class row below.
    QCOMPARE(t->caption(11), QString("1.1"));
    QCOMPARE(t->caption(12), QString("1.1"));
    QCOMPARE(t->cell(21)->background(), rgb(255, 255, 255));
    QCOMPARE(t->cell(41)->background(), rgb(196, 223, 251));
    // Slot 15 carries no lesson, and it is the subject's blocked slot, marked "///" on cyan
    // instead of white or light blue.
    QCOMPARE(t->caption(15), QString("///"));
    QCOMPARE(t->cell(15)->background(), rgb(196, 255, 255));
    // One class and two lessons, from the two slots 11 and 12.
    QCOMPARE(s.title("frmgrkb"), QString("张三 任课表(1个班,2节课)"));
    QCOMPARE(rows(s.list("lvw_onejs")), QStringList{"1|高一|1|2|11,12|语文"});
    QCOMPARE(s.title("frm_lvw_onejs"), QString("张三 (1个班2节课)"));
    QCOMPARE(s.selected(), QString("当前选中：高一(1）班，语文，张三 "));
    // Clicking a slot changes nothing.
    QTest::mouseClick(t->cell(41), Qt::LeftButton);
    QTest::mouseClick(c->cell(41), Qt::RightButton);
    QCOMPARE(countRows("select count(*) from tbkebiao"), 10);
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLookup::classFinderKeepsTheSubject() {
    ViewSchool school;
    FakeUi fake;
    Screen s;
    s.typeClass("1");
    // The next class's teacher of the same subject.
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_next"), Qt::LeftButton);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("2"));
    QCOMPARE(s.selected(), QString("当前选中：高一(2）班，语文，赵六 "));
    QCOMPARE(s.grid("cmdgrkb")->caption(13), QString("1.2"));
    QVERIFY(fake.shown.isEmpty());
    // A class beyond the grade: told, the display stays.
    s.typeClass("4");
    QCOMPARE(fake.texts(), QStringList{"班级超出范围，该年级最大班级为：3"});
    QCOMPARE(s.selected(), QString("当前选中：高一(2）班，语文，赵六 "));
    // Another grade's class without the subject: its first subject.
    fake.clear();
    // The second grade has 12 classes; class 7 there has no 语文 teacher, so the form switches to
    // the class's first subject and warns.
    choose(s.get<QComboBox>("com_find_nj"), "2 . 高二");
    QCOMPARE(s.get<QComboBox>("com_find_bj")->count(), 12);
    s.typeClass("7");
    QCOMPARE(fake.texts(), QStringList{"学科由：“语文”切换为“物理”"});
    QCOMPARE(fake.last().title, QString("注意"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(s.selected(), QString("当前选中：高二(7）班，物理，钱八 "));
    // The buttons step through the grade.
    fake.clear();
    // Last then next stays at 12, and first then previous stays at 1, so stepping stops at both
    // ends rather than wrapping.
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_last"), Qt::LeftButton);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("12"));
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_next"), Qt::LeftButton);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("12"));
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_first"), Qt::LeftButton);
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_pre"), Qt::LeftButton);
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("1"));
    // Typing into the grade box is refused.
    fake.clear();
    // The grade may only be chosen from the list, so a key press in its box brings a message
    // instead.
    QTest::keyClick(s.get<QComboBox>("com_find_nj"), Qt::Key_1);
    QCOMPARE(fake.texts(), QStringList{"年级只能选择，不从能键盘录入"});
}

// Class 3 of grade one has no teachers: a warning appears, both frames fall back to their default
// titles, and both lists and grids are emptied.
void ViewsLookup::classWithoutTeachers() {
    ViewSchool school;
    FakeUi fake;
    Screen s;
    s.typeClass("1");
    s.typeClass("3");
    QCOMPARE(fake.texts(), QStringList{"注意：高一(3) 班没有添加任何教师，请添加教师到该班"});
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(s.title("frmgrkb"), QString(" 无教师任课表"));
    QCOMPARE(s.title("frmbjkb"), QString("班级课程表"));
    QCOMPARE(s.title("frm_lvw_bjjs"), QString("班级教师列表"));
    QCOMPARE(s.selected(), QString("当前选中： 语文 ，张三，无任教班级"));
    QCOMPARE(s.grid("cmdbjkb")->caption(11), QString());
    QCOMPARE(s.grid("cmdgrkb")->caption(11), QString());
    // With no class behind the teacher grid, even the free slot 41 is white rather than light
    // blue.
    QCOMPARE(s.grid("cmdgrkb")->cell(41)->background(), rgb(255, 255, 255));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 0);
    QCOMPARE(s.list("lvw_onejs")->topLevelItemCount(), 0);
    // The selected text still names a subject and teacher, yet the stored teacher name is empty.
    QVERIFY(s.w->selection().xm.isEmpty());
}

// The extra class and lessons are added before the Screen is built, so the form reads them when it
// first loads.
void ViewsLookup::twoLessonsInOneSlot() {
    ViewSchool school;
    school.assign(2, 3, "语文", "张三");
    school.lesson(2, 3, "张三", "语文", 11);  // 张三 twice at Monday 1
    school.lesson(1, 1, "王五", "英语", 11);  // 高一(1) twice at Monday 1
    FakeUi fake;
    Screen s;
    s.typeClass("1");
    // Two lessons in one slot are joined with a newline, in both the class grid and the teacher
    // grid.
    QCOMPARE(s.grid("cmdbjkb")->caption(11), QString("语文\n英语"));
    QCOMPARE(s.grid("cmdgrkb")->caption(11), QString("1.1\n2.3"));
    // The added class and lesson raise the count to 2 classes and 3 lessons.
    QCOMPARE(s.title("frmgrkb"), QString("张三 任课表(2个班,3节课)"));
}

// Clicking the search box clears its hint; the initials "zs" match one teacher, and the roster
// title follows the filter down to 1.
void ViewsLookup::teachersFromTheRoster() {
    ViewSchool school;
    FakeUi fake;
    Screen s;
    auto* search = s.get<QLineEdit>("txt_findjs");
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(search->text(), QString());
    QTest::keyClicks(search, "zs");
    QCOMPARE(rows(s.list("lvw_alljs")), QStringList{"张三|ZS|语文"});
    QCOMPARE(s.title("frm_lvw_alljs"), QString("　全校 1 位教师"));
    // Picking from the roster fills the grade and class boxes with the teacher's class and loads
    // that class's grid and teacher list.
    s.pick("lvw_alljs", "张三", 1);
    QCOMPARE(s.get<QComboBox>("com_find_nj")->currentText(), QString("1 . 高一"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("1"));
    QCOMPARE(s.selected(), QString("当前选中：高一(1）班 ，语文，张三"));
    QCOMPARE(s.title("frmgrkb"), QString("张三 任课表(1个班,2节课)"));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 3);
    QCOMPARE(s.grid("cmdbjkb")->caption(11), QString("语文"));
    QVERIFY(fake.shown.isEmpty());

    // A teacher in no class: only the lessons are counted.
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, "sq");
    s.pick("lvw_alljs", "孙七", 1);
    QCOMPARE(s.selected(), QString("当前选中： 孙七 ，语文，无任教班级"));
    QCOMPARE(s.title("frmgrkb"), QString("孙七 任课表(0个班,2节课)"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString());
    QCOMPARE(s.title("frmbjkb"), QString("班级课程表"));
    QCOMPARE(s.list("lvw_bjjs")->topLevelItemCount(), 0);
    QCOMPARE(s.grid("cmdbjkb")->caption(11), QString());
    QVERIFY(fake.shown.isEmpty());

    // The subject filter lists the subject's teachers.
    choose(s.get<QComboBox>("com_find_xk"), "数学");
    QCOMPARE(rows(s.list("lvw_alljs")), (QStringList{"李四|LS|数学", "周九|ZJ|数学"}));
}

void ViewsLookup::teacherAndClassLists() {
    ViewSchool school;
    school.assign(2, 3, "语文", "张三");
    school.lesson(2, 3, "张三", "语文", 41);
    FakeUi fake;
    Screen s;
    s.typeClass("1");
    // A teacher of the class: the subject filter follows.
    s.pick("lvw_bjjs", "数学", 2);
    QCOMPARE(s.selected(), QString("当前选中：高一(1）班 ，数学，李四"));
    QCOMPARE(s.get<QComboBox>("com_find_xk")->currentText(), QString("数学"));
    QCOMPARE(s.title("frm_lvw_alljs"), QString("　全校 2 位教师"));
    QCOMPARE(s.title("frmgrkb"), QString("李四 任课表(1个班,4节课)"));
    QCOMPARE(s.grid("cmdgrkb")->caption(24), QString("1.1"));
    // Slot 15 is blocked only for 语文, so it stays blank in the 数学 teacher's grid.
    QCOMPARE(s.grid("cmdgrkb")->caption(15), QString());  // 数学 is not blocked there
    // One of the teacher's classes: the teacher stays.
    s.pick("lvw_bjjs", "语文", 2);
    QCOMPARE(rows(s.list("lvw_onejs")), (QStringList{"1|高一|1|2|11,12|语文", "2|高二|3|1|41|语文"}));
    QCOMPARE(s.title("frm_lvw_onejs"), QString("张三 (2个班3节课)"));
    // Picking a class from the teacher's list moves the class boxes and the class grid to it while
    // the teacher stays chosen.
    s.pick("lvw_onejs", "高二", 2);
    QCOMPARE(s.selected(), QString("当前选中：高二(3）班 ，语文，张三"));
    QCOMPARE(s.get<QComboBox>("com_find_nj")->currentText(), QString("2 . 高二"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("3"));
    QCOMPARE(s.title("frmbjkb"), QString("高二 （3 ）班课程表 1节"));
    QCOMPARE(s.grid("cmdbjkb")->caption(41), QString("语文"));
    // Colours now follow the new class: slot 41 is busy and white, while slot 11 is free and light
    // blue.
    QCOMPARE(s.grid("cmdgrkb")->cell(41)->background(), rgb(255, 255, 255));
    QCOMPARE(s.grid("cmdgrkb")->cell(11)->background(), rgb(196, 223, 251));
    QCOMPARE(rows(s.list("lvw_bjjs")), QStringList{"2|语文|张三|高二|3|1|_ |否"});
    // Finding the class of the boxes keeps the teacher.
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_find"), Qt::LeftButton);
    QCOMPARE(s.w->selection().xm, QString("张三"));
    QCOMPARE(s.title("frmbjkb"), QString("高二 （3 ）班课程表 1节"));
    QVERIFY(fake.shown.isEmpty());
}

void ViewsLookup::rosterTeacherStaysChosen() {
    ViewSchool school;
    school.assign(1, 1, "物理", "赵六");  // 赵六's first class, but not in his subject
    FakeUi fake;
    Screen s;
    auto* search = s.get<QLineEdit>("txt_findjs");
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, "zl");
    s.pick("lvw_alljs", "赵六", 1);
    // The class where he teaches his subject, and he is the one shown (not
    // 张三, the 语文 teacher of his first class).
    QCOMPARE(s.selected(), QString("当前选中：高一(2）班 ，语文，赵六"));
    QCOMPARE(s.w->selection().xm, QString("赵六"));
    QCOMPARE(s.grid("cmdgrkb")->caption(13), QString("1.2"));
    // The added 物理 class has no lessons, so it counts as a class but adds no lesson, giving 2
    // classes and 1 lesson.
    QCOMPARE(s.title("frmgrkb"), QString("赵六 任课表(2个班,1节课)"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("2"));
    QVERIFY(fake.shown.isEmpty());
}

// With 7 periods a day, slot 17 is shown and slots 18 and 59 are hidden along with the period-8
// label, in both grids.
void ViewsLookup::sevenPeriods() {
    ViewSchool school(7);
    FakeUi fake;
    Screen s;
    for (const char* grid : {"cmdbjkb", "cmdgrkb"}) {
        SlotGrid* g = s.grid(grid);
        QVERIFY(g->slotVisible(17));
        QVERIFY(!g->slotVisible(18));
        QVERIFY(!g->slotVisible(59));
        QVERIFY(!g->periodLabel(8)->isVisible());
        // The noon bar sits between periods 4 and 5.
        QVERIFY(g->noonBar()->y() > g->periodLabel(4)->y());
        QVERIFY(g->noonBar()->y() < g->periodLabel(5)->y());
    }
}

// A school with no grade makes create() return null, after one message that ends the program
// through fake.ended.
void ViewsLookup::noGradeEndsTheProgram() {
    TempSchool school;
    FakeUi fake;
    QVERIFY(!FrmPkkbview::create());
    QVERIFY(fake.ended);
    QCOMPARE(fake.texts(), QStringList{"报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，先到 "
                                       "“系统设置/年级设置” 菜单中 设置好年级"});
}

// Before any class is chosen, the class PDF button and the teacher print button each give one
// message; once a class is typed, the two PDFs open and a class print job is queued with no
// further messages, as the count staying at 2 shows.
void ViewsLookup::printingTheWeeksShown() {
    NEEDS_LINUX_TOOLS();
    ViewSchool school;
    FakeUi fake;
    Screen s;
    auto click = [&](const char* name) { QTest::mouseClick(s.get<QPushButton>(name), Qt::LeftButton); };
    click("cmd_pdf_bj");
    click("cmd_dayin_gr");
    QCOMPARE(fake.texts(), (QStringList{"请先选择班级", "请先选择教师"}));
    s.typeClass("1");
    click("cmd_pdf_bj");
    click("cmd_pdf_gr");
    QCOMPARE(fake.opened.size(), 2);
    QVERIFY(pdfText(fake.opened[0]).contains("高一（1）班课表"));
    QVERIFY(pdfText(fake.opened[1]).contains("张三 老师课表"));
    // The teacher PDF states the same weekly lesson count, 2, as the teacher grid title.
    QVERIFY(pdfText(fake.opened[1]).contains("每周 2 节"));
    click("cmd_dayin_bj");
    QCOMPARE(fake.printJobs.size(), 1);
    QCOMPARE(fake.printJobs[0].title, "高一（1）班课表");
    QCOMPARE(fake.texts().size(), 2);
}

// QTEST_MAIN builds the QApplication and runs each private slot as a separate test.
QTEST_MAIN(ViewsLookup)
#include "tst_views_lookup.moc"
