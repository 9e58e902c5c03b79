/*
 * Finds where a week's timetable breaks the hard rules and turns each finding into a Breach record
 * and screen text. audit() walks every lesson of the week rule by rule and keeps what touches one
 * grade and class, where 0 means any. around() checks only the rules that some given lessons
 * touch, dropping duplicates through identity(). added() compares two such lists and keeps the
 * breaches that are new or worse. Rules about several lessons at once go through eachWeek, which
 * judges 单周 and 双周 apart when alternating lessons are present. Slots are codes day*10+period,
 * turned into bits of the solver's Mask for the blocked-slot, meeting and day checks.
 */
#include "breaches.h"

#include "autocheck.h"
#include "autoschedule.h"
#include "slotcode.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace scheduling::breach {

using autoschedule::asText;
using autoschedule::bitOf;
using autoschedule::classText;
using autoschedule::one;
using autoschedule::teacherText;
using rules::nameKey;

// The screen label of each kind. A value the switch does not name gets an empty string.
QString kindText(Kind k) {
    switch (k) {
    case Kind::TeacherTwice: return QStringLiteral("教师重课");
    case Kind::ClassTwice: return QStringLiteral("班级重课");
    case Kind::OnFixed: return QStringLiteral("占用固定课");
    case Kind::TeacherBlocked: return QStringLiteral("教师禁排");
    case Kind::SubjectBlocked: return QStringLiteral("学科禁排");
    case Kind::Meeting: return QStringLiteral("教研活动");
    case Kind::Beyond: return QStringLiteral("超出每天节数");
    case Kind::OtherTeacher: return QStringLiteral("任课教师不符");
    case Kind::Quota: return QStringLiteral("课时不符");
    case Kind::NoQuota: return QStringLiteral("没有应排课时");
    case Kind::Doubles: return QStringLiteral("连堂不足");
    case Kind::GroupApart: return QStringLiteral("合班不同时");
    case Kind::DayMax: return QStringLiteral("超过每天最多节数");
    case Kind::Room: return QStringLiteral("场地超员");
    }
    return {};
}

// The kinds that sit in one slot. In identity(), the own-lesson kinds among them (fixed, blocked,
// meeting, beyond) are also keyed by their lesson IDs.
bool inSlot(Kind k) {
    switch (k) {
    case Kind::TeacherTwice:
    case Kind::ClassTwice:
    case Kind::OnFixed:
    case Kind::TeacherBlocked:
    case Kind::SubjectBlocked:
    case Kind::Meeting:
    case Kind::Beyond: return true;
    default: return false;
    }
}

// Grade name, then class number in full-width brackets. tip() uses it to list every class of a
// breach that spans classes.
QString placeText(const Place& p) { return p.njmc + QStringLiteral("（%1） 班").arg(p.bj); }

