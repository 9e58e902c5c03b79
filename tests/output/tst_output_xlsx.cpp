// The workbook layer: values written and read back with their types,
// templates filled without losing their look, workbooks of other programs
// read, broken files refused with their reason.
#include "foreignbook.h"
#include "package.h"
#include "xlsx.h"
#include "xlsxdesign.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using xlsx::Value;

// Registers Value with Qt's meta-type system so QTest::addColumn and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(xlsx::Value)

namespace {

// Part name of the first worksheet in the packages built here; cellStyles defaults to it and the
// template and page-break tests read it.
const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// The s attribute of every cell of a worksheet part, by cell name (-1: none).
QHash<QString, int> cellStyles(const opc::Package& p, const QString& part = kSheet1) {
    // A cell with no s attribute maps to -1, while QHash::value gives 0 for a cell absent from the
    // part, so the two cases stay apart.
    QHash<QString, int> s;
    QXmlStreamReader r(p.part(part));
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("c")) {
            const auto a = r.attributes();
            s.insert(a.value(QLatin1String("r")).toString(),
                     a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1);
        }
    return s;
}

// An attribute of a cell format (cellXfs/xf) of the styles part.
QString cellFormat(const opc::Package& p, int index, const char* attribute) {
    QXmlStreamReader r(p.part("xl/styles.xml"));
    // The styles part can hold xf elements outside cellXfs, so only those between the cellXfs tags
    // are counted, from index 0.
    bool inCellXfs = false;
    int i = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement && r.name() == QLatin1String("cellXfs")) inCellXfs = true;
        if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) inCellXfs = false;
        // i++ == index compares before counting up, so index 0 is the first xf; a missing
        // attribute yields an empty string.
        if (t == QXmlStreamReader::StartElement && inCellXfs && r.name() == QLatin1String("xf") && i++ == index)
            return r.attributes().value(QLatin1String(attribute)).toString();
    }
    // Returned when the part holds fewer than index + 1 cell formats, distinct from the empty
    // string of a missing attribute.
    return QStringLiteral("none");
}

std::optional<xlsx::Book> readBack(const xlsx::Workbook& wb, QString* why) {
    const opc::Package p = wb.package(why);
    // An empty part list is taken as failure, and why then holds whatever package() put there.
    if (p.names().isEmpty()) return std::nullopt;
    return xlsx::readPackage(p, why);
}

QString between(const QByteArray& xml, const char* from, const char* to) {
    const QString s = QString::fromUtf8(xml);
    // The text runs from the first from up to, but not including, the first to after it, and is
    // empty when either is absent.
    const qsizetype a = s.indexOf(QLatin1String(from));
    const qsizetype b = s.indexOf(QLatin1String(to), a);
    return a < 0 || b < 0 ? QString() : s.mid(a, b - a);
}

}  // namespace

class OutputXlsx : public QObject {
    Q_OBJECT
private slots:
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void cellNames();
    void templateIsFilledAndKept();
    void foreignWorkbooksAreRead();
    void foreignWorkbooksAreFilled();
    void sheetNames_data();
    void sheetNames();
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
    void pageBreaks();
};

