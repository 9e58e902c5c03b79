// Workbooks written here, opened by another spreadsheet program: LibreOffice
// (headless, with a profile of its own) turns an export into CSV whose cells
// must match what was written, opens every shipped template, and saves a
// workbook of its own that the reader must read. Skipped where LibreOffice
// is not installed.
#include "appcontext.h"
#include "printouts.h"
#include "publishkit.h"
#include "testkit.h"
#include "toexcel.h"
#include "xlsx.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSourceXlt = QStringLiteral(PAIKE_SOURCE_DIR "/xlt");

// Parses CSV as LibreOffice writes it (comma, double quotes, UTF-8).
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) rows << (row << cell);
    return rows;
}

// The written cells: (row, column, value, what a person reads).
struct Written {
    int row, col;
    xlsx::Value value;
    QString shown;
};

QList<Written> cells() {
    return {
        {1, 1, "姓名", "姓名"},
        {1, 2, "学科", "学科"},
        {2, 1, "张三", "张三"},
        {2, 2, "语文\n数学", "语文\n数学"},
        {2, 3, 2.5, "2.5"},
        {2, 4, QDate(2024, 9, 1), "2024-09-01"},
        {2, 5, true, "TRUE"},
        {3, 1, "O'Neil \"Q\" <b>&amp;", "O'Neil \"Q\" <b>&amp;"},
        {3, 3, 42, "42"},
        {3, 4, QDateTime(QDate(2025, 1, 31), QTime(8, 30, 15)), "2025-01-31 08:30:15"},
        {3, 5, false, "FALSE"},
        {2, 12, "远列", "远列"},
        {401, 1, "末行", "末行"},
    };
}

}  // namespace

class OutputInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportReadsTheSameInLibreOffice();
    void everyTemplateOpens();
    void libreOfficeWorkbookIsRead();
    void printedOnA3AGradeAPage();
    void weekWorkbooksPrintLikeThePdfs_data();
    void weekWorkbooksPrintLikeThePdfs();

private:
    // Converts files into dir with LibreOffice; false with its output.
    bool convert(const QString& to, const QStringList& files, const QString& dir);
    QString exported();

    QString soffice_;
    QTemporaryDir tmp_;
    QString exported_;
};

void OutputInterop::initTestCase() {
    soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice_.isEmpty()) QSKIP("LibreOffice (soffice) is not installed");
    QVERIFY(tmp_.isValid());
}

