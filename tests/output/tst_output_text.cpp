// Text with characters no document may hold, through every writer: the
// .docx, the .xlsx, the web page and the calendar each come out well formed,
// with the line breaks as breaks and the forbidden characters left out.
#include "docx.h"
#include "html.h"
#include "ics.h"
#include "textchars.h"
#include "xlsx.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A one-cell table in a bare document.
opc::Package oneCell() {
    opc::Package p;
    p.setPart("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
              "PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
              "wordprocessingml.document.main+xml\"/></Types>");
    p.setPart("_rels/.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
              "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"/word/document.xml\"/></Relationships>");
    p.setPart("word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
              "wordprocessingml/2006/main\"><w:body><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>"
              "<w:sectPr/></w:body></w:document>");
    return p;
}

// Why an XML reader refuses the bytes; empty when it takes them whole.
QString xmlProblem(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);
    while (!r.atEnd()) r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

QString u(char16_t c) { return QString(QChar(c)); }

}  // namespace

class OutputText : public QObject {
    Q_OBJECT
private slots:
    void forbiddenCharactersLeftOutAndBreaksKept_data();
    void forbiddenCharactersLeftOutAndBreaksKept();
};

void OutputText::forbiddenCharactersLeftOutAndBreaksKept_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");  // what the reader of the file sees
    QTest::newRow("NUL in a name") << "张" + u(0) + "三" << QStringList{"张三"};
    QTest::newRow("Word's Shift+Enter") << "早读" + u(0x0B) + "班会" << QStringList{"早读", "班会"};
    QTest::newRow("newlines of each system") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("page break and separators") << "a" + u(0x0C) + "b" + u(0x2028) + "c" + u(0x2029) + "d"
                                               << QStringList{"a", "b", "c", "d"};
    QTest::newRow("other control characters") << "a" + u(1) + u(0x1B) + u(0x1F) + u(0x7F) + u(0x85) + u(0x9F) + "b"
                                              << QStringList{"ab"};
    QTest::newRow("non-characters") << "a" + u(0xFFFE) + u(0xFFFF) + "b" << QStringList{"ab"};
    QTest::newRow("half a surrogate pair") << "a" + u(0xD83D) + "b" + u(0xDE00) << QStringList{"ab"};
    QTest::newRow("a whole pair and markup stay") << "😀<&>\"'\t" << QStringList{"😀<&>\"'\t"};
}

void OutputText::forbiddenCharactersLeftOutAndBreaksKept() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(textchars::lines(text), lines);

    // The word-processor document: a cell, and the bytes as a file holds them.
    QString why;
    auto doc = docx::Document::fromPackage(oneCell(), "测试", &why);
    QVERIFY2(doc, qPrintable(why));
    QVERIFY(doc->setCellText(1, 1, 1, text));
    const QByteArray docBytes = doc->package().toBytes(&why);
    auto docBack = opc::Package::fromBytes(docBytes, &why);
    QVERIFY2(docBack, qPrintable(why));
    const QByteArray body = docBack->part("word/document.xml");
    QVERIFY2(xmlProblem(body).isEmpty(), qPrintable(xmlProblem(body)));
    QCOMPARE(body.count("<w:br/>"), lines.size() - 1);
    auto reread = docx::Document::fromPackage(*docBack, "测试", &why);
    QVERIFY2(reread, qPrintable(why));
    QCOMPARE(reread->cellText(1, 1, 1), lines.join('\r'));

    // The workbook: every part well formed, the cell's lines kept.
    xlsx::Workbook book = xlsx::Workbook::create();
    QVERIFY(book.set(1, 1, xlsx::Value(text)));
    const opc::Package pkg = book.package(&why);
    for (const QString& part : pkg.names())
        if (part.endsWith(".xml")) QVERIFY2(xmlProblem(pkg.part(part)).isEmpty(), qPrintable(part));
    auto read = xlsx::readPackage(pkg, &why);
    QVERIFY2(read, qPrintable(why));
    const QString cell = read->sheets.value(0).cell(1, 1).text();
    // (The others are kept in the format's own escapes, _x0000_.)
    QCOMPARE(textchars::lines(cell), lines);
    QCOMPARE(cell.count('\n'), lines.size() - 1);

    // The web page, read as XML.
    html::Page page;
    page.title = text;
    page.body = "<p>" + html::escape(text) + "</p>";
    const QByteArray web = html::page(page);
    QVERIFY2(xmlProblem(web).isEmpty(), qPrintable(xmlProblem(web)));
    QVERIFY(web.contains(html::escape(lines.join('\n')).toUtf8()));

    // The calendar's text: breaks escaped, no control character but the tab.
    const QString event = ics::escapeText(text);
    for (const QChar c : event) QVERIFY2(c.unicode() >= 0x20 || c == u'\t', qPrintable(event));
    QCOMPARE(event.count("\\n"), lines.size() - 1);
}

QTEST_GUILESS_MAIN(OutputText)
#include "tst_output_text.moc"
