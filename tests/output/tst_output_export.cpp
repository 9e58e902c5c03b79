// The template export every list uses (xlt_open, cells, xlt_show) and the
// shipped templates it fills.
#include "appcontext.h"
#include "testkit.h"
#include "toexcel.h"
#include "xltemplates.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "testplatform.h"

#include <memory>
#include <optional>

namespace {

const QString kSourceXlt = QStringLiteral(PAIKE_SOURCE_DIR "/xlt");

// A program folder holding the shipped templates, writing its exports into
// a folder of its own.
struct ProgramDir {
    QTemporaryDir dir;
    QString out;
    ProgramDir() {
        app::setProgramDir(dir.path());
        for (const QString& t : toExcel::allTemplates()) {
            const QString to = toExcel::templatePath(t);
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(QDir(kSourceXlt).filePath(t), to);
        }
        setOutput(dir.filePath(QStringLiteral("导出")));
    }
    void setOutput(const QString& folder) {
        out = folder;
        QDir().mkpath(app::dataDir());
        QSettings s(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("output/folder"), folder);
    }
    QStringList written() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
};

// A file system of 64 KiB mounted over a folder and filled up,
// for as long as the object lives. Only the superuser can mount one.
struct TinyDisk {
    QString dir;
    bool mounted = false;
    QStringList filler{QStringLiteral(".filler")};
    explicit TinyDisk(const QString& folder) : dir(folder) {
        QDir().mkpath(dir);
        mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir}) == 0;
        if (!mounted) return;
        QFile f(QDir(dir).filePath(filler[0]));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(64 * 1024, 'x'));  // as much as fits
    }
    ~TinyDisk() {
        if (mounted) QProcess::execute(QStringLiteral("umount"), {dir});
    }
};

using testplatform::FileSizeLimit;

class RefusingLauncher : public ui::Launcher {
public:
    bool openFile(const QString&) override { return false; }
};

}  // namespace

class OutputExport : public QObject {
    Q_OBJECT
private slots:
    void templatesMatchTheirGenerator();
    void templatesSuitTheirCallers_data();
    void templatesSuitTheirCallers();
    void exportWritesANewFileEachTime();
    void failuresAreTold_data();
    void failuresAreTold();
};

void OutputExport::templatesMatchTheirGenerator() {
    for (const auto& [path, design] : xltemplates::all()) {
        QString why;
        const auto shipped = opc::Package::read(QDir(kSourceXlt).filePath(path), &why);
        QVERIFY2(shipped, qPrintable(path + why));
        const opc::Package made = xlsx::build(design, true);
        QCOMPARE(shipped->names(), made.names());
        for (const QString& part : made.names())
            QVERIFY2(shipped->part(part) == made.part(part),
                     qPrintable(path + u' ' + part + QStringLiteral(": rerun paike-xltemplates xlt")));
    }
    QCOMPARE(xltemplates::all().size(), toExcel::allTemplates().size());
}

