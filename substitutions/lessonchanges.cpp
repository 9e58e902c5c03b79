/*
 * Records, removes and lists lesson changes in tb_tdk_jl. recordChange() checks a requested change
 * against names, term, timetable, week and clashes, then deletes the changes it replaces and
 * inserts one record in a single transaction. A swap's covers (changes of the lessons the swap
 * gave) are removed with it, through changesOf() in recordChange() and coversOf() in undoChange().
 * board() lists absent teachers' lessons and every recorded change of a span, marking those whose
 * lessons are gone or whose cover teacher is away. listRecords() filters records and flags
 * timetable changes using a per-class cache of the timetable.
 */
#include "lessonchanges.h"

#include "absences.h"
#include "dates.h"
#include "db.h"
#include "names.h"
#include "occupancy.h"
#include "tdkoptions.h"

#include <QHash>

namespace tdk {

namespace {

// Fills the outcome as refused; callers use the outcome, not the returned text.
QString refuse(Outcome* o, const QString& text) {
    o->status = Outcome::Refused;
    o->text = text;
    return text;
}

// Every change that takes the lesson away from its teacher, and the covers
// of the lessons a swap among them gave (which go with it).
QList<Record> changesOf(const Occupancy& occ, const Lesson& l) {
    QList<Record> out;
    QSet<qint64> seen;
    // changeOf() with seen yields the next change of the lesson not yet collected, so the loop
    // ends when none is left. Each swap found also brings the covers of the lessons it gave, which
    // are removed along with it.
    while (const Record* r = occ.changeOf(l, seen)) {
        out << *r;
        seen.insert(r->id);
        if (r->kind == Kind::Swap)
            for (const Lesson& g : r->given())
                if (const Record* c = occ.changeOf(g, seen)) {
                    out << *c;
                    seen.insert(c->id);
                }
    }
    return out;
}

}  // namespace

// True when some swap gave this lesson to its teacher: either the lesson sits at the swap's second
// slot with the original teacher (rq2/jc2, xm/xk), or at its first slot with the swap's teacher
// (rq/jc, dkxm/dkxk).
bool givenBySwap(const Lesson& l) {
    return db::exists(QStringLiteral("select ID from tb_tdk_jl where lx=? and nj=? and bj=? and "
                                     "((rq2=? and jc2=? and xm=? and xk=?) or (rq=? and jc=? and dkxm=? and dkxk=?)) limit 1"),
                      {kindText(Kind::Swap), l.nj, l.bj, dates::iso(l.date), l.jc, l.xm, l.xk, dates::iso(l.date), l.jc,
                       l.xm, l.xk});
}

// For each lesson the swap gave: the non-swap records at that slot in that class for that lesson's
// teacher, in ID order. Anything but a swap yields none.
QList<Record> coversOf(const Record& swap) {
    QList<Record> out;
    if (swap.kind != Kind::Swap) return out;
    for (const Lesson& g : swap.given()) {
        QSqlQuery q = db::exec(QStringLiteral("select %1 from tb_tdk_jl where rq=? and jc=? and nj=? and bj=? and xm=? and lx<>? "
                                              "order by ID")
                                   .arg(kRecordColumns),
                               {dates::iso(g.date), g.jc, g.nj, g.bj, g.xm, kindText(Kind::Swap)});
        while (q.next()) out << recordFrom(q);
    }
    return out;
}

Outcome recordChange(const Calendar& calendar, const Lesson& lesson, const Choice& in, qint64 absenceId, bool replace) {
    Outcome out;
    const QString teacher = names::clean(in.teacher);
    // Names the role in the message names::problem() returns.
    const QString who = in.kind == Kind::Swap ? QStringLiteral("对调的教师")
                        : in.kind == Kind::Study ? QStringLiteral("看管教师")
                                                 : QStringLiteral("代课教师");
    if (const QString why = names::problem(teacher, who); !why.isEmpty()) {
        refuse(&out, why);
        return out;
    }
    if (const QString why = names::noteProblem(names::clean(in.note)); !why.isEmpty()) {
        refuse(&out, why);
        return out;
    }
    if (!calendar.inTerm(lesson.date)) {
        refuse(&out, calendar.outsideText(lesson.date));
        return out;
    }
    // A lesson of the timetable, or one a swap gave its teacher.
    bool given = false;
    // True when a timetable row of this class, teacher, subject and jc has a week pattern the
    // calendar teaches on this date.
    const bool inTimetable = [&] {
        QSqlQuery k = db::exec(QStringLiteral("select ID from tbkebiao where nj=? and bj=? and xm=? and xk=? and jc=?"),
                               {lesson.nj, lesson.bj, lesson.xm, lesson.xk, lesson.jc});
        while (k.next())
            if (calendar.teaches(lesson.date, lesson.jc, twoweek::lessonWeek(k.value(0).toLongLong()))) return true;
        return false;
    }();
    // jc / 10 must be the timetable day the calendar gives the date (a make-up day follows another
    // weekday's timetable). givenBySwap() runs only when the lesson is not in the timetable, so
    // given is true only for a lesson a swap gave.
    if (calendar.timetableDay(lesson.date) != lesson.jc / 10 || (!inTimetable && !(given = givenBySwap(lesson)))) {
        refuse(&out, lesson.text() + QStringLiteral(" 已不在课表中（课表已变动），不能安排！"));
        return out;
    }
    // A lesson that came by a swap cannot be swapped again.
    if (given && in.kind == Kind::Swap) {
        refuse(&out, lesson.text() + QStringLiteral(" 是对调来的课，不能再对调，请安排代课或改上自习！"));
        return out;
    }
    if (teacher == lesson.xm) {
        refuse(&out, QStringLiteral("不能安排任课教师本人（%1）！").arg(teacher));
        return out;
    }
    if (!db::exists(QStringLiteral("select ID from tbjsmd where xm=? limit 1"), {teacher})) {
        refuse(&out, QStringLiteral("“%1”不在教师总名单中！").arg(teacher));
        return out;
    }
    const bool swap = in.kind == Kind::Swap;
    // Monday of the week: a Sunday (dayOfWeek 7) goes back 6 days.
    const QDate monday = lesson.date.addDays(1 - lesson.date.dayOfWeek());
    if (swap && (!in.date2.isValid() || in.date2.addDays(1 - in.date2.dayOfWeek()) != monday)) {
        refuse(&out, QStringLiteral("调课只能与同一周内的课对调！"));
        return out;
    }
    // The whole week: a swap replaced takes the covers of what it gave along.
    const Occupancy occ = Occupancy::load(calendar, {monday, monday.addDays(6), 0, {lesson.xm, teacher}});

    // The other lesson of a swap: the teacher's lesson in this class there.
    Lesson other;
    if (swap) {
        bool found = false;
        // The other lesson must be the chosen teacher's own lesson at date2/jc2 in the same grade
        // and class; the lesson's own slot is refused too.
        for (const Lesson& l : occ.timetable(teacher, in.date2))
            if (l.jc == in.jc2 && l.nj == lesson.nj && l.bj == lesson.bj) {
                other = l;
                found = true;
                break;
            }
        if (!found || (in.date2 == lesson.date && in.jc2 == lesson.jc)) {
            refuse(&out, QStringLiteral("%1 %2 在 %3 没有课，不能对调！")
                             .arg(teacher, slotText(in.date2, in.jc2 % 10), lesson.classText()));
            return out;
        }
    }

    Record made;
    made.lesson = lesson;
    made.kind = in.kind;
    made.other = teacher;
    if (swap) {
        made.otherXk = other.xk;
        made.date2 = other.date;
        made.jc2 = other.jc;
    } else {
        // For a substitute or supervisor, the subject comes from the first teacher-list row for
        // that name.
        made.otherXk = db::value(QStringLiteral("select xk from tbjsmd where xm=? order by ID limit 1"), {teacher}).toString();
    }

    // For a swap, the changes of both lessons; all of them are left out of the clash checks and
    // deleted on saving.
    QList<Record> earlier = changesOf(occ, lesson);
    if (swap) earlier += changesOf(occ, other);
    QSet<qint64> ignore;
    for (const Record& r : earlier) ignore.insert(r.id);
    // Without replace, the earlier changes are listed once each (told skips a record reached from
    // both lessons) and the caller is asked to confirm.
    if (!earlier.isEmpty() && !replace) {
        QStringList lines;
        QSet<qint64> told;
        for (const Record& r : earlier) {
            if (told.contains(r.id)) continue;
            told.insert(r.id);
            lines << r.lesson.text() + QStringLiteral(" 已安排为：") + r.choiceText();
        }
        out.status = Outcome::AskReplace;
        out.text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n是否改为：") + made.choiceText() +
                   QStringLiteral("？");
        return out;
    }

    // Clashes: the chosen teacher at this lesson's slot, and for a swap this lesson's teacher at
    // the other lesson's slot, ignoring the changes being replaced.
    QString clash = occ.busy(teacher, lesson.date, lesson.period(), ignore);
    if (clash.isEmpty() && swap) clash = occ.busy(lesson.xm, other.date, other.period(), ignore);
    if (!clash.isEmpty()) {
        refuse(&out, clash + QStringLiteral("，不能安排！"));
        return out;
    }

    db::Transaction t;
    for (qint64 id : ignore) db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {id});
    QString kind = kAgreed;
    // The absence's kind comes from its lb column; a missing absence makes the change stand on its
    // own as kAgreed.
    if (absenceId > 0) {
        const QVariant k = db::value(QStringLiteral("select lb from tb_tdk_qj where ID=?"), {absenceId});
        if (k.isValid()) kind = k.toString();
        else absenceId = 0;  // removed meanwhile: the change stands on its own
    }
    // Swap and absence columns get typed null values when they do not apply; qjlb is kAgreed
    // without an absence.
    out.id = db::insert(
        QStringLiteral("tb_tdk_jl"),
        {{"rq", dates::iso(lesson.date)},
         {"jc", lesson.jc},
         {"nj", lesson.nj},
         {"njmc", lesson.njmc},
         {"bj", lesson.bj},
         {"xk", lesson.xk},
         {"xm", lesson.xm},
         {"lx", kindText(in.kind)},
         {"dkxm", teacher},
         {"dkxk", made.otherXk},
         {"rq2", swap ? QVariant(dates::iso(other.date)) : QVariant(QMetaType(QMetaType::QString))},
         {"jc2", swap ? QVariant(other.jc) : QVariant(QMetaType(QMetaType::Int))},
         {"qjid", absenceId > 0 ? QVariant(absenceId) : QVariant(QMetaType(QMetaType::LongLong))},
         {"qjlb", absenceId > 0 ? kind : kAgreed},
         {"bz", names::clean(in.note)}});
    t.commit();
    out.status = Outcome::Saved;
    out.text = made.choiceText();
    return out;
}