// Only the first place is named in the text; tip() adds the others where they matter. The week
// suffix stays empty for a breach that holds in every week. It names 单周 or 双周 only when eachWeek
// found the breach in one week alone.
QString text(const Breach& b) {
    const QString where = b.places.isEmpty() ? QString() : classText(b.places[0].njmc, b.places[0].bj);
    const QString inWeek = b.week == twoweek::Every ? QString() : QStringLiteral("（") + twoweek::name(b.week) + QStringLiteral("）");
    const QString at = slot::name(b.jc) + inWeek;
    switch (b.kind) {
    case Kind::TeacherTwice:
        return QStringLiteral("教师%1在 %2 有 %3 节课").arg(asText(teacherText(b.xm)), asText(at), asText(b.count));
    case Kind::ClassTwice: return QStringLiteral("%1在 %2 有 %3 节课").arg(asText(where), asText(at), asText(b.count));
    case Kind::OnFixed: return QStringLiteral("%1%2排在了全校固定课 %3").arg(asText(where), asText(b.xk), asText(at));
    case Kind::TeacherBlocked:
        return QStringLiteral("%1%2（%3）排在了教师的禁止排课时间 %4").arg(asText(where), asText(b.xk), asText(b.xm), asText(at));
    case Kind::SubjectBlocked:
        return QStringLiteral("%1%2排在了学科的禁止排课时间 %3").arg(asText(where), asText(b.xk), asText(at));
    case Kind::Meeting:
        return QStringLiteral("%1%2（%3）排在了%4的教研活动时间 %5")
            .arg(asText(where), asText(b.xk), asText(b.xm), asText(b.other), asText(at));
    case Kind::Beyond:
        return QStringLiteral("%1%2排在了每天排课节数以外的时间（%3）").arg(asText(where), asText(b.xk), asText(at));
    case Kind::OtherTeacher:
        return QStringLiteral("%1%2由%3上，而该班的%2教师是%4")
            .arg(where, b.xk, teacherText(b.xm), b.other.isEmpty() ? QStringLiteral("（空）") : teacherText(b.other));
    // Counts here are in half lessons, so an alternating lesson shows as a half.
    case Kind::Quota:  // in half lessons
        return QStringLiteral("%1%2排了 %3 节，应排 %4 节")
            .arg(asText(where), asText(b.xk), asText(twoweek::halvesText(b.count)), asText(twoweek::halvesText(b.limit)));
    case Kind::NoQuota:
        return QStringLiteral("%1%2排了 %3 节，没有应排课时").arg(asText(where), asText(b.xk), asText(b.count));
    case Kind::Doubles:
        return QStringLiteral("%1%2每周应有 %3 次连堂课（同一个半天里相连的两节），只排了 %4 次")
            .arg(asText(where), asText(b.xk), asText(b.limit), asText(b.count));
    case Kind::GroupApart: return QStringLiteral("合班%1的课不在同一时间：%2").arg(asText(b.other), asText(b.detail));
    case Kind::DayMax:
        return QStringLiteral("教师%1%2有 %3 节课，每天最多 %4 节")
            .arg(asText(teacherText(b.xm)), asText(slot::shortDayName(b.day) + inWeek), asText(b.count),
                 asText(b.limit));
    case Kind::Room:
        return QStringLiteral("场地“%1”在 %2 有 %3 个班上课，只能容 %4 个班")
            .arg(asText(b.other), asText(at), asText(b.count), asText(b.limit));
    }
    return {};
}

// Kind label, a colon, then the text. For a teacher clash or a full room, the text names only the
// teacher or the room, so the classes involved are appended.
QString tip(const Breach& b) {
    QString t = kindText(b.kind) + QStringLiteral("：") + text(b);
    if (b.kind == Kind::TeacherTwice || b.kind == Kind::Room) {
        QStringList where;
        for (const Place& p : b.places) where << placeText(p);
        t += QStringLiteral("（") + where.join(QStringLiteral("、")) + QStringLiteral("）");
    }
    return t;
}

