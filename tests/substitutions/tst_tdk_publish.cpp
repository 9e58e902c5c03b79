// Every teacher sees their changes: the published web folder with the day's
// and the week's changes, each teacher's page with theirs and the staff-room
// page; the teachers' calendars with covers as events, lessons covered by
// others left out and swapped ones moved, read back by Python's icalendar;
// the week's notice a day a page, and the cover slips a teacher a page.
#include "dates.h"
#include "daynotice.h"
#include "db.h"
#include "docx.h"
#include "lessonchanges.h"
#include "publishchanges.h"
#include "publishkit.h"
#include "tdkkit.h"
#include "termdays.h"
#include "viewskit.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace tdk;
using namespace tdkkit;

namespace {

// The rows of the tables of changes on a page (after a heading, when
// given), cells joined with "|".
QStringList tableRows(const QString& page, const QString& after = {}) {
    QString html = page;
    if (!after.isEmpty()) html = html.mid(html.indexOf(after));
    const int table = int(html.indexOf("<table class=\"changes\">"));
    if (table < 0) return {};
    html = html.mid(table, html.indexOf("</table>", table) - table);
    QStringList out;
    static const QRegularExpression row("<tr>(.*?)</tr>"), cell("<td[^>]*>(.*?)</td>");
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString tr = r.next().captured(1);
        for (auto c = cell.globalMatch(tr); c.hasNext();) cells << c.next().captured(1);
        if (!cells.isEmpty()) out << cells.join('|');
    }
    return out;
}

// The page of a teacher in the folder.
QString teacherPage(const QDir& folder, const QString& xm) {
    for (const QString& f : folder.entryList({"teacher-*.html"}, QDir::Files)) {
        const QString page = QString::fromUtf8(fileBytes(folder.filePath(f)));
        if (page.contains("<h1>" + xm + " 老师课表</h1>")) return page;
    }
    return {};
}

// 张三 away Monday and Tuesday: Monday 1 covered by 钱七, Monday 3 swapped
// with 王五's Wednesday 1, Tuesday 2 not arranged; 孙八's Monday 4 a study
// period 吴十 supervises, agreed between them.
void plantWeek(const Calendar& c) {
    const qint64 a = absent("张三", kMonday, 1, kMonday.addDays(1), 8, "病假");
    QCOMPARE(recordChange(c, zhangsan(kMonday, 1), {Kind::Substitute, "钱七"}, a, false).status, Outcome::Saved);
    QCOMPARE(recordChange(c, zhangsan(kMonday, 3), {Kind::Swap, "王五", kMonday.addDays(2), 31}, a, false).status,
             Outcome::Saved);
    QCOMPARE(recordChange(c, lesson(kMonday, 14, 1, 4, "孙八", "语文"), {Kind::Study, "吴十"}, 0, false).status, Outcome::Saved);
}

}  // namespace

class TdkPublish : public QObject {
    Q_OBJECT
private slots:
    void webFolderShowsTheChanges();
    void calendarsShowTheChanges();
    void weekNoticeADayAPage();
    void coverSlipsATeacherAPage();
};

