/*
 * Reads the timetable and the facts its rules need into a Week. read first derives the day's slot
 * masks and the double-period starts from the periods per day. It then loads the fixed lessons,
 * rooms, double rules and groups, the lessons the reach selects with their locks and weeks, the
 * assignments and quotas, and finally the blocked slots, meetings and own maxima. Classes,
 * teachers and subjects get dense numbers as they are first met, keyed by nameKey so lookups by
 * name match as the database does. Lessons are indexed by id and by (class, slot) and (teacher,
 * slot), and setSlot keeps those indexes in step when a lesson moves in memory.
 */
#include "week.h"

#include "appcontext.h"
#include "db.h"
#include "locks.h"
#include "slotcode.h"

#include <QSqlQuery>

#include <algorithm>
#include <tuple>

namespace scheduling {

using autoschedule::bitOf;
using autoschedule::one;
using rules::nameKey;

namespace {

// A slot counts only when its period is within the day. A lesson stored at period 8 on a
// seven-period day is still read, but it stays out of every mask.
bool inWeek(int jc, int periods) { return slot::valid(jc) && slot::period(jc) <= periods; }

// "(a or b or ...)" of a condition repeated for each value.
QString anyOf(const QString& condition, qsizetype n) {
    QStringList parts;
    for (qsizetype i = 0; i < n; ++i) parts << condition;
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

}  // namespace

int Week::internClass(int nj, const QString& njmc, int bj) {
    // nj goes in the high 32 bits and bj, as unsigned, in the low ones, so a negative bj cannot
    // spill into nj; nj 7, bj 3 gives 7·2^32 + 3. The first row seen for a class fixes its njmc.
    const qint64 k = qint64(nj) << 32 | quint32(bj);
    const auto it = classIndex_.constFind(k);
    if (it != classIndex_.cend()) return *it;
    classIndex_.insert(k, int(classes_.size()));
    classes_.push_back({nj, njmc, bj});
    return int(classes_.size()) - 1;
}

int Week::internTeacher(const QString& xm) {
    // An empty name is no teacher (-1). Such lessons stay out of atTeacher_.
    if (xm.isEmpty()) return -1;
    // Names that differ only as nameKey ignores share one number, and the first spelling met is
    // kept as the name.
    const QString k = nameKey(xm);
    const auto it = teacherIndex_.constFind(k);
    if (it != teacherIndex_.cend()) return *it;
    teacherIndex_.insert(k, int(teacherNames_.size()));
    teacherNames_.push_back(xm);
    return int(teacherNames_.size()) - 1;
}

int Week::internSubject(const QString& xk) {
    const QString k = nameKey(xk);
    const auto it = subjectIndex_.constFind(k);
    if (it != subjectIndex_.cend()) return *it;
    subjectIndex_.insert(k, int(subjectNames_.size()));
    subjectNames_.push_back(xk);
    return int(subjectNames_.size()) - 1;
}

const QSet<QString>& Week::tables() {
    static const QSet<QString> t{QStringLiteral("tbkebiao"),        QStringLiteral("tb_gudingpk"),    QStringLiteral("tb_set_js_hd"),
                                 QStringLiteral("tb_set_xk_hd"),    QStringLiteral("tbbjjs"),         QStringLiteral("tbbjxkkeshi"),
                                 QStringLiteral("tb_set_heban"),    QStringLiteral("tb_kebiao_sd"),   QStringLiteral("tb_set_changdi"),
                                 QStringLiteral("tb_set_changdi_xk"), QStringLiteral("tb_set_js_zd"), QStringLiteral("tb_set_jyhd"),
                                 QStringLiteral("tb_set_liantang"), QStringLiteral("tb_set_zdpk_cs"), QStringLiteral("tbjsmd"),
                                 QStringLiteral("tbnianji"),        QStringLiteral("tb_kebiao_dsz"),  QStringLiteral("tb_keshi_ban")};
    return t;
}

Week Week::read(const Reach& reach) {
    Week w;
    const int jnall = app::g().jnall();
    // A jnall outside 6..9 falls back to nine periods.
    w.periods = jnall >= 6 && jnall <= 9 ? jnall : 9;
    w.morning = slot::morningPeriods(w.periods);
    for (int jc : slot::all())
        if (inWeek(jc, w.periods)) w.inDay |= one(bitOf(jc));
    const rules::Options options = rules::options();
    w.teacherMax_ = options.teacherMax;
    // Each day takes nine bits here, whatever the periods: bit d*9 + p - 1 is period p of day d. p
    // stops before the last period, so a double's second period always exists.
    for (int d = 0; d < autoschedule::kDays; ++d)
        for (int p = 1; p < w.periods; ++p)
            if (rules::doubleFits(p, w.periods, options.borders)) w.doubleStarts |= one(d * 9 + p - 1);
    {
        // Where a slot has several fixed lessons the last one read shows.
        QSqlQuery q = db::exec(QStringLiteral("select jc, mc from tb_gudingPk order by jc, ID"));
        // The rows come by slot, then ID. Names are kept for every jc, even outside the week, but
        // the mask gets only slots within it.
        while (q.next()) {
            const int jc = q.value(0).toInt();
            w.fixedNames_.insert(jc, q.value(1).toString());
            if (inWeek(jc, w.periods)) w.fixed |= one(bitOf(jc));
        }
    }
    w.rooms_ = rules::rooms();
    w.doubles_ = rules::doubles();
    w.groups_ = combined::Index::load();

    // The lessons.
    QStringList where;
    QVariantList args;
    // Each kind the reach asks for adds one condition, and the conditions are joined with "or".
    // Arguments are appended in the same order as the conditions, so the placeholders line up.
    if (!reach.everything) {
        const QString classRows = anyOf(QStringLiteral("(nj=? and bj=?)"), reach.classes.size());
        const QString teacherRows = anyOf(QStringLiteral("xm=?"), reach.teachers.size());
        QVariantList classArgs, teacherArgs;
        for (const auto& [nj, bj] : reach.classes) classArgs << nj << bj;
        for (const QString& xm : reach.teachers) teacherArgs << xm;
        if (!reach.classes.isEmpty()) {
            where << classRows;
            args << classArgs;
        }
        if (!reach.teachers.isEmpty()) {
            where << teacherRows;
            args << teacherArgs;
        }
        // The subquery repeats classRows, so the class arguments are bound a second time.
        if (reach.classTeachers && !reach.classes.isEmpty()) {
            where << QStringLiteral("xm in (select xm from tbkebiao where %1)").arg(classRows);
            args << classArgs;
        }
        if (reach.teacherClasses && !reach.teachers.isEmpty()) {
            where << QStringLiteral("nj*100000+bj in (select nj*100000+bj from tbkebiao where %1)").arg(teacherRows);
            args << teacherArgs;
        }
        if (reach.rooms) {
            QStringList subjects;
            for (const rules::Room& r : w.rooms_)
                for (const rules::RoomUse& u : r.uses) subjects << u.xk;
            // Room subjects are added only when some room lists a use, to avoid an empty "in ()".
            if (!subjects.isEmpty()) {
                where << QStringLiteral("xk in (%1)").arg(QStringList(subjects.size(), QStringLiteral("?")).join(u','));
                for (const QString& xk : subjects) args << xk;
            }
        }
    }
    // A partial reach that asks for nothing reads no lessons at all, rather than running an
    // unfiltered select.
    if (reach.everything || !where.isEmpty()) {
        QSqlQuery q = db::exec(QStringLiteral("select ID, nj, njmc, bj, xm, xk, jc from tbkebiao%1 order by nj, bj, jc, ID")
                                   .arg(reach.everything ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" or "))),
                               args);
        while (q.next()) {
            WeekLesson l;
            l.id = q.value(0).toLongLong();
            l.cls = w.internClass(q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt());
            l.xm = q.value(4).toString();
            l.xk = q.value(5).toString();
            l.teacher = w.internTeacher(l.xm);
            l.subject = w.internSubject(l.xk);
            l.jc = q.value(6).toInt();
            // i is the index the lesson is about to get. Because the query orders by ID within a
            // slot, each atClass_ and atTeacher_ list ends up in ID order, which setSlot
            // preserves.
            const int i = int(w.lessons_.size());
            w.byId_.insert(l.id, i);
            w.atClass_[key(l.cls, l.jc)].append(i);
            if (l.teacher >= 0) w.atTeacher_[key(l.teacher, l.jc)].append(i);
            w.lessons_.push_back(std::move(l));
        }
    }
    // Locks whose lessons were not read are ignored.
    for (qint64 id : locks::all())
        if (const int i = w.byId_.value(id, -1); i >= 0) w.lessons_[size_t(i)].locked = true;
    // The week table is consulted only when there are lessons to mark.
    if (!w.lessons_.empty()) {
        const QHash<qint64, int> weeks = twoweek::lessonWeeks();
        for (auto it = weeks.cbegin(); it != weeks.cend(); ++it)
            if (const int i = w.byId_.value(it.key(), -1); i >= 0) w.lessons_[size_t(i)].parity = it.value();
    }