namespace {

// An invalid slot code also counts as beyond the day. Example: with 7 periods a day, code 38
// (period 8) is beyond.
bool withinDay(const Week& w, int jc) { return slot::valid(jc) && slot::period(jc) <= w.periods; }

// cls is an index into w.classes(), not a class number.
Place placeOf(const Week& w, int cls) {
    const Week::Class& c = w.classes()[size_t(cls)];
    return {c.nj, c.njmc, c.bj};
}

// The classes of some lessons, each once, by grade and class.
QList<Place> placesOf(const Week& w, const QList<int>& lessons) {
    // Deduplicates by Place equality, then sorts by grade and class so the order does not depend
    // on lesson order.
    QList<Place> out;
    for (int i : lessons) {
        const Place p = placeOf(w, w.lesson(i).cls);
        if (!out.contains(p)) out << p;
    }
    std::sort(out.begin(), out.end(), [](const Place& a, const Place& b) { return std::tie(a.nj, a.bj) < std::tie(b.nj, b.bj); });
    return out;
}

// Sorted IDs make two breaches over the same lessons hold equal lists, whatever order the lessons
// came in.
QList<qint64> idsOf(const Week& w, const QList<int>& lessons) {
    QList<qint64> out;
    for (int i : lessons) out << w.lesson(i).id;
    std::sort(out.begin(), out.end());
    return out;
}

// Those of some lessons taught in a week (twoweek::Odd or Even).
QList<int> taughtIn(const Week& w, const QList<int>& lessons, int week) {
    QList<int> out;
    for (int i : lessons)
        if (twoweek::meet(w.lesson(i).parity, week)) out << i;
    return out;
}

// A rule about lessons together judged in each week: judge() on the
// lessons of 单周 and on those of 双周 when some are taught in one week only
// (the breach of the week with more lessons, both weeks' lessons when it
// holds in both), else on all of them at once.
template <class Judge>
std::optional<Breach> eachWeek(const Week& w, const QList<int>& lessons, Judge&& judge) {
    // With no alternating lesson, judge() runs once. The breach's week stays as judge() left it,
    // so text() adds no week suffix.
    if (std::all_of(lessons.begin(), lessons.end(), [&](int i) { return w.lesson(i).parity == twoweek::Every; }))
        return judge(lessons);
    // Each week is judged on the lessons twoweek::meet admits for it.
    std::optional<Breach> odd = judge(taughtIn(w, lessons, twoweek::Odd));
    std::optional<Breach> even = judge(taughtIn(w, lessons, twoweek::Even));
    // Breach in both weeks: the week with the higher count wins, and odd wins a tie. The other
    // week's lesson IDs are merged in, and the week is left unmarked. Example: 3 lessons clash in
    // 单周 and 2 in 双周; the result has count 3 and the IDs of all the lessons involved.
    if (odd && even) {
        Breach& b = odd->count >= even->count ? *odd : *even;
        for (qint64 id : (odd->count >= even->count ? even : odd)->lessons)
            if (!b.lessons.contains(id)) b.lessons << id;
        std::sort(b.lessons.begin(), b.lessons.end());
        return b;
    }
    // A breach in one week only is marked with that week, so the text names it.
    if (odd) odd->week = twoweek::Odd;
    if (even) even->week = twoweek::Even;
    return odd ? odd : even;
}

// The subjects of some lessons, each once, in their classes' order ("语文、数学").
QString subjectsOf(const Week& w, QList<int> lessons) {
    std::sort(lessons.begin(), lessons.end(), [&](int a, int b) {
        const Week::Class &ca = w.classes()[size_t(w.lesson(a).cls)], &cb = w.classes()[size_t(w.lesson(b).cls)];
        return std::tie(ca.nj, ca.bj, w.lesson(a).id) < std::tie(cb.nj, cb.bj, w.lesson(b).id);
    });
    QStringList out;
    for (int i : lessons)
        if (!out.contains(w.lesson(i).xk)) out << w.lesson(i).xk;
    return out.join(QStringLiteral("、"));
}

// Declared ahead because the lambda in teacherTwice() calls it.
std::optional<Breach> teacherTwiceOf(const Week& w, int jc, const QList<int>& lessons);

// No teacher (t < 0), or fewer than two lessons at the slot, means no clash. Otherwise the lessons
// are judged per week.
std::optional<Breach> teacherTwice(const Week& w, int t, int jc) {
    if (t < 0) return std::nullopt;
    const auto at = w.atTeacher(t, jc);
    if (at.size() < 2) return std::nullopt;
    return eachWeek(w, QList<int>(at.begin(), at.end()), [&](const QList<int>& lessons) { return teacherTwiceOf(w, jc, lessons); });
}

// Nothing is reported when w.oneLesson holds for the lessons. The count is rows, so a clash of
// three lessons gives 3.
std::optional<Breach> teacherTwiceOf(const Week& w, int jc, const QList<int>& lessons) {
    if (lessons.size() < 2 || w.oneLesson(lessons)) return std::nullopt;
    // Named as its lesson in the first class spells it.
    const int first = *std::min_element(lessons.begin(), lessons.end(), [&](int a, int b) {
        const Week::Class &ca = w.classes()[size_t(w.lesson(a).cls)], &cb = w.classes()[size_t(w.lesson(b).cls)];
        return std::tie(ca.nj, ca.bj, w.lesson(a).id) < std::tie(cb.nj, cb.bj, w.lesson(b).id);
    });
    Breach b;
    b.kind = Kind::TeacherTwice;
    b.jc = jc;
    b.xm = w.lesson(first).xm;
    b.xk = subjectsOf(w, lessons);
    b.count = int(lessons.size());
    b.places = placesOf(w, lessons);
    b.lessons = idsOf(w, lessons);
    return b;
}

// The slot's lessons in one class. Two or more in a week is a clash, whatever their subjects.
std::optional<Breach> classTwiceOf(const Week& w, int cls, int jc, const QList<int>& lessons) {
    if (lessons.size() < 2) return std::nullopt;
    Breach b;
    b.kind = Kind::ClassTwice;
    b.jc = jc;
    b.xk = subjectsOf(w, lessons);
    b.count = int(lessons.size());
    b.places = {placeOf(w, cls)};
    b.lessons = idsOf(w, lessons);
    return b;
}

std::optional<Breach> classTwice(const Week& w, int cls, int jc) {
    const auto at = w.atClass(cls, jc);
    if (at.size() < 2) return std::nullopt;
    return eachWeek(w, QList<int>(at.begin(), at.end()), [&](const QList<int>& lessons) { return classTwiceOf(w, cls, jc, lessons); });
}

// A lesson's own breaches: on a fixed lesson, in a blocked slot, in a
// meeting (the index of the meeting, or all), beyond the day.
Breach lessonBreach(const Week& w, int i, Kind kind) {
    const WeekLesson& l = w.lesson(i);
    Breach b;
    b.kind = kind;
    b.jc = l.jc;
    b.xm = l.xm;
    b.xk = l.xk;
    b.places = {placeOf(w, l.cls)};
    b.lessons = {l.id};
    return b;
}
// isNull rather than isEmpty: a fixed lesson with an empty but set name still counts.
bool onFixed(const Week& w, int i) { return !w.fixedName(w.lesson(i).jc).isNull(); }
// slot::valid is checked first so bitOf only sees real codes. Example: code 32 gives bit
// (3-1)*9+2-1 = 19.
bool teacherBlocked(const Week& w, int i) {
    const WeekLesson& l = w.lesson(i);
    return slot::valid(l.jc) && (w.teacherBlocked(l.teacher) & one(bitOf(l.jc)));
}
bool subjectBlocked(const Week& w, int i) {
    const WeekLesson& l = w.lesson(i);
    return slot::valid(l.jc) && (w.subjectBlocked(l.subject) & one(bitOf(l.jc)));
}
// Both conditions are needed: the slot lies in the meeting's mask and the lesson's teacher is
// among the meeting's teachers.
bool inMeeting(const Week& w, int i, const Week::Meeting& m) {
    const WeekLesson& l = w.lesson(i);
    return slot::valid(l.jc) && (m.within & one(bitOf(l.jc))) && m.teachers.contains(l.teacher);
}
// Used by around(). Unlike audit(), it gives one breach per lesson with no merging of alike
// lessons, and one Meeting breach for each meeting the lesson falls in.
void ownBreaches(const Week& w, int i, QList<Breach>& out) {
    if (onFixed(w, i)) {
        Breach b = lessonBreach(w, i, Kind::OnFixed);
        b.other = w.fixedName(b.jc);
        out << b;
    }
    if (teacherBlocked(w, i)) out << lessonBreach(w, i, Kind::TeacherBlocked);
    if (subjectBlocked(w, i)) out << lessonBreach(w, i, Kind::SubjectBlocked);
    for (const Week::Meeting& m : w.meetings())
        if (inMeeting(w, i, m)) {
            Breach b = lessonBreach(w, i, Kind::Meeting);
            b.other = m.xk;
            out << b;
        }
    if (!withinDay(w, w.lesson(i).jc)) out << lessonBreach(w, i, Kind::Beyond);
}

// Gathers the teacher's lessons of periods 1 to 9 of the day, then judges each week. Days outside
// 1 to 5, and a maximum of 0 or less, are never breaches.
std::optional<Breach> dayMax(const Week& w, int t, int day) {
    const int max = w.maxDaily(t);
    if (t < 0 || max <= 0 || day < 1 || day > 5) return std::nullopt;
    QList<int> all;
    for (int p = 1; p <= 9; ++p)
        for (int i : w.atTeacher(t, slot::code(day, p))) all << i;
    return eachWeek(w, all, [&](const QList<int>& lessons) -> std::optional<Breach> {
        // A combined lesson counts once: slots, not rows.
        Mask taken = 0;
        for (int i : lessons) taken |= one(bitOf(w.lesson(i).jc));
        const int n = autoschedule::popcount(taken);
        if (n <= max) return std::nullopt;
        Breach b;
        b.kind = Kind::DayMax;
        b.day = day;
        b.xm = w.teacherName(t);
        b.count = n;
        b.limit = max;
        b.places = placesOf(w, lessons);
        b.lessons = idsOf(w, lessons);
        return b;
    });
}

// A class subject with its lessons but fewer double periods than asked.
std::optional<Breach> doubles(const Week& w, int cls, int x, const QString& xk) {
    const int ks = w.quota(cls, x);
    if (ks <= 0) return std::nullopt;
    // At most one double per two lessons. Example: quota 3 with 2 doubles asked gives wanted 1.
    const int wanted = std::min(w.doublesWanted(cls, x), ks / 2);
    if (wanted <= 0) return std::nullopt;
    // A double period is two lessons in a row in the same weeks: counted in
    // each week, the fewer found.
    Mask odd = 0, even = 0;
    int halves = 0;
    QList<int> lessons;
    for (int jc : slot::all())
        for (int i : w.atClass(cls, jc))
            if (const WeekLesson& l = w.lesson(i); l.subject == x) {
                if (twoweek::meet(l.parity, twoweek::Odd)) odd |= one(bitOf(jc));
                if (twoweek::meet(l.parity, twoweek::Even)) even |= one(bitOf(jc));
                halves += l.parity == twoweek::Every ? 2 : 1;
                lessons << i;
            }
    // Only when the class subject has all its lessons: missing lessons are their own breach.
    if (halves < w.quotaHalves(cls, x)) return std::nullopt;
    // A pair must hold in both weeks, so the smaller of the two counts from autoschedule::pairsIn
    // over w.doubleStarts is taken.
    const int found = std::min(autoschedule::pairsIn(odd, w.doubleStarts), autoschedule::pairsIn(even, w.doubleStarts));
    if (found >= wanted) return std::nullopt;
    Breach b;
    b.kind = Kind::Doubles;
    b.places = {placeOf(w, cls)};
    b.xk = xk;
    b.count = found;
    b.limit = wanted;
    b.lessons = idsOf(w, lessons);
    return b;
}

// The lessons of a room's subjects in a slot, a combined group's lesson once.
struct RoomUse {
    QStringList uses;  // "g<id>" or "nj/bj"
    QList<int> lessons;
    bool concerns = false;
};
// A room use with grade 0 matches every grade. Subjects are matched by nameKey, so spelling
// variants it folds count alike.
bool usesRoom(const Week& w, const rules::Room& r, int i) {
    const WeekLesson& l = w.lesson(i);
    const QString k = nameKey(l.xk);
    const int nj = w.classes()[size_t(l.cls)].nj;
    for (const rules::RoomUse& u : r.uses)
        if ((u.nj == 0 || u.nj == nj) && nameKey(u.xk) == k) return true;
    return false;
}
// A lesson of a combined group is keyed by the group's ID, so all of that group's classes fill one
// place in the room. Every lesson is still kept for the IDs and places.
void addUse(const Week& w, int i, RoomUse& use) {
    const WeekLesson& l = w.lesson(i);
    const combined::Group* g = w.groupOf(l.cls, l.subject);
    const Week::Class& c = w.classes()[size_t(l.cls)];
    const QString key = g ? QStringLiteral("g%1").arg(g->id) : QStringLiteral("%1/%2").arg(c.nj).arg(c.bj);
    if (!use.uses.contains(key)) use.uses << key;
    use.lessons << i;
}
// The whole slot is checked first; a single week has fewer uses, so a slot within capacity overall
// is within it in each week. Example: capacity 1, class A in 单周 and class B in 双周 gives 2 uses
// overall but 1 in each week, so no breach.
std::optional<Breach> roomBreach(const Week& w, int r, int jc, const RoomUse& all) {
    const rules::Room& room = w.rooms()[r];
    if (all.uses.size() <= room.capacity) return std::nullopt;
    return eachWeek(w, all.lessons, [&](const QList<int>& lessons) -> std::optional<Breach> {
        RoomUse use;
        for (int i : lessons) addUse(w, i, use);
        if (use.uses.size() <= room.capacity) return std::nullopt;
        Breach b;
        b.kind = Kind::Room;
        b.jc = jc;
        b.other = room.name;
        b.count = int(use.uses.size());
        b.limit = room.capacity;
        b.places = placesOf(w, use.lessons);
        b.lessons = idsOf(w, use.lessons);
        return b;
    });
}

// What makes two records the same breach (for added()): its kind and where
// it sits; a lesson's own breach also by the lesson.
QString identity(const Breach& b) {
    QStringList k{QString::number(int(b.kind))};
    switch (b.kind) {
    case Kind::TeacherTwice: k << QString::number(b.jc) << nameKey(b.xm); break;
    case Kind::DayMax: k << QString::number(b.day) << nameKey(b.xm); break;
    case Kind::Room: k << QString::number(b.jc) << b.other; break;
    case Kind::GroupApart: k << b.other; break;
    // A class clash is keyed by class and slot alone. Changing which subjects clash there does not
    // count as a new breach.
    case Kind::ClassTwice:  // the class and the slot, whatever its subjects
        k << QString::number(b.jc);
        for (const Place& p : b.places) k << QStringLiteral("%1/%2").arg(p.nj).arg(p.bj);
        break;
    default:
        k << QString::number(b.jc) << nameKey(b.xk) << b.other;
        for (const Place& p : b.places) k << QStringLiteral("%1/%2").arg(p.nj).arg(p.bj);
        // Own-lesson breaches also carry their lesson IDs, so a second lesson moved onto the same
        // blocked slot counts as a new breach.
        if (inSlot(b.kind) && b.kind != Kind::ClassTwice)
            for (qint64 id : b.lessons) k << QString::number(id);
    }
    return k.join(u'\x1f');
}

}  // namespace

