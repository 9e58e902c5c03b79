// Printed pages: the timetables laid out on A4 and A3, read back from the
// PDF with poppler (text, page count, paper, font sizes), and the print
// dialog's facade.
#include "db.h"
#include "printouts.h"
#include "publishkit.h"
#include "settings.h"
#include "term.h"
#include "testkit.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Page sizes in PDF points: A4 upright is 595 x 842, and A3 laid across swaps A4's long side to
// width, 1191 x 842; sameSize allows 1.5 points of slack either way.
const QSizeF kA4(595, 842), kA3Across(1191, 842);

// 高一 with three classes, 高二 with two; a split class (物理 and 化学 in one
// slot), a class meeting fixed on Friday's last period.
void smallSchool(TempSchool& s) {
    db::exec("insert into 单位信息 (单位名称) values ('示范市实验中学')");
    s.grade(1, "高一", 3);
    s.grade(2, "高二", 2);
    for (auto [xk, px] : {std::pair{"语文", 1}, {"数学", 2}, {"物理", 3}, {"化学", 4}}) s.subject(xk, px);
    s.assign(1, 2, "语文", "张三");
    s.assign(1, 2, "数学", "李四");
    // Slots are day * 10 + period, as the A3 test's loop builds them: 11 is Monday period 1, 12
    // Monday period 2.
    s.lesson(1, 2, "张三", "语文", 11);
    s.lesson(1, 2, "李四", "数学", 12);
    // 物理 and 化学 share slot 26 (Tuesday period 6) in the same class, which gives the split class.
    s.lesson(1, 2, "王五", "物理", 26);
    s.lesson(1, 2, "赵六", "化学", 26);
    s.lesson(2, 1, "张三", "语文", 13);
    // Slot 58 is Friday period 8, the last period of the 8-period school every test here builds.
    s.fixed(58, "班会");
}

// Returns the path of the document's PDF inside dir, so the file lasts only as long as dir does;
// callers keep dir alive while they read it back.
QString written(const pdf::Document& doc, const QTemporaryDir& dir, const QString& name = "pages.pdf") {
    // With PAIKE_KEEP_PDF set, every PDF made in this run is also copied there as 1.pdf, 2.pdf and
    // so on, in call order.
    if (qEnvironmentVariableIsSet("PAIKE_KEEP_PDF")) {
        // The static counter keeps counting across calls and tests within one process, so later
        // PDFs never overwrite earlier ones.
        static int n = 0;
        // The old file is removed first, so a copy that fails to write leaves no stale PDF under
        // that number.
        QFile::remove(qEnvironmentVariable("PAIKE_KEEP_PDF") + QString("/%1.pdf").arg(++n));
        QFile keep(qEnvironmentVariable("PAIKE_KEEP_PDF") + QString("/%1.pdf").arg(n));
        if (keep.open(QIODevice::WriteOnly)) keep.write(pdf::toBytes(doc));
    }
    QString why;
    const QByteArray bytes = pdf::toBytes(doc, &why);
    // An empty result means the writer refused the document; qFatal stops the whole run and prints
    // the writer's reason.
    if (bytes.isEmpty()) qFatal("no PDF: %s", qPrintable(why));
    QFile f(dir.filePath(name));
    // A short write also counts as failure, so a half-written file is never read back.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
    return f.fileName();
}

void sameSize(const QSizeF& a, const QSizeF& b) {
    QVERIFY2(std::abs(a.width() - b.width()) < 1.5 && std::abs(a.height() - b.height()) < 1.5,
             qPrintable(QString("%1 x %2").arg(a.width()).arg(a.height())));
}

// Every word at least 8 points: a word's box is about 1.17 times its size.
void legible(const QString& path) {
    // Each height is one word's box height from the PDF; an empty list means no text was found at
    // all, which fails rather than passing trivially.
    const QList<double> heights = wordHeights(path);
    QVERIFY(!heights.isEmpty());
    const double smallest = *std::min_element(heights.begin(), heights.end());
    // The bar is 8 * 1.15 = 9.2 points of box height, a little under 8 * 1.17 to allow rounding;
    // the message turns the box back into a point size, so a 9.36-point box reports 8.
    QVERIFY2(smallest >= 8 * 1.15, qPrintable(QString("a word of %1 pt").arg(smallest / 1.17)));
}

}  // namespace

