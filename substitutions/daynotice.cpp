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

namespace tdk {

QStringList NoticeRow::cells() const {
    return {QStringLiteral("第%1节").arg(period), cls, xk, xm, change, by, note};
}

QString absentText(const QString& xm, const QString& kind, bool reasons) {
    if (kind == kAgreed) return kind;
    return xm + QStringLiteral("（") + (reasons ? kind : QStringLiteral("请假")) + QStringLiteral("）");
}

namespace {

// "与第2节对调" on the same day, "与12月17日（周四）第2节对调" on another.
QString swappedWith(const QDate& d, const QDate& other, int period) {
    return QStringLiteral("与%1第%2节对调").arg(other == d ? QString() : dates::dayText(other)).arg(period);
}

}  // namespace

QList<NoticeRow> noticeRows(const Calendar& calendar, const QDate& d, bool reasons) {
    QList<NoticeRow> rows;
    const QList<BoardRow> lessons = board(calendar, d, d);
    // The lessons swaps gave teachers who are away that day: a row of their own.
    QHash<QString, QString> away;  // Lesson::key() -> the kind of absence
    for (const BoardRow& b : lessons)
        if (b.via) away.insert(b.lesson.key(), b.absenceKind);
    auto awayNote = [&](const Lesson& given) {
        const auto kind = away.constFind(given.key());
        return kind == away.constEnd() ? QString() : QStringLiteral("，") + absentText(given.xm, *kind, reasons);
    };
    // Every lesson of the day to change: as arranged, or still open.
    for (const BoardRow& b : lessons) {
        const Lesson& l = b.lesson;
        // Taken away by a swap of another lesson: told on that swap's row below.
        if (b.record && !b.record->lesson.sameAs(l)) continue;
        NoticeRow n{l.period(), l.classText(), l.xk, l.xm, {}, {}, {}};
        QStringList notes;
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
        if (!b.open() && b.record->kind == Kind::Swap) n.note += awayNote(b.record->given()[1]);
        if (b.timetableChanged) n.note += QStringLiteral("（") + kTimetableChanged + QStringLiteral("）");
        rows << n;
    }
    // The other lesson of each swap, on its own day.
    for (const ListedRecord& l : listRecords(calendar, {d.addDays(-7), d.addDays(7), {}, 0, 0, kindText(Kind::Swap)})) {
        const Record& r = l.record;
        if (r.date2 != d) continue;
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
    std::stable_sort(rows.begin(), rows.end(), [](const NoticeRow& a, const NoticeRow& b) { return a.period < b.period; });
    return rows;
}

webpublish::Changes webChanges(const Calendar& calendar, const QDate& published) {
    webpublish::Changes out;
    if (!calendar.hasTerm()) return out;
    out.shown = true;
    const QDate monday = published.addDays(1 - published.dayOfWeek());
    for (QDate d = monday; d <= monday.addDays(6); d = d.addDays(1)) {
        if (!calendar.timetableDay(d)) continue;
        for (const NoticeRow& r : noticeRows(calendar, d, false))
            out.week << webpublish::Change{d, r.period, r.cls, r.xk, r.xm, r.change, r.by, r.note, r.other};
    }
    return out;
}

QString noticeTitle() { return app::g().gDwmc + QStringLiteral("调代课通知"); }

QString noticeDate(const Calendar& calendar, const QDate& d) {
    const int week = calendar.week(d);
    const QString follows = timetableDayText(calendar, d);
    return dates::longText(d) + (week > 0 ? QStringLiteral("（第%1周）").arg(week) : QString()) +
           (follows.isEmpty() ? QString() : u' ' + follows);
}

QString noticeName(const QDate& d) { return dates::iso(d) + QStringLiteral("调代课通知"); }

pdf::Document noticePages(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows) {
    pdf::Document doc;
    doc.title = noticeName(d);
    const printouts::Frame frame = printouts::frame();
    pdf::Sheet sheet;
    sheet.school = frame.school;
    sheet.term = frame.term;
    sheet.title = noticeTitle();
    sheet.subtitle = noticeDate(calendar, d);
    pdf::Table& t = sheet.table;
    t.widths = {1.0, 1.4, 1.0, 1.3, 1.0, 1.5, 3.2};
    t.headerRows = 1;
    t.minPoints = 9;
    t.maxPoints = 12;
    QList<pdf::Cell> head;
    for (const QString& h : kNoticeHeadings) {
        pdf::Cell c(h);
        c.heading = true;
        head << c;
    }
    t.rows << head;
    for (int i = 0; i < rows.size(); ++i) {
        QList<pdf::Cell> line;
        QStringList cells = rows[i].cells();
        if (i > 0 && rows[i - 1].period == rows[i].period) cells[0].clear();
        for (const QString& c : cells) {
            pdf::Cell cell(c);
            cell.shaded = rows[i].open;  // still to arrange
            line << cell;
        }
        t.rows << line;
    }
    doc.sheets << sheet;
    return doc;
}

QStringList writeNotice(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows, QString* why) {
    QString reason;
    auto fail = [&](const QString& r) {
        if (why) *why = r;
        return QStringList{};
    };
    // The document: one page a table, the period named where its group starts.
    const QString templ = toExcel::templatePath(kNoticeTemplate);
    std::optional<docx::Document> doc = docx::Document::fromTemplate(templ, &reason);
    if (!doc) return fail(reason);
    const int capacity = kNoticePages * kNoticeRows;
    const int shown = std::min(int(rows.size()), capacity);
    const int pages = std::max(1, (shown + kNoticeRows - 1) / kNoticeRows);
    for (int page = 1; page <= pages; ++page) {
        if (!doc->setCellText(page, 1, 1, noticeTitle(), &reason) ||
            !doc->setCellText(page, 2, 1, noticeDate(calendar, d), &reason))
            return fail(reason);
        for (int i = 0; i < kNoticeRows; ++i) {
            const int k = (page - 1) * kNoticeRows + i;
            if (k >= shown) break;
            QStringList cells = rows[k].cells();
            if (i > 0 && rows[k - 1].period == rows[k].period) cells[0].clear();
            for (int c = 0; c < cells.size(); ++c)
                if (!doc->setCellText(page, 4 + i, c + 1, cells[c], &reason)) return fail(reason);
        }
    }
    for (int page = doc->tableCount(); page > pages; --page)
        if (!doc->deleteTable(page, &reason)) return fail(reason);

    // The workbook: every row.
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kChangeNotice)) return fail(QString());  // told already
    x.cell(1, 1, noticeTitle() + QStringLiteral("  ") + noticeDate(calendar, d));
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells = rows[i].cells();
        if (i > 0 && rows[i - 1].period == rows[i].period) cells[0].clear();
        QList<xlsx::Value> values;
        for (const QString& c : cells) values << c;
        x.cells(3 + i, 1, values);
    }
    const QString docPath = doc->saveNew(noticeName(d), &reason);
    if (docPath.isEmpty()) return fail(reason);
    const QString bookPath = x.workbook()->saveNew(noticeName(d), &reason);
    if (bookPath.isEmpty()) {
        QFile::remove(docPath);  // both or neither
        return fail(reason);
    }
    if (why)
        *why = rows.size() > capacity ? QStringLiteral("当天的调代课有 %1 项，通知文档只能容纳前 %2 项，全部内容见电子表格。")
                                            .arg(rows.size())
                                            .arg(capacity)
                                      : QString();
    return {docPath, bookPath};
}

}  // namespace tdk
