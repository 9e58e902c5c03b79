#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// Calendars in the iCalendar format (RFC 5545) that calendar programs
// import: events at local times of the calendar's time zone, repeated
// weekly up to a day, with days left out.
namespace ics {

struct Event {
    QString uid;            // stays the same when the calendar is written again
    QDate date;             // the first time it happens
    QTime start, end;       // local times of that day
    QDate until;            // repeated every week up to and including this day; invalid: once
    QList<QDate> except;    // days of the weekly repeat it does not happen
    QList<QDate> extra;     // further days it happens (same times)
    QString summary, location, description;
    // An exception of a weekly event (the same uid): the time of the
    // occurrence it replaces (RECURRENCE-ID); date, start and end are where
    // it takes place instead.
    QDate recurrenceDate;
    QTime recurrenceStart;
};

struct Calendar {
    QString name;                                       // the calendar's name in the program
    QByteArray timeZone = QByteArrayLiteral("Asia/Shanghai");  // a zone without daylight saving
    QList<Event> events;
};

// The calendar as the bytes of an .ics file: CRLF line ends, long lines
// folded at 75 octets (never inside a character), text escaped.
QByteArray write(const Calendar& c, const QDateTime& stamp = QDateTime::currentDateTimeUtc());

// A TEXT value: \ ; , and line breaks escaped, control characters dropped.
QString escapeText(const QString& text);

// One content line folded: at most 75 octets a line, continued after CRLF
// and a blank; every line ends in CRLF.
QByteArray fold(const QByteArray& line);

}  // namespace ics
