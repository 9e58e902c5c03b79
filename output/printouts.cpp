#include "printouts.h"

#include "appcontext.h"
#include "belltimes.h"
#include "db.h"
#include "fixedlessons.h"
#include "prompt.h"
#include "slotcode.h"
#include "termdays.h"
#include "toexcel.h"
#include "twoweek.h"
#include "unitinfo.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace printouts {

QList<ClassRef> classesOf(const Scope& s) {
    QList<ClassRef> out;
    QVariantList args;
    QString sql = QStringLiteral("select nj, njmc, bjn from tbnianji");
    if (s.nj) {
        sql += QStringLiteral(" where nj=?");
        args << *s.nj;
    }
    QSqlQuery q = db::exec(sql + QStringLiteral(" order by nj"), args);
    while (q.next()) {
        const int nj = q.value(0).toInt(), bjn = q.value(2).toInt();
        const QString njmc = q.value(1).toString().trimmed();
        for (int bj = 1; bj <= bjn; ++bj)
            if (!s.bj || *s.bj == bj) out << ClassRef{nj, njmc, bj};
    }
    return out;
}

namespace {

QString classTitle(const ClassRef& c) {
    return c.njmc + QStringLiteral("（") + QString::number(c.bj) + QStringLiteral("）班");
}

QString today() { return QStringLiteral("制表日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

pdf::Cell heading(const QStringList& lines, int span = 1) {
    pdf::Cell c(lines);
    c.heading = true;
    c.span = span;
    return c;
}

// The week as a table of periods by weekdays: the period and its times at
// the left, a noon bar after the morning; cell(jc) fills each slot.
template <class F>
pdf::Table week(int jnall, F&& cell) {
    pdf::Table t;
    t.widths = {1.3, 2, 2, 2, 2, 2};
    t.fillPage = true;
    t.minPoints = 8;
    t.maxPoints = 16;
    t.headerRows = 1;
    QList<pdf::Cell> head{heading({QStringLiteral("节次")})};
    for (int d = 1; d <= 5; ++d) head << heading({slot::dayName(d)});
    t.rows << head;
    t.weights << 0.55;
    const QList<belltimes::Period> bells = belltimes::read(jnall);
    const int morning = slot::morningPeriods(jnall);
    for (int p = 1; p <= jnall; ++p) {
        if (p == morning + 1) {
            pdf::Cell noon(QStringLiteral("午　休"));
            noon.span = 6;
            noon.shaded = true;
            t.rows << QList<pdf::Cell>{noon};
            t.weights << 0.35;
        }
        pdf::Cell period = heading({QStringLiteral("第%1节").arg(p), belltimes::text(bells[p - 1])});
        period.maxPoints = 10;
        QList<pdf::Cell> row{period};
        for (int d = 1; d <= 5; ++d) row << cell(slot::code(d, p));
        t.rows << row;
        t.weights << 1;
    }
    return t;
}

QStringList linesOf(const QString& joined) {
    return joined.isEmpty() ? QStringList() : joined.split(u'\r');
}

pdf::Sheet page(const Frame& f, const QString& title, const pdf::Table& t) {
    pdf::Sheet s;
    s.school = f.school;
    s.term = f.term;
    s.title = title;
    s.table = t;
    s.footer = today();
    return s;
}

// Headings of a table whose columns are the slots of the week, after lead
// columns: the weekdays over their periods, each with its start time.
void slotHeadings(pdf::Table& t, const QStringList& lead, int jnall) {
    const QStringList heads = periodHeadings(jnall);
    QList<pdf::Cell> days, periods;
    for (qsizetype i = 0; i < lead.size(); ++i) {
        days << heading({});
        periods << heading({lead[i]});
    }
    for (int d = 1; d <= 5; ++d) {
        days << heading({slot::dayName(d)}, jnall);
        for (int p = 1; p <= jnall; ++p)
            periods << heading(heads[p - 1].split(u'\n'));
    }
    t.rows << days << periods;
    t.headerRows = 2;
}

}  // namespace

QStringList periodHeadings(int jnall) {
    const QList<belltimes::Period> bells = belltimes::read(jnall);
    QStringList out;
    for (int p = 1; p <= jnall; ++p)
        out << QString::number(p) + u'\n' + bells.value(p - 1).start.toString(QStringLiteral("HH:mm"));
    return out;
}

void weekHeadings(xlsx::TemplateExport& x, int leadColumns, int jnall) {
    const QStringList heads = periodHeadings(jnall);
    for (int d = 0; d < 5; ++d)
        for (int p = 0; p < jnall; ++p) x.cell(3, leadColumns + 1 + d * jnall + p, heads[p]);
}

namespace {

// The workbooks of the week tables print at 8 pt on A3 across, as the PDFs:
// a line of text takes this many points,
constexpr double kWorkbookLine = 10.5;
// no row is taller than 16 mm,
constexpr double kTallestRow = 16 / 25.4 * 72;
// and the rows below the headings have this much of the page.
constexpr double kA3RowsAcross = 660;
// About the width of the lead columns (grade and class, or teacher and subject).
constexpr double kLeadAcross = 65;

// The lines a text takes in a column of that width at 8 pt: its own lines,
// each wrapped (a Chinese character 8 points wide, others half).
int linesIn(const QString& text, double width) {
    int lines = 0;
    for (const QString& line : text.split(u'\n')) {
        double used = 0;
        for (const QChar c : line) used += c.unicode() >= 0x2E80 ? 8 : 4;
        lines += std::max(1, int(std::ceil(used / std::max(8.0, width - 2))));
    }
    return lines;
}

// The height of a row of the week tables after lead columns: its cell with
// the most lines.
double rowPoints(const QList<xlsx::Value>& row, int lead, int jnall) {
    const double slot = (toExcel::kWeekTableAcross - kLeadAcross) / (5 * jnall);
    int lines = 1;
    for (qsizetype i = lead; i < row.size(); ++i) lines = std::max(lines, linesIn(row[i].text(), slot));
    return lines * kWorkbookLine + 3;
}

}  // namespace

Frame frame() {
    Frame f;
    if (const auto u = unitinfo::read(); u && !u->isEmpty()) f.school = u->first().trimmed();
    if (f.school.isEmpty()) f.school = app::g().gDwmc;
    f.term = termdays::termName();
    return f;
}

QString classesName(const Scope& s, int week) {
    const QList<ClassRef> all = classesOf(s);
    if (s.bj && !all.isEmpty()) return classprint::classFileName(all.first().njmc, all.first().bj, week);
    if (s.nj) return (all.isEmpty() ? QString() : all.first().njmc) + QStringLiteral("各班课表") + twoweek::titleMark(week);
    return QStringLiteral("全校各班课表") + twoweek::titleMark(week);
}

QString schoolName(const Scope& s) {
    const QList<ClassRef> all = classesOf(s);
    if (s.bj && !all.isEmpty()) return classTitle(all.first()) + QStringLiteral("总课表");
    if (s.nj) return (all.isEmpty() ? QString() : all.first().njmc) + QStringLiteral("总课表");
    return QStringLiteral("全校总课表");
}

pdf::Document classes(const Scope& s, const classprint::Options& o, int jnall, const Frame& f) {
    pdf::Document doc;
    doc.title = classesName(s, o.week);
    const QMap<int, QString> fixed = o.fixedLessons ? fixedlessons::slotTexts() : QMap<int, QString>();
    for (const ClassRef& c : classesOf(s)) {
        const QMap<int, QString> lessons = classprint::slotTexts(c.nj, c.bj, o.week);
        pdf::Sheet sheet = page(f, classTitle(c) + QStringLiteral("课表") + twoweek::titleMark(o.week), week(jnall, [&](int jc) {
            pdf::Cell cell(linesOf(lessons.value(jc)));
            const QStringList more = linesOf(fixed.value(jc));
            cell.shaded = cell.lines.isEmpty() && !more.isEmpty();
            cell.lines << more;
            return cell;
        }));
        sheet.note = classprint::remarkBlock(o.teacherList ? classprint::teacherList(c.nj, c.bj) : QString(), o.remark)
                         .replace(u'\r', u'\n');
        doc.sheets << sheet;
    }
    return doc;
}

QStringList namesOf(const QList<teacherprint::Entry>& entries) {
    QStringList out;
    for (const teacherprint::Entry& e : entries)
        if (!out.contains(e.xm)) out << e.xm;
    return out;
}

QMap<int, QStringList> teacherSlots(const QString& xm, bool withSubject, int week) {
    twoweek::Cells cells(week);
    QSqlQuery q = db::exec(
        QStringLiteral("select jc, njmc, bj, xk, ID from tbkebiao where xm=? order by jc, nj, bj, ID"), {xm});
    while (q.next()) {
        QString text = q.value(1).toString().trimmed() + u'(' + q.value(2).toString() + u')';
        if (withSubject) text += u' ' + q.value(3).toString();
        cells.add(q.value(0).toInt(), text, q.value(4).toLongLong());
    }
    QMap<int, QStringList> m;
    for (qint64 jc : cells.keys()) m.insert(int(jc), cells.lines(jc));
    return m;
}

pdf::Document teachers(const QStringList& names, const QString& remark, int jnall, int shown, const Frame& f) {
    pdf::Document doc;
    doc.title = (names.size() == 1 ? names.first() + QStringLiteral("老师课表")
                                   : QStringLiteral("教师课表（%1位）").arg(names.size())) +
                twoweek::titleMark(shown);
    for (const QString& xm : names) {
        QStringList subjects;
        QSqlQuery q = db::exec(QStringLiteral("select xk from (select distinct xk from tbkebiao where xm=?) d order by gbk(xk)"), {xm});
        while (q.next()) subjects << q.value(0).toString();
        int lessons = 0;
        const QMap<int, QStringList> codes = teacherSlots(xm, subjects.size() > 1, shown);
        for (const QStringList& l : codes) lessons += int(l.size());
        pdf::Sheet sheet = page(f, xm + QStringLiteral(" 老师课表") + twoweek::titleMark(shown),
                                week(jnall, [&](int jc) { return pdf::Cell(codes.value(jc)); }));
        sheet.subtitle = (subjects.isEmpty() ? QString() : subjects.join(QStringLiteral("、")) + QStringLiteral("　")) +
                         QStringLiteral("%1 %2 节").arg(twoweek::name(shown)).arg(lessons);
        sheet.note = remark.isEmpty() ? QString() : QStringLiteral("备注：") + remark;
        doc.sheets << sheet;
    }
    return doc;
}

quint64 SchoolWeek::key(int nj, int bj, int jc) {
    return quint64(uint(nj)) << 40 | quint64(uint(bj)) << 8 | quint64(uint(jc) & 0xFF);
}

SchoolWeek::SchoolWeek(const Scope& s, bool names, int shown) {
        classes = classesOf(s);
        fixed = fixedlessons::slotTexts();
        QVariantList args;
        QString where;
        if (s.nj) {
            where = QStringLiteral(" where nj=?");
            args << *s.nj;
            if (s.bj) {
                where += QStringLiteral(" and bj=?");
                args << *s.bj;
            }
        }
        QSqlQuery q = db::exec(
            QStringLiteral("select nj, bj, jc, xk, xm, ID from tbkebiao%1 order by nj, bj, jc, gbk(xk), ID").arg(where),
            args);
        // A lesson of 单周 or 双周 marked so, after those of every week and 单周
        // first; without the teachers' names a pair shares a line.
        twoweek::Cells cells(shown);
        QHash<quint64, QList<std::pair<int, QString>>> named;
        while (q.next()) {
            const QString xk = q.value(3).toString(), xm = q.value(4).toString();
            const quint64 at = key(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
            if (!cells.holds(q.value(5).toLongLong())) continue;
            const int week = cells.markOf(q.value(5).toLongLong());
            if (names) named[at] << std::pair{week, xk + twoweek::mark(week) + (xm.isEmpty() ? QString() : u'\n' + xm)};
            else cells.add(qint64(at), xk, q.value(5).toLongLong());
        }
        for (auto it = named.begin(); it != named.end(); ++it) {
            std::stable_sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [week, text] : *it) lessons[it.key()] << text;
        }
        for (qint64 at : cells.keys()) lessons[quint64(at)] = cells.lines(at);
}

QStringList SchoolWeek::cell(const ClassRef& c, int jc, bool* fixedOnly) const {
        const QStringList l = lessons.value(key(c.nj, c.bj, jc));
        if (fixedOnly) *fixedOnly = l.isEmpty() && fixed.contains(jc);
        if (l.isEmpty()) return linesOf(fixed.value(jc));
        if (l.size() == 1) return l.first().split(u'\n');
        QStringList out;
        for (const QString& one : l) out << QString(one).replace(u'\n', u' ');
        return out;
}

pdf::Document school(const Scope& s, bool names, int jnall, const Frame& f) {
    pdf::Document doc;
    doc.title = schoolName(s);
    const SchoolWeek week(s, names);
    const QList<int> codes = slot::week(jnall);
    QMap<int, QList<ClassRef>> byGrade;
    for (const ClassRef& c : week.classes) byGrade[c.nj] << c;
    for (const QList<ClassRef>& grade : byGrade) {
        pdf::Table t;
        t.widths = {1.4};
        for (qsizetype i = 0; i < codes.size(); ++i) t.widths << 1;
        t.fillPage = true;
        t.maxRowHeight = 16 * 72 / 25.4;  // 16 mm: a small grade's rows stay rows
        t.minPoints = 8;
        t.maxPoints = 12;
        slotHeadings(t, {QStringLiteral("班级")}, jnall);
        t.weights = {0.5, 0.8};
        for (const ClassRef& c : grade) {
            QList<pdf::Cell> row{heading({QStringLiteral("%1班").arg(c.bj)})};
            for (int jc : codes) {
                bool fixedOnly = false;
                pdf::Cell cell(week.cell(c, jc, &fixedOnly));
                cell.shaded = fixedOnly;
                cell.strong = !fixedOnly && cell.lines.size() == 2 && names &&
                              week.lessons.value(SchoolWeek::key(c.nj, c.bj, jc)).size() == 1;
                row << cell;
            }
            t.rows << row;
            t.weights << 1;
        }
        pdf::Sheet sheet = page(f, grade.first().njmc + QStringLiteral(" 总课表"), t);
        sheet.paper = pdf::Paper::A3;
        sheet.landscape = true;
        doc.sheets << sheet;
    }
    return doc;
}

QString schoolWorkbook(const Scope& s, int jnall, const std::function<void()>& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::classSummary(jnall))) return {};
    const Frame f = frame();
    x.cell(1, 1, f.school + u' ' + f.term + u' ' + schoolName(s));
    weekHeadings(x, 2, jnall);
    const SchoolWeek week(s, true);
    const QList<int> codes = slot::week(jnall);
    QHash<int, int> classesOfGrade;
    for (const ClassRef& c : week.classes) ++classesOfGrade[c.nj];
    QList<int> grades;
    int r = 4;
    for (const ClassRef& c : week.classes) {
        QList<xlsx::Value> row{c.njmc, c.bj};
        for (int jc : codes) row << week.cell(c, jc).join(u'\n');
        x.cells(r, 1, row);
        // As on the PDF's page: a grade's rows share its page, none taller
        // than 16 mm, none too low for its lines.
        const double share = std::min(kTallestRow, kA3RowsAcross / classesOfGrade.value(c.nj));
        x.workbook()->setRowHeight(r++, std::max(share, rowPoints(row, 2, jnall)));
        grades << c.nj;
    }
    x.workbook()->setPageBreaks(toExcel::groupStarts(grades, 4));
    return x.xlt_show(schoolName(s));
}

