/*
 * Turns the changes of a date into notice rows and writes them as PDF pages, a Word document from
 * a template, a workbook, web data and per-teacher slips. noticeRows() is the core: one row per
 * lesson of the date to change as the board reports it, left open or as arranged, plus one row for
 * each swap whose second half falls on the date; rows are sorted by period. weekNotice() and
 * webChanges() gather it for each day of a week that has lessons. cellsOf() blanks repeated
 * periods for every output. writeNotice() writes the document, then the workbook, and keeps both
 * files or neither.
 */
#include "daynotice.h"

#include "appcontext.h"
#include "lessonchanges.h"
#include "dates.h"
#include "printouts.h"
#include "db.h"
#include "docx.h"
#include "changemodel.h"
#include "tdkoptions.h"
#include "toexcel.h"

#include <QFile>
#include <QMap>

namespace tdk {

// Seven cells in the order of the notice columns, matching the seven widths of noticePages().
QStringList NoticeRow::cells() const {
    return {QStringLiteral("第%1节").arg(period), cls, xk, xm, change, by, note};
}

// An agreed change shows kAgreed alone; otherwise the teacher with the absence's kind, or with 请假
// when reasons are withheld: ("张三", kind, false) gives "张三（请假）".
QString absentText(const QString& xm, const QString& kind, bool reasons) {
    if (kind == kAgreed) return kind;
    return xm + QStringLiteral("（") + (reasons ? kind : QStringLiteral("请假")) + QStringLiteral("）");
}

namespace {

// "与第2节对调" on the same day, "与12月17日（周四）第2节对调" on another.
QString swappedWith(const QDate& d, const QDate& other, int period) {
    // On the same day the date is left blank, giving "与第2节对调".
    return QStringLiteral("与%1第%2节对调").arg(other == d ? QString() : dates::dayText(other)).arg(period);
}

}  // namespace

QList<NoticeRow> noticeRows(const Calendar& calendar, const QDate& d, bool reasons) {
    QList<NoticeRow> rows;
    // The board for the single date d.
    const QList<BoardRow> lessons = board(calendar, d, d);
    // The lessons swaps gave teachers who are away that day: a row of their own.
    QHash<QString, QString> away;  // Lesson::key() -> the kind of absence
    // Board rows marked via are lessons swaps gave; their key maps to the absence kind of the
    // teacher they were given to.
    for (const BoardRow& b : lessons)
        if (b.via) away.insert(b.lesson.key(), b.absenceKind);
    // Empty unless the given lesson belongs to an absent teacher; then a "，" and the absence text.
    auto awayNote = [&](const Lesson& given) {
        const auto kind = away.constFind(given.key());
        return kind == away.constEnd() ? QString() : QStringLiteral("，") + absentText(given.xm, *kind, reasons);
    };
    // Every lesson of the day to change: as arranged, or still open.
    for (const BoardRow& b : lessons) {
        const Lesson& l = b.lesson;
        // Taken away by a swap of another lesson: told on that swap's row below.
        if (b.record && !b.record->lesson.sameAs(l)) continue;
        // change, by and note are filled below, by whether the lesson is open or arranged.
        NoticeRow n{l.period(), l.classText(), l.xk, l.xm, {}, {}, {}};
        QStringList notes;
        // Open: still to arrange, noted with the absence and any problem the board found.
        if (b.open()) {
            n.change = kNotArranged;
            n.open = true;
            notes << absentText(l.xm, b.absenceKind, reasons);
            if (!b.problem.isEmpty()) notes << b.problem;
        } else {
            const Record& r = *b.record;
            n.change = kindText(r.kind);
            n.by = r.other;
            n.other = r.other;
            if (r.kind == Kind::Study) n.by = r.other + QStringLiteral("看管");
            // A swap names the other teacher and subject and where the swap leads; the absence is
            // noted only when the record is tied to one.
            if (r.kind == Kind::Swap) {
                n.by = r.other + QStringLiteral("（") + r.otherXk + QStringLiteral("）");
                notes << swappedWith(d, r.date2, r.period2());
                if (r.absenceKind != kAgreed) notes << absentText(l.xm, r.absenceKind, reasons);
            } else {
                notes << absentText(l.xm, r.absenceKind, reasons);
            }
            if (!r.note.isEmpty()) notes << r.note;
        }
        if (b.via) notes << QStringLiteral("调来的课");
        n.note = notes.join(QStringLiteral("，"));
        // The other teacher of an arranged swap, who now teaches at this slot, may be absent
        // today; that is added to the note.
        if (!b.open() && b.record->kind == Kind::Swap) n.note += awayNote(b.record->given()[1]);
        if (b.timetableChanged) n.note += QStringLiteral("（") + kTimetableChanged + QStringLiteral("）");
        rows << n;
    }
    // The other lesson of each swap, on its own day.
    for (const ListedRecord& l : listRecords(calendar, {d.addDays(-7), d.addDays(7), {}, 0, 0, kindText(Kind::Swap)})) {
        const Record& r = l.record;
        if (r.date2 != d) continue;
        // The row from the other teacher's side: her slot, her subject and name, with the lesson's
        // teacher as the one who comes.
        NoticeRow n{r.period2(), r.lesson.classText(), r.otherXk, r.other, kindText(r.kind),
                    r.lesson.xm + QStringLiteral("（") + r.lesson.xk + QStringLiteral("）"),
                    swappedWith(d, r.lesson.date, r.lesson.period())};
        n.other = r.lesson.xm;
        // Who should come is away: the lesson is hers to cover, on a row of its own.
        n.note += awayNote(r.given()[0]);
        if (!r.note.isEmpty()) n.note += QStringLiteral("，") + r.note;
        if (l.timetableChanged) n.note += QStringLiteral("（") + kTimetableChanged + QStringLiteral("）");
        rows << n;
    }
    // Stable, so within a period the board rows come first and swap rows after them.
    std::stable_sort(rows.begin(), rows.end(), [](const NoticeRow& a, const NoticeRow& b) { return a.period < b.period; });
    return rows;
}

webpublish::Changes webChanges(const Calendar& calendar, const QDate& published) {
    webpublish::Changes out;
    // Without a term nothing is shown.
    if (!calendar.hasTerm()) return out;
    out.shown = true;
    const QDate monday = published.addDays(1 - published.dayOfWeek());
    // Monday to Sunday, only days that follow a timetable; reasons are never published.
    for (QDate d = monday; d <= monday.addDays(6); d = d.addDays(1)) {
        if (!calendar.timetableDay(d)) continue;
        for (const NoticeRow& r : noticeRows(calendar, d, false))
            out.week << webpublish::Change{d, r.period, r.cls, r.xk, r.xm, r.change, r.by, r.note, r.other};
    }
    return out;
}

QString noticeTitle() { return app::g().gDwmc + QStringLiteral("调代课通知"); }

// The week number appears only when the calendar gives one above 0.
QString noticeDate(const Calendar& calendar, const QDate& d) {
    const int week = calendar.week(d);
    const QString follows = timetableDayText(calendar, d);
    return dates::longText(d) + (week > 0 ? QStringLiteral("（第%1周）").arg(week) : QString()) +
           (follows.isEmpty() ? QString() : u' ' + follows);
}

QString noticeName(const QDate& d) { return dates::iso(d) + QStringLiteral("调代课通知"); }

// Days without lessons or without changes are left out.
QList<NoticeDay> weekNotice(const Calendar& calendar, const QDate& d, bool reasons) {
    QList<NoticeDay> out;
    const QDate monday = d.addDays(1 - d.dayOfWeek());
    for (QDate day = monday; day <= monday.addDays(6); day = day.addDays(1)) {
        if (!calendar.timetableDay(day)) continue;
        NoticeDay n{day, noticeRows(calendar, day, reasons)};
        if (!n.rows.isEmpty()) out << n;
    }
    return out;
}

QString weekNoticeName(const QDate& d) {
    const QDate monday = d.addDays(1 - d.dayOfWeek());
    return dates::iso(monday) + QStringLiteral("至") + dates::iso(monday.addDays(6)) + QStringLiteral("调代课通知");
}

namespace {

// A day's rows as cells, the period named where its group starts.
QList<QStringList> cellsOf(const QList<NoticeRow>& rows) {
    // Blanks a period equal to the previous row's: periods 2, 2, 3 give "第2节", "", "第3节". This
    // groups only because rows come sorted by period.
    QList<QStringList> out;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells = rows[i].cells();
        if (i > 0 && rows[i - 1].period == rows[i].period) cells[0].clear();
        out << cells;
    }
    return out;
}

pdf::Sheet sheetOf(const QString& title, const QString& subtitle) {
    const printouts::Frame frame = printouts::frame();
    pdf::Sheet sheet;
    sheet.school = frame.school;
    sheet.term = frame.term;
    sheet.title = title;
    sheet.subtitle = subtitle;
    return sheet;
}

QList<pdf::Cell> headings(const QStringList& texts) {
    QList<pdf::Cell> head;
    for (const QString& h : texts) {
        pdf::Cell c(h);
        c.heading = true;
        head << c;
    }
    return head;
}

}  // namespace