void OutputXlsx::valuesRoundTrip_data() {
    QTest::addColumn<Value>("written");
    QTest::addColumn<Value>("read");
    // Rows whose value must come back unchanged list it in both columns.
    auto same = [](const char* name, const Value& v) { QTest::newRow(name) << v << v; };
    same("text", Value(QStringLiteral("张三")));
    same("markup and quotes", Value(QStringLiteral("<a href=\"x\">&amp;'O'Neil'</a>")));
    same("line break", Value(QStringLiteral("语文\n张三")));
    // Every kind of line break is one line feed, as a cell that wraps shows it.
    QTest::newRow("carriage return") << Value(QStringLiteral("语文\r\n张三")) << Value(QStringLiteral("语文\n张三"));
    QTest::newRow("Word's Shift+Enter") << Value(QStringLiteral("语文") + QChar(0x0B) + QStringLiteral("张三"))
                                        << Value(QStringLiteral("语文\n张三"));
    same("control character", Value(QStringLiteral("a") + QChar(1) + QStringLiteral("b\tc")));
    same("escape look-alike", Value(QStringLiteral("_x0041_ and _x005F_")));
    same("blanks kept", Value(QStringLiteral("  两头有空格  ")));
    same("outside the basic plane", Value(QString::fromUtf8("\xF0\xA0\x80\x80 \xF0\x9F\x98\x80")));
    // Empty text reads back as the empty value, not as an empty string.
    QTest::newRow("empty text") << Value(QString()) << Value();
    // 40000 characters are cut to kMaxTextLength on writing.
    QTest::newRow("longer than a cell holds") << Value(QString(40000, QChar(0x5B57)))
                                              << Value(QString(xlsx::kMaxTextLength, QChar(0x5B57)));
    same("whole number", Value(42));
    same("negative decimal", Value(-2.5));
    same("large", Value(123456789012345.0));
    same("binary fraction", Value(0.1 + 0.2));
    same("true", Value(true));
    same("false", Value(false));
    same("date", Value(QDate(2024, 9, 1)));
    same("first day", Value(QDate(1900, 1, 1)));
    same("before March 1900", Value(QDate(1900, 2, 28)));
    same("date and time", Value(QDateTime(QDate(2025, 1, 31), QTime(8, 30, 15))));
    same("error", Value::error(QStringLiteral("#N/A")));
    QTest::newRow("empty") << Value() << Value();
    // A null QVariant of text type gives the empty value, a qlonglong gives the plain whole number
    // 7, and text that looks like a number stays text.
    QTest::newRow("database null") << Value::fromVariant(QVariant(QMetaType(QMetaType::QString))) << Value();
    QTest::newRow("database integer") << Value::fromVariant(QVariant(qlonglong(7))) << Value(7);
    QTest::newRow("database text") << Value::fromVariant(QVariant(QStringLiteral("5"))) << Value(QStringLiteral("5"));
}

