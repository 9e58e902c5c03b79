// The two printing screens driven as a clerk drives them.
#include "classprint.h"
#include "db.h"
#include "frmpkprint_kebiaobj.h"
#include "frmpkprint_kebiaojs.h"
#include "frmpkprint_quanxiao.h"
#include "frmpkpublish_rili.h"
#include "frmpkpublish_web.h"
#include "package.h"
#include "publishkit.h"
#include "mdifrm.h"
#include "qtfacade.h"
#include "registerscreens.h"
#include "slotgrid.h"
#include "termcalendar.h"
#include "testkit.h"
#include "tst_printkit.h"
#include "uikit.h"

#include <QAction>
#include <QCheckBox>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QToolBar>
#include <QRadioButton>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using ui::Answer;

namespace {

// 高一 with 3 classes and 高二 with 51; four teachers, lessons in 高一(2).
void fillSchool(TempSchool& s) {
    // Grade 1 gets three classes, grade 2 fifty-one and grade 3 none; the empty grade is what the
    // "define the class count" refusals later choose with index 3. In the slot numbers the first
    // digit is the day and the second the period, as the tests' own comments read them: 11 is
    // Monday period 1, 12 is Monday period 2.
    s.grade(1, "高一", 3);
    s.grade(2, "高二", 51);
    s.grade(3, "高三", 0);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.assign(1, 1, "语文", "张三");
    s.assign(1, 2, "语文", "张三");
    s.assign(1, 2, "数学", "李四");
    s.assign(2, 1, "数学", "王五");
    // Class 高一(2) gets two lessons in slot 11, which the preview later shows as "语文\n数学" and the
    // printed document as "数学\r语文".
    s.lesson(1, 2, "张三", "语文", 11);
    s.lesson(1, 2, "李四", "数学", 11);
    s.lesson(1, 2, "李四", "数学", 23);
    // 张三's lesson in 高一(1) at slot 12 is the "1" found in his printed week at Monday period 2.
    s.lesson(1, 1, "张三", "语文", 12);
    // The single fixed lesson is why the fixed-lesson list starts at "1 个" and the table at one
    // row.
    s.fixed(55, "班会");
}

// Chinese text arrives as an input method's commit, as it does for a clerk.
void typeChinese(QWidget* w, const QString& text) {
    // QTest::keyClicks only sends key events, and a clerk's Chinese never arrives as keys; a
    // commit string hands the widget the whole composed text at once, as an input method does.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Creates the screen through W::create(), which can return null (noGradeEndsTheProgram depends on
// that), so showing and waiting only happen when a window exists.
template <class W>
struct Screen {
    // The window is owned here and destroyed when the Screen goes out of scope, which is how
    // pagesOfClassesAndTeachers gets a fresh screen in each of its blocks.
    std::unique_ptr<W> w{W::create()};
    Screen() {
        if (w) {
            w->show();
            w->activateWindow();
            // The window must be active before focus checks such as hasFocus can pass. A failed
            // wait is recorded, but the return only leaves this constructor, so the calling test
            // keeps running.
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
    }
    template <class T>
    T* get(const QString& name) const {
        return child<T>(w.get(), name);
    }
    void click(const QString& name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    // Chooses an item of a drop-down box with the arrow keys.
    void choose(const QString& box, int index) {
        // An editable box takes its index directly. Any other box is stepped one arrow key at a
        // time, so it emits a change for each step as it would for a clerk; from index 0,
        // choose(box, 2) sends two Down keys.
        auto* c = get<QComboBox>(box);
        if (c->isEditable()) {
            c->setCurrentIndex(index);  // picked from the drop-down list
            return;
        }
        // Focus goes to the box first, as a clerk's click or tab would put it there before the
        // arrow keys.
        c->setFocus();
        while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
        while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
    }
    // The old text, the placeholder included, is selected and erased before typing. Each character
    // is then typed as its own key, so the box's digit check runs on every keystroke; with empty
    // text only the erase happens, which classPreviewAndRange uses to clear the box.
    void typeInto(const QString& box, const QString& text) {
        auto* c = get<QComboBox>(box);
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(c->lineEdit(), text);
    }
    // Both printing screens name their class box com_find_bj, so this works for either.
    QString classText() const { return get<QComboBox>("com_find_bj")->currentText(); }
};

// A grade is chosen, the class box shows "选择班级"; the clerk clicks into it
// and types a class number, or pastes one.
template <class W>
void typeOverPlaceholder(const QString& gradeBox, const QString& classBox) {
    // The same clicks run against any screen type W that has a grade box and a class box named by
    // the two arguments.
    FakeUi fake;
    Screen<W> s;
    auto* box = s.template get<QComboBox>(classBox);
    s.choose(gradeBox, 1);
    QTest::qWait(1);  // refusals of the box's text come queued
    // Choosing a grade refills the class box and leaves the placeholder showing instead of a
    // class.
    QCOMPARE(box->currentText(), "选择班级");
    QLineEdit* edit = box->lineEdit();
    // The click puts the cursor inside the placeholder. The typed 2 must replace the placeholder
    // rather than be appended to it, so the box then reads just "2".
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_2);
    QTest::qWait(1);
    QCOMPARE(box->currentText(), "2");
    // Switching to another grade and back resets the class box to its placeholder.
    s.choose(gradeBox, 2);
    s.choose(gradeBox, 1);
    QTest::qWait(1);
    QCOMPARE(box->currentText(), "选择班级");
    // Position 4 is just after the four characters of "选择班级", so the full-width digit lands after
    // the placeholder; the box must drop the placeholder and turn "３" into the plain digit "3".
    edit->setCursorPosition(4);
    edit->insert(QStringLiteral("３"));  // a paste or an input method's full-width digit
    QTest::qWait(1);
    QCOMPARE(box->currentText(), "3");
    // Neither of the accepted digits may raise a message.
    QVERIFY2(fake.shown.isEmpty(), qPrintable(fake.texts().join('|')));
    // A letter is still refused, and leaves the placeholder as it was.
    s.choose(gradeBox, 2);
    s.choose(gradeBox, 1);
    // This is the only message of the whole run, so the comparison is with a one-item list.
    QTest::keyClick(edit, Qt::Key_A);
    QTest::qWait(1);
    QCOMPARE(fake.texts(), QStringList{"只能录入数字"});
    QCOMPARE(box->currentText(), "选择班级");
}

// The pages a print dialog got, painted as the printer would and read back.
QString printed(const ui::PrintJob& job, const QString& dir) {
    // Any file from an earlier call in the same folder is removed, so the path returned always
    // holds this job's pages.
    const QString path = QDir(dir).filePath("printed.pdf");
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write");
    {
        // The writer lives in its own braces so it is destroyed, finishing the PDF, before the
        // file is closed.
        QPdfWriter w(&f);
        QString why;
        // qFatal stops the whole test program, not just the current test, when the job cannot
        // paint.
        if (!job.paint(&w, &why)) qFatal("not painted: %s", qPrintable(why));
    }
    f.close();
    return path;
}

}  // namespace

// Drives the output screens as a clerk would, through clicks, keys and input method commits. Most
// tests build their own TempSchool and FakeUi, read back what FakeUi recorded (messages, opened
// files, print jobs) and inspect the written files.
class PrintScreens : public QObject {
    Q_OBJECT
private slots:
    void registeredAndEnabled();
    void noGradeEndsTheProgram();
    void classPreviewAndRange();
    void classStepping();
    void printingOneClass();
    void printingAGrade();
    void gradePrintRefusals();
    // QtTest runs fixedLessonEditor once for each row added by this function.
    void fixedLessonEditor_data();
    void fixedLessonEditor();
    void fixedLessonEditAndDelete();
    void readOnlyUserCannotChangeFixedLessons();
    void teacherListsAndPreview();
    void movingTeachers();
    void printingTeachers();
    void classBoxPlaceholderTakesTypedDigits();
    void teacherScreenFitsTheScreen();
    void pagesOfClassesAndTeachers();
    void wholeSchoolScreen();
    void printingWithoutAPrinter();
    void webPageScreen();
    void calendarScreen();
};

// The output screens are registered before the main window is built, and the menu items and
// toolbar buttons are then looked up on that window.
void PrintScreens::registeredAndEnabled() {
    TempSchool school;
    FakeUi fake;
    registerOutputScreens();
    MDIfrm main;
    // Only the two printing screens have a shortcut and a toolbar button to check; the three items
    // in the next loop are only checked for being enabled.
    for (auto [item, keys, tool] : {std::tuple{"munPrint_kebiaobj", "Ctrl+O", 21}, {"munPrint_kebiaojs", "Ctrl+P", 22}}) {
        QVERIFY(main.item(item)->isEnabled());
        QCOMPARE(main.item(item)->shortcut(), QKeySequence(keys));
        QVERIFY(main.toolButton(tool)->isEnabled());
    }
    for (const char* item : {"munPrint_quanxiao", "munPrint_web", "munPrint_rili"}) QVERIFY(main.item(item)->isEnabled());
}

// A school without grades makes each create() return null and sets the program to end.
void PrintScreens::noGradeEndsTheProgram() {
    TempSchool school;
    FakeUi fake;
    QVERIFY(!FrmPkPrint_kebiaobj::create());
    QVERIFY(!FrmPkPrint_kebiaojs::create());
    QVERIFY(fake.ended);
    // QStringList(2, text) holds two copies of the same message, one for each screen that refused
    // to open.
    QCOMPARE(fake.texts(), QStringList(2, "报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，先到 "
                                          "“系统设置/年级设置” 菜单中 设置好年级"));
}

// The count passed to TempSchool is the number of periods a day, so with seven periods the eighth
// row of buttons stays hidden.
void PrintScreens::classPreviewAndRange() {
    TempSchool school(7);
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    QCOMPARE(s.w->windowTitle(), "班级课表打印");
    // Seven periods: rows 8 and 9 hidden.
    QVERIFY(!s.get<QWidget>("cmdbjkb_18")->isVisible());
    QVERIFY(s.get<QWidget>("cmdbjkb_57")->isVisible());
    QCOMPARE(s.classText(), "");
    s.choose("com_find_nj", 1);
    // Four entries: the placeholder plus the grade's three classes.
    QCOMPARE(s.get<QComboBox>("com_find_bj")->count(), 4);
    QCOMPARE(s.classText(), "选择班级");
    s.typeInto("com_find_bj", "2");
    // A slot holding two lessons shows them on two lines.
    QCOMPARE(s.get<SlotCell>("cmdbjkb_11")->text(), "语文\n数学");
    QCOMPARE(s.get<SlotCell>("cmdbjkb_23")->text(), "数学");
    // The fixed lesson at slot 55 is not shown in this preview; it reaches the printed document
    // only in printingOneClass, where the fixed-lesson box is ticked.
    QCOMPARE(s.get<SlotCell>("cmdbjkb_55")->text(), "");
    // "3节" counts the lessons of 高一(2): two in slot 11 and one in slot 23.
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), "高一 （2 ）班课程表 3节");
    QCOMPARE(s.get<QPushButton>("cmd_print_kbbj")->text(), "打印 高一(2)班课表");
    // A letter is refused; a class beyond the grade is told.
    QTest::keyClick(s.get<QComboBox>("com_find_bj")->lineEdit(), Qt::Key_A);
    QCOMPARE(fake.texts(), QStringList{"只能录入数字"});
    // Class 9 in a grade of three classes gives a warning that names the top class.
    s.typeInto("com_find_bj", "9");
    QCOMPARE(fake.last().text, "班级超出范围，该年级最大班级为：3");
    QCOMPARE(fake.last().title, "警告");
    // An erased box shows nothing and asks nothing.
    fake.clear();
    s.typeInto("com_find_bj", "");
    QCOMPARE(s.get<SlotCell>("cmdbjkb_11")->text(), "");
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), "班级课程表");
    QVERIFY(fake.shown.isEmpty());
    // Typing into the grade box is refused.
    QTest::keyClick(s.get<QComboBox>("com_find_nj"), Qt::Key_X);
    QCOMPARE(fake.last().text, "年级只能选择，不从能键盘录入");
}

