#include "dates.h"

#include <QRegularExpression>

namespace dates {

QDate parse(const QString& text, int defaultYear) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u' ') || t.contains(QChar(0x3000))) return {};
    static const QRegularExpression parts(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    if (const auto m = parts.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    if (const auto m = compact.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    static const QRegularExpression chinese(QStringLiteral("^(?:(\\d{4})年)?(\\d{1,2})月(\\d{1,2})[日号]?$"));
    if (const auto m = chinese.match(t); m.hasMatch()) {
        const int year = m.captured(1).isEmpty() ? defaultYear : m.captured(1).toInt();
        return year > 0 ? QDate(year, m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    }
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})[-/](\\d{1,2})$"));
    if (const auto m = monthDay.match(t); m.hasMatch() && defaultYear > 0)
        return QDate(defaultYear, m.captured(1).toInt(), m.captured(2).toInt());
    return {};
}

QString iso(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString weekdayName(const QDate& d) {
    static const char16_t* const names[] = {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};
    return d.isValid() ? QString::fromUtf16(names[d.dayOfWeek() - 1]) : QString();
}

QString dayText(const QDate& d) {
    return QStringLiteral("%1月%2日（%3）").arg(d.month()).arg(d.day()).arg(weekdayName(d));
}

QString longText(const QDate& d) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};
    return QStringLiteral("%1年%2月%3日 %4")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(QString::fromUtf16(names[d.dayOfWeek() - 1]));
}

}  // namespace dates
