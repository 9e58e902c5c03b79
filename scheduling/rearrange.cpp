#include "rearrange.h"

#include "combined.h"
#include "db.h"
#include "locks.h"
#include "schoolrules.h"
#include "slotcode.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>

namespace scheduling::rearrange {

using autoschedule::bitOf;
using autoschedule::one;
using breach::Breach;
using breach::Kind;
using rules::nameKey;

namespace {

bool withinDay(const Week& w, int jc) { return slot::valid(jc) && slot::period(jc) <= w.periods; }

// The rows of a picked lesson's classes and teacher, as a condition.
std::pair<QString, QVariantList> aroundOf(const QList<Row>& rows) {
    QStringList where;
    QVariantList args;
    for (const Row& r : rows) {
        where << QStringLiteral("(nj=? and bj=?)");
        args << r.nj << r.bj;
    }
    where << QStringLiteral("xm=?");
    args << rows.first().xm;
    return {where.join(QStringLiteral(" or ")), args};
}

// Rows alike as lessons (the lesson count's stamps aside).
bool sameLesson(const Row& a, const Row& b) {
    return a.id == b.id && a.nj == b.nj && a.njmc == b.njmc && a.bj == b.bj && a.xm == b.xm && a.xk == b.xk && a.jc == b.jc;
}
bool sameLessons(const QList<Row>& a, const QList<Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLesson);
}

Row rowOfLesson(const Week& w, int i) {
    const WeekLesson& l = w.lesson(i);
    const Week::Class& c = w.classes()[size_t(l.cls)];
    Row r;
    r.id = l.id;
    r.nj = c.nj;
    r.njmc = c.njmc;
    r.bj = c.bj;
    r.xm = l.xm;
    r.xk = l.xk;
    r.jc = l.jc;
    return r;
}

// Runs of taken periods in a day (bit p-1: period p).
int runsOf(unsigned day) { return std::popcount(day & ~(day << 1)); }

// The norms of the school that moving lessons of the class makes worse,
// in the words of a slot's tooltip (see Verdict::norms).
QStringList normsWorse(const Week& w, int cls, const QList<std::pair<int, int>>& moves) {
    QHash<int, int> to;
    for (auto [i, jc] : moves) to.insert(i, jc);
    // Per day of the week (0..4), the class's periods and each subject's.
    using Days = std::array<unsigned, 5>;
    Days before{}, after{};
    QHash<int, Days> subjectBefore, subjectAfter;
    QHash<int, int> weekly;
    QList<int> subjects, days;
    auto add = [](Days& d, int jc) { d[size_t(slot::day(jc) - 1)] |= 1u << (slot::period(jc) - 1); };
    for (int jc : slot::all()) {
        if (!withinDay(w, jc)) continue;
        // A school-wide fixed lesson is the class's too: a free period before it is a gap.
        if (w.fixed & one(bitOf(jc))) {
            add(before, jc);
            add(after, jc);
        }
        for (int i : w.atClass(cls, jc)) {
            const WeekLesson& l = w.lesson(i);
            const int now = to.value(i, jc);
            add(before, jc);
            add(after, now);
            add(subjectBefore[l.subject], jc);
            add(subjectAfter[l.subject], now);
            ++weekly[l.subject];
            if (now != jc) {
                if (!subjects.contains(l.subject)) subjects << l.subject;
                for (int d : {slot::day(jc), slot::day(now)})
                    if (!days.contains(d)) days << d;
            }
        }
    }
    std::sort(days.begin(), days.end());
    QStringList out;
    for (int k : subjects) {
        const QString name = w.subjectName(k);
        const Days& b = subjectBefore[k];
        const Days& a = subjectAfter[k];
        for (int d : days)
            if (runsOf(a[size_t(d - 1)]) > 1 && runsOf(a[size_t(d - 1)]) > runsOf(b[size_t(d - 1)]))
                out << QStringLiteral("%1“%2”有两节（分开上）").arg(slot::shortDayName(d), name);
        if (weekly.value(k) == 3) {
            unsigned bd = 0, ad = 0;
            for (int d = 0; d < 5; ++d) {
                if (b[size_t(d)]) bd |= 1u << d;
                if (a[size_t(d)]) ad |= 1u << d;
            }
            if (std::popcount(ad & (ad >> 1)) > std::popcount(bd & (bd >> 1)))
                out << QStringLiteral("每周三节的“%1”排在相邻的两天").arg(name);
        }
    }
    for (int d : days)
        if (autoschedule::gapsOf(after[size_t(d - 1)]) > autoschedule::gapsOf(before[size_t(d - 1)]))
            out << QStringLiteral("%1中间有空节").arg(slot::shortDayName(d));
    return out;
}

// What a move would break, in the words of a slot's tooltip. own: the
// classes of the lessons that move (a busy teacher is named with the others).
QString reasonText(const Week& w, const Breach& b, const QList<breach::Place>& own) {
    switch (b.kind) {
    case Kind::TeacherTwice: {
        QStringList others;
        for (const breach::Place& p : b.places)
            if (!own.contains(p)) others << breach::placeText(p);
        if (others.isEmpty())
            for (const breach::Place& p : b.places) others << breach::placeText(p);
        return QStringLiteral("【%1】这时在 %2有课").arg(b.xm, others.join(QStringLiteral("、")));
    }
    case Kind::ClassTwice: return QStringLiteral("%1这时将有 %2 节课").arg(breach::placeText(b.places.value(0))).arg(b.count);
    case Kind::OnFixed: return QStringLiteral("这时是全校固定课“%1”").arg(b.other);
    case Kind::TeacherBlocked: return QStringLiteral("教师禁排：【%1】%2不能排课").arg(b.xm, slot::name(b.jc));
    case Kind::SubjectBlocked: return QStringLiteral("学科禁排：%1 %2不能排课").arg(b.xk, slot::name(b.jc));
    case Kind::Meeting: {
        const int half = slot::day(b.jc) * 10 + (slot::period(b.jc) <= w.morning ? 1 : 2);
        return QStringLiteral("教研活动：【%1】%2要参加%3教研活动").arg(b.xm, rules::halfDayText(half), b.other);
    }
    case Kind::Beyond: return QStringLiteral("超出了每天排课的节数");
    case Kind::DayMax:
        return QStringLiteral("每天节数：【%1】%2将有 %3 节课，每天最多 %4 节")
            .arg(b.xm, slot::shortDayName(b.day))
            .arg(b.count)
            .arg(b.limit);
    case Kind::Doubles:
        return QStringLiteral("连堂：%1%2的连堂课将只有 %3 次，每周应有 %4 次")
            .arg(breach::placeText(b.places.value(0)), b.xk)
            .arg(b.count)
            .arg(b.limit);
    case Kind::Room:
        return QStringLiteral("场地：“%1”%2将有 %3 个班上课，只能容 %4 个班").arg(b.other, slot::name(b.jc)).arg(b.count).arg(b.limit);
    default: return breach::text(b);
    }
}

QList<breach::Place> placesOf(const Week& w, const QList<int>& lessons) {
    QList<breach::Place> out;
    for (int i : lessons) {
        const Week::Class& c = w.classes()[size_t(w.lesson(i).cls)];
        out << breach::Place{c.nj, c.njmc, c.bj};
    }
    return out;
}

// Lesson i with the rest of its combined group's lesson in its slot (its
// teacher's lessons there that are one lesson with it), or i alone.
QList<int> wholeLesson(const Week& w, int i) {
    const WeekLesson& l = w.lesson(i);
    if (l.teacher < 0 || !w.groupOf(l.cls, l.subject)) return {i};
    const auto at = w.atTeacher(l.teacher, l.jc);
    const QList<int> all(at.begin(), at.end());
    return all.size() > 1 && w.oneLesson(all) ? all : QList<int>{i};
}

// Moves lessons in memory and puts them back.
struct Trial {
    Week& w;
    QList<std::pair<int, int>> from;  // lesson, slot it came from
    void move(int lesson, int jc) {
        from << std::pair{lesson, w.lesson(lesson).jc};
        w.setSlot(lesson, jc);
    }
    void undo() {
        for (auto it = from.crbegin(); it != from.crend(); ++it) w.setSlot(it->first, it->second);
        from.clear();
    }
};

// The breaches the moves (lesson, slot) add.
QList<Breach> addedBy(Week& w, const QList<std::pair<int, int>>& moves) {
    QList<int> lessons;
    for (const auto& m : moves) lessons << m.first;
    const QList<Breach> before = breach::around(w, lessons);
    Trial t{w, {}};
    for (const auto& [lesson, jc] : moves) t.move(lesson, jc);
    const QList<Breach> after = breach::around(w, lessons);
    t.undo();
    return breach::added(before, after);
}

}  // namespace