    // The class teachers and the quotas (the first row of each class subject).
    if (reach.assignments) {
        QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, xm, njmc from tbbjjs order by ID"));
        while (q.next()) {
            // Only classes already numbered get an entry; rows of other classes are skipped.
            const int c = w.classOf(q.value(0).toInt(), q.value(1).toInt());
            if (c < 0) continue;
            const qint64 k = key(c, w.internSubject(q.value(2).toString()));
            if (!w.assigned_.contains(k)) w.assigned_.insert(k, q.value(3).toString());
        }
    }
    // Quotas are read for double periods too, not only for assignments.
    if (reach.assignments || !w.doubles_.isEmpty()) {
        const QSet<qint64> halves = twoweek::halfQuotas();
        QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bj, xk, ks, xkpx, ID from tbbjxkkeshi order by ID"));
        while (q.next()) {
            const int nj = q.value(0).toInt(), bj = q.value(2).toInt();
            // Classes without lessons count for their quotas in the audit.
            const int c = reach.assignments ? w.internClass(nj, q.value(1).toString(), bj) : w.classOf(nj, bj);
            if (c < 0) continue;
            const QString xk = q.value(3).toString();
            const int x = w.internSubject(xk);
            const qint64 k = key(c, x);
            // Later rows for the same class subject are ignored: the lowest ID gives quota, halves
            // and the quota row.
            if (w.quotas_.contains(k)) continue;
            const int ks = q.value(4).toInt();
            // The half count depends on ks and on whether this row's ID is among the half quotas.
            const int inHalves = twoweek::halves(ks, halves.contains(q.value(6).toLongLong()));
            w.quotas_.insert(k, ks);
            w.halves_.insert(k, inHalves);
            w.quotaRows_.push_back({c, x, ks, q.value(5).toInt(), inHalves, xk, q.value(6).toLongLong(), q.value(1).toString()});
        }
        // In grade, class and subject order, as the quota list shows them.
        std::sort(w.quotaRows_.begin(), w.quotaRows_.end(), [&](const Quota& a, const Quota& b) {
            const Class &ca = w.classes_[size_t(a.cls)], &cb = w.classes_[size_t(b.cls)];
            return std::tie(ca.nj, ca.bj, a.xkpx, a.id) < std::tie(cb.nj, cb.bj, b.xkpx, b.id);
        });
    }