// The table is walked in order, each button starting where the last one left the box: next from
// the placeholder gives 1, previous at 1 stays at 1, last gives 3, next at 3 stays at 3, then
// previous 2, first 1 and next 2. The walk therefore ends on class 2, whose title is checked after
// the loop.
void PrintScreens::classStepping() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    // Without a grade the buttons only empty the class box.
    s.click("cmd_bj_next");
    QCOMPARE(s.classText(), "");
    s.choose("com_find_nj", 1);
    const std::pair<const char*, const char*> steps[] = {
        {"cmd_bj_next", "1"}, {"cmd_bj_pre", "1"}, {"cmd_bj_last", "3"}, {"cmd_bj_next", "3"},
        {"cmd_bj_pre", "2"},  {"cmd_bj_first", "1"}, {"cmd_bj_next", "2"}};
    for (auto [button, text] : steps) {
        s.click(button);
        QCOMPARE(s.classText(), QString(text));
    }
    QCOMPARE(s.get<QGroupBox>("frmbjkb")->title(), "高一 （2 ）班课程表 3节");
    s.choose("com_find_bj", 0);  // back to "选择班级"
    // From the placeholder, previous also lands on class 1.
    s.click("cmd_bj_pre");
    QCOMPARE(s.classText(), "1");
    QVERIFY(fake.shown.isEmpty());
}