void OutputXlsx::valuesRoundTrip() {
    QFETCH(Value, written);
    QFETCH(Value, read);
    xlsx::Workbook wb = xlsx::Workbook::create();
    // set takes the row first, then the column, so the value sits at row 3, column 2, that is B3.
    QVERIFY(wb.set(3, 2, written));
    QVERIFY(wb.set(1, 1, QStringLiteral("另一个单元格")));
    QString why;
    const auto book = readBack(wb, &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& s = book->sheets.at(0);
    QCOMPARE(s.cell(3, 2).type(), read.type());
    QCOMPARE(s.cell(3, 2).text(), read.text());
    // Type and text are compared first, so a failure shows which of them differs before the whole
    // equality is checked.
    QVERIFY(s.cell(3, 2) == read);
    // For an empty value only A1 is filled, so the sheet has 1 row; otherwise B3 makes it 3.
    QCOMPARE(s.rows(), read.isEmpty() ? 1 : 3);
    QCOMPARE(s.cell(1, 1).text(), QStringLiteral("另一个单元格"));
}

void OutputXlsx::cellNames() {
    QCOMPARE(xlsx::cellName(1, 1), QStringLiteral("A1"));
    // Column 27 is one past Z, so AA, and the row number follows the letters.
    QCOMPARE(xlsx::cellName(12, 27), QStringLiteral("AA12"));
    QCOMPARE(xlsx::cellName(xlsx::kMaxRows, xlsx::kMaxColumns), QStringLiteral("XFD1048576"));
    int r = 0, c = 0;
    // The $ marks are accepted and skipped, and AB is 1 × 26 + 2 = 28.
    QVERIFY(xlsx::parseCellName(u"$AB$7", &r, &c));
    QCOMPARE(r, 7);
    QCOMPARE(c, 28);
    // Each is refused: row 0, column XFE one past XFD, row 1048577 one past the last, digits
    // before letters, no row, nothing, and letters after the row.
    for (const char* bad : {"A0", "XFE1", "A1048577", "1A", "A", "", "A1B"})
        QVERIFY2(!xlsx::parseCellName(QString::fromLatin1(bad), &r, &c), bad);
    // set returns false for row 0 and for a column one past the last.
    QVERIFY(!xlsx::Workbook::create().set(0, 1, 1));
    QVERIFY(!xlsx::Workbook::create().set(1, xlsx::kMaxColumns + 1, 1));
}

void OutputXlsx::templateIsFilledAndKept() {
    // A template: a merged title, headings, one styled data row, a column
    // of dates, widths, frozen headings, print titles.
    xlsx::Design d;
    xlsx::Style heading;
    heading.bold = true;
    heading.border = true;
    xlsx::Style data;
    data.border = true;
    xlsx::Style chineseDate = data;
    chineseDate.numberFormat = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    // The trailing comment gives their indexes, 1 heading, 2 data and 3 date, as the cells and
    // checks below use them.
    d.styles << heading << data << chineseDate;  // 1, 2, 3
    xlsx::SheetDesign& s = d.sheets[0];
    // Each cell is row, column, value, style: a styled title row across columns 1 to 3, two
    // headings in row 2, a styled empty A3 and an empty date cell D3.
    s.cells = {{1, 1, QStringLiteral("标题"), 1}, {1, 2, {}, 1}, {1, 3, {}, 1}, {2, 1, QStringLiteral("姓名"), 1},
               {2, 2, QStringLiteral("学科"), 1}, {3, 1, {}, 2},                  {3, 4, {}, 3}};
    // The title cells in row 1, columns 1 to 3, are merged into one.
    s.merges << xlsx::Range{1, 1, 1, 3};
    s.columns << xlsx::SheetDesign::Column{1, 2, 12};
    s.rowHeights.insert(3, 30);
    s.frozenRows = 2;
    s.repeatRows = 2;
    s.landscape = true;
    s.header = QStringLiteral("测试");
    QTemporaryDir dir;
    const QString templ = dir.filePath("模板.xltx");
    // With true, build makes a template; its bytes are kept to prove below that filling and saving
    // leave the file unchanged.
    QVERIFY(xlsx::build(d, true).write(templ));
    QFile f(templ);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    QString why;
    auto wb = xlsx::Workbook::open(templ, &why);
    QVERIFY2(wb, qPrintable(why));
    wb->set(2, 1, QStringLiteral("教师"));         // a heading cell
    wb->set(3, 1, QStringLiteral("张三"));         // the styled data row
    wb->set(10, 2, QStringLiteral("数学"));        // below the template's rows
    wb->set(2, 6, QStringLiteral("备注"));         // right of its columns
    wb->set(10, 4, QDate(2024, 9, 1));             // below the date column
    wb->set(11, 1, QDateTime(QDate(2024, 9, 2), QTime(7, 45)));  // a date where none was
    const QString out = dir.filePath("结果.xlsx");
    QVERIFY2(wb->save(out, &why), qPrintable(why));
    // A second save to the same path is refused, so the first result stays.
    QVERIFY(!wb->save(out, &why));  // never replaces a file

    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);  // the template is only read

    const auto pkg = opc::Package::read(out, &why);
    QVERIFY2(pkg, qPrintable(why));
    const QHash<QString, int> st = cellStyles(*pkg);
    // Cells written over keep their template style: A2 the heading style 1, A3 the data style 2.
    QCOMPARE(st.value("A2"), 1);
    QCOMPARE(st.value("A3"), 2);
    // B10 lies below the template rows and takes style 2 from the last template row.
    QCOMPARE(st.value("B10"), 2);  // looks like the last template row
    // F2 lies right of the template's columns and takes the heading style of row 2's last styled
    // cell.
    QCOMPARE(st.value("F2"), 1);   // looks like the row's last template cell
    // D10 under the date column keeps style 3, while A11 gets a date where style 2 has no date
    // format, so a new cell format 4 is added.
    QCOMPARE(st.value("D10"), 3);  // the template's own date format
    QCOMPARE(st.value("A11"), 4);  // a new date format made from A3's look
    // Format 4 copies format 2's border and takes a new number format with id 165.
    QCOMPARE(cellFormat(*pkg, 4, "borderId"), cellFormat(*pkg, 2, "borderId"));
    QCOMPARE(cellFormat(*pkg, 4, "numFmtId"), QStringLiteral("165"));
    // Rows made below the template take its last row's height.
    QVERIFY(QString::fromUtf8(pkg->part(kSheet1)).contains(QLatin1String("<row r=\"10\" ht=\"30\" customHeight=\"1\">")));

    // Everything around the cells is the template's, except the extent.
    const QByteArray t = xlsx::build(d, true).part(kSheet1);
    // The parts before and after sheetData must equal those of a freshly built template, compared
    // as text.
    QCOMPARE(between(pkg->part(kSheet1), "<sheetViews", "<sheetData"), between(t, "<sheetViews", "<sheetData"));
    QCOMPARE(between(pkg->part(kSheet1), "</sheetData>", "</worksheet>"), between(t, "</sheetData>", "</worksheet>"));
    // Only the extent changes: row 11 and column F are the furthest written cells.
    QVERIFY(QString::fromUtf8(pkg->part(kSheet1)).contains(QLatin1String("<dimension ref=\"A1:F11\"/>")));
    QVERIFY(pkg->part("[Content_Types].xml").contains("spreadsheetml.sheet.main+xml"));
    // The saved content type is that of a workbook, not of a template.
    QVERIFY(!pkg->part("[Content_Types].xml").contains("template.main"));

    const auto book = xlsx::read(out, &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& r = book->sheets[0];
    QCOMPARE(r.cell(1, 1).text(), QStringLiteral("标题"));
    QCOMPARE(r.cell(2, 1).text(), QStringLiteral("教师"));
    QCOMPARE(r.cell(2, 2).text(), QStringLiteral("学科"));
    QCOMPARE(r.cell(3, 1).text(), QStringLiteral("张三"));
    QVERIFY(r.cell(10, 4) == Value(QDate(2024, 9, 1)));
    QVERIFY(r.cell(11, 1) == Value(QDateTime(QDate(2024, 9, 2), QTime(7, 45))));
    // The merge and the extent read back, with 11 rows and 6 columns set by A11 and F2.
    QCOMPARE(r.merged, QList<xlsx::Range>{(xlsx::Range{1, 1, 1, 3})});
    QCOMPARE(r.rows(), 11);
    QCOMPARE(r.columns(), 6);
}

void OutputXlsx::foreignWorkbooksAreRead() {
    QString why;
    // The expected values below describe the workbook that foreignPackage returns.
    const auto book = xlsx::readPackage(foreignPackage(), &why);
    QVERIFY2(book, qPrintable(why));
    QCOMPARE(book->names(), QStringList({"数据", "Sheet1"}));
    // Lookup by sheet name ignores case, and a name not in the book returns nothing.
    QVERIFY(book->sheet("sheet1"));
    QVERIFY(!book->sheet("Sheet2"));
    const xlsx::Sheet& s = *book->sheet("数据");
    QCOMPARE(s.cell(1, 1).text(), QStringLiteral("语文"));
    QVERIFY(s.cell(1, 2).isEmpty());
    // Runs are joined, keeping the trailing blank, and the phonetic text is not part of the value.
    QCOMPARE(s.cell(1, 3).text(), QStringLiteral("张三 "));  // runs joined, phonetic guide left out
    QCOMPARE(s.cell(2, 1).text(), QStringLiteral("内联"));
    QVERIFY(s.cell(2, 2) == Value(true));
    QVERIFY(s.cell(2, 3) == Value::error("#DIV/0!"));
    QVERIFY(s.cell(2, 4) == Value(2));
    QVERIFY(s.cell(2, 5) == Value("ab"));
    QVERIFY(s.cell(5, 1) == Value(QDate(1904, 1, 1)));  // the 1904 date system
    QVERIFY(s.cell(5, 2) == Value(QDate(1905, 1, 1)));  // a custom date format
    QVERIFY(s.cell(5, 3) == Value(1234.5));             // a number format
    QVERIFY(s.cell(5, 4) == Value(7));                  // [Red] and a quoted d are no date
    QVERIFY(s.cell(5, 5) == Value(QDateTime(QDate(2024, 9, 1), QTime(8, 0))));
    QVERIFY(s.cell(5, 6) == Value("a\rb"));
    // One cell at the last row and column makes rows() and columns() the maxima, while the empty
    // Sheet1 reports 0 rows.
    QVERIFY(s.cell(xlsx::kMaxRows, xlsx::kMaxColumns) == Value(1));
    QCOMPARE(s.rows(), xlsx::kMaxRows);
    QCOMPARE(s.columns(), xlsx::kMaxColumns);
    QCOMPARE(s.merged, QList<xlsx::Range>{(xlsx::Range{1, 1, 1, 2})});
    QCOMPARE(book->sheet("Sheet1")->rows(), 0);
}

void OutputXlsx::foreignWorkbooksAreFilled() {
    QString why;
    auto wb = xlsx::Workbook::fromPackage(foreignPackage(), &why);
    QVERIFY2(wb, qPrintable(why));
    // The workbook starts on the first listed sheet.
    QCOMPARE(wb->sheetName(), QStringLiteral("数据"));
    wb->set(1, 2, QStringLiteral("新"));
    wb->set(2, 1, 5);
    wb->set(3, 1, QDate(2024, 1, 2));
    // selectSheet matches names regardless of case, and it returns false for a name not in the
    // book.
    QVERIFY(wb->selectSheet("SHEET1"));
    wb->set(4, 4, QStringLiteral("第二张"));
    QVERIFY(!wb->selectSheet("没有"));
    const opc::Package p = wb->package(&why);
    QVERIFY2(!p.names().isEmpty(), qPrintable(why));
    // The part keeps its own prefix for what is written into it.
    QVERIFY(p.part("xl/worksheets/a.xml").contains("<x:c r=\"B1\" t=\"s\"><x:v>3</x:v></x:c>"));
    const auto book = xlsx::readPackage(p, &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& s = book->sheets[0];
    QCOMPARE(s.cell(1, 1).text(), QStringLiteral("语文"));
    QCOMPARE(s.cell(1, 2).text(), QStringLiteral("新"));
    QCOMPARE(s.cell(1, 3).text(), QStringLiteral("张三 "));
    QVERIFY(s.cell(2, 1) == Value(5));
    QVERIFY(s.cell(2, 4) == Value(2));
    // The date must read back as written, even though the book counts from 1904.
    QVERIFY(s.cell(3, 1) == Value(QDate(2024, 1, 2)));  // written in the 1904 system
    QVERIFY(s.cell(xlsx::kMaxRows, xlsx::kMaxColumns) == Value(1));
    // The text written after selectSheet lands on the second sheet.
    QCOMPARE(book->sheets[1].cell(4, 4).text(), QStringLiteral("第二张"));
}

void OutputXlsx::sheetNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("grade") << QStringLiteral("高一") << QString();
    QTest::newRow("quote inside") << QStringLiteral("O'Neil") << QString();
    // 31 characters is the longest name accepted; 32 is refused with a reason that mentions 31.
    QTest::newRow("31 characters") << QString(31, u'年') << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("不能为空");
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("不能为空");
    QTest::newRow("32 characters") << QString(32, u'年') << QStringLiteral("31");
    QTest::newRow("slash") << QStringLiteral("高一/二") << QStringLiteral("不允许的字符");
    QTest::newRow("brackets") << QStringLiteral("[高一]") << QStringLiteral("不允许的字符");
    QTest::newRow("colon") << QStringLiteral("a:b") << QStringLiteral("不允许的字符");
    QTest::newRow("leading quote") << QStringLiteral("'高一") << QStringLiteral("单引号");
    // history is refused as reserved, and sheet2 clashes with Sheet2 regardless of case.
    QTest::newRow("reserved") << QStringLiteral("history") << QStringLiteral("保留");
    QTest::newRow("another sheet's") << QStringLiteral("sheet2") << QStringLiteral("已有");
}

void OutputXlsx::sheetNames() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    xlsx::Design d;
    d.sheets[0].repeatRows = 2;
    d.sheets << xlsx::SheetDesign{};
    d.sheets[1].name = QStringLiteral("Sheet2");
    auto wb = xlsx::Workbook::fromPackage(xlsx::build(d));
    QVERIFY(wb);
    QString why;
    // renameSheet succeeds exactly for rows with no reason; any why contains the empty reason, so
    // only refusals are really checked on the next line.
    QCOMPARE(wb->renameSheet(name, &why), reason.isEmpty());
    QVERIFY2(why.contains(reason), qPrintable(why));
    const opc::Package p = wb->package();
    const QString workbook = QString::fromUtf8(p.part("xl/workbook.xml"));
    // A refused name leaves the sheet called Sheet1.
    const QString expected = reason.isEmpty() ? name : QStringLiteral("Sheet1");
    QCOMPARE(wb->sheetName(), expected);
    QCOMPARE(xlsx::readPackage(p)->names(), QStringList({expected, "Sheet2"}));
    // The print titles follow the sheet.
    QString quoted = expected;
    // Single quotes inside a name are doubled, so O'Neil appears as 'O''Neil'!$1:$2, the print
    // titles for rows 1 to 2 that repeatRows set.
    quoted.replace(u'\'', QStringLiteral("''"));
    QVERIFY2(workbook.contains(u'\'' + quoted + QStringLiteral("'!$1:$2")), qPrintable(workbook));
}