void TdkPublish::webFolderShowsTheChanges() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    plantWeek(c);
    QString why;
    const QString index = publishWeb(s.outputDir(), 8, &why, kMonday);
    QVERIFY2(!index.isEmpty(), qPrintable(why));
    const QDir folder = QFileInfo(index).dir();
    QVERIFY(QString::fromUtf8(fileBytes(index)).contains("<a href=\"changes.html\">今日及本周调代课（5 项）</a>"));
    // The day's changes by period, the reasons never named; the week's others by day.
    const QString changes = QString::fromUtf8(fileBytes(folder.filePath("changes.html")));
    QCOMPARE(tableRows(changes, "<h2>今天 12月14日（周一）</h2>"),
             (QStringList{"第1节|高一(1)班|数学|张三|代课|钱七|张三（请假）",
                          "第3节|高一(1)班|数学|张三|调课|王五（语文）|与12月16日（周三）第1节对调，张三（请假）",
                          "第4节|高一(4)班|语文|孙八|自习|吴十看管|自行调代"}));
    QCOMPARE(tableRows(changes, "<h2>本周其他日子</h2>"),
             (QStringList{"12月15日（周二）|第2节|高一(1)班|数学|张三|未安排||张三（请假）",
                          "12月16日（周三）|第1节|高一(1)班|语文|王五|调课|张三（数学）|与12月14日（周一）第3节对调"}));
    // Each teacher's page: the week's changes that concern them.
    QCOMPARE(tableRows(teacherPage(folder, "王五")),
             (QStringList{"12月14日（周一）|第3节|高一(1)班|数学|张三|调课|王五（语文）|与12月16日（周三）第1节对调，张三（请假）",
                          "12月16日（周三）|第1节|高一(1)班|语文|王五|调课|张三（数学）|与12月14日（周一）第3节对调"}));
    QCOMPARE(tableRows(teacherPage(folder, "钱七")), QStringList{"12月14日（周一）|第1节|高一(1)班|数学|张三|代课|钱七|张三（请假）"});
    QCOMPARE(tableRows(teacherPage(folder, "张三")).size(), 4);
    QVERIFY(teacherPage(folder, "周九").contains("本周没有涉及您的调代课。"));
    // The staff room's screen: the day's, reloading itself.
    const QString staff = QString::fromUtf8(fileBytes(folder.filePath("staffroom.html")));
    QCOMPARE(tableRows(staff).size(), 3);
    QVERIFY(staff.contains("<script src=\"refresh.js\"></script>") || staff.contains("src=\"refresh.js\""));
    QVERIFY(fileBytes(folder.filePath("refresh.js")).contains("location.reload()"));
}

void TdkPublish::calendarsShowTheChanges() {
    NEEDS_LINUX_TOOLS();
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    plantWeek(c);
    const termdays::Term t = termdays::read();
    QString why;
    auto events = [&](const QString& xm) {
        const QString path = writeTeacherCalendar(xm, t, 8, &why);
        if (path.isEmpty()) qWarning("%s", qPrintable(why));
        QList<QJsonObject> out;
        for (const QJsonValue& v : parsedCalendar(fileBytes(path))) out << v.toObject();
        return out;
    };
    auto find = [](const QList<QJsonObject>& all, const QString& key, const QString& value) {
        QList<QJsonObject> out;
        for (const QJsonObject& e : all)
            if (e.value(key).toString() == value) out << e;
        return out;
    };
    // 张三: Monday 1 left out (钱七 covers it); Monday 3 moved to Wednesday 1.
    const QList<QJsonObject> zhang = events("张三");
    const QList<QJsonObject> monday1 = find(zhang, "start", "2026-09-07T08:00:00+08:00");
    QCOMPARE(monday1.size(), 1);
    QVERIFY2(monday1[0].value("exdates").toArray().contains(QJsonValue("2026-12-14T08:00:00+08:00")),
             qPrintable(QJsonDocument(monday1[0]).toJson()));
    const QList<QJsonObject> moved = find(zhang, "recurrence_id", "2026-12-14T09:50:00+08:00");
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0].value("start").toString(), QString("2026-12-16T08:00:00+08:00"));
    QCOMPARE(moved[0].value("summary").toString(), QString("高一(1) 数学（调课）"));
    QCOMPARE(moved[0].value("freq").toString(), QString());
    const QList<QJsonObject> monday3 = find(zhang, "start", "2026-09-07T09:50:00+08:00");
    QCOMPARE(monday3.size(), 1);
    QCOMPARE(monday3[0].value("uid"), moved[0].value("uid"));  // an exception of that weekly lesson
    // 钱七's cover is an event of its own, once.
    const QList<QJsonObject> cover = find(events("钱七"), "summary", "代课 高一(1) 数学（代张三）");
    QCOMPARE(cover.size(), 1);
    QCOMPARE(cover[0].value("start").toString(), QString("2026-12-14T08:00:00+08:00"));
    QCOMPARE(cover[0].value("freq").toString(), QString());
    QCOMPARE(cover[0].value("location").toString(), QString("高一(1)班"));
    // 王五's Wednesday 1 moved to Monday 3; 吴十 supervises 孙八's lesson.
    const QList<QJsonObject> wang = find(events("王五"), "recurrence_id", "2026-12-16T08:00:00+08:00");
    QCOMPARE(wang.size(), 1);
    QCOMPARE(wang[0].value("start").toString(), QString("2026-12-14T09:50:00+08:00"));
    QCOMPARE(find(events("吴十"), "summary", "看自习 高一(4)（孙八的语文）").size(), 1);
    const QList<QJsonObject> sun = find(events("孙八"), "start", "2026-09-07T10:45:00+08:00");
    QCOMPARE(sun.size(), 1);
    QVERIFY(sun[0].value("exdates").toArray().contains(QJsonValue("2026-12-14T10:45:00+08:00")));
}