std::optional<Picked> pick(int nj, int bj, int jc, const QString& preferTeacher) {
    QList<Row> rows = rowsWhere(QStringLiteral("nj=? and bj=? and jc=?"), {nj, bj, jc});
    if (rows.isEmpty()) return std::nullopt;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.xk < b.xk; });
    Row chosen = rows.first();
    for (const Row& r : rows)
        if (!preferTeacher.isEmpty() && nameKey(r.xm) == nameKey(preferTeacher)) {
            chosen = r;
            break;
        }
    Picked p;
    p.rows = {chosen};
    // A combined group's lesson goes with its other classes.
    if (const std::optional<combined::Group> g = combined::groupOf(nj, bj, chosen.xk);
        g && combined::classesWith(*g, chosen.xm, -1).contains(bj)) {
        const QList<qint64> ids = combined::lessonRows(*g, chosen.xm, jc);
        for (qint64 id : ids)
            if (id != chosen.id) p.rows << rowsWhere(QStringLiteral("ID=?"), {id});
    }
    const QSet<qint64> locked = locks::all();
    for (const Row& r : p.rows) p.locked = p.locked || locked.contains(r.id);
    const auto [where, args] = aroundOf(p.rows);
    p.seen = rowsWhere(where, args);
    return p;
}

bool lockDrop(const Picked& p, int jc, const QList<Move>& also) {
    if (!db::onServer()) return true;
    const Row& r = p.row();
    auto there = [&] { return rowsWhere(QStringLiteral("nj=? and bj=? and jc=?"), {r.nj, r.bj, jc}); };
    const QList<Row> before = there();
    Change c;
    for (const Row& own : p.rows) c.moved << Change::Moved{own, jc};
    for (const Row& other : before) c.moved << Change::Moved{other, r.jc};
    for (const Move& m : also) c.moved << Change::Moved{m.row, m.to};
    lockFor(c);
    const QList<Row> after = there();
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const Row& a, const Row& b) { return a.id == b.id && a.xm == b.xm; });
}