void OutputXlsx::brokenFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxCells");
    QTest::addColumn<qint64>("maxPart");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("templateToo");  // refused as a template as well

    xlsx::Design d;
    d.sheets[0].cells << xlsx::SheetDesign::Cell{1, 1, QStringLiteral("年级"), 0};
    const opc::Package good = xlsx::build(d);
    // Each row starts from a copy of the good package: a null QByteArray, as {} gives, removes the
    // part, and any other bytes replace it.
    auto with = [&](const QString& part, const QByteArray& xml) {
        opc::Package p = good;
        if (xml.isNull()) p.removePart(part);
        else p.setPart(part, xml);
        return p.toBytes();
    };
    // Wraps row elements in a minimal worksheet of the main namespace.
    auto sheet = [](const QByteArray& data) {
        return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + data +
               "</sheetData></worksheet>";
    };
    // Limits for the rows that do not test a limit: 2000000 cells and 64 << 20, that is 64 MiB,
    // per part.
    const qint64 cells = 2'000'000, part = 64 << 20;
    const QByteArray bytes = good.toBytes();
    QTest::newRow("text") << QByteArray("年级,班级\n高一,1\n") << cells << part << "不是" << true;
    QTest::newRow("old format or password") << QByteArray::fromHex("d048f4bd4db907b6") + QByteArray(600, '\0') << cells
                                            << part << ".xls" << true;
    QTest::newRow("truncated") << bytes.left(bytes.size() / 2) << cells << part << "" << true;
    // 8 << 20 blanks, 8 MiB, against a 1 << 20, 1 MiB, part limit, so only the expanded size trips
    // it.
    QTest::newRow("zip bomb") << with(kSheet1, sheet(QByteArray(8 << 20, ' '))) << cells << qint64(1 << 20) << "过大"
                              << true;
    QTest::newRow("no workbook") << with("xl/workbook.xml", {}) << cells << part << "找不到工作簿" << true;
    QTest::newRow("no sheets") << with("xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>")
                               << cells << part << "没有工作表" << true;
    QTest::newRow("sheet part missing") << with(kSheet1, {}) << cells << part << "缺少工作表" << true;
    // The c element is closed by </row>, so the reason names the sheet part and a position in it.
    QTest::newRow("sheet not well-formed") << with(kSheet1, sheet("<row><c r=\"A1\"><v>1</v></row>")) << cells << part
                                           << "sheet1.xml 第" << true;
    QTest::newRow("strings not well-formed") << with("xl/sharedStrings.xml", "<sst><si><t>年级</si></sst>") << cells
                                             << part << "sharedStrings.xml" << true;
    // No shared string with index 9 exists in the good book.
    QTest::newRow("string out of range") << with(kSheet1, sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"))
                                         << cells << part << "文字条目" << false;
    QTest::newRow("not a number") << with(kSheet1, sheet("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>")) << cells
                                  << part << "数值" << false;
    QTest::newRow("bad reference") << with(kSheet1, sheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>")) << cells
                                   << part << "A0" << true;
    // Row 2000000 lies past kMaxRows, 1048576.
    QTest::newRow("bad row") << with(kSheet1, sheet("<row r=\"2000000\"><c><v>1</v></c></row>")) << cells << part
                             << "行号" << true;
    QByteArray many;
    for (int r = 1; r <= 100; ++r) {
        many += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 20; ++c) many += "<c><v>1</v></c>";
        many += "</row>";
    }
    // 100 rows of 20 cells make 2000 cells against a limit of 1000.
    QTest::newRow("too many cells") << with(kSheet1, sheet(many)) << qint64(1000) << part << "单元格过多" << false;
    // Each entity repeats the one before ten times, so a is 10 characters, b is 100, and h is
    // 10^8. A reader that expanded it would build 10^8 characters; the reason only has to name the
    // part.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>";
    QTest::newRow("entity expansion") << with("xl/sharedStrings.xml", laughs + "<sst><si><t>&h;</t></si></sst>")
                                      << cells << part << "sharedStrings.xml" << true;
}

