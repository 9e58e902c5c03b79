// Timetables on screen and on paper in a two-week school: a slot of 音乐 in
// 单周 and 美术 in 双周 reads "音乐(单)/美术(双)" in every class timetable, and
// a teacher's two classes in alternate weeks "1.1(单)/1.2(双)" in every
// teacher timetable; a lesson of every week stays as it was. Printed for
// one week alone, a timetable holds that week's lessons unmarked and says
// which week it is.
#include "calendars.h"
#include "classprint.h"
#include "exports.h"
#include "lookup.h"
#include "printouts.h"
#include "summary.h"
#include "publishkit.h"
#include "teacherprint.h"
#include "testkit.h"
#include "tst_printkit.h"
#include "termcalendar.h"
#include "twoweek.h"
#include "webpublish.h"
#include "workbench.h"

#include <QtTest>

namespace {

// 高一 of two classes: at 周二第3节 (1) has 音乐 张三 in 单周 and 美术 李四 in
// 双周, (2) has 音乐 张三 in 双周; 语文 王五 every week at 周一第1节 in (1).
struct School : TempSchool {
    School() {
        grade(1, "高一", 2);
        subjects({"语文", "音乐", "美术"});
        twoweek::saveCycle({true, {}, false});
        lesson(1, 1, "张三", "音乐", 23, twoweek::Odd);
        lesson(1, 1, "李四", "美术", 23, twoweek::Even);
        lesson(1, 2, "张三", "音乐", 23, twoweek::Even);
        lesson(1, 1, "王五", "语文", 11);
    }
};

}  // namespace

class TwoWeekTimetables : public QObject {
    Q_OBJECT
private slots:
    void everyTimetableMarksTheWeeks_data();
    void everyTimetableMarksTheWeeks();
    void oneWeekPrintedAlone_data();
    void oneWeekPrintedAlone();
    void summaryWorkbookReadByLibreOffice();
    void webPagesShowThisWeekAndTheOther_data();
    void webPagesShowThisWeekAndTheOther();
    void calendarsTeachAlternatingLessonsInTheirWeeks_data();
    void calendarsTeachAlternatingLessonsInTheirWeeks();
};

void TwoWeekTimetables::everyTimetableMarksTheWeeks_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("pair");   // the cell at 周二第3节
    QTest::addColumn<QStringList>("plain");  // the cell at 周一第1节
    QTest::newRow("课表查询: class") << 0 << QStringList{"音乐(单)/美术(双)"} << QStringList{"语文"};
    QTest::newRow("课表查询: teacher") << 1 << QStringList{"1.1(单)/1.2(双)"} << QStringList{};
    QTest::newRow("class printout") << 2 << QStringList{"音乐(单)/美术(双)"} << QStringList{"语文"};
    QTest::newRow("class printout's preview") << 3 << QStringList{"音乐(单)/美术(双)"} << QStringList{"语文"};
    QTest::newRow("teacher printout") << 4 << QStringList{"1(单)/2(双)"} << QStringList{};
    QTest::newRow("teacher printout's preview") << 5 << QStringList{"1.1(单)/1.2(双)"} << QStringList{};
    QTest::newRow("teacher timetable page") << 6 << QStringList{"高一(1)(单)/高一(2)(双)"} << QStringList{};
    QTest::newRow("全校总课表") << 7 << QStringList{"音乐(单)/美术(双)"} << QStringList{"语文"};
    QTest::newRow("全校总课表 with teachers") << 8 << QStringList{"音乐(单) 张三", "美术(双) 李四"} << QStringList{"语文", "王五"};
    QTest::newRow("教师总课表") << 9 << QStringList{"高一(1)(单)/高一(2)(双)"} << QStringList{};
    QTest::newRow("各班课表汇总") << 10 << QStringList{"音乐(单)/美术(双)", "张三(单)/李四(双)"} << QStringList{"语文", "王五"};
    QTest::newRow("各班课表汇总, 单周") << 11 << QStringList{"音乐", "张三"} << QStringList{"语文", "王五"};
    QTest::newRow("各班课表汇总, 双周") << 12 << QStringList{"美术", "李四"} << QStringList{"语文", "王五"};
}

