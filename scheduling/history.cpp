/*
 * Keeps the undo and redo stacks of schedule changes and names each step for display. record
 * snapshots the rows now in every class slot and teacher slot a change touched (the after state),
 * then derives the before state by taking the change back out of that snapshot. go replays a step
 * inside a transaction only if those slots still hold exactly the expected rows; otherwise it
 * drops the step and explains why. Rows are compared as text, with the fields joined by \x1f, in
 * ID order.
 */
#include "history.h"

#include "db.h"
#include "dialect.h"
#include "schoolrules.h"
#include "slotcode.h"

#include <QSqlQuery>

#include <algorithm>

namespace scheduling {

Change& Change::operator+=(const Change& c) {
    // The lists are appended as they are, without removing duplicates.
    added << c.added;
    removed << c.removed;
    moved << c.moved;
    return *this;
}

namespace {

// "高一(1)(2) 体育": the lesson of some rows (a combined lesson has several).
QString lessonsText(const QList<Row>& rows) {
    if (rows.isEmpty()) return {};
    QString classes;
    QList<int> seen;
    for (const Row& r : rows)
        if (r.nj == rows[0].nj && !seen.contains(r.bj)) {
            seen << r.bj;
            classes += u'(' + QString::number(r.bj) + u')';
        }
    return rows[0].njmc + classes + u' ' + rows[0].xk;
}

// The rows moved from the slot of the first one, the others apart.
QList<Row> movedWithFirst(const Change& c) {
    QList<Row> out;
    for (const Change::Moved& m : c.moved)
        if (m.row.jc == c.moved[0].row.jc && m.to == c.moved[0].to && m.row.xm == c.moved[0].row.xm) out << m.row;
    return out;
}

// A row as the check compares it.
QString rowText(const Row& r, int jc) {
    // The field order matches the columns rowsIn selects, so a derived row and a row read back
    // compare as equal strings.
    return QStringList{QString::number(r.id), QString::number(r.nj), QString::number(r.bj), r.xm, r.xk, QString::number(jc)}
        .join(u'\x1f');
}

// The slots a row sits in: its class's and its teacher's, as keys.
QString classKey(int nj, int bj, int jc) { return QStringLiteral("C\x1f%1\x1f%2\x1f%3").arg(nj).arg(bj).arg(jc); }
// Teacher names go through rules::nameKey, so names that fold to the same key share one slot key.
QString teacherKey(const QString& xm, int jc) { return QStringLiteral("T\x1f%1\x1f%2").arg(rules::nameKey(xm)).arg(jc); }
QStringList keysOf(const Row& r, int jc) {
    QStringList k{classKey(r.nj, r.bj, jc)};
    if (!r.xm.isEmpty()) k << teacherKey(r.xm, jc);
    return k;
}

// The rows now in a slot given by its key.
QStringList rowsIn(const QString& key) {
    const QStringList p = key.split(u'\x1f');
    // Both queries order by ID so that the lists compare directly with the snapshots, which are
    // kept sorted by ID.
    QSqlQuery q = p[0] == QLatin1String("C")
                      ? db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc from tbkebiao where nj=? and bj=? and jc=? order by ID"),
                                 {p[1].toInt(), p[2].toInt(), p[3].toInt()})
                      : db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc from tbkebiao where xm=? and jc=? order by ID"),
                                 {p[1], p[2].toInt()});
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i) cells << q.value(i).toString();
        out << cells.join(u'\x1f');
    }
    return out;
}

// How a message names the slot of a key.
QString slotText(const QString& key, const Change& c) {
    const QStringList p = key.split(u'\x1f');
    if (p[0] == QLatin1String("C")) {
        QString njmc;
        // The grade name is taken from any row of the change with that grade; the last one found
        // is used.
        for (const QList<Row>* rows : {&c.added, &c.removed})
            for (const Row& r : *rows)
                if (r.nj == p[1].toInt()) njmc = r.njmc;
        for (const Change::Moved& m : c.moved)
            if (m.row.nj == p[1].toInt()) njmc = m.row.njmc;
        return njmc + QStringLiteral("（%1） 班 ").arg(p[2]) + slot::name(p[3].toInt());
    }
    QString xm;
    auto name = [&](const Row& r) {
        // Recovers the teacher's name as written in the change, by matching its folded key.
        if (rules::nameKey(r.xm) == p[1]) xm = r.xm;
    };
    for (const Row& r : c.added) name(r);
    for (const Row& r : c.removed) name(r);
    for (const Change::Moved& m : c.moved) name(m.row);
    return QStringLiteral("【%1】的 ").arg(xm) + slot::name(p[2].toInt());
}

void sortById(QStringList& rows) {
    // Sorts numerically on the leading ID, so ID 9 comes before ID 10.
    std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
        return a.section(u'\x1f', 0, 0).toLongLong() < b.section(u'\x1f', 0, 0).toLongLong();
    });
}

}  // namespace

void lockFor(const Change& c) {
    // Locks only when the database is on a server. Both a move's origin and its destination slot
    // are passed, and a destination of 0 adds nothing.
    if (!db::onServer()) return;
    QList<int> jcs, grades;
    QStringList teachers;
    auto add = [&](const Row& r, int to) {
        jcs << r.jc;
        if (to) jcs << to;
        grades << r.nj;
        teachers << r.xm;
    };
    for (const Row& r : c.added) add(r, 0);
    for (const Row& r : c.removed) add(r, 0);
    for (const Change::Moved& m : c.moved) add(m.row, m.to);
    dialect::lockLessons(jcs, grades, teachers);
}