bool OutputInterop::convert(const QString& to, const QStringList& files, const QString& dir) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice_, QStringList{QStringLiteral("-env:UserInstallation=file://") + tmp_.filePath("profile"),
                                  "--headless", "--norestore", "--convert-to", to, "--outdir", dir} +
                          files);
    if (!p.waitForFinished(180000)) {
        p.kill();
        qWarning("soffice did not finish");
        return false;
    }
    if (p.exitCode() != 0) qWarning("%s", p.readAll().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString OutputInterop::exported() {
    if (!exported_.isEmpty()) return exported_;
    QString why;
    auto wb = xlsx::Workbook::open(QDir(kSourceXlt).filePath(toExcel::kReport), &why);
    if (!wb) qFatal("%s", qPrintable(why));
    for (const Written& c : cells()) wb->set(c.row, c.col, c.value);
    exported_ = tmp_.filePath("导出报表.xlsx");
    if (!wb->save(exported_, &why)) qFatal("%s", qPrintable(why));
    return exported_;
}

void OutputInterop::exportReadsTheSameInLibreOffice() {
    const QString dir = tmp_.filePath("csv");
    QVERIFY(convert("csv:Text - txt - csv (StarCalc):44,34,76,1", {exported()}, dir));
    QFile f(QDir(dir).filePath("导出报表.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(f.readAll()));
    QCOMPARE(rows.size(), 401);
    for (const Written& c : cells()) {
        const QStringList& row = rows.at(c.row - 1);
        const QString got = c.col <= row.size() ? row.at(c.col - 1) : QString();
        QVERIFY2(got == c.shown, qPrintable(xlsx::cellName(c.row, c.col) + ": " + got));
    }
    QCOMPARE(rows.at(1).size(), 12);
}

void OutputInterop::everyTemplateOpens() {
    QStringList files;
    for (const QString& t : toExcel::allTemplates()) files << QDir(kSourceXlt).filePath(t);
    const QString dir = tmp_.filePath("templates");
    QVERIFY(convert("csv:Text - txt - csv (StarCalc):44,34,76,1", files, dir));
    for (const QString& t : toExcel::allTemplates()) {
        QFile f(QDir(dir).filePath(QFileInfo(t).completeBaseName() + ".csv"));
        QVERIFY2(f.exists(), qPrintable(t));
    }
    QFile summary(QDir(dir).filePath("各班课表汇总表8.csv"));
    QVERIFY(summary.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(summary.readAll()));
    QCOMPARE(rows.at(0).at(0), QStringLiteral("各班课表汇总表"));
    QCOMPARE(rows.at(1).at(2 + 8), QStringLiteral("星期二"));
    QCOMPARE(rows.at(2).at(41), QStringLiteral("8"));
}

void OutputInterop::libreOfficeWorkbookIsRead() {
    const QString dir = tmp_.filePath("xlsx");
    QVERIFY(convert("xlsx", {exported()}, dir));
    QString why;
    const auto book = xlsx::read(QDir(dir).filePath("导出报表.xlsx"), &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& s = book->sheets.at(0);
    for (const Written& c : cells())
        QVERIFY2(s.cell(c.row, c.col) == c.value,
                 qPrintable(xlsx::cellName(c.row, c.col) + ": " + s.cell(c.row, c.col).text()));
    QCOMPARE(s.rows(), 401);
    QCOMPARE(s.columns(), 12);
}

// The class summary's workbook printed by another program: A3 across, one
// page wide, each grade from a page of its own.
void OutputInterop::printedOnA3AGradeAPage() {
    NEEDS_LINUX_TOOLS();
    QString why;
    auto wb = xlsx::Workbook::open(QDir(kSourceXlt).filePath(toExcel::classSummary(8)), &why);
    QVERIFY2(wb, qPrintable(why));
    const QList<int> grades{1, 1, 1, 2, 2};
    for (int r = 0; r < grades.size(); ++r) {
        wb->set(r + 4, 1, grades[r] == 1 ? "高一" : "高二");
        wb->set(r + 4, 2, r + 1);
        for (int c = 3; c <= 42; ++c) wb->set(r + 4, c, "语文\n张三");
    }
    wb->setPageBreaks(toExcel::groupStarts(grades, 4));
    const QString dir = tmp_.filePath("a3");
    QDir().mkpath(dir);
    const QString book = QDir(dir).filePath("汇总.xlsx");
    QVERIFY2(wb->save(book, &why), qPrintable(why));
    QVERIFY(convert("pdf", {book}, dir));
    const PdfInfo info = pdfInfo(QDir(dir).filePath("汇总.pdf"));
    QCOMPARE(info.pages, 2);
    QCOMPARE(qRound(info.size.width()), 1191);
    QCOMPARE(qRound(info.size.height()), 842);
}

void OutputInterop::weekWorkbooksPrintLikeThePdfs_data() {
    QTest::addColumn<bool>("teachers");
    QTest::addColumn<int>("pages");
    QTest::newRow("全校总课表") << false << 2;  // a grade a page
    QTest::newRow("教师总课表") << true << 1;
}

// The workbooks of 全校总课表 and 教师总课表 printed by another program: A3
// across at 8 pt as their PDFs (not shrunk to fit), the periods with their
// start times, and a grade's rows using its page.
void OutputInterop::weekWorkbooksPrintLikeThePdfs() {
    NEEDS_LINUX_TOOLS();
    QFETCH(bool, teachers);
    QFETCH(int, pages);
    TempSchool school(8);
    const QString xlt = QDir(app::programDir()).filePath("xlt");
    for (const QString& t : {toExcel::classSummary(8), toExcel::teacherSummary(8)}) {
        QDir().mkpath(QFileInfo(QDir(xlt).filePath(t)).absolutePath());
        QVERIFY(QFile::copy(QDir(kSourceXlt).filePath(t), QDir(xlt).filePath(t)));
    }
    school.grade(1, "高一", 12);
    school.grade(2, "高二", 2);
    school.subject("语文", 1);
    school.subject("数学", 2);
    for (int bj = 1; bj <= 12; ++bj) {
        const QString xm = QString("教师%1").arg(bj);
        school.teacher(xm, bj % 2 ? "语文" : "数学");
        for (int jc : {11, 23, 35, 47, 52, 18}) school.lesson(1, bj, xm, bj % 2 ? "语文" : "数学", jc);
    }
    school.lesson(2, 1, "教师1", "语文", 12);
    FakeUi fake;
    const QString book = teachers ? printouts::teachersWorkbook({}, 8) : printouts::schoolWorkbook({}, 8);
    QVERIFY2(!book.isEmpty(), qPrintable(fake.texts().join('|')));
    const QString dir = tmp_.filePath(teachers ? "week-teachers" : "week-school");
    QVERIFY(convert("pdf", {book}, dir));
    const QString pdf = QDir(dir).filePath(QFileInfo(book).completeBaseName() + ".pdf");
    const PdfInfo info = pdfInfo(pdf);
    QCOMPARE(info.pages, pages);
    QCOMPARE(qRound(info.size.width()), 1191);
    QCOMPARE(qRound(info.size.height()), 842);
    const QString text = pdfText(pdf, 1);
    for (const char* expected : {"08:00", "星期一", "星期五", "教师3"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The slots' words at about 8 pt (a word's box is about 1.17 times its
    // size): the median, the title and headings aside.
    QList<double> heights = wordHeights(pdf);
    QVERIFY(!heights.isEmpty());
    std::sort(heights.begin(), heights.end());
    const double median = heights[heights.size() / 2] / 1.17;
    QVERIFY2(median >= 7.5 && median <= 9, qPrintable(QString("the slots at %1 pt").arg(median)));
    if (!teachers) {
        // 高一's twelve classes take most of their page, as on the PDF.
        const QString boxes = runTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
        double lowest = 0;
        // (The lessons' words only: the page number sits at the foot.)
        static const QRegularExpression word("yMax=\"([\\d.]+)\">([^<]*)</word>");
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2).contains("教师") || m.captured(2).contains("语文") || m.captured(2).contains("数学"))
                lowest = std::max(lowest, m.captured(1).toDouble());
        }
        QVERIFY2(lowest > 0.6 * 842, qPrintable(QString("the table ends at %1 pt").arg(lowest)));
    }
}

QTEST_GUILESS_MAIN(OutputInterop)
#include "tst_output_interop.moc"