void TwoWeekTimetables::everyTimetableMarksTheWeeks() {
    QFETCH(int, which);
    QFETCH(QStringList, pair);
    QFETCH(QStringList, plain);
    FakeUi fake;
    School school;
    const printouts::ClassRef first{1, "高一", 1};
    auto lines = [](const QString& text, QChar by) { return text.isEmpty() ? QStringList{} : text.split(by); };
    auto cell = [&](int jc) -> QStringList {
        switch (which) {
        case 0: return lines(views::classWeek(1, 1).captions[scheduling::slotIndex(jc)], u'\n');
        case 1: return lines(views::teacherWeek(1, 1, "张三", "音乐").captions[scheduling::slotIndex(jc)], u'\n');
        case 2: return lines(classprint::slotTexts(1, 1).value(jc), u'\r');
        case 3: return classprint::preview(1, 1).value(jc);
        case 4: return lines(teacherprint::slotTexts("张三", 1).value(jc), u'\r');
        case 5: return teacherprint::preview("张三").value(jc);
        case 6: return printouts::teacherSlots("张三", false).value(jc);
        case 7: return printouts::SchoolWeek({1, 1}, false).cell(first, jc);
        case 8: return printouts::SchoolWeek({1, 1}, true).cell(first, jc);
        case 10:
        case 11:
        case 12: {
            const views::Summary m = views::summary({1, 1}, 8, which - 10);
            return lines(m.at(0, int(m.codes.indexOf(jc))).text(true, "\n"), u'\n');
        }
        default: return printouts::teacherWeeks().value("张三").value(jc);
        }
    };
    QCOMPARE(cell(23), pair);
    QCOMPARE(cell(11), plain);
}

// Each printout of 高一(1) or of 张三, as the PDF and as the document from the
// templates, read back by pdftotext and by LibreOffice: of both weeks, of
// 单周 or of 双周 alone.
void TwoWeekTimetables::oneWeekPrintedAlone_data() {
    QTest::addColumn<QString>("what");  // "class pdf", "teacher pdf", "class docx", "teacher docx"
    QTest::addColumn<int>("week");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList marks{"(单)", "(双)"};
    QTest::newRow("class pdf, both weeks") << "class pdf" << int(twoweek::Every)
                                            << QStringList{"音乐(单)/", "(双)", "语文", "高一（1）班课表"}
                                            << QStringList{"单周）", "双周）"};
    QTest::newRow("class pdf, 单周") << "class pdf" << int(twoweek::Odd) << QStringList{"高一（1）班课表（单周）", "音乐", "语文"}
                                    << marks + QStringList{"美术"};
    QTest::newRow("class pdf, 双周") << "class pdf" << int(twoweek::Even) << QStringList{"高一（1）班课表（双周）", "美术", "语文"}
                                    << marks + QStringList{"音乐"};
    QTest::newRow("teacher pdf, both weeks") << "teacher pdf" << int(twoweek::Every)
                                              << QStringList{"高一(1)(单)/", "(双)", "每周 1 节"} << QStringList{"单周）"};
    QTest::newRow("teacher pdf, 单周") << "teacher pdf" << int(twoweek::Odd)
                                      << QStringList{"张三 老师课表（单周）", "高一(1)", "单周 1 节"} << marks + QStringList{"高一(2)"};
    QTest::newRow("teacher pdf, 双周") << "teacher pdf" << int(twoweek::Even)
                                      << QStringList{"张三 老师课表（双周）", "高一(2)", "双周 1 节"} << marks + QStringList{"高一(1)"};
    QTest::newRow("class docx, 单周") << "class docx" << int(twoweek::Odd) << QStringList{"（单周）", "音乐", "语文"}
                                     << marks + QStringList{"美术"};
    QTest::newRow("class docx, 双周") << "class docx" << int(twoweek::Even) << QStringList{"（双周）", "美术", "语文"}
                                     << marks + QStringList{"音乐"};
    QTest::newRow("teacher docx, 双周") << "teacher docx" << int(twoweek::Even) << QStringList{"教师课表（双周）", "2"}
                                       << marks;
}

void TwoWeekTimetables::oneWeekPrintedAlone() {
    NEEDS_LINUX_TOOLS();
    QFETCH(QString, what);
    QFETCH(int, week);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    FakeUi fake;
    School school;
    QTemporaryDir dir;
    QString text;
    if (what.endsWith("pdf")) {
        const pdf::Document doc = what.startsWith("class") ? printouts::classes({1, 1}, {false, false, {}, week}, 8)
                                                           : printouts::teachers({"张三"}, {}, 8, week);
        const QString path = dir.filePath("pages.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdf::toBytes(doc));
        f.close();
        text = pdfText(path);
        QCOMPARE(doc.title.endsWith(twoweek::titleMark(week)), true);
    } else {
        Converter lo;
        if (lo.soffice.isEmpty()) QSKIP("LibreOffice (soffice) is not installed");
        installTemplates();
        QString why, path;
        if (what.startsWith("class")) {
            QStringList written;
            QVERIFY2(classprint::printClass(1, "高一", 1, {false, false, {}, week}, 8, &why, &written), qPrintable(why));
            path = written.value(0);
        } else {
            path = teacherprint::print({{"张三", {}, "音乐", "高一", 1}}, {}, 8, {}, &why, week);
        }
        QVERIFY2(QFileInfo(path).fileName().contains(twoweek::titleMark(week)), qPrintable(path));
        text = lo.lines(path).join('\n');
    }
    for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p + "\n" + text));
    for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a + "\n" + text));
}

