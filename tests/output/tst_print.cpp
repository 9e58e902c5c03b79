// The class and teacher print runs, checked by reading the written documents
// back, and the shipped templates they fill.
#include "classprint.h"
#include "db.h"
#include "doctemplates.h"
#include "teacherprint.h"
#include "testkit.h"
#include "tst_printkit.h"

#include <QTemporaryDir>
#include <QtTest>

using teacherprint::Entry;

namespace {

// Grade 1 高一 with three classes: class 1 has a lesson, a split class and a
// lesson under a fixed lesson; two names share the fixed slot 25.
void smallSchool(TempSchool& s) {
    // Slots are day * 10 + period: 11 is Monday period 1, 12 Monday period 2, 25 Tuesday period 5
    // and 51 Friday period 1.
    s.grade(1, "高一", 3);
    for (auto [xk, px] : {std::pair{"语文", 1}, {"数学", 2}, {"物理", 3}, {"化学", 4}}) s.subject(xk, px);
    s.assign(1, 1, "语文", "张三");
    s.assign(1, 1, "数学", "李四");
    s.assign(1, 1, "物理", "王五");
    s.assign(1, 1, "化学", "赵六");
    s.lesson(1, 1, "张三", "语文", 11);
    // 物理 and 化学 both sit in class 1's slot 12, which gives the split class.
    s.lesson(1, 1, "王五", "物理", 12);
    s.lesson(1, 1, "赵六", "化学", 12);
    // 数学 in slot 25 lies under the two fixed lessons of that slot.
    s.lesson(1, 1, "李四", "数学", 25);
    s.lesson(1, 2, "李四", "数学", 11);
    s.fixed(25, "劳动");
    s.fixed(25, "大扫除");
    s.fixed(51, "班会");
}

// n teachers named 教师1 to 教师n, each down for 语文 in grade 1, 高一.
QList<Entry> someEntries(int n) {
    QList<Entry> e;
    for (int i = 1; i <= n; ++i) e.append({QStringLiteral("教师%1").arg(i), {}, "语文", "高一", 1});
    return e;
}

}  // namespace

class Print : public QObject {
    Q_OBJECT
private slots:
    void templatesAreTheGeneratorsOutput();
    void templatesHaveWhatTheRunsFill_data();
    void templatesHaveWhatTheRunsFill();
    void remarkBlock_data();
    void remarkBlock();
    void oneClass_data();
    void oneClass();
    void gradeCells_data();
    void gradeCells();
    void gradeDocuments_data();
    void gradeDocuments();
    void teacherTemplates_data();
    void teacherTemplates();
    void teacherBlocks_data();
    void teacherBlocks();
    void teacherLists();
    void missingTemplateIsNamed();
};

void Print::templatesAreTheGeneratorsOutput() {
    const QList<doctemplates::Template> all = doctemplates::all();
    // 53 templates in all; the 4 * 11 lines up with the four period counts, 6 to 9, and the eleven
    // teacher counts tried below.
    QCOMPARE(all.size(), 8 + 4 * 11 + 1);
    for (const doctemplates::Template& t : all) {
        QString why;
        // The shipped file sits at the template's path relative to the parent of the source
        // template folder.
        const auto shipped = opc::Package::read(sourceTemplates() + "/../" + t.path, &why);
        QVERIFY2(shipped, qPrintable(t.path + ": " + why + " (run paike-doctemplates xlt)"));
        QCOMPARE(shipped->names(), t.package.names());
        // Every part of the shipped package must match the generated one byte for byte; the
        // failure message names the command that rebuilds them.
        for (const QString& part : t.package.names())
            QVERIFY2(shipped->part(part) == t.package.part(part), qPrintable(t.path + " " + part));
    }
}

void Print::templatesHaveWhatTheRunsFill_data() {
    QTest::addColumn<int>("jnall");
    for (int n = 6; n <= 9; ++n) QTest::addRow("%d periods", n) << n;
}