// Deletes the record and, when it is a swap, its covers, in one transaction; an ID with no record
// deletes nothing.
void undoChange(qint64 recordId) {
    db::Transaction t;
    QSqlQuery q = db::exec(QStringLiteral("select %1 from tb_tdk_jl where ID=?").arg(kRecordColumns), {recordId});
    if (q.next())
        for (const Record& c : coversOf(recordFrom(q))) db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {c.id});
    db::exec(QStringLiteral("delete from tb_tdk_jl where ID=?"), {recordId});
    t.commit();
}

bool timetableChanged(const Calendar& calendar, const Record& r, const std::function<bool(const Lesson&)>& exists) {
    // A lesson holds when jc / 10 still matches the date's timetable day and exists() accepts it;
    // a swap also needs its other lesson to hold.
    auto holds = [&](const Lesson& l) { return calendar.timetableDay(l.date) == l.jc / 10 && exists(l); };
    return !holds(r.lesson) || (r.kind == Kind::Swap && !holds(r.swapped()));
}

QString swappedInText(const Lesson& l, const Record& swap) {
    // mine: l is the lesson the swap gave its original teacher (at date2/jc2), so its partner is
    // the swap's first slot; otherwise the partner is the second slot.
    const bool mine = swap.lesson.xm == l.xm && swap.date2 == l.date && swap.jc2 == l.jc;
    const QDate d = mine ? swap.lesson.date : swap.date2;
    const int p = mine ? swap.lesson.period() : swap.period2();
    return QStringLiteral("调来的课，与 %1第%2节对调").arg(dates::dayText(d)).arg(p);
}

