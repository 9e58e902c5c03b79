// Printed documents opened by another word processor: LibreOffice converts a
// class, a teacher and a grade document headless; what it reads must be
// where the print runs put it.
#include "classprint.h"
#include "db.h"
#include "teacherprint.h"
#include "testkit.h"
#include "tst_printkit.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class PrintInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void libreOfficeReadsWhatWasPrinted();
    void namesWithCharactersNoDocumentMayHold();

private:
    Converter lo;
};

void PrintInterop::initTestCase() {
    if (lo.soffice.isEmpty()) QSKIP("LibreOffice (soffice) is not installed");
}

void PrintInterop::libreOfficeReadsWhatWasPrinted() {
    FakeUi fake;
    TempSchool school(8);
    installTemplates();
    school.grade(1, "高一", 3);
    school.subject("语文", 1);
    school.subject("物理", 2);
    school.assign(1, 1, "语文", "张三");
    school.assign(1, 1, "物理", "李四");
    school.lesson(1, 1, "张三", "语文", 11);
    school.lesson(1, 1, "李四", "物理", 12);
    school.lesson(1, 2, "张三", "语文", 12);
    QString why;
    QStringList written;
    QVERIFY2(classprint::printClass(1, "高一", 1, {false, true, "单周"}, 8, &why, &written), qPrintable(why));
    QVERIFY2(classprint::printGrade(1, "高一", 3, {}, 8, {}, &why, &written), qPrintable(why));
    const QString teachers = teacherprint::print(
        {{"张三", {}, "语文", "高一", 1}, {"李四", {}, "物理", "高一", 1}}, "单周", 8, {}, &why);
    QVERIFY2(!teachers.isEmpty(), qPrintable(why));
    written << teachers;
    QCOMPARE(written.size(), 3);

    // One class: the title, then the headings, then period 1 with Monday's lesson.
    QStringList l = lo.lines(written[0]);
    QVERIFY2(!l.isEmpty(), "LibreOffice converted nothing");
    QCOMPARE(l.first(), "高一（1）班 课程表");
    const int first = int(l.indexOf("第1节"));
    QVERIFY(first > 0);
    QCOMPARE(l[first + 1], "语文");
    const int second = int(l.indexOf("第2节"));
    QCOMPARE(l[second + 1], "物理");
    QVERIFY(l.contains("语文：张三 物理：李四"));
    QVERIFY(l.contains("备注：单周"));

    // Teachers: each block's title above its name line, the classes in the slots.
    l = lo.lines(teachers);
    const int title = int(l.indexOf("高一   语文"));
    QVERIFY(title >= 0);
    QVERIFY(l.indexOf("高一   物理") > title);
    const int name = int(l.indexOf("张三   教师课表"));
    QVERIFY(name > title);
    QVERIFY(l.indexOf("李四   教师课表") > name);
    QVERIFY(l.contains("1") && l.contains("2"));

    // The grade: one page a class, nothing spilling over.
    const QByteArray pdf = lo.convert(written[1], QStringLiteral("pdf"), ".pdf");
    QVERIFY(pdf.startsWith("%PDF"));
    QCOMPARE(pdf.count(QByteArray("/Type/Page")) - pdf.count(QByteArray("/Type/Pages")), 3);
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!pdftoppm.isEmpty()) {
        const QString png = lo.dir.filePath(QStringLiteral("grade"));
        QCOMPARE(QProcess::execute(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), lo.dir.filePath(QFileInfo(written[1]).completeBaseName() + ".pdf"),
                                              png}),
                 0);
        QVERIFY(!QDir(lo.dir.path()).entryList({QStringLiteral("grade*.png")}).isEmpty());
    }
}

// A teacher's name with NUL (from an older or the server's database) and a
// remark with Word's Shift+Enter (U+000B): the document still opens, the
// name without the NUL, the remark on two lines.
void PrintInterop::namesWithCharactersNoDocumentMayHold() {
    FakeUi fake;
    TempSchool school(8);
    installTemplates();
    school.grade(1, "高一", 1);
    school.subject("语文", 1);
    // (The server keeps no NUL in text: another control character there.)
    const QString name = QString("张") + QChar(db::onServer() ? 0x1F : 0) + "三" + QChar(0x1B);
    school.assign(1, 1, "语文", name);
    school.lesson(1, 1, name, "语文", 11);
    QString why;
    QStringList written;
    QVERIFY2(classprint::printClass(1, "高一", 1, {false, true, QString("单周") + QChar(0x0B) + "双周"}, 8, &why, &written),
             qPrintable(why));
    const QStringList l = lo.lines(written.value(0));
    QVERIFY2(l.contains("语文：张三"), qPrintable(l.join('|')));
    QVERIFY2(l.contains("备注：单周") && l.contains("双周"), qPrintable(l.join('|')));
    const QStringList t = lo.lines(teacherprint::print({{name, {}, "语文", "高一", 1}}, {}, 8, {}, &why));
    QVERIFY2(t.contains("张三   教师课表"), qPrintable(t.join('|') + why));
}

QTEST_GUILESS_MAIN(PrintInterop)
#include "tst_print_interop.moc"
