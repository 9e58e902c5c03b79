// The word-processor document layer: bookmarks, cells, table deletion,
// templates left untouched and damaged templates refused.
#include "docx.h"
#include "appcontext.h"
#include "testkit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A package around a body; the prefix of the main namespace may vary.
opc::Package docPackage(const QByteArray& body, const QByteArray& prefix = "w",
                        const QByteArray& type = "document.main") {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + kW + "\"><w:body>" + body +
                     "<w:sectPr/></w:body></w:document>";
    if (prefix != "w") xml.replace("w:", prefix + ":").replace("xmlns:w=", "xmlns:" + prefix + "=");
    opc::Package p;
    p.setPart("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
              "PartName=\"/word/main.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                  type + "+xml\"/></Types>");
    p.setPart("_rels/.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
              "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"/word/main.xml\"/></Relationships>");
    p.setPart("word/main.xml", xml);
    return p;
}

// A table of rows of cells; "|" separates cells, a cell may start with
// "span2:" or "restart:" / "cont:" (vertical merge).
QByteArray table(const QList<QByteArray>& rows) {
    QByteArray t = "<w:tbl><w:tblPr/><w:tblGrid/>";
    for (const QByteArray& r : rows) {
        t += "<w:tr>";
        for (QByteArray c : r.split('|')) {
            QByteArray pr;
            if (c.startsWith("span2:")) pr = "<w:gridSpan w:val=\"2\"/>", c = c.mid(6);
            if (c.startsWith("restart:")) pr = "<w:vMerge w:val=\"restart\"/>", c = c.mid(8);
            if (c.startsWith("cont:")) pr = "<w:vMerge/>", c = c.mid(5);
            t += "<w:tc>" + (pr.isEmpty() ? QByteArray() : "<w:tcPr>" + pr + "</w:tcPr>") +
                 "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>" + c +
                 "</w:t></w:r></w:p></w:tc>";
        }
        t += "</w:tr>";
    }
    return t + "</w:tbl>";
}

const QByteArray kSeparator = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

docx::Document open(const opc::Package& p) {
    QString why;
    auto d = docx::Document::fromPackage(p, "测试模板", &why);
    if (!d) qFatal("cannot open: %s", qPrintable(why));
    return *d;
}

// The document written and read back as a file would be.
docx::Document roundTrip(const docx::Document& d) {
    QString why;
    auto back = opc::Package::fromBytes(d.package().toBytes(&why), &why);
    if (!back) qFatal("cannot write: %s", qPrintable(why));
    return open(*back);
}