pdf::Document noticePages(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name) {
    pdf::Document doc;
    doc.title = name;
    for (const NoticeDay& day : days) {
        pdf::Sheet sheet = sheetOf(noticeTitle(), noticeDate(calendar, day.date));
        pdf::Table& t = sheet.table;
        t.widths = {1.0, 1.4, 1.0, 1.3, 1.0, 1.5, 3.2};
        t.headerRows = 1;
        t.minPoints = 9;
        t.maxPoints = 12;
        t.rows << headings(kNoticeHeadings);
        const QList<QStringList> cells = cellsOf(day.rows);
        for (int i = 0; i < cells.size(); ++i) {
            QList<pdf::Cell> line;
            for (const QString& c : cells[i]) {
                pdf::Cell cell(c);
                // Rows still to arrange are shaded.
                cell.shaded = day.rows[i].open;  // still to arrange
                line << cell;
            }
            t.rows << line;
        }
        doc.sheets << sheet;
    }
    return doc;
}

pdf::Document noticePages(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows) {
    return noticePages(calendar, {NoticeDay{d, rows}}, noticeName(d));
}

// Each template table is one page: the title in row 1, the date in row 2, rows from row 4, up to
// kNoticeRows a page and kNoticePages pages. Days start on fresh pages; rows that do not fit are
// counted into *left. Returns the saved path, or empty with the reason in *why.
QString writeNoticeDocument(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name, QString* why,
                            int* left) {
    QString reason;
    auto fail = [&](const QString& r) {
        if (why) *why = r;
        return QString();
    };
    // One page a table: each day from a page of its own, as long as pages last.
    const QString templ = toExcel::templatePath(kNoticeTemplate);
    std::optional<docx::Document> doc = docx::Document::fromTemplate(templ, &reason);
    if (!doc) return fail(reason);
    int page = 0, dropped = 0;
    for (const NoticeDay& day : days) {
        const QList<QStringList> cells = cellsOf(day.rows);
        // The k == 0 case gives a day without rows one page with its title and date; the break
        // below ends it.
        for (int k = 0; k < cells.size() || (k == 0 && cells.isEmpty()); k += kNoticeRows) {
            // Pages used up: this day's remaining rows are counted, and every later day adds all
            // of its rows the same way.
            if (page == kNoticePages) {
                dropped += int(cells.size()) - k;
                break;
            }
            ++page;
            if (!doc->setCellText(page, 1, 1, noticeTitle(), &reason) ||
                !doc->setCellText(page, 2, 1, noticeDate(calendar, day.date), &reason))
                return fail(reason);
            for (int i = 0; i < kNoticeRows && k + i < cells.size(); ++i) {
                QStringList row = cells[k + i];
                // A continuation page shows its first row's period even when that row was blanked
                // as a repeat.
                if (i == 0 && row[0].isEmpty()) row[0] = day.rows[k + i].cells()[0];  // a page names its first period
                for (int c = 0; c < row.size(); ++c)
                    if (!doc->setCellText(page, 4 + i, c + 1, row[c], &reason)) return fail(reason);
            }
            if (cells.isEmpty()) break;
        }
    }
    // Unused tables are deleted from the last backward, keeping at least one even when nothing was
    // written.
    for (int p = doc->tableCount(); p > std::max(page, 1); --p)
        if (!doc->deleteTable(p, &reason)) return fail(reason);
    if (left) *left = dropped;
    const QString path = doc->saveNew(name, &reason);
    if (path.isEmpty()) return fail(reason);
    return path;
}