// 各班课表汇总 as a workbook, both weeks and 双周 alone, converted by LibreOffice.
void TwoWeekTimetables::summaryWorkbookReadByLibreOffice() {
    NEEDS_LINUX_TOOLS();
    Converter lo;
    if (lo.soffice.isEmpty()) QSKIP("LibreOffice (soffice) is not installed");
    FakeUi fake;
    School school;
    school.shipTemplates();
    for (const auto& [week, present, absent] : {std::tuple{int(twoweek::Every), QString("音乐(单)/美术(双)"), QString("音乐,")},
                                                std::tuple{int(twoweek::Even), QString("美术"), QString("音乐")}}) {
        const QString path = views::exports::summary({1, 1}, 8, false, {}, week);
        QVERIFY(QFileInfo(path).fileName().contains(views::exports::summaryName({1, 1}, week)));
        const QString csv = QString::fromUtf8(lo.convert(path, "csv:Text - txt - csv (StarCalc):44,34,76", ".csv"));
        QVERIFY2(csv.contains(present) && csv.contains("语文") && !csv.contains(absent), qPrintable(csv));
    }
}

namespace {

// A page's text and links as Python's HTML parser reads them.
struct ParsedPage {
    QString text;
    QStringList links;
};
ParsedPage parsedPage(const QByteArray& html) {
    const char* script = R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.text = []; self.links = []; self.skip = 0
    def handle_starttag(self, tag, attrs):
        if tag in ('script', 'style'): self.skip += 1
        if tag == 'a': self.links += [v for k, v in attrs if k == 'href']
    def handle_endtag(self, tag):
        if tag in ('script', 'style'): self.skip -= 1
    def handle_data(self, d):
        if not self.skip: self.text.append(d)
p = P(); p.feed(sys.stdin.buffer.read().decode('utf-8'))
print(json.dumps({'text': '|'.join(p.text), 'links': p.links}, ensure_ascii=False))
)";
    const QJsonObject o =
        QJsonDocument::fromJson(runTool("python3", {"-c", QString::fromUtf8(script)}, nullptr, html).toUtf8()).object();
    ParsedPage p{o["text"].toString(), {}};
    for (const QJsonValue& v : o["links"].toArray()) p.links << v.toString();
    return p;
}

}  // namespace

// The web folder published on a date of 单周 or of 双周 (the term from
// 2026-09-01, whose week is 单周), or in a school whose weeks are alike: each
// page of a class or teacher shows the date's week, names it and links the
// other week's page, which shows the other week.
void TwoWeekTimetables::webPagesShowThisWeekAndTheOther_data() {
    QTest::addColumn<bool>("alternating");
    QTest::addColumn<QDate>("published");
    QTest::addColumn<QString>("file");  // or the teacher whose page it is
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("link");  // to the other week's page (a teacher's: its end)
    QTest::newRow("class, 单周") << true << QDate(2026, 12, 7) << "class-1-1.html"
                               << QStringList{"高一（1）班课表（单周）", "本周是|单周", "音乐", "语文"}
                               << QStringList{"美术", "(单)"} << "class-1-1-other.html";
    QTest::newRow("class, 双周") << true << QDate(2026, 12, 14) << "class-1-1.html"
                               << QStringList{"高一（1）班课表（双周）", "本周是|双周", "美术", "李四"}
                               << QStringList{"音乐", "(双)"} << "class-1-1-other.html";
    QTest::newRow("class, the other week of 双周") << true << QDate(2026, 12, 14) << "class-1-1-other.html"
                                                 << QStringList{"高一（1）班课表（单周）", "这是|单周", "回到本周（双周）", "音乐"}
                                                 << QStringList{"美术"} << "class-1-1.html";
    QTest::newRow("teacher, 双周") << true << QDate(2026, 12, 14) << "张三"
                                 << QStringList{"张三 老师课表（双周）", "双周 1 节", "高一(2)"} << QStringList{"高一(1)"}
                                 << "-other.html";
    QTest::newRow("index, 双周") << true << QDate(2026, 12, 14) << "index.html" << QStringList{"本周是|双周"}
                               << QStringList{} << "class-1-1.html";
    QTest::newRow("every week alike") << false << QDate(2026, 12, 14) << "class-1-1.html"
                                      << QStringList{"高一（1）班课表", "音乐(单) 张三", "美术(双) 李四"}
                                      << QStringList{"本周是", "（单周）", "（双周）"} << QString();
}