QByteArray sha(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

class OutputDocx : public QObject {
    Q_OBJECT
private slots:
    void typingAtBookmarks();
    void cellsFollowTheGrid();
    void cellTextKeepsFormattingAndBreaks();
    void tablesAreDeletedFromTheEnd();
    void missingPartsAreNamed();
    void damagedTemplatesAreRefused_data();
    void damagedTemplatesAreRefused();
    void showWritesANewFileAndLeavesTheTemplate();
};

void OutputDocx::typingAtBookmarks() {
    docx::Document d = open(docPackage(
        "<w:p><w:pPr><w:rPr><w:sz w:val=\"44\"/></w:rPr></w:pPr><w:bookmarkStart w:id=\"1\" w:name=\"bjmc\"/>"
        "<w:bookmarkEnd w:id=\"1\"/><w:r><w:rPr><w:b/></w:rPr><w:t>课程表</w:t></w:r></w:p>"
        "<w:p><w:bookmarkStart w:id=\"2\" w:name=\"placeholder\"/><w:r><w:t>[旧文字]</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"2\"/><w:r><w:t>之后</w:t></w:r></w:p>"
        "<w:bookmarkStart w:id=\"3\" w:name=\"outside\"/><w:bookmarkEnd w:id=\"3\"/>"
        "<w:p><w:pPr><w:rPr><w:i/></w:rPr></w:pPr></w:p>"));
    QVERIFY(d.typeAtBookmark("bjmc", "高一（3）班 "));
    QVERIFY(d.typeAtBookmark("placeholder", "语文\r数学"));
    QVERIFY(d.typeAtBookmark("placeholder", "\r班会"));
    QVERIFY(d.typeAtBookmark("outside", "备注：无"));
    const docx::Document back = roundTrip(d);
    QCOMPARE(back.bookmarkText("bjmc"), "高一（3）班 ");
    QCOMPARE(back.bookmarkText("placeholder"), "语文\r数学\r班会");
    QCOMPARE(back.text(), "高一（3）班 课程表\r语文\r数学\r班会之后\r备注：无");
    // The typed title takes the formatting of the text beside it; breaks
    // are line breaks, not new paragraphs.
    const QByteArray xml = d.package().part("word/main.xml");
    QVERIFY(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">高一（3）班 </w:t></w:r>"));
    QVERIFY(xml.contains("<w:t xml:space=\"preserve\">语文</w:t><w:br/><w:t xml:space=\"preserve\">数学</w:t>"));
    QVERIFY(xml.contains("<w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">备注：无</w:t>"));
    QVERIFY(!xml.contains("旧文字"));
}

void OutputDocx::cellsFollowTheGrid() {
    // Row 2: a cell over two grid columns counts once. Rows 3 and 4: the
    // first cell is merged downwards, so (4,1) is the merged cell of row 3.
    docx::Document d = open(docPackage(table({"a|b|c", "span2:wide|c2", "restart:top|x", "cont:|y"}), "ns0"));
    QCOMPARE(d.tableCount(), 1);
    QCOMPARE(d.rowCount(1), 4);
    QCOMPARE(d.cellCount(1, 1), 3);
    QCOMPARE(d.cellCount(1, 2), 2);
    QVERIFY(d.setCellText(1, 2, 2, "第二格"));
    QVERIFY(d.setCellText(1, 4, 1, "合并"));
    QVERIFY(d.setCellText(1, 4, 2, "y2"));
    const docx::Document back = roundTrip(d);
    QCOMPARE(back.cellText(1, 2, 1), "wide");
    QCOMPARE(back.cellText(1, 2, 2), "第二格");
    QCOMPARE(back.cellText(1, 3, 1), "合并");
    QCOMPARE(back.cellText(1, 4, 1), "合并");
    QCOMPARE(back.cellText(1, 4, 2), "y2");
    QVERIFY(d.package().part("word/main.xml").contains("<ns0:t xml:space=\"preserve\">第二格</ns0:t>"));
}

void OutputDocx::cellTextKeepsFormattingAndBreaks() {
    docx::Document d = open(docPackage(
        "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"900\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr>"
        "<w:sz w:val=\"30\"/></w:rPr></w:pPr></w:p><w:p><w:r><w:t>second paragraph</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>"));
    QVERIFY(d.setCellText(1, 1, 1, "语文\r\n数学\n英语"));
    QVERIFY(d.setCellText(1, 1, 2, QString()));
    const QByteArray xml = d.package().part("word/main.xml");
    // One paragraph, the first one's alignment, the mark's size for the text.
    QVERIFY(xml.contains("<w:tc><w:tcPr><w:tcW w:w=\"900\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr><w:sz w:val=\"30\"/></w:rPr></w:pPr>"
                         "<w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr><w:t xml:space=\"preserve\">语文</w:t><w:br/>"));
    QVERIFY(!xml.contains("second paragraph"));
    const docx::Document back = roundTrip(d);
    QCOMPARE(back.cellText(1, 1, 1), "语文\r数学\r英语");
    QCOMPARE(back.cellText(1, 1, 2), QString());
}

void OutputDocx::tablesAreDeletedFromTheEnd() {
    QByteArray body;
    for (int k = 1; k <= 5; ++k) body += (k > 1 ? kSeparator : QByteArray()) + table({"表" + QByteArray::number(k)});
    body += "<w:p/>";
    docx::Document d = open(docPackage(body));
    QCOMPARE(d.tableCount(), 5);
    for (int k = 5; k > 2; --k) QVERIFY(d.deleteTable(k));
    const docx::Document back = roundTrip(d);
    QCOMPARE(back.tableCount(), 2);
    QCOMPARE(back.cellText(2, 1, 1), "表2");
    // The page breaks of the deleted tables went with them.
    QCOMPARE(back.package().part("word/main.xml").count("w:type=\"page\""), 1);
    QVERIFY(d.deleteTable(1));
    QCOMPARE(d.cellText(1, 1, 1), "表2");
    QCOMPARE(d.package().part("word/main.xml").count("w:type=\"page\""), 0);
}

void OutputDocx::missingPartsAreNamed() {
    docx::Document d = open(docPackage(table({"a|b"}) + "<w:p/>"));
    QString why;
    QVERIFY(!d.typeAtBookmark("b59", "语文", &why));
    QCOMPARE(why, "模板“测试模板”中没有书签“b59”");
    QVERIFY(!d.setCellText(2, 1, 1, "x", &why));
    QCOMPARE(why, "模板“测试模板”中没有第 2 个表格");
    QVERIFY(!d.setCellText(1, 1, 3, "x", &why));
    QCOMPARE(why, "模板“测试模板”的第 1 个表格中没有第 1 行第 3 列的单元格");
    QVERIFY(!d.deleteTable(50, &why));
    QCOMPARE(why, "模板“测试模板”中没有第 50 个表格");
}

void OutputDocx::damagedTemplatesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = docPackage("<w:p/>").toBytes();
    opc::Package noBody = docPackage("<w:p/>");
    noBody.removePart("word/main.xml");
    opc::Package badXml = docPackage("<w:p>");
    opc::Package sheet;
    sheet.setPart("word/document.xml", "<worksheet xmlns=\"urn:x\"/>");
    QTest::newRow("not a zip") << QByteArray("plain text") << "已损坏";
    QTest::newRow("truncated") << good.left(good.size() / 2) << "已损坏";
    QTest::newRow("no document part") << noBody.toBytes() << "缺少文档正文";
    QTest::newRow("broken xml") << badXml.toBytes() << "不是有效的 XML";
    QTest::newRow("not a document") << sheet.toBytes() << "不是文字处理文档";
}

void OutputDocx::damagedTemplatesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("班级课表9.docx");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString why;
    QVERIFY(!docx::Document::fromTemplate(path, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QVERIFY2(why.contains("班级课表9"), qPrintable(why));
    QVERIFY(!docx::Document::fromTemplate(dir.filePath("教师课表js1.docx"), &why));
    QVERIFY(why.startsWith("模板文件不存在：") && why.contains("教师课表js1.docx"));
}

void OutputDocx::showWritesANewFileAndLeavesTheTemplate() {
    FakeUi fake;
    QTemporaryDir dir;
    app::setProgramDir(dir.path());
    QDir().mkpath(dir.filePath("data"));
    QSettings(dir.filePath("data/paike.ini"), QSettings::IniFormat).setValue("output/folder", dir.filePath("out"));
    const QString path = dir.filePath("班级课表one9.docx");
    QVERIFY(docPackage("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"bz\"/><w:bookmarkEnd w:id=\"0\"/></w:p>",
                       "w", "template.main")
                .write(path));
    const QByteArray before = sha(path);
    QString why;
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        auto d = docx::Document::fromTemplate(path, &why);
        QVERIFY2(d, qPrintable(why));
        QCOMPARE(d->name(), "班级课表one9");
        QVERIFY(d->typeAtBookmark("bz", "备注：第" + QString::number(i + 1) + "份"));
        const QString written = d->saveNew("高一（1）班课表", &why);
        QVERIFY2(!written.isEmpty(), qPrintable(why));
        paths << written;
    }
    QCOMPARE(sha(path), before);
    // The second file of the day gets "(2)": nothing is overwritten.
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(paths, (QStringList{dir.filePath("out/高一（1）班课表_" + day + ".docx"),
                                 dir.filePath("out/高一（1）班课表_" + day + "(2).docx")}));
    for (int i = 0; i < 2; ++i) {
        auto shown = docx::Document::fromTemplate(paths[i], &why);
        QVERIFY2(shown, qPrintable(why));
        QCOMPARE(shown->bookmarkText("bz"), "备注：第" + QString::number(i + 1) + "份");
        // A document made from a template is a plain document.
        QVERIFY(!shown->package().part("[Content_Types].xml").contains("template.main"));
    }
}

QTEST_GUILESS_MAIN(OutputDocx)
#include "tst_output_docx.moc"