void PrintScreens::printingOneClass() {
    TempSchool school(8);
    fillSchool(school);
    installTemplates();
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    // The first refusal comes with no grade; the second click, with a grade but no class, adds the
    // second message, so the count stays at 2 through the successful print.
    s.click("cmd_print_kbbj");
    QCOMPARE(fake.last().text, "请先选择年级与班级");
    s.choose("com_find_nj", 1);
    s.click("cmd_print_kbbj");
    QCOMPARE(fake.texts().size(), 2);
    s.typeInto("com_find_bj", "2");
    // With both boxes ticked, the document carries the fixed lesson in b55 and the teacher list in
    // the remark.
    QTest::mouseClick(s.get<QCheckBox>("chk_ggk_bj"), Qt::LeftButton);
    QTest::mouseClick(s.get<QCheckBox>("chk_jsmd_bj"), Qt::LeftButton);
    typeChinese(s.get<QLineEdit>("txt_bz_bj"), "单周");
    s.click("cmd_print_kbbj");
    QCOMPARE(fake.texts().size(), 2);
    QCOMPARE(fake.opened.size(), 1);
    // The loading panel must be hidden again once printing finishes.
    QVERIFY(!s.get<QWidget>("picLOAD")->isVisible());
    const docx::Document d = readBack(fake.opened[0]);
    QCOMPARE(d.bookmarkText("bjmc"), "高一（2）班 ");
    // Inside a Word bookmark, paragraphs are separated by \r, and the lessons come in a different
    // order from the preview.
    QCOMPARE(d.bookmarkText("b11"), "数学\r语文");
    QCOMPARE(d.bookmarkText("b55"), "班会");
    QCOMPARE(d.bookmarkText("bz"), "语文：张三 数学：李四\r备注：单周");
}

// Nine periods make the grade print use the nine-period template that gradePrintRefusals deletes.
void PrintScreens::printingAGrade() {
    TempSchool school(9);
    fillSchool(school);
    installTemplates();
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    s.click("print_kbnj");
    QCOMPARE(fake.last().text, "请先选择年级");
    s.choose("com_find_nj_all", 2);
    QCOMPARE(s.get<QPushButton>("print_kbnj")->text(), "打印 高二年级51个班课表");
    s.click("print_kbnj");
    // The one grade print leaves two opened files, and the second is read back with a single
    // table.
    QCOMPARE(fake.opened.size(), 2);
    // The progress counts up to the grade's 51 classes.
    QCOMPARE(s.get<QLabel>("lbl_bi")->text(), "当前完成： 51 / 51");
    QCOMPARE(s.get<QProgressBar>("ProgressBar1")->value(), 51);
    QVERIFY(!s.get<QWidget>("picLOAD")->isVisible());
    QCOMPARE(readBack(fake.opened[1]).tableCount(), 1);
    // Going back to the placeholder restores the generic button label.
    s.choose("com_find_nj_all", 0);
    QCOMPARE(s.get<QPushButton>("print_kbnj")->text(), "打印年级各班课表");
}

// Grade 3 has no classes, so its print is refused before any template is looked at.
void PrintScreens::gradePrintRefusals() {
    TempSchool school(9);
    fillSchool(school);
    installTemplates();
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    s.choose("com_find_nj_all", 3);
    s.click("print_kbnj");
    QCOMPARE(fake.last().text, "请定义好此年级的班级数");
    QCOMPARE(fake.last().title, "警告");
    // A missing template is named; nothing is opened, the panel goes.
    QFile::remove(classprint::gradeTemplate(9));
    s.choose("com_find_nj_all", 1);
    s.click("print_kbnj");
    QVERIFY2(fake.last().text.startsWith("模板文件不存在：") && fake.last().text.contains("班级课表9.docx"),
             qPrintable(fake.last().text));
    QVERIFY(fake.opened.isEmpty());
    QVERIFY(!s.get<QWidget>("picLOAD")->isVisible());
}

