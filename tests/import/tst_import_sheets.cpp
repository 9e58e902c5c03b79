// The workbook reader: files LibreOffice saved as .xls and .xlsx read as the
// same table (formulas as their results, whole numbers without a point,
// dates as dates), and the shape of the table it gives.
#include "importkit.h"
#include "sheetdb.h"
#include "sheettable.h"

#include <QTemporaryDir>

namespace {

const QString kFixtures = QStringLiteral(PAIKE_FIXTURES);

// The table as text: the header, then each row, cells joined with "|".
QStringList dump(const sheet::Table& t) {
    QStringList out;
    QStringList h;
    for (const xlsx::Value& v : t.headers) h << v.text();
    out << h.join(u'|');
    for (const auto& row : t.rows) {
        QStringList cells;
        for (const xlsx::Value& v : row) cells << v.text();
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace

class ImportSheets : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeFilesReadAlike_data();
    void libreOfficeFilesReadAlike();
    void tableKeepsOnlyWhatHoldsValues();
    void sheetDatabaseAnswersTheGroupingQuery();
};

void ImportSheets::libreOfficeFilesReadAlike_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("table");
    QTest::newRow("class teachers") << "classteachers"
                                    << QStringList{"年级|班级|语文|数学|英语", "高一|1|张三|李四|王'五",
                                                   "高一|2|张三|赵六|", "高二|3|钱\"七|孙八|郑九"};
    QTest::newRow("quotas") << "quotas" << QStringList{"年级|班级|语文|数学|英语", "高一|1|5|6|", "高一|2|5|6|4"};
    QTest::newRow("head teachers") << "headteachers" << QStringList{"年级|班级|班主任姓名", "高一|1|张三", "高一|2|"};
    // Borders over empty rows and columns beside the data add nothing; the
    // empty row inside stays, blanks around text are the reader's to keep.
    QTest::newRow("typed by people") << "typed"
                                     << QStringList{QStringLiteral("年级|班级 | 语文|数学\u3000|英语"), "高一|1|张琪 |李四|", "||||",
                                                    QStringLiteral("高一  |2|\u3000张琪||\u00a0欧阳 明\u00a0"), "高二|1||王五|"};
    QTest::newRow("roster") << "roster"
                            << QStringList{"序号|学科|姓名", "1|语文|张三", "2|数学|王'五", "2026-09-01|英语|钱\"七"};
}

void ImportSheets::libreOfficeFilesReadAlike() {
    QFETCH(QString, base);
    QFETCH(QStringList, table);
    for (const QString ext : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        const sheet::Read r = sheet::read(kFixtures + u'/' + base + u'.' + ext);
        QVERIFY2(r.table, qPrintable(ext + u' ' + r.why));
        QCOMPARE(dump(*r.table), table);
        // Numbers stay numbers (a formula's result too), dates stay dates.
        if (base == QLatin1String("classteachers"))
            QCOMPARE(r.table->at(1, 2).type(), xlsx::Value::Type::Number);
        if (base == QLatin1String("roster"))
            QCOMPARE(r.table->at(2, 1).type(), xlsx::Value::Type::Date);
    }
}

void ImportSheets::tableKeepsOnlyWhatHoldsValues() {
    QTemporaryDir dir;
    using V = xlsx::Value;
    // Blanks alone are no value; empty rows inside stay, trailing ones go.
    const QString path = writeBook(dir.path(), "t.xlsx",
                                   {{V("年级"), V("班级"), V(), V("  ")},
                                    {V("高一"), V(1.0)},
                                    {},
                                    {V("高二"), V(2.5), V(" ")},
                                    {V("   ")},
                                    {}});
    const sheet::Read r = sheet::read(path);
    QVERIFY(r.table);
    QCOMPARE(dump(*r.table), (QStringList{"年级|班级", "高一|1", "|", "高二|2.5"}));
    QCOMPARE(r.table->cellName(2, 2), QStringLiteral("B4"));

    // Rows empty in the columns read go; the others keep their sheet rows.
    sheet::Table t = *r.table;
    t.dropEmptyRows({1, 2});
    QCOMPARE(dump(t), (QStringList{"年级|班级", "高一|1", "高二|2.5"}));
    QCOMPARE(t.cellName(1, 2), QStringLiteral("B4"));

    const sheet::Read none = sheet::read(path, QStringLiteral("Sheet2"));
    QCOMPARE(none.failure, sheet::Failure::NoSheet);
    QVERIFY(!none.table);
}

void ImportSheets::sheetDatabaseAnswersTheGroupingQuery() {
    sheet::Table t;
    using V = xlsx::Value;
    t.headers = {V("年级"), V("班级")};
    t.rows = {{V("高一"), V(9.0)}, {V("高二"), V(3.0)}, {V("高一"), V(10.0)}, {V("高二"), V()}};
    const sheet::Db sdb(t);
    QCOMPARE(sdb.column("班级"), QStringLiteral("c2"));
    QCOMPARE(sdb.column("学科"), QString());
    QSqlQuery q = sdb.exec(QStringLiteral("select c1, max(c2) from sheet group by c1"));
    QStringList got;
    while (q.next()) got << q.value(0).toString() + u'=' + q.value(1).toString();
    QCOMPARE(got, (QStringList{"高一=10", "高二=3"}));  // numbers compare as numbers
}

QTEST_GUILESS_MAIN(ImportSheets)
#include "tst_import_sheets.moc"
