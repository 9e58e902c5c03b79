// The scheduling workbench driven as a user drives it: choose a class and a
// teacher, click the grids, answer the questions.
#include "appcontext.h"
#include "combined.h"
#include "db.h"
#include "frmpaike.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "screens.h"
#include "slotgrid.h"
#include "testkit.h"
#include "uikit.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QHeaderView>
#include <QToolTip>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

const QString kBusyTitle = QStringLiteral("提示 - 位置重复");
const QColor kWhite(255, 255, 255);
const QColor kFree(196, 223, 251);
const QColor kSubjectBlocked(196, 255, 255);
const QColor kTeacherBlocked(255, 255, 128);

// Grade 1 "高一" with 10 classes and grade 2 "高二" with 3.
// 高一(1): 语文 张三, 数学 李四, 英语 王五;  高一(2): 语文 张三, 数学 孙七;
// 高一(3): no teachers;  高一(4): 语文 赵六, 数学 李四 (no 英语).
void fillSchool(TempSchool& s) {
    s.grade(1, "高一", 10);
    s.grade(2, "高二", 3);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
    for (auto [xm, xk] : {std::pair{"张三", "语文"}, {"李四", "数学"}, {"王五", "英语"}, {"孙七", "数学"},
                          {"赵六", "语文"}, {"钱八", "英语"}})
        s.teacher(xm, xk);
    s.assign(1, 1, "语文", "张三");
    s.assign(1, 1, "数学", "李四");
    s.assign(1, 1, "英语", "王五");
    s.assign(1, 2, "语文", "张三");
    s.assign(1, 2, "数学", "孙七");
    s.assign(1, 4, "语文", "赵六");
    s.assign(1, 4, "数学", "李四");
    s.quota(1, 1, "语文", 5);
    s.quota(1, 1, "数学", 2);
    s.quota(1, 2, "语文", 5);
}

// Markers in the teacher grid of 张三 (语文): the fixed
// lesson at 11, 语文 blocked at 12 and 13, 张三 blocked at 13, and 张三
// teaching 高一(2) at 14.
void addMarkers(TempSchool& s) {
    s.fixed(11, "班会");
    s.subjectBlocked("语文", 12);
    s.subjectBlocked("语文", 13);
    s.teacherBlocked("张三", 13);
    s.lesson(1, 2, "张三", "语文", 14);
}

// Lessons of 高一: class, teacher, subject, slot.
struct Lesson {
    int bj;
    const char* xm;
    const char* xk;
    int jc;
};
void addLessons(TempSchool& s, std::initializer_list<Lesson> rows) {
    for (const Lesson& l : rows) s.lesson(1, l.bj, l.xm, l.xk, l.jc);
}

struct School : TempSchool {
    explicit School(int jnall = 9) : TempSchool(jnall) { fillSchool(*this); }
};

QStringList lessons() {
    QStringList out;
    QSqlQuery q = db::exec("select nj, njmc, bj, xm, xk, jc from tbkebiao order by ID");
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString());
    return out;
}

class Screen {
public:
    Screen() : w(FrmPaike::create()) {
        if (w) w->show();
    }
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
    ScheduleBoard& board() const { return w->board(); }
    SlotGrid* classGrid() const { return board().cmdbjkb; }
    SlotGrid* teacherGrid() const { return board().cmdgrkb; }

    void chooseGrade(int index) { get<QComboBox>("com_find_nj")->setCurrentIndex(index); }
    void chooseClass(int bj) { get<QComboBox>("com_find_bj")->setEditText(QString::number(bj)); }
    void clickRow(QTreeWidget* list, QTreeWidgetItem* item) { ::clickRow(list, list->indexOfTopLevelItem(item)); }
    // Row of a list whose column holds text.
    QTreeWidgetItem* row(QTreeWidget* list, int column, const QString& text) const {
        return list->topLevelItem(rowOf(list, text, column));
    }
    void chooseSubject(const QString& xk) { clickRow(board().lvw_bjjs, row(board().lvw_bjjs, 2, xk)); }
    void classAndSubject(int bj, const QString& xk) {
        chooseClass(bj);
        chooseSubject(xk);
    }
    void left(SlotGrid* g, int jc) { QTest::mouseClick(g->widget(jc), Qt::LeftButton); }
    void right(SlotGrid* g, int jc) { QTest::mouseClick(g->widget(jc), Qt::RightButton); }
    QStringList rowTexts(QTreeWidget* list, int i) const {
        QStringList t;
        for (int c = 0; c < list->columnCount(); ++c) t << list->topLevelItem(i)->text(c);
        return t;
    }

    std::unique_ptr<FrmPaike> w;
};

}  // namespace

class FrmPaikeTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnFirstGradeWithoutClass();
    void endsProgramWithoutGrades();
    void placeIntoEmptySlotWhileTeacherBusyElsewhere();
    void combinedClassesMoveTogether();
    void placeOverFixedLessonAsksBoth();
    void sameTeacherRefusedWhateverSubject_data();
    void sameTeacherRefusedWhateverSubject();
    void answeringNoWritesNothing_data();
    void answeringNoWritesNothing();
    void teacherGridPlacementAsksOnlyClassQuestion();
    void removeFromSlotWithThreeLessons_data();
    void removeFromSlotWithThreeLessons();
    void removeFromTeacherGrid();
    void removeRefusedOnMarkersAndIgnoredOnEmpty();
    void teacherGridMarkersAndColours();
    void slotRedrawMatchesFullRepaint_data();
    void slotRedrawMatchesFullRepaint();
    void countersAndOverQuotaWarning();
    void quotaZero_data();
    void quotaZero();
    void listsShowCountsAndSlots();
    void switchingClassKeepsOrSwitchesSubject();
    void classWithoutTeachers();
    void firstSubjectWithoutTeacherSelectsNobody();
    void classFinderButtons();
    void classBoxRangeMessage();
    void findRefusesClassOutsideGrade();
    void rosterTeacherWithoutClasses();
    void rosterTeacherOpensFirstClass();
    void subjectFilterAndSearch();
    void teacherClassListSwitchesClass();
    void sevenPeriodsHideRowsAndMoveNoonBar();
    void singleQuoteNameSchedulesNormally();
    void clicksNeedCompleteSelection();
    void rosterPickOpensTheClassOfThatSubject();
    void classesOutsideTheGradeAreNotChosen_data();
    void classesOutsideTheGradeAreNotChosen();
    void onlyLeftDoubleClickOnBackgroundMovesOn();
    void noTeacherChosenShowsEmptyCounters();
    void searchKeptWhenWindowComesBack();
    void escapeKeepsTheWorkbenchOpen();
    void fitsTheScreenAndMaximises();
    void twoLessonsInOneSlotStayReadable();
};