QString BoardRow::status() const {
    QString s = record ? record->choiceText() : QStringLiteral("未安排");
    // A swapped-in lesson with no record of its own asks to be arranged again.
    if (via) s += QStringLiteral("（") + swappedInText(lesson, *via) + (record ? QString() : QStringLiteral("，请重新安排")) + u'）';
    if (!problem.isEmpty()) s += QStringLiteral("（") + problem + QStringLiteral("，请重新安排）");
    if (timetableChanged) s += QStringLiteral("（") + kTimetableChanged + QStringLiteral("）");
    return s;
}

namespace {

// Why a substitution or study period no longer holds: who should take it is
// away. (A lesson a swap gives someone who is away is a lesson of theirs to
// arrange, listed with their absence.)
QString problemOf(const Occupancy& occ, const Record& r) {
    // Only substitutions and study periods: a swap returns no problem here.
    if (r.kind != Kind::Swap && occ.absenceAt(r.other, r.lesson.date, r.lesson.period()))
        return (r.kind == Kind::Study ? QStringLiteral("看管教师 ") : QStringLiteral("代课教师 ")) + r.other +
               QStringLiteral(" 请假");
    return {};
}

}  // namespace

QList<BoardRow> board(const Calendar& calendar, const QDate& from, const QDate& to) {
    const QList<Absence> away = absences({from, to, QString()});
    QStringList teachers;
    // The teachers loaded: those absent in the span, plus the original and changing teachers of
    // every change touching it.
    for (const Absence& a : away) teachers << a.xm;
    // The changes of the span name the teachers whose lessons they concern.
    QSqlQuery q = db::exec(QStringLiteral("select distinct xm, dkxm from tb_tdk_jl where (rq between ? and ?) or (rq2 between ? and ?)"),
                           {dates::iso(from), dates::iso(to), dates::iso(from), dates::iso(to)});
    while (q.next()) teachers << q.value(0).toString() << q.value(1).toString();
    teachers.removeDuplicates();
    // Whole weeks: the other lesson of a swap lies in the same week.
    const Occupancy occ =
        Occupancy::load(calendar, {from.addDays(1 - from.dayOfWeek()), to.addDays(7 - to.dayOfWeek()), 0, teachers});
    auto inTimetable = [&](const Lesson& l) {
        for (const Lesson& t : occ.timetable(l.xm, l.date))
            if (t.jc == l.jc && t.nj == l.nj && t.bj == l.bj && t.xk == l.xk) return true;
        return false;
    };
    // A lesson of the timetable, or one a swap that still holds gives.
    auto exists = [&](const Lesson& l) {
        if (inTimetable(l)) return true;
        const Record* s = occ.swapGiving(l);
        return s && !timetableChanged(calendar, *s, inTimetable);
    };

    QList<BoardRow> rows;
    QSet<QString> listed;
    auto add = [&](const Lesson& l, qint64 absenceId, const QString& kind, const Record* r) {
        const QString key = l.key();
        // The first add of a lesson wins: absent teachers' lessons come first with their absence
        // and change, so a record of the same lesson is not listed again with its own absence
        // data.
        if (listed.contains(key)) return;
        listed.insert(key);
        BoardRow row;
        row.lesson = l;
        row.absenceId = absenceId;
        row.absenceKind = kind;
        if (const Record* s = occ.swapGiving(l)) row.via = *s;
        if (r) {
            row.record = *r;
            row.timetableChanged = timetableChanged(calendar, *r, exists);
            row.problem = problemOf(occ, *r);
        }
        rows << row;
    };
    // The absent teachers' lessons: their own and those swaps gave them.
    for (const Absence& a : away)
        for (QDate d = std::max(from, a.from); d <= std::min(to, a.to); d = d.addDays(1))
            for (const Lesson& l : occ.timetable(a.xm, d) + occ.swappedIn(a.xm, d))
                if (a.covers(d, l.period())) add(l, a.id, a.kind, occ.changeOf(l));
    for (const Record& r : occ.records())
        if (r.lesson.date >= from && r.lesson.date <= to) add(r.lesson, r.absenceId, r.absenceKind, &r);
    // stable_sort keeps the insertion order among lessons of the same date, period, grade and
    // class.
    std::stable_sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) {
        return std::tuple(a.lesson.date, a.lesson.period(), a.lesson.nj, a.lesson.bj) <
               std::tuple(b.lesson.date, b.lesson.period(), b.lesson.nj, b.lesson.bj);
    });
    return rows;
}