void TwoWeekTimetables::webPagesShowThisWeekAndTheOther() {
    NEEDS_LINUX_TOOLS();
    QFETCH(bool, alternating);
    QFETCH(QDate, published);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, link);
    FakeUi fake;
    School school;
    twoweek::saveCycle({alternating, {}, false});
    tdk::saveCalendar(tdk::Calendar(QDate(2026, 9, 1), QDate(2027, 1, 22)));
    QHash<QString, QByteArray> files;
    for (const auto& [name, bytes] : webpublish::build(8, published)) files.insert(name, bytes);
    if (!file.endsWith(".html")) {
        const QString teacher = file;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (it.key().startsWith("teacher-") && !it.key().contains("-other") &&
                QString::fromUtf8(it.value()).contains(teacher + " 老师课表"))
                file = it.key();
        link = QString(file).replace(".html", link);
    }
    QVERIFY2(files.contains(file), qPrintable(files.keys().join(' ')));
    const ParsedPage page = parsedPage(files.value(file));
    for (const QString& p : present) QVERIFY2(page.text.contains(p), qPrintable(p + "\n" + page.text));
    for (const QString& a : absent) QVERIFY2(!page.text.contains(a), qPrintable(a + "\n" + page.text));
    if (link.isEmpty()) {
        QVERIFY(!files.contains("class-1-1-other.html"));
    } else {
        QVERIFY2(page.links.contains(link), qPrintable(page.links.join(' ')));
        QVERIFY(files.contains(link));
    }
}

namespace {

// The dates each event (by summary) takes place on, as Python's icalendar
// reads the calendar and dateutil expands its rule, days left out and days
// added.
QHash<QString, QList<QDate>> occurrences(const QByteArray& ics) {
    const char* script = R"(
import sys, json, icalendar
from dateutil.rrule import rruleset, rrulestr
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
out = {}
def dates(e, key):
    v = e.get(key)
    if v is None: return []
    return [d.dt for x in (v if isinstance(v, list) else [v]) for d in x.dts]
for e in cal.walk('VEVENT'):
    start = e.decoded('DTSTART')
    s = rruleset()
    if e.get('RRULE'): s.rrule(rrulestr(e.get('RRULE').to_ical().decode(), dtstart=start))
    else: s.rdate(start)
    for d in dates(e, 'RDATE'): s.rdate(d)
    for d in dates(e, 'EXDATE'): s.exdate(d)
    out.setdefault(str(e.get('SUMMARY')), []).extend(d.date().isoformat() for d in s)
print(json.dumps(out, ensure_ascii=False))
)";
    int code = 0;
    const QJsonObject o =
        QJsonDocument::fromJson(runTool("python3", {"-c", QString::fromUtf8(script)}, &code, ics).toUtf8()).object();
    if (code != 0) qWarning("icalendar failed");
    QHash<QString, QList<QDate>> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        for (const QJsonValue& v : it.value().toArray()) out[it.key()] << QDate::fromString(v.toString(), Qt::ISODate);
    for (QList<QDate>& l : out) std::sort(l.begin(), l.end());
    return out;
}

// The dates of the term a lesson of weeks on Tuesdays is taught on, counted
// here day by day: a week counts when it has lessons (or always when the
// cycle does not pause), 单周 first; a make-up day following Tuesday has
// the lesson when its week (its own, or the one it follows) is the lesson's.
QList<QDate> tuesdaysOf(const termdays::Term& t, int weeks) {
    const QDate monday0 = t.first.addDays(1 - t.first.dayOfWeek());
    auto weekOf = [&](const QDate& d) { return int(monday0.daysTo(d) / 7); };
    auto teaches = [&](const QDate& d) {
        if (d < t.first || d > t.last || t.off.contains(d)) return false;
        for (const auto& [m, follows] : t.makeUp)
            if (m == d) return true;
        return d.dayOfWeek() <= 5;
    };
    auto hasLessons = [&](int w) {
        for (int i = 0; i < 7; ++i)
            if (teaches(monday0.addDays(7 * w + i))) return true;
        return false;
    };
    auto parity = [&](const QDate& d) {
        int w = weekOf(d), n = w;
        if (t.cycle.pause) {
            while (!hasLessons(w) && w < weekOf(t.last)) ++w;
            n = 0;
            for (int x = 0; x < w; ++x) n += hasLessons(x) ? 1 : 0;
        }
        return n % 2 == 0 ? int(twoweek::Odd) : int(twoweek::Even);
    };
    QList<QDate> out;
    for (QDate d = t.first; d <= t.last; d = d.addDays(1)) {
        if (!teaches(d)) continue;
        int follows = d.dayOfWeek();
        for (const auto& [m, f] : t.makeUp)
            if (m == d) follows = f;
        if (follows != 2) continue;
        const int week = t.makeUpWeek.value(d, parity(d));
        if (weeks == twoweek::Every || weeks == week) out << d;
    }
    return out;
}

}  // namespace