void FrmPaikeTest::opensOnFirstGradeWithoutClass() {
    School school;
    FakeUi fake;
    Screen s;
    QVERIFY(s.w);
    QCOMPARE(s.w->windowTitle(), QString("松石智能排课软件"));
    auto* nj = s.get<QComboBox>("com_find_nj");
    QCOMPARE(nj->count(), 2);
    QCOMPARE(nj->currentText(), QString("1 . 高一"));
    auto* bj = s.get<QComboBox>("com_find_bj");
    QCOMPARE(bj->count(), 10);
    QCOMPARE(bj->currentText(), QString());
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("班级课程表"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中："));
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排课时情况"));
    QCOMPARE(s.get<QLineEdit>("txt_findjs")->text(), QString("拼音首字母、姓名、学科"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_shang")->text(), QString("【上 一 个 班】"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("【下 一 个 班】"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_alljs")->title(), QString("　全校 6 位教师"));
    auto* xk = s.get<QComboBox>("com_find_xk");
    QCOMPARE(xk->currentText(), QString("选择学科"));
    QCOMPARE(xk->count(), 4);
    QCOMPARE(xk->itemText(1), QString("语文"));
    // Roster in pinyin order: 李四 钱八 孙七 王五 张三 赵六.
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    QCOMPARE(s.rowTexts(all, 0).mid(1), QStringList({"李四", "LS", "数学"}));
    QCOMPARE(all->topLevelItem(5)->text(1), QString("赵六"));
    QVERIFY(all->isColumnHidden(0));
    const QString help = s.get<QLabel>("lbl_caozuo")->text();
    QVERIFY(help.contains("【左击为排课】，【右击为取消排课】"));
    QVERIFY(help.contains("6、蓝色小方块表示该班该位置空白"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_find")->text(), QString(" 查 找 "));
    QCOMPARE(s.get<QGroupBox>("frm_bj")->title(), QString("班级查找"));
    QCOMPARE(s.get<QGroupBox>("frm_caozuo")->title(), QString("操作说明："));
    QCOMPARE(s.get<QLabel>("cmdbxq_3")->text(), QString("星期三"));
    QVERIFY(fake.shown.isEmpty());
}

void FrmPaikeTest::endsProgramWithoutGrades() {
    TempSchool school;
    FakeUi fake;
    registerSchedulingScreens();
    MDIfrm main;
    QVERIFY(main.item("munPaike")->isEnabled());
    QCOMPARE(main.item("munPaike")->shortcut(), QKeySequence("Ctrl+K"));
    QVERIFY(main.toolButton(5)->isEnabled());
    main.item("munPaike")->trigger();  // the factory gives nothing to show
    QVERIFY(fake.ended);
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().text, QString("报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，"
                                       "先到 “系统设置/年级设置” 菜单中 设置好年级"));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QVERIFY(!FrmPaike::create());
}

void FrmPaikeTest::placeIntoEmptySlotWhileTeacherBusyElsewhere() {
    School school;
    addLessons(school, {{2, "张三", "语文", 11}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    QCOMPARE(s.teacherGrid()->caption(11), QString("1.2"));
    s.left(s.classGrid(), 11);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(lessons(), QStringList({"1|高一|2|张三|语文|11", "1|高一|1|张三|语文|11"}));
    QCOMPARE(s.classGrid()->caption(11), QString("语文"));
    QCOMPARE(s.teacherGrid()->caption(11), QString("1.1\n1.2"));
    QCOMPARE(s.teacherGrid()->cell(11)->background(), kWhite);
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("高一 （1 ）班课程表 1节"));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("张三 - 语文 任课表(2个班2节课)"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs")->title(), QString("张三 - 语文 (2个班2节课)"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：1/5 未完成"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_dqbj")->text(), QString("当前高一( 1 )班\n张三 - 语文\n已/应课时：1/5"));
    auto* bjjs = s.get<QTreeWidget>("lvw_bjjs");
    QCOMPARE(s.rowTexts(bjjs, 0).mid(1), QStringList({"1", "语文", "张三", "高一", "1", "1", "5", "否"}));
    QCOMPARE(bjjs->currentItem(), bjjs->topLevelItem(0));
}

void FrmPaikeTest::combinedClassesMoveTogether() {
    // 张三 teaches 语文 to 高一(1) and (2) together.
    School school;
    scheduling::combined::save({0, 1, "高一", "语文", {1, 2}, {}});
    addLessons(school, {{2, "孙七", "数学", 22}, {2, "孙七", "数学", 23}, {1, "张三", "语文", 23}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    const QString group = "“语文”是合班课【高一 语文：1、2 班】";
    // Refused at the question: nothing written.
    const QStringList before = lessons();
    fake.answer({Answer::No});
    s.left(s.classGrid(), 21);
    QCOMPARE(fake.texts(), QStringList{group + "，将同时排在 高一（2） 班 的 周二第1节。\r\n\r\n确定要排吗？"});
    QCOMPARE(fake.last().title, QString("提示 - 合班"));
    QCOMPARE(lessons(), before);
    // One confirmation places it in both classes; a lesson there is named.
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    s.left(s.classGrid(), 21);
    s.left(s.teacherGrid(), 22);
    QCOMPARE(fake.texts(), (QStringList{group + "，将同时排在 高一（2） 班 的 周二第1节。\r\n\r\n确定要排吗？",
                                        group + "，将同时排在 高一（2） 班 的 周二第2节。\r\n注意：高一（2） 班这个时间已有“数学”。"
                                                "\r\n\r\n确定要排吗？"}));
    QCOMPARE(query("select bj from tbkebiao where xm='张三' and jc=21 order by bj"), (QStringList{"1", "2"}));
    QCOMPARE(query("select bj from tbkebiao where xm='张三' and jc=22 order by bj"), (QStringList{"1", "2"}));
    QCOMPARE(s.teacherGrid()->caption(21), QString("1.1\n1.2"));
    // In the group's other class the teacher's lesson of the group is no
    // other lesson: only the class's own slot is asked about.
    fake.clear();
    fake.answer({Answer::Yes});
    s.chooseClass(2);
    s.chooseSubject("语文");
    s.left(s.classGrid(), 23);
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.texts()[0].startsWith("注意：\r\n\r\n高一(2) 该位置已经排了其他教师的 1 节课"), qPrintable(fake.texts()[0]));
    QCOMPARE(query("select bj from tbkebiao where xm='张三' and jc=23 order by bj"), (QStringList{"1", "2"}));
    // Removed from both classes at once, from the class grid or the teacher's.
    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    s.right(s.classGrid(), 21);
    s.right(s.teacherGrid(), 23);
    QCOMPARE(fake.texts(), (QStringList{group + "，周二第1节 这节课将从 高一（1）、（2） 班 一起删除。\r\n\r\n确定要删除吗？",
                                        group + "，周二第3节 这节课将从 高一（1）、（2） 班 一起删除。\r\n\r\n确定要删除吗？"}));
    QCOMPARE(countRows("select count(*) from tbkebiao where xm='张三' and jc in (21, 23)"), 0);
    QCOMPARE(countRows("select count(*) from tbkebiao where xm='张三' and jc=22"), 2);
}

void FrmPaikeTest::placeOverFixedLessonAsksBoth() {
    School school;
    school.fixed(11, "班会");
    addLessons(school, {{2, "张三", "语文", 11}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    QCOMPARE(s.classGrid()->caption(11), QString("班会"));
    fake.answer({Answer::Yes, Answer::Yes});
    s.left(s.classGrid(), 11);
    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(fake.shown[0].text, QString("注意：\r\n\r\n该位置教师【张三】有 1 节课，\r\n\r\n"
                                         "是否要在该位置安排【张三】的第 2 节 （“语文”）课 ？"));
    QCOMPARE(fake.shown[1].text, QString("注意：\r\n\r\n高一(1) 该位置已经排了其他教师的 0 节课（“班会”），\r\n\r\n"
                                         "是否要在该班该位置安排第 1 节课 （“张三 - 语文”） ？"));
    for (const auto& m : fake.shown) {
        QCOMPARE(m.title, kBusyTitle);
        QCOMPARE(m.icon, ui::Icon::Information);
        QCOMPARE(m.buttons, ui::Buttons::YesNo);
    }
    QCOMPARE(lessons().last(), QString("1|高一|1|张三|语文|11"));
    QCOMPARE(s.classGrid()->caption(11), QString("班会\n语文"));
    QCOMPARE(s.teacherGrid()->caption(11), QString("\\\\\\\n1.1\n1.2"));
    // The marker's tooltip first, then what the slot breaks, in red.
    QCOMPARE(s.teacherGrid()->widget(11)->toolTip().section('\n', 0, 0), QString("固定课：班会"));
    QVERIFY(s.teacherGrid()->widget(11)->toolTip().contains("占用固定课：【高一（1） 班】语文排在了全校固定课 周一第1节"));
    QVERIFY(s.teacherGrid()->cell(11)->alert() && s.classGrid()->cell(11)->alert());

    // A slot with a lesson and the fixed lesson: n = 1 and the caption on one line.
    fake.clear();
    s.chooseSubject("数学");
    fake.answer({Answer::Yes});
    s.left(s.classGrid(), 11);
    QCOMPARE(fake.texts(), QStringList({"注意：\r\n\r\n高一(1) 该位置已经排了其他教师的 1 节课（“班会、 语文”），\r\n\r\n"
                                        "是否要在该班该位置安排第 2 节课 （“李四 - 数学”） ？"}));
    QCOMPARE(s.classGrid()->caption(11), QString("班会\n数学\n语文"));
}

void FrmPaikeTest::sameTeacherRefusedWhateverSubject_data() {
    QTest::addColumn<QString>("existing");
    QTest::newRow("same subject") << "语文";
    QTest::newRow("other subject") << "英语";
}

void FrmPaikeTest::sameTeacherRefusedWhateverSubject() {
    QFETCH(QString, existing);
    School school;
    school.lesson(1, 1, "张三", existing, 23);
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    for (SlotGrid* g : {s.classGrid(), s.teacherGrid()}) {
        fake.clear();
        s.left(g, 23);
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.last().text, QString("嘻嘻！高一(1) 班该位置有“ 张三 ”的课哦！\r\n"
                                           "您想干吗？如想删除此班此位置“ 张三 ”的课，则请按鼠标右键"));
        QCOMPARE(fake.last().title, QString("提示"));
        QCOMPARE(fake.last().icon, ui::Icon::Warning);
        QCOMPARE(lessons().size(), 1);
    }
}

void FrmPaikeTest::answeringNoWritesNothing_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::newRow("no at teacher question") << QList<Answer>{Answer::No} << 1;
    QTest::newRow("no at class question") << QList<Answer>{Answer::Yes, Answer::No} << 2;
}

void FrmPaikeTest::answeringNoWritesNothing() {
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    School school;
    addLessons(school, {{1, "李四", "数学", 35}, {2, "张三", "语文", 35}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    for (Answer a : answers) fake.answer({a});
    const QStringList before = lessons();
    s.left(s.classGrid(), 35);
    QCOMPARE(fake.shown.size(), questions);
    QCOMPARE(fake.last().title, kBusyTitle);
    QCOMPARE(lessons(), before);
    QCOMPARE(s.classGrid()->caption(35), QString("数学"));
    QCOMPARE(s.teacherGrid()->caption(35), QString("1.2"));
}

void FrmPaikeTest::teacherGridPlacementAsksOnlyClassQuestion() {
    School school;
    addLessons(school, {{1, "李四", "数学", 35}, {2, "张三", "语文", 35}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    fake.answer({Answer::No});
    s.left(s.teacherGrid(), 35);
    QCOMPARE(fake.texts(), QStringList({"注意：\r\n\r\n高一(1) 该位置已经排了其他教师的 1 节课（“数学”），\r\n\r\n"
                                        "是否要在该班该位置安排第 2 节课 （“张三 - 语文”） ？"}));
    QCOMPARE(lessons().size(), 2);
    fake.clear();
    fake.answer({Answer::Yes});
    s.left(s.teacherGrid(), 35);
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(lessons().last(), QString("1|高一|1|张三|语文|35"));
    QCOMPARE(s.teacherGrid()->caption(35), QString("1.1\n1.2"));
    QCOMPARE(s.classGrid()->caption(35), QString("数学\n语文"));
    // An empty class slot: written at once, even under a subject-blocked marker.
    school.subjectBlocked("语文", 41);
    s.chooseClass(2);
    s.chooseClass(1);
    QCOMPARE(s.teacherGrid()->caption(41), QString("///"));
    fake.clear();
    s.left(s.teacherGrid(), 41);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(lessons().last(), QString("1|高一|1|张三|语文|41"));
    QCOMPARE(s.teacherGrid()->caption(41), QString("1.1"));
    QCOMPARE(s.teacherGrid()->cell(41)->background(), kSubjectBlocked);
}

void FrmPaikeTest::removeFromSlotWithThreeLessons_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("removed");
    QTest::newRow("yes removes the first") << Answer::Yes << "李四";
    QTest::newRow("no removes the second") << Answer::No << "王五";
    QTest::newRow("cancel removes nothing") << Answer::Cancel << "";
}

void FrmPaikeTest::removeFromSlotWithThreeLessons() {
    QFETCH(Answer, answer);
    QFETCH(QString, removed);
    School school;
    addLessons(school, {{1, "张三", "语文", 13}, {1, "王五", "英语", 13}, {1, "李四", "数学", 13}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    QCOMPARE(s.classGrid()->caption(13), QString("数学\n英语\n语文"));
    fake.answer({answer});
    s.right(s.classGrid(), 13);
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().text,
             QString("因此位置有【3节课】，您需要做删除排课选择（如有3节以上，则第3节以后的要待前面的课删除之后再另行删除）"
                     "\r\n\r\n（1）、删除第 1 节排课【数学 的 李四】 ----- 请按“是”"
                     "\r\n\r\n（2）、删除置第 2 节排课【英语 的 王五】 --- 请按“否”"
                     "\r\n\r\n（3）、不删除课， ----------------- 请按“取消”"));
    QCOMPARE(fake.last().title, QString("多节课删除提示"));
    QCOMPARE(fake.last().icon, ui::Icon::None);
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNoCancel);
    const QStringList left = lessons();
    QCOMPARE(left.size(), removed.isEmpty() ? 3 : 2);
    QVERIFY(left.contains("1|高一|1|张三|语文|13"));
    if (!removed.isEmpty()) QVERIFY(!left.join(' ').contains(removed));
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("高一 （1 ）班课程表 %1节").arg(left.size()));

    // Two lessons: no note.
    if (!removed.isEmpty()) {
        fake.clear();
        fake.answer({Answer::Cancel});
        s.right(s.classGrid(), 13);
        QVERIFY(!fake.last().text.contains("如有3节以上"));
        QVERIFY(fake.last().text.startsWith("因此位置有【2节课】，您需要做删除排课选择\r\n\r\n"));
    }
}

void FrmPaikeTest::removeFromTeacherGrid() {
    School school;
    addLessons(school, {{2, "张三", "语文", 52}, {1, "张三", "语文", 52}, {1, "张三", "语文", 53}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    fake.answer({Answer::No});
    s.right(s.teacherGrid(), 52);
    QCOMPARE(fake.texts(), QStringList({"因此位置【张三】有【2节课】，您需要做删除排课选择"
                                        "\r\n\r\n（1）、删除第 1 节排课【1.1】 ----- 请按“是”"
                                        "\r\n\r\n（2）、删除置第 2 节排课【1.2】 --- 请按“否”"
                                        "\r\n\r\n（3）、不删除课， ----------------- 请按“取消”"}));
    QCOMPARE(lessons(), QStringList({"1|高一|1|张三|语文|52", "1|高一|1|张三|语文|53"}));
    QCOMPARE(s.teacherGrid()->caption(52), QString("1.1"));
    // One lesson: removed at once.
    fake.clear();
    s.right(s.teacherGrid(), 53);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(lessons(), QStringList({"1|高一|1|张三|语文|52"}));
    QCOMPARE(s.teacherGrid()->caption(53), QString());
    QCOMPARE(s.teacherGrid()->cell(53)->background(), kFree);
    QCOMPARE(s.classGrid()->caption(53), QString());
}

void FrmPaikeTest::removeRefusedOnMarkersAndIgnoredOnEmpty() {
    School school;
    school.fixed(14, "班会");
    school.subjectBlocked("语文", 15);
    school.teacherBlocked("张三", 16);
    school.lesson(1, 2, "张三", "语文", 17);  // another class: not this class's lesson
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    const QString refusal = "当前位置没有排课，您不能执行删除操作！";
    s.right(s.classGrid(), 14);
    QCOMPARE(fake.texts(), QStringList({refusal}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    for (int jc : {14, 15, 16}) {
        fake.clear();
        s.right(s.teacherGrid(), jc);
        QCOMPARE(fake.texts(), QStringList({refusal}));
    }
    fake.clear();
    s.right(s.classGrid(), 21);
    s.right(s.teacherGrid(), 21);
    s.right(s.classGrid(), 17);  // the class slot is empty
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(lessons().size(), 1);
}

void FrmPaikeTest::teacherGridMarkersAndColours() {
    School school;
    addMarkers(school);
    school.teacherBlocked("张三", 14);
    school.subjectBlocked("数学", 15);
    addLessons(school, {{1, "李四", "数学", 21}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    SlotGrid* g = s.teacherGrid();
    struct Expect {
        int jc;
        QString caption, tip;
        QColor bg;
    };
    // 张三's lesson in his blocked slot 14 is a breach: red, and named.
    const QList<Expect> expected = {
        {11, "\\\\\\", "固定课：班会", kFree},
        {12, "///", "语文 学科此位置不能排课", kSubjectBlocked},
        {13, "///", "语文 学科此位置不能排课", kTeacherBlocked},
        {14, "1.2", "教师禁排：【高一（2） 班】语文（张三）排在了教师的禁止排课时间 周一第4节", kTeacherBlocked},
        {15, "", "", kFree},
        {21, "", "", kWhite},
    };
    for (const Expect& e : expected) {
        QCOMPARE(g->caption(e.jc), e.caption);
        QCOMPARE(g->widget(e.jc)->toolTip(), e.tip);
        QCOMPARE(g->cell(e.jc)->background(), e.bg);
        QCOMPARE(g->cell(e.jc)->alert(), e.jc == 14);
    }
    s.chooseSubject("数学");  // 李四: the teacher-blocked marker reads "\\\"
    school.teacherBlocked("李四", 22);
    s.chooseSubject("数学");
    QCOMPARE(g->caption(22), QString("\\\\\\"));
    QCOMPARE(g->widget(22)->toolTip(), QString("李四 此位置不能排课"));
    QCOMPARE(g->caption(15), QString("///"));
    QCOMPARE(g->caption(21), QString("1.1"));
    QCOMPARE(s.classGrid()->caption(11), QString("班会"));
    QCOMPARE(s.classGrid()->caption(21), QString("数学"));
}

void FrmPaikeTest::slotRedrawMatchesFullRepaint_data() {
    QTest::addColumn<int>("jc");
    QTest::addColumn<bool>("place");
    QTest::newRow("place on fixed") << 11 << true;
    QTest::newRow("place under subject block") << 12 << true;
    QTest::newRow("place under both blocks") << 13 << true;
    QTest::newRow("place where teacher busy") << 14 << true;
    QTest::newRow("remove from busy slot") << 24 << false;
    QTest::newRow("remove last lesson under block") << 25 << false;
}

void FrmPaikeTest::slotRedrawMatchesFullRepaint() {
    QFETCH(int, jc);
    QFETCH(bool, place);
    School school;
    addMarkers(school);
    school.teacherBlocked("张三", 25);
    addLessons(school, {{2, "张三", "语文", 24}, {1, "张三", "语文", 24}, {1, "张三", "语文", 25}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    fake.answer({Answer::Yes, Answer::Yes, Answer::Yes});
    const int before = lessons().size();
    place ? s.left(s.classGrid(), jc) : s.right(s.teacherGrid(), jc);
    QCOMPARE(lessons().size(), before + (place ? 1 : -1));
    auto snapshot = [&] {
        QStringList t;
        for (SlotGrid* g : {s.classGrid(), s.teacherGrid()})
            for (int code = 11; code <= 59; ++code)
                if (code % 10)
                    t << QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(code)
                             .arg(g->caption(code), g->widget(code)->toolTip(),
                                  g->cell(code)->background().name())
                             .arg(g->cell(code)->alert());
        return t;
    };
    const QStringList redrawn = snapshot();
    const auto& sel = s.w->selection();
    s.board().paintClassGrid(sel);
    s.board().paintTeacherGrid(sel);
    s.board().paintSight(sel);
    QCOMPARE(redrawn, snapshot());
}

void FrmPaikeTest::countersAndOverQuotaWarning() {
    School school;
    addLessons(school, {{1, "李四", "数学", 11}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "数学");
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：1/2 未完成"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(1）班 ，数学，李四"));
    s.left(s.classGrid(), 12);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：2/2 合格"));
    QCOMPARE(s.row(s.board().lvw_bjjs, 2, "数学")->text(8), QString());
    s.left(s.classGrid(), 13);
    QCOMPARE(fake.texts(), QStringList({"警告：该教师该班当前排课数量 大于 应排 课时，请务必删除多余的排课！"}));
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(lessons().size(), 3);  // stored all the same
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：3/2 未完成"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_dqbj")->text(), QString("当前高一( 1 )班\n李四 - 数学\n已/应课时：3/2"));
    QCOMPARE(s.row(s.board().lvw_bjjs, 2, "数学")->text(8), QString("否"));
    // Choosing the class again warns again; removing brings it back.
    fake.clear();
    s.chooseClass(2);
    s.chooseClass(1);
    QCOMPARE(fake.texts().count("警告：该教师该班当前排课数量 大于 应排 课时，请务必删除多余的排课！"), 1);
    fake.clear();
    s.right(s.classGrid(), 13);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：2/2 合格"));
}

void FrmPaikeTest::quotaZero_data() {
    QTest::addColumn<QVariant>("quota");  // invalid: no quota row
    QTest::addColumn<bool>("lesson");
    QTest::addColumn<QString>("counter");
    QTest::newRow("quota 0, no lesson") << QVariant(0) << false << "已排/应排课时：_ /_  合格";
    QTest::newRow("no quota, no lesson") << QVariant() << false << "已排/应排课时：_ /_  合格";
    QTest::newRow("quota 0, one lesson") << QVariant(0) << true << "已排/应排课时：1/_  未完成";
}

void FrmPaikeTest::quotaZero() {
    QFETCH(QVariant, quota);
    QFETCH(bool, lesson);
    QFETCH(QString, counter);
    School school;
    if (quota.isValid()) school.quota(1, 1, "英语", quota.toInt());
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "英语");
    if (lesson) s.left(s.classGrid(), 31);
    QVERIFY(fake.shown.isEmpty());  // never an over-quota warning
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), counter);
    const QStringList row = s.rowTexts(s.board().lvw_bjjs, 2);
    QCOMPARE(row.mid(6), QStringList({lesson ? "1" : "_ ", "_ ", lesson ? "否" : ""}));
    const QString result = s.board().lvw_onejs->topLevelItem(0)->text(4);
    QCOMPARE(result, lesson ? QString("1 / _  否") : QString("_  / _ "));
}

void FrmPaikeTest::listsShowCountsAndSlots() {
    School school;
    addLessons(school, {{1, "张三", "语文", 32}, {1, "张三", "语文", 12}, {2, "张三", "语文", 45}, {1, "王五", "英语", 12}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    QTreeWidget* bjjs = s.board().lvw_bjjs;
    QCOMPARE(s.get<QGroupBox>("frm_lvw_bjjs")->title(), QString("高一 ( 1 )  的教师3位"));
    QCOMPARE(bjjs->topLevelItemCount(), 3);
    QCOMPARE(s.rowTexts(bjjs, 1).mid(1), QStringList({"1", "数学", "李四", "高一", "1", "_ ", "2", "否"}));
    QCOMPARE(s.rowTexts(bjjs, 2).mid(1), QStringList({"1", "英语", "王五", "高一", "1", "1", "_ ", "否"}));
    for (int c : {0, 1, 4, 5}) QVERIFY(bjjs->isColumnHidden(c));
    QCOMPARE(bjjs->headerItem()->text(8), QString("正确"));
    QTreeWidget* onejs = s.board().lvw_onejs;
    QCOMPARE(onejs->topLevelItemCount(), 2);
    QCOMPARE(s.rowTexts(onejs, 0).mid(1), QStringList({"1", "高一", "1", "2 / 5 否", "12,32", "语文"}));
    QCOMPARE(s.rowTexts(onejs, 1).mid(1), QStringList({"1", "高一", "2", "1 / 5 否", "45", "语文"}));
    QCOMPARE(onejs->headerItem()->text(4), QString("实排/应排合格"));
    QVERIFY(onejs->isColumnHidden(1));
    QVERIFY(!onejs->isColumnHidden(2));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("张三 - 语文 任课表(2个班,3节课)"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs")->title(), QString("张三 - 语文 (2个班3节课)"));
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("高一 （1 ）班课程表 3节"));
    QCOMPARE(s.classGrid()->caption(12), QString("英语\n语文"));
}

void FrmPaikeTest::switchingClassKeepsOrSwitchesSubject() {
    School school;
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "数学");
    s.chooseClass(2);  // 高一(2) has a 数学 teacher: kept, no message
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.w->selection().xm, QString("孙七"));
    QCOMPARE(s.w->selection().xk, QString("数学"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(2）班，数学，孙七 "));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("孙七 - 数学 任课表(1个班,0节课)"));
    s.classAndSubject(1, "英语");
    s.chooseClass(4);  // no 英语 in 高一(4): its first subject
    QCOMPARE(fake.texts(), QStringList({"学科由：“英语”切换为“语文”"}));
    QCOMPARE(fake.last().title, QString("注意"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(s.w->selection().xm, QString("赵六"));
    QCOMPARE(s.w->selection().xk, QString("语文"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_onejs")->title(), QString("赵六 - 语文 (1个班0节课)"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_shang")->text(), QString("【上 一 个 班】\n\n高一 （3）班"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("【下 一 个 班】\n\n高一 （5）班"));
}

void FrmPaikeTest::classWithoutTeachers() {
    School school;
    school.fixed(11, "班会");
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    s.chooseClass(3);
    QCOMPARE(fake.texts(), QStringList({"注意：高一(3) 班没有添加任何教师，请添加教师到该班"}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::None);
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中： 语文 ，张三，无任教班级"));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString(" 无教师任课表"));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_bjjs")->title(), QString("班级教师列表"));
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("班级课程表"));
    QCOMPARE(s.classGrid()->caption(11), QString());
    QCOMPARE(s.teacherGrid()->cell(12)->background(), kWhite);
    QCOMPARE(s.board().lvw_onejs->topLevelItemCount(), 0);
    QVERIFY(s.w->selection().xm.isEmpty());
    fake.clear();
    s.left(s.classGrid(), 12);
    s.left(s.teacherGrid(), 12);
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(lessons().isEmpty());
}

void FrmPaikeTest::firstSubjectWithoutTeacherSelectsNobody() {
    School school;
    school.assign(1, 5, "语文", "");
    school.assign(1, 5, "数学", "孙七");
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "英语");
    s.chooseClass(5);
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(s.w->selection().xm.isEmpty());
    QCOMPARE(s.board().lvw_bjjs->topLevelItem(0)->text(3), QString());  // 教师 blank
    s.left(s.classGrid(), 11);
    QVERIFY(lessons().isEmpty());  // 王五 is not placed into a class he does not teach
}

void FrmPaikeTest::classFinderButtons() {
    School school;
    FakeUi fake;
    Screen s;
    auto* box = s.get<QComboBox>("com_find_bj");
    auto press = [&](const char* name) { QTest::mouseClick(s.get<QPushButton>(name), Qt::LeftButton); };
    press("cmd_bj_next");
    QCOMPARE(box->currentText(), QString("1"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_shang")->text(), QString("当前为最前一个班\n\n高一 （1）班"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("【下 一 个 班】\n\n高一 （2）班"));
    press("cmd_bj_pre");
    QCOMPARE(box->currentText(), QString("1"));
    press("cmd_bj_xia");
    QCOMPARE(box->currentText(), QString("2"));
    QCOMPARE(s.w->selection().xm, QString("张三"));  // 语文 kept
    press("cmd_bj_last");
    QCOMPARE(box->currentText(), QString("10"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("转到最后一个班\n\n高一 （10）班"));
    press("cmd_bj_next");
    QCOMPARE(box->currentText(), QString("10"));
    press("cmd_bj_shang");
    QCOMPARE(box->currentText(), QString("9"));
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("转到最后一个班\n\n高一 （10）班"));
    press("cmd_bj_first");
    QCOMPARE(box->currentText(), QString("1"));
    QTest::mouseDClick(s.w.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(box->currentText(), QString("2"));
    // Another grade: the class box empties and no class is chosen.
    s.chooseGrade(1);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentText(), QString());
    QVERIFY(!s.w->selection().hasClass());
    QCOMPARE(s.get<QPushButton>("cmd_bj_xia")->text(), QString("【下 一 个 班】"));
}

void FrmPaikeTest::classBoxRangeMessage() {
    School school;
    FakeUi fake;
    Screen s;
    auto* box = s.get<QComboBox>("com_find_bj");
    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_1);
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("高一 （1 ）班课程表 0节"));
    QVERIFY(fake.shown.isEmpty());
    QTest::keyClick(box->lineEdit(), Qt::Key_2);
    QCOMPARE(fake.texts(), QStringList({"班级超出范围，该年级最大班级为：10"}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(s.w->selection().bj, QString("1"));
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), QString("高一 （1 ）班课程表 0节"));
    fake.clear();
    QTest::keyClick(box->lineEdit(), Qt::Key_A);
    QCOMPARE(fake.texts(), QStringList({"只能录入数字"}));
    fake.clear();
    QTest::keyClick(s.get<QComboBox>("com_find_nj"), Qt::Key_2);
    QCOMPARE(fake.texts(), QStringList({"年级只能选择，不从能键盘录入"}));
}

void FrmPaikeTest::findRefusesClassOutsideGrade() {
    School school;
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    s.chooseClass(12);
    fake.clear();
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_find"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList({"班级超出范围，该年级最大班级为：10"}));
    QCOMPARE(s.w->selection().bj, QString("1"));
    s.left(s.classGrid(), 11);
    QCOMPARE(lessons(), QStringList({"1|高一|1|张三|语文|11"}));
    // Within the grade it repaints the class, keeping teacher and subject.
    s.chooseClass(2);
    s.get<QComboBox>("com_find_bj")->lineEdit()->setText("1");
    QCOMPARE(s.classGrid()->caption(11), QString("语文"));
    s.left(s.classGrid(), 12);
    QTest::mouseClick(s.get<QPushButton>("cmd_bj_find"), Qt::LeftButton);
    QCOMPARE(s.classGrid()->caption(12), QString("语文"));
}

void FrmPaikeTest::rosterTeacherWithoutClasses() {
    School school;
    FakeUi fake;
    Screen s;
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    s.clickRow(all, s.row(all, 1, "钱八"));
    QCOMPARE(fake.texts(), QStringList({"提示：【 英语 老师 钱八 】无任教班级！"}));
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QVERIFY(s.w->selection().xm.isEmpty());
}

void FrmPaikeTest::rosterTeacherOpensFirstClass() {
    School school;
    addLessons(school, {{4, "李四", "数学", 11}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(2, "语文");
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    s.clickRow(all, s.row(all, 1, "李四"));
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("1"));
    QCOMPARE(s.w->selection().xm, QString("李四"));
    QCOMPARE(s.w->selection().xk, QString("数学"));
    QCOMPARE(s.w->selection().bj, QString("1"));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("李四 - 数学 任课表(2个班,1节课)"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(1）班 ，数学，李四"));
    QCOMPARE(s.teacherGrid()->caption(11), QString("1.4"));
    // Keys act on the selected row too.
    s.clickRow(all, s.row(all, 1, "赵六"));
    QCOMPARE(s.w->selection().bj, QString("4"));
    all->setFocus();
    all->setCurrentItem(s.row(all, 1, "孙七"));
    QTest::keyClick(all, Qt::Key_Space);
    QCOMPARE(s.w->selection().xm, QString("孙七"));
    QCOMPARE(s.w->selection().bj, QString("2"));
}

void FrmPaikeTest::subjectFilterAndSearch() {
    School school;
    FakeUi fake;
    Screen s;
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    auto* xk = s.get<QComboBox>("com_find_xk");
    auto* find = s.get<QLineEdit>("txt_findjs");
    auto names = [&] {
        QStringList n;
        for (int i = 0; i < all->topLevelItemCount(); ++i) n << all->topLevelItem(i)->text(1);
        return n;
    };
    xk->setCurrentIndex(1);
    emit xk->activated(1);
    QCOMPARE(names(), QStringList({"张三", "赵六"}));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_alljs")->title(), QString("　全校 2 位教师"));
    QCOMPARE(find->text(), QString());
    find->setText("数");
    QCOMPARE(xk->currentIndex(), 0);
    QCOMPARE(names(), QStringList({"李四", "孙七"}));
    find->setText("ZL");
    QCOMPARE(names(), QStringList({"赵六"}));
    QCOMPARE(all->currentItem(), all->topLevelItem(0));
    find->setText("王");
    QCOMPARE(names(), QStringList({"王五"}));
    QTest::mouseClick(s.get<QPushButton>("cmd_findjs"), Qt::LeftButton);
    QCOMPARE(find->text(), QString());
    QCOMPARE(names().size(), 6);
    // Choosing a class teacher of another subject filters the roster.
    s.classAndSubject(1, "英语");
    QCOMPARE(xk->currentText(), QString("英语"));
    QCOMPARE(names(), QStringList({"钱八", "王五"}));
}

void FrmPaikeTest::teacherClassListSwitchesClass() {
    School school;
    addLessons(school, {{4, "李四", "数学", 33}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "数学");
    QTreeWidget* onejs = s.board().lvw_onejs;
    s.clickRow(onejs, onejs->topLevelItem(1));
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("4"));
    QCOMPARE(s.w->selection().xm, QString("李四"));
    QCOMPARE(s.w->selection().bj, QString("4"));
    QCOMPARE(s.classGrid()->caption(33), QString("数学"));
    QCOMPARE(s.teacherGrid()->cell(33)->background(), kWhite);
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(4）班 ，数学，李四"));
}

void FrmPaikeTest::sevenPeriodsHideRowsAndMoveNoonBar() {
    int heights[2] = {0, 0};
    for (int jnall : {9, 7}) {
        School school(jnall);
        FakeUi fake;
        Screen s;
        s.w->adjustSize();
        heights[jnall == 7] = s.w->sizeHint().height();
        for (auto [grid, periods, noon] : {std::tuple{"cmdbjkb", "cmdjc", "txt_ampmbj"},
                                           std::tuple{"cmdgrkb", "cmdgrjc", "txt_ampmgr"}}) {
            for (int p = 1; p <= 9; ++p) {
                const bool shown = p <= jnall;
                QCOMPARE(s.get<QWidget>(QStringLiteral("%1_%2").arg(periods).arg(p))->isVisible(), shown);
                QCOMPARE(s.get<QWidget>(QStringLiteral("%1_%2").arg(grid).arg(30 + p))->isVisible(), shown);
            }
            const int bar = s.get<QWidget>(noon)->geometry().center().y();
            const int morning = jnall == 7 ? 4 : 5;
            QVERIFY(bar > s.get<QWidget>(QStringLiteral("%1_%2").arg(periods).arg(morning))->geometry().bottom());
            QVERIFY(bar < s.get<QWidget>(QStringLiteral("%1_%2").arg(periods).arg(morning + 1))->geometry().top());
        }
    }
    QVERIFY(heights[1] < heights[0]);
}

void FrmPaikeTest::singleQuoteNameSchedulesNormally() {
    School school;
    school.teacher("O'Neil", "英语");
    school.assign(1, 2, "英语", "O'Neil");
    school.quota(1, 2, "英语", 1);
    addLessons(school, {{2, "O'Neil", "英语", 21}});
    FakeUi fake;
    Screen s;
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    s.clickRow(all, s.row(all, 1, "O'Neil"));
    QCOMPARE(s.w->selection().bj, QString("2"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_jskeshi")->text(), QString("已排/应排课时：1/1 合格"));
    s.left(s.classGrid(), 21);
    QCOMPARE(fake.texts(), QStringList({"嘻嘻！高一(2) 班该位置有“ O'Neil ”的课哦！\r\n"
                                        "您想干吗？如想删除此班此位置“ O'Neil ”的课，则请按鼠标右键"}));
    fake.clear();
    s.left(s.classGrid(), 22);
    QCOMPARE(fake.texts(), QStringList({"警告：该教师该班当前排课数量 大于 应排 课时，请务必删除多余的排课！"}));
    QCOMPARE(lessons().last(), QString("1|高一|2|O'Neil|英语|22"));
    QCOMPARE(s.board().lvw_onejs->topLevelItem(0)->text(5), QString("21,22"));
    s.right(s.teacherGrid(), 21);
    QCOMPARE(lessons(), QStringList({"1|高一|2|O'Neil|英语|22"}));
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), QString("O'Neil - 英语 任课表(1个班1节课)"));
    s.get<QLineEdit>("txt_findjs")->setText("O'");
    QCOMPARE(all->topLevelItemCount(), 1);
}

void FrmPaikeTest::clicksNeedCompleteSelection() {
    School school;
    FakeUi fake;
    Screen s;
    s.left(s.classGrid(), 11);  // no class yet
    s.chooseClass(1);           // a class, its first teacher chosen
    QCOMPARE(s.w->selection().xk, QString("语文"));
    s.chooseGrade(1);           // grade changed: no class
    s.left(s.classGrid(), 12);
    s.right(s.classGrid(), 12);
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(lessons().isEmpty());
}

void FrmPaikeTest::rosterPickOpensTheClassOfThatSubject() {
    // 张三 teaches 英语 in 高一(1) (listed first) and 语文, his roster
    // subject, in 高一(2); 高一(1)'s 语文 teacher is 李四.
    TempSchool school;
    school.grade(1, "高一", 3);
    school.subject("语文", 1);
    school.subject("英语", 2);
    school.teacher("张三", "语文");
    school.teacher("李四", "语文");
    school.assign(1, 1, "英语", "张三");
    school.assign(1, 1, "语文", "李四");
    school.assign(1, 2, "语文", "张三");
    FakeUi fake;
    Screen s;
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    s.clickRow(all, s.row(all, 1, "张三"));
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(s.w->selection().xm, QString("张三"));
    QCOMPARE(s.w->selection().xk, QString("语文"));
    QCOMPARE(s.w->selection().bj, QString("2"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), QString("2"));
    QCOMPARE(s.get<QLineEdit>("txt_sel_show")->text(), QString("当前选中：高一(2）班 ，语文，张三"));
    s.left(s.classGrid(), 11);
    QCOMPARE(lessons(), QStringList({"1|高一|2|张三|语文|11"}));
}

void FrmPaikeTest::classesOutsideTheGradeAreNotChosen_data() {
    QTest::addColumn<bool>("fromRoster");  // else from the teacher's class list
    QTest::newRow("teacher's class list") << false;
    QTest::newRow("roster list") << true;
}

void FrmPaikeTest::classesOutsideTheGradeAreNotChosen() {
    // 高一 once had 12 classes; 钱八 still teaches 英语 in 高一(12).
    QFETCH(bool, fromRoster);
    School school;
    school.assign(1, 2, "英语", "钱八");
    school.assign(1, 12, "英语", "钱八");
    FakeUi fake;
    Screen s;
    if (fromRoster) {
        db::exec("delete from tbbjjs where xm=? and bj=2", {"钱八"});
        s.classAndSubject(1, "语文");
        auto* all = s.get<QTreeWidget>("lvw_alljs");
        s.clickRow(all, s.row(all, 1, "钱八"));
    } else {
        s.classAndSubject(2, "英语");
        QTreeWidget* onejs = s.board().lvw_onejs;
        QCOMPARE(onejs->topLevelItemCount(), 2);
        s.clickRow(onejs, s.row(onejs, 3, "12"));
    }
    QCOMPARE(fake.texts(), QStringList({"班级超出范围，该年级最大班级为：10"}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(s.w->selection().bj, QString(fromRoster ? "1" : "2"));
    QCOMPARE(s.get<QComboBox>("com_find_bj")->currentText(), s.w->selection().bj);
    s.left(s.classGrid(), 15);
    QCOMPARE(countRows("select count(*) from tbkebiao where bj=12"), 0);
}

void FrmPaikeTest::onlyLeftDoubleClickOnBackgroundMovesOn() {
    School school;
    addLessons(school, {{1, "张三", "语文", 11}, {1, "张三", "语文", 12}});
    FakeUi fake;
    Screen s;
    QVERIFY(QTest::qWaitForWindowExposed(s.w.get()));
    s.classAndSubject(1, "语文");
    auto* box = s.get<QComboBox>("com_find_bj");
    // A double click is a press, then the double-click event.
    auto doubleClick = [](QWidget* w, Qt::MouseButton b, QPoint at = {}) {
        QTest::mouseClick(w, b, {}, at);
        QTest::mouseDClick(w, b, {}, at);
    };
    // A right double click on a slot removes one lesson and stays.
    doubleClick(s.classGrid()->widget(11), Qt::RightButton);
    QCOMPARE(box->currentText(), QString("1"));
    QCOMPARE(lessons(), QStringList({"1|高一|1|张三|语文|12"}));
    // Neither a double click on a day header or a frame, nor a right double
    // click on the background, moves to the next class.
    doubleClick(s.get<QWidget>("cmdbxq_1"), Qt::LeftButton);
    doubleClick(s.get<QWidget>("frm_lvw_alljs"), Qt::LeftButton, QPoint(3, 3));
    doubleClick(s.w.get(), Qt::RightButton, QPoint(2, 2));
    QCOMPARE(box->currentText(), QString("1"));
    doubleClick(s.w.get(), Qt::LeftButton, QPoint(2, 2));
    QCOMPARE(box->currentText(), QString("2"));
}

void FrmPaikeTest::noTeacherChosenShowsEmptyCounters() {
    School school;
    school.assign(1, 5, "语文", "");
    FakeUi fake;
    Screen s;
    auto counters = [&] {
        return QStringList{s.get<QLineEdit>("txt_sel_jskeshi")->text(), s.get<QPushButton>("cmd_bj_dqbj")->text(),
                           s.get<QLineEdit>("txt_sel_show")->text()};
    };
    s.classAndSubject(1, "语文");
    QCOMPARE(counters()[0], QString("已排/应排课时：_ /5 未完成"));
    QVERIFY(counters()[1].contains("张三"));
    // A class whose first subject has no teacher: nobody is chosen.
    s.chooseClass(5);
    QCOMPARE(counters(), QStringList({"已排课时情况", "当前班级", "当前选中："}));
    // A class without any teacher.
    s.classAndSubject(1, "语文");
    s.chooseClass(3);
    QCOMPARE(counters(), QStringList({"已排课时情况", "当前班级", "当前选中： 语文 ，张三，无任教班级"}));
}

void FrmPaikeTest::searchKeptWhenWindowComesBack() {
    School school;
    FakeUi fake;
    Screen s;
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    auto* find = s.get<QLineEdit>("txt_findjs");
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(find->text(), QString());  // entering the box clears the hint
    QTest::keyClicks(find, "Z");
    QCOMPARE(all->topLevelItemCount(), 2);
    // Another window takes the focus and gives it back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    QVERIFY(find->hasFocus());
    QCOMPARE(find->text(), QString("Z"));
    QCOMPARE(all->topLevelItemCount(), 2);
    // Entering the box again starts a new search.
    QTest::mouseClick(s.get<QComboBox>("com_find_nj"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // closes the pop-up
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(find->text(), QString());
    QCOMPARE(all->topLevelItemCount(), 6);
}

void FrmPaikeTest::escapeKeepsTheWorkbenchOpen() {
    School school;
    FakeUi fake;
    Screen s;
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    s.classAndSubject(1, "语文");
    for (const char* name : {"txt_findjs", "com_find_nj", "lvw_bjjs"}) {
        QWidget* at = s.get<QWidget>(name);
        at->setFocus();
        QTest::keyClick(at, Qt::Key_Escape);
        QVERIFY(s.w->isVisible());
    }
    QTest::keyClick(s.w.get(), Qt::Key_Escape);
    QVERIFY(s.w->isVisible());
    QCOMPARE(s.w->selection().xm, QString("张三"));
    QVERIFY(fake.shown.isEmpty());
}

void FrmPaikeTest::fitsTheScreenAndMaximises() {
    School school(9);
    addLessons(school, {{1, "张三", "语文", 11}});
    FakeUi fake;
    Screen s;
    // Room on a 1366 x 768 screen with a task bar and a title bar.
    const QSize least = s.w->minimumSizeHint().expandedTo(s.w->minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 690,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    QVERIFY(s.w->windowFlags() & Qt::WindowMaximizeButtonHint);
    s.classAndSubject(1, "语文");
    QTreeWidget* onejs = s.board().lvw_onejs;
    auto subjectInSight = [&] {
        return onejs->header()->sectionViewportPosition(6) + onejs->header()->sectionSize(6) <=
               onejs->viewport()->width();
    };
    s.w->resize(least);
    QCoreApplication::processEvents();
    const QSize small = s.classGrid()->widget(11)->size();
    QVERIFY(small.height() >= s.classGrid()->widget(11)->minimumSizeHint().height());
    QVERIFY(subjectInSight());
    s.w->resize(1366, 728);
    QCoreApplication::processEvents();
    const QSize big = s.classGrid()->widget(11)->size();
    QVERIFY(big.width() > small.width() && big.height() > small.height());
    QVERIFY(subjectInSight());
}

void FrmPaikeTest::twoLessonsInOneSlotStayReadable() {
    School school(9);
    school.fixed(11, "班会课");
    addLessons(school, {{1, "张三", "语文", 11}, {1, "李四", "数学", 12}, {1, "王五", "英语", 12}});
    FakeUi fake;
    Screen s;
    s.classAndSubject(1, "语文");
    s.w->resize(s.w->minimumSizeHint());
    QCoreApplication::processEvents();
    for (int jc : {11, 12}) {
        auto* cell = s.classGrid()->cell(jc);
        QCOMPARE(cell->text().count('\n'), 1);
        const QFont f = cell->captionFont();
        QVERIFY(f.pointSizeF() >= 6.0);
        const QRect need =
            QFontMetrics(f).boundingRect(cell->captionRect(), Qt::AlignCenter | Qt::TextWordWrap, cell->text());
        QVERIFY2(need.height() <= cell->captionRect().height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(need.height()).arg(cell->captionRect().height())));
        // The full text is the tooltip (followed by what the slot breaks).
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), cell->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(cell, &help);
        QVERIFY2(QToolTip::text().startsWith(cell->text() + '\n'), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }
}

QTEST_MAIN(FrmPaikeTest)
#include "tst_frmpaike.moc"
