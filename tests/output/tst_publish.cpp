// The web folder opened in a real browser (headless Chromium) and read as
// XML, and the calendars parsed back by an independent reader (Python's
// icalendar).
#include "calendars.h"
#include "db.h"
#include "filewrite.h"
#include "html.h"
#include "ics.h"
#include "publishkit.h"
#include "settings.h"
#include "testkit.h"
#include "webpublish.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A quote, a tag, an ampersand, a double quote, a slash and a surrogate-pair emoji in one teacher
// name.
const QString kOdd = QStringLiteral("O'Neil<script>alert(1)</script>&\"/😀");

// 高一 with two classes; a teacher with a name that could break a page, one
// with a very long name, a teacher of two subjects.
void school(TempSchool& s) {
    db::exec("insert into 单位信息 (单位名称) values ('示范市实验中学')");
    // Seeded rows use slot codes read as day then period, so 11 is Monday period 1 and 32 is
    // Wednesday period 2.
    s.grade(1, "高一", 2);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.teacher("张三", "语文");
    s.teacher("李四", "数学");
    s.teacher(kOdd, "数学");
    s.lesson(1, 1, "张三", "语文", 11);
    s.lesson(1, 1, "张三", "语文", 32);
    s.lesson(1, 2, "张三", "数学", 11);
    s.lesson(1, 1, "李四", "数学", 12);
    s.lesson(1, 2, kOdd, "数学", 21);
    s.lesson(1, 2, QString(1000, QChar(u'长')), "数学", 22);
    s.fixed(58, "班会");
}

// The browser, headless, as CI runs it (as root).
QString chromium(const QStringList& args, const QTemporaryDir& profile) {
    // --no-sandbox is needed when Chromium runs as root. The separate user-data-dir keeps every
    // run's state in the test's temporary profile. The last argument is a time limit of 120 s.
    return runTool(QStringLiteral("chromium"),
                   QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                               "--disable-background-networking", "--disable-component-update", "--disable-sync",
                               "--user-data-dir=" + profile.path()} +
                       args,
                   nullptr, {}, 120000);
}


}  // namespace

class Publish : public QObject {
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void webFolderIsWellFormedAndSelfContained();
    void webFolderInABrowser();
    void webFolderIsWrittenWholeOrNotAtAll();
    void icsLines_data();
    void icsLines();
    void teacherCalendarReadByAnotherProgram();
    void calendarsOfEveryoneInAFolder();
};

void Publish::escaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("ics");
    // Pages escape HTML metacharacters; calendars keep them and escape only their own separators.
    QTest::newRow("markup") << "<b>\"A&B\"</b>" << "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;" << "<b>\"A&B\"</b>";
    QTest::newRow("quote") << "O'Neil" << "O&#39;Neil" << "O'Neil";
    // In calendar text, semicolon, comma and backslash each get a backslash; a page shows all
    // three as they are.
    QTest::newRow("separators") << "高一(3); 数学, 张三\\" << "高一(3); 数学, 张三\\" << "高一(3)\\; 数学\\, 张三\\\\";
    // A page turns CRLF into LF, and a calendar writes each break as the two characters \n.
    QTest::newRow("line breaks") << "a\r\nb\nc" << "a\nb\nc" << "a\\nb\\nc";
    QTest::newRow("controls dropped") << QString("a") + QChar(1) + "b" + QChar(0x7F) << "ab" << "ab";
    QTest::newRow("emoji kept") << "😀课" << "😀课" << "😀课";
    QTest::newRow("lone surrogate dropped") << QString("a") + QChar(0xD800) + "b" << "ab" << "ab";
}

void Publish::escaping() {
    QFETCH(QString, text);
    QFETCH(QString, page);
    QFETCH(QString, ics);
    QCOMPARE(html::escape(text), page);
    QCOMPARE(ics::escapeText(text), ics);
}

