#include "placement.h"

#include "combined.h"
#include "db.h"
#include "dialect.h"
#include "grids.h"
#include "prompt.h"
#include "slotcode.h"
#include "twoweek.h"

#include <QSqlQuery>

#include <algorithm>

namespace scheduling {

namespace {

const QString kTitleRepeat = QStringLiteral("提示 - 位置重复");

QString oneLine(QString caption) {
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    caption.replace(u'\n', QStringLiteral("、 "));
    return caption;
}

QString sameTeacherText(const Selection& s) {
    return QStringLiteral("嘻嘻！") + s.njmc + u'(' + s.bj + QStringLiteral(") 班该位置有“ ") + s.xm +
           QStringLiteral(" ”的课哦！\r\n您想干吗？如想删除此班此位置“ ") + s.xm +
           QStringLiteral(" ”的课，则请按鼠标右键");
}

QString teacherBusyText(const Selection& s, int c) {
    return QStringLiteral("注意：\r\n\r\n该位置教师【") + s.xm + QStringLiteral("】有 ") + QString::number(c) +
           QStringLiteral(" 节课，\r\n\r\n是否要在该位置安排【") + s.xm + QStringLiteral("】的第 ") +
           QString::number(c + 1) + QStringLiteral(" 节 （“") + s.xk + QStringLiteral("”）课 ？");
}

QString classTakenText(const Selection& s, int n, const QString& caption) {
    return QStringLiteral("注意：\r\n\r\n") + s.njmc + u'(' + s.bj + QStringLiteral(") 该位置已经排了其他教师的 ") +
           QString::number(n) + QStringLiteral(" 节课（“") + oneLine(caption) +
           QStringLiteral("”），\r\n\r\n是否要在该班该位置安排第 ") + QString::number(n + 1) +
           QStringLiteral(" 节课 （“") + s.xm + QStringLiteral(" - ") + s.xk + QStringLiteral("”） ？");
}

struct Lesson {
    qint64 id;
    QString label;  // how the removal question names it
};

QString removalText(const QString& head, const QList<Lesson>& rows) {
    const QString note = rows.size() > 2
                             ? QStringLiteral("（如有3节以上，则第3节以后的要待前面的课删除之后再另行删除）")
                             : QString();
    return head + QString::number(rows.size()) + QStringLiteral("节课】，您需要做删除排课选择") + note +
           QStringLiteral("\r\n\r\n（1）、删除第 1 节排课【") + rows[0].label +
           QStringLiteral("】 ----- 请按“是”\r\n\r\n（2）、删除置第 2 节排课【") + rows[1].label +
           QStringLiteral("】 --- 请按“否”\r\n\r\n（3）、不删除课， ----------------- 请按“取消”");
}

const QString kTitleGroup = QStringLiteral("提示 - 合班");

// What a class shows at a slot, for the combined lesson's question: the
// fixed lesson and the subjects placed there.
QString occupied(int nj, int bj, int jc) {
    QStringList what;
    const QVariant fixed = db::value(QStringLiteral("select mc from tb_gudingPk where jc=? order by ID desc limit 1"), {jc});
    if (!fixed.isNull()) what << fixed.toString();
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbkebiao where nj=? and bj=? and jc=? order by xk"), {nj, bj, jc});
    while (q.next()) what << q.value(0).toString();
    return what.join(QStringLiteral("、"));
}

// A lesson at a slot with the weeks it is taught in.
struct AtSlot {
    qint64 id = 0;
    QString xm, xk;
    int parity = twoweek::Every;
    QString text() const { return QStringLiteral("%1（%2）").arg(xk, xm); }
};

// The lessons a statement selects (ID, xm, xk), with their weeks.
QList<AtSlot> withWeeks(const QString& sql, const QVariantList& args) {
    QList<AtSlot> out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) out << AtSlot{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    for (AtSlot& a : out) a.parity = twoweek::lessonWeek(a.id);
    return out;
}

QList<AtSlot> classAt(int nj, int bj, int jc) {
    return withWeeks(QStringLiteral("select ID, xm, xk from tbkebiao where nj=? and bj=? and jc=? order by xk, ID"), {nj, bj, jc});
}

int meeting(const QList<AtSlot>& lessons, int parity) {
    return int(std::count_if(lessons.begin(), lessons.end(), [&](const AtSlot& a) { return twoweek::meet(a.parity, parity); }));
}

const QString kTitleWeek = QStringLiteral("提示 - 单双周");

// Asks 单周 (Yes) or 双周 (No); nullopt for Cancel.
std::optional<int> askOddOrEven(const QString& head) {
    const ui::Answer a = ui::show(head + QStringLiteral("\r\n\r\n（1）、排在单周 ----- 请按“是”\r\n\r\n（2）、排在双周 ----- 请按“否”"
                                                        "\r\n\r\n（3）、不排课 ------- 请按“取消”"),
                                  kTitleWeek, ui::Icon::None, ui::Buttons::YesNoCancel);
    if (a == ui::Answer::Yes) return twoweek::Odd;
    if (a == ui::Answer::No) return twoweek::Even;
    return std::nullopt;
}

// The weeks a new lesson of s at jc is taught in. Every week in a school
// whose weeks are alike. In a two-week school: the other week where the
// class has a lesson of one week only there (asked); refused where both
// weeks are taken by such lessons, or where only half a lesson of the
// subject is left and the class has a lesson every week there (named);
// asked where the class's quota of the subject leaves half a lesson. Nullopt
// when the clerk cancels or it is refused (told).
std::optional<int> chooseWeek(const Selection& s, int jc) {
    if (!twoweek::alternating()) return twoweek::Every;
    const int nj = s.gradeNo(), bj = s.classNo();
    const QList<AtSlot> at = classAt(nj, bj, jc);
    QList<AtSlot> every, odd, even;
    for (const AtSlot& a : at) (a.parity == twoweek::Odd ? odd : a.parity == twoweek::Even ? even : every) << a;
    const QString lesson = QStringLiteral("“%1（%2）”").arg(s.xk, s.xm);
    const QString where = s.njmc + u'(' + s.bj + QStringLiteral(") ") + slot::name(jc);
    auto names = [](const QList<AtSlot>& l) {
        QStringList out;
        for (const AtSlot& a : l) out << a.text();
        return QStringLiteral("“") + out.join(QStringLiteral("、")) + QStringLiteral("”");
    };
    // What is left of the quota, in half lessons (-1: no quota with a half).
    int left = -1;
    {
        QSqlQuery q = db::exec(QStringLiteral("select ks, ID from tbbjxkkeshi where nj=? and bj=? and xk=? order by ID limit 1"),
                               {nj, bj, s.xk});
        if (q.next() && twoweek::hasHalf(q.value(1).toLongLong())) {
            left = twoweek::halves(q.value(0).toInt(), true);
            for (const AtSlot& a :
                 withWeeks(QStringLiteral("select ID, xm, xk from tbkebiao where nj=? and bj=? and xk=?"), {nj, bj, s.xk}))
                left -= a.parity == twoweek::Every ? 2 : 1;
        }
    }
    if (every.isEmpty() && !odd.isEmpty() && !even.isEmpty()) {
        ui::warning(QStringLiteral("%1 单周有%2，双周有%3，不能再排课！").arg(where, names(odd), names(even)), kTitleWeek);
        return std::nullopt;
    }
    if (every.isEmpty() && (!odd.isEmpty() || !even.isEmpty())) {
        const int week = odd.isEmpty() ? twoweek::Odd : twoweek::Even;
        const QString text = QStringLiteral("%1 %2有%3。\r\n\r\n是否把%4排在%5？")
                                 .arg(where, twoweek::name(twoweek::other(week)), names(odd.isEmpty() ? even : odd), lesson,
                                      twoweek::name(week));
        if (!ui::askYesNo(text, kTitleWeek)) return std::nullopt;
        return week;
    }
    if (!every.isEmpty()) {
        if (left == 1) {
            ui::warning(QStringLiteral("%1 每周都有%2，%3只差单周或双周的半节课，不能排在这里！").arg(where, names(every), lesson),
                        kTitleWeek);
            return std::nullopt;
        }
        return twoweek::Every;
    }
    const QString quota = QStringLiteral("%1还差 %2 节课").arg(lesson, twoweek::halvesText(std::max(left, 0)));
    if (left == 1) return askOddOrEven(quota + QStringLiteral("，这节课上哪一周？"));
    if (left >= 3 && left % 2 == 1) {
        const ui::Answer a = ui::show(quota + QStringLiteral("，这节课上哪些周？\r\n\r\n（1）、每周都上 ----------- 请按“是”"
                                                             "\r\n\r\n（2）、只上单周或双周 --- 请按“否”\r\n\r\n（3）、不排课 ----------- 请按“取消”"),
                                      kTitleWeek, ui::Icon::None, ui::Buttons::YesNoCancel);
        if (a == ui::Answer::Yes) return twoweek::Every;
        if (a == ui::Answer::No) return askOddOrEven(quota + QStringLiteral("，这节课上哪一周？"));
        return std::nullopt;
    }
    return twoweek::Every;
}

}  // namespace

namespace {

// What a click on a slot would do, judged on what is read: refused (the
// teacher is in the class there already), or written after the questions,
// with the group's other classes that get the lesson too.
struct Question {
    QString text, title;
    bool operator==(const Question&) const = default;
};
struct Judgement {
    bool refused = false;
    QList<Question> questions;  // asked in order; the click is written only if each is answered Yes
    QList<int> missing;     // the group's other classes that do not have the lesson yet
    bool operator==(const Judgement&) const = default;
};

Judgement judgePlace(Grid from, const Selection& s, int jc, const GridView& view, int week) {
    const int nj = s.gradeNo();
    const int bj = s.classNo();
    QString shown = view.classCaption(jc);
    // On the server another clerk may have changed the slot since the screen
    // showed it: the click is judged on what is there now, and a lesson of
    // the teacher the screen did not show is asked about, as though it had
    // been shown before the click.
    bool teacherUnseen = false;
    if (db::onServer()) {
        shown = classSlot(nj, bj, jc);
        teacherUnseen = teacherSlot(s, jc).caption != view.teacherCaption(jc);
    }
    Judgement j;
    // A combined lesson goes into the group's other classes of this teacher too.
    const std::optional<combined::Group> group = combined::groupOf(nj, bj, s.xk);
    const QList<int> others = group && combined::classesWith(*group, s.xm, -1).contains(bj)
                                  ? combined::classesWith(*group, s.xm, bj)
                                  : QList<int>();
    if (!shown.isEmpty() || teacherUnseen) {
        // Only the lessons taught in the same weeks as the new one count.
        const QList<AtSlot> inClass = classAt(nj, bj, jc);
        // The same teacher twice in one class slot is never allowed, whatever the subject.
        for (const AtSlot& a : inClass)
            if (a.xm == s.xm && twoweek::meet(a.parity, week)) {
                j.refused = true;
                return j;
            }
        if (from == Grid::Class || teacherUnseen) {
            // The group's own lesson in its other classes is no other lesson of the teacher.
            const QList<qint64> own = group ? combined::lessonRows(*group, s.xm, jc) : QList<qint64>();
            QList<AtSlot> others;
            for (const AtSlot& a : withWeeks(QStringLiteral("select ID, xm, xk from tbkebiao where jc=? and xm=?"), {jc, s.xm}))
                if (!own.contains(a.id)) others << a;
            if (const int c = meeting(others, week); c > 0) j.questions << Question{teacherBusyText(s, c), kTitleRepeat};
        }
        const int n = meeting(inClass, week);
        if (!shown.isEmpty() && (n > 0 || inClass.isEmpty()))
            j.questions << Question{classTakenText(s, n, shown), kTitleRepeat};
    }
    for (int other : others)
        if (!db::exists(QStringLiteral("select ID from tbkebiao where nj=? and bj=? and jc=? and xm=? limit 1"),
                        {nj, other, jc, s.xm}))
            j.missing << other;
    if (!j.missing.isEmpty()) {
        QString notes;
        for (int other : j.missing)
            if (const QString there = occupied(nj, other, jc); !there.isEmpty())
                notes += QStringLiteral("\r\n注意：%1这个时间已有“%2”。").arg(combined::classesText(s.njmc, {other}), there);
        j.questions << Question{QStringLiteral("“%1”是合班课%2，将同时排在 %3 的 %4。%5\r\n\r\n确定要排吗？")
                                    .arg(s.xk, combined::groupText(*group), combined::classesText(s.njmc, j.missing),
                                         slot::name(jc), notes),
                                kTitleGroup};
    }
    return j;
}

// Asks the questions the clerk has not agreed to yet; false at the first No.
bool agree(const QList<Question>& questions, QList<Question>& agreed) {
    for (const Question& q : questions) {
        if (agreed.contains(q)) continue;
        if (!ui::askYesNo(q.text, q.title)) return false;
        agreed << q;
    }
    return true;
}

bool covers(const QList<Question>& agreed, const QList<Question>& questions) {
    return std::all_of(questions.begin(), questions.end(), [&](const Question& q) { return agreed.contains(q); });
}

}  // namespace

// A click is judged and asked about on what is read, with no lock held, so
// that a question left open keeps no other clerk waiting. The locks are
// taken for the write only, and the click judged again there: when that
// differs from what the clerk agreed to, the transaction is left and the
// clerk is asked again.
bool place(Grid from, const Selection& s, int jc, const GridView& view, Change* done) {
    if (!s.complete() || !slot::valid(jc)) return false;
    const int nj = s.gradeNo();
    const std::optional<int> week = chooseWeek(s, jc);
    if (!week) return false;
    QList<Question> agreed;
    for (;;) {
        const Judgement asked = judgePlace(from, s, jc, view, *week);
        if (asked.refused) {
            ui::warning(sameTeacherText(s), QStringLiteral("提示"));
            return false;
        }
        if (!agree(asked.questions, agreed)) return false;

        db::Transaction t;
        // Clerks placing at one slot at once come one after the other; a
        // lesson of the grade or the teacher waits for the automatic
        // completion's write.
        dialect::lockSlot(jc, nj, {s.xm});
        const Judgement now = db::onServer() ? judgePlace(from, s, jc, view, *week) : asked;
        if (now.refused || now.missing != asked.missing || !covers(agreed, now.questions)) continue;
        Change written;
        for (int c : QList<int>{s.classNo()} + now.missing) {
            const qint64 id = db::insert(QStringLiteral("tbkebiao"),
                                         {{"nj", nj}, {"njmc", s.njmc}, {"bj", c}, {"xm", s.xm}, {"xk", s.xk}, {"jc", jc}});
            if (*week != twoweek::Every) twoweek::setLessonWeek(id, *week);
            written.added << rowsWhere(QStringLiteral("ID=?"), {id});
        }
        t.commit();
        if (done) *done = written;
        return true;
    }
}

namespace {

// The lessons a right click at jc would choose from, read as they are.
QList<Lesson> lessonsAt(Grid from, const Selection& s, int jc) {
    QList<Lesson> rows;
    if (from == Grid::Class) {
        QSqlQuery q = db::exec(
            QStringLiteral("select ID, xk, xm from tbkebiao where nj=? and bj=? and jc=? order by xk asc, ID"),
            {s.gradeNo(), s.classNo(), jc});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            rows << Lesson{id, q.value(1).toString() + twoweek::mark(twoweek::lessonWeek(id)) + QStringLiteral(" 的 ") +
                                   q.value(2).toString()};
        }
    } else {
        QSqlQuery q = db::exec(
            QStringLiteral("select ID, nj, bj from tbkebiao where xm=? and jc=? order by nj, bj asc, ID"), {s.xm, jc});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            rows << Lesson{id, q.value(1).toString() + u'.' + q.value(2).toString() + twoweek::mark(twoweek::lessonWeek(id))};
        }
    }
    return rows;
}

