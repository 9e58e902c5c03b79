#include "ics.h"

#include "textchars.h"

#include <QTimeZone>

namespace ics {

QString escapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (const int n = textchars::lineBreakAt(text, i)) {
            out += QStringLiteral("\\n");
            i += n - 1;
            continue;
        }
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u';': out += QStringLiteral("\\;"); break;
        case u',': out += QStringLiteral("\\,"); break;
        default:
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
                continue;
            }
            // A calendar's text holds no control characters but the tab.
            if (textchars::forbidden(c.unicode()) || (c.unicode() < 0x20 && c != u'\t')) continue;
            out += c;
        }
    }
    return out;
}

QByteArray fold(const QByteArray& line) {
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    int used = 0;  // octets on the current line
    for (qsizetype i = 0; i < line.size();) {
        // One whole UTF-8 character.
        qsizetype n = 1;
        const uchar lead = uchar(line[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        n = std::min(n, line.size() - i);
        if (used + n > 75) {
            out += "\r\n ";
            used = 1;
        }
        out += line.mid(i, n);
        used += int(n);
        i += n;
    }
    out += "\r\n";
    return out;
}

namespace {

QByteArray local(const QDate& d, const QTime& t) {
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + 'T' + t.toString(QStringLiteral("HHmmss")).toLatin1();
}

QByteArray utc(const QDateTime& dt) {
    return dt.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray offset(int seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    seconds = std::abs(seconds);
    return sign + QByteArray::number(seconds / 3600).rightJustified(2, '0') +
           QByteArray::number(seconds % 3600 / 60).rightJustified(2, '0');
}

}  // namespace

QByteArray write(const Calendar& c, const QDateTime& stamp) {
    const QTimeZone zone(c.timeZone);
    const int zoneOffset = zone.isValid() ? zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) : 8 * 3600;
    QByteArray out;
    auto line = [&](const QByteArray& l) { out += fold(l); };
    auto text = [&](const char* name, const QString& value) {
        if (!value.isEmpty()) line(QByteArray(name) + ':' + escapeText(value).toUtf8());
    };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//paike//timetable//ZH");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
    text("X-WR-CALNAME", c.name);
    line("X-WR-TIMEZONE:" + c.timeZone);
    line("BEGIN:VTIMEZONE");
    line("TZID:" + c.timeZone);
    line("BEGIN:STANDARD");
    line("DTSTART:19700101T000000");
    line("TZOFFSETFROM:" + offset(zoneOffset));
    line("TZOFFSETTO:" + offset(zoneOffset));
    line("END:STANDARD");
    line("END:VTIMEZONE");
    const QByteArray tz = ";TZID=" + c.timeZone + ':';
    const QTimeZone fixed(zoneOffset);
    for (const Event& e : c.events) {
        line("BEGIN:VEVENT");
        line("UID:" + escapeText(e.uid).toUtf8());
        line("DTSTAMP:" + utc(stamp));
        line("DTSTART" + tz + local(e.date, e.start));
        line("DTEND" + tz + local(e.date, e.end));
        if (e.recurrenceDate.isValid()) line("RECURRENCE-ID" + tz + local(e.recurrenceDate, e.recurrenceStart));
        if (e.until.isValid()) {
            // The last moment of the last day, in UTC as the rule asks.
            const QDateTime last(e.until, QTime(23, 59, 59), fixed);
            line("RRULE:FREQ=WEEKLY;UNTIL=" + utc(last));
            QByteArray days;
            for (const QDate& d : e.except) {
                if (!days.isEmpty()) days += ',';
                days += local(d, e.start);
            }
            if (!days.isEmpty()) line("EXDATE" + tz + days);
        }
        QByteArray extra;
        for (const QDate& d : e.extra) {
            if (!extra.isEmpty()) extra += ',';
            extra += local(d, e.start);
        }
        if (!extra.isEmpty()) line("RDATE" + tz + extra);
        text("SUMMARY", e.summary);
        text("LOCATION", e.location);
        text("DESCRIPTION", e.description);
        line("TRANSP:OPAQUE");
        line("END:VEVENT");
    }
    line("END:VCALENDAR");
    return out;
}

}  // namespace ics
