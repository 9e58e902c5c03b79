/*
 * Fills the week grid of one class or one teacher for the real dates of a week. frame() sets the
 * seven dates, day notes and weekend make-up days from the calendar; an Occupancy loaded for
 * Monday to Sunday then supplies each date's timetable lessons, the change touching each and the
 * week's records. Every lesson goes into its cell, struck through when some record changes it; the
 * records then add what replaces it, and the second half of each swap where it lands. addLine() is
 * the one place that appends caption lines, notes struck line indexes, collects tips and counts
 * the lessons that take place.
 */
#include "datedweek.h"

#include "dates.h"
#include "db.h"
#include "changemodel.h"
#include "occupancy.h"

namespace tdk {

namespace {

// Nine periods a day column: day 3, period 2 gives 2*9+1 = 19; days 1..7 and periods 1..9 span
// 0..62, the size of the grid arrays.
int cellOf(int day, int period) { return (day - 1) * 9 + period - 1; }

// The struck index is the count of line breaks before the new line is appended, i.e. the new
// line's own index: a cell holding "数学" gets a struck second line as 1. Only a non-empty tip marks
// the cell changed; only lines not struck count as lessons.
void addLine(DatedWeek& w, int cell, const QString& line, bool struck = false, const QString& tip = {}) {
    if (!w.captions[cell].isEmpty()) w.captions[cell] += u'\n';
    if (struck) w.struck[cell] << int(w.captions[cell].count(u'\n'));
    w.captions[cell] += line;
    if (!tip.isEmpty()) {
        w.changed[cell] = true;
        if (!w.tips[cell].isEmpty()) w.tips[cell] += u'\n';
        w.tips[cell] += tip;
    }
    if (!struck) ++w.lessons;
}

// The dates of the week, their notes and the weekend days with lessons.
DatedWeek frame(const Calendar& calendar, const QDate& monday) {
    // A date that follows no weekday gets the calendar's text for why there are no lessons; others
    // get the text of the weekday they follow.
    DatedWeek w;
    for (int d = 1; d <= 7; ++d) {
        const QDate date = monday.addDays(d - 1);
        w.dates[size_t(d - 1)] = date;
        const int follows = calendar.timetableDay(date);
        w.hasLessons[size_t(d - 1)] = follows != 0;
        w.follows[size_t(d - 1)] = follows;
        w.dayNotes[size_t(d - 1)] = follows == 0 ? calendar.noLessonsText(date) : timetableDayText(calendar, date);
        // Days 6 and 7 are Saturday and Sunday, listed only when they teach some weekday's
        // timetable.
        if (d > 5 && follows) w.otherDays << dates::dayText(date) + timetableDayText(calendar, date);
    }
    return w;
}

// The day column of a date of the week (1..7), 0 outside it.
int dayOf(const QDate& monday, const QDate& d) {
    // Dates before Monday or after Sunday give 0, which callers test as false.
    const qint64 k = monday.daysTo(d) + 1;
    return k >= 1 && k <= 7 ? int(k) : 0;
}

// Compact class label, e.g. nj 2 and bj 4 give "2.4".
QString shortClass(const Lesson& l) { return QString::number(l.nj) + u'.' + QString::number(l.bj); }

}  // namespace

// Built once, on the first call.
const QSet<QString>& datedTables() {
    static const QSet<QString> tables{QStringLiteral("tb_tdk_xq"), QStringLiteral("tb_tdk_rq"), QStringLiteral("tb_tdk_qj"),
                                      QStringLiteral("tb_tdk_sz"), QStringLiteral("tb_tdk_jl")};
    return tables;
}

// Qt numbers Monday 1 to Sunday 7, so a Wednesday steps back 2 days to its Monday.
DatedWeek weekOf(const Calendar& calendar, const QDate& day) { return frame(calendar, day.addDays(1 - day.dayOfWeek())); }

DatedWeek datedClassWeek(const Calendar& calendar, const QDate& day, int nj, int bj) {
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    DatedWeek w = weekOf(calendar, day);
    QStringList teachers;
    // Every teacher with a timetable row for this class, so the Occupancy holds all of its
    // lessons.
    QSqlQuery q = db::exec(QStringLiteral("select distinct xm from tbkebiao where nj=? and bj=?"), {nj, bj});
    while (q.next()) teachers << q.value(0).toString();
    // A class without lessons: no teacher's lessons to read, its changes all the same.
    if (teachers.isEmpty()) teachers << QString();
    const Occupancy occ = Occupancy::load(calendar, {monday, monday.addDays(6), 0, teachers});
    for (int d = 1; d <= 7; ++d) {
        const QDate date = monday.addDays(d - 1);
        QList<Lesson> lessons;
        for (const QString& t : teachers)
            for (const Lesson& l : occ.timetable(t, date))
                if (l.nj == nj && l.bj == bj) lessons << l;
        // Stable, so lessons in the same slot keep their teacher order.
        std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) { return a.jc < b.jc; });
        for (const Lesson& l : lessons) {
            // A changed lesson is struck through; when the record belongs to another lesson, this
            // one was taken by that lesson's swap, and the tip tells the swap from that lesson's
            // side.
            const Record* r = occ.changeOf(l);
            addLine(w, cellOf(d, l.period()), l.xk, r != nullptr,
                    r ? l.xk + u' ' + l.xm + QStringLiteral("：") +
                            (r->lesson.sameAs(l) ? r->choiceText()
                                                 : QStringLiteral("调课：") + swapText(r->lesson.date, r->lesson.period(),
                                                                                      r->lesson.xk, r->lesson.xm))
                      : QString());
        }
    }
    // What replaces them; a lesson swapped in struck through when it is covered in turn.
    for (const Record& r : occ.records()) {
        // Records of other classes are skipped; only the class's own lessons and swap halves are
        // placed.
        if (r.lesson.nj != nj || r.lesson.bj != bj) continue;
        if (const int d1 = dayOf(monday, r.lesson.date)) {
            const int cell = cellOf(d1, r.lesson.period());
            switch (r.kind) {
            case Kind::Substitute: addLine(w, cell, r.other + QStringLiteral("代")); break;
            case Kind::Study: addLine(w, cell, QStringLiteral("自习·") + r.other); break;
            // A swap brings the other subject into the lesson's slot, struck through when that
            // given lesson has a change of its own.
            case Kind::Swap: addLine(w, cell, r.otherXk + QStringLiteral("(调)"), occ.changeOf(r.given()[1]) != nullptr); break;
            }
        }
        // The swap's second half lands at date2 and period2, only when that date is in this week;
        // the lesson's own subject moves there.
        if (const int d2 = r.kind == Kind::Swap ? dayOf(monday, r.date2) : 0)
            addLine(w, cellOf(d2, r.period2()), r.lesson.xk + QStringLiteral("(调)"), occ.changeOf(r.given()[0]) != nullptr);
    }
    return w;
}