bool unchanged(const Picked& p) {
    const auto [where, args] = aroundOf(p.rows);
    return sameLessons(rowsWhere(where, args), p.seen);
}

Judge::Judge(const Picked& p) : p_(p) {
    Week::Reach reach;
    for (const Row& r : p.rows) reach.classes << std::pair{r.nj, r.bj};
    reach.teachers << p.row().xm;
    reach.classTeachers = true;
    reach.rooms = true;
    w_ = Week::read(reach);
    for (const Row& r : p.rows)
        if (const int i = w_.lessonById(r.id); i >= 0) picked_ << i;
    cls_ = w_.classOf(p.row().nj, p.row().bj);
    teacher_ = w_.teacherOf(p.row().xm);
}

Verdict Judge::at(int jc) {
    Verdict v;
    const int from = p_.jc();
    if (jc == from || !withinDay(w_, jc) || picked_.isEmpty() || cls_ < 0) return v;
    auto refuse = [&](const QString& why) {
        v.colour = Colour::Refused;
        v.reasons = QStringList{why};
        v.tip = QStringLiteral("不能放在这里：") + why;
        return v;
    };
    if (w_.fixed & one(bitOf(jc))) return refuse(QStringLiteral("这时是全校固定课“%1”").arg(w_.fixedName(jc)));
    const auto here = w_.atClass(cls_, jc);
    for (int i : here)
        if (w_.lesson(i).teacher == teacher_ && teacher_ >= 0)
            return refuse(QStringLiteral("【%1】这时在本班已有课").arg(p_.row().xm));
    if (picked_.size() > 1) {
        for (int i : picked_) {
            const int k = w_.lesson(i).cls;
            if (k != cls_ && !w_.atClass(k, jc).isEmpty())
                return refuse(QStringLiteral("合班的%1这时已有课").arg(breach::placeText(placesOf(w_, {i})[0])));
        }
        if (!here.isEmpty()) return refuse(QStringLiteral("合班课只能移到各班都空着的时间"));
    }
    if (here.size() > 1) return refuse(QStringLiteral("这时已有 %1 节课，不能交换").arg(here.size()));
    const int partner = here.isEmpty() ? -1 : here[0];
    if (partner >= 0 && wholeLesson(w_, partner).size() > 1)
        return refuse(QStringLiteral("这时的%1是合班课，不能交换").arg(w_.lesson(partner).xk));

    QList<std::pair<int, int>> moves;
    for (int i : picked_) moves << std::pair{i, jc};
    if (partner >= 0) moves << std::pair{partner, from};
    const QList<Breach> fresh = addedBy(w_, moves);
    QList<breach::Place> own = placesOf(w_, picked_);
    if (partner >= 0) own << placesOf(w_, {partner});
    for (const Breach& b : fresh) v.reasons << reasonText(w_, b, own);
    const bool partnerLocked = partner >= 0 && w_.lesson(partner).locked;
    if (partnerLocked) v.reasons.prepend(QStringLiteral("%1的%2已锁定").arg(slot::name(jc), w_.lesson(partner).xk));
    if (partner >= 0) v.partner << rowOfLesson(w_, partner);
    const QString swapWith =
        partner >= 0 ? QStringLiteral("%1（%2）").arg(w_.lesson(partner).xk, w_.lesson(partner).xm) : QString();
    if (v.reasons.isEmpty()) {
        v.colour = partner >= 0 ? Colour::Swap : Colour::Move;
        v.tip = partner >= 0 ? QStringLiteral("可以与 %1 交换").arg(swapWith) : QStringLiteral("可以移到这里");
        v.norms = normsWorse(w_, cls_, moves);
        if (!v.norms.isEmpty()) v.tip += QStringLiteral("，不违反规则，但是：\n· ") + v.norms.join(QStringLiteral("\n· "));
        return v;
    }
    v.colour = Colour::Breaks;
    v.chainable = !partnerLocked && std::all_of(fresh.begin(), fresh.end(), [&](const Breach& b) {
        return b.kind == Kind::TeacherTwice && b.jc == jc && w_.teacherOf(b.xm) == teacher_;
    });
    v.tip = (partner >= 0 ? QStringLiteral("可以与 %1 交换，但是：").arg(swapWith) : QStringLiteral("可以移到这里，但是："));
    for (const QString& r : v.reasons) v.tip += QStringLiteral("\n· ") + r;
    if (v.chainable) v.tip += QStringLiteral("\n（放下时可以选择“连环调课”）");
    return v;
}