// 张三's calendar (音乐 in 高一(1) on Tuesdays of 单周, in 高一(2) of 双周) and
// 高一(1)'s (美术 of 双周 besides): the term from Tuesday 2026-09-01 to
// 2026-11-27 with 国庆 off from 10-01 to 10-09 (a week without lessons) and
// Sunday 09-27 following Tuesday; each lesson's dates as read back equal
// those counted day by day.
void TwoWeekTimetables::calendarsTeachAlternatingLessonsInTheirWeeks_data() {
    QTest::addColumn<bool>("pause");
    QTest::addColumn<int>("makeUpWeek");  // the week 09-27 follows (Every: its own)
    QTest::addColumn<QDate>("firstEven");  // 高一(2)'s first 音乐
    QTest::newRow("weeks counted through the holiday") << false << int(twoweek::Every) << QDate(2026, 9, 8);
    QTest::newRow("cycle paused in the holiday") << true << int(twoweek::Every) << QDate(2026, 9, 8);
    QTest::newRow("make-up day following 单周") << false << int(twoweek::Odd) << QDate(2026, 9, 8);
    QTest::newRow("make-up day following 双周, paused") << true << int(twoweek::Even) << QDate(2026, 9, 8);
}

void TwoWeekTimetables::calendarsTeachAlternatingLessonsInTheirWeeks() {
    NEEDS_LINUX_TOOLS();
    QFETCH(bool, pause);
    QFETCH(int, makeUpWeek);
    QFETCH(QDate, firstEven);
    FakeUi fake;
    School school;
    termdays::Term t;
    t.first = QDate(2026, 9, 1);
    t.last = QDate(2026, 11, 27);
    for (QDate d(2026, 10, 1); d <= QDate(2026, 10, 9); d = d.addDays(1)) t.off << d;
    t.makeUp << std::pair{QDate(2026, 9, 27), 2};
    if (makeUpWeek != twoweek::Every) t.makeUpWeek.insert(QDate(2026, 9, 27), makeUpWeek);
    t.cycle = {true, {}, pause};

    const auto zhang = occurrences(ics::write(calendars::teacher("张三", t, 8)));
    const QList<QDate> odd = tuesdaysOf(t, twoweek::Odd), even = tuesdaysOf(t, twoweek::Even);
    QCOMPARE(zhang.value("高一(1) 音乐"), odd);
    QCOMPARE(zhang.value("高一(2) 音乐"), even);
    QCOMPARE(even.value(0), firstEven);
    QCOMPARE(odd.value(0), QDate(2026, 9, 1));
    // Together every Tuesday of the term, and never twice a day.
    QList<QDate> both = odd + even;
    std::sort(both.begin(), both.end());
    QCOMPARE(both, tuesdaysOf(t, twoweek::Every));
    // The make-up Sunday goes with the week it follows.
    const int sunday = makeUpWeek != twoweek::Every ? makeUpWeek : int(twoweek::Even);  // its own week is the fourth
    QCOMPARE(zhang.value(sunday == twoweek::Odd ? "高一(1) 音乐" : "高一(2) 音乐").contains(QDate(2026, 9, 27)), true);

    const auto cls = occurrences(ics::write(calendars::forClass(1, "高一", 1, t, 8)));
    QCOMPARE(cls.value("音乐 张三"), odd);
    QCOMPARE(cls.value("美术 李四"), even);
    // The week after the holiday is the seventh: 单周 when the holiday week
    // counts, 双周 when the cycle pauses over it.
    QCOMPARE(odd.contains(QDate(2026, 10, 13)), !pause);
}

QTEST_MAIN(TwoWeekTimetables)
#include "tst_twoweek_timetables.moc"