void OutputExport::templatesSuitTheirCallers_data() {
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("cells");  // "row,col=text" the template holds
    QTest::addColumn<int>("columns");        // columns with text
    QTest::addColumn<int>("paper");          // the page set-up's paper: 9 A4, 8 A3
    const QStringList none;
    QTest::newRow("导出报表") << toExcel::kReport << none << 0 << 9;
    QTest::newRow("各班任课教师名单导出") << toExcel::kClassTeachers << none << 0 << 9;
    QTest::newRow("各班各科课时") << toExcel::kClassQuotas << none << 0 << 9;
    QTest::newRow("各班各科实际排课课时") << toExcel::kPlacedAgainstRequired << none << 0 << 9;
    QTest::newRow("年级教师简表") << toExcel::kGradeTeachers << QStringList{"1,1=年级", "1,2=学科", "1,3=教师列表"} << 3 << 9;
    QTest::newRow("月课时统计") << toExcel::kMonthlyCount
                           << QStringList{"2,1=年级", "2,2=姓名", "2,3=学科", "2,4=总节数", "2,5=文科节数", "2,6=理科节数",
                                          "2,7=代课节数", "2,8=被代节数(扣)"}
                           << 8 << 9;
    QTest::newRow("月课时记录") << toExcel::kCountRecords
                           << QStringList{"2,1=统计日期", "2,2=学期", "2,3=周次段", "2,4=年级", "2,5=姓名", "2,6=学科",
                                          "2,7=总节数", "2,8=文科节数", "2,9=理科节数"}
                           << 9 << 9;
    QTest::newRow("调代课通知") << toExcel::kChangeNotice << QStringList{"2,1=节次", "2,6=上课教师", "2,7=说明"} << 7 << 9;
    QTest::newRow("调代课记录") << toExcel::kChangeRecords << QStringList{"2,1=日期", "2,8=代课/看管/对调教师", "2,12=状态"}
                           << 12 << 9;
    QTest::newRow("代课统计") << toExcel::kChangeCounts << QStringList{"2,1=教师", "2,5=被代(病假)", "2,12=学期结余"} << 12
                          << 9;
    // The week tables print on A3; the program writes each period's start
    // time under its number.
    for (int p = 6; p <= 9; ++p) {
        const QStringList week{"2,3=星期一", QStringLiteral("2,%1=星期二").arg(3 + p),
                               QStringLiteral("2,%1=星期五").arg(3 + 4 * p), "3,3=1",
                               QStringLiteral("3,%1=%2").arg(2 + 5 * p).arg(p)};
        QTest::newRow(qPrintable(QStringLiteral("各班课表汇总表%1").arg(p)))
            << toExcel::classSummary(p) << QStringList{"1,1=各班课表汇总表", "2,1=年级", "2,2=班级"} + week
            << 2 + 5 * p << 8;
        QTest::newRow(qPrintable(QStringLiteral("教师总课表%1").arg(p)))
            << toExcel::teacherSummary(p) << QStringList{"1,1=教师总课表", "2,1=教师", "2,2=学科"} + week
            << 2 + 5 * p << 8;
    }
}

void OutputExport::templatesSuitTheirCallers() {
    QFETCH(QString, templ);
    QFETCH(QStringList, cells);
    QFETCH(int, columns);
    QFETCH(int, paper);
    const QString path = QDir(kSourceXlt).filePath(templ);
    QString why;
    const auto book = xlsx::read(path, &why);
    QVERIFY2(book, qPrintable(why));
    QCOMPARE(book->names(), QStringList{"Sheet1"});
    const xlsx::Sheet& s = book->sheets[0];
    for (const QString& c : cells) {
        const QStringList rc = c.section(u'=', 0, 0).split(u',');
        QCOMPARE(s.cell(rc[0].toInt(), rc[1].toInt()).text(), c.section(u'=', 1));
    }
    QCOMPARE(s.columns(), columns);
    // The paper, frozen headings, and the first template row the data follows.
    const auto pkg = opc::Package::read(path);
    const QByteArray sheet = pkg->part("xl/worksheets/sheet1.xml");
    QVERIFY(sheet.contains(QStringLiteral("paperSize=\"%1\"").arg(paper).toUtf8()));
    QVERIFY(sheet.contains("state=\"frozen\""));
    QVERIFY(pkg->part("[Content_Types].xml").contains("spreadsheetml.template.main+xml"));
    QVERIFY(xlsx::Workbook::open(path, &why));
}