// Title and dates in cell 1,1, rows from row 3 on; all days go into one sheet.
QString writeNoticeWorkbook(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name, QString* why) {
    QString reason;
    toExcel::Export x;
    // A template that fails to open has been reported already, so the reason is cleared.
    if (!x.xlt_open(toExcel::kChangeNotice)) {
        if (why) why->clear();  // told already
        return {};
    }
    const bool several = days.size() > 1;
    const QString when = days.isEmpty() ? QString()
                         : several     ? dates::dayText(days.first().date) + QStringLiteral(" 至 ") + dates::dayText(days.last().date)
                                       : noticeDate(calendar, days.first().date);
    x.cell(1, 1, noticeTitle() + QStringLiteral("  ") + when);
    int row = 3;
    for (const NoticeDay& day : days) {
        const QList<QStringList> cells = cellsOf(day.rows);
        for (int i = 0; i < cells.size(); ++i) {
            QList<xlsx::Value> values;
            for (int c = 0; c < cells[i].size(); ++c)
                values << (c == 0 && several && !cells[i][0].isEmpty() ? dates::dayText(day.date) + cells[i][0] : cells[i][c]);
            x.cells(row++, 1, values);
        }
    }
    const QString path = x.workbook()->saveNew(name, &reason);
    if (path.isEmpty() && why) *why = reason;
    return path;
}