void PrintScreens::fixedLessonEditor_data() {
    // Each row gives the name, the slot text, the one expected message and the widget that should
    // then hold focus; an empty focus is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A name of two spaces counts as no name at all.
    QTest::newRow("no name") << "  " << "55" << "请录入固定课程名称！" << "txt_ggkemc";
    // "选择节次" is the placeholder, and the test leaves it untyped.
    QTest::newRow("slot not chosen") << "劳动" << "选择节次" << "请选择所在节次，节次必须为数字！" << "com_ggkejc";
    // With eight periods a day, slot 19 (day 1, period 9) is not in the list.
    QTest::newRow("slot beyond the day") << "劳动" << "19" << "操作失败，请确认该节次是否存在下拉列表中。请从下拉中选择正确的节次！"
                                         << "";
    QTest::newRow("saved") << "劳动" << "25" << "新增成功！" << "";
}

void PrintScreens::fixedLessonEditor() {
    QFETCH(QString, name);
    QFETCH(QString, slot);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TempSchool school(8);
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    QCOMPARE(s.get<QGroupBox>("frm_lvw_all")->title(), "供打印的固定课程 1 个");
    // Forty-one entries: the placeholder plus 5 days × 8 periods.
    QCOMPARE(s.get<QComboBox>("com_ggkejc")->count(), 41);
    typeChinese(s.get<QLineEdit>("txt_ggkemc"), name);
    if (slot != "选择节次") s.typeInto("com_ggkejc", slot);
    s.click("cmd_save");
    QCOMPARE(fake.texts(), QStringList{message});
    QCOMPARE(fake.last().title, "提示");
    if (!focus.isEmpty()) QVERIFY(s.get<QWidget>(focus)->hasFocus());
    const bool saved = message == "新增成功！";
    // fillSchool saved one fixed lesson, so only a successful save makes it two.
    QCOMPARE(countRows("select count(*) from tb_gudingPk"), saved ? 2 : 1);
    if (saved) {
        QCOMPARE(rows(s.get<QTreeWidget>("lvw_all")), QStringList({"劳动|25", "班会|55"}));
        QCOMPARE(s.get<QLineEdit>("txt_ggkemc")->text(), "");
        QCOMPARE(s.get<QGroupBox>("frm_lvw_all")->title(), "供打印的固定课程 2 个");
    }
}

void PrintScreens::fixedLessonEditAndDelete() {
    TempSchool school(8);
    fillSchool(school);
    // A second fixed lesson at the same slot 55 is accepted by the school setup.
    school.fixed(55, "大扫除");
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    auto* list = s.get<QTreeWidget>("lvw_all");
    // Nothing picked: nothing to delete.
    QVERIFY(!s.get<QPushButton>("cmd_del")->isEnabled());
    clickRow(list, 1);
    QCOMPARE(s.get<QLineEdit>("txt_ggkemc")->text(), "大扫除");
    QCOMPARE(s.get<QComboBox>("com_ggkejc")->currentText(), "55");
    // Picking a row switches the save button to editing; a successful save switches it back to
    // adding and disables delete.
    QCOMPARE(s.get<QPushButton>("cmd_save")->text(), "保存修改");
    QVERIFY(s.get<QPushButton>("cmd_del")->isEnabled());
    s.typeInto("com_ggkejc", "54");
    s.click("cmd_save");
    QCOMPARE(fake.last().text, "修改成功！");
    QCOMPARE(rows(list), QStringList({"大扫除|54", "班会|55"}));
    QCOMPARE(s.get<QPushButton>("cmd_save")->text(), "保存新增");
    QVERIFY(!s.get<QPushButton>("cmd_del")->isEnabled());
    // Delete asks; No keeps the row, Yes removes it.
    clickRow(list, 1);
    s.click("cmd_del");
    QCOMPARE(fake.last().text, "确认要删除 班会 吗 ？\r\n ");
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(list->topLevelItemCount(), 2);
    fake.answer({Answer::Yes});
    s.click("cmd_del");
    QCOMPARE(rows(list), QStringList({"大扫除|54"}));
    QCOMPARE(s.get<QGroupBox>("frm_lvw_all")->title(), "供打印的固定课程 1 个");
    // Cancel leaves the editor empty.
    clickRow(list, 0);
    s.click("cmd_quxiao");
    QCOMPARE(s.get<QLineEdit>("txt_ggkemc")->text(), "");
    QVERIFY(!s.get<QPushButton>("cmd_quxiao")->isEnabled());
}

void PrintScreens::readOnlyUserCannotChangeFixedLessons() {
    TempSchool school(8);
    fillSchool(school);
    // The read-only role is set before the screen is built.
    app::g().gQx = app::kRoleReadOnly;
    FakeUi fake;
    Screen<FrmPkPrint_kebiaobj> s;
    QCOMPARE(s.get<QTreeWidget>("lvw_all")->topLevelItemCount(), 1);
    for (const char* name : {"cmd_save", "cmd_del", "cmd_quxiao"}) QVERIFY(!s.get<QWidget>(name)->isVisible());
    QVERIFY(!s.get<QWidget>("txt_ggkemc")->isEnabled());
    QVERIFY(!s.get<QWidget>("com_ggkejc")->isEnabled());
    // A read-only user can still print.
    QVERIFY(s.get<QWidget>("cmd_print_kbbj")->isEnabled());
}

