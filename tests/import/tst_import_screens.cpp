// The four import screens, driven as the clerk drives them: choose a
// workbook, run the import, answer the questions. Every refusal and every
// failure leaves the database as it was.
#include "appcontext.h"
#include "choiceimport.h"
#include "db.h"
#include "frmpkset_jsmd.h"
#include "importkit.h"
#include "imports.h"
#include "importtemplates.h"
#include "mdifrm.h"
#include "pinyin.h"
#include "registerscreens.h"
#include "sampleschool.h"
#include "screens.h"
#include "testkit.h"
#include "twoweek.h"
#include "uikit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

using ui::Answer;
using V = xlsx::Value;

namespace {

// The folder named by the PAIKE_FIXTURES macro; every workbook not written by the test itself
// (roster.xls, quotas.xls, classteachers.xlsx, merged.xls, typed.xlsx and the others) is read from
// here, some only as bytes to be cut or altered.
const QString kFixtures = QStringLiteral(PAIKE_FIXTURES);
// The four menu names that screens::make turns into import dialogs; screenControls checks that
// each gives its own form name and caption, and that every MDIfrm action with this prefix is
// enabled.
const QString kTeachers = QStringLiteral("munxlsin_bjjs");
const QString kQuotas = QStringLiteral("munxlsin_xkkeshi");
const QString kHead = QStringLiteral("munxlsin_banzhuren");
const QString kRoster = QStringLiteral("munxlsin_jsmd");
// Opening of the message for a file that cannot be read or is laid out wrongly;
// badInputChangesNothing_data appends the rule for the class-based screens or for the roster to
// it, then the reason in brackets.
const QString kInvalid = QStringLiteral("报错,EXCEL文件不合法，请导入由Excel模板文件生成的数据！");
// Every refusal and every failure puts this at the start of the description box, so the tests
// check remark() with startsWith rather than comparing the whole text.
const QString kRefused = QStringLiteral("导入失败，数据未作任何更改。");

// Subjects 语文, 数学, 英语; grades 高一 (3 classes) and 高二 (2 classes);
// 老李 on the roster.
void fillSchool(TempSchool& s) {
    // The second argument is the subject's order; it comes back as xkpx in the imported rows, e.g.
    // 数学 gives the row "1|高一|1|数学|2|李四|LS" in classTeachersImport.
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
    // The last argument is the grade's class count: 高一 has classes 1 to 3 and 高二 only 1 and 2,
    // which is why 高二 class 3 is refused in "one class too many".
    s.grade(1, "高一", 3);
    s.grade(2, "高二", 2);
    // 老李 is already on the roster with 数学, so the class-teacher import adds four new teachers, not
    // five, and the roster import skips 老李 as a duplicate name.
    s.teacher("老李", "数学");
}

// Everything the imports may write, row by row.
QStringList snapshot() {
    // Each table's name is followed by its rows, ordered by ID. Two snapshots are equal only if
    // none of the five tables got, lost or changed a row, which is how "leaves the database as it
    // was" is proved.
    QStringList all;
    for (const char* t : {"tbbjjs", "tbbjxkkeshi", "tb_banzhuren", "tbjsmd", "tb_check_bjjsxm"})
        all << QString::fromUtf8(t) << query(QStringLiteral("select * from %1 order by ID").arg(QString::fromUtf8(t)));
    return all;
}

// Wraps one import dialog made from a menu name. The dialog is owned here and destroyed when the
// Screen leaves scope; the FakeUi is only referenced, so it must be declared before the Screen, as
// every test does.
struct Screen {
    std::unique_ptr<QDialog> w;
    FakeUi& fake;
    Screen(const QString& menu, FakeUi& f) : fake(f) {
        // qobject_cast gives null if the menu makes no dialog, and qFatal then stops the whole
        // run. The dialog is shown so that clicks reach it and closingShowsTheList can check that
        // it hides.
        w.reset(qobject_cast<QDialog*>(screens::make(menu, nullptr)));
        if (!w) qFatal("no screen %s", qPrintable(menu));
        w->show();
    }
    QPushButton* button(const char* name) { return child<QPushButton>(w.get(), name); }
    // The read-only box holding the chosen workbook; a success and the two-subject refusal empty
    // it, while other refusals keep it so the clerk can try again.
    QString path() { return child<QLineEdit>(w.get(), "txt_xls")->text(); }
    QString remark() { return child<QPlainTextEdit>(w.get(), "txt_remark")->toPlainText(); }
    // The file name is queued with the fake before the click, so the file dialog that cmd_sel_xls
    // opens returns it at once. Queuing it after the click would leave the dialog with nothing to
    // answer.
    void choose(const QString& file) {
        fake.answerFiles({file});
        QTest::mouseClick(button("cmd_sel_xls"), Qt::LeftButton);
    }
    void run() { QTest::mouseClick(button("cmd_daoru"), Qt::LeftButton); }
    // choose then run; calling run alone imports the workbook that is still chosen, as
    // replacementAsksFirst does after answering No.
    void import(const QString& file) {
        choose(file);
        run();
    }
};

// A header and three classes with eight filled subject cells, so eight tbbjjs rows. 高一 class 2
// leaves 英语 empty, and names with a single and a double quote check that quotes are stored as
// typed. 张三, 李四, 王'五 and 钱"七 are new; 老李 is on the roster already.
Rows teachersSheet() {
    return {{V("年级"), V("班级"), V("语文"), V("数学"), V("英语")},
            {V("高一"), V(1), V("张三"), V("李四"), V("王'五")},
            {V("高一"), V(2), V("张三"), V("老李"), V()},
            {V("高二"), V(2), V("钱\"七"), V("老李"), V("王'五")}};
}

}  // namespace

// QTest runs these private slots in the order they are declared; each slot ending in _data
// supplies the rows for the slot of the same name.
class ImportScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void classTeachersImport();
    void classTeacherChecks_data();
    void classTeacherChecks();
    void replacementAsksFirst();
    void failureAfterTheReplacementChangesNothing_data();
    void failureAfterTheReplacementChangesNothing();
    void quotasImport();
    void headTeachersImport();
    void rosterImport();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void blanksAroundNamesAreDropped();
    void emptyRowsAreSkipped();
    void everyProblemIsListedAtOnce();
    void missingFileIsNamed();
    void libreOfficeFilesImport_data();
    void libreOfficeFilesImport();
    void screenControls();
    void closingShowsTheList_data();
    void closingShowsTheList();
    void rosterScreenOpensTheImport();
    void templatesMatchTheirGeneratorAndImport();
    void pictures();
};

// The menu names must be registered before any Screen is built, or screens::make finds no dialog
// and Screen stops the run with qFatal.
void ImportScreens::initTestCase() { registerImportScreens(); }

void ImportScreens::classTeachersImport() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    Screen s(kTeachers, fake);
    s.import(writeBook(dir.path(), "t.xlsx", teachersSheet()));
    // Two boxes: the count of classes imported (3), then the count of teachers added to the roster
    // (4, all but 老李).
    QCOMPARE(fake.texts(), (QStringList{"成功导入 3 个班级的任课教师", "并成功新增了 4 位教师到基础教师名单中！"}));
    QCOMPARE(fake.shown[0].title, QStringLiteral("恭喜"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Warning);
    QCOMPARE(fake.shown[1].title, QStringLiteral("提示"));
    // The description box repeats only the first message.
    QCOMPARE(s.remark(), QStringLiteral("成功导入 3 个班级的任课教师"));
    // After a success the path is cleared, the import button is disabled and the select button is
    // relabelled, so the same workbook cannot be imported twice without being chosen again.
    QCOMPARE(s.path(), QString());
    QVERIFY(!s.button("cmd_daoru")->isEnabled());
    QCOMPARE(s.button("cmd_sel_xls")->text(), QStringLiteral("重新选择Excel文件"));
    // One row per filled cell, codes filled in, initials computed; quotes kept.
    QCOMPARE(query("select nj, njmc, bj, xk, xkpx, xm, py from tbbjjs order by ID"),
             (QStringList{"1|高一|1|语文|1|张三|ZS", "1|高一|1|数学|2|李四|LS",
                          QStringLiteral("1|高一|1|英语|3|王'五|%1").arg(get_pinyin_initials("王'五")),
                          "1|高一|2|语文|1|张三|ZS", "1|高一|2|数学|2|老李|LL",
                          QStringLiteral("2|高二|2|语文|1|钱\"七|%1").arg(get_pinyin_initials("钱\"七")),
                          "2|高二|2|数学|2|老李|LL",
                          QStringLiteral("2|高二|2|英语|3|王'五|%1").arg(get_pinyin_initials("王'五"))}));
    // The teachers not on the roster are added once, with their subject.
    QCOMPARE(query("select xm, xk from tbjsmd order by ID"),
             (QStringList{"老李|数学", "李四|数学", "钱\"七|语文", "王'五|英语", "张三|语文"}));
}