// Returns both paths, or none when either writer fails. On success *why carries the overflow
// message or is cleared.
QStringList writeNotice(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows, QString* why) {
    const QList<NoticeDay> days{NoticeDay{d, rows}};
    int left = 0;
    const QString docPath = writeNoticeDocument(calendar, days, noticeName(d), why, &left);
    if (docPath.isEmpty()) return {};
    const QString bookPath = writeNoticeWorkbook(calendar, days, noticeName(d), why);
    if (bookPath.isEmpty()) {
        QFile::remove(docPath);  // both or neither
        return {};
    }
    // E.g. 30 rows with 5 left out tell 30 items, of which the document holds the first 25.
    if (why)
        *why = left > 0 ? QStringLiteral("当天的调代课有 %1 项，通知文档只能容纳前 %2 项，全部内容见电子表格。")
                              .arg(rows.size())
                              .arg(rows.size() - left)
                        : QString();
    return {docPath, bookPath};
}

QString slipsName(const QDate& d) { return dates::iso(d) + QStringLiteral("代课单"); }

// One A5 sheet per teacher who takes lessons on d, listing them by period.
pdf::Document coverSlips(const Calendar& calendar, const QDate& d) {
    pdf::Document doc;
    doc.title = slipsName(d);
    // Who takes which lesson: the covers and study periods of the date, and
    // the lessons swaps bring to a teacher on it.
    struct Slip {
        int period;
        QStringList cells;
    };
    QMap<QString, QList<Slip>> byTeacher;  // in name order
    for (const BoardRow& b : board(calendar, d, d)) {
        // Open rows, rows with a problem and rows whose timetable changed get no slip.
        if (!b.record || !b.problem.isEmpty() || b.timetableChanged) continue;
        const Record& r = *b.record;
        // A lesson taken away by another lesson's swap is on that swap's slip.
        if (!r.lesson.sameAs(b.lesson)) continue;
        const Lesson& l = b.lesson;
        const QString how = r.kind == Kind::Substitute ? QStringLiteral("代课")
                            : r.kind == Kind::Study    ? QStringLiteral("看管自习")
                                                       : QStringLiteral("调课（%1）").arg(r.otherXk);
        // The slip goes to r.other; a swap's note points to the other slot, otherwise the record's
        // note.
        byTeacher[r.other] << Slip{l.period(), {QStringLiteral("第%1节").arg(l.period()), l.classText(), l.xk, l.xm, how,
                                                r.kind == Kind::Swap ? QStringLiteral("与%1第%2节对调")
                                                                           .arg(dates::dayText(r.date2))
                                                                           .arg(r.period2())
                                                                     : r.note}};
    }
    // The second half of each swap on d goes to the lesson's teacher, who teaches her own subject
    // at period2 in the lesson's class.
    for (const ListedRecord& l : listRecords(calendar, {d.addDays(-7), d.addDays(7), {}, 0, 0, kindText(Kind::Swap)})) {
        const Record& r = l.record;
        if (r.date2 != d || l.timetableChanged) continue;
        byTeacher[r.lesson.xm] << Slip{r.period2(),
                                       {QStringLiteral("第%1节").arg(r.period2()), r.lesson.classText(), r.otherXk, r.other,
                                        QStringLiteral("调课（%1）").arg(r.lesson.xk),
                                        QStringLiteral("与%1第%2节对调").arg(dates::dayText(r.lesson.date)).arg(r.lesson.period())}};
    }
    for (auto it = byTeacher.begin(); it != byTeacher.end(); ++it) {
        // The map keeps teachers in key order; each teacher's slips are sorted by period.
        std::stable_sort(it->begin(), it->end(), [](const Slip& a, const Slip& b) { return a.period < b.period; });
        pdf::Sheet sheet = sheetOf(QStringLiteral("代课通知单"), it.key() + QStringLiteral(" 老师：") + noticeDate(calendar, d) +
                                                                  QStringLiteral("请上以下 %1 节课").arg(it->size()));
        sheet.paper = pdf::Paper::A5;
        pdf::Table& t = sheet.table;
        t.widths = {1.0, 1.4, 1.0, 1.3, 1.6, 2.6};
        t.headerRows = 1;
        t.minPoints = 8;
        t.maxPoints = 12;
        t.rows << headings({QStringLiteral("节次"), QStringLiteral("班级"), QStringLiteral("原课程"), QStringLiteral("原任课教师"),
                            QStringLiteral("方式"), QStringLiteral("说明")});
        for (const Slip& slip : *it) {
            QList<pdf::Cell> cells;
            for (const QString& c : slip.cells) cells << pdf::Cell(c);
            t.rows << cells;
        }
        doc.sheets << sheet;
    }
    return doc;
}

}  // namespace tdk
