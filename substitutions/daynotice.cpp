#include "daynotice.h"

#include "appcontext.h"
#include "lessonchanges.h"
#include "dates.h"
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

QList<NoticeRow> noticeRows(const Calendar& calendar, const QDate& d) {
    // The changes of the date, and swaps (within a week) whose other lesson is on it.
    QList<NoticeRow> rows;
    for (const ListedRecord& l : listRecords(calendar, {d.addDays(-7), d.addDays(7), {}, 0, 0, {}})) {
        if (l.record.lesson.date != d && l.record.date2 != d) continue;
        const Record& r = l.record;
        const QString changed = l.timetableChanged ? QStringLiteral("（") + kTimetableChanged + QStringLiteral("）") : QString();
        const QString why = r.absenceKind == kAgreed ? r.absenceKind : r.lesson.xm + r.absenceKind;
        const QString extra = r.note.isEmpty() ? QString() : QStringLiteral("，") + r.note;
        if (r.lesson.date == d) {
            NoticeRow n{r.lesson.period(), r.lesson.classText(), r.lesson.xk, r.lesson.xm, kindText(r.kind), r.other, {}};
            if (r.kind == Kind::Study) n.by = r.other + QStringLiteral("看管");
            if (r.kind == Kind::Swap) {
                n.by = r.other + QStringLiteral("（") + r.otherXk + QStringLiteral("）");
                n.note = QStringLiteral("与%1%2对调").arg(r.date2 == d ? QString() : dates::dayText(r.date2))
                             .arg(QStringLiteral("第%1节").arg(r.period2()));
                if (r.absenceKind != kAgreed) n.note += QStringLiteral("，") + why;
            } else {
                n.note = why;
            }
            rows << NoticeRow(n);
            rows.last().note += extra + changed;
        }
        if (r.kind == Kind::Swap && r.date2 == d) {
            NoticeRow n{r.period2(), r.lesson.classText(), r.otherXk, r.other, kindText(r.kind),
                        r.lesson.xm + QStringLiteral("（") + r.lesson.xk + QStringLiteral("）"),
                        QStringLiteral("与%1%2对调").arg(r.lesson.date == d ? QString() : dates::dayText(r.lesson.date))
                            .arg(QStringLiteral("第%1节").arg(r.lesson.period()))};
            n.note += extra + changed;
            rows << n;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const NoticeRow& a, const NoticeRow& b) { return a.period < b.period; });
    return rows;
}

QString noticeTitle() { return app::g().gDwmc + QStringLiteral("调代课通知"); }

QString noticeDate(const Calendar& calendar, const QDate& d) {
    const int week = calendar.week(d);
    return dates::longText(d) + (week > 0 ? QStringLiteral("（第%1周）").arg(week) : QString());
}

QString noticeName(const QDate& d) { return dates::iso(d) + QStringLiteral("调代课通知"); }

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