// Reads the whole week together with the teacher assignments, which the other-teacher check needs,
// then audits it.
QList<Breach> audit(int nj, int bj) {
    Week::Reach reach;
    reach.everything = true;
    reach.assignments = true;
    return audit(Week::read(reach), nj, bj);
}

QList<Breach> audit(const Week& w, int nj, int bj) {
    QList<Breach> out;
    // A grade or class of 0 matches any.
    auto inScope = [&](int cls) {
        const Week::Class& c = w.classes()[size_t(cls)];
        return (nj == 0 || c.nj == nj) && (bj == 0 || c.bj == bj);
    };
    // This order is relied on below: the class-clash loop skips a lesson whose predecessor has the
    // same class and slot.
    const auto& lessons = w.lessons();  // by grade, class, slot and ID
    const int n = int(lessons.size());

    // A teacher twice in one slot, for the teachers with lessons in the scope.
    {
        // Every lesson in the scope brings its teacher in. The map then keeps one entry per slot
        // and teacher name, so each pair is checked once. The check itself sees that teacher's
        // lessons in every class.
        QSet<int> concerned;
        for (const WeekLesson& l : lessons)
            if (l.teacher >= 0 && inScope(l.cls)) concerned.insert(l.teacher);
        std::map<std::pair<int, QString>, int> at;  // (jc, name) -> teacher
        for (const WeekLesson& l : lessons)
            if (l.teacher >= 0 && concerned.contains(l.teacher)) at.emplace(std::pair{l.jc, nameKey(l.xm)}, l.teacher);
        for (const auto& [key, t] : at)
            if (auto b = teacherTwice(w, t, key.first)) out << *b;
    }
    // A class twice in one slot.
    for (int i = 0; i < n; ++i) {
        const WeekLesson& l = lessons[size_t(i)];
        // With lessons sorted by class and slot, each class and slot pair is checked once.
        if (!inScope(l.cls) || (i > 0 && lessons[size_t(i - 1)].cls == l.cls && lessons[size_t(i - 1)].jc == l.jc)) continue;
        if (auto b = classTwice(w, l.cls, l.jc)) out << *b;
    }
    // A lesson's own breaches, each kind in its turn; lessons alike in class,
    // subject (teacher) and slot are one line.
    auto each = [&](Kind kind, auto&& holds, bool byTeacher) {
        QHash<QString, int> seen;
        for (int i = 0; i < n; ++i) {
            const WeekLesson& l = lessons[size_t(i)];
            if (!inScope(l.cls) || !holds(i)) continue;
            const QString key = QStringLiteral("%1/%2/%3/").arg(l.cls).arg(l.jc).arg(byTeacher ? nameKey(l.xm) : QString()) +
                                nameKey(l.xk);
            if (const auto it = seen.constFind(key); it != seen.cend()) {
                out[*it].lessons << l.id;
                continue;
            }
            seen.insert(key, int(out.size()));
            Breach b = lessonBreach(w, i, kind);
            if (kind == Kind::OnFixed) b.other = w.fixedName(l.jc);
            out << b;
        }
    };
    each(Kind::OnFixed, [&](int i) { return onFixed(w, i); }, false);
    each(Kind::TeacherBlocked, [&](int i) { return teacherBlocked(w, i); }, true);
    each(Kind::SubjectBlocked, [&](int i) { return subjectBlocked(w, i); }, false);
    // Beyond the day is reported once per lesson, without merging.
    for (int i = 0; i < n; ++i)
        if (inScope(lessons[size_t(i)].cls) && !withinDay(w, lessons[size_t(i)].jc)) out << lessonBreach(w, i, Kind::Beyond);
    // Given by another teacher than the class's.
    for (int i = 0; i < n; ++i) {
        const WeekLesson& l = lessons[size_t(i)];
        if (!inScope(l.cls)) continue;
        // A lesson whose class has no assigned teacher is always reported. Its other stays empty,
        // which text() shows as 空.
        const QString* own = w.assigned(l.cls, l.subject);
        if (own && nameKey(*own) == nameKey(l.xm)) continue;
        Breach b = lessonBreach(w, i, Kind::OtherTeacher);
        b.other = own ? *own : QString();
        out << b;
    }
    // Lessons against the quotas.
    {
        QHash<qint64, QList<int>> ofSubject;  // class << 32 | subject -> lessons
        for (int i = 0; i < n; ++i)
            ofSubject[qint64(lessons[size_t(i)].cls) << 32 | quint32(lessons[size_t(i)].subject)] << i;
        // Counted in half lessons: one of 单周 or 双周 is half a lesson a week.
        for (const Week::Quota& q : w.quotaRows()) {
            if (!inScope(q.cls)) continue;
            const QList<int> placed = ofSubject.value(qint64(q.cls) << 32 | quint32(q.x));
            int halves = 0;
            // Example: quota 2.5 a week is 5 halves; two every-week lessons and one 单周 lesson give
            // 2+2+1 = 5, which matches.
            for (int i : placed) halves += lessons[size_t(i)].parity == twoweek::Every ? 2 : 1;
            if (halves == q.halves) continue;
            Breach b;
            b.kind = Kind::Quota;
            b.places = {placeOf(w, q.cls)};
            b.places[0].njmc = q.njmc;
            b.xk = q.xk;
            b.count = halves;
            b.limit = q.halves;
            b.lessons = idsOf(w, placed);
            out << b;
        }
        std::map<std::tuple<int, int, QString>, QList<int>> without;
        for (int i = 0; i < n; ++i) {
            const WeekLesson& l = lessons[size_t(i)];
            // Only lessons whose class subject has no quota row (w.quota below 0) are grouped
            // here, by grade, class and subject name.
            if (!inScope(l.cls) || w.quota(l.cls, l.subject) >= 0) continue;
            const Week::Class& c = w.classes()[size_t(l.cls)];
            without[{c.nj, c.bj, nameKey(l.xk)}] << i;
        }
        for (const auto& [key, placed] : without) {
            Breach b = lessonBreach(w, placed[0], Kind::NoQuota);
            // The breach is about the class subject as a whole, so slot and teacher are cleared.
            b.jc = 0;
            b.xm.clear();
            b.count = int(placed.size());
            b.lessons = idsOf(w, placed);
            out << b;
        }
    }
    // Double periods.
    for (const Week::Quota& q : w.quotaRows())
        if (inScope(q.cls))
            if (auto b = doubles(w, q.cls, q.x, q.xk)) out << *b;
    // Combined groups: the same slots in every class.
    for (const combined::Group& g : w.groups().groups()) {
        bool concerns = false;
        // Concerns the scope when the group's grade matches and any of its classes matches.
        for (int c : g.classes) concerns = concerns || ((nj == 0 || g.nj == nj) && (bj == 0 || c == bj));
        // A group that cannot be kept (different teachers or quotas) is told by the check.
        if (!concerns || !combined::refusal(g).isEmpty()) continue;
        // The slots of each class in each week: the same in every class.
        QList<Mask> odd, even;
        QList<int> all;
        for (int c : g.classes) {
            Mask o = 0, e = 0;
            const int cls = w.classOf(g.nj, c);
            for (int jc : slot::all())
                if (cls >= 0)
                    for (int i : w.atClass(cls, jc))
                        if (nameKey(w.lesson(i).xk) == nameKey(g.xk)) {
                            if (twoweek::meet(w.lesson(i).parity, twoweek::Odd)) o |= one(bitOf(jc));
                            if (twoweek::meet(w.lesson(i).parity, twoweek::Even)) e |= one(bitOf(jc));
                            all << i;
                        }
            odd << o;
            even << e;
        }
        // The slots every class shares in a week. Each class then lists its slots outside them.
        // Example: class 1 has Mon 1 and Tue 2, class 2 has Mon 1; the common slot is Mon 1, so
        // class 1 lists Tue 2.
        Mask commonOdd = ~Mask(0), commonEven = ~Mask(0);
        for (Mask m : odd) commonOdd &= m;
        for (Mask m : even) commonEven &= m;
        QStringList apart;
        for (int i = 0; i < g.classes.size(); ++i) {
            QStringList at;
            for (int s = 0; s < autoschedule::kBits; ++s)
                if (((odd[i] & ~commonOdd) | (even[i] & ~commonEven)) & one(s)) at << slot::name(autoschedule::codeOf(s));
            if (!at.isEmpty()) apart << QStringLiteral("（%1）班 %2").arg(g.classes[i]).arg(at.join(QStringLiteral("、")));
        }
        if (apart.isEmpty()) continue;
        Breach b;
        b.kind = Kind::GroupApart;
        for (int c : g.classes) b.places << Place{g.nj, g.njmc, c};
        b.xk = g.xk;
        b.xm = g.xm;
        b.other = combined::groupText(g);
        b.detail = apart.join(QStringLiteral("；"));
        b.lessons = idsOf(w, all);
        out << b;
    }
    // Teachers' days beyond their maximum.
    {
        // Keyed by nameKey, so each teacher in the scope is checked once for each of the five
        // days.
        std::map<QString, int> concerned;  // name -> teacher
        for (const WeekLesson& l : lessons)
            if (l.teacher >= 0 && inScope(l.cls)) concerned.emplace(nameKey(l.xm), l.teacher);
        for (const auto& [name, t] : concerned)
            for (int d = 1; d <= 5; ++d)
                if (auto b = dayMax(w, t, d)) out << *b;
    }
    // Rooms: lessons of their subjects at one slot.
    for (int r = 0; r < w.rooms().size(); ++r) {
        // Every lesson of the week fills the room's slots, so classes outside the scope count
        // toward capacity. A slot is reported only when some lesson there is in the scope.
        std::map<int, RoomUse> at;
        for (int i = 0; i < n; ++i) {
            if (!usesRoom(w, w.rooms()[r], i)) continue;
            RoomUse& use = at[lessons[size_t(i)].jc];
            addUse(w, i, use);
            use.concerns = use.concerns || inScope(lessons[size_t(i)].cls);
        }
        for (const auto& [jc, use] : at)
            if (use.concerns)
                if (auto b = roomBreach(w, r, jc, use)) out << *b;
    }
    // Subject meetings: lessons of the subject's teachers in its half-day.
    for (const Week::Meeting& m : w.meetings())
        for (int i = 0; i < n; ++i)
            if (inScope(lessons[size_t(i)].cls) && inMeeting(w, i, m)) {
                Breach b = lessonBreach(w, i, Kind::Meeting);
                b.other = m.xk;
                out << b;
            }
    return out;
}