void Print::templatesHaveWhatTheRunsFill() {
    QFETCH(int, jnall);
    QTemporaryDir dir;
    // Templates are installed under a fresh program folder, so only what installTemplates puts
    // there is read.
    app::setProgramDir(dir.path());
    installTemplates();
    const docx::Document one = readBack(classprint::oneClassTemplate(jnall));
    for (const QString& b : {"bjmc", "bz"}) QVERIFY(one.hasBookmark(b));
    for (int d = 1; d <= 5; ++d) {
        // Bookmarks are named b, day, period: b37 is Wednesday period 7.
        for (int p = 1; p <= jnall; ++p) QVERIFY(one.hasBookmark(QStringLiteral("b%1%2").arg(d).arg(p)));
        // No bookmark one period past jnall, so a 6-period template carries no rows for periods 7
        // to 9.
        QVERIFY(!one.hasBookmark(QStringLiteral("b%1%2").arg(d).arg(jnall + 1)));
    }
    const docx::Document grade = readBack(classprint::gradeTemplate(jnall));
    // A grade template holds 50 class tables, checked at the first and the last.
    QCOMPARE(grade.tableCount(), 50);
    for (int k : {1, 50}) {
        // Row 1, the title, and row 12, the remark, are one merged cell each.
        QCOMPARE(grade.cellCount(k, 1), 1);
        QCOMPARE(grade.cellCount(k, 12), 1);
        // Period p sits in row p + 2, with seven cells to a row.
        for (int p = 1; p <= jnall; ++p) QCOMPARE(grade.cellCount(k, p + 2), 7);
    }
    // Teachers: the template each count takes, the pages it holds, and a
    // cell of every block position on its pages.
    const std::pair<int, int> counts[] = {{1, 1}, {2, 1}, {3, 1}, {6, 1}, {12, 2}, {18, 3}, {24, 4},
                                          {30, 5}, {60, 10}, {120, 20}, {210, 35}};
    for (auto [teachers, tables] : counts) {
        const docx::Document t = readBack(teacherprint::templatePath(teachers, jnall));
        QCOMPARE(t.tableCount(), tables);
        // The last table holds up to six blocks, three across the upper half and three across the
        // lower.
        const int blocks = std::min(teachers, 6);
        for (int pos = 0; pos < blocks; ++pos) {
            // Upper blocks start at row 1 and lower ones at row jnall + 6; b is the block's
            // column, 0 to 2.
            const int r = pos < 3 ? 1 : jnall + 6, b = pos % 3;
            // Block b's headings start at cell 2b + 1; its period rows run to at least cell 7 +
            // 8b, so with 9 periods block 4 starts at row 15 and has at least 15 cells in rows 17
            // to 25.
            QVERIFY(t.cellCount(tables, r) >= 2 * b + 1);
            QVERIFY(t.cellCount(tables, r + 1) >= 2 * b + 1);
            QVERIFY(t.cellCount(tables, r + jnall + 3) >= 2 * b + 1);
            for (int p = 1; p <= jnall; ++p) QVERIFY(t.cellCount(tables, r + 2 + p) >= 7 + 8 * b);
        }
    }
}

void Print::remarkBlock_data() {
    QTest::addColumn<QString>("teachers");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("block");
    // Teachers and remark are joined by \r, the line break inside a cell, and the remark gets the
    // 备注： prefix.
    QTest::newRow("both") << "语文：张三" << "单周" << "语文：张三\r备注：单周";
    QTest::newRow("teachers only") << "语文：张三" << "" << "语文：张三";
    QTest::newRow("remark only") << "" << "单周" << "备注：单周";
    QTest::newRow("neither") << "" << "" << "";
}

void Print::remarkBlock() {
    QFETCH(QString, teachers);
    QFETCH(QString, remark);
    QFETCH(QString, block);
    QCOMPARE(classprint::remarkBlock(teachers, remark), block);
}