QList<TeacherRow> teacherRows(std::optional<int> nj) {
    QList<TeacherRow> out;
    QVariantList args;
    QString inner = QStringLiteral("select distinct xm from tbkebiao where xm<>''");
    if (nj) {
        inner += QStringLiteral(" and nj=?");
        args << *nj;
    }
    QSqlQuery q = db::exec(QStringLiteral("select t.xm, coalesce(j.xk, ''), coalesce(x.px, 999999) as o from (%1) t "
                                          "left join tbjsmd j on j.xm=t.xm left join tbxueke x on x.xk=j.xk "
                                          "order by o, gbk(t.xm)")
                               .arg(inner),
                           args);
    while (q.next()) out << TeacherRow{q.value(0).toString(), q.value(1).toString()};
    return out;
}

QHash<QString, QHash<int, QStringList>> teacherWeeks() {
    // Each teacher's cells, by the teacher's number and the slot.
    QStringList teachers;
    QHash<QString, int> number;
    twoweek::Cells cells;
    QSqlQuery q = db::exec(QStringLiteral("select xm, jc, njmc, bj, ID from tbkebiao where xm<>'' order by xm, jc, nj, bj, ID"));
    while (q.next()) {
        const QString xm = q.value(0).toString();
        auto it = number.constFind(xm);
        if (it == number.cend()) {
            it = number.insert(xm, int(teachers.size()));
            teachers << xm;
        }
        cells.add(qint64(*it) << 8 | q.value(1).toInt(), q.value(2).toString().trimmed() + u'(' + q.value(3).toString() + u')',
                  q.value(4).toLongLong());
    }
    QHash<QString, QHash<int, QStringList>> lessons;
    for (qint64 at : cells.keys()) lessons[teachers[int(at >> 8)]][int(at & 0xFF)] = cells.lines(at);
    return lessons;
}