QList<ListedRecord> listRecords(const Calendar& calendar, const RecordFilter& f) {
    // "1=1" lets each filter append " and …"; the date filters use rq only, not rq2.
    QString sql = QStringLiteral("select %1 from tb_tdk_jl where 1=1").arg(kRecordColumns);
    QVariantList args;
    if (f.from.isValid()) {
        sql += QStringLiteral(" and rq >= ?");
        args << dates::iso(f.from);
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" and rq <= ?");
        args << dates::iso(f.to);
    }
    if (const QString t = names::clean(f.teacher); !t.isEmpty()) {
        sql += QStringLiteral(" and (xm like ? escape '\\' or dkxm like ? escape '\\')");
        // The teacher name is matched as a substring of either teacher column, with its own % and
        // _ escaped by db::likeLiteral().
        const QString pattern = u'%' + db::likeLiteral(t) + u'%';
        args << pattern << pattern;
    }
    if (f.nj > 0) {
        sql += QStringLiteral(" and nj=?");
        args << f.nj;
    }
    if (f.bj > 0) {
        sql += QStringLiteral(" and bj=?");
        args << f.bj;
    }
    if (!f.kind.isEmpty()) {
        sql += QStringLiteral(" and lx=?");
        args << f.kind;
    }
    sql += QStringLiteral(" order by rq, jc % 10, nj, bj, ID");
    QList<ListedRecord> out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) out << ListedRecord{recordFrom(q), false};
    // The lessons of each class concerned, read once.
    // (each lesson with the weeks it is taught in).
    QHash<std::pair<int, int>, QMultiHash<QString, int>> classes;
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    auto key = [](const QString& xm, const QString& xk, int jc) { return xm + u'|' + xk + u'|' + QString::number(jc); };
    auto exists = [&](const Lesson& l) {
        const std::pair<int, int> c{l.nj, l.bj};
        if (!classes.contains(c)) {
            QMultiHash<QString, int>& s = classes[c];
            QSqlQuery k = db::exec(QStringLiteral("select xm, xk, jc, ID from tbkebiao where nj=? and bj=?"), {l.nj, l.bj});
            while (k.next())
                s.insert(key(k.value(0).toString(), k.value(1).toString(), k.value(2).toInt()), weeks.value(k.value(3).toLongLong()));
        }
        for (int w : classes.value(c).values(key(l.xm, l.xk, l.jc)))
            if (calendar.teaches(l.date, l.jc, w)) return true;
        // Falls back to a database query for lessons a swap gave.
        return givenBySwap(l);
    };
    for (ListedRecord& r : out) r.timetableChanged = timetableChanged(calendar, r.record, exists);
    return out;
}

const QStringList& recordHeadings() {
    static const QStringList h{QStringLiteral("日期"),     QStringLiteral("星期"),     QStringLiteral("节次"),
                               QStringLiteral("班级"),     QStringLiteral("学科"),     QStringLiteral("任课教师"),
                               QStringLiteral("方式"),     QStringLiteral("代课/看管/对调教师"), QStringLiteral("安排"),
                               QStringLiteral("请假类别"), QStringLiteral("备注"),     QStringLiteral("状态")};
    return h;
}

QStringList recordCells(const ListedRecord& l) {
    const Record& r = l.record;
    return {dates::iso(r.lesson.date), dates::weekdayName(r.lesson.date), QStringLiteral("第%1节").arg(r.lesson.period()),
            r.lesson.classText(),      r.lesson.xk,                       r.lesson.xm,
            kindText(r.kind),          r.other,                           r.choiceText(),
            r.absenceKind,             r.note,                            l.timetableChanged ? kTimetableChanged : QString()};
}

}  // namespace tdk