QString stepName(const QString& verb, const Change& c) {
    if (!c.moved.isEmpty()) {
        const QList<Row> first = movedWithFirst(c);
        const QString from = slot::name(c.moved[0].row.jc), to = slot::name(c.moved[0].to);
        // A swap whose moves go beyond the first group is named after both sides: the first group
        // with its origin, and the other rows' first subject with the destination.
        if (verb == kSwap && c.moved.size() > first.size()) {
            QList<Row> other;
            for (const Change::Moved& m : c.moved)
                if (!first.contains(m.row)) other << m.row;
            return verb + u' ' + lessonsText(first) + u' ' + from + QStringLiteral(" 与 ") + other[0].xk + u' ' + to;
        }
        QString name = verb + u' ' + lessonsText(first) + u' ' + from + QStringLiteral("→") + to;
        if (verb == kChain) name += QStringLiteral("（共 %1 节）").arg(c.moved.size());
        return name;
    }
    const QList<Row>& rows = c.added.isEmpty() ? c.removed : c.added;
    // Without moves, the step is named by the added rows, or by the removed ones when nothing was
    // added; with neither, the verb alone.
    return rows.isEmpty() ? verb : verb + u' ' + lessonsText(rows) + u' ' + slot::name(rows[0].jc);
}

void History::record(const QString& name, const Change& c) {
    // An empty change is not recorded.
    if (c.empty()) return;
    Step s{name, c, {}, {}};
    QStringList keys;
    for (const Row& r : c.added) keys << keysOf(r, r.jc);
    for (const Row& r : c.removed) keys << keysOf(r, r.jc);
    for (const Change::Moved& m : c.moved) keys << keysOf(m.row, m.row.jc) << keysOf(m.row, m.to);
    // A key that appears twice is read once more and overwrites the same entry.
    for (const QString& k : keys) s.after.insert(k, rowsIn(k));
    // Before it: the same slots without what it added, with what it took
    // away, and what it moved where it was.
    s.before = s.after;
    // The before state follows from the after state. Added rows leave their slots; moved rows
    // leave their destination and return to their origin; removed rows return. Example: row 7
    // moved from 23 to 31 disappears from the 31 keys and reappears, with slot 23, under the 23
    // keys.
    auto take = [&](const Row& r, int jc) {
        for (const QString& k : keysOf(r, jc)) s.before[k].removeAll(rowText(r, jc));
    };
    auto put = [&](const Row& r, int jc) {
        for (const QString& k : keysOf(r, jc)) {
            s.before[k] << rowText(r, jc);
            sortById(s.before[k]);
        }
    };
    for (const Row& r : c.added) take(r, r.jc);
    for (const Change::Moved& m : c.moved) take(m.row, m.to);
    for (const Change::Moved& m : c.moved) put(m.row, m.row.jc);
    for (const Row& r : c.removed) put(r, r.jc);
    done_ << s;
    while (done_.size() > kMaxSteps) done_.removeFirst();
    undone_.clear();
}

bool History::undo(QString* why, Change* done) { return go(true, why, done); }
bool History::redo(QString* why, Change* done) { return go(false, why, done); }

void History::clear() {
    done_.clear();
    undone_.clear();
}

bool History::go(bool back, QString* why, Change* done) {
    QList<Step>& from = back ? done_ : undone_;
    QList<Step>& to = back ? undone_ : done_;
    if (from.isEmpty()) return false;
    const Step& s = from.last();
    db::Transaction t;
    lockFor(s.change);
    // Undo checks that the slots still hold the after state; redo checks that they still hold the
    // before state.
    const QMap<QString, QStringList>& expected = back ? s.after : s.before;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (rowsIn(it.key()) == it.value()) continue;
        if (why)
            *why = QStringLiteral("“%1”改动过的%2之后又被改动了，不能%3，已从%3记录中去掉。")
                       .arg(s.name, slotText(it.key(), s.change), back ? QStringLiteral("撤销") : QStringLiteral("重做"));
        // A step whose slots have changed since is removed and nothing is written.
        from.removeLast();
        return false;
    }
    const Change& c = s.change;
    if (back) {
        // Undo deletes added rows, returns moved rows to their origin and reinserts removed rows;
        // redo does the opposite.
        for (const Row& r : c.added) db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {r.id});
        for (const Change::Moved& m : c.moved) db::exec(QStringLiteral("update tbkebiao set jc=? where ID=?"), {m.row.jc, m.row.id});
        for (const Row& r : c.removed) insertRow(r);
    } else {
        for (const Row& r : c.removed) db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {r.id});
        for (const Change::Moved& m : c.moved) db::exec(QStringLiteral("update tbkebiao set jc=? where ID=?"), {m.to, m.row.id});
        for (const Row& r : c.added) insertRow(r);
    }
    t.commit();
    if (done) {
        // What was done now, as a change of its own (back: the step reversed).
        Change now;
        if (back) {
            now.added = c.removed;
            now.removed = c.added;
            // Reversing a move swaps its ends: the row is reported at its destination and moved
            // back to its origin.
            for (const Change::Moved& m : c.moved) {
                Row r = m.row;
                r.jc = m.to;
                now.moved << Change::Moved{r, m.row.jc};
            }
        } else {
            now = c;
        }
        *done = now;
    }
    // The step is copied into the other stack before removeLast, because s refers to the element
    // being removed.
    to << s;
    from.removeLast();
    return true;
}

}  // namespace scheduling