namespace {

QString teachersTitle(std::optional<int> nj) {
    if (!nj) return QStringLiteral("教师总课表");
    return db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {*nj}).toString().trimmed() +
           QStringLiteral(" 教师总课表");
}

}  // namespace

QString teachersName(std::optional<int> nj) { return QString(teachersTitle(nj)).remove(u' '); }

QString teachersWorkbook(std::optional<int> nj, int jnall, const std::function<void()>& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::teacherSummary(jnall))) return {};
    const Frame f = frame();
    x.cell(1, 1, f.school + u' ' + f.term + u' ' + teachersTitle(nj));
    const QHash<QString, QHash<int, QStringList>> lessons = teacherWeeks();
    const QList<int> codes = slot::week(jnall);
    int r = 4;
    weekHeadings(x, 2, jnall);
    for (const TeacherRow& t : teacherRows(nj)) {
        QList<xlsx::Value> row{t.xm, t.xk};
        const QHash<int, QStringList> week = lessons.value(t.xm);
        for (int jc : codes) row << week.value(jc).join(u'\n');
        x.cells(r, 1, row);
        x.workbook()->setRowHeight(r++, rowPoints(row, 2, jnall));
    }
    return x.xlt_show(teachersName(nj));
}

pdf::Document allTeachers(std::optional<int> nj, int jnall, const Frame& f) {
    pdf::Document doc;
    doc.title = teachersTitle(nj);
    const QList<TeacherRow> rows = teacherRows(nj);
    const QHash<QString, QHash<int, QStringList>> lessons = teacherWeeks();
    const QList<int> codes = slot::week(jnall);
    pdf::Table t;
    t.widths = {2.2, 1.7};
    for (qsizetype i = 0; i < codes.size(); ++i) t.widths << 1;
    t.minPoints = 8;
    t.maxPoints = 9;
    slotHeadings(t, {QStringLiteral("教师"), QStringLiteral("学科")}, jnall);
    for (const TeacherRow& r : rows) {
        pdf::Cell name(QStringList{r.xm});
        name.strong = true;
        QList<pdf::Cell> row{name, pdf::Cell(QStringList{r.xk})};
        const QHash<int, QStringList> week = lessons.value(r.xm);
        for (int jc : codes) row << pdf::Cell(week.value(jc));
        t.rows << row;
    }
    pdf::Sheet sheet = page(f, doc.title, t);
    sheet.paper = pdf::Paper::A3;
    sheet.landscape = true;
    doc.sheets << sheet;
    return doc;
}