// Checks only the rules the given lessons touch, such as those just moved. A breach reached from
// several of these lessons is kept once, by identity(). For a room, every lesson of the week in
// that slot is gathered afresh.
QList<Breach> around(const Week& w, const QList<int>& lessons) {
    QList<Breach> out;
    QSet<QString> seen;
    auto add = [&](const std::optional<Breach>& b) {
        if (!b) return;
        const QString k = identity(*b);
        if (seen.contains(k)) return;
        seen.insert(k);
        out << *b;
    };
    for (int i : lessons) {
        const WeekLesson& l = w.lesson(i);
        add(teacherTwice(w, l.teacher, l.jc));
        add(classTwice(w, l.cls, l.jc));
        QList<Breach> own;
        ownBreaches(w, i, own);
        for (const Breach& b : own) add(b);
        if (slot::valid(l.jc)) add(dayMax(w, l.teacher, slot::day(l.jc)));
        add(doubles(w, l.cls, l.subject, l.xk));
        const int nj = w.classes()[size_t(l.cls)].nj;
        if (const int r = w.roomOf(l.subject, nj); r >= 0) {
            RoomUse use;
            for (int j = 0; j < int(w.lessons().size()); ++j)
                if (w.lesson(j).jc == l.jc && usesRoom(w, w.rooms()[r], j)) addUse(w, j, use);
            add(roomBreach(w, r, l.jc, use));
        }
    }
    return out;
}

// Returns the breaches of after that have no match in before, or whose match got worse. Worse
// means a higher count, or for doubles fewer pairs found. Example: a class clash of 2 lessons that
// now has 3 is returned again. The pointers into before are used only within this call.
QList<Breach> added(const QList<Breach>& before, const QList<Breach>& after) {
    QHash<QString, const Breach*> was;
    for (const Breach& b : before) was.insert(identity(b), &b);
    QList<Breach> out;
    for (const Breach& b : after) {
        const Breach* old = was.value(identity(b));
        const bool worse = old && (b.kind == Kind::Doubles ? b.count < old->count : b.count > old->count);
        if (!old || worse) out << b;
    }
    return out;
}

}  // namespace scheduling::breach