void PrintScreens::teacherListsAndPreview() {
    TempSchool school(9);
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaojs> s;
    QCOMPARE(s.w->windowTitle(), "个人课表打印");
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    auto* grade = s.get<QTreeWidget>("lvw_js_nj");
    // Both lists start with every entry of the school.
    QCOMPARE(rows(all), QStringList({"张三|ZS|语文|高一|1", "李四|LS|数学|高一|1", "王五|WW|数学|高二|2"}));
    QCOMPARE(rows(grade), QStringList({"张三|语文|高一|1", "李四|数学|高一|1", "王五|数学|高二|2"}));
    QCOMPARE(s.get<QGroupBox>("frm_alljs")->title(), "当前 3 位");
    QCOMPARE(s.get<QPushButton>("cmd_print_jskb_nj")->text(), "打印本栏3位教师课表");
    QVERIFY(fake.shown.isEmpty());
    // The panel: a grade, a class, sorting by name.
    s.choose("com_find_nj", 1);
    QCOMPARE(rows(grade), QStringList({"张三|语文|高一|1", "李四|数学|高一|1"}));
    s.typeInto("com_find_bj", "1");
    QCOMPARE(rows(grade), QStringList({"张三|语文|高一|1"}));
    QCOMPARE(s.get<QGroupBox>("frm_js_nj")->title(), "相符的有 1 位");
    // Stepping to class 2 brings back both of its teachers, and the sort choice then orders them.
    s.click("cmd_bj_next");
    s.choose("cmd_px", 1);
    QCOMPARE(rows(grade), QStringList({"李四|数学|高一|1", "张三|语文|高一|1"}));
    // Removing from the panel's list.
    clickRow(grade, 0, true);
    QCOMPARE(rows(grade), QStringList({"张三|语文|高一|1"}));
    QCOMPARE(s.get<QPushButton>("cmd_print_jskb_nj")->text(), "打印本栏1位教师课表");
    // "所有学科" with no grade is refused.
    s.choose("com_find_nj", 0);
    fake.clear();
    // The subject choice at index 0 is refused while no grade is chosen.
    s.choose("com_find_xk", 0);
    QCOMPARE(fake.texts(), QStringList{"请先选择年级！"});
    QCOMPARE(fake.last().title, "操作受限");
    // A click shows the teacher's week.
    clickRow(all, 1);
    // 李四's lessons in slots 11 and 23 both show his class, and the title counts those two lessons.
    QCOMPARE(s.get<SlotCell>("cmdgrkb_11")->text(), "1.2");
    QCOMPARE(s.get<SlotCell>("cmdgrkb_23")->text(), "1.2");
    QCOMPARE(s.get<QGroupBox>("frmgrkb")->title(), "李四 教师课表 数学2 节");
    // The school-wide search by initials.
    auto* find = s.get<QLineEdit>("txt_findjs");
    // Clicking into the search box empties it; "w" then matches only 王五's initials WW.
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(find->text(), "");
    QTest::keyClicks(find, "w");
    QCOMPARE(rows(all), QStringList({"王五|WW|数学|高二|2"}));
}

void PrintScreens::movingTeachers() {
    TempSchool school(9);
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaojs> s;
    auto* all = s.get<QTreeWidget>("lvw_alljs");
    auto* chosen = s.get<QTreeWidget>("lvw_js_sel");
    // The flagged click moves 张三 to the chosen list and takes him off the left one.
    clickRow(all, 0, true);
    QCOMPARE(rows(chosen), QStringList({"张三|ZS|语文|高一|1"}));
    QCOMPARE(s.get<QGroupBox>("frm_js_sel")->title(), "选定 1 位教师");
    QCOMPARE(s.get<QPushButton>("cmd_print_jskb")->text(), "打印本栏1位教师课表");
    QCOMPARE(all->topLevelItemCount(), 2);
    // A new search shows him again: moving him twice is refused.
    QTest::mouseClick(s.get<QLineEdit>("txt_findjs"), Qt::LeftButton);
    QCOMPARE(all->topLevelItemCount(), 3);
    clickRow(all, 0);
    s.click("cmd_js_to");
    QCOMPARE(fake.last().text, "【高一张三语文】 已在右侧选定列表中！");
    QCOMPARE(fake.last().title, "提示，添加失败");
    // All right skips him silently; all left brings everyone back once.
    s.click("cmd_js_to_all");
    QCOMPARE(chosen->topLevelItemCount(), 3);
    QCOMPARE(all->topLevelItemCount(), 0);
    QCOMPARE(s.get<QGroupBox>("frm_js_sel")->title(), "选定 3 位供打印的教师");
    // Sending 王五 back puts only him on the left; clearing the right then refills the left with
    // each teacher once.
    clickRow(chosen, 2, true);
    QCOMPARE(rows(all), QStringList({"王五|WW|数学|高二|2"}));
    s.click("cmd_js_del");
    QCOMPARE(chosen->topLevelItemCount(), 0);
    QCOMPARE(all->topLevelItemCount(), 3);
    // The duplicate refusal is the only message of the whole test.
    QCOMPARE(fake.texts().size(), 1);
}

