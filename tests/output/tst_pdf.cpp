// The PDF writer's own promises, read back with poppler (pdftotext -bbox):
// it never makes pages its font cannot show (the reason and the package to
// install instead), and a title or a header stays one line whatever the
// names in it hold.
#include "pdf.h"
#include "printouts.h"
#include "publishkit.h"
#include "testkit.h"

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QRectF>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Word {
    QString text;
    QRectF box;  // in points, y downwards
};

QList<Word> words(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile f(dir.filePath("pages.pdf"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
    f.close();
    const QString out = runTool("pdftotext", {"-bbox", f.fileName(), "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> all;
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace("&apos;", "'").replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        all << Word{text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return all;
}

pdf::Document page(const QString& school, const QString& title, const QString& cell) {
    pdf::Sheet s;
    s.school = school;
    s.term = "2026学年";
    s.title = title;
    s.subtitle = "第一学期";
    s.table.widths = {1, 2};
    s.table.rows = {{pdf::Cell("星期一"), pdf::Cell(cell)}};
    return pdf::Document{title, {s}};
}

// An installed family that has Latin letters but no Chinese ones (fontconfig
// always brings one).
QString familyWithoutChinese() {
    QStringList families = QFontDatabase::families();
    families.prepend("DejaVu Sans");
    for (const QString& f : families) {
        const QRawFont raw = QRawFont::fromFont(QFont(f));
        if (raw.isValid() && raw.familyName() == f && raw.supportsCharacter(U'R') && !raw.supportsCharacter(U'课'))
            return f;
    }
    return {};
}

// The words that are one of what, as one text, and whether they stand on
// one line: their tops differ by less than a point.
QString onOneLine(const QList<Word>& all, const QStringList& what, bool* oneLine, QRectF* box) {
    QString text;
    QList<double> tops;
    *box = {};
    for (const Word& w : all)
        if (what.contains(w.text)) {
            text += w.text;
            tops << w.box.top();
            *box = box->isNull() ? w.box : box->united(w.box);
        }
    *oneLine = !tops.isEmpty() && *std::max_element(tops.begin(), tops.end()) - *std::min_element(tops.begin(), tops.end()) < 1;
    return text;
}

}  // namespace

class PdfPages : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pdf::useFontFamily({}); }
    void fontMustCoverTheText_data();
    void fontMustCoverTheText();
    void namesWithLineBreaksStayOneLine_data();
    void namesWithLineBreaksStayOneLine();
};

void PdfPages::fontMustCoverTheText_data() {
    QTest::addColumn<bool>("latinFont");  // the pages set in a font without Chinese
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("told");  // the reason, in part; empty: the PDF is made
    const QStringList noChinese{"没有中文字体", "sudo apt install fonts-wqy-microhei"};
    QTest::newRow("Chinese in the Chinese font") << false << "张三 语文" << QStringList{};
    QTest::newRow("an emoji is drawn as the system can") << false << "O'Neil 😀" << QStringList{};
    QTest::newRow("a character no font has") << false << "刘𰻞" << QStringList{"𰻞", "sudo apt install fonts-noto-cjk"};
    QTest::newRow("no Chinese font") << true << "张三 语文" << noChinese;
    // The page numbers are Chinese too ("第 1 页，共 1 页").
    QTest::newRow("no Chinese font, Latin names") << true << "Room 101" << noChinese;
}

void PdfPages::fontMustCoverTheText() {
    NEEDS_LINUX_TOOLS();
    QFETCH(bool, latinFont);
    QFETCH(QString, text);
    QFETCH(QStringList, told);
    if (latinFont) {
        const QString family = familyWithoutChinese();
        QVERIFY2(!family.isEmpty(), "no Latin font installed");
        pdf::useFontFamily(family);
    }
    const pdf::Document doc = page("示范中学", "课表", text);
    QString why;
    const QByteArray bytes = pdf::toBytes(doc, &why);
    if (told.isEmpty()) {
        QVERIFY2(!bytes.isEmpty(), qPrintable(why));
        QString all;
        for (const Word& w : words(bytes)) all += w.text;
        QVERIFY2(all.contains(QString(text).remove(' ').remove("😀")), qPrintable(all));
        return;
    }
    QVERIFY(bytes.isEmpty());
    for (const QString& part : told) QVERIFY2(why.contains(part), qPrintable(why));
    // Exported from a screen or the command line: the clerk is told, and
    // nothing is left in the output folder.
    TempSchool school;
    FakeUi fake;
    QVERIFY(printouts::savePdf(doc, "课表").isEmpty());
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.texts().first().startsWith("导出失败，没有生成文件。"), qPrintable(fake.texts().first()));
    QVERIFY(fake.texts().first().contains(told.last()));
    QCOMPARE(QDir(school.outputDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void PdfPages::namesWithLineBreaksStayOneLine_data() {
    QTest::addColumn<QString>("brk");
    QTest::newRow("Enter") << "\n";
    QTest::newRow("Windows") << "\r\n";
    QTest::newRow("Word's Shift+Enter") << "\v";
    QTest::newRow("line separator") << QString(QChar::LineSeparator);
}

void PdfPages::namesWithLineBreaksStayOneLine() {
    NEEDS_LINUX_TOOLS();
    QFETCH(QString, brk);
    const QByteArray bytes = pdf::toBytes(page("示范市" + brk + "实验中学", "高一" + brk + "（1）班", "张三"));
    QVERIFY(!bytes.isEmpty());
    const QList<Word> all = words(bytes);
    bool line = false;
    QRectF header, title, subtitle;
    QCOMPARE(onOneLine(all, {"示范市", "实验中学"}, &line, &header), QString("示范市实验中学"));
    QVERIFY(line);
    QCOMPARE(onOneLine(all, {"高一", "（1）班"}, &line, &title), QString("高一（1）班"));
    QVERIFY(line);
    QCOMPARE(onOneLine(all, {"第一学期"}, &line, &subtitle), QString("第一学期"));
    // Each below the one before, without touching it.
    QVERIFY2(header.bottom() <= title.top() && title.bottom() <= subtitle.top(),
             qPrintable(QString("header %1-%2, title %3-%4, subtitle %5")
                            .arg(header.top()).arg(header.bottom()).arg(title.top()).arg(title.bottom()).arg(subtitle.top())));
}

QTEST_MAIN(PdfPages)
#include "tst_pdf.moc"