std::array<Verdict, 45> Judge::all() {
    std::array<Verdict, 45> out;
    for (int i = 0; i < 45; ++i) out[size_t(i)] = at(slot::all()[size_t(i)]);
    return out;
}

QString moveText(const Move& m) {
    return lessonText(m.row) + u' ' + slot::name(m.row.jc) + QStringLiteral("→") + slot::name(m.to);
}

QList<Move> movesFor(const Picked& p, int jc, const Verdict& v) {
    QList<Move> out;
    for (const Row& r : p.rows) out << Move{r, jc};
    for (const Row& r : v.partner) out << Move{r, p.jc()};
    return out;
}

bool sameMoves(const QList<Move>& a, const QList<Move>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Move& x, const Move& y) { return x.row == y.row && x.to == y.to; });
}

bool DropPlan::operator==(const DropPlan& o) const {
    auto ids = [](const QList<Row>& rows) {
        QList<qint64> out;
        for (const Row& r : rows) out << r.id;
        return out;
    };
    return v.colour == o.v.colour && v.reasons == o.v.reasons && v.chainable == o.v.chainable &&
           ids(v.partner) == ids(o.v.partner) && sameMoves(direct, o.direct) && sameMoves(chain, o.chain);
}

DropPlan planDrop(const Picked& p, int jc) {
    DropPlan plan;
    Judge judge(p);
    plan.v = judge.at(jc);
    if (plan.v.colour == Colour::None || plan.v.colour == Colour::Refused) return plan;
    plan.direct = movesFor(p, jc, plan.v);
    if (plan.v.colour == Colour::Breaks && plan.v.chainable) plan.chain = chain(p, jc);
    return plan;
}

namespace {

// The Kempe chain of slots a and b from some lessons: every lesson in a or b
// that shares a class or a teacher with one in it; swapping all of them
// between a and b keeps every class and teacher as free as before. Empty
// when it grows beyond limit.
QList<int> component(const Week& w, const QList<int>& start, int a, int b, int limit) {
    QList<int> out = start;
    QSet<int> in(start.begin(), start.end());
    for (int k = 0; k < out.size(); ++k) {
        const WeekLesson& l = w.lesson(out[k]);
        for (int s : {a, b}) {
            auto add = [&](const QVarLengthArray<int, 4>& at) {
                for (int y : at)
                    if (!in.contains(y)) {
                        in.insert(y);
                        out << y;
                    }
            };
            add(w.atClass(l.cls, s));
            if (l.teacher >= 0) add(w.atTeacher(l.teacher, s));
        }
        if (out.size() > limit) return {};
    }
    return out;
}

constexpr int kChainLimit = 40;

}  // namespace