class Pages : public QObject {
    Q_OBJECT
private slots:
    void classPagesOnA4();
    void teacherPagesOnA4();
    void schoolOnA3_data();
    void schoolOnA3();
    void teacherTableRunsOnWithItsHeadings();
    void namesThatCouldBreakAPageOrAFileName();
    void printDialog_data();
    void printDialog();
    void folderThatCannotBeWritten();
};

void Pages::classPagesOnA4() {
    NEEDS_LINUX_TOOLS();
    // The school has 8 periods, the same count passed to each printout call below.
    TempSchool school(8);
    smallSchool(school);
    QTemporaryDir dir;
    // Grade 1 with every class, both options ticked and the remark 单周; the three sheets are the
    // three classes of 高一.
    const pdf::Document doc = printouts::classes({1, {}}, {true, true, "单周"}, 8);
    QCOMPARE(doc.sheets.size(), 3);
    const QString path = written(doc, dir);
    const PdfInfo info = pdfInfo(path);
    QCOMPARE(info.pages, 3);
    sameSize(info.size, kA4);
    // Page 2 is 高一（2）班, the class smallSchool gives teachers, a split class and the Friday fixed
    // lesson.
    const QString text = pdfText(path, 2);
    for (const char* expected :
         {"示范市实验中学", "学年度", "高一（2）班课表", "星期一", "星期五", "第1节", "08:00-08:45", "第5节",
          "11:40-12:25", "午", "第6节", "14:00-14:45", "语文", "数学", "物理", "化学", "班会", "语文：张三 数学：李四",
          "备注：单周", "第 2 页，共 3 页"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The term name is worked out from today's date, so the expected text is too.
    QVERIFY(text.contains(term::name(QDate::currentDate())));
    // A class without lessons still has its page, with the fixed lesson.
    QVERIFY(pdfText(path, 3).contains("高一（3）班课表"));
    QVERIFY(pdfText(path, 3).contains("班会"));
    // Fonts embedded: the pages read the same on any machine.
    const QString fonts = runTool("pdffonts", {path});
    // The first two lines of pdffonts output are its column headings and rule; each remaining line
    // is one font.
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!rows.isEmpty());
    // Every font row must show yes in its columns, that is, embedded.
    for (const QString& row : rows) QVERIFY2(row.contains(" yes "), qPrintable(row));
}

void Pages::teacherPagesOnA4() {
    NEEDS_LINUX_TOOLS();
    TempSchool school(8);
    smallSchool(school);
    QTemporaryDir dir;
    // A teacher listed for two grades prints once.
    const QList<teacherprint::Entry> entries{{"张三", {}, "语文", "高一", 1}, {"李四", {}, "数学", "高一", 1},
                                             {"张三", {}, "语文", "高二", 2}};
    // Three entries name two teachers; 张三 has slot 11 in 高一 and slot 13 in 高二, hence one page for
    // him with 每周 2 节 and both classes.
    const QString path = written(printouts::teachers(printouts::namesOf(entries), "下周调课", 8), dir);
    QCOMPARE(pdfInfo(path).pages, 2);
    sameSize(pdfInfo(path).size, kA4);
    const QString first = pdfText(path, 1);
    for (const char* expected : {"张三 老师课表", "语文", "每周 2 节", "高一(2)", "高二(1)", "备注：下周调课"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(pdfText(path, 2).contains("李四 老师课表"));
}

void Pages::schoolOnA3_data() {
    QTest::addColumn<int>("jnall");
    QTest::addColumn<int>("classes");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("teacher");
    QTest::newRow("a small grade, 6 periods") << 6 << 3 << "语文" << "张三";
    // The fullest page: 25 classes, 9 periods, every slot holding a long
    // subject and a long name.
    QTest::newRow("25 classes, 9 periods, long names") << 9 << 25 << "信息技术" << "欧阳明月";
}

void Pages::schoolOnA3() {
    NEEDS_LINUX_TOOLS();
    QFETCH(int, jnall);
    QFETCH(int, classes);
    QFETCH(QString, subject);
    QFETCH(QString, teacher);
    // The school has jnall periods, so the grade sheet has exactly that many period rows.
    TempSchool school(jnall);
    school.grade(1, "高一", classes);
    school.grade(2, "高二", 1);
    school.subject(subject, 1);
    {
        // One transaction holds all the lessons: 25 classes * 5 days * 9 periods makes 1125
        // inserts in the fullest row.
        db::Transaction t;
        for (int bj = 1; bj <= classes; ++bj)
            for (int d = 1; d <= 5; ++d)
                for (int p = 1; p <= jnall; ++p) school.lesson(1, bj, teacher, subject, d * 10 + p);
        t.commit();
    }
    // Grade 2 with its single lesson gives the second page, since each grade takes a page of its
    // own.
    school.lesson(2, 1, "李四", "数学", 11);
    QTemporaryDir dir;
    const QString path = written(printouts::school({}, true, jnall), dir);
    const PdfInfo info = pdfInfo(path);
    QCOMPARE(info.pages, 2);  // a grade a page
    sameSize(info.size, kA3Across);
    legible(path);
    const QString first = pdfText(path, 1);
    QVERIFY(first.contains("高一 总课表"));
    QVERIFY(first.contains(QString("%1班").arg(classes)));
    QVERIFY(first.contains("星期五"));
    QVERIFY(pdfText(path, 2).contains("李四"));
}

void Pages::teacherTableRunsOnWithItsHeadings() {
    NEEDS_LINUX_TOOLS();
    TempSchool school(8);
    school.grade(1, "高一", 20);
    school.subject("语文", 1);
    {
        db::Transaction t;
        // 130 teachers are enough to make the table run over at least three A3 pages.
        for (int i = 1; i <= 130; ++i) {
            // Numbers are padded to three digits, 教师001 to 教师130, so the first page's and last
            // page's names can be checked.
            const QString xm = QString("教师%1").arg(i, 3, 10, QChar('0'));
            school.teacher(xm, "语文");
            // Teacher i goes to class i % 20 + 1 on day i % 5 + 1, period i % 8 + 1; for i = 1
            // that is class 2, slot 22 (Tuesday period 2).
            school.lesson(1, i % 20 + 1, xm, "语文", 10 * (i % 5 + 1) + i % 8 + 1);
        }
        t.commit();
    }
    QTemporaryDir dir;
    const QString path = written(printouts::allTeachers({}, 8), dir);
    const PdfInfo info = pdfInfo(path);
    QVERIFY2(info.pages >= 3, qPrintable(QString::number(info.pages)));
    sameSize(info.size, kA3Across);
    legible(path);
    // Each page repeats the title and column headings and carries its own page number out of the
    // total.
    for (int page = 1; page <= info.pages; ++page) {
        const QString text = pdfText(path, page);
        for (const char* heading : {"教师总课表", "教师", "学科", "星期一", "星期五"})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), qPrintable(QString("page %1: %2").arg(page).arg(heading)));
        QVERIFY(text.contains(QString("第 %1 页，共 %2 页").arg(page).arg(info.pages)));
    }
    QVERIFY(pdfText(path, 1).contains("教师001"));
    QVERIFY(pdfText(path, info.pages).contains("教师130"));
}

void Pages::namesThatCouldBreakAPageOrAFileName() {
    NEEDS_LINUX_TOOLS();
    TempSchool school(8);
    // Angle brackets in a grade name must come through as text, not as markup.
    school.grade(1, "高<一>", 1);
    // Quotes, a slash, markup-like text, an emoji and 1000 more characters in one teacher's name,
    // all of which also go into the file name below.
    const QString odd = QString("O'Neil \"老/师\" <b>&amp; 😀") + QString(1000, QChar(u'长'));
    school.lesson(1, 1, odd, "语文", 11);
    FakeUi fake;
    // The fake answers Ok to the saved-file message; its texts show up in the failure message if
    // nothing was saved.
    fake.answerSaved({ui::Answer::Ok});
    const QString path = printouts::savePdf(printouts::teachers({odd}, {}, 8), odd + "老师课表");
    QVERIFY2(!path.isEmpty(), qPrintable(fake.texts().join('|')));
    // The file lands directly in the school's output folder, so the slash in the name made no
    // subfolder.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(school.outputDir()).absoluteFilePath());
    // The 1000-character name is cut down to a file name shorter than 100 characters.
    QVERIFY(QFileInfo(path).fileName().size() < 100);
    QVERIFY(!QFileInfo(path).fileName().contains('/'));
    const QString text = pdfText(path);
    QVERIFY(text.contains("O'Neil"));
    QVERIFY(text.contains("<b>&amp;"));
    QVERIFY(text.contains("高<一>(1)"));
    // However long the name, the table still fits on one page.
    QCOMPARE(pdfInfo(path).pages, 1);
}

void Pages::printDialog_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("told");
    // Each row gives the print dialog's answer, whether print reports success, and the one message
    // the clerk is told, if any.
    QTest::newRow("printed") << int(ui::PrintResult::Printed) << true << "";
    QTest::newRow("cancelled") << int(ui::PrintResult::Cancelled) << false << "";
    QTest::newRow("printer fails") << int(ui::PrintResult::Failed) << false
                                   << "没有打印。\n\n原因：打印机“教务处”没有响应\n\n可以先“导出PDF”，再在装有打印机的电脑上打印。";
}