void PrintScreens::printingTeachers() {
    TempSchool school(9);
    fillSchool(school);
    // Class i % 51 + 1 spreads the 211 extra teachers over all 51 classes of 高二; with fillSchool's
    // three, the panel holds 214 entries, over the 210 limit.
    for (int i = 1; i <= 211; ++i) school.assign(2, i % 51 + 1, "语文", QStringLiteral("教师%1").arg(i));
    installTemplates();
    FakeUi fake;
    Screen<FrmPkPrint_kebiaojs> s;
    s.click("cmd_print_jskb");
    QCOMPARE(fake.last().text, "本栏无教师列表，请先通过查询得出左侧教师列表，然后根据需要将左侧教师移入本栏");
    QCOMPARE(fake.last().title, "操作受限");
    // 214 entries: too many.
    s.click("cmd_print_jskb_nj");
    QCOMPARE(fake.last().text, "操作失败！  受数据处理速度的影响，一次最多只能打印 210 名教师的课表，请分批打印");
    QVERIFY(fake.opened.isEmpty());
    // The two of 高一(2), with a remark typed over the hint.
    s.choose("com_find_nj", 1);
    s.typeInto("com_find_bj", "2");
    auto* remark = s.get<QLineEdit>("bz_nj");
    // Clicking the remark box clears its hint, so the box is empty before typing.
    QTest::mouseClick(remark, Qt::LeftButton);
    QCOMPARE(remark->text(), "");
    typeChinese(remark, "单周");
    s.click("cmd_print_jskb_nj");
    QCOMPARE(fake.opened.size(), 1);
    QCOMPARE(s.get<QLabel>("lbl_bi")->text(), "当前完成： 2 / 2");
    QVERIFY(!s.get<QWidget>("picLOAD")->isVisible());
    const docx::Document d = readBack(fake.opened[0]);
    QVERIFY(d.name().startsWith("高一教师课表（2位）_"));
    // The first table holds 张三's block in column 1 and 李四's in column 3.
    QCOMPARE(d.cellText(1, 2, 1), "张三   教师课表");
    QCOMPARE(d.cellText(1, 4, 3), "2");  // 高一(2), Monday period 1
    QCOMPARE(d.cellText(1, 5, 3), "1");  // 高一(1), Monday period 2
    QCOMPARE(d.cellText(1, 2, 3), "李四   教师课表");
    QCOMPARE(d.cellText(1, 13, 3), "单周");
    // The remark stays when the box is entered again.
    QTest::mouseClick(remark, Qt::LeftButton);
    QCOMPARE(remark->text(), "单周");
}

void PrintScreens::classBoxPlaceholderTakesTypedDigits() {
    TempSchool school;
    fillSchool(school);
    // The teacher screen has two grade and class pairs, so it is run twice.
    typeOverPlaceholder<FrmPkPrint_kebiaobj>("com_find_nj", "com_find_bj");
    typeOverPlaceholder<FrmPkPrint_kebiaojs>("com_find_nj", "com_find_bj");
    typeOverPlaceholder<FrmPkPrint_kebiaojs>("cmd_find_nj_all", "com_find_bj_all");
}

// On a 1366 x 768 screen the work area leaves 728 pixels, less the title
// bar: the window takes what the screen leaves and never asks for more.
void PrintScreens::teacherScreenFitsTheScreen() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen<FrmPkPrint_kebiaojs> s;
    // The least size is the larger of the layout's hint and any fixed minimum, and it must fit the
    // 690 pixels the comment above derives.
    const QSize least = s.w->minimumSizeHint().expandedTo(s.w->minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 690,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    // Subtracting 16 × 40 leaves room for the window frame and title bar. A window may be taller
    // or wider than that only up to its own least size.
    const QSize room = s.w->screen()->availableGeometry().size() - QSize(16, 40);
    QVERIFY2(s.w->height() <= std::max(room.height(), least.height()),
             qPrintable(QStringLiteral("%1 in %2").arg(s.w->height()).arg(room.height())));
    QVERIFY(s.w->width() <= std::max(room.width(), least.width()));
}

void PrintScreens::pagesOfClassesAndTeachers() {
    NEEDS_LINUX_TOOLS();
    TempSchool school(8);
    fillSchool(school);
    FakeUi fake;
    {
        Screen<FrmPkPrint_kebiaobj> s;
        // Before a class is chosen, the PDF button refuses with the same message as the print
        // button.
        s.click("cmd_pdf_kbbj");
        QCOMPARE(fake.texts(), QStringList{"请先选择年级与班级"});
        s.choose("com_find_nj", 1);
        s.typeInto("com_find_bj", "2");
        QTest::mouseClick(s.get<QCheckBox>("chk_ggk_bj"), Qt::LeftButton);
        s.click("cmd_pdf_kbbj");
        QCOMPARE(fake.opened.size(), 1);
        QVERIFY(QFileInfo(fake.opened[0]).fileName().startsWith("高一（2）班课表_"));
        QVERIFY(fake.opened[0].endsWith(".pdf"));
        const QString text = pdfText(fake.opened[0]);
        for (const char* expected : {"高一（2）班课表", "语文", "数学", "班会"}) QVERIFY2(text.contains(expected), expected);
        s.click("cmd_dayin_kbbj");
        QCOMPARE(fake.printJobs.size(), 1);
        QVERIFY(!fake.printJobs[0].a3 && !fake.printJobs[0].landscape);
        // A class prints portrait on A4-sized paper, not A3, and painting the job gives one page.
        QCOMPARE(pdfInfo(printed(fake.printJobs[0], school.dir())).pages, 1);
        // A whole grade: a class a page; a grade without classes refused.
        s.click("cmd_dayin_kbnj");
        QCOMPARE(fake.last().text, "请先选择年级");
        s.choose("com_find_nj_all", 1);
        s.click("cmd_dayin_kbnj");
        QCOMPARE(fake.printJobs.size(), 2);
        // A grade prints one page for each class, three for 高一.
        QCOMPARE(pdfInfo(printed(fake.printJobs[1], school.dir())).pages, 3);
        s.choose("com_find_nj_all", 3);
        s.click("cmd_pdf_kbnj");
        QCOMPARE(fake.last().text, "请定义好此年级的班级数");
        // The refused grade opened nothing, so one opened file remains.
        QCOMPARE(fake.opened.size(), 1);
    }
    // Clearing FakeUi also empties its opened files, which is why the next block expects exactly
    // one.
    fake.clear();
    {
        Screen<FrmPkPrint_kebiaojs> s;
        s.click("cmd_pdf_jskb");
        QCOMPARE(fake.texts(), QStringList{"本栏无教师列表，请先通过查询得出左侧教师列表，然后根据需要将左侧教师移入本栏"});
        // The panel lists every teacher entry; each teacher prints once.
        s.click("cmd_pdf_jskb_nj");
        QCOMPARE(fake.opened.size(), 1);
        QCOMPARE(pdfInfo(fake.opened[0]).pages, 3);
        QVERIFY(pdfText(fake.opened[0], 1).contains("老师课表"));
        // A failing printer is told; nothing else happens.
        fake.answerPrint({ui::PrintResult::Failed});
        s.click("cmd_dayin_jskb_nj");
        QVERIFY(fake.last().text.startsWith("没有打印。"));
        QCOMPARE(fake.opened.size(), 1);
    }
}

