/*
 * Gives lessons, absences and change records their text forms, comparison keys and readers from
 * query rows. An absence's bounds and any date and period become one number, so covers() and
 * overlaps() are plain integer comparisons. absenceFrom() and recordFrom() read consecutive
 * columns from a given index, in the order of kAbsenceColumns and kRecordColumns. swapped() and
 * given() derive the lessons a swap involves from the record's lesson plus its second date, slot
 * and other teacher.
 */
#include "changemodel.h"

#include "dates.h"
#include "tdkoptions.h"

namespace tdk {

// Joins the parts as they are: njmc "高二" and bj 4 give "高二(4)班".
QString classText(const QString& njmc, int bj) { return njmc + u'(' + QString::number(bj) + QStringLiteral(")班"); }

QString slotText(const QDate& d, int period) {
    return dates::weekdayName(d) + QStringLiteral("第%1节").arg(period);
}

QString Lesson::text() const {
    // period() is jc % 10, so jc 23 prints as 第3节.
    return QStringLiteral("%1第%2节 %3 %4（%5）").arg(dates::dayText(date)).arg(period()).arg(classText(), xk, xm);
}

QString Lesson::key() const {
    // The Julian day stands for the date, and xk is left out, so two lessons with equal keys are
    // exactly those sameAs() calls the same.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(date.toJulianDay()).arg(jc).arg(nj).arg(bj).arg(xm);
}

namespace {
// Date and period as one ordered number: day J, period 3 gives J*10+3, which stays below the next
// day's J*10+11 while periods are single digits.
qint64 key(const QDate& d, int period) { return d.toJulianDay() * 10 + period; }
// Text that is not an ISO date gives an invalid QDate.
QDate dateOf(const QVariant& v) { return QDate::fromString(v.toString(), Qt::ISODate); }
}  // namespace

// Inclusive at both ends: from Monday period 3 to Tuesday period 2 covers Monday period 8 and
// Tuesday period 2, but not Tuesday period 3.
bool Absence::covers(const QDate& d, int period) const {
    const qint64 k = key(d, period);
    return k >= key(from, fromPeriod) && k <= key(to, toPeriod);
}

// Inclusive interval test, so two absences sharing just one period overlap.
bool Absence::overlaps(const Absence& o) const {
    return key(from, fromPeriod) <= key(o.to, o.toPeriod) && key(o.from, o.fromPeriod) <= key(to, toPeriod);
}

QString Absence::rangeText() const {
    return QStringLiteral("%1第%2节 至 %3第%4节").arg(dates::dayText(from)).arg(fromPeriod).arg(dates::dayText(to)).arg(toPeriod);
}

// Nine columns from i on, in the order of kAbsenceColumns.
Absence absenceFrom(const QSqlQuery& q, int i) {
    Absence a;
    a.id = q.value(i).toLongLong();
    a.xm = q.value(i + 1).toString();
    a.xk = q.value(i + 2).toString();
    a.from = dateOf(q.value(i + 3));
    a.fromPeriod = q.value(i + 4).toInt();
    a.to = dateOf(q.value(i + 5));
    a.toPeriod = q.value(i + 6).toInt();
    a.kind = q.value(i + 7).toString();
    a.note = q.value(i + 8).toString();
    return a;
}

// The return after the switch handles a value outside the three enumerators.
QString kindText(Kind k) {
    switch (k) {
    case Kind::Substitute: return QStringLiteral("代课");
    case Kind::Swap: return QStringLiteral("调课");
    case Kind::Study: return QStringLiteral("自习");
    }
    return {};
}

// On unknown text *k is left as it was and false is returned.
bool kindFrom(const QString& text, Kind* k) {
    for (Kind c : {Kind::Substitute, Kind::Swap, Kind::Study})
        if (kindText(c) == text) {
            *k = c;
            return true;
        }
    return false;
}

// Keeps the lesson's class and moves it to the swap's other slot, teacher and subject.
Lesson Record::swapped() const {
    Lesson l = lesson;
    l.date = date2;
    l.jc = jc2;
    l.xm = other;
    l.xk = otherXk;
    return l;
}

// The first given lesson keeps this lesson's teacher and subject at the other slot; the second
// puts the other teacher and subject at this lesson's slot, both in this lesson's class.
std::array<Lesson, 2> Record::given() const {
    return {Lesson{date2, jc2, lesson.nj, lesson.njmc, lesson.bj, lesson.xm, lesson.xk},
            Lesson{lesson.date, lesson.jc, lesson.nj, lesson.njmc, lesson.bj, other, otherXk}};
}

QString swapText(const QDate& date2, int period2, const QString& xk2, const QString& xm2) {
    return QStringLiteral("与 %1 %2（%3）对调").arg(slotText(date2, period2), xk2, xm2);
}

QString Record::choiceText() const {
    switch (kind) {
    case Kind::Substitute: return QStringLiteral("代课：") + other;
    case Kind::Study: return QStringLiteral("自习：") + other + QStringLiteral("看管");
    case Kind::Swap: return QStringLiteral("调课：") + swapText(date2, period2(), otherXk, other);
    }
    return {};
}

// Sixteen columns from i, in the order of kRecordColumns; a kind text kindFrom() does not know
// leaves the default Kind::Substitute.
Record recordFrom(const QSqlQuery& q, int i) {
    Record r;
    r.id = q.value(i).toLongLong();
    r.lesson.date = dateOf(q.value(i + 1));
    r.lesson.jc = q.value(i + 2).toInt();
    r.lesson.nj = q.value(i + 3).toInt();
    r.lesson.njmc = q.value(i + 4).toString();
    r.lesson.bj = q.value(i + 5).toInt();
    r.lesson.xk = q.value(i + 6).toString();
    r.lesson.xm = q.value(i + 7).toString();
    kindFrom(q.value(i + 8).toString(), &r.kind);
    r.other = q.value(i + 9).toString();
    r.otherXk = q.value(i + 10).toString();
    r.date2 = dateOf(q.value(i + 11));
    r.jc2 = q.value(i + 12).toInt();
    r.absenceId = q.value(i + 13).toLongLong();
    r.absenceKind = q.value(i + 14).toString();
    r.note = q.value(i + 15).toString();
    // A record with no absence kind stored counts as agreed between the teachers.
    if (r.absenceKind.isEmpty()) r.absenceKind = kAgreed;
    return r;
}

}  // namespace tdk
