#include "weekcycle.h"

#include "db.h"
#include "slotcode.h"
#include "termcalendar.h"
#include "xlsx.h"

#include <QSqlQuery>

namespace weekcycle {

Setting read() {
    Setting s;
    s.cycle = twoweek::cycle();
    for (const tdk::SpecialDay& d : tdk::Calendar::load().days())
        if (d.kind == tdk::SpecialDay::MakeUp) s.makeUp.insert(d.date, d.week);
    return s;
}

QStringList inTheWay() {
    QStringList out;
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    if (!weeks.isEmpty()) {
        QSqlQuery q = db::exec(QStringLiteral("select ID, njmc, bj, jc, xk, xm from tbkebiao order by nj, bj, jc, ID"));
        while (q.next())
            if (const int week = weeks.value(q.value(0).toLongLong()); week != twoweek::Every)
                out << QStringLiteral("%1(%2) %3 %4（%5） %6")
                           .arg(q.value(1).toString(), q.value(2).toString(), slot::name(q.value(3).toInt()),
                                q.value(4).toString(), q.value(5).toString(), twoweek::name(week));
    }
    const QSet<qint64> halves = twoweek::halfQuotas();
    if (!halves.isEmpty()) {
        QSqlQuery q = db::exec(QStringLiteral("select ID, njmc, bj, xk, ks from tbbjxkkeshi order by nj, bj, xkpx, ID"));
        while (q.next())
            if (halves.contains(q.value(0).toLongLong()))
                out << QStringLiteral("%1(%2) %3 应排 %4 节")
                           .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                twoweek::halvesText(twoweek::halves(q.value(4).toInt(), true)));
    }
    return out;
}

bool save(const Setting& s, QStringList* lines) {
    db::Transaction t;
    if (!s.cycle.alternating) {
        const QStringList way = inTheWay();
        if (lines) *lines = way;
        if (!way.isEmpty()) return false;
    }
    twoweek::saveCycle(s.cycle);
    tdk::Calendar c = tdk::Calendar::load();
    if (c.hasTerm()) {
        QList<tdk::SpecialDay> days = c.days();
        for (tdk::SpecialDay& d : days)
            if (d.kind == tdk::SpecialDay::MakeUp) d.week = s.makeUp.value(d.date, twoweek::Every);
        tdk::saveCalendar(tdk::Calendar(c.first(), c.last(), days));
    }
    t.commit();
    return true;
}

bool writeInTheWay(const QStringList& lines, const QString& path, QString* error) {
    xlsx::Workbook book = xlsx::Workbook::create({QStringLiteral("单双周")});
    book.set(1, 1, QStringLiteral("序号"));
    book.set(1, 2, QStringLiteral("单周或双周的课、半节的应排课时"));
    for (int i = 0; i < lines.size(); ++i) {
        book.set(i + 2, 1, i + 1);
        book.set(i + 2, 2, lines[i]);
    }
    return book.save(path, error);
}

}  // namespace weekcycle
