/*
 * Proposes an arrangement for a span's open lessons and writes or undoes it as one step. propose()
 * keeps the board rows that are open and whose timetable still holds, then fills them in order
 * against a SubstitutePool; take() marks each choice in the pool, so every later row sees the
 * teachers and slots already used. alternatives() rebuilds that pool from all the other rows and
 * lists what one row could become. write() saves each proposed row through recordChange() in one
 * transaction and compares snapshots of the weeks' records before and after to learn which records
 * were replaced; undo() reverses both.
 */
#include "dayplan.h"

#include "dates.h"
#include "db.h"
#include "occupancy.h"
#include "suggest.h"

namespace tdk {

QString PlanRow::choiceText() const {
    if (choice.teacher.isEmpty()) return kNobody;
    Record r;
    r.kind = choice.kind;
    r.other = choice.teacher;
    r.otherXk = choice.otherXk;
    r.date2 = choice.date2;
    r.jc2 = choice.jc2;
    return r.choiceText();
}

namespace {

// The row's existing record, so the pool and the swap search treat the slot it now holds as free;
// empty when the row has no record.
QSet<qint64> ignoreOf(const PlanRow& p) {
    QSet<qint64> ignore;
    if (p.row.record) ignore.insert(p.row.record->id);
    return ignore;
}

// Counts a row's choice in the pool: who teaches where.
void take(SubstitutePool& pool, const PlanRow& p) {
    if (!p.proposed()) return;
    const Lesson& l = p.row.lesson;
    pool.take(p.choice.teacher, l.date, l.period(), p.choice.kind != Kind::Swap);
    // A swap also moves the absent teacher to the other lesson; jc2 % 10 is its period, as jc
    // carries the timetable day in its tens (jc2 23 gives period 3).
    if (p.choice.kind == Kind::Swap) pool.take(l.xm, p.choice.date2, p.choice.jc2 % 10, false);
}

// The swaps of a row still open with the plan as it is: the other lesson
// not changed by another row, neither teacher taken where they would go.
QList<SwapOption> openSwaps(const SubstitutePool& pool, const PlanRow& p, const QSet<QString>& planned,
                            const QDateTime& now) {
    QList<SwapOption> out;
    const Lesson& l = p.row.lesson;
    // A swap is kept only when the plan does not already change its other lesson, the other
    // teacher is free at this lesson's slot, and this lesson's teacher is free at the other
    // lesson's slot.
    for (const SwapOption& s : swapsFor(pool.calendar(), pool.occupancy(), l, ignoreOf(p), now))
        if (!planned.contains(s.other.key()) && !pool.taken(s.other.xm, l.date, l.period()) &&
            !pool.taken(l.xm, s.other.date, s.other.period()))
            out << s;
    return out;
}

Choice swapChoice(const SwapOption& s) { return Choice{Kind::Swap, s.other.xm, s.other.date, s.other.jc, {}, s.other.xk}; }

// The lessons the plan's rows change: their own, and the other lessons of
// their swaps.
QSet<QString> plannedLessons(const Plan& plan, int except) {
    QSet<QString> out;
    for (int i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& p = plan.rows[i];
        out.insert(p.row.lesson.key());
        if (i == except || !p.proposed() || p.choice.kind != Kind::Swap) continue;
        const Lesson& l = p.row.lesson;
        // The swap's other lesson, rebuilt from the choice: same grade and class, at date2/jc2,
        // taught by the swap's teacher.
        out.insert(Lesson{p.choice.date2, p.choice.jc2, l.nj, l.njmc, l.bj, p.choice.teacher, {}}.key());
    }
    return out;
}

// The record columns plus djsj, so a snapshot keeps every column needed to insert a record back.
const QString kColumns = kRecordColumns + QStringLiteral(", djsj");

// Every column of the records of the weeks of the days, by ID.
QHash<qint64, QList<std::pair<QString, QVariant>>> snapshot(const QDate& from, const QDate& to) {
    // Widened to whole weeks: from a Wednesday (dayOfWeek 3) addDays(-2) reaches Monday, and to a
    // Friday (5) addDays(2) reaches Sunday; records replaced for a swap can lie anywhere in its
    // week.
    const QString a = dates::iso(from.addDays(1 - from.dayOfWeek())), b = dates::iso(to.addDays(7 - to.dayOfWeek()));
    const QStringList names = kColumns.split(QStringLiteral(", "));
    QHash<qint64, QList<std::pair<QString, QVariant>>> out;
    QSqlQuery q = db::exec(
        QStringLiteral("select %1 from tb_tdk_jl where (rq between ? and ?) or (rq2 between ? and ?)").arg(kColumns),
        {a, b, a, b});
    while (q.next()) {
        QList<std::pair<QString, QVariant>> row;
        for (int c = 0; c < names.size(); ++c) row.append({names[c], q.value(c)});
        // Keyed by the first column, which undo() also reads as the record's ID.
        out.insert(q.value(0).toLongLong(), row);
    }
    return out;
}

}  // namespace

Plan propose(const Calendar& calendar, const QDate& from, const QDate& to, const Options& options, const QDateTime& now) {
    Plan plan{from, to, {}};
    for (const BoardRow& r : board(calendar, from, to))
        if (r.open() && !r.timetableChanged) plan.rows << PlanRow{r, {}, {}, true};
    SubstitutePool pool = SubstitutePool::load(calendar, from, to, options);
    // Starts with every row's lesson, so no swap takes a lesson that itself still needs arranging.
    QSet<QString> planned = plannedLessons(plan, -1);
    for (PlanRow& p : plan.rows) {
        const Lesson& l = p.row.lesson;
        if (options.arrangeSwaps) {
            const QList<SwapOption> swaps = openSwaps(pool, p, planned, now);
            if (!swaps.isEmpty()) {
                p.choice = swapChoice(swaps.first());
                p.reason = swaps.first().text + QStringLiteral("，双方照常上课");
                // The swap's other lesson joins the planned set, so no later row swaps with it.
                planned.insert(swaps.first().other.key());
                take(pool, p);
                continue;
            }
        }
        for (const Candidate& c : pool.candidates(l, ignoreOf(p), false)) {
            // Candidates come in the pool's order; the first one not on the never-ask list and not
            // at their cap wins, teaching when they share the subject and supervising a study
            // period otherwise.
            if (c.neverAsk || c.atCap()) continue;
            p.choice = Choice{c.sameSubject ? Kind::Substitute : Kind::Study, c.xm, {}, 0, {}, {}};
            p.reason = (c.sameSubject ? QString() : QStringLiteral("没有同学科教师空闲，改上自习；")) + reasonOf(c, options);
            break;
        }
        if (p.choice.teacher.isEmpty()) p.reason = QStringLiteral("这一节没有空闲的教师（或都已达代课上限、不安排代课）");
        // Runs after every row, chosen or not; take() ignores a row with no teacher.
        take(pool, p);
    }
    return plan;
}

QList<Alternative> alternatives(const Calendar& calendar, const Plan& plan, int row, const Options& options,
                                const QDateTime& now) {
    QList<Alternative> out;
    if (row < 0 || row >= plan.rows.size()) return out;
    SubstitutePool pool = SubstitutePool::load(calendar, plan.from, plan.to, options);
    // Every other row's choice is taken; this row's slot stays free.
    for (int i = 0; i < plan.rows.size(); ++i)
        if (i != row) take(pool, plan.rows[i]);
    const PlanRow& p = plan.rows[row];
    for (const SwapOption& s : openSwaps(pool, p, plannedLessons(plan, row), now))
        out << Alternative{swapChoice(s), QStringLiteral("双方照常上课"), QStringLiteral("调课：") + s.text + QStringLiteral("（双方照常上课）")};
    const QList<Candidate> candidates = pool.candidates(p.row.lesson, ignoreOf(p));
    // Every candidate appears twice, first as substitute and then as supervisor; unlike propose(),
    // never-ask and cap are not filtered here.
    for (Kind k : {Kind::Substitute, Kind::Study})
        for (const Candidate& c : candidates) {
            PlanRow r;
            r.choice = Choice{k, c.xm, {}, 0, {}, {}};
            out << Alternative{r.choice, c.reason, r.choiceText() + QStringLiteral("（") + c.reason + u'）'};
        }
    return out;
}

Written write(const Calendar& calendar, const Plan& plan, QString* why) {
    Written w;
    db::Transaction t;
    const auto before = snapshot(plan.from, plan.to);
    for (const PlanRow& p : plan.rows) {
        if (!p.proposed()) continue;
        const Outcome o = recordChange(calendar, p.row.lesson, p.choice, p.row.absenceId, true);
        if (o.status != Outcome::Saved) {
            if (why) *why = p.row.lesson.text() + QStringLiteral("：") + o.text;
            // Returns before t.commit(), so the rows already written in this call go with the
            // transaction.
            return {};
        }
        w.added << o.id;
    }
    const auto after = snapshot(plan.from, plan.to);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key())) w.removed << *it;
    t.commit();
    return w;
}

void undo(const Written& written) {
    db::Transaction t;
    // Added records are deleted first; each removed record is inserted again only if no record
    // with its ID exists.
    for (qint64 id : written.added) db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {id});
    for (const auto& row : written.removed)
        if (!db::exists(QStringLiteral("select ID from tb_tdk_jl where ID=?"), {row.first().second}))
            db::insert(QStringLiteral("tb_tdk_jl"), row);
    t.commit();
}

}  // namespace tdk