void OutputExport::exportWritesANewFileEachTime() {
    ProgramDir program;
    FakeUi fake;
    const QByteArray before = fileBytes(toExcel::templatePath(toExcel::kReport));
    QStringList paths;
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("O'Neil")}) {
        toExcel::Export x;
        QVERIFY(x.xlt_open(toExcel::kReport));
        x.cells(1, 1, {"姓名", "学科"});
        x.cell(2, 1, name);
        x.cell(2, 2, "语文");
        x.cell(3, 1, 12);
        paths << x.xlt_show();
    }
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(fake.opened, paths);
    QCOMPARE(program.written().size(), 2);
    QVERIFY(paths[0] != paths[1]);
    QVERIFY(QFileInfo(paths[0]).fileName().startsWith(QStringLiteral("导出报表_")));
    QVERIFY(paths[0].endsWith(QStringLiteral(".xlsx")));
    QCOMPARE(fileBytes(toExcel::templatePath(toExcel::kReport)), before);
    const auto book = xlsx::read(paths[1]);
    QVERIFY(book);
    const xlsx::Sheet& s = book->sheets[0];
    QCOMPARE(s.cell(1, 1).text(), QStringLiteral("姓名"));
    QCOMPARE(s.cell(2, 1).text(), QStringLiteral("O'Neil"));
    QCOMPARE(s.cell(2, 2).text(), QStringLiteral("语文"));
    QVERIFY(s.cell(3, 1) == xlsx::Value(12));
}

void OutputExport::failuresAreTold_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("told");  // parts of the message
    QTest::addColumn<int>("files");         // files left in the output folder
    QTest::newRow("template missing") << "missing" << QStringList{"找不到导出模板文件", "导出报表.xltx"} << 0;
    QTest::newRow("template broken") << "broken" << QStringList{"无法读取导出模板文件", "导出报表.xltx", "不是"} << 0;
    QTest::newRow("folder cannot be written") << "folder" << QStringList{"导出失败", "无法创建文件夹"} << 0;
    QTest::newRow("desktop cannot open it") << "launcher" << QStringList{"无法用关联的程序打开", "导出报表_"} << 1;
    QTest::newRow("sheet name refused") << "name" << QStringList{"工作表不能命名为“高一/二”", "不允许的字符"} << 1;
    // The disk fills while the workbook is written: nothing may stay behind,
    // not even a file of 0 bytes, and the reason is told.
    QTest::newRow("disk full") << "full" << QStringList{"无法写入文件", "磁盘空间不足"} << 0;
    QTest::newRow("file size limit") << "limit" << QStringList{"无法写入文件", "文件超出了允许的大小"} << 0;
}

void OutputExport::failuresAreTold() {
    QFETCH(QString, damage);
    QFETCH(QStringList, told);
    QFETCH(int, files);
    ProgramDir program;
    FakeUi fake;
    RefusingLauncher refusing;
    const QString templ = toExcel::templatePath(toExcel::kReport);
    if (damage == "missing") QFile::remove(templ);
    if (damage == "broken") {
        QFile::remove(templ);
        QFile f(templ);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("姓名,学科\n");
    }
    if (damage == "folder") {
        QFile blocker(program.dir.filePath("占用"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        program.setOutput(program.dir.filePath("占用/导出"));
    }
    if (damage == "launcher") ui::setLauncher(&refusing);
    std::unique_ptr<TinyDisk> disk;
    if (damage == "full") {
        disk = std::make_unique<TinyDisk>(program.out);
        if (!disk->mounted) QSKIP("no tmpfs can be mounted here (needs the superuser)");
    }
    std::optional<FileSizeLimit> limit;
    if (damage == "limit") {
        if (!FileSizeLimit::available()) QSKIP("no file size limit for a process here");
        limit.emplace(2000);
    }

    int shownBeforeHook = -1;
    toExcel::Export x([&] {
        if (shownBeforeHook < 0) shownBeforeHook = int(fake.shown.size());
    });
    if (x.xlt_open(toExcel::kReport)) {
        x.cell(1, 1, "姓名");
        if (damage == "name") QVERIFY(!x.renameSheet(QStringLiteral("高一/二")));
        x.xlt_show();
    }
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(shownBeforeHook, 0);  // the caller's notice went before the message
    for (const QString& t : told) QVERIFY2(fake.last().text.contains(t), qPrintable(fake.last().text));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(program.written().size(), files);
    if (damage == "full" || damage == "limit")  // no hidden part file either
        QCOMPARE(QDir(program.out).entryList(QDir::Files | QDir::Hidden | QDir::System), disk ? disk->filler : QStringList());
}

QTEST_GUILESS_MAIN(OutputExport)
#include "tst_output_export.moc"