void PrintScreens::wholeSchoolScreen() {
    NEEDS_LINUX_TOOLS();
    TempSchool school(8);
    fillSchool(school);
    installTemplates();
    // The two workbook templates for eight periods are copied into the program's template folder
    // before the screen needs them.
    const QString xlt = QDir(app::programDir()).filePath("xlt/导出模板");
    QDir().mkpath(xlt + "/各班课表汇总表");
    QDir().mkpath(xlt + "/教师总课表");
    QVERIFY(QFile::copy(PAIKE_SOURCE_DIR "/xlt/导出模板/各班课表汇总表/各班课表汇总表8.xltx", xlt + "/各班课表汇总表/各班课表汇总表8.xltx"));
    QVERIFY(QFile::copy(PAIKE_SOURCE_DIR "/xlt/导出模板/教师总课表/教师总课表8.xltx", xlt + "/教师总课表/教师总课表8.xltx"));
    FakeUi fake;
    Screen<FrmPkPrint_quanxiao> s;
    s.click("cmd_pdf_zkb");
    QCOMPARE(fake.opened.size(), 1);
    const PdfInfo info = pdfInfo(fake.opened[0]);
    QCOMPARE(info.pages, 2);  // 高一 and 高二; 高三 has no class
    // 1191 points is 420 mm at 72 points per inch, the long side of A3, so the pages are A3
    // landscape.
    QCOMPARE(qRound(info.size.width()), 1191);
    QVERIFY(pdfText(fake.opened[0], 1).contains("高一 总课表"));
    QVERIFY(pdfText(fake.opened[0], 1).contains("张三"));
    // The workbook: A3 across, a grade a page.
    s.click("cmd_xls_zkb");
    QCOMPARE(fake.opened.size(), 2);
    auto book = opc::Package::read(fake.opened[1]);
    QVERIFY(book);
    const QString sheet = QString::fromUtf8(book->part("xl/worksheets/sheet1.xml"));
    // In OOXML sheets, paperSize 8 is A3.
    QVERIFY(sheet.contains("paperSize=\"8\""));
    QVERIFY(sheet.contains("orientation=\"landscape\""));
    QVERIFY2(sheet.contains("<brk id=\"6\""), qPrintable(sheet.right(600)));  // 高二 from row 7
    s.click("cmd_xls_jszkb");
    QCOMPARE(fake.opened.size(), 3);
    s.click("cmd_dayin_jszkb");
    QCOMPARE(fake.printJobs.size(), 1);
    QVERIFY(fake.printJobs[0].a3 && fake.printJobs[0].landscape);
    // One grade: its classes a page each, its teachers a page each.
    s.choose("com_find_nj", 1);
    s.click("cmd_pdf_gebj");
    QCOMPARE(pdfInfo(fake.opened.last()).pages, 3);
    s.click("cmd_pdf_gejs");
    QCOMPARE(pdfInfo(fake.opened.last()).pages, 2);  // 张三, 李四
    QVERIFY2(fake.texts().isEmpty(), qPrintable(fake.texts().join('|')));
}

// 打印… on a computer without a printer still shows the pages, and 导出PDF
// in the preview writes them under the printout's name.
void PrintScreens::printingWithoutAPrinter() {
    NEEDS_LINUX_TOOLS();
    // With a printer installed, no preview with the no-printer title would appear, so the test is
    // skipped.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("this computer has a printer");
    TempSchool school(8);
    fillSchool(school);
    FakeUi fake;
    // The real printing goes in only for this click, and it is restored at once afterwards, before
    // any check can return early.
    ui::setPrinting(&systemPrinting());
    Screen<FrmPkPrint_quanxiao> s;
    QString title;
    bool exported = false;
    // The click blocks inside the preview's own event loop, so this zero-delay timer runs while
    // the dialog is up. It presses the export button on the toolbar as a clerk would, then rejects
    // the dialog so the click can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (!preview || !preview->isVisible()) continue;
            title = preview->windowTitle();
            if (qEnvironmentVariableIsSet("PAIKE_KEEP_SCREENSHOT")) preview->grab().save(qEnvironmentVariable("PAIKE_KEEP_SCREENSHOT"));
            if (auto* toPdf = preview->findChild<QAction*>("cmd_pdf_preview")) {
                auto* bar = preview->findChild<QToolBar*>();
                QTest::mouseClick(bar->widgetForAction(toPdf), Qt::LeftButton);
                exported = true;
            }
            preview->reject();
        }
    });
    s.click("cmd_dayin_zkb");
    ui::setPrinting(&fake);
    QVERIFY2(title.contains("没有安装打印机"), qPrintable(title));
    QVERIFY(exported);
    QVERIFY2(fake.texts().isEmpty(), qPrintable(fake.texts().join('|')));  // no "没有打印"
    QCOMPARE(fake.opened.size(), 1);
    QVERIFY2(QFileInfo(fake.opened[0]).fileName().startsWith("全校总课表_"), qPrintable(fake.opened[0]));
    QCOMPARE(pdfInfo(fake.opened[0]).pages, 2);
}