void ImportScreens::classTeacherChecks_data() {
    QTest::addColumn<Rows>("sheet");
    QTest::addColumn<QString>("message");  // the first message, or "" for a success
    QTest::addColumn<int>("rows");         // tbbjjs rows after the import
    const QList<V> head{V("年级"), V("班级"), V("语文"), V("数学")};
    // Only the grade and class columns: both classes count as imported, but with no subject cells
    // no tbbjjs row is written.
    QTest::newRow("only grade and class") << Rows{{V("年级"), V("班级")}, {V("高一"), V(1)}, {V("高一"), V(2)}}
                                          << "成功导入 2 个班级的任课教师" << 0;
    // An empty subject cell writes no row: one class, one row.
    QTest::newRow("empty cell") << Rows{head, {V("高一"), V(1), V("张三"), V()}} << "成功导入 1 个班级的任课教师" << 1;
    QTest::newRow("one subject in two classes")
        << Rows{head, {V("高一"), V(1), V("张三"), V()}, {V("高一"), V(2), V("张三"), V()}}
        << "成功导入 2 个班级的任课教师" << 2;
    // 高二 has two classes, so class 2 is its largest and is accepted.
    QTest::newRow("largest class is the grade's") << Rows{head, {V("高二"), V(2), V("张三"), V()}}
                                                   << "成功导入 1 个班级的任课教师" << 1;
    // Class 1 is valid, but class 3 of 高二 exceeds its 2 classes; the whole sheet is refused, so
    // class 1 is not written either and the row count stays 0.
    QTest::newRow("one class too many")
        << Rows{head, {V("高二"), V(1), V("张三"), V()}, {V("高二"), V(3), V("张三"), V()}}
        << "操作失败！   导入年级的最大班级不得大于系统中存在的年级的最大班级！\r\n\r\n"
           "导入的【高二（3）】班 超出系统中【高二】年级的最大班级数【2】，\r\n\r\n"
           "请先在系统中更改该 【高二】 年级的 最大班级数 后再执行导入"
        << 0;
    // 初一 is not one of the grades fillSchool makes.
    QTest::newRow("unknown grade") << Rows{head, {V("初一"), V(1), V("张三"), V()}}
                                   << "操作失败！   导入的年级必须在系统中存在的年级！\r\n\r\n"
                                      "因为年级：【初一】在系统中不存在，请先在系统中新增该 【初一】年级 再执行导入"
                                   << 0;
    // 体育 is not among the three subjects, so the header alone makes the sheet refused.
    QTest::newRow("unknown subject") << Rows{{V("年级"), V("班级"), V("体育")}, {V("高一"), V(1), V("张三")}}
                                     << "操作失败！   导入的学科必须在系统中存在的学科！\r\n\r\n"
                                        "因为学科：【体育】在系统中不存在，请先在系统中新增该 学科名称 再 执行导入"
                                     << 0;
    // The sheet names 高一 1 and 3 and 高二 2, and each of them has a lesson set up in
    // classTeacherChecks. The list groups classes by grade, so 高一's second class is written as （3）
    // after （1）.
    QTest::newRow("class with a lesson")
        << Rows{head, {V("高一"), V(1), V("张三"), V()}, {V("高一"), V(3), V("李四"), V()}, {V("高二"), V(2), V(), V()}}
        << "操作失败，导入无法继续！ 因导入的班级中有班级存在排课记录！\r\n\r\n"
           "如要执行导入，请先到【系统设置/系统初始化】菜单中，找到“删除课表”栏，清除相应班级的排课 再执行导入！\r\n\r\n"
           "   *** 当前存在排课记录的班级如下：\r\n\r\n高一（1）、（3）| 高二（2）"
        << 0;
    // 张三 and 李四 each teach 语文 in one class and 数学 in another, and 王五 teaches both in class 3, so
    // all three are refused, and each appears once per subject in the remark.
    QTest::newRow("teacher with two subjects")
        << Rows{head, {V("高一"), V(1), V("张三"), V("李四")}, {V("高一"), V(2), V("李四"), V("张三")},
                {V("高一"), V(3), V("王五"), V("王五")}}
        << "导入失败\r\n\r\n因Excel数据中，存在重复的教师名单（一个老师不能同时任两个以上学科），导入无法继续！\r\n\r\n"
           "详情请见下面【导入过程描述】框"
        << 0;
}

void ImportScreens::classTeacherChecks() {
    QFETCH(Rows, sheet);
    QFETCH(QString, message);
    QFETCH(int, rows);
    TempSchool school;
    fillSchool(school);
    // Only this row gets lessons. The fourth lesson is in 高一 class 2, which the sheet does not
    // name, so the refusal lists only the three classes the sheet and the lessons share.
    if (QByteArray(QTest::currentDataTag()) == "class with a lesson") {
        school.lesson(1, 1, "张三", "语文", 11);
        school.lesson(1, 3, "张三", "语文", 12);
        school.lesson(2, 2, "张三", "语文", 13);
        school.lesson(1, 2, "张三", "语文", 13);  // not in the sheet
    }
    FakeUi fake;
    QTemporaryDir dir;
    Screen s(kTeachers, fake);
    const QStringList before = snapshot();
    s.import(writeBook(dir.path(), "t.xlsx", sheet));
    QVERIFY(!fake.shown.isEmpty());
    QCOMPARE(fake.shown[0].text, message);
    QCOMPARE(countRows("select count(*) from tbbjjs"), rows);
    // The snapshot is compared only for refusals; "only grade and class" also leaves 0 rows, but
    // it is a success and may change other tables.
    if (rows == 0 && !message.startsWith(QStringLiteral("成功"))) QCOMPARE(snapshot(), before);
    // The two-subject refusal lists the teachers in the description box and then, like a success,
    // clears the path and disables the import button.
    if (QByteArray(QTest::currentDataTag()) == "teacher with two subjects") {
        QCOMPARE(s.remark(), QStringLiteral("下列教师存在一人任两个以上学科的情况：\n张三(语文)、李四(数学)、李四(语文)、张三(数学)、王五(语文)、王五(数学)"));
        QCOMPARE(s.path(), QString());
        QVERIFY(!s.button("cmd_daoru")->isEnabled());
    } else if (!message.startsWith(QStringLiteral("成功"))) {
        // A refusal says what happened in the description box and leaves the chosen file.
        QCOMPARE(s.remark(), kRefused + "\n\n" + QString(message).replace("\r\n", "\n"));
        QVERIFY(!s.path().isEmpty());
        QCOMPARE(fake.shown[0].title, QStringLiteral("错误"));
    }
}

// Existing teachers in 高一 classes 2 and 3 and in 高二 class 2. The sheet names 高一 1 and 2 and 高二 2,
// so the question lists only 高一（2） and 高二（2）; 高一 class 3 is outside the sheet and keeps its
// teacher.
void ImportScreens::replacementAsksFirst() {
    TempSchool school;
    fillSchool(school);
    school.assign(1, 2, "语文", "旧人");
    school.assign(1, 3, "语文", "别班");
    school.assign(2, 2, "英语", "旧人");
    FakeUi fake;
    QTemporaryDir dir;
    const QString book = writeBook(dir.path(), "t.xlsx", teachersSheet());
    Screen s(kTeachers, fake);
    const QStringList before = snapshot();
    // The queued No answers the replacement question; nothing else may be asked.
    fake.answer({Answer::No});
    s.import(book);
    // After No only the question was shown: no refusal or success box follows.
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].title, QStringLiteral("警告 - （现导入的班级中有班级存在任课教师记录）"));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
    QCOMPARE(fake.shown[0].buttons, ui::Buttons::YesNo);
    QCOMPARE(fake.shown[0].text,
             QStringLiteral("警告：现导入的班级中有班级存在任课教师名单！\r\n\r\n下列班级已存在教师名单：\r\n\r\n"
                            "高一（2）| 高二（2）\r\n\r\n\r\n"
                            "*** 确认要继续导入吗 ？   （继续导入将清除Excel中所有班级在系统中原教师名单）\r\n\r\n"
                            "继续导入请按【是】，取消导入请按【否】\r\n\r\n "));
    QCOMPARE(snapshot(), before);
    QCOMPARE(s.path(), book);  // No leaves the workbook chosen
    QCOMPARE(s.remark(), QStringLiteral("已取消导入，数据未作任何更改。"));

    fake.clear();
    fake.answer({Answer::Yes});
    // Runs again on the workbook that No left chosen, this time answering Yes.
    s.run();
    // Message 0 is the question again; message 1 is the success.
    QCOMPARE(fake.texts().mid(1, 1), QStringList{"成功导入 3 个班级的任课教师"});
    QCOMPARE(countRows("select count(*) from tbbjjs where xm='旧人'"), 0);
    QCOMPARE(countRows("select count(*) from tbbjjs where xm='别班'"), 1);  // not in the workbook
    // The eight rows from the sheet plus the kept 别班 row in 高一 class 3: 9.
    QCOMPARE(countRows("select count(*) from tbbjjs"), 9);
}

void ImportScreens::failureAfterTheReplacementChangesNothing_data() {
    // Each non-empty row is split at the colon and handed to failOn as a table and an event, so
    // that write fails during the import.
    QTest::addColumn<QString>("fail");  // "table:event", or "" for the two-subject check
    QTest::newRow("adding the rows") << "tbbjjs:insert";
    QTest::newRow("filling the codes") << "tbbjjs:update";
    QTest::newRow("adding to the roster, the last write") << "tbjsmd:insert";
    QTest::newRow("teacher with two subjects") << "";
}

