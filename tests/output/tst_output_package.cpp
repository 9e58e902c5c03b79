// The zip package layer under the spreadsheet and document writers.
#include "package.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each private slot as a test case, and a slot ending in _data fills the rows that
// the slot of the same name without the suffix then runs once per row.
class OutputPackage : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsPartsAndOrder();
    void writeNeverReplacesAFile();
    void brokenInputIsRefused_data();
    void brokenInputIsRefused();
    void newFileNamesDoNotClash();
    void namesFromTheClerkMakeFileNames_data();
    void namesFromTheClerkMakeFileNames();
};

void OutputPackage::roundTripKeepsPartsAndOrder() {
    opc::Package p;
    p.setPart("[Content_Types].xml", "<Types/>");
    // A non-ASCII part name and 100000 repeated bytes; the size check below can pass only if the
    // bytes are compressed, since stored they alone exceed 10000.
    p.setPart("xl/工作表.xml", QByteArray(100000, 'a'));
    // An empty part is still a part, and has() must report it after the round trip.
    p.setPart("empty", {});
    // Setting a name again replaces its bytes but keeps its first place, so the names read back
    // start with [Content_Types].xml, listed once, holding the second content.
    p.setPart("[Content_Types].xml", "<Types x='1'/>");
    QString why;
    const QByteArray bytes = p.toBytes(&why);
    QVERIFY2(!bytes.isEmpty(), qPrintable(why));
    QVERIFY(bytes.size() < 10000);  // compressed
    const auto back = opc::Package::fromBytes(bytes, &why);
    QVERIFY2(back, qPrintable(why));
    QCOMPARE(back->names(), QStringList({"[Content_Types].xml", "xl/工作表.xml", "empty"}));
    QCOMPARE(back->part("[Content_Types].xml"), QByteArray("<Types x='1'/>"));
    QCOMPARE(back->part("xl/工作表.xml"), QByteArray(100000, 'a'));
    QVERIFY(back->has("empty"));
    QVERIFY(!back->has("missing"));
}

void OutputPackage::writeNeverReplacesAFile() {
    QTemporaryDir dir;
    opc::Package p;
    p.setPart("a.xml", "<a/>");
    const QString path = dir.filePath("out.xlsx");
    QString why;
    QVERIFY2(p.write(path, &why), qPrintable(why));
    p.setPart("a.xml", "<b/>");
    // The second write targets the path just written, so it must be refused and report why.
    QVERIFY(!p.write(path, &why));
    QVERIFY(why.contains("已存在"));
    QCOMPARE(opc::Package::read(path)->part("a.xml"), QByteArray("<a/>"));
    // Only out.xlsx may remain, so a refused write leaves no second file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.xlsx"});
}

void OutputPackage::brokenInputIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxPart");
    QTest::addColumn<QString>("reason");
    opc::Package p;
    p.setPart("big.xml", QByteArray(1 << 20, 'x'));
    p.setPart("b.xml", "<b/>");
    const QByteArray good = p.toBytes();
    // 64 << 20 is a 64 MiB part limit, far above these inputs, so only their form can refuse them.
    QTest::newRow("text") << QByteArray("just some text, not a zip") << qint64(64 << 20) << "不是";
    // The reason column is a fragment the message must contain, and any message contains an empty
    // fragment, so these rows rest on the isEmpty check.
    QTest::newRow("empty") << QByteArray() << qint64(64 << 20) << "";
    QTest::newRow("truncated") << good.left(good.size() / 2) << qint64(64 << 20) << "";
    // The good package holds a part of 1 << 20 = 1048576 bytes, which exceeds the 1000-byte limit
    // once expanded.
    QTest::newRow("bomb") << good << qint64(1000) << "过大";
}

void OutputPackage::brokenInputIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxPart);
    QFETCH(QString, reason);
    opc::Limits limits;
    limits.maxPartBytes = maxPart;
    QString why;
    QVERIFY(!opc::Package::fromBytes(bytes, &why, limits));
    QVERIFY(!why.isEmpty());
    QVERIFY2(why.contains(reason), qPrintable(why));
}

void OutputPackage::newFileNamesDoNotClash() {
    QTemporaryDir dir;
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Each call returns a free name: the base, an underscore, today's date and the extension,
        // with (2) or (3) before the extension once earlier names exist. Creating each file lets
        // the next call see that name taken.
        const QString name = opc::newFileName(dir.path(), "高一（3）班课表", ".docx");
        QVERIFY(!QFileInfo::exists(name));
        names << QFileInfo(name).fileName();
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(names, (QStringList{"高一（3）班课表_" + day + ".docx", "高一（3）班课表_" + day + "(2).docx",
                                 "高一（3）班课表_" + day + "(3).docx"}));
}

void OutputPackage::namesFromTheClerkMakeFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "张三老师课表" << "张三老师课表";
    QTest::newRow("slash and colon") << "高一/二:班课表" << "高一_二_班课表";
    QTest::newRow("every refused character") << "a/b\\c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j";
    QTest::newRow("control characters") << "张\t三\n" << "张_三_";
    // Blanks and dots are trimmed from both ends only, and the inner apostrophe stays.
    QTest::newRow("dots and blanks at the ends") << " ..O'Neil. " << "O'Neil";
    // When trimming leaves nothing, a fixed name is used instead.
    QTest::newRow("nothing left") << "..." << "排课导出";
    // 100 characters are cut to 60.
    QTest::newRow("very long") << QString(100, QChar(0x5f20)) << QString(60, QChar(0x5f20));
    // Names Windows cannot open, as teachers or classes may be called.
    QTest::newRow("CON") << "CON" << "CON_";
    QTest::newRow("nul in small letters") << "nul" << "nul_";
    // A device name before an extension or blanks gets the underscore right after the device part,
    // so Aux.ics becomes Aux_.ics.
    QTest::newRow("a device with an extension") << "Aux.ics" << "Aux_.ics";
    QTest::newRow("a device before blanks") << "PRN .x" << "PRN_ .x";
    QTest::newRow("COM1") << "COM1" << "COM1_";
    QTest::newRow("LPT9") << "lpt9" << "lpt9_";
    QTest::newRow("COM superscript") << "COM¹" << "COM¹_";
    QTest::newRow("console input") << "CONIN$" << "CONIN$_";
    // Only exact device names change, so a longer name, COM with two digits, or the name later in
    // the text stay as they are.
    QTest::newRow("longer names stay") << "CONSOLE" << "CONSOLE";
    QTest::newRow("COM10 stays") << "COM10" << "COM10";
    QTest::newRow("the device later in the name stays") << "高一CON" << "高一CON";
}

void OutputPackage::namesFromTheClerkMakeFileNames() {
    QFETCH(QString, name);
    QFETCH(QString, part);
    QCOMPARE(opc::fileNamePart(name), part);
    // The name really makes a file.
    QTemporaryDir dir;
    QFile f(opc::newFileName(dir.path(), name, ".xlsx"));
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.fileName()));
    // The file lands directly in the temporary directory, so no character of the name acted as a
    // path separator.
    QCOMPARE(QFileInfo(f.fileName()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

QTEST_GUILESS_MAIN(OutputPackage)
#include "tst_output_package.moc"