void Print::oneClass_data() {
    QTest::addColumn<bool>("options");
    QTest::newRow("fixed lessons, teachers and remark") << true;
    QTest::newRow("nothing ticked") << false;
}

void Print::oneClass() {
    QFETCH(bool, options);
    FakeUi fake;
    TempSchool school(8);
    installTemplates();
    smallSchool(school);
    const classprint::Options o{options, options, options ? QStringLiteral("单周") : QString()};
    QString why;
    QStringList written;
    // One class prints to a single document; its path comes back in written.
    QVERIFY2(classprint::printClass(1, "高一", 1, o, 8, &why, &written), qPrintable(why));
    QCOMPARE(written.size(), 1);
    const docx::Document d = readBack(written[0]);
    // The document name ends with today's date.
    QCOMPARE(d.name(), "高一（1）班课表_" + QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(d.bookmarkText("bjmc"), "高一（1）班 ");
    QCOMPARE(d.bookmarkText("b11"), "语文");
    // Both lessons of the split class show in one cell, one per line.
    QCOMPARE(d.bookmarkText("b12"), "化学\r物理");
    if (options) {
        // With fixed lessons ticked, slot 25 lists the lesson and then both fixed lessons.
        QCOMPARE(d.bookmarkText("b25"), "数学\r大扫除\r劳动");
        QCOMPARE(d.bookmarkText("b51"), "班会");
        QCOMPARE(d.bookmarkText("bz"), "语文：张三 数学：李四 物理：王五 化学：赵六\r备注：单周");
    } else {
        // Unticked options leave the lesson alone, the Friday fixed slot blank and the remark
        // block empty.
        QCOMPARE(d.bookmarkText("b25"), "数学");
        QCOMPARE(d.bookmarkText("b51"), "");
        QCOMPARE(d.bookmarkText("bz"), "");
    }
}

void Print::gradeCells_data() {
    QTest::addColumn<int>("jnall");
    // With 7 periods the remark row jnall + 3 is row 10, merged down to row 12, so both rows read
    // the remark.
    QTest::newRow("7 periods: remark cell merged over rows 10 to 12") << 7;
    QTest::newRow("9 periods") << 9;
}

void Print::gradeCells() {
    QFETCH(int, jnall);
    FakeUi fake;
    TempSchool school(jnall);
    installTemplates();
    smallSchool(school);
    QString why;
    // Grade 1 with three classes, fixed lessons and the remark 单周 but without teachers; all
    // classes fit in one document.
    const auto docs = classprint::buildGrade(1, "高一", 3, {true, false, "单周"}, jnall, {}, &why);
    QVERIFY2(docs.size() == 1, qPrintable(why));
    // The document is first saved under a new name and then read back.
    const docx::Document d = readBack(docs[0].saveNew("高一全年级班级课表", &why));
    QCOMPARE(d.tableCount(), 3);
    QCOMPARE(d.cellText(1, 1, 1), "高一（1）班课表");
    // Cells go by table, row and column: period p is row p + 2, day d is column d + 2, so slot 11
    // is row 3, column 3.
    QCOMPARE(d.cellText(1, 3, 3), "语文");
    QCOMPARE(d.cellText(1, 4, 3), "化学\r物理");
    // The fixed lesson replaces the lesson in the grade printout.
    QCOMPARE(d.cellText(1, 7, 4), "大扫除\r劳动");
    QCOMPARE(d.cellText(1, 3, 7), "班会");
    QCOMPARE(d.cellText(1, 12, 1), "备注：单周");
    // With 9 periods jnall + 3 is row 12 itself; with 7 it is row 10.
    QCOMPARE(d.cellText(1, jnall + 3, 1), "备注：单周");
    // A class without lessons: title, remark and fixed lessons only.
    QCOMPARE(d.cellText(3, 1, 1), "高一（3）班课表");
    // Class 3 has no lessons of its own, yet still gets the Friday fixed lesson and the remark.
    QCOMPARE(d.cellText(3, 3, 3), "");
    QCOMPARE(d.cellText(3, 3, 7), "班会");
    QCOMPARE(d.cellText(3, 12, 1), "备注：单周");
    // The headings are the template's.
    QCOMPARE(d.cellText(3, 2, 3), "星期一");
}

void Print::gradeDocuments_data() {
    QTest::addColumn<int>("classes");
    QTest::addColumn<QList<int>>("tables");
    // At most 50 classes go into one document: 51 classes take two documents, of 50 and 1.
    QTest::newRow("50") << 50 << QList<int>{50};
    QTest::newRow("51") << 51 << QList<int>{50, 1};
    QTest::newRow("100") << 100 << QList<int>{50, 50};
}

void Print::gradeDocuments() {
    QFETCH(int, classes);
    QFETCH(QList<int>, tables);
    FakeUi fake;
    TempSchool school(9);
    installTemplates();
    school.grade(2, "高二", classes);
    school.subject("语文", 1);
    school.lesson(2, classes, "张三", "语文", 34);
    QList<int> progress;
    QString why;
    QStringList written;
    // Progress packs the class done and the total into one number, j * 1000 + n; the last call for
    // 51 classes gives 51051.
    QVERIFY2(classprint::printGrade(2, "高二", classes, {}, 9, [&](int j, int n) { progress << j * 1000 + n; }, &why,
                                    &written),
             qPrintable(why));
    QCOMPARE(progress.size(), classes);
    QCOMPARE(progress.last(), classes * 1000 + classes);
    QCOMPARE(written.size(), tables.size());
    // Each document's name says which classes it holds.
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    // A single document is named after the grade alone; a later one names its class range, from
    // class 51 to the last.
    if (tables.size() == 1) QVERIFY(written[0].endsWith("/高二各班课表_" + day + ".docx"));
    else QVERIFY(written[1].endsWith(QStringLiteral("/高二各班课表（51-%1班）_").arg(classes) + day + ".docx"));
    // j counts classes across documents, so each document's first and last table carry the right
    // class numbers.
    int j = 0;
    for (int i = 0; i < tables.size(); ++i) {
        const docx::Document d = readBack(written[i]);
        QCOMPARE(d.tableCount(), tables[i]);
        QCOMPARE(d.cellText(1, 1, 1), QStringLiteral("高二（%1）班课表").arg(j + 1));
        j += tables[i];
        QCOMPARE(d.cellText(tables[i], 1, 1), QStringLiteral("高二（%1）班课表").arg(j));
        // No page left behind by a deleted table.
        QCOMPARE(d.package().part("word/document.xml").count("w:type=\"page\""), tables[i] - 1);
    }
    // The only lesson, slot 34 of the last class, is Wednesday period 4: row 6, column 5 of the
    // last table.
    QCOMPARE(readBack(written.last()).cellText(tables.last(), 6, 5), "语文");
    QVERIFY(fake.opened.isEmpty());  // the screen tells and opens, not the printout
}

void Print::teacherTemplates_data() {
    QTest::addColumn<int>("teachers");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tables");
    // One teacher gives a file named after that teacher; more give the grade and the count, with
    // six teachers to a table.
    QTest::newRow("1") << 1 << "教师1老师课表_" << 1;
    QTest::newRow("2") << 2 << "高一教师课表（2位）_" << 1;
    QTest::newRow("3") << 3 << "高一教师课表（3位）_" << 1;
    QTest::newRow("6") << 6 << "高一教师课表（6位）_" << 1;
    QTest::newRow("7") << 7 << "高一教师课表（7位）_" << 2;
    QTest::newRow("31") << 31 << "高一教师课表（31位）_" << 6;
    QTest::newRow("121") << 121 << "高一教师课表（121位）_" << 21;
    QTest::newRow("210") << 210 << "高一教师课表（210位）_" << 35;
}

void Print::teacherTemplates() {
    QFETCH(int, teachers);
    QFETCH(QString, file);
    QFETCH(int, tables);
    FakeUi fake;
    TempSchool school(9);
    installTemplates();
    school.grade(1, "高一", 20);
    const QList<Entry> entries = someEntries(teachers);
    // Teacher i, from 0, teaches class i % 20 + 1 in period 1 of day i % 5 + 1.
    for (int i = 0; i < teachers; ++i) school.lesson(1, i % 20 + 1, entries[i].xm, "语文", 11 + i % 5 * 10);
    int last = 0;
    QString why;
    const QString path = teacherprint::print(entries, {}, 9, [&](int k, int) { last = k; }, &why);
    QVERIFY2(!path.isEmpty(), qPrintable(why));
    QCOMPARE(last, teachers);
    const docx::Document d = readBack(path);
    QVERIFY(d.name().startsWith(file));
    QCOMPARE(d.tableCount(), tables);
    // The last teacher's block: table (T-1) div 6 + 1, position (T-1) mod 6.
    const int pos = (teachers - 1) % 6, r = pos < 3 ? 1 : 15, b = pos % 3;
    QCOMPARE(d.cellText(tables, r + 1, 2 * b + 1), entries.last().xm + "   教师课表");
    // Period 1 sits in row r + 3, and the day's column is (T - 1) % 5 + 3 inside the block; for 31
    // teachers that is Monday, column 3, holding class 11.
    QCOMPARE(d.cellText(tables, r + 2 + 1, (teachers - 1) % 5 + 3 + 8 * b),
             QString::number((teachers - 1) % 20 + 1));
}

void Print::teacherBlocks_data() {
    QTest::addColumn<int>("jnall");
    QTest::newRow("6 periods") << 6;
    QTest::newRow("9 periods") << 9;
}

void Print::teacherBlocks() {
    QFETCH(int, jnall);
    FakeUi fake;
    TempSchool school(jnall);
    installTemplates();
    school.grade(1, "高一", 5);
    school.grade(2, "高二", 5);
    // A combined lesson of classes 3 and 1, and class 3 of grade 2.
    school.lesson(1, 3, "张三", "语文", 12);
    school.lesson(1, 1, "张三", "语文", 12);
    // Slot 23 of grade 2 shows, from grade 1's side, as grade and class: 2.3.
    school.lesson(2, 3, "张三", "语文", 23);
    school.lesson(1, 2, "李四", "数学", 56);
    const QList<Entry> entries = {{"张三", {}, "语文", "高一", 1},
                                  {"李四", {}, "数学", "高一", 1},
                                  {"王五", {}, "英语", "高一", 1},
                                  {"张三", {}, "语文", "高二", 2}};
    QString why;
    const QString path = teacherprint::print(entries, {}, jnall, {}, &why);
    QVERIFY2(!path.isEmpty(), qPrintable(why));
    const docx::Document d = readBack(path);
    // Two grades: no grade in the name; 张三 of both grades counts once.
    QVERIFY2(d.name().startsWith("教师课表（3位）_"), qPrintable(d.name()));
    QCOMPARE(teacherprint::fileName({entries[0], entries[3]}), "张三老师课表");
    // Lower blocks start at row n + 6, as the template test showed.
    const int n = jnall, lower = n + 6;
    QCOMPARE(d.cellText(1, 1, 1), "高一   语文");
    QCOMPARE(d.cellText(1, 2, 1), "张三   教师课表");
    // Monday period 2 is row 1 + 2 + 2, column 3: the combined lesson of classes 1 and 3.
    QCOMPARE(d.cellText(1, 1 + 2 + 2, 3), "1\r3");   // Monday period 2
    QCOMPARE(d.cellText(1, 1 + 2 + 3, 4), "2.3");    // Tuesday period 3
    // Block 1 starts 8 columns further on, so 李四's Friday period 6 is column 7 + 8.
    QCOMPARE(d.cellText(1, 1 + 2 + 6, 7 + 8), "2");  // 李四, Friday period 6
    QCOMPARE(d.cellText(1, 1, 5), "高一   英语");
    // 王五 has no lessons, so the row below his period rows stays empty.
    QCOMPARE(d.cellText(1, 1 + n + 3, 1), "");
    // The fourth teacher: lower row, first block; his week seen from grade 2.
    QCOMPARE(d.cellText(1, lower, 1), "高二   语文");
    QCOMPARE(d.cellText(1, lower + 1, 1), "张三   教师课表");
    // From grade 2 the grade 1 classes carry their grade, 1.1 and 1.3, while his own grade's class
    // is just 3.
    QCOMPARE(d.cellText(1, lower + 2 + 2, 3), "1.1\r1.3");
    QCOMPARE(d.cellText(1, lower + 2 + 3, 4), "3");
    // Blocks 5 and 6 keep the template's content.
    QCOMPARE(d.cellText(1, lower, 3), "");
    QCOMPARE(d.cellText(1, lower + 2, 9), "星期一");
}

void Print::teacherLists() {
    TempSchool school(9);
    school.grade(1, "高一", 2);
    school.grade(2, "高二", 2);
    school.subject("语文", 1);
    school.subject("数学", 2);
    school.assign(2, 1, "语文", "张三");
    school.assign(1, 1, "数学", "王五");
    school.assign(1, 2, "语文", "张三");
    school.assign(1, 2, "数学", "李四");
    // An assignment without a teacher name is not listed: the school search finds four entries,
    // not five.
    school.assign(1, 1, "语文", "");
    auto names = [](const QList<Entry>& l) {
        QStringList r;
        for (const Entry& e : l) r << e.njmc + e.xk + e.xm;
        return r;
    };
    // The expected order is by grade, then subject by its order number, then name.
    QCOMPARE(names(teacherprint::searchSchool({})), QStringList({"高一语文张三", "高一数学李四", "高一数学王五", "高二语文张三"}));
    QCOMPARE(teacherprint::searchSchool({}).first().py, "ZS");
    // The first filter field matches the pinyin initials, as z does here, or the name itself, as 李
    // does below.
    QCOMPARE(names(teacherprint::searchSchool({"z", {}, {}, {}})), QStringList({"高一语文张三", "高二语文张三"}));
    QCOMPARE(names(teacherprint::searchSchool({"李", {}, {}, {}})), QStringList({"高一数学李四"}));
    // Subject, grade and class fields narrow together: 数 in grade 1, class 2 leaves only 李四.
    QCOMPARE(names(teacherprint::searchSchool({{}, "数", "1", "2"})), QStringList({"高一数学李四"}));
    // A class box alone is no filter.
    QCOMPARE(teacherprint::searchSchool({{}, {}, {}, "2"}).size(), 4);
    // Order::Name sorts grade 1's teachers by name; Order::Subject puts 语文 first.
    QCOMPARE(names(teacherprint::gradeList({{}, {}, "1", {}}, teacherprint::Order::Name)),
             QStringList({"高一数学李四", "高一数学王五", "高一语文张三"}));
    QCOMPARE(names(teacherprint::gradeList({{}, {}, "1", {}}, teacherprint::Order::Subject)).first(), "高一语文张三");
    QCOMPARE(names(teacherprint::gradeList({{}, "语文", {}, {}}, teacherprint::Order::Subject)),
             QStringList({"高一语文张三", "高二语文张三"}));
}

void Print::missingTemplateIsNamed() {
    FakeUi fake;
    TempSchool school(9);
    installTemplates();
    smallSchool(school);
    // Removing the 9-period grade template makes the run fail before anything is written.
    QFile::remove(classprint::gradeTemplate(9));
    QString why;
    QStringList written;
    QVERIFY(!classprint::printGrade(1, "高一", 3, {}, 9, {}, &why, &written));
    QVERIFY2(why.contains("模板文件不存在") && why.contains("班级课表9.docx"), qPrintable(why));
    QVERIFY(written.isEmpty());
}

QTEST_GUILESS_MAIN(Print)
#include "tst_print.moc"