// The rows a removal of the chosen lesson takes (a combined lesson's rows
// in every class of its group), and the question that says so.
struct Removal {
    QList<qint64> ids;
    QString question;
    bool operator==(const Removal&) const = default;
};

Removal removalOf(qint64 id, int jc, std::optional<combined::Group> group) {
    Removal r{{id}, {}};
    if (!group) group = combined::groupOfLesson(id);
    if (!group) return r;
    const QString xm = db::value(QStringLiteral("select xm from tbkebiao where ID=?"), {id}).toString();
    const QList<qint64> lesson = combined::lessonRows(*group, xm, jc);
    if (lesson.size() <= 1) return r;
    QList<int> classes;
    for (qint64 row : lesson) classes << db::value(QStringLiteral("select bj from tbkebiao where ID=?"), {row}).toInt();
    r.ids = lesson;
    r.question = QStringLiteral("“%1”是合班课%2，%3 这节课将从 %4 一起删除。\r\n\r\n确定要删除吗？")
                     .arg(group->xk, combined::groupText(*group), slot::name(jc),
                          combined::classesText(group->njmc, classes));
    return r;
}

}  // namespace

bool remove(Grid from, const Selection& s, int jc, const GridView& view, Change* done) {
    if (!slot::valid(jc)) return false;
    if (from == Grid::Class ? !s.hasClass() : s.xm.isEmpty()) return false;
    const QString shown = from == Grid::Class ? view.classCaption(jc) : view.teacherCaption(jc);
    if (shown.isEmpty()) return false;
    const QString head = from == Grid::Class ? QStringLiteral("因此位置有【")
                                             : QStringLiteral("因此位置【") + s.xm + QStringLiteral("】有【");
    // Asked on what is read; written when the slot still holds what was asked
    // about, else asked again.
    for (;;) {
        const QList<Lesson> rows = lessonsAt(from, s, jc);
        if (rows.isEmpty()) {
            ui::warning(QStringLiteral("当前位置没有排课，您不能执行删除操作！"), QStringLiteral("警告"));
            return false;
        }
        qint64 id = rows[0].id;
        // The teacher's lessons here are one combined lesson: nothing to choose.
        std::optional<combined::Group> group = combined::groupOfLesson(id);
        const bool oneLesson = group && rows.size() > 1 && from == Grid::Teacher &&
                               combined::lessonRows(*group, s.xm, jc).size() == rows.size();
        if (rows.size() > 1 && !oneLesson) {
            const ui::Answer a = ui::show(removalText(head, rows), QStringLiteral("多节课删除提示"), ui::Icon::None,
                                          ui::Buttons::YesNoCancel);
            if (a == ui::Answer::No)
                id = rows[1].id;
            else if (a != ui::Answer::Yes)
                return false;
        }
        if (!oneLesson) group.reset();
        const Removal asked = removalOf(id, jc, group);
        if (!asked.question.isEmpty() && !ui::askYesNo(asked.question, kTitleGroup)) return false;

        db::Transaction t;
        dialect::lockSlot(jc, s.gradeNo(), from == Grid::Teacher ? QStringList{s.xm} : QStringList{});
        const auto sameRows = [](const QList<Lesson>& a, const QList<Lesson>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](const Lesson& x, const Lesson& y) { return x.id == y.id && x.label == y.label; });
        };
        if (db::onServer() && (!sameRows(lessonsAt(from, s, jc), rows) || removalOf(id, jc, group) != asked)) continue;
        Change taken;
        for (qint64 row : asked.ids) {
            taken.removed << rowsWhere(QStringLiteral("ID=?"), {row});
            db::exec(QStringLiteral("delete from tbkebiao where ID=?"), {row});
        }
        t.commit();
        if (done) *done = taken;
        return true;
    }
}

}  // namespace scheduling
