#pragma once
#include <QDate>
#include <QString>

// Dates as the clerk types them and as the program writes them.
namespace dates {

// A date typed in any of the common forms: 2026-12-14, 2026/12/14,
// 2026.12.14, 20261214, 2026年12月14日; with defaultYear (not 0) also the
// forms without a year, 12月14日, 12-14 and 12/14, in that year. Blanks
// around the text are dropped; blanks inside make it no date. Invalid when
// the text is none of these or names no day of the calendar.
QDate parse(const QString& text, int defaultYear = 0);

// "2026-12-14": how dates are stored and shown in boxes.
QString iso(const QDate& d);
// "周一" .. "周日".
QString weekdayName(const QDate& d);
// "12月14日（周一）".
QString dayText(const QDate& d);
// "2026年12月14日 星期一".
QString longText(const QDate& d);

}  // namespace dates