void ImportScreens::failureAfterTheReplacementChangesNothing() {
    QFETCH(QString, fail);
    TempSchool school;
    fillSchool(school);
    school.assign(1, 1, "语文", "旧人");
    school.assign(1, 1, "数学", "老李");
    FakeUi fake;
    QTemporaryDir dir;
    Rows sheet = teachersSheet();
    // Row 3, column 4 is 高二 class 2's 英语, so 张三 then teaches 语文 and 英语 and the import is refused
    // after the question.
    if (fail.isEmpty()) sheet[3][4] = V("张三");  // 张三 also teaches 英语
    const QString book = writeBook(dir.path(), "t.xlsx", sheet);
    // 高一 class 1 already has 旧人 and 老李; answering Yes lets the import clear them. Comparing tbbjjs
    // and the full snapshot afterwards shows that clearing is undone along with the failed write.
    const QByteArray before = query("select * from tbbjjs order by ID").join(u'\n').toUtf8();
    const QStringList all = snapshot();
    if (!fail.isEmpty()) failOn(fail.section(u':', 0, 0), fail.section(u':', 1));
    Screen s(kTeachers, fake);
    fake.answer({Answer::Yes});
    s.import(book);
    // The queued Yes was used, so the failure came after the replacement question, not before it.
    QCOMPARE(fake.unanswered, 0);
    QCOMPARE(fake.shown.size(), 2);  // the question, then the failure
    // A data refusal is titled 错误, a failed write 数据库错误.
    QCOMPARE(fake.shown[1].title, fail.isEmpty() ? QStringLiteral("错误") : QStringLiteral("数据库错误"));
    QCOMPARE(query("select * from tbbjjs order by ID").join(u'\n').toUtf8(), before);
    QCOMPARE(snapshot(), all);
    if (!fail.isEmpty()) QVERIFY2(s.remark().startsWith(kRefused), qPrintable(s.remark()));
}

void ImportScreens::quotasImport() {
    TempSchool school;
    fillSchool(school);
    // A lesson in 高一 class 1 would stop a class-teacher import, but the quota import still
    // succeeds.
    school.lesson(1, 1, "张三", "语文", 11);  // lessons do not stop quotas
    FakeUi fake;
    QTemporaryDir dir;
    // The quotas come as a number, an empty cell, text "4", the float 6.0, the upper bound 45 and
    // 0; all are accepted, with text and 6.0 stored as whole numbers.
    const Rows sheet{{V("年级"), V("班级"), V("语文"), V("数学"), V("英语")},
                     {V("高一"), V(1), V(5), V(), V("4")},
                     {V("高一"), V(2), V(6.0), V(45), V(0)}};
    const QString book = writeBook(dir.path(), "q.xlsx", sheet);
    Screen s(kQuotas, fake);
    s.import(book);
    QCOMPARE(fake.texts(), QStringList{"成功导入 2 个班级的学科课时设置"});
    QCOMPARE(fake.shown[0].title, QStringLiteral("恭喜"));
    // One row per class and subject, an empty cell as 0.
    QCOMPARE(query("select nj, njmc, bj, xk, ks, xkpx from tbbjxkkeshi order by ID"),
             (QStringList{"1|高一|1|语文|5|1", "1|高一|1|数学|0|2", "1|高一|1|英语|4|3", "1|高一|2|语文|6|1",
                          "1|高一|2|数学|45|2", "1|高一|2|英语|0|3"}));
    // Only 老李 from fillSchool: quotas never add teachers.
    QCOMPARE(countRows("select count(*) from tbjsmd"), 1);  // the roster is not touched

    // The same workbook again: asked, then replaced, one row per class and subject.
    fake.clear();
    // The second import finds quotas in both classes, so a Yes is queued for the question.
    fake.answer({Answer::Yes});
    s.import(book);
    QCOMPARE(fake.shown[0].title, QStringLiteral("警告 - （现导入的班级中有班级存在学科课时设置）"));
    QCOMPARE(fake.shown[0].text,
             QStringLiteral("警告：现导入的班级中有班级存在学科课时设置！\r\n\r\n下列班级已存在学科课时设置：\r\n\r\n"
                            "高一（1）、（2）\r\n\r\n\r\n"
                            "*** 确认要继续导入吗 ？   （继续导入将清除Excel中所有班级在系统中原学科课时设置）\r\n\r\n"
                            "继续导入请按【是】，取消导入请按【否】\r\n\r\n "));
    // Still six rows, not twelve: the old rows of both classes were replaced.
    QCOMPARE(countRows("select count(*) from tbbjxkkeshi"), 6);

    // Quotas that are not whole numbers from 0 to 45 are refused, naming the cell.
    auto refused = [&](const V& bad, const QString& message) {
        fake.clear();
        Rows wrong = sheet;
        wrong[2][3] = bad;
        const QStringList before = snapshot();
        s.import(writeBook(dir.path(), "bad.xlsx", wrong));
        QCOMPARE(fake.texts().value(0), message.arg(bad.text()));
        QCOMPARE(snapshot(), before);
    };
    // Not digits, above 45, a fraction, and a full-width digit: each is refused as not a whole
    // number.
    for (const V& bad : {V("三"), V(46), V("2.25"), V("５")})
        refused(bad, QStringLiteral("操作失败！   Excel文件第 3 行【数学】的课时“%1”（单元格 D3）不是 0 到 45 之间的整数！\r\n\r\n"
                                    "课时必须用半角数字填写，为空则按 0 课时导入，请修改后再执行导入。"));
    // A half lesson where every week is alike.
    for (const V& bad : {V(2.5), V("0.5")})
        refused(bad, QStringLiteral("操作失败！   Excel文件第 3 行【数学】的课时“%1”（单元格 D3）是半节课，而本校每周的课表相同！\r\n\r\n"
                                    "如单周、双周的课不同，请先在“每天排课节数设置”中选择“单双周”，否则请改成整数后再执行导入。"));

    // With 单双周: "1.5" and 0.5 are one lesson and a half, half a lesson.
    twoweek::saveCycle({true, {}, false});
    // 1.25 and 1.75 are quarters and 一节半 is words, so they are refused even here.
    for (const V& bad : {V("1.25"), V("一节半"), V(1.75)})
        refused(bad, QStringLiteral("操作失败！   Excel文件第 3 行【数学】的课时“%1”（单元格 D3）不是 0 到 45 之间的整数或半节（如 1.5）！\r\n\r\n"
                                    "课时必须用半角数字填写，半节写作 .5（如 1.5、0.5），为空则按 0 课时导入，请修改后再执行导入。"));
    // "1.5" as text in 高一 class 1's 数学 and 0.5 as a number in class 2's 英语.
    Rows halves = sheet;
    halves[1][3] = V("1.5");
    halves[2][4] = V(0.5);
    fake.clear();
    fake.answer({Answer::Yes});
    s.import(writeBook(dir.path(), "halves.xlsx", halves));
    QCOMPARE(fake.texts().value(1), QString("成功导入 2 个班级的学科课时设置"));
    // Only the two half quotas have a tb_keshi_ban row joined on ksid, and ks holds the whole
    // part: 1 for 1.5, 0 for 0.5.
    QCOMPARE(query("select k.bj, k.xk, k.ks from tbbjxkkeshi k, tb_keshi_ban h where h.ksid=k.ID order by k.ID"),
             (QStringList{"1|数学|1", "2|英语|0"}));
}

void ImportScreens::headTeachersImport() {
    TempSchool school;
    fillSchool(school);
    school.lesson(1, 1, "张三", "语文", 11);  // lessons do not stop head teachers
    // 高一 class 2 already has a head teacher, so the import asks before replacing.
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 2}, {"xm", "旧班主任"}});
    FakeUi fake;
    QTemporaryDir dir;
    // The 备注 column is ignored; class 2 has an empty name and class 1 is named twice, which this
    // screen accepts.
    const Rows sheet{{V("年级"), V("班级"), V("班主任姓名"), V("备注")},
                     {V("高一"), V(1), V("张三"), V("x")},
                     {V("高一"), V(2), V()},
                     {V("高一"), V(1), V("李四")}};
    Screen s(kHead, fake);
    fake.answer({Answer::Yes});
    s.import(writeBook(dir.path(), "h.xlsx", sheet));
    QCOMPARE(fake.shown[0].title, QStringLiteral("警告 - （现导入的班级中有班级存在班主任名单）"));
    QCOMPARE(fake.shown[0].text,
             QStringLiteral("警告：现导入的班级中有如下班级存在班主任名单：\r\n\r\n高一(2)\r\n\r\n\r\n"
                            "*** 确认要继续导入吗 ？   （继续导入将清除Excel中所有班级在系统中原班主任名单）\r\n\r\n"
                            "继续导入请按【是】，取消导入请按【否】\r\n\r\n "));
    // Three rows read, so "3 个班级" although only two classes are named.
    QCOMPARE(fake.shown[1].text, QStringLiteral("成功导入 3 个班级的班主任"));
    // An empty name replaces the old head teacher; a class named twice gets two rows.
    QCOMPARE(query("select nj, njmc, bj, xm from tb_banzhuren order by ID"),
             (QStringList{"1|高一|1|张三", "1|高一|2|", "1|高一|1|李四"}));
    QCOMPARE(countRows("select count(*) from tbjsmd"), 1);

    // The classes that have one are listed in the description box before the question.
    fake.clear();
    // Nothing queued, so the question gets No. All three rows now exist, so all three are listed
    // before it, class 1 twice, and the count stays 3.
    s.import(writeBook(dir.path(), "h2.xlsx", sheet));  // answered No
    QCOMPARE(s.remark(), QStringLiteral("如下班级存在班主任名单：高一(1)、高一(2)、高一(1)\n\n已取消导入，数据未作任何更改。"));
    QCOMPARE(countRows("select count(*) from tb_banzhuren"), 3);
}