void TdkPublish::weekNoticeADayAPage() {
    TempSchool s(8);
    school(s);
    s.shipTemplates();
    const Calendar c = calendar();
    plantWeek(c);
    const QList<NoticeDay> days = weekNotice(c, kMonday.addDays(3), false);
    QCOMPARE(days.size(), 3);
    QCOMPARE(days[2].date, kMonday.addDays(2));
    QString why;
    const QString doc = writeNoticeDocument(c, days, weekNoticeName(kMonday), &why);
    QVERIFY2(!doc.isEmpty(), qPrintable(why));
    QVERIFY(doc.contains("2026-12-14至2026-12-20调代课通知"));
    const auto read = docx::Document::fromTemplate(doc, &why);
    QVERIFY2(read, qPrintable(why));
    QCOMPARE(read->tableCount(), 3);
    QCOMPARE(read->cellText(2, 2, 1), QString("2026年12月15日 星期二（第16周）"));
    QCOMPARE(read->cellText(2, 4, 6), QString());  // not arranged
    QCOMPARE(read->cellText(3, 4, 4), QString("王五"));
    const QString book = writeNoticeWorkbook(c, days, weekNoticeName(kMonday), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    QCOMPARE(sheetRows(book, 3, 5, 4),
             (QStringList{"12月14日（周一）第1节|高一(1)班|数学|张三", "12月14日（周一）第3节|高一(1)班|数学|张三",
                          "12月14日（周一）第4节|高一(4)班|语文|孙八", "12月15日（周二）第2节|高一(1)班|数学|张三",
                          "12月16日（周三）第1节|高一(1)班|语文|王五"}));
    const pdf::Document pages = noticePages(c, days, weekNoticeName(kMonday));
    QCOMPARE(pages.sheets.size(), 3);
    QCOMPARE(pages.sheets[1].subtitle, QString("2026年12月15日 星期二（第16周）"));
}

void TdkPublish::coverSlipsATeacherAPage() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    plantWeek(c);
    auto slips = [&](const QDate& d) {
        QStringList out;
        for (const pdf::Sheet& sheet : coverSlips(c, d).sheets) {
            QStringList cells;
            for (const pdf::Cell& cell : sheet.table.rows.value(1)) cells << cell.lines.join(' ');
            out << sheet.subtitle.section(u'：', 0, 0) + ':' + cells.join('|');
        }
        return out;
    };
    // Monday: 钱七 covers, 吴十 supervises, 王五 takes 张三's lesson by the swap.
    QCOMPARE(slips(kMonday), (QStringList{"吴十 老师:第4节|高一(4)班|语文|孙八|看管自习|",
                                          "王五 老师:第3节|高一(1)班|数学|张三|调课（语文）|与12月16日（周三）第1节对调",
                                          "钱七 老师:第1节|高一(1)班|数学|张三|代课|"}));
    // Wednesday: 张三 takes 王五's lesson back.
    QCOMPARE(slips(kMonday.addDays(2)), QStringList{"张三 老师:第1节|高一(1)班|语文|王五|调课（数学）|与12月14日（周一）第3节对调"});
    QVERIFY(coverSlips(c, kMonday.addDays(1)).sheets.isEmpty());
}

QTEST_MAIN(TdkPublish)
#include "tst_tdk_publish.moc"