    // Blocked slots and meetings, for the teachers and subjects read.
    w.teacherBlocked_.assign(w.teacherNames_.size(), 0);
    w.subjectBlocked_.assign(w.subjectNames_.size(), 0);
    {
        QSqlQuery q = db::exec(QStringLiteral("select xm, jc from tb_set_js_hd"));
        while (q.next())
            if (const int t = w.teacherOf(q.value(0).toString()); t >= 0 && slot::valid(q.value(1).toInt()))
                w.teacherBlocked_[size_t(t)] |= one(bitOf(q.value(1).toInt()));
        q = db::exec(QStringLiteral("select xk, jc from tb_set_xk_hd"));
        while (q.next())
            if (const int x = w.subjectOf(q.value(0).toString()); x >= 0 && slot::valid(q.value(1).toInt()))
                w.subjectBlocked_[size_t(x)] |= one(bitOf(q.value(1).toInt()));
    }
    for (const rules::Meeting& m : rules::meetings()) {
        Meeting meeting{m.xk, m.halfDay, 0, {}};
        // halfDay holds the day in its tens and the half in its units, where 1 means morning. With
        // morning = 4, halfDay 32 covers day 3, periods 5 to 9. Days outside 1..5 give an empty
        // mask.
        const int d = m.halfDay / 10;
        // Every period of the half-day, also one beyond the day's periods.
        for (int p = 1; p <= 9; ++p)
            if (d >= 1 && d <= 5 && (p <= w.morning) == (m.halfDay % 10 == 1)) meeting.within |= one(bitOf(slot::code(d, p)));
        // Meeting teachers who were not read are left out.
        for (const QString& xm : rules::meetingTeachers(m.xk))
            if (const int t = w.teacherOf(xm); t >= 0) meeting.teachers << t;
        w.meetings_ << meeting;
    }
    // Own maxima are kept only for teachers read. Every other teacher falls back to teacherMax_
    // through maxDaily.
    const QHash<QString, int> own = rules::teacherMaxima();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        if (const int t = w.teacherOf(it.key()); t >= 0) w.maxOf_.insert(t, it.value());
    return w;
}