void ImportScreens::rosterImport() {
    TempSchool school;
    fillSchool(school);
    // Inserted by SQL, so py is left empty; the import below fills in MPY for it.
    db::exec("insert into tbjsmd (xm, xk) values ('没拼音', '语文')");  // an older row without initials
    FakeUi fake;
    QTemporaryDir dir;
    // 姓名 and 学科 anywhere; other columns are ignored.
    const Rows sheet{{V("序号"), V("学科"), V("备注"), V("姓名")},
                     {V(1), V("语文"), V(), V("张三")},
                     {V(2), V("数学"), V("x"), V("王'五")},
                     {V(3), V("英语"), V(), V("老李")}};
    const QString book = writeBook(dir.path(), "r.xlsx", sheet);
    Screen s(kRoster, fake);
    s.import(book);
    // 张三 and 王'五 are new; 老李 is already on the roster and is listed as skipped.
    QCOMPARE(fake.texts(), QStringList{"操作成功！  成功导入  2 位教师\r\n\r\n但还有1教师因姓名重复未被导入，具体名单请见如下“导入过程描述”栏"});
    QCOMPARE(s.remark(), QStringLiteral("成功导入  2 位教师\n但还有1教师因姓名重复未被导入，具体名单如下：\n老李"));
    // By ID: 老李 from fillSchool, the SQL row, then the two imported teachers.
    QCOMPARE(query("select xm, xk, py from tbjsmd order by ID"),
             (QStringList{"老李|数学|LL", "没拼音|语文|MPY", "张三|语文|ZS",
                          QStringLiteral("王'五|数学|%1").arg(get_pinyin_initials("王'五"))}));
    // Twice: nobody is added, everybody is listed.
    fake.clear();
    // All three names are now on the roster, so none is added and all three are listed.
    s.import(book);
    QCOMPARE(s.remark(), QStringLiteral("成功导入  0 位教师\n但还有3教师因姓名重复未被导入，具体名单如下：\n张三、王'五、老李"));
    QCOMPARE(countRows("select count(*) from tbjsmd"), 4);

    // Nothing skipped: the row count.
    fake.clear();
    // A sheet with no duplicates gets the plain message, titled 提示, without the skipped clause.
    s.import(writeBook(dir.path(), "r2.xlsx", {{V("姓名"), V("学科")}, {V("新人"), V("英语")}}));
    QCOMPARE(fake.texts(), QStringList{"操作成功！  成功导入  1 位教师"});
    QCOMPARE(fake.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(s.remark(), QStringLiteral("操作成功！  成功导入  1 位教师"));
}

void ImportScreens::badInputChangesNothing_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("file");      // a fixture or a name made below
    QTest::addColumn<Rows>("sheet");        // written as file when not empty
    QTest::addColumn<QString>("message");   // how the first message begins

    const QList<V> head{V("年级"), V("班级"), V("语文"), V("数学")};
    // The rule shown for the three class-based screens; names below is the roster's rule.
    const QString classes = kInvalid + QStringLiteral("\r\n\r\nEXCEL中必须包含“Sheet1”表，且第一列必须为【年级】，第二列必须为【班级】，第三开始为【学科】");
    const QString names = kInvalid + QStringLiteral("\r\n\r\nEXCEL中必须包含“Sheet1”表，且必须包含【姓名】与【学科】两列");
    // text.xlsx holds comma-separated text written below, not a zip package.
    QTest::newRow("not a workbook") << kTeachers << "text.xlsx" << Rows{} << classes + "\r\n\r\n（原因：文件不是Excel工作簿）";
    // cut.xlsx is the first 2000 bytes of a fixture; only the opening of its reason is compared.
    QTest::newRow("damaged xlsx") << kTeachers << "cut.xlsx" << Rows{} << classes + "\r\n\r\n（原因：";
    // cut.xls is the first 3000 bytes of quotas.xls.
    QTest::newRow("damaged xls") << kQuotas << "cut.xls" << Rows{} << classes + "\r\n\r\n（原因：文件已损坏或不完整）";
    // password.xls is roster.xls with a record turned into FILEPASS by withFilePass; password.xlsx
    // is roster.xls with its stream renamed by asEncryptedPackage.
    QTest::newRow("password xls") << kRoster << "password.xls" << Rows{}
                                  << names + "\r\n\r\n（原因：文件已加密（设有打开密码），无法读取）";
    QTest::newRow("password xlsx") << kHead << "password.xlsx" << Rows{}
                                   << classes + "\r\n\r\n（原因：文件已加密（设有打开密码），无法读取）";
    // nosheet.xlsx names its only sheet 数据; nosheet.xls renames Sheet1 inside roster.xls.
    QTest::newRow("no Sheet1") << kTeachers << "nosheet.xlsx" << Rows{} << classes + "\r\n\r\n（原因：工作簿中没有“Sheet1”表）";
    QTest::newRow("no Sheet1 in an xls") << kRoster << "nosheet.xls" << Rows{} << names + "\r\n\r\n（原因：工作簿中没有“Sheet1”表）";
    // A sheet holding only a space counts as empty, because blanks around values are dropped.
    QTest::newRow("empty sheet") << kRoster << "empty.xlsx" << Rows{{V(" ")}} << names + "\r\n\r\n（原因：“Sheet1”表是空的）";
    QTest::newRow("header only") << kTeachers << "h.xlsx" << Rows{head}
                                 << "操作失败！   Excel文件的“Sheet1”表中只有表头，没有要导入的数据！";
    QTest::newRow("header only, roster") << kRoster << "h.xlsx" << Rows{{V("姓名"), V("学科")}}
                                         << "操作失败！   Excel文件的“Sheet1”表中只有表头，没有要导入的数据！";
    QTest::newRow("no grade column") << kQuotas << "g.xlsx"
                                     << Rows{{V("年"), V("班级"), V("语文")}, {V("高一"), V(1), V(5)}} << classes;
    QTest::newRow("no name column") << kRoster << "n.xlsx" << Rows{{V("名字"), V("学科")}, {V("张三"), V("语文")}} << names;
    // 语文 in C1 and again in E1; the message names both cells.
    QTest::newRow("duplicate header") << kTeachers << "d.xlsx"
                                      << Rows{{V("年级"), V("班级"), V("语文"), V("数学"), V("语文")},
                                              {V("高一"), V(1), V("张三"), V("李四"), V("王五")}}
                                      << "操作失败！   Excel文件第 1 行（表头）中“语文”出现了两次（单元格 C1 与 E1）！";
    QTest::newRow("duplicate name column") << kRoster << "d.xlsx"
                                           << Rows{{V("姓名"), V("学科"), V("姓名")}, {V("张三"), V("语文"), V("张三")}}
                                           << "操作失败！   Excel文件第 1 行（表头）中“姓名”出现了两次（单元格 A1 与 C1）！";
    QTest::newRow("blank header") << kQuotas << "b.xlsx"
                                  << Rows{{V("年级"), V("班级"), V(), V("数学")}, {V("高一"), V(1), V(5), V(4)}}
                                  << "操作失败！   Excel文件第 1 行（表头）的单元格 C1 是空的！";
    // ourmerged.xlsx is written with one merged range, which the message gives as C2:C3.
    QTest::newRow("merged cells") << kTeachers << "ourmerged.xlsx" << Rows{}
                                  << "操作失败！   Excel文件中有合并的单元格（C2:C3），导入无法继续！";
    // Both LibreOffice fixtures hold a merge the message gives as A2:A3; their sheets are read by
    // the head-teacher screen.
    for (const char* merged : {"merged.xls", "merged.xlsx"})  // saved by LibreOffice
        QTest::newRow(merged) << kHead << merged << Rows{} << "操作失败！   Excel文件中有合并的单元格（A2:A3），导入无法继续！";
    QTest::newRow("text in the class column")
        << kTeachers << "t.xlsx" << Rows{head, {V("高一"), V("一班"), V("张三"), V()}}
        << "操作失败！   Excel文件第 2 行的【班级】“一班”（单元格 B2）不是有效的班级！";
    // A full-width digit is not a class number.
    QTest::newRow("full-width digits") << kHead << "f.xlsx"
                                       << Rows{{V("年级"), V("班级"), V("班主任")}, {V("高一"), V("２"), V("张三")}}
                                       << "操作失败！   Excel文件第 2 行的【班级】“２”（单元格 B2）不是有效的班级！";
    // Classes start at 1, and must be whole numbers.
    QTest::newRow("class 0") << kQuotas << "z.xlsx" << Rows{head, {V("高一"), V(0), V(5), V(5)}}
                             << "操作失败！   Excel文件第 2 行的【班级】“0”（单元格 B2）不是有效的班级！";
    QTest::newRow("class 1.5") << kQuotas << "z.xlsx" << Rows{head, {V("高一"), V(1.5), V(5), V(5)}}
                               << "操作失败！   Excel文件第 2 行的【班级】“1.5”（单元格 B2）不是有效的班级！";
    QTest::newRow("empty grade") << kTeachers << "e.xlsx"
                                 << Rows{head, {V("高一"), V(1), V("张三"), V()}, {V(), V(2), V("李四"), V()}}
                                 << "操作失败！   Excel文件第 3 行的【年级】是空的（单元格 A3）！";
    // The message shows each invisible character as [U+hex], and names the kind of value: teacher,
    // head teacher, grade or header.
    QTest::newRow("tab inside a teacher's name")
        << kTeachers << "c.xlsx" << Rows{head, {V("高一"), V(1), V("张\t三"), V()}}
        << "操作失败！   Excel文件第 2 行的单元格 C2 “张[U+0009]三”：教师姓名含有看不见的控制字符";
    QTest::newRow("direction override in a roster name")
        << kRoster << "c.xlsx" << Rows{{V("学科"), V("姓名")}, {V("语文"), V("张\u202e三")}}
        << "操作失败！   Excel文件第 2 行的单元格 B2 “张[U+202E]三”：教师姓名含有看不见的控制字符";
    QTest::newRow("line break in a head teacher")
        << kHead << "c.xlsx" << Rows{{V("年级"), V("班级"), V("班主任姓名")}, {V("高一"), V(1), V("张\n三")}}
        << "操作失败！   Excel文件第 2 行的单元格 C2 “张[U+000A]三”：班主任姓名含有看不见的控制字符";
    QTest::newRow("zero-width space in a grade")
        << kQuotas << "c.xlsx" << Rows{head, {V("高\u200b一"), V(1), V(5), V(5)}}
        << "操作失败！   Excel文件第 2 行的单元格 A2 “高[U+200B]一”：年级名称含有看不见的控制字符";
    QTest::newRow("control character in a header")
        << kQuotas << "c.xlsx" << Rows{{V("年级"), V("班级"), V("语\u0007文")}, {V("高一"), V(1), V(5)}}
        << "操作失败！   Excel文件第 1 行（表头）的单元格 C1 “语[U+0007]文”：表头含有看不见的控制字符";
    // The class-teacher screen refuses a class named twice, unlike the head-teacher screen above.
    QTest::newRow("class twice") << kTeachers << "c.xlsx"
                                 << Rows{head, {V("高一"), V(1), V("张三"), V()}, {V("高一"), V(1), V("李四"), V()}}
                                 << "操作失败！   Excel文件中【高一（1）】班出现了两次（第 2 行与第 3 行）！";
    QTest::newRow("error value") << kTeachers << "x.xlsx" << Rows{head, {V("高一"), V(1), V::error("#N/A"), V()}}
                                 << "操作失败！   Excel文件第 2 行的单元格 C2 是错误值“#N/A”！";
    QTest::newRow("roster name missing") << kRoster << "m.xlsx"
                                         << Rows{{V("姓名"), V("学科")}, {V("张三"), V("语文")}, {V(), V("数学")}}
                                         << "操作失败！   Excel文件的名单中存在姓名或学科为空的记录（特别注意不便察觉的尾空行），请先将其删除！";
    // The roster refuses two rows with one name before writing anything.
    QTest::newRow("roster name twice")
        << kRoster << "m.xlsx" << Rows{{V("姓名"), V("学科")}, {V("张三"), V("语文")}, {V("张三"), V("数学")}}
        << "操作失败！   Excel文件的名单中存在重名！\r\n\r\n如确实有教师姓名相同，则请用如“张三大”或“张三小”来区分。"
           "在排课后，导出的名单，再进行更名修正即可。\r\n\r\n重复的姓名如下：\r\n\r\n张三";
    // The unknown subjects are listed once each, in the order they first appear: 体育 twice becomes
    // one entry.
    QTest::newRow("roster unknown subjects")
        << kRoster << "m.xlsx"
        << Rows{{V("姓名"), V("学科")}, {V("张三"), V("体育")}, {V("李四"), V("语文")}, {V("王五"), V("美术")}, {V("赵六"), V("体育")}}
        << "操作失败！   Excel文件的名单中 【学科】 在系统中不存在，请先在系统中添加EXCEL中出现的学科！\r\n\r\n"
           "在系统中不存在的学科如下：\r\n\r\n体育、美术";
    // One small workbook of each kind, imported on each wrong screen; each screen names the kind
    // it was given.
    const Rows rosterBook{{V("姓名"), V("学科")}, {V("张三"), V("语文")}};
    const Rows teachersBook{{V("年级"), V("班级"), V("语文"), V("数学")}, {V("高一"), V(1), V("张三"), V("李四")}};
    const Rows quotasBook{{V("年级"), V("班级"), V("语文"), V("数学")}, {V("高一"), V(1), V(5), V("6")}};
    const Rows headBook{{V("年级"), V("班级"), V("班主任")}, {V("高一"), V(1), V("张三")}};
    const QString failed = QStringLiteral("操作失败！   ");
    // A workbook of another kind is refused by name, before anything in it
    // is looked at; so are headers out of their places.
    QTest::newRow("wrong kind: roster as class teachers") << kTeachers << "w.xlsx" << rosterBook << failed + "这是教师基础名单，不是班级任课教师表！";
    QTest::newRow("wrong kind: roster as head teachers") << kHead << "w.xlsx" << rosterBook << failed + "这是教师基础名单，不是班主任名单表！";
    QTest::newRow("wrong kind: class teachers as roster") << kRoster << "w.xlsx" << teachersBook << failed + "这是班级任课教师表，不是教师基础名单！";
    QTest::newRow("wrong kind: quotas as class teachers") << kTeachers << "w.xlsx" << quotasBook << failed + "这是学科应排课时表，不是班级任课教师表！";
    QTest::newRow("wrong kind: class teachers as quotas") << kQuotas << "w.xlsx" << teachersBook << failed + "这是班级任课教师表，不是学科应排课时表！";
    QTest::newRow("wrong kind: class teachers as head teachers") << kHead << "w.xlsx" << teachersBook << failed + "这是班级任课教师表，不是班主任名单表！";
    QTest::newRow("wrong kind: head teachers as quotas") << kQuotas << "w.xlsx" << headBook << failed + "这是班主任名单表，不是学科应排课时表！";
    // 备注 in the third column is refused; the other head-teacher sheets show 班主任 and 班主任姓名 are both
    // accepted there.
    QTest::newRow("header: another third column") << kHead << "w.xlsx" << Rows{{V("年级"), V("班级"), V("备注")}, {V("高一"), V(1), V("张三")}}
        << failed + "Excel文件第 1 行（表头）第 3 列是“备注”，应为“班主任姓名”！";
    // Swapped headers fall under kInvalid, and the reason names both cells.
    QTest::newRow("header: grade not first") << kTeachers << "w.xlsx" << Rows{{V("班级"), V("年级"), V("语文")}, {V(1), V("高一"), V("张三")}}
        << kInvalid + "\r\n\r\nEXCEL中必须包含“Sheet1”表，且第一列必须为【年级】，第二列必须为【班级】，第三开始为【学科】"
                      "\r\n\r\n（原因：单元格 A1 是“班级”，应为“年级”；单元格 B1 是“年级”，应为“班级”）";
    // Classes 1 to 100000 in 高一, which has 3 classes, so the large sheet ends in the largest-class
    // refusal.
    QTest::newRow("100,000 rows") << kHead << "big.xlsx" << Rows{} << "操作失败！   导入年级的最大班级不得大于系统中存在的年级的最大班级！";
}