QList<Move> chain(const Picked& p, int jc) {
    Week::Reach reach;
    reach.everything = true;
    Week w = Week::read(reach);
    return chain(w, p, jc);
}

QList<Move> chain(Week& w, const Picked& p, int jc) {
    const int a = p.jc(), b = jc;
    QList<int> picked;
    for (const Row& r : p.rows)
        if (const int i = w.lessonById(r.id); i >= 0) picked << i;
    if (picked.isEmpty() || a == b || !withinDay(w, b) || (w.fixed & one(bitOf(b)))) return {};
    const int cls = w.lesson(picked[0]).cls, teacher = w.lesson(picked[0]).teacher;

    // Candidates as (lesson, slot) moves, the picked lesson's first.
    QList<QList<std::pair<int, int>>> candidates;
    auto swapped = [&](const QList<int>& lessons, int s1, int s2) {
        QList<std::pair<int, int>> m;
        for (int i : lessons) m << std::pair{i, w.lesson(i).jc == s1 ? s2 : s1};
        return m;
    };
    if (const QList<int> k = component(w, picked, a, b, kChainLimit); !k.isEmpty()) candidates << swapped(k, a, b);
    // The teacher's other lessons in b taken to another slot c by a chain,
    // then the picked lesson moved or swapped into b.
    QList<int> others;
    if (teacher >= 0)
        for (int i : w.atTeacher(teacher, b))
            if (!picked.contains(i)) others << i;
    if (!others.isEmpty())
        for (int c : slot::all()) {
            if (c == a || c == b || !withinDay(w, c) || (w.fixed & one(bitOf(c)))) continue;
            const QList<int> k = component(w, others, b, c, kChainLimit);
            if (k.isEmpty() || std::any_of(picked.begin(), picked.end(), [&](int i) { return k.contains(i); })) continue;
            QList<std::pair<int, int>> m = swapped(k, b, c);
            Trial t{w, {}};
            for (const auto& [i, s] : m) t.move(i, s);
            const auto here = w.atClass(cls, b);
            const int partner = here.size() == 1 && picked.size() == 1 ? here[0] : -1;
            const bool free = here.isEmpty() || partner >= 0;
            t.undo();
            if (!free || (partner >= 0 && k.contains(partner))) continue;
            QList<std::pair<int, int>> all;
            for (int i : picked) all << std::pair{i, b};
            if (partner >= 0) all << std::pair{partner, a};
            all << m;
            candidates << all;
        }
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& x, const auto& y) { return x.size() < y.size(); });

    for (const QList<std::pair<int, int>>& m : candidates) {
        bool fits = true;
        for (const auto& [i, s] : m) {
            const bool own = picked.contains(i);
            if ((!own && w.lesson(i).locked) || !withinDay(w, s) || (w.fixed & one(bitOf(s)))) fits = false;
        }
        if (!fits || !addedBy(w, m).isEmpty()) continue;
        // The picked lesson first, then the lessons in the order they move.
        QList<Move> out;
        for (const auto& [i, s] : m) out << Move{rowOfLesson(w, i), s};
        std::stable_partition(out.begin(), out.end(), [&](const Move& mv) {
            return std::any_of(p.rows.begin(), p.rows.end(), [&](const Row& r) { return r.id == mv.row.id; });
        });
        return out;
    }
    return {};
}

bool apply(const QList<Move>& moves, Change* done, QString* why) {
    Change c;
    for (const Move& m : moves) {
        const QList<Row> now = rowsWhere(QStringLiteral("ID=?"), {m.row.id});
        if (now.isEmpty() || now[0].nj != m.row.nj || now[0].bj != m.row.bj || nameKey(now[0].xm) != nameKey(m.row.xm) ||
            now[0].xk != m.row.xk || now[0].jc != m.row.jc) {
            if (why)
                *why = QStringLiteral("课表已被改动（%1 %2 的课已不在原处），本次调课没有进行。")
                           .arg(lessonText(m.row), slot::name(m.row.jc));
            return false;
        }
        c.moved << Change::Moved{now[0], m.to};
    }
    for (const Move& m : moves) db::exec(QStringLiteral("update tbkebiao set jc=? where ID=?"), {m.to, m.row.id});
    if (done) *done = c;
    return true;
}

void setLocked(const Picked& p, bool on) {
    QList<qint64> ids;
    for (const Row& r : p.rows) ids << r.id;
    locks::set(ids, on);
}

}  // namespace scheduling::rearrange
