#include "webpublish.h"

#include "belltimes.h"
#include "db.h"
#include "filewrite.h"
#include "html.h"
#include "pinyin.h"
#include "printouts.h"
#include "slotcode.h"
#include "termcalendar.h"
#include "twoweek.h"

#include <QDir>
#include <QMap>

namespace webpublish {

namespace {

using html::escape;

const char* const kStyle = R"(*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;padding:12px;font:15px/1.45 "Microsoft YaHei","PingFang SC","Noto Sans CJK SC","WenQuanYi Micro Hei",sans-serif;color:#222;background:#f6f7f9;overflow-wrap:anywhere;word-break:break-word}
header{margin-bottom:10px}
h1{font-size:20px;margin:4px 0}
h2{font-size:17px;margin:18px 0 6px;color:#244a7a}
h3{font-size:14px;margin:10px 0 5px;color:#556}
.meta{color:#667;font-size:13px}
a{color:#1a5fb4;text-decoration:none}
nav{margin-bottom:6px;font-size:14px}
input[type=search]{width:100%;font-size:16px;padding:9px 10px;border:1px solid #aab;border-radius:6px}
ul.links{list-style:none;margin:0;padding:0;display:flex;flex-wrap:wrap;gap:6px}
ul.links li{margin:0}
ul.links a{display:block;padding:6px 10px;background:#fff;border:1px solid #d5dbe3;border-radius:6px;max-width:100%}
ul.links .sub{color:#778;font-size:12px;margin-left:4px}
.none{color:#a33;margin:10px 0}
[hidden]{display:none !important}
table.week{width:100%;border-collapse:collapse;table-layout:fixed;background:#fff;font-size:13px}
table.week th,table.week td{border:1px solid #c9d1db;padding:3px 2px;text-align:center;vertical-align:middle;word-break:break-all;overflow-wrap:anywhere}
table.week thead th{background:#e4ecf5}
table.week th.p{width:17%;background:#eef3f8;font-weight:normal}
table.week th.p b{display:block;font-size:13px}
table.week .t{display:block;font-size:11px;color:#667}
table.week td .s{display:block;font-weight:bold}
table.week td .n{display:block;font-size:12px;color:#445}
table.week td.fixed{background:#f2f2f2;color:#555}
table.week tr.noon td{background:#f7f3e8;color:#887;font-size:12px;padding:1px}
table.changes{width:100%;border-collapse:collapse;background:#fff;font-size:13px;margin-bottom:8px}
table.changes th,table.changes td{border:1px solid #c9d1db;padding:3px 4px;text-align:left;vertical-align:top}
table.changes thead th{background:#e4ecf5}
table.changes td.open{color:#b22}
p.changes a{display:inline-block;padding:6px 10px;background:#fff3e0;border:1px solid #e6c08a;border-radius:6px}
.big{font-size:26px}
.big h1{font-size:40px}
.big table.changes{font-size:28px}
.big table.changes td,.big table.changes th{padding:6px 10px}
p.weeks{margin:4px 0 8px;font-size:14px}
p.weeks a{display:inline-block;padding:4px 10px;background:#fff;border:1px solid #d5dbe3;border-radius:6px}
footer{margin-top:14px;color:#889;font-size:12px}
)";

// The staff-room page reads the folder again every two minutes.
const char* const kRefresh = "setTimeout(function () { location.reload(); }, 120000);\n";

// Filters the lists as the visitor types: each entry carries what it is
// found by (name and pinyin initials) in data-k. What was typed and the
// entries are compared alike: full-width letters and digits as half-width
// ones, blanks and brackets of either width left out, letters in small case
// ("高一(7)", "高一7" and "高一（７）" all find 高一（7）班).
const char* const kScript = R"((function () {
  var box = document.getElementById('q');
  if (!box) return;
  var items = document.querySelectorAll('li[data-k]');
  var groups = document.querySelectorAll('section.group');
  var none = document.getElementById('none');
  function plain(s) {
    return s.replace(/[\uFF01-\uFF5E]/g, function (c) { return String.fromCharCode(c.charCodeAt(0) - 0xFEE0); })
      .replace(/[\s\u3000]+/g, '')
      .replace(/[()\[\]{}\u3010\u3011\u3014\u3015\u3016\u3017]/g, '')
      .toLowerCase();
  }
  var keys = [];
  for (var k = 0; k < items.length; k++) keys.push(plain(items[k].getAttribute('data-k')));
  function filter() {
    var q = plain(box.value);
    var shown = 0;
    for (var i = 0; i < items.length; i++) {
      var hit = !q || keys[i].indexOf(q) >= 0;
      items[i].hidden = !hit;
      if (hit) shown++;
    }
    for (var j = 0; j < groups.length; j++)
      groups[j].hidden = groups[j].querySelectorAll('li[data-k]:not([hidden])').length === 0;
    none.hidden = shown > 0;
  }
  box.addEventListener('input', filter);
  var m = /[#&]q=([^&]*)/.exec(location.hash);
  if (m) { try { box.value = decodeURIComponent(m[1]); } catch (e) {} }
  filter();
})();
)";

QString className(const printouts::ClassRef& c) {
    return c.njmc + QStringLiteral("（") + QString::number(c.bj) + QStringLiteral("）班");
}

QString classFile(const printouts::ClassRef& c) { return QStringLiteral("class-%1-%2.html").arg(c.nj).arg(c.bj); }

// The weeks the pages show: every week alike, or in a two-week school the
// published date's week (单周 outside the term) and then the other one.
QList<int> weeksShown(const QDate& published) {
    const tdk::Calendar calendar = tdk::Calendar::load();
    if (!calendar.cycle().alternating) return {twoweek::Every};
    const int week = calendar.parity(published) == twoweek::Even ? twoweek::Even : twoweek::Odd;
    return {week, twoweek::other(week)};
}

// A page's file for the i-th week shown: the page itself for this week,
// "<name>-other.html" for the other one.
QString weekFile(const QString& file, int i) {
    return i == 0 ? file : QString(file).replace(QStringLiteral(".html"), QStringLiteral("-other.html"));
}

// The line that names the week a page shows and links the other week's page.
QString weekSwitch(const QList<int>& weeks, int i, const QString& file) {
    if (weeks.size() < 2) return {};
    const QString shown = twoweek::name(weeks[i]), other = twoweek::name(weeks[1 - i]);
    return i == 0 ? QStringLiteral("<p class=\"weeks\">本周是<b>%1</b> · <a href=\"%2\">查看%3课表</a></p>\n")
                        .arg(shown, weekFile(file, 1), other)
                  : QStringLiteral("<p class=\"weeks\">这是<b>%1</b>的课表 · <a href=\"%2\">回到本周（%3）</a></p>\n")
                        .arg(shown, weekFile(file, 0), other);
}

struct Context {
    QString school, term, date;
    QList<belltimes::Period> bells;
    int jnall = 0;
};

QString header(const Context& x, const QString& title, bool back) {
    QString s = QStringLiteral("<header>");
    if (back) s += QStringLiteral("<nav><a href=\"index.html\">← 返回目录</a></nav>");
    s += QStringLiteral("<div class=\"meta\">") + escape(x.school) + QStringLiteral(" · ") + escape(x.term) +
         QStringLiteral("</div><h1>") + escape(title) + QStringLiteral("</h1></header>\n");
    return s;
}

QString footer(const Context& x) {
    return QStringLiteral("<footer>") + escape(x.school) + QStringLiteral(" 发布于 ") + escape(x.date) +
           QStringLiteral("</footer>");
}

// The week as a table: periods down the left with their times, the noon
// break after the morning; cell(jc) gives each slot's markup and class.
template <class F>
QString weekTable(const Context& x, F&& cell) {
    static const char* const days[] = {"周一", "周二", "周三", "周四", "周五"};
    QString s = QStringLiteral("<table class=\"week\"><thead><tr><th class=\"p\">节次</th>");
    for (const char* d : days) s += QStringLiteral("<th>") + QString::fromUtf8(d) + QStringLiteral("</th>");
    s += QStringLiteral("</tr></thead><tbody>\n");
    const int morning = slot::morningPeriods(x.jnall);
    for (int p = 1; p <= x.jnall; ++p) {
        if (p == morning + 1) s += QStringLiteral("<tr class=\"noon\"><td colspan=\"6\">午 休</td></tr>\n");
        const belltimes::Period& b = x.bells[p - 1];
        s += QStringLiteral("<tr><th class=\"p\"><b>%1</b><span class=\"t\">%2</span><span class=\"t\">%3</span></th>")
                 .arg(p)
                 .arg(b.start.toString(QStringLiteral("HH:mm")), b.end.toString(QStringLiteral("HH:mm")));
        for (int d = 1; d <= 5; ++d) s += cell(slot::code(d, p));
        s += QStringLiteral("</tr>\n");
    }
    return s + QStringLiteral("</tbody></table>\n");
}

QByteArray pageOf(const Context& x, const QString& title, const QString& body, const QString& script = {}) {
    html::Page p;
    p.title = title + QStringLiteral(" - ") + x.school;
    p.styles = {QStringLiteral("style.css")};
    if (!script.isEmpty()) p.scripts = {script};
    p.body = body;
    return html::page(p);
}

// "12月14日（周一）"
QString dayText(const QDate& d) {
    static const char* const names[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return QStringLiteral("%1月%2日（%3）").arg(d.month()).arg(d.day()).arg(QString::fromUtf8(names[d.dayOfWeek() - 1]));
}

// Changes as a table; withDate: a column of the date first.
QString changeTable(const QList<Change>& rows, bool withDate) {
    QString s = QStringLiteral("<table class=\"changes\"><thead><tr>");
    QStringList heads{QStringLiteral("节次"), QStringLiteral("班级"), QStringLiteral("原课程"), QStringLiteral("原任课教师"),
                      QStringLiteral("调整方式"), QStringLiteral("上课教师"), QStringLiteral("说明")};
    if (withDate) heads.prepend(QStringLiteral("日期"));
    for (const QString& h : heads) s += QStringLiteral("<th>") + h + QStringLiteral("</th>");
    s += QStringLiteral("</tr></thead><tbody>\n");
    for (const Change& c : rows) {
        s += QStringLiteral("<tr>");
        if (withDate) s += QStringLiteral("<td>") + escape(dayText(c.date)) + QStringLiteral("</td>");
        const QStringList cells{QStringLiteral("第%1节").arg(c.period), c.cls, c.xk, c.xm, c.change, c.by, c.note};
        for (int i = 0; i < cells.size(); ++i)
            s += (i == 4 && c.by.isEmpty() ? QStringLiteral("<td class=\"open\">") : QStringLiteral("<td>")) +
                 escape(cells[i]) + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    return s + QStringLiteral("</tbody></table>\n");
}

QList<Change> on(const QList<Change>& rows, const QDate& d) {
    QList<Change> out;
    for (const Change& c : rows)
        if (c.date == d) out << c;
    return out;
}

}  // namespace

Files build(int jnall, const QDate& published, const Changes& changes) {
    Context x;
    const printouts::Frame f = printouts::frame();
    x.school = f.school;
    x.term = f.term;
    x.date = published.toString(QStringLiteral("yyyy-MM-dd"));
    x.jnall = jnall;
    x.bells = belltimes::read(jnall);

    Files files;
    files << std::pair{QStringLiteral("style.css"), QByteArray(kStyle)};
    files << std::pair{QStringLiteral("search.js"), QByteArray(kScript)};

    // A page per class (and week): subject over teacher in each slot.
    const QList<int> weeks = weeksShown(published);
    QMap<int, QList<printouts::ClassRef>> grades;
    for (int i = 0; i < weeks.size(); ++i) {
        const printouts::SchoolWeek week(printouts::Scope{}, true, weeks[i]);
        for (const printouts::ClassRef& c : week.classes) {
            if (i == 0) grades[c.nj] << c;
            const QString title = className(c) + QStringLiteral("课表") + twoweek::titleMark(weeks[i]);
            const QString table = weekTable(x, [&](int jc) {
                bool fixedOnly = false;
                const QStringList lines = week.cell(c, jc, &fixedOnly);
                if (fixedOnly) return QStringLiteral("<td class=\"fixed\">") + escape(lines.join(u' ')) + QStringLiteral("</td>");
                const int lessons = int(week.lessons.value(printouts::SchoolWeek::key(c.nj, c.bj, jc)).size());
                QString td = QStringLiteral("<td>");
                if (lessons == 1 && lines.size() == 2) {
                    td += QStringLiteral("<span class=\"s\">") + escape(lines[0]) + QStringLiteral("</span><span class=\"n\">") +
                          escape(lines[1]) + QStringLiteral("</span>");
                } else {
                    for (const QString& l : lines) td += QStringLiteral("<span class=\"n\">") + escape(l) + QStringLiteral("</span>");
                }
                return td + QStringLiteral("</td>");
            });
            files << std::pair{weekFile(classFile(c), i),
                               pageOf(x, title, header(x, title, true) + weekSwitch(weeks, i, classFile(c)) + table + footer(x))};
        }
    }

    // A page per teacher: the class (and the subject, for a teacher of two)
    // in each slot.
    const QList<printouts::TeacherRow> teachers = printouts::teacherRows(std::nullopt);
    QMap<QString, QString> teacherFile;
    for (qsizetype i = 0; i < teachers.size(); ++i) {
        const printouts::TeacherRow& t = teachers[i];
        const QString file = QStringLiteral("teacher-%1.html").arg(i + 1);
        teacherFile.insert(t.xm, file);
        int subjects = 0;
        QSqlQuery q = db::exec(QStringLiteral("select count(distinct xk) from tbkebiao where xm=?"), {t.xm});
        if (q.next()) subjects = q.value(0).toInt();
        for (int w = 0; w < weeks.size(); ++w) {
            const QMap<int, QStringList> codes = printouts::teacherSlots(t.xm, subjects > 1, weeks[w]);
            int lessons = 0;
            for (const QStringList& l : codes) lessons += int(l.size());
            const QString title = t.xm + QStringLiteral(" 老师课表") + twoweek::titleMark(weeks[w]);
            const QString table = weekTable(x, [&](int jc) {
                QString td = QStringLiteral("<td>");
                for (const QString& l : codes.value(jc)) td += QStringLiteral("<span class=\"s\">") + escape(l) + QStringLiteral("</span>");
                return td + QStringLiteral("</td>");
            });
            const QString meta = QStringLiteral("<p class=\"meta\">") + escape(t.xk) +
                                 QStringLiteral(" · %1 %2 节</p>\n").arg(twoweek::name(weeks[w])).arg(lessons);
            QString mine;
            if (changes.shown && w == 0) {
                QList<Change> rows;
                for (const Change& c : changes.week)
                    if (c.xm == t.xm || c.other == t.xm) rows << c;
                mine = QStringLiteral("<h2>本周调代课</h2>\n") +
                       (rows.isEmpty() ? QStringLiteral("<p class=\"meta\">本周没有涉及您的调代课。</p>\n") : changeTable(rows, true));
            }
            files << std::pair{weekFile(file, w), pageOf(x, title, header(x, title, true) + weekSwitch(weeks, w, file) + meta +
                                                                   table + mine + footer(x))};
        }
    }

    // The changes: that day's and the week's; that day's in large type.
    if (changes.shown) {
        const QList<Change> today = on(changes.week, published);
        QString page = header(x, QStringLiteral("调代课"), true);
        page += QStringLiteral("<h2>今天 ") + escape(dayText(published)) + QStringLiteral("</h2>\n") +
                (today.isEmpty() ? QStringLiteral("<p class=\"meta\">今天没有调代课。</p>\n") : changeTable(today, false));
        QList<Change> rest;
        for (const Change& c : changes.week)
            if (c.date != published) rest << c;
        page += QStringLiteral("<h2>本周其他日子</h2>\n") +
                (rest.isEmpty() ? QStringLiteral("<p class=\"meta\">本周其他日子没有调代课。</p>\n") : changeTable(rest, true));
        files << std::pair{QStringLiteral("changes.html"), pageOf(x, QStringLiteral("调代课"), page + footer(x))};
        QString big = QStringLiteral("<div class=\"big\">") + header(x, QStringLiteral("今日调代课 ") + dayText(published), false);
        big += today.isEmpty() ? QStringLiteral("<p>今天没有调代课。</p>\n") : changeTable(today, false);
        big += footer(x) + QStringLiteral("</div>");
        files << std::pair{QStringLiteral("refresh.js"), QByteArray(kRefresh)};
        files << std::pair{QStringLiteral("staffroom.html"), pageOf(x, QStringLiteral("今日调代课"), big, QStringLiteral("refresh.js"))};
    }

    // The index: a search box, the changes, the classes by grade, the
    // teachers by subject.
    QString body = header(x, QStringLiteral("课程表"), false);
    if (weeks.size() > 1)
        body += QStringLiteral("<p class=\"weeks\">本周是<b>%1</b>，各课表先显示本周的课，页面上可切换到%2。</p>\n")
                    .arg(twoweek::name(weeks[0]), twoweek::name(weeks[1]));
    if (changes.shown)
        body += QStringLiteral("<p class=\"changes\"><a href=\"changes.html\">今日及本周调代课（%1 项）</a> "
                               "<a href=\"staffroom.html\">办公室大屏</a></p>\n")
                    .arg(changes.week.size());
    body += QStringLiteral("<p><input id=\"q\" type=\"search\" placeholder=\"输入班级、教师姓名或拼音首字母\" "
                           "autocomplete=\"off\" aria-label=\"查找\"/></p>\n"
                           "<p id=\"none\" class=\"none\" hidden=\"hidden\">没有找到相符的班级或教师</p>\n");
    body += QStringLiteral("<h2>班级课表</h2>\n");
    for (const QList<printouts::ClassRef>& g : grades) {
        body += QStringLiteral("<section class=\"group\"><h3>") + escape(g.first().njmc) +
                QStringLiteral("</h3><ul class=\"links\">");
        const QString py = get_pinyin_initials(g.first().njmc);
        for (const printouts::ClassRef& c : g)
            body += QStringLiteral("<li data-k=\"") + escape(className(c) + u' ' + py + QString::number(c.bj)) +
                    QStringLiteral("\"><a href=\"") + classFile(c) + QStringLiteral("\">") +
                    escape(className(c)) + QStringLiteral("</a></li>");
        body += QStringLiteral("</ul></section>\n");
    }
    body += QStringLiteral("<h2>教师课表</h2>\n");
    QMap<int, std::pair<QString, QStringList>> bySubject;  // in the teachers' order
    QHash<QString, int> subjectAt;
    for (const printouts::TeacherRow& t : teachers) {
        const QString xk = t.xk.isEmpty() ? QStringLiteral("其他") : t.xk;
        if (!subjectAt.contains(xk)) {
            subjectAt.insert(xk, int(subjectAt.size()));
            bySubject[subjectAt[xk]].first = xk;
        }
        bySubject[subjectAt[xk]].second << t.xm;
    }
    for (const auto& [xk, names] : bySubject) {
        body += QStringLiteral("<section class=\"group\"><h3>") + escape(xk) + QStringLiteral("</h3><ul class=\"links\">");
        for (const QString& xm : names)
            body += QStringLiteral("<li data-k=\"") + escape(xm + u' ' + get_pinyin_initials(xm) + u' ' + xk) +
                    QStringLiteral("\"><a href=\"") + teacherFile.value(xm) + QStringLiteral("\">") + escape(xm) +
                    QStringLiteral("</a></li>");
        body += QStringLiteral("</ul></section>\n");
    }
    body += footer(x);
    files.prepend(std::pair{QStringLiteral("index.html"), pageOf(x, QStringLiteral("课程表"), body, QStringLiteral("search.js"))});
    return files;
}

QString publish(const QString& dir, int jnall, QString* error, const Changes& changes, const QDate& published) {
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir));
        return {};
    }
    files::removeLeftovers(dir);
    const QString folder = files::newFileName(dir, QStringLiteral("课表网页"), {});
    if (!files::writeNewFolder(folder, build(jnall, published, changes), error)) return {};
    return QDir(folder).filePath(QStringLiteral("index.html"));
}

}  // namespace webpublish
