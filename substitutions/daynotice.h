#pragma once
#include "pdf.h"
#include "termcalendar.h"
#include "webpublish.h"

#include <QList>
#include <QString>
#include <QStringList>

// The changes of one day as a notice to print or pin up: a document from
// the template xlt/通知模板/调代课通知.docx and a workbook from
// xlt/导出模板/调代课通知.xltx, grouped by period.
namespace tdk {

// The document template: kNoticePages tables of one page each; row 1 the
// title, row 2 the date, row 3 the headings, kNoticeRows rows of changes
// below; columns as kNoticeHeadings.
inline const QString kNoticeTemplate = QStringLiteral("通知模板/调代课通知.docx");
inline constexpr int kNoticePages = 10;
inline constexpr int kNoticeRows = 18;
inline const QStringList kNoticeHeadings{QStringLiteral("节次"),   QStringLiteral("班级"),     QStringLiteral("原课程"),
                                         QStringLiteral("原任课教师"), QStringLiteral("调整方式"), QStringLiteral("上课教师"),
                                         QStringLiteral("说明")};

struct NoticeRow {
    int period = 0;
    QString cls, xk, xm;  // the lesson as the timetable has it
    QString change;       // 代课, 调课, 自习, or kNotArranged
    QString by;           // who teaches it now (and what, after a swap)
    QString note;         // whose absence, where a swapped lesson went, "课表已变动"
    bool open = false;    // an absent teacher's lesson with no arrangement (that holds)
    QString other;        // the other teacher: who takes it, or the swap's
    QStringList cells() const;  // the columns of kNoticeHeadings ("第3节" first)
};
inline const QString kNotArranged = QStringLiteral("未安排");
// "张三（请假）", or with reasons "张三（病假）"; kAgreed for a change the
// teachers agreed.
QString absentText(const QString& xm, const QString& kind, bool reasons);
// The changes of a date, by period: both lessons of a swap on the date where
// each is taught, and the absent teachers' lessons still open (kNotArranged).
// reasons: the kinds of absence named (Options::noticeReasons). Throws db::Error.
QList<NoticeRow> noticeRows(const Calendar& calendar, const QDate& d, bool reasons);

// The changes of the week of a date for the published web pages: each
// day's noticeRows(), the kinds of absence never named (the pages are
// public). None when no term is set. Throws db::Error.
webpublish::Changes webChanges(const Calendar& calendar, const QDate& published);

// "示范中学调代课通知" and "2026年12月14日 星期一（第15周）", a make-up day
// with the weekday it follows ("… 按周一课表上课").
QString noticeTitle();
QString noticeDate(const Calendar& calendar, const QDate& d);
// "2026-12-14调代课通知": what the files are named after.
QString noticeName(const QDate& d);

// The changes of one day of a notice.
struct NoticeDay {
    QDate date;
    QList<NoticeRow> rows;
};
// The days of the week of a date with changes, each with its noticeRows().
// Throws db::Error.
QList<NoticeDay> weekNotice(const Calendar& calendar, const QDate& d, bool reasons);
// "2026-12-14至2026-12-20调代课通知": the week's files are named after it.
QString weekNoticeName(const QDate& d);

// The notice as printed pages ("打印…", "导出PDF"): A4, the rows under the
// headings, the lessons still open shaded; a sheet a day.
pdf::Document noticePages(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows);
pdf::Document noticePages(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name);

// The notice as a new document in the output folder: a page (or more) a
// day, as many rows as the template holds; *left the rows left out. Its
// path, or empty and the reason (empty when told already).
QString writeNoticeDocument(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name, QString* why,
                            int* left = nullptr);
// The notice as a new workbook in the output folder: every row, a day after
// the other, each day's first row naming its date when there are several.
QString writeNoticeWorkbook(const Calendar& calendar, const QList<NoticeDay>& days, const QString& name, QString* why);

// Writes the document and the workbook into the output folder (new files,
// never over older ones); their paths, or none and the reason (empty when
// the export told it already). A day with
// more changes than the document holds has them all in the workbook, and
// *why tells so.
QStringList writeNotice(const Calendar& calendar, const QDate& d, const QList<NoticeRow>& rows, QString* why);

// Cover slips for the teachers who take others' lessons on a date (代课,
// 自习 看管, a lesson swapped to them): an A5 page each, their lessons of
// that day to take in a table, to hand out. None when nobody does. Throws
// db::Error.
pdf::Document coverSlips(const Calendar& calendar, const QDate& d);
// "2026-12-14代课单"
QString slipsName(const QDate& d);

}  // namespace tdk