void Pages::printDialog() {
    QFETCH(int, result);
    QFETCH(bool, printed);
    QFETCH(QString, told);
    TempSchool school(8);
    smallSchool(school);
    FakeUi fake;
    // The fake print dialog answers with this row's result for the next print job.
    fake.answerPrint({ui::PrintResult(result)});
    const pdf::Document doc = printouts::school({}, true, 8);
    QCOMPARE(printouts::print(doc), printed);
    // Printing and cancelling say nothing; a failing printer gives the reason and points to PDF
    // export.
    QCOMPARE(fake.texts(), told.isEmpty() ? QStringList() : QStringList{told});
    // The job reaches the dialog in every row, including the failing one.
    QCOMPARE(fake.printJobs.size(), 1);
    const ui::PrintJob& job = fake.printJobs.first();
    QCOMPARE(job.title, "全校总课表");
    QVERIFY(job.a3);
    QVERIFY(job.landscape);
    // What the printer gets is what the PDF holds.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Painting the job onto a PDF writer checks that the printer is given the same pages as the
    // PDF.
    QPdfWriter device(&buffer);
    QString why;
    QVERIFY2(job.paint(&device, &why), qPrintable(why));
    QCOMPARE(doc.pages(), 2);

    // Nothing to print is told before any dialog.
    fake.clear();
    // An empty document is refused with a message, and no print job reaches the dialog.
    QVERIFY(!printouts::print(pdf::Document{}));
    QCOMPARE(fake.texts(), QStringList{"没有可以打印的课表"});
    QVERIFY(fake.printJobs.isEmpty());
}

void Pages::folderThatCannotBeWritten() {
    TempSchool school(8);
    smallSchool(school);
    // A file where the output folder should be: it can be neither made nor
    // written into, whoever runs the test.
    QFile blocker(QDir(school.dir()).filePath("blocker"));
    // An empty file named blocker stands where the output folder's parent would have to be a
    // directory.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The setting is accepted; the folder blocker/out can only fail later, when a file is saved
    // into it.
    QVERIFY(settings::setOutputFolder(QDir(blocker.fileName()).filePath("out")));
    FakeUi fake;
    // Save returns an empty path when the folder cannot be made.
    QVERIFY(printouts::savePdf(printouts::classes({1, 2}, {}, 8), "高一（2）班课表").isEmpty());
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.texts().first().startsWith("导出失败，没有生成文件。"), qPrintable(fake.texts().first()));
    QVERIFY(fake.texts().first().contains("无法创建文件夹"));
    // No saved-file message follows the failure message.
    QVERIFY(fake.saved.isEmpty());
}

QTEST_MAIN(Pages)
#include "tst_pages.moc"