void ImportScreens::badInputChangesNothing() {
    QFETCH(QString, screen);
    QFETCH(QString, file);
    QFETCH(Rows, sheet);
    QFETCH(QString, message);
    TempSchool school;
    fillSchool(school);
    // 高一 class 1 has a teacher and a quota, and two Yes answers are queued; a single shown message
    // still proves each bad file is refused before any replacement question.
    school.assign(1, 1, "语文", "老李");
    school.quota(1, 1, "语文", 5);
    QTemporaryDir dir;
    QString path;
    // roster.xls is read once; the password and nosheet cases alter copies of its bytes.
    const QByteArray xls = readAll(kFixtures + "/roster.xls");
    if (!sheet.isEmpty()) path = writeBook(dir.path(), file, sheet);
    else if (file.startsWith("merged.xls")) path = kFixtures + u'/' + file;
    else if (file == "text.xlsx") path = writeBytes(dir.path(), file, "年级,班级\n高一,1\n");
    else if (file == "cut.xlsx") path = writeBytes(dir.path(), file, readAll(kFixtures + "/classteachers.xlsx").left(2000));
    else if (file == "cut.xls") path = writeBytes(dir.path(), file, readAll(kFixtures + "/quotas.xls").left(3000));
    else if (file == "password.xls") path = writeBytes(dir.path(), file, withFilePass(xls));
    else if (file == "password.xlsx") path = writeBytes(dir.path(), file, asEncryptedPackage(xls));
    else if (file == "nosheet.xlsx") path = writeBook(dir.path(), file, {{V("年级")}}, "数据");
    else if (file == "nosheet.xls") {
        QByteArray renamed = xls;  // the sheet's name in its BOUNDSHEET record
        // Both names are six characters, so the replacement keeps the stream's length and every
        // offset after it.
        renamed.replace(QByteArray("\x06\x00Sheet1", 8), QByteArray("\x06\x00Sheet9", 8));
        path = writeBytes(dir.path(), file, renamed);
    } else if (file == "ourmerged.xlsx")
        path = writeBook(dir.path(), file, {{V("年级"), V("班级"), V("语文")}, {V("高一"), V(1), V("张三")}, {V("高一"), V(2)}},
                         "Sheet1", {xlsx::Range{2, 3, 3, 3}});
    else if (file == "big.xlsx") {
        Rows big{{V("年级"), V("班级"), V("班主任")}};
        // 100001 rows: the header, then class i taught by 教师i.
        for (int i = 1; i <= 100000; ++i) big << QList<V>{V("高一"), V(i), V(QStringLiteral("教师%1").arg(i))};
        path = writeBook(dir.path(), file, big);
    }
    QVERIFY(!path.isEmpty());
    FakeUi fake;
    fake.answer({Answer::Yes, Answer::Yes});
    const QStringList before = snapshot();
    // The snapshot is taken before the screen is made, so any write the screen makes while opening
    // would also show.
    Screen s(screen, fake);
    QElapsedTimer clock;
    clock.start();
    s.import(path);
    QVERIFY(!fake.shown.isEmpty());
    // Only the start is compared because several messages end with a reason or detail that varies
    // by file.
    QVERIFY2(fake.shown[0].text.startsWith(message), qPrintable(fake.shown[0].text));
    QCOMPARE(fake.shown[0].icon, ui::Icon::Warning);
    QCOMPARE(snapshot(), before);
    // Exactly one box: neither a question nor a second message follows the refusal.
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(s.remark().startsWith(kRefused), qPrintable(s.remark()));
}

