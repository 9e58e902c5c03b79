#include "calendars.h"

#include "belltimes.h"
#include "db.h"
#include "filewrite.h"
#include "printouts.h"
#include "slotcode.h"
#include "twoweek.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>

namespace calendars {

namespace {

struct Lesson {
    int jc = 0;
    QString summary, location;
    int nj = 0, bj = 0;
    int weeks = twoweek::Every;  // 单周, 双周 or every week
};

// Stays the same for the same lesson of the same term, so a calendar
// imported again updates its events instead of doubling them.
QString uid(const QString& kind, const QString& who, int jc, int n, const termdays::Term& t) {
    const QByteArray key = (kind + u'/' + who + u'/' + QString::number(jc) + u'/' + QString::number(n) + u'/' +
                            t.first.toString(Qt::ISODate))
                               .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral("@paike");
}

ics::Calendar calendar(const QString& name, const QString& kind, const QString& who, const QList<Lesson>& lessons,
                       const termdays::Term& t, int jnall, const QList<DatedChange>& changes = {}) {
    ics::Calendar c;
    c.name = name;
    const QList<belltimes::Period> bells = belltimes::read(jnall);
    const tdk::Calendar term = t.calendar();  // the week of each date
    QHash<int, int> seen;  // lessons of a slot so far
    for (const Lesson& l : lessons) {
        const int day = slot::day(l.jc), period = slot::period(l.jc);
        if (!slot::valid(l.jc) || period > jnall) continue;
        QDate first = t.first;
        while (first.isValid() && first.dayOfWeek() != day) first = first.addDays(1);
        if (!first.isValid() || first > t.last) continue;
        ics::Event e;
        e.uid = uid(kind, who, l.jc, seen[l.jc]++, t);
        e.date = first;
        e.start = bells[period - 1].start;
        e.end = bells[period - 1].end;
        e.until = t.last;
        for (const QDate& d : t.off)
            if (d.dayOfWeek() == day && d >= first && d <= t.last) e.except << d;
        // A lesson of 单周 or 双周 repeats weekly all the same, the weeks of
        // the other week left out: the cycle may pause in holidays, so the
        // weeks are told by the calendar, not by a count of two.
        if (l.weeks != twoweek::Every)
            for (QDate d = first; d <= t.last; d = d.addDays(7))
                if (!e.except.contains(d) && !twoweek::meet(l.weeks, term.timetableParity(d))) e.except << d;
        std::sort(e.except.begin(), e.except.end());
        // A make-up day (a weekend that follows this weekday's timetable, of
        // the lesson's week) has this lesson too.
        for (const auto& [d, follows] : t.makeUp)
            if (follows == day && d >= t.first && d <= t.last && d.dayOfWeek() != day &&
                twoweek::meet(l.weeks, term.timetableParity(d)))
                e.extra << d;
        e.summary = l.summary;
        e.location = l.location;
        e.description = slot::dayName(day) + QStringLiteral(" 第%1节").arg(period);
        // The dated changes of this lesson: a cancelled occurrence left out,
        // a moved one replaced (a cancellation wins over a move of the same).
        QSet<QDate> cancelled;
        for (const DatedChange& d : changes)
            if (d.what == DatedChange::Cancelled && d.jc == l.jc && d.nj == l.nj && d.bj == l.bj && !e.except.contains(d.date)) {
                cancelled.insert(d.date);
                e.except << d.date;
            }
        QList<ics::Event> moved;
        for (const DatedChange& d : changes) {
            const int to = slot::period(d.toJc);
            if (d.what != DatedChange::Moved || d.jc != l.jc || d.nj != l.nj || d.bj != l.bj || cancelled.contains(d.date) ||
                !slot::valid(d.toJc) || to > jnall)
                continue;
            ics::Event m = e;
            m.until = {};
            m.except.clear();
            m.extra.clear();
            m.recurrenceDate = d.date;
            m.recurrenceStart = e.start;
            m.date = d.toDate;
            m.start = bells[to - 1].start;
            m.end = bells[to - 1].end;
            m.summary = d.summary;
            m.description = d.description;
            moved << m;
        }
        c.events << e;
        c.events += moved;
    }
    // The lessons of others the teacher gives on a date.
    for (const DatedChange& d : changes) {
        const int period = slot::period(d.jc);
        if (d.what != DatedChange::Extra || !slot::valid(d.jc) || period > jnall) continue;
        ics::Event e;
        // The day of the term and the class tell the lesson apart from the teacher's others at this slot.
        e.uid = uid(kind + QStringLiteral("-change"), who, d.jc, int(t.first.daysTo(d.date)) * 100000 + d.nj * 1000 + d.bj, t);
        e.date = d.date;
        e.start = bells[period - 1].start;
        e.end = bells[period - 1].end;
        e.summary = d.summary;
        e.location = d.location;
        e.description = d.description;
        c.events << e;
    }
    return c;
}

QString classLabel(const QString& njmc, const QString& bj) { return njmc.trimmed() + u'(' + bj + u')'; }

}  // namespace

ics::Calendar teacher(const QString& xm, const termdays::Term& t, int jnall, const QList<DatedChange>& changes) {
    QList<Lesson> lessons;
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    QSqlQuery q =
        db::exec(QStringLiteral("select jc, njmc, bj, xk, nj, ID from tbkebiao where xm=? order by jc, nj, bj, ID"), {xm});
    while (q.next()) {
        const QString cls = classLabel(q.value(1).toString(), q.value(2).toString());
        lessons << Lesson{q.value(0).toInt(), cls + u' ' + q.value(3).toString(), cls + QStringLiteral("班"),
                          q.value(4).toInt(), q.value(2).toInt(), weeks.value(q.value(5).toLongLong())};
    }
    return calendar(xm + QStringLiteral("老师课表"), QStringLiteral("teacher"), xm, lessons, t, jnall, changes);
}

ics::Calendar forClass(int nj, const QString& njmc, int bj, const termdays::Term& t, int jnall) {
    QList<Lesson> lessons;
    const QString where = classLabel(njmc, QString::number(bj)) + QStringLiteral("班");
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    QSqlQuery q = db::exec(
        QStringLiteral("select jc, xk, xm, ID from tbkebiao where nj=? and bj=? order by jc, gbk(xk), ID"), {nj, bj});
    while (q.next()) {
        const QString xm = q.value(2).toString();
        lessons << Lesson{q.value(0).toInt(), xm.isEmpty() ? q.value(1).toString() : q.value(1).toString() + u' ' + xm,
                          where, nj, bj, weeks.value(q.value(3).toLongLong())};
    }
    return calendar(where + QStringLiteral("课表"), QStringLiteral("class"), QStringLiteral("%1/%2").arg(nj).arg(bj),
                    lessons, t, jnall);
}

QString writeTeacher(const QString& xm, const termdays::Term& t, int jnall, QString* error,
                     const QList<DatedChange>& changes) {
    return files::writeNewOutput(ics::write(teacher(xm, t, jnall, changes)), xm + QStringLiteral("老师课表"),
                                 QStringLiteral(".ics"), error);
}

QString writeAll(bool teachers, const termdays::Term& t, int jnall, QString* error, const ChangesOf& changes) {
    QList<std::pair<QString, QByteArray>> out;
    QSet<QString> names;
    // Two names may come out the same once made fit for a file name.
    auto add = [&](const QString& name, const QByteArray& bytes) {
        QString file = files::fileNamePart(name);
        for (int i = 2; names.contains(file.toLower()); ++i)
            file = files::fileNamePart(name) + QStringLiteral("(%1)").arg(i);
        names.insert(file.toLower());
        out << std::pair{file + QStringLiteral(".ics"), bytes};
    };
    if (teachers) {
        for (const printouts::TeacherRow& r : printouts::teacherRows(std::nullopt))
            add(r.xm, ics::write(teacher(r.xm, t, jnall, changes ? changes(r.xm) : QList<DatedChange>{})));
    } else {
        for (const printouts::ClassRef& c : printouts::classesOf({}))
            add(classLabel(c.njmc, QString::number(c.bj)) + QStringLiteral("班"),
                ics::write(forClass(c.nj, c.njmc, c.bj, t, jnall)));
    }
    const QString dir = files::outputDir(error);
    if (dir.isEmpty()) return {};
    const QString folder =
        files::newFileName(dir, teachers ? QStringLiteral("教师日历") : QStringLiteral("班级日历"), {});
    if (!files::writeNewFolder(folder, out, error)) return {};
    return folder;
}

}  // namespace calendars