void OutputXlsx::brokenFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxCells);
    QFETCH(qint64, maxPart);
    QFETCH(QString, reason);
    QFETCH(bool, templateToo);
    xlsx::Limits limits;
    limits.maxCells = maxCells;
    limits.package.maxPartBytes = maxPart;
    QString why;
    // Each input is refused from bytes, from a file, and, where templateToo holds, as a template,
    // and the reason must show in every message.
    QVERIFY(!xlsx::readBytes(bytes, &why, limits));
    QVERIFY(!why.isEmpty());
    QVERIFY2(why.contains(reason), qPrintable(why));

    QTemporaryDir dir;
    const QString path = dir.filePath("坏.xlsx");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // why is cleared so that a message left from the previous call cannot satisfy the check.
    why.clear();
    QVERIFY(!xlsx::read(path, &why, limits));
    QVERIFY2(why.contains(reason), qPrintable(why));
    if (templateToo) {
        why.clear();
        // Workbook::open takes only the package limits, and the too-many-cells row, which needs
        // the cell limit, sets templateToo to false.
        QVERIFY(!xlsx::Workbook::open(path, &why, limits.package));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }
}

// Manual page breaks: in their place among the elements after the cells,
// replaced by a second call, gone with an empty list; a foreign template's
// own breaks replaced too.
void OutputXlsx::pageBreaks() {
    // Serializes the workbook and returns its first sheet part as text.
    auto sheetOf = [](const xlsx::Workbook& wb) { return QString::fromUtf8(wb.package().part(kSheet1)); };
    xlsx::Design d;
    // With a3 set, the page setup shows paperSize 8.
    d.sheets[0].a3 = true;
    d.sheets[0].header = QStringLiteral("页眉");
    auto wb = xlsx::Workbook::fromPackage(xlsx::build(d, true));
    QVERIFY(wb);
    wb->set(20, 1, QStringLiteral("x"));
    // Rows 5 and 12 give ids 4 and 11, each id being the row before the break. The duplicate 12
    // adds nothing, and row 1 gives no break, so the count is 2.
    wb->setPageBreaks({12, 5, 12, 1});
    QString sheet = sheetOf(*wb);
    QVERIFY(sheet.contains("paperSize=\"8\""));
    const QString breaks = "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"4\" max=\"16383\" man=\"1\"/>"
                           "<brk id=\"11\" max=\"16383\" man=\"1\"/></rowBreaks>";
    QVERIFY2(sheet.contains(breaks), qPrintable(sheet.right(500)));
    // The breaks come after the header and footer and before the end of the worksheet.
    QVERIFY(sheet.indexOf("</headerFooter>") < sheet.indexOf("<rowBreaks"));
    QVERIFY(sheet.indexOf("<rowBreaks") < sheet.indexOf("</worksheet>"));
    // A second call replaces the breaks, so row 7 leaves one rowBreaks with id 6.
    wb->setPageBreaks({7});
    sheet = sheetOf(*wb);
    QCOMPARE(sheet.count("<rowBreaks"), 1);
    QVERIFY(sheet.contains("<brk id=\"6\""));
    // An empty list removes the element altogether.
    wb->setPageBreaks({});
    QVERIFY(!sheetOf(*wb).contains("rowBreaks"));
    // A template that has breaks and a drawing after them.
    opc::Package p = xlsx::build(d, true);
    QString foreign = QString::fromUtf8(p.part(kSheet1));
    // A template's own breaks, followed by a drawing, must be replaced in place, so the new breaks
    // stay before the drawing.
    foreign.replace("</worksheet>", "<rowBreaks count=\"1\"><brk id=\"2\"/></rowBreaks><drawing r:id=\"rId9\"/></worksheet>");
    p.setPart(kSheet1, foreign.toUtf8());
    auto other = xlsx::Workbook::fromPackage(p);
    QVERIFY(other);
    other->setPageBreaks({4});
    sheet = sheetOf(*other);
    QCOMPARE(sheet.count("<rowBreaks"), 1);
    QVERIFY(!sheet.contains("<brk id=\"2\""));
    QVERIFY(sheet.indexOf("<rowBreaks") < sheet.indexOf("<drawing"));
}

QTEST_GUILESS_MAIN(OutputXlsx)
#include "tst_output_xlsx.moc"