// Blanks around names, as people type them (space, tab, full-width and
// no-break spaces), are dropped from every name an import reads, headers
// included; blanks inside a name stay.
void ImportScreens::blanksAroundNamesAreDropped() {
    TempSchool school;
    fillSchool(school);
    // 张琪 is on the roster, so the padded "张琪 " in the sheets must match it instead of adding a
    // second teacher.
    school.teacher("张琪", "语文");
    FakeUi fake;
    QTemporaryDir dir;
    const QString ideo = QStringLiteral("\u3000"), nbsp = QStringLiteral("\u00a0");
    {
        Screen s(kTeachers, fake);
        // Headers and values are padded with a space, a tab, U+3000 and a no-break space on either
        // side; " 1 " still reads as class 1 and the space inside 欧阳 明 stays.
        s.import(writeBook(dir.path(), "t.xlsx",
                           {{V(" 年级"), V("班级\t"), V(ideo + "语文"), V("数学" + nbsp)},
                            {V("高一 "), V(" 1 "), V("张琪 "), V(ideo + "欧阳 明" + nbsp)}}));
        QCOMPARE(fake.texts().value(0), QStringLiteral("成功导入 1 个班级的任课教师"));
        QCOMPARE(query("select nj, njmc, bj, xk, xkpx, xm, py from tbbjjs order by ID"),
                 (QStringList{"1|高一|1|语文|1|张琪|ZQ",
                              QStringLiteral("1|高一|1|数学|2|欧阳 明|%1").arg(get_pinyin_initials("欧阳 明"))}));
        // 欧阳 明 is added to the roster with its inner space.
        QCOMPARE(countRows("select count(*) from tbjsmd where xm='欧阳 明'"), 1);
    }
    {
        fake.clear();
        Screen s(kQuotas, fake);
        // "4 " with a trailing blank is a valid quota, and the padded 英语 header gets order 3.
        s.import(writeBook(dir.path(), "q.xlsx", {{V("年级"), V("班级"), V(" 英语 ")}, {V(ideo + "高二"), V(2), V("4 ")}}));
        QCOMPARE(fake.texts().value(0), QStringLiteral("成功导入 1 个班级的学科课时设置"));
        QCOMPARE(query("select nj, njmc, bj, xk, ks, xkpx from tbbjxkkeshi"), QStringList{"2|高二|2|英语|4|3"});
    }
    {
        fake.clear();
        Screen s(kHead, fake);
        // The head teacher's name loses the no-break space and tab but keeps its inner space.
        s.import(writeBook(dir.path(), "h.xlsx", {{V("年级"), V("班级"), V("班主任姓名 ")}, {V("高二"), V(1), V(nbsp + "李 老师\t")}}));
        QCOMPARE(fake.texts().value(0), QStringLiteral("成功导入 1 个班级的班主任"));
        QCOMPARE(query("select njmc, bj, xm from tb_banzhuren"), QStringList{"高二|1|李 老师"});
    }
    {
        // 张琪 with a blank is the 张琪 of the roster, not a second teacher.
        fake.clear();
        Screen s(kRoster, fake);
        // The roster's own headers are padded too; 王芳 is new, 张琪 is reported as a duplicate.
        s.import(writeBook(dir.path(), "r.xlsx",
                           {{V("学科 "), V(ideo + "姓名")}, {V("语文"), V("张琪 ")}, {V(" 英语"), V(ideo + "王芳")}}));
        QCOMPARE(s.remark(), QStringLiteral("成功导入  1 位教师\n但还有1教师因姓名重复未被导入，具体名单如下：\n张琪"));
        QCOMPARE(query("select xm, xk, py from tbjsmd where xm like '%琪%' or xm like '%芳%' order by ID"),
                 (QStringList{"张琪|语文|ZQ", "王芳|英语|WF"}));
    }
}

// Empty rows between the data (separators people leave) and rows that only
// number a line nobody filled in are skipped; the rows keep their sheet row
// numbers in messages, and only the imported rows are counted.
void ImportScreens::emptyRowsAreSkipped() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    const QList<V> head{V("年级"), V("班级"), V("语文"), V("数学")};
    // Each case gives a screen, a sheet with empty or number-only rows, the expected first
    // message, and the query whose rows are matched with expected at the same index.
    const struct {
        QString menu;
        Rows sheet;
        QString message;
        QString rows;
    } cases[] = {
        {kTeachers, Rows{head, {V("高一"), V(1), V("张三"), V()}, {}, {}, {V("高一"), V(2), V(), V("李四")}, {}},
         "成功导入 2 个班级的任课教师", "select bj, xk, xm from tbbjjs order by ID"},
        {kQuotas, Rows{head, {}, {V("高一"), V(1), V(5), V(6)}, {V(" "), V(), V(QStringLiteral("\u3000")), V()}, {V("高一"), V(3), V(), V(2)}},
         "成功导入 2 个班级的学科课时设置", "select bj, xk, ks from tbbjxkkeshi order by ID"},
        {kHead, Rows{{V("年级"), V("班级"), V("班主任姓名"), V("备注")}, {V("高二"), V(1), V("王老师")}, {V(), V(), V(), V("空行")},
                     {V("高二"), V(2), V("赵老师")}},
         "成功导入 2 个班级的班主任", "select bj, xm from tb_banzhuren order by ID"},
        {kRoster, Rows{{V("序号"), V("姓名"), V("学科")}, {V(1), V("新甲"), V("语文")}, {V(2)}, {V(3), V("新乙"), V("英语")}, {V(4)}, {V(5)}},
         "操作成功！  成功导入  2 位教师", "select xm, xk from tbjsmd where xm like '新%' order by ID"},
    };
    // Quotas: the row of a space, nothing and U+3000 is skipped, and 高一 class 3's empty 语文 is
    // written as 0.
    const QStringList expected[] = {{"1|语文|张三", "2|数学|李四"},
                                    {"1|语文|5", "1|数学|6", "3|语文|0", "3|数学|2"},
                                    {"1|王老师", "2|赵老师"},
                                    {"新甲|语文", "新乙|英语"}};
    // A fresh Screen each time; all four imports go into the same school.
    for (int k = 0; k < 4; ++k) {
        fake.clear();
        Screen s(cases[k].menu, fake);
        s.import(writeBook(dir.path(), QStringLiteral("e%1.xlsx").arg(k), cases[k].sheet));
        QCOMPARE(fake.texts().value(0), cases[k].message);
        QCOMPARE(query(cases[k].rows), expected[k]);
    }

    // A problem below an empty row names the sheet's own row.
    fake.clear();
    Screen s(kTeachers, fake);
    // Row 2 is valid (高一 has 3 classes), row 3 is empty, row 4 is wrong; the message says row 4
    // and B4, the sheet's own numbering.
    s.import(writeBook(dir.path(), "bad.xlsx", {head, {V("高一"), V(3), V("张三")}, {}, {V("高一"), V("一班"), V("张三")}}));
    // Only the first line is compared; more may follow after \r\n.
    QCOMPARE(fake.texts().value(0).section(QStringLiteral("\r\n"), 0, 0),
             QStringLiteral("操作失败！   Excel文件第 4 行的【班级】“一班”（单元格 B4）不是有效的班级！"));

    // Saved by LibreOffice, as people leave their workbooks: blanks around
    // names, an empty row, and borders drawn over empty rows and columns
    // below and beside the data.
    for (const char* file : {"typed.xls", "typed.xlsx"}) {
        // A fresh school for each file, so the second import meets no existing class teachers and
        // no question.
        TempSchool again;
        fillSchool(again);
        fake.clear();
        Screen t(kTeachers, fake);
        t.import(kFixtures + u'/' + QString::fromLatin1(file));
        QCOMPARE(fake.texts().value(0), QStringLiteral("成功导入 3 个班级的任课教师"));
        QCOMPARE(query("select njmc, bj, xk, xm from tbbjjs order by ID"),
                 (QStringList{"高一|1|语文|张琪", "高一|1|数学|李四", "高一|2|语文|张琪", "高一|2|英语|欧阳 明", "高二|1|数学|王五"}));
    }
}

// A refused workbook lists every problem it has in one message: where, what
// the cell holds, why; at most 200 lines, the rest counted.
void ImportScreens::everyProblemIsListedAtOnce() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    const QStringList before = snapshot();
    Screen s(kTeachers, fake);
    // Seven problems: a tab in C2, an empty grade in A4, text class in B5, unknown grade 初一 in row
    // 6, class 5 of 高二, and in row 8 a repeat of 高一 class 1 plus an error value. Row 3 is empty
    // and skipped.
    s.import(writeBook(dir.path(), "p.xlsx",
                       {{V("年级"), V("班级"), V("语文"), V("数学")},
                        {V("高一"), V(1), V("张\t三"), V("李四")},
                        {},
                        {V(), V(2), V("王五")},
                        {V("高一"), V("一班"), V("王五")},
                        {V("初一"), V(1), V("赵六")},
                        {V("高二"), V(5), V("赵六")},
                        {V("高一"), V(1), V(), V::error("#N/A")}}));
    // One box only, with the problems in its details.
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(fake.shown[0].text, QStringLiteral("操作失败！   Excel文件中共有 7 处问题，导入无法继续！\r\n\r\n"
                                                "请按下面的清单逐一修改后再执行导入（清单可以复制）。"));
    // The list follows this order of kinds, not the row numbers: grades, classes and repeats
    // first, names and error values next, then the checks against the school.
    const QStringList lines{"第 4 行 A4：年级是空的",
                            "第 5 行 B5 “一班”：不是有效的班级（须为从 1 起的整数，用半角数字填写）",
                            "第 8 行 “高一（1）”：与第 2 行是同一个班级",
                            "第 2 行 C2 “张[U+0009]三”：教师姓名含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！",
                            "第 8 行 D8 “#N/A”：错误值",
                            "第 6 行（A 列） “初一”：年级在系统中不存在，请先新增该年级",
                            "第 7 行 B7 “5”：超出【高二】年级的班级数 2"};
    QCOMPARE(fake.shown[0].details, lines);
    // The description box holds the same list, one problem per line.
    QCOMPARE(s.remark(), kRefused + "\n\n" + lines.join(u'\n'));
    QCOMPARE(snapshot(), before);

    // 250 wrong quotas: the first 200 listed, all counted.
    fake.clear();
    Rows many{{V("年级"), V("班级"), V("语文"), V("数学")}};
    // 250 data rows each with "x" in 数学; the loop below numbers their classes 1 to 250.
    for (int bj = 1; bj <= 250; ++bj) many << QList<V>{V("高一"), V(1), V(5), V("x")};
    // Gives 高一 300 classes so class numbers up to 250 are valid and each row has exactly one
    // problem.
    db::exec("update tbnianji set bjn=300 where njmc='高一'");
    for (int i = 1; i < many.size(); ++i) many[i][1] = V(i);
    Screen q(kQuotas, fake);
    q.import(writeBook(dir.path(), "many.xlsx", many));
    QVERIFY(fake.shown[0].text.contains(QStringLiteral("共有 250 处问题")));
    // 200 problem lines plus the closing count line.
    QCOMPARE(fake.shown[0].details.size(), 201);
    // Data starts on row 2, so the 200th problem is on row 201.
    QCOMPARE(fake.shown[0].details[199], QStringLiteral("第 201 行 D201 “x”：【数学】的课时须为 0 到 45 之间的整数"));
    QCOMPARE(fake.shown[0].details.last(), QStringLiteral("……共 250 处问题，以上列出了前 200 处。"));
    QCOMPARE(snapshot(), before);
}