QList<int> Week::ofClass(int cls) const {
    // A linear scan, so the result is in index order (reading order).
    QList<int> out;
    for (int i = 0; i < int(lessons_.size()); ++i)
        if (lessons_[size_t(i)].cls == cls) out << i;
    return out;
}

QList<int> Week::ofTeacher(int teacher) const {
    QList<int> out;
    // -1 yields nothing rather than the lessons that have no teacher.
    if (teacher < 0) return out;
    for (int i = 0; i < int(lessons_.size()); ++i)
        if (lessons_[size_t(i)].teacher == teacher) out << i;
    return out;
}

void Week::setSlot(int lesson, int jc) {
    WeekLesson& l = lessons_[size_t(lesson)];
    // Moving to the same slot is a no-op, so the index order is left untouched.
    if (l.jc == jc) return;
    // Empty entries are erased, so a slot that was left reads as empty and the hash does not keep
    // dead keys.
    auto drop = [&](QHash<qint64, QVarLengthArray<int, 4>>& index, int a) {
        auto it = index.find(key(a, l.jc));
        if (it == index.end()) return;
        it->removeOne(lesson);
        if (it->isEmpty()) index.erase(it);
    };
    drop(atClass_, l.cls);
    if (l.teacher >= 0) drop(atTeacher_, l.teacher);
    l.jc = jc;
    // Kept in reading order (by ID within a slot), as a fresh read gives them.
    auto add = [&](QHash<qint64, QVarLengthArray<int, 4>>& index, int a) {
        QVarLengthArray<int, 4>& v = index[key(a, jc)];
        // upper_bound by id places the lesson after every lesson with a lower or equal ID in its
        // new slot.
        v.insert(std::upper_bound(v.begin(), v.end(), lesson,
                                  [&](int x, int y) { return lessons_[size_t(x)].id < lessons_[size_t(y)].id; }),
                 lesson);
    };
    add(atClass_, l.cls);
    if (l.teacher >= 0) add(atTeacher_, l.teacher);
}

bool Week::alternates() const {
    // Any lesson marked for one week only makes the week alternate.
    return std::any_of(lessons_.begin(), lessons_.end(), [](const WeekLesson& l) { return l.parity != twoweek::Every; });
}

// A teacher's own maximum overrides the school's. No teacher (-1) gets 0, which means no limit.
int Week::maxDaily(int t) const { return t < 0 ? 0 : maxOf_.value(t, teacherMax_); }

int Week::doublesWanted(int cls, int x) const {
    // Without double rules, the answer is 0 without looking at the class.
    if (doubles_.isEmpty()) return 0;
    const Class& c = classes_[size_t(cls)];
    return rules::doublesOf(doubles_, c.nj, c.bj, subjectNames_[size_t(x)]);
}

int Week::roomOf(int x, int nj) const {
    // The first room with a matching use wins. A use with nj 0 serves every grade, and subjects
    // are compared by nameKey.
    const QString k = nameKey(subjectNames_[size_t(x)]);
    for (int r = 0; r < rooms_.size(); ++r)
        for (const rules::RoomUse& u : rooms_[r].uses)
            if ((u.nj == 0 || u.nj == nj) && nameKey(u.xk) == k) return r;
    return -1;
}

const combined::Group* Week::groupOf(int cls, int x) const {
    if (groups_.empty()) return nullptr;
    const Class& c = classes_[size_t(cls)];
    return groups_.groupOf(c.nj, c.bj, subjectNames_[size_t(x)]);
}

bool Week::oneLesson(const QList<int>& lessons) const {
    // Fewer than two lessons are never one combined lesson.
    if (groups_.empty() || lessons.size() < 2) return false;
    QList<combined::Index::At> at;
    for (int i : lessons) {
        const WeekLesson& l = lessons_[size_t(i)];
        const Class& c = classes_[size_t(l.cls)];
        at << combined::Index::At{c.nj, c.bj, l.xk};
    }
    return groups_.oneLesson(at);
}

const QString* Week::assigned(int cls, int x) const {
    const auto it = assigned_.constFind(key(cls, x));
    // The pointer points into assigned_; null means the class subject has no row.
    return it == assigned_.cend() ? nullptr : &*it;
}

}  // namespace scheduling