namespace {

const QString kNothing = QStringLiteral("没有可以打印的课表");

}  // namespace

bool print(const pdf::Document& doc, const QString& name) {
    if (doc.sheets.isEmpty()) {
        ui::warning(kNothing);
        return false;
    }
    const pdf::Sheet& first = doc.sheets.first();
    ui::PrintJob job;
    job.title = doc.title;
    job.a3 = first.paper == pdf::Paper::A3;
    job.landscape = first.landscape;
    job.paint = [doc](QPagedPaintDevice* device, QString* error) { return pdf::paint(doc, device, error); };
    job.exportPdf = [doc, name] { savePdf(doc, name.isEmpty() ? doc.title : name); };
    return ui::print(job);
}

QString savePdf(const pdf::Document& doc, const QString& name, const std::function<void()>& beforeMessage) {
    if (doc.sheets.isEmpty()) {
        if (beforeMessage) beforeMessage();
        ui::warning(kNothing);
        return {};
    }
    QString why;
    const QString path = pdf::writeNewFile(doc, name, &why);
    if (beforeMessage) beforeMessage();
    if (path.isEmpty()) {
        ui::warning(QStringLiteral("导出失败，没有生成文件。\r\n\r\n原因：") + why);
        return {};
    }
    ui::tellSaved({path});
    return path;
}

}  // namespace printouts