// A workbook that is gone (or is a folder) gets one message naming it, in
// Chinese only.
void ImportScreens::missingFileIsNamed() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    const QString gone = writeBook(dir.path(), "gone.xlsx", teachersSheet());
    // A folder with a workbook's name; choosing it must give the same message as a missing file.
    QDir().mkpath(dir.filePath("folder.xlsx"));
    for (const QString& path : {gone, dir.filePath("folder.xlsx")}) {
        for (const QString& menu : {kTeachers, kRoster}) {
            fake.clear();
            Screen s(menu, fake);
            s.choose(path);
            // Removes the workbook after it is chosen; later passes find it already gone, and for
            // the folder the removal does nothing.
            QFile::remove(gone);  // moved away after it was chosen
            s.run();
            QCOMPARE(fake.shown.size(), 1);
            // The path is shown with native separators.
            QCOMPARE(fake.shown[0].text, QStringLiteral("文件不存在或无法读取：%1\r\n\r\n请确认文件仍在原处、没有被其他程序独占，然后重新选择文件。")
                                             .arg(QDir::toNativeSeparators(path)));
            QCOMPARE(fake.shown[0].icon, ui::Icon::Warning);
            QVERIFY(s.remark().startsWith(kRefused));
            // The path stays chosen after this refusal.
            QCOMPARE(s.path(), path);  // still chosen, to try again
        }
    }
}

void ImportScreens::libreOfficeFilesImport_data() {
    QTest::addColumn<QString>("file");
    for (const char* ext : {"xls", "xlsx"}) {
        QTest::newRow(qPrintable(QStringLiteral("class teachers .%1").arg(ext))) << QStringLiteral("classteachers.%1").arg(ext);
        QTest::newRow(qPrintable(QStringLiteral("quotas .%1").arg(ext))) << QStringLiteral("quotas.%1").arg(ext);
        QTest::newRow(qPrintable(QStringLiteral("head teachers .%1").arg(ext))) << QStringLiteral("headteachers.%1").arg(ext);
        QTest::newRow(qPrintable(QStringLiteral("roster .%1").arg(ext))) << QStringLiteral("roster.%1").arg(ext);
    }
}

void ImportScreens::libreOfficeFilesImport() {
    QFETCH(QString, file);
    TempSchool school;
    fillSchool(school);
    // Gives 高二 three classes, one more than fillSchool.
    db::exec("update tbnianji set bjn=3 where njmc='高二'");
    FakeUi fake;
    const QString base = file.section(u'.', 0, 0);
    // The screen is picked from the fixture's base name; anything else goes to the roster.
    const QString menu = base == "classteachers" ? kTeachers : base == "quotas" ? kQuotas : base == "headteachers" ? kHead : kRoster;
    Screen s(menu, fake);
    s.import(kFixtures + u'/' + file);
    QVERIFY2(fake.texts().value(0).contains(QStringLiteral("成功导入")), qPrintable(fake.texts().join(u'\n')));
    // Only 高一's rows are checked for class teachers.
    if (base == "classteachers")
        QCOMPARE(query("select bj, xk, xm from tbbjjs where njmc='高一' order by ID"),
                 (QStringList{"1|语文|张三", "1|数学|李四", "1|英语|王'五", "2|语文|张三", "2|数学|赵六"}));
    else if (base == "quotas")
        QCOMPARE(query("select bj, xk, ks from tbbjxkkeshi order by ID"),
                 (QStringList{"1|语文|5", "1|数学|6", "1|英语|0", "2|语文|5", "2|数学|6", "2|英语|4"}));
    else if (base == "headteachers")
        QCOMPARE(query("select bj, xm from tb_banzhuren order by ID"), (QStringList{"1|张三", "2|"}));
    else
        QCOMPARE(query("select xm, xk from tbjsmd where ID>1 order by ID"),
                 (QStringList{"张三|语文", "王'五|数学", "钱\"七|英语"}));
}

void ImportScreens::screenControls() {
    TempSchool school;
    // Puts the template files in place before the school is filled; the link test below compares
    // the copy with them.
    school.shipTemplates();
    fillSchool(school);
    FakeUi fake;
    const struct {
        QString menu, form, caption, templ;
    } screensOf[] = {
        {kTeachers, "frmPkSetbjjslist_xls_in", "Excel班级任课教师导入", imports::kClassTeachersTemplate},
        {kQuotas, "frmPkSetbjxkkeshilist_xls_in", "Excel各班各学科应排课时导入", imports::kQuotasTemplate},
        {kHead, "frmPkSetbjjs_banzhuren_xls_in", "Excel各班班主任名单导入", imports::kHeadTeachersTemplate},
        {kRoster, "frmPkSet_jsmd_xls_in", "Excel基础教师名单导入", imports::kRosterTemplate},
    };
    for (const auto& x : screensOf) {
        fake.clear();
        Screen s(x.menu, fake);
        QCOMPARE(s.w->objectName(), x.form);
        QCOMPARE(s.w->windowTitle(), x.caption);
        QCOMPARE(s.button("cmd_sel_xls")->text(), QStringLiteral("选择Excel文件"));
        QCOMPARE(s.button("cmd_daoru")->text(), QStringLiteral("执行导入"));
        QCOMPARE(s.button("cmd_Unload")->text(), QStringLiteral("关闭窗口"));
        QVERIFY(child<QLineEdit>(s.w.get(), "txt_xls")->isReadOnly());
        auto* link = child<QLabel>(s.w.get(), "lbl_downxls");
        QCOMPARE(link->text(), QStringLiteral("【点击此处下载模板文件\"%1\"】").arg(x.templ));
        QCOMPARE(link->toolTip(), QStringLiteral("点击此处下载录入模板文件"));
        QCOMPARE(child<QLabel>(s.w.get(), "Image1")->toolTip(), QStringLiteral("点击此处下载录入模板文件"));
        QCOMPARE(child<QLabel>(s.w.get(), "Label_head")->text(),
                 QStringLiteral("注意，导入前请仔细阅读如下规则【导入过程中也有合法性检测提示】："));
        // Without a workbook: told so.
        s.run();
        // No workbook chosen, so run only shows this message, with an information icon.
        QCOMPARE(fake.texts(), QStringList{"操作失败,请先选择要导入的文件！"});
        QCOMPARE(fake.shown[0].icon, ui::Icon::Information);
        // Cancelling the dialog leaves both boxes empty.
        child<QPlainTextEdit>(s.w.get(), "txt_remark")->setPlainText("x");
        // No file is queued, so the dialog is answered as a cancel; both boxes are emptied,
        // including the x just written.
        QTest::mouseClick(s.button("cmd_sel_xls"), Qt::LeftButton);
        QCOMPARE(s.path(), QString());
        QCOMPARE(s.remark(), QString());
        QCOMPARE(fake.dialogCaptions.size(), 1);
        // The link and the picture open a copy of the template in the output
        // folder, never the shipped file; each click makes a new copy.
        fake.clear();
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(s.w.get(), "Image1"), Qt::LeftButton);
        const QString templ = QDir(app::programDir()).filePath(QStringLiteral("录入模板/") + x.templ);
        // Each copy is named after the template with an underscore and today's date, in the
        // school's output folder; the second click adds (2) before the extension.
        const QString base = QDir(school.outputDir()).filePath(QFileInfo(templ).completeBaseName() + u'_' +
                                                               QDate::currentDate().toString("yyyy-MM-dd"));
        const QString ext = u'.' + QFileInfo(templ).suffix();
        QCOMPARE(fake.opened, (QStringList{base + ext, base + "(2)" + ext}));
        QCOMPARE(fileBytes(fake.opened[1]), fileBytes(templ));
        // One message per click, the last naming the second copy's path.
        QCOMPARE(fake.texts().size(), 2);
        QVERIFY2(fake.last().text.contains(QDir::toNativeSeparators(base + "(2)" + ext)), qPrintable(fake.last().text));
        // Every screen must fit a 1366 by 768 display.
        QVERIFY(s.w->width() <= 1366 && s.w->height() <= 768);
    }
    // The menu items are enabled.
    MDIfrm main;
    // The main window's import actions are found by their munxlsin_ prefix.
    for (QAction* a : main.findChildren<QAction*>())
        if (a->objectName().startsWith("munxlsin_")) QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
}