void Publish::webFolderIsWellFormedAndSelfContained() {
    TempSchool s(8);
    school(s);
    // Builds the pages in memory as (name, bytes) pairs for the date 2026-09-07, which every page
    // must show.
    const webpublish::Files files = webpublish::build(8, QDate(2026, 9, 7));
    QStringList names;
    for (const auto& [name, bytes] : files) names << name;
    QCOMPARE(names.first(), "index.html");
    for (const char* n : {"style.css", "search.js", "class-1-1.html", "class-1-2.html"}) QVERIFY(names.contains(n));
    QCOMPARE(names.filter(QRegularExpression("^teacher-\\d+\\.html$")).size(), 4);
    for (const auto& [name, bytes] : files) {
        if (!name.endsWith(".html")) continue;
        QXmlStreamReader r(bytes);
        while (!r.atEnd()) r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(name + ": " + r.errorString() + " line " + QString::number(r.lineNumber())));
        const QString text = QString::fromUtf8(bytes);
        // Nothing from outside the folder.
        QVERIFY2(!text.contains(QRegularExpression("(src|href)=\"(https?:|//|/)")), qPrintable(name));
        QVERIFY(!text.contains("<script>alert"));
        QVERIFY(text.contains("示范市实验中学"));
        QVERIFY(text.contains("2026-09-07"));
    }
    const QString index = QString::fromUtf8(files.first().second);
    // kOdd escaped exactly: &#39; for the quote, &quot; for the double quote, and the emoji kept.
    QVERIFY(index.contains("O&#39;Neil&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;/😀"));
    // data-k holds the search keys: name, initials and subject for a teacher; class name and
    // initials for a class.
    QVERIFY(index.contains("data-k=\"张三 ZS 语文\""));
    QVERIFY(index.contains("data-k=\"高一（1）班 GY1\""));
    // names was filled in the same order as files, so its index also finds the bytes.
    const QString page = QString::fromUtf8(files[names.indexOf("class-1-1.html")].second);
    for (const char* expected : {"高一（1）班课表", "08:00", "08:45", "语文", "张三", "班会", "返回目录"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
}

void Publish::webFolderInABrowser() {
    NEEDS_LINUX_TOOLS();
    TempSchool s(8);
    school(s);
    QString why;
    // Writes a new folder under outputDir and returns the path of its index.html, or an empty
    // string with the reason in why.
    const QString index = webpublish::publish(s.outputDir(), 8, &why);
    QVERIFY2(!index.isEmpty(), qPrintable(why));
    const QString folder = QFileInfo(index).absolutePath();
    QVERIFY(QFileInfo(folder).fileName().startsWith("课表网页_"));
    if (qEnvironmentVariableIsSet("PAIKE_KEEP_WEB"))
        runTool("cp", {"-r", folder, qEnvironmentVariable("PAIKE_KEEP_WEB")});

    // A page beside the folder opens each page in a frame as wide as a phone
    // (375 px), notes how wide its content is, then searches the index.
    QStringList pages;
    // Each page goes in as a quoted JavaScript string, relative to check.html, which sits beside
    // the folder.
    for (const QString& f : QDir(folder).entryList({"*.html"}, QDir::Files, QDir::Name))
        pages << "\"" + QFileInfo(folder).fileName() + "/" + f + "\"";
    // %1 becomes the list of page paths and %2 the index. The script loads the pages one at a time
    // and then runs the searches. It writes its findings into the pre element, which stays
    // "pending" if the script never finishes.
    const QString check = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"/></head><body>
<iframe id="f" style="width:375px;height:700px;border:0"></iframe><pre id="out">pending</pre>
<script>
var f = document.getElementById('f'), out = [], pages = [%1], i = 0;
function next() {
  if (i >= pages.length) { search(); return; }
  f.onload = function () {
    var d = f.contentDocument;
    out.push('width ' + pages[i] + ' ' + d.documentElement.scrollWidth + ' ' + f.contentWindow.innerWidth);
    i++; next();
  };
  f.src = pages[i];
}
function search() {
  f.onload = function () {
    var d = f.contentDocument, box = d.getElementById('q');
    function find(q) {
      box.value = q; box.dispatchEvent(new Event('input'));
      var hits = [];
      d.querySelectorAll('li[data-k]').forEach(function (li) { if (!li.hidden) hits.push(li.querySelector('a').getAttribute('href')); });
      return hits.join(',');
    }
    out.push('name ' + find('李四'));
    out.push('initials ' + find('ZS'));
    out.push('nothing ' + find('不存在的人') + ' ' + !d.getElementById('none').hidden);
    // Brackets and digits as a phone or a Chinese keyboard types them.
    ['高一(2)', '高一2', '高一（２）', '高一 (2)班', 'ｇｙ２', '【高一2】'].forEach(function (q) { out.push('class ' + q + ' ' + find(q)); });
    document.getElementById('out').textContent = out.join('\n');
  };
  f.src = '%2';
}
next();
</script></body></html>)")
                              .arg(pages.join(','), QFileInfo(folder).fileName() + "/index.html");
    QTemporaryDir profile;
    const QString checkPath = QDir(s.outputDir()).filePath("check.html");
    QFile c(checkPath);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write(check.toUtf8());
    c.close();
    const QString dom = chromium({"--allow-file-access-from-files", "--virtual-time-budget=10000", "--dump-dom",
                                  QUrl::fromLocalFile(checkPath).toString()},
                                 profile);
    // Takes the text between <pre id="out"> and </pre> in the dumped DOM.
    const QString result = dom.section("<pre id=\"out\">", 1).section("</pre>", 0, 0);
    QVERIFY2(!result.isEmpty() && result != "pending", qPrintable(dom.left(2000)));
    const QStringList lines = result.split('\n');
    int widths = 0;
    for (const QString& line : lines) {
        if (!line.startsWith("width ")) continue;
        ++widths;
        const QStringList w = line.split(' ');
        // No sideways scrolling on a phone.
        QVERIFY2(w[2].toInt() <= w[3].toInt(), qPrintable(line));
    }
    // One width line per page shows that every frame loaded.
    QCOMPARE(widths, int(pages.size()));
    QVERIFY(lines.contains("name teacher-2.html") || lines.filter(QRegularExpression("^name teacher-\\d+\\.html$")).size() == 1);
    QVERIFY2(lines.filter("initials ").first().contains("teacher-"), qPrintable(result));
    // No hits join to an empty string, which gives two spaces; true means the "none" message is
    // showing.
    QCOMPARE(lines.filter("nothing ").first(), "nothing  true");
    for (const char* typed : {"高一(2)", "高一2", "高一（２）", "高一 (2)班", "ｇｙ２", "【高一2】"})
        QVERIFY2(lines.contains(QString("class %1 class-1-2.html").arg(QString::fromUtf8(typed))), qPrintable(result));

    // A picture as a phone shows the class page.
    const QString shot = QDir(s.dir()).filePath("class.png");
    chromium({"--hide-scrollbars", "--window-size=375,812", "--screenshot=" + shot,
              QUrl::fromLocalFile(QDir(folder).filePath("class-1-1.html")).toString()},
             profile);
    const QImage picture(shot);
    // The screenshot's width comes from --window-size.
    QCOMPARE(picture.width(), 375);
    if (qEnvironmentVariableIsSet("PAIKE_KEEP_SCREENSHOT")) QFile::copy(shot, qEnvironmentVariable("PAIKE_KEEP_SCREENSHOT"));
}

