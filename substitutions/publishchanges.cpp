#include "publishchanges.h"

#include "changemodel.h"
#include "dates.h"
#include "daynotice.h"
#include "db.h"

namespace tdk {

QList<calendars::DatedChange> calendarChanges(const Calendar& calendar, const QString& xm) {
    using calendars::DatedChange;
    QList<DatedChange> out;
    if (!calendar.hasTerm()) return out;
    const QString a = dates::iso(calendar.first()), b = dates::iso(calendar.last());
    QList<Record> records, swaps;
    QSqlQuery q = db::exec(QStringLiteral("select %1 from tb_tdk_jl where (xm=? or dkxm=?) and "
                                          "((rq between ? and ?) or (rq2 between ? and ?)) order by rq, jc, ID")
                               .arg(kRecordColumns),
                           {xm, xm, a, b, a, b});
    while (q.next()) {
        records << recordFrom(q);
        if (records.last().kind == Kind::Swap) swaps << records.last();
    }
    // The occurrence of the timetable a lesson stands for: itself, or for a
    // lesson a swap gave, the lesson it came from.
    auto occurrence = [&](const Lesson& l) -> std::pair<QDate, int> {
        for (const Record& s : swaps) {
            const auto given = s.given();
            if (given[0].sameAs(l)) return {s.lesson.date, s.lesson.jc};
            if (given[1].sameAs(l)) return {s.date2, s.jc2};
        }
        return {l.date, l.jc};
    };
    for (const Record& r : records) {
        const Lesson& l = r.lesson;
        const QString cls = l.njmc.trimmed() + u'(' + QString::number(l.bj) + u')';
        const QString what = QStringLiteral("调代课：") + l.text() + QStringLiteral("，") + r.choiceText();
        if (r.kind != Kind::Swap) {
            if (l.xm == xm) {
                const auto [d, jc] = occurrence(l);
                out << DatedChange{DatedChange::Cancelled, d, jc, l.nj, l.bj, {}, 0, {}, {}, what};
            }
            if (r.other == xm) {
                const QString summary = r.kind == Kind::Substitute
                                            ? QStringLiteral("代课 %1 %2（代%3）").arg(cls, l.xk, l.xm)
                                            : QStringLiteral("看自习 %1（%2的%3）").arg(cls, l.xm, l.xk);
                out << DatedChange{DatedChange::Extra, l.date, l.jc, l.nj, l.bj, {}, 0, summary, l.classText(), what};
            }
            continue;
        }
        if (l.xm == xm)
            out << DatedChange{DatedChange::Moved, l.date, l.jc, l.nj, l.bj, r.date2, r.jc2,
                               QStringLiteral("%1 %2（调课）").arg(cls, l.xk), {}, what};
        if (r.other == xm)
            out << DatedChange{DatedChange::Moved, r.date2, r.jc2, l.nj, l.bj, l.date, l.jc,
                               QStringLiteral("%1 %2（调课）").arg(cls, r.otherXk), {}, what};
    }
    return out;
}

QString publishWeb(const QString& dir, int jnall, QString* error, const QDate& today) {
    return webpublish::publish(dir, jnall, error, webChanges(Calendar::load(), today), today);
}

QString writeTeacherCalendar(const QString& xm, const termdays::Term& t, int jnall, QString* error) {
    return calendars::writeTeacher(xm, t, jnall, error, calendarChanges(Calendar::load(), xm));
}

QString writeCalendars(bool teachers, const termdays::Term& t, int jnall, QString* error) {
    const Calendar c = Calendar::load();
    return calendars::writeAll(teachers, t, jnall, error, [&c](const QString& xm) { return calendarChanges(c, xm); });
}

}  // namespace tdk