void ImportScreens::closingShowsTheList_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("class teachers") << kTeachers << "munSetbjjslist" << false;
    QTest::newRow("quotas") << kQuotas << "munSetbjxkkeshilist" << false;
    // Closing the head-teacher screen with the close box also opens the class-teacher list; the
    // roster screen opens no list.
    QTest::newRow("head teachers, close box") << kHead << "munSetbjjslist" << true;
    QTest::newRow("roster") << kRoster << "" << false;
}

void ImportScreens::closingShowsTheList() {
    QFETCH(QString, menu);
    QFETCH(QString, list);
    QFETCH(bool, closeBox);
    TempSchool school;
    FakeUi fake;
    // Static, so the registered functions can add to it without capturing it; it outlives each
    // data row and is cleared at the start of each.
    static QStringList opened;
    opened.clear();
    // Only the first row finds the names unregistered; the registrations stay for the later rows.
    if (!screens::has("munSetbjjslist")) {
        // While the list screens are not registered, closing simply returns.
        {
            Screen s(menu, fake);
            QTest::mouseClick(s.button("cmd_Unload"), Qt::LeftButton);
            QVERIFY(!s.w->isVisible());
        }
        // Lets anything the close queued run before the next step.
        QCoreApplication::processEvents();
        // Stand-ins for the list screens, which note that they were opened.
        for (const char* l : {"munSetbjjslist", "munSetbjxkkeshilist"}) {
            const QString name = QString::fromLatin1(l);
            // Each registered function records its name and makes no widget.
            screens::add(name, screens::Mode::Command, [name](QWidget*) {
                opened << name;
                return nullptr;
            });
        }
    }
    {
        Screen s(menu, fake);
        // Either the close box or the close button; both must hide the dialog and open the same
        // list.
        if (closeBox) s.w->close();
        else QTest::mouseClick(s.button("cmd_Unload"), Qt::LeftButton);
        QVERIFY(!s.w->isVisible());
    }
    // Lets anything the close queued run before opened is compared.
    QCoreApplication::processEvents();
    QCOMPARE(opened, list.isEmpty() ? QStringList{} : QStringList{list});
}

void ImportScreens::rosterScreenOpensTheImport() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    const QString book = writeBook(dir.path(), "r.xlsx", {{V("姓名"), V("学科")}, {V("新来"), V("英语")}});
    FrmPkSet_jsmd roster;
    roster.show();
    auto* button = child<QToolButton>(&roster, "Toolbar1_3");
    QVERIFY(button->isEnabled());
    bool drove = false;
    // The import opens modally; the clerk picks the workbook, imports, closes.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frmPkSet_jsmd_xls_in"));
        fake.answerFiles({book});
        QTest::mouseClick(child<QPushButton>(w, "cmd_sel_xls"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmd_daoru"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmd_Unload"), Qt::LeftButton);
        drove = true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // drove is set only at the end of the timer's function, so the modal dialog was really found
    // and driven.
    QVERIFY(drove);
    QCOMPARE(fake.texts(), QStringList{"操作成功！  成功导入  1 位教师"});
    // The roster's list shows the new teacher once the import closes.
    QVERIFY(rowOf(child<QTreeWidget>(&roster, "lvw_alljs"), "新来", 2) >= 0);
}

// The shipped templates are this code's, and each imports on the sample
// school once filled in (and, where LibreOffice is installed, saved by it).
void ImportScreens::templatesMatchTheirGeneratorAndImport() {
    // Each shipped template must match, part by part and byte by byte, what xlsx::build makes from
    // its design; the message names the command to regenerate it.
    for (const auto& [name, design] : importtemplates::all()) {
        QString why;
        const auto shipped = opc::Package::read(QStringLiteral(PAIKE_SOURCE_DIR "/录入模板/") + name, &why);
        QVERIFY2(shipped, qPrintable(name + why));
        const opc::Package made = xlsx::build(design);
        QCOMPARE(shipped->names(), made.names());
        for (const QString& part : made.names())
            QVERIFY2(shipped->part(part) == made.part(part), qPrintable(name + u' ' + part + ": rerun paike-importtemplates 录入模板"));
    }

    QTemporaryDir dir;
    sample::Size size = sample::small();
    size.timetableFill = 0;  // class teachers are imported before scheduling
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    for (const auto& [name, design] : importtemplates::all()) {
        // The students' choices are imported per grade on their own screen (its tests fill that template).
        if (name == zouban::kChoicesTemplate) continue;
        TempSchool school;
        sample::build(size);
        // 高一 loses its class teachers, quotas and head teachers, so the filled classes start
        // empty; a Yes is still queued for each import.
        db::exec("delete from tbbjjs where njmc='高一'");
        db::exec("delete from tbbjxkkeshi where njmc='高一'");
        db::exec("delete from tb_banzhuren where njmc='高一'");
        // The clerk fills in the template below its example row.
        auto book = xlsx::Workbook::open(QStringLiteral(PAIKE_SOURCE_DIR "/录入模板/") + name);
        QVERIFY(book);
        const QStringList subjects = query("select xk from tbxueke order by px");
        const QStringList teachers = query("select xm from tbjsmd order by ID");
        const bool byClass = name != imports::kRosterTemplate;
        if (byClass) {
            if (name != imports::kHeadTeachersTemplate) {
                // Clears the header and example row from column 3 to 20, then writes the school's
                // subjects as headers; the head-teacher template keeps its own header.
                for (int c = 3; c <= 20; ++c) {
                    book->set(1, c, V());
                    book->set(2, c, V());
                }
                for (int i = 0; i < subjects.size(); ++i) book->set(1, 3 + i, V(subjects[i]));
            }
            for (int bj = 1; bj <= 3; ++bj) {
                book->set(bj + 1, 1, V("高一"));
                book->set(bj + 1, 2, V(bj));
                const int cols = name == imports::kHeadTeachersTemplate ? 1 : int(subjects.size());
                for (int c = 0; c < cols; ++c)
                    book->set(bj + 1, 3 + c, name == imports::kQuotasTemplate ? V(4) : V(QStringLiteral("%1%2").arg(subjects[c % subjects.size()]).arg(bj)));
            }
        } else {
            // The roster template gets one new teacher on row 2, over the example row.
            book->set(2, 1, V("新老师"));
            book->set(2, 2, V(subjects[0]));
        }
        const QString filled = dir.filePath(QStringLiteral("filled-") + name);
        QFile::remove(filled);
        QVERIFY(book->save(filled));
        QStringList files{filled};
        if (!soffice.isEmpty()) {
            QProcess p;
            // A separate user profile inside the temporary folder, no window and no restore; the
            // converted .xls goes into lo.
            p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--norestore",
                              "--convert-to", "xls:MS Excel 97", "--outdir", dir.filePath("lo"), filled});
            QVERIFY(p.waitForFinished(120000));
            files << dir.filePath("lo/" + QFileInfo(filled).completeBaseName() + ".xls");
            QVERIFY2(QFileInfo::exists(files.last()), qPrintable(files.last()));
        }
        for (const QString& f : files) {
            // The roster import of the .xlsx added 新老师, so it is removed before the .xls import,
            // which would otherwise skip the name.
            db::exec("delete from tbjsmd where xm='新老师'");
            FakeUi fake;
            fake.answer({Answer::Yes});
            const QString menu = name == imports::kClassTeachersTemplate ? kTeachers
                                 : name == imports::kQuotasTemplate      ? kQuotas
                                 : name == imports::kHeadTeachersTemplate ? kHead
                                                                          : kRoster;
            Screen s(menu, fake);
            s.import(f);
            // Class-based templates must import three classes; the roster one teacher.
            QVERIFY2(fake.texts().join(u'\n').contains(byClass ? QStringLiteral("成功导入 3 个班级") : QStringLiteral("成功导入  1 位教师")),
                     qPrintable(f + u'\n' + fake.texts().join(u'\n')));
        }
    }
}

void ImportScreens::pictures() {
    // Without PAIKE_SHOTS the test is skipped, not failed.
    if (!qEnvironmentVariableIsSet("PAIKE_SHOTS")) QSKIP("set PAIKE_SHOTS to a folder to picture the screens");
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    QTemporaryDir dir;
    for (const QString& menu : {kTeachers, kQuotas, kHead, kRoster}) {
        Screen s(menu, fake);
        // Grows the dialog to at least its size hint before the picture.
        s.w->resize(s.w->size().expandedTo(s.w->sizeHint()));
        if (menu == kTeachers) {  // with the teachers of two subjects listed
            Rows sheet = teachersSheet();
            // 张三 also teaches 英语, so the teacher picture shows the two-subject list.
            sheet[3][4] = V("张三");
            s.import(writeBook(dir.path(), "t.xlsx", sheet));
        } else if (menu == kQuotas) {  // refused, with every problem listed
            // Non-digit quota, unknown grade, quota 50, and class 7 of 高二: several problems for
            // one list.
            s.import(writeBook(dir.path(), "q.xlsx",
                               {{V("年级"), V("班级"), V("语文"), V("数学")},
                                {V("高一"), V(1), V(5), V("五")},
                                {V("初三"), V(2), V(50), V(4)},
                                {V("高二"), V(7), V(5), V(4)}}));
        }
        // Each picture is saved under the dialog's object name in the PAIKE_SHOTS folder.
        s.w->grab().save(qEnvironmentVariable("PAIKE_SHOTS") + u'/' + s.w->objectName() + ".png");
    }
}

QTEST_MAIN(ImportScreens)
#include "tst_import_screens.moc"