void PrintScreens::webPageScreen() {
    TempSchool school(8);
    fillSchool(school);
    FakeUi fake;
    FrmPkPublish_web w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The folder starts as the school's output folder; the queued file answer stands in for the
    // folder chooser.
    QCOMPARE(child<QLineEdit>(&w, "txt_folder")->text(), QDir::toNativeSeparators(school.outputDir()));
    const QString elsewhere = QDir(school.dir()).filePath("网站");
    QDir().mkpath(elsewhere);
    fake.answerFiles({elsewhere});
    QTest::mouseClick(child<QPushButton>(&w, "cmd_change"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&w, "txt_folder")->text(), QDir::toNativeSeparators(elsewhere));
    QTest::mouseClick(child<QPushButton>(&w, "cmd_publish"), Qt::LeftButton);
    QCOMPARE(fake.opened.size(), 1);
    // Publishing writes a folder named 课表网页_ with an index.html, and the check confirms a page for
    // class 1-2 beside it.
    QVERIFY(fake.opened[0].startsWith(elsewhere + "/课表网页_"));
    QVERIFY(fake.opened[0].endsWith("/index.html"));
    QVERIFY(QFileInfo::exists(QFileInfo(fake.opened[0]).absolutePath() + "/class-1-2.html"));
}

void PrintScreens::calendarScreen() {
    TempSchool school(8);
    fillSchool(school);
    // The term's calendar has a make-up Saturday with Monday's lessons.
    tdk::saveCalendar(tdk::Calendar(QDate(2026, 9, 1), QDate(2027, 1, 20),
                                    {{QDate(2026, 10, 10), tdk::SpecialDay::MakeUp, 1, QStringLiteral("国庆调休")}}));
    FakeUi fake;
    FrmPkPublish_rili w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each part of the date is typed into its own section, and the result is then checked, so a
    // section that rolls over is caught where it happens.
    auto type = [&](const char* box, const QString& date) {
        auto* d = child<QDateEdit>(&w, box);
        d->setFocus();
        d->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(d, date.section('-', 0, 0));
        d->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(d, date.section('-', 1, 1));
        d->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(d, date.section('-', 2, 2));
        QCOMPARE(d->date(), QDate::fromString(date, Qt::ISODate));
    };
    type("dt_ksrq", "2026-09-01");
    // An end before the start must be refused on export.
    type("dt_jsrq", "2026-08-01");
    QTest::mouseClick(child<QPushButton>(&w, "cmd_export"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"学期的最后一天不能早于第一天"});
    type("dt_jsrq", "2027-01-20");
    type("dt_fk1", "2026-10-01");
    type("dt_fk2", "2026-10-07");
    QTest::mouseClick(child<QPushButton>(&w, "cmd_fk_add"), Qt::LeftButton);
    // Both ends of the break are counted, which gives seven listed days.
    QCOMPARE(child<QListWidget>(&w, "lvw_fkrq")->count(), 7);
    // One teacher: one file.
    auto* teachers = child<QComboBox>(&w, "com_js");
    // Only 张三 and 李四 have lessons, so 王五 is not offered.
    QCOMPARE(teachers->count(), 2);  // the teachers with lessons
    teachers->setCurrentIndex(teachers->findText("张三"));  // picked from the list
    QTest::mouseClick(child<QPushButton>(&w, "cmd_export"), Qt::LeftButton);
    QCOMPARE(fake.opened.size(), 1);
    QVERIFY(QFileInfo(fake.opened[0]).fileName().startsWith("张三老师课表_"));
    const QByteArray ics = fileBytes(fake.opened[0]);
    QVERIFY(ics.contains("SUMMARY:高一(2) 语文"));
    // A Monday in the break is excluded with EXDATE, and the make-up day is added with RDATE.
    QVERIFY(ics.contains("EXDATE;TZID=Asia/Shanghai:20261005T080000"));
    QVERIFY(ics.contains("RDATE;TZID=Asia/Shanghai:20261010T080000"));
    // The term is kept for next time, in the calendar the daily changes read;
    // the make-up day stays.
    QCOMPARE(query("select ksrq, jsrq from tb_tdk_xq"), QStringList{"2026-09-01|2027-01-20"});
    // The seven break days are stored as type 1 and the make-up day as type 2.
    QCOMPARE(countRows("select count(*) from tb_tdk_rq where lx=1"), 7);
    QCOMPARE(query("select rq, xq, bz from tb_tdk_rq where lx=2"), QStringList{"2026-10-10|1|国庆调休"});
    // Every class: a folder.
    QTest::mouseClick(child<QRadioButton>(&w, "opt_allbj"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "cmd_export"), Qt::LeftButton);
    QCOMPARE(fake.opened.size(), 2);
    // One file for each class: 3 in 高一 plus 51 in 高二, since 高三 has none.
    QCOMPARE(QDir(fake.opened[1]).entryList({"*.ics"}).size(), 54);
    // A new screen reads back the saved term and break days.
    FrmPkPublish_rili again;
    QCOMPARE(child<QDateEdit>(&again, "dt_ksrq")->date(), QDate(2026, 9, 1));
    QCOMPARE(child<QListWidget>(&again, "lvw_fkrq")->count(), 7);
}

// The screens need a full widget application, unlike the GUI-less converter test.
QTEST_MAIN(PrintScreens)
#include "tst_print_screens.moc"
