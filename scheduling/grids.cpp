/*
 * Builds the two week grids shown while placing lessons: per slot, a class grid of captions and
 * tips, and a teacher grid of captions, tips and shades. Both grids have one private reader that
 * runs each query through eachSlot, either over all slots or narrowed to one, so classGrid and
 * classSlot, or teacherGrid and teacherSlot, compose a slot the same way. Lessons are read from
 * tbkebiao, fixed lessons from tb_gudingPk, and subject and teacher blocks from their own tables.
 * sight reads a Week for the selected class and teacher, marks slots holding locked lessons, and
 * attaches to them the tooltips of the breaches around those lessons.
 */
#include "grids.h"

#include "breaches.h"
#include "db.h"
#include "week.h"
#include "slotcode.h"
#include "twoweek.h"

#include <QSqlQuery>

#include <optional>

namespace scheduling {

// Each Shade has its own colour; the return after the switch only gives white to a value outside
// the enum.
Rgb rgb(Shade s) {
    switch (s) {
    case Shade::Lesson: return {255, 255, 255};
    case Shade::Free: return {196, 223, 251};
    case Shade::SubjectBlocked: return {196, 255, 255};
    case Shade::TeacherBlocked: return {255, 255, 128};
    }
    return {255, 255, 255};
}

namespace {

// Runs a statement whose text holds "%1" where the narrowing to one slot goes
// and hands each row with a valid slot code (first column) to f.
template <class F>
int eachSlot(const QString& sql, QVariantList args, std::optional<int> only, F&& f) {
    // Every statement puts %1 at the end of its where clause, so the slot placeholder comes last
    // in the text and its value is appended last to args, keeping bindings in order; with no slot
    // the text is unchanged.
    QString text = sql.arg(only ? QStringLiteral(" and jc=?") : QString());
    if (only) args << *only;
    QSqlQuery q = db::exec(text, args);
    // Rows are counted before the slot check, so a lesson with an invalid slot code still counts
    // towards the grid's lesson total though it shows nowhere.
    int rows = 0;
    while (q.next()) {
        ++rows;
        const int jc = q.value(0).toInt();
        // The row is handed on with its grid index: slot code 23 goes to (2 − 1) × 9 + 3 − 1 = 10.
        if (slot::valid(jc)) f(slotIndex(jc), q);
    }
    return rows;
}

void appendLine(QString& caption, const QString& line) {
    // A newline goes only between lines, so a caption never begins with one.
    if (!caption.isEmpty()) caption += u'\n';
    caption += line;
}

// Slot captions and tips of the class grid, for all slots or one.
int readClassGrid(int nj, int bj, std::optional<int> only, std::array<QString, 45>& captions,
                  std::array<QString, 45>& tips) {
    // Where a slot has several fixed lessons the last one read shows.
    eachSlot(QStringLiteral("select jc, mc from tb_gudingPk where 1=1%1 order by jc, ID"), {}, only,
             [&](int i, QSqlQuery& q) { captions[i] = q.value(1).toString(); });
    // Maps each lesson ID of the class to its week parity; an ID missing from the map reads as 0
    // through value().
    const QHash<qint64, int> weeks = twoweek::lessonWeeks(QStringLiteral("k.nj=? and k.bj=?"), {nj, bj});
    std::array<QList<SlotLesson>, 45> at;
    // Ordering by jc, xk then ID keeps each slot's lessons in subject order, and the caption lines
    // follow that order.
    const int rows = eachSlot(QStringLiteral("select jc, xk, xm, ID from tbkebiao where nj=? and bj=?%1 order by jc, xk, ID"),
                              {nj, bj}, only, [&](int i, QSqlQuery& q) {
                                  at[size_t(i)] << SlotLesson{q.value(1).toString(), q.value(2).toString(),
                                                              weeks.value(q.value(3).toLongLong())};
                              });
    // All 45 slots are composed even when one slot was read; the others stay empty and only the
    // asked slot is used. Lesson lines are appended after any fixed-lesson name.
    for (size_t i = 0; i < at.size(); ++i) {
        QList<twoweek::Labelled> labels;
        for (const SlotLesson& l : at[i]) labels << twoweek::Labelled{l.xk, l.parity};
        for (const QString& line : twoweek::cellLines(labels)) appendLine(captions[i], line);
        tips[i] = weekTip(at[i]);
    }
    return rows;
}

// Everything the teacher grid shows, for all slots or one.
int readTeacherGrid(const Selection& s, std::optional<int> only, std::array<TeacherCell, 45>& cells) {
    // All false unless the selection has a class, so without a class every slot starts Free.
    std::array<bool, 45> classHas{};
    if (s.hasClass())
        eachSlot(QStringLiteral("select distinct jc from tbkebiao where nj=? and bj=?%1"),
                 {s.gradeNo(), s.classNo()}, only, [&](int i, QSqlQuery&) { classHas[i] = true; });
    // Each cell is reset first; later steps only overwrite or append.
    for (int i = 0; i < 45; ++i) cells[i] = {QString(), QString(), classHas[i] ? Shade::Lesson : Shade::Free};

    eachSlot(QStringLiteral("select jc, mc from tb_gudingPk where 1=1%1 order by jc, ID"), {}, only,
             [&](int i, QSqlQuery& q) {
                 // The fixed marker replaces the caption; with several fixed lessons in a slot,
                 // the tip names the last one read.
                 cells[i].caption = kFixedMark;
                 cells[i].tip = QStringLiteral("固定课：") + q.value(1).toString();
             });
    const QHash<qint64, int> weeks = twoweek::lessonWeeks(QStringLiteral("k.xm=?"), {s.xm});
    std::array<QList<twoweek::Labelled>, 45> taught;
    const int lessons =
        eachSlot(QStringLiteral("select jc, nj, bj, ID from tbkebiao where xm=?%1 order by jc, nj, bj, ID"), {s.xm},
                 only, [&](int i, QSqlQuery& q) {
                     // Labels a lesson by its grade and class number joined with a dot, e.g. grade
                     // 1, class 2 gives "1.2".
                     taught[size_t(i)] << twoweek::Labelled{q.value(1).toString() + u'.' + q.value(2).toString(),
                                                            weeks.value(q.value(3).toLongLong())};
                 });
    for (size_t i = 0; i < taught.size(); ++i)
        for (const QString& line : twoweek::cellLines(taught[i])) appendLine(cells[i].caption, line);
    // Blocked slots: the marker where nothing else shows, the colour always.
    auto blocked = [&](const QString& sql, const QString& key, const QString& mark, const QString& tip, Shade shade) {
        eachSlot(sql, {key}, only, [&](int i, QSqlQuery&) {
            if (cells[i].caption.isEmpty()) {
                cells[i].caption = mark;
                cells[i].tip = tip;
            }
            cells[i].shade = shade;
        });
    };
    blocked(QStringLiteral("select jc from tb_set_xk_hd where xk=?%1 order by jc"), s.xk, kBlockedMark,
            s.xk + QStringLiteral(" 学科此位置不能排课"), Shade::SubjectBlocked);
    blocked(QStringLiteral("select jc from tb_set_js_hd where xm=?%1 order by jc"), s.xm, kFixedMark,
            s.xm + QStringLiteral(" 此位置不能排课"), Shade::TeacherBlocked);
    return lessons;
}

}  // namespace

// Odd-week lessons are listed before even-week ones; lessons whose parity is neither are left out,
// so a slot without such lessons gets an empty tip.
QString weekTip(const QList<SlotLesson>& lessons) {
    QStringList out;
    for (int week : {int(twoweek::Odd), int(twoweek::Even)})
        for (const SlotLesson& l : lessons)
            if (l.parity == week) out << QStringLiteral("%1：%2（%3）").arg(twoweek::name(week), l.xk, l.xm);
    return out.join(u'\n');
}

ClassGrid classGrid(int nj, int bj) {
    ClassGrid g;
    g.lessons = readClassGrid(nj, bj, std::nullopt, g.captions, g.tips);
    return g;
}

QString classSlot(int nj, int bj, int jc) {
    // An invalid slot code yields an empty caption without querying.
    if (!slot::valid(jc)) return {};
    std::array<QString, 45> captions, tips;
    readClassGrid(nj, bj, jc, captions, tips);
    return captions[slotIndex(jc)];
}

QString classSlotTip(int nj, int bj, int jc) {
    if (!slot::valid(jc)) return {};
    std::array<QString, 45> captions, tips;
    readClassGrid(nj, bj, jc, captions, tips);
    return tips[slotIndex(jc)];
}

// Counts the class's lessons with a single query, without building captions.
int classLessonCount(int nj, int bj) {
    return db::count(QStringLiteral("select count(*) from tbkebiao where nj=? and bj=?"), {nj, bj});
}

TeacherGrid teacherGrid(const Selection& s) {
    TeacherGrid g;
    g.lessons = readTeacherGrid(s, std::nullopt, g.cells);
    return g;
}

TeacherCell teacherSlot(const Selection& s, int jc) {
    // An invalid slot code gives a default cell: empty caption and tip, Shade::Free.
    if (!slot::valid(jc)) return {};
    std::array<TeacherCell, 45> cells;
    readTeacherGrid(s, jc, cells);
    return cells[slotIndex(jc)];
}

Sight sight(const Selection& s) {
    Sight out;
    Week::Reach reach;
    if (s.hasClass()) reach.classes << std::pair{s.gradeNo(), s.classNo()};
    if (!s.xm.isEmpty()) reach.teachers << s.xm;
    reach.classTeachers = reach.teacherClasses = true;
    reach.rooms = true;
    const Week w = Week::read(reach);
    // -1 marks an absent class or teacher; the cls >= 0 and teacher >= 0 guards below stop it from
    // matching any lesson.
    const int cls = s.hasClass() ? w.classOf(s.gradeNo(), s.classNo()) : -1;
    const int teacher = s.xm.isEmpty() ? -1 : w.teacherOf(s.xm);
    QList<int> mine;
    for (int i = 0; i < int(w.lessons().size()); ++i) {
        const WeekLesson& l = w.lesson(i);
        const bool ofClass = cls >= 0 && l.cls == cls, ofTeacher = teacher >= 0 && l.teacher == teacher;
        if (!ofClass && !ofTeacher) continue;
        // Lessons with an invalid slot code still join mine, so breaches around them are found
        // even though they mark no slot.
        mine << i;
        if (!slot::valid(l.jc)) continue;
        // A slot counts as locked if any of its lessons is locked.
        if (ofClass) out.classSlots[size_t(slotIndex(l.jc))].locked |= l.locked;
        if (ofTeacher) out.teacherSlots[size_t(slotIndex(l.jc))].locked |= l.locked;
    }
    // Every breach around them shows at the slots of its lessons: those of
    // one slot, and a teacher's day beyond the maximum, a double period
    // split and a room over its capacity at each of their lessons.
    for (const breach::Breach& b : breach::around(w, mine)) {
        bool inClass = false, inTeacher = false;
        for (qint64 id : b.lessons) {
            const int i = w.lessonById(id);
            // Breach lessons that the Week does not hold are skipped.
            if (i < 0) continue;
            const WeekLesson& l = w.lesson(i);
            const bool ofClass = cls >= 0 && l.cls == cls, ofTeacher = teacher >= 0 && l.teacher == teacher;
            const QString tip = breach::tip(b);
            if (ofClass && slot::valid(l.jc)) {
                QStringList& at = out.classSlots[size_t(slotIndex(l.jc))].breaches;
                // One tooltip per breach per slot, even when several of the breach's lessons share
                // that slot.
                if (!at.contains(tip)) at << tip;
            }
            if (ofTeacher && slot::valid(l.jc)) {
                QStringList& at = out.teacherSlots[size_t(slotIndex(l.jc))].breaches;
                if (!at.contains(tip)) at << tip;
            }
            inClass |= ofClass;
            inTeacher |= ofTeacher;
        }
        // Each breach counts once for the class and once for the teacher, however many of their
        // lessons it names, including lessons outside any valid slot.
        out.classBreaches += inClass;
        out.teacherBreaches += inTeacher;
    }
    return out;
}

}  // namespace scheduling