void Publish::webFolderIsWrittenWholeOrNotAtAll() {
    TempSchool s(8);
    school(s);
    // A plain file named blocker makes any folder path beneath it impossible to create.
    QFile blocker(QDir(s.dir()).filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString why;
    QVERIFY(webpublish::publish(QDir(blocker.fileName()).filePath("web"), 8, &why).isEmpty());
    QVERIFY(why.contains("无法创建文件夹"));
    // A folder of the same name is never replaced: the new one takes "(2)".
    const QString first = webpublish::publish(s.outputDir(), 8, &why);
    const QString second = webpublish::publish(s.outputDir(), 8, &why);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // The second folder takes the same name with "(2)" added instead of replacing the first.
    QVERIFY(QFileInfo(second).absolutePath().endsWith("(2)"));
    // Nothing hidden and half-written is left beside them.
    QCOMPARE(QDir(s.outputDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    QString fail;
    // "../b.html" would land outside the folder, so the write is refused and no folder x is left.
    QVERIFY(!files::writeNewFolder(QDir(s.outputDir()).filePath("x"), {{"a.html", "a"}, {"../b.html", "b"}}, &fail));
    QVERIFY(!QFileInfo::exists(QDir(s.outputDir()).filePath("x")));
    QCOMPARE(QDir(s.outputDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

void Publish::icsLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("short") << QByteArray("SUMMARY:数学") << QByteArray("SUMMARY:数学\r\n");
    const QByteArray ascii(80, 'a');
    // The first line keeps 75 octets; the other 5 go on a continuation line that starts with a
    // space.
    QTest::newRow("75 octets then more") << ascii << ascii.left(75) + "\r\n " + ascii.mid(75) + "\r\n";
    // 26 Chinese characters of 3 octets after "X:": the fold never cuts one.
    const QByteArray chinese = "X:" + QString(26, QChar(u'长')).toUtf8();
    QTest::newRow("never inside a character")
        << chinese << "X:" + QString(24, QChar(u'长')).toUtf8() + "\r\n " + QString(2, QChar(u'长')).toUtf8() + "\r\n";
}

void Publish::icsLines() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, folded);
    const QByteArray out = ics::fold(line);
    QCOMPARE(out, folded);
    // Splitting on LF leaves each line with its CR, so 75 octets plus CR makes at most 76.
    for (const QByteArray& l : out.split('\n')) QVERIFY(l.size() <= 76);  // 75 and the CR
}

void Publish::teacherCalendarReadByAnotherProgram() {
    NEEDS_LINUX_TOOLS();
    TempSchool s(8);
    school(s);
    // Sets period 1 to 07:50–08:30, which the first event's start and end must match.
    db::exec("insert into tb_set_zuoxi (jc, kssj, jssj) values (1, '07:50', '08:30')");
    // A term of four weeks from Wednesday 2026-09-02; Monday 2026-09-14 and
    // Wednesday 2026-09-16 without lessons.
    const termdays::Term t{QDate(2026, 9, 2), QDate(2026, 9, 30), {QDate(2026, 9, 14), QDate(2026, 9, 16)}};
    const ics::Calendar cal = calendars::teacher("张三", t, 8);
    // parsedCalendar returns the events as an external reader parsed them, each with summary,
    // start, end, rule and excluded dates.
    const QJsonArray events = parsedCalendar(ics::write(cal, QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC)));
    // 张三 teaches three lessons: 语文 at 11 and 32 in class 1, and 数学 at 11 in class 2.
    QCOMPARE(events.size(), 3);
    QJsonObject monday1, wednesday2;
    for (const auto& e : events) {
        const QJsonObject o = e.toObject();
        if (o["summary"] == "高一(1) 语文") monday1 = o;
        if (o["summary"] == "高一(1) 语文" && o["start"].toString().startsWith("2026-09-02")) wednesday2 = o;
    }
    QCOMPARE(monday1["location"].toString(), "高一(1)班");
    // Monday's first period: the first Monday of the term at the bell time.
    QJsonObject first;
    for (const auto& e : events)
        if (e.toObject()["start"].toString().startsWith("2026-09-07T07:50")) first = e.toObject();
    QVERIFY2(!first.isEmpty(), qPrintable(QJsonDocument(events).toJson()));
    QCOMPARE(first["end"].toString().left(19), "2026-09-07T08:30:00");
    QVERIFY(first["start"].toString().endsWith("+08:00"));
    QCOMPARE(first["freq"].toString(), "WEEKLY");
    // Until the last day's 23:59:59 at +08:00, which is 2026-09-30T15:59:59 in UTC.
    QVERIFY2(first["until"].toString().startsWith("2026-09-30T15:59:59"), qPrintable(first["until"].toString()));
    // Only 09-14 is left out of the Monday series, because 09-16 is a Wednesday.
    QCOMPARE(first["exdates"].toArray().size(), 1);
    QVERIFY(first["exdates"].toArray()[0].toString().startsWith("2026-09-14T07:50"));
    // Wednesday's second period: from the term's first day, the holiday left out.
    QVERIFY(!wednesday2.isEmpty());
    // The Wednesday series starts on the term's first day, at period 2's bell time.
    QCOMPARE(wednesday2["start"].toString().left(19), "2026-09-02T08:55:00");
    QVERIFY(wednesday2["exdates"].toArray()[0].toString().startsWith("2026-09-16"));
    // The same lesson keeps its identity when written again.
    QCOMPARE(calendars::teacher("张三", t, 8).events.first().uid, cal.events.first().uid);
}

void Publish::calendarsOfEveryoneInAFolder() {
    NEEDS_LINUX_TOOLS();
    TempSchool s(8);
    school(s);
    const termdays::Term t{QDate(2026, 9, 1), QDate(2027, 1, 20), {}};
    QString why;
    // true writes one calendar per teacher: four files.
    const QString folder = calendars::writeAll(true, t, 8, &why);
    QVERIFY2(!folder.isEmpty(), qPrintable(why));
    const QStringList files = QDir(folder).entryList({"*.ics"}, QDir::Files);
    QCOMPARE(files.size(), 4);
    for (const QString& f : files) {
        // Names must be short and free of '/', even for the 1000-character name and kOdd.
        QVERIFY(!f.contains('/') && f.size() < 80);
        const QByteArray bytes = fileBytes(QDir(folder).filePath(f));
        for (const QByteArray& line : bytes.split('\n')) QVERIFY(line.size() <= 76);
        QVERIFY(!parsedCalendar(bytes).isEmpty());
    }
    const QString classes = calendars::writeAll(false, t, 8, &why);
    // false writes one calendar per class: two files.
    QCOMPARE(QDir(classes).entryList({"*.ics"}, QDir::Files).size(), 2);
    const QJsonArray one = parsedCalendar(fileBytes(QDir(classes).filePath("高一(1)班.ics")));
    QCOMPARE(one.size(), 3);
    QStringList summaries;
    for (const auto& e : one) summaries << e.toObject()["summary"].toString();
    // Class calendars name the subject and then the teacher, where teacher calendars name the
    // class and then the subject.
    QVERIFY(summaries.contains("语文 张三"));
}

QTEST_MAIN(Publish)
#include "tst_publish.moc"