DatedWeek datedTeacherWeek(const Calendar& calendar, const QDate& day, const QString& xm) {
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    DatedWeek w = weekOf(calendar, day);
    // Loaded for this teacher alone.
    const Occupancy occ = Occupancy::load(calendar, {monday, monday.addDays(6), 0, {xm}});
    for (int d = 1; d <= 7; ++d) {
        const QDate date = monday.addDays(d - 1);
        for (const Lesson& l : occ.timetable(xm, date)) {
            const Record* r = occ.changeOf(l);
            addLine(w, cellOf(d, l.period()), shortClass(l), r != nullptr,
                    r ? l.classText() + u' ' + l.xk + QStringLiteral("：") +
                            (r->lesson.sameAs(l) ? r->choiceText()
                                                 : QStringLiteral("调课：") + swapText(r->lesson.date, r->lesson.period(),
                                                                                      r->lesson.xk, r->lesson.xm))
                      : QString());
        }
        // Periods of an absence on a day with lessons get a tip and the changed flag but no
        // caption line, so the lesson count is untouched.
        for (int p = 1; p <= 9; ++p)
            if (const Absence* a = occ.absenceAt(xm, date, p); a && calendar.timetableDay(date)) {
                const int cell = cellOf(d, p);
                w.changed[cell] = true;
                if (!w.tips[cell].isEmpty()) w.tips[cell] += u'\n';
                w.tips[cell] += QStringLiteral("请假（%1）").arg(a->kind);
            }
    }
    // Lessons taken over; one swapped in struck through when it is covered in turn.
    auto covered = [&](const Lesson& given, QString* tip) {
        const Record* c = occ.changeOf(given);
        if (c) *tip += QStringLiteral("；") + c->choiceText();
        return c != nullptr;
    };
    for (const Record& r : occ.records()) {
        const int d1 = dayOf(monday, r.lesson.date);
        // Records where this teacher is the other one: lessons she covers, supervises or gets by a
        // swap, marked by kind.
        if (d1 && r.other == xm) {
            const QString mark = r.kind == Kind::Substitute ? QStringLiteral("代") : r.kind == Kind::Study ? QStringLiteral("自习") : QStringLiteral("调");
            QString tip = r.lesson.classText() + QStringLiteral("：") + r.choiceText();
            // Only a swap can be struck here: given()[1] is her lesson at the original slot,
            // struck when someone covers it in turn.
            const bool away = r.kind == Kind::Swap && covered(r.given()[1], &tip);
            addLine(w, cellOf(d1, r.lesson.period()), shortClass(r.lesson) + mark, away, tip);
        }
        // A swap's second half is hers when she teaches the swapped lesson; it lands at date2 if
        // that date is in the week.
        const int d2 = r.kind == Kind::Swap ? dayOf(monday, r.date2) : 0;
        if (d2 && r.lesson.xm == xm) {
            QString tip = r.lesson.classText() + QStringLiteral("：调课，") +
                          swapText(r.lesson.date, r.lesson.period(), r.lesson.xk, r.lesson.xm);
            const bool away = covered(r.given()[0], &tip);
            addLine(w, cellOf(d2, r.period2()), shortClass(r.lesson) + QStringLiteral("调"), away, tip);
        }
    }
    return w;
}

}  // namespace tdk
