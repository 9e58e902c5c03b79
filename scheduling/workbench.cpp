#include "workbench.h"

#include "db.h"
#include "twoweek.h"

#include <QHash>
#include <QSqlQuery>

namespace scheduling {

bool Selection::isNumber(const QString& s) {
    bool ok = false;
    s.trimmed().toInt(&ok);
    return ok;
}

QString shownScheduled(int scheduled) { return scheduled == 0 ? kNone : QString::number(scheduled); }

QString shownRequired(const QVariant& ks) {
    if (!ks.isValid() || ks.isNull()) return kNone;
    bool ok = false;
    const double v = ks.toString().trimmed().toDouble(&ok);
    if (!ok || v == 0) return kNone;
    return v == qint64(v) ? QString::number(qint64(v)) : QString::number(v);
}

bool Tally::over() const {
    bool ok1 = false, ok2 = false;
    const double s = scheduled.toDouble(&ok1);
    const double r = required.toDouble(&ok2);
    return ok1 && ok2 && s > r;
}

QString shownHalves(int halves) { return halves == 0 ? kNone : twoweek::halvesText(halves); }

QVariant withHalf(const QVariant& ks, bool half) {
    return half ? QVariant(QString::number(ks.toInt()) + QStringLiteral(".5")) : ks;
}

namespace {

// Counts in half lessons where a school has lessons of 单周 or 双周 and
// quotas with a half: a quota shown as "1.5", the lessons placed as
// "1.5" (one every week, one of 单周).
QString placedText(int lessons, int alternating) {
    return alternating == 0 ? shownScheduled(lessons) : shownHalves(2 * lessons - alternating);
}
QVariant quotaOf(const QVariant& ks, const QVariant& quotaId, const QSet<qint64>& halves) {
    return withHalf(ks, !quotaId.isNull() && halves.contains(quotaId.toLongLong()));
}
// The lessons of 单周 or 双周 among the class's, by teacher (empty when it has none).
QHash<QString, int> alternatingOf(int nj, int bj) {
    QHash<QString, int> out;
    const QHash<qint64, int> weeks = twoweek::lessonWeeks(QStringLiteral("k.nj=? and k.bj=?"), {nj, bj});
    if (weeks.isEmpty()) return out;
    QSqlQuery q = db::exec(QStringLiteral("select ID, xm from tbkebiao where nj=? and bj=?"), {nj, bj});
    while (q.next())
        if (weeks.contains(q.value(0).toLongLong())) ++out[q.value(1).toString()];
    return out;
}

}  // namespace

Tally tally(int nj, int bj, const QString& xm, const QString& xk) {
    const int scheduled =
        db::count(QStringLiteral("select count(*) from tbkebiao where nj=? and bj=? and xm=?"), {nj, bj, xm});
    QSqlQuery q = db::exec(QStringLiteral("select ks, ID from tbbjxkkeshi where nj=? and bj=? and xk=? limit 1"), {nj, bj, xk});
    const bool found = q.next();
    const QVariant ks = found ? q.value(0) : QVariant();
    const QVariant id = found ? q.value(1) : QVariant();
    return {placedText(scheduled, alternatingOf(nj, bj).value(xm)),
            shownRequired(withHalf(ks, found && twoweek::hasHalf(id.toLongLong())))};
}

Tally tally(const Selection& s) { return tally(s.gradeNo(), s.classNo(), s.xm, s.xk); }

// Texts are joined with + so that a name holding "%1" stays as it is.
QString counterText(const Tally& t) {
    return QStringLiteral("已排/应排课时：") + t.scheduled + u'/' + t.required + u' ' +
           (t.complete() ? QStringLiteral("合格") : QStringLiteral("未完成"));
}

QString currentClassText(const Selection& s, const QString& classBoxText, const Tally& t) {
    return QStringLiteral("当前") + s.njmc + QStringLiteral("( ") + classBoxText + QStringLiteral(" )班\n") + s.xm +
           QStringLiteral(" - ") + s.xk + QStringLiteral("\n已/应课时：") + t.scheduled + u'/' + t.required;
}

QString overQuotaWarning() {
    return QStringLiteral("警告：该教师该班当前排课数量 大于 应排 课时，请务必删除多余的排课！");
}

QString classGridTitle(const QString& njmc, const QString& bj, int lessons) {
    return njmc + QStringLiteral(" （") + bj + QStringLiteral(" ）班课程表 ") + QString::number(lessons) +
           QStringLiteral("节");
}

QString teacherGridTitle(const QString& xm, const QString& xk, int classes, int lessons, bool comma) {
    return xm + QStringLiteral(" - ") + xk + QStringLiteral(" 任课表(") + QString::number(classes) +
           QStringLiteral("个班") + (comma ? QStringLiteral(",") : QString()) + QString::number(lessons) +
           QStringLiteral("节课)");
}

QString teacherClassesTitle(const QString& xm, const QString& xk, int classes, int lessons) {
    return xm + QStringLiteral(" - ") + xk + QStringLiteral(" (") + QString::number(classes) + QStringLiteral("个班") +
           QString::number(lessons) + QStringLiteral("节课)");
}

QString classTeachersTitle(const QString& njmc, const QString& bj, int rows) {
    return njmc + QStringLiteral(" ( ") + bj + QStringLiteral(" )  的教师") + QString::number(rows) + QStringLiteral("位");
}

namespace {

// A tbbjjs row read as ID, nj, njmc, bj, xk, xm.
ClassTeacher readAssignment(const QSqlQuery& q) {
    ClassTeacher r;
    r.id = q.value(0).toLongLong();
    r.nj = q.value(1).toInt();
    r.njmc = q.value(2).toString();
    r.bj = q.value(3).toInt();
    r.xk = q.value(4).toString();
    r.xm = q.value(5).toString();
    return r;
}

}  // namespace

QList<ClassTeacher> classTeachers(int nj, int bj) {
    // One statement: the teacher's lessons in the class and the subject's
    // quota come along as sub-queries on the indexed columns.
    QSqlQuery q = db::exec(QStringLiteral(
                               "select b.ID, b.nj, b.njmc, b.bj, b.xk, b.xm,"
                               " (select count(*) from tbkebiao k where k.nj=b.nj and k.bj=b.bj and k.xm=b.xm) as c,"
                               " (select ks from tbbjxkkeshi q where q.nj=b.nj and q.bj=b.bj and q.xk=b.xk limit 1) as ks,"
                               " (select ID from tbbjxkkeshi q where q.nj=b.nj and q.bj=b.bj and q.xk=b.xk limit 1) as ksid"
                               " from tbbjjs b where b.nj=? and b.bj=? order by b.xkpx asc, b.ID"),
                           {nj, bj});
    const QHash<QString, int> alternating = alternatingOf(nj, bj);
    const QSet<qint64> halves = twoweek::halfQuotas(QStringLiteral("q.nj=? and q.bj=?"), {nj, bj});
    QList<ClassTeacher> rows;
    while (q.next()) {
        ClassTeacher r = readAssignment(q);
        r.tally = {placedText(q.value(6).toInt(), alternating.value(r.xm)), shownRequired(quotaOf(q.value(7), q.value(8), halves))};
        rows << r;
    }
    return rows;
}

TeacherClasses teacherClasses(const QString& xm) {
    TeacherClasses out;
    // The teacher's lessons, read once and handed to their classes.
    QHash<QPair<int, int>, QStringList> lessonsOf;
    QHash<QPair<int, int>, int> alternating;
    const QHash<qint64, int> weeks = twoweek::lessonWeeks(QStringLiteral("k.xm=?"), {xm});
    QSqlQuery k = db::exec(QStringLiteral("select nj, bj, jc, ID from tbkebiao where xm=? order by nj, bj, jc"), {xm});
    while (k.next()) {
        const int parity = weeks.value(k.value(3).toLongLong());
        lessonsOf[{k.value(0).toInt(), k.value(1).toInt()}] << k.value(2).toString() + twoweek::mark(parity);
        if (parity != twoweek::Every) ++alternating[{k.value(0).toInt(), k.value(1).toInt()}];
        ++out.lessons;
    }
    const QSet<qint64> halves = twoweek::halfQuotas(
        QStringLiteral("exists (select 1 from tbbjjs b where b.xm=? and b.nj=q.nj and b.bj=q.bj and b.xk=q.xk)"), {xm});
    QSqlQuery q = db::exec(QStringLiteral(
                               "select b.ID, b.nj, b.njmc, b.bj, b.xk, b.xm,"
                               " (select ks from tbbjxkkeshi q where q.nj=b.nj and q.bj=b.bj and q.xk=b.xk limit 1) as ks,"
                               " (select ID from tbbjxkkeshi q where q.nj=b.nj and q.bj=b.bj and q.xk=b.xk limit 1) as ksid"
                               " from tbbjjs b where b.xm=? order by b.nj, b.bj asc, b.ID"),
                           {xm});
    while (q.next()) {
        const ClassTeacher a = readAssignment(q);
        TeacherClass r{a.id, a.nj, a.njmc, a.bj, a.xk, {}, {}, 0};
        const QStringList codes = lessonsOf.value({r.nj, r.bj});
        const QString scheduled = placedText(int(codes.size()), alternating.value({r.nj, r.bj}));
        const QString required = shownRequired(quotaOf(q.value(6), q.value(7), halves));
        r.result = scheduled + QStringLiteral(" / ") + required;
        if (scheduled != required) r.result += QStringLiteral(" 否");
        r.codes = codes.join(QLatin1Char(','));
        r.lessons = int(codes.size());
        out.rows << r;
    }
    return out;
}

QList<Grade> grades() {
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji order by nj"));
    QList<Grade> rows;
    while (q.next()) rows << Grade{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    return rows;
}

std::optional<Grade> findGrade(const QString& nj) {
    if (!Selection::isNumber(nj)) return std::nullopt;
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji where nj=? limit 1"), {nj.toInt()});
    if (!q.next()) return std::nullopt;
    return Grade{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
}

QStringList subjects() {
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbxueke order by px"));
    QStringList rows;
    while (q.next()) rows << q.value(0).toString();
    return rows;
}

ClassChoice chooseTeacher(int nj, int bj, const QString& currentXk) {
    if (!currentXk.isEmpty()) {
        const QString xm = db::value(QStringLiteral("select xm from tbbjjs where xk=? and nj=? and bj=? "
                                                    "order by ID limit 1"),
                                     {currentXk, nj, bj})
                               .toString();
        if (!xm.isEmpty()) return {ClassChoice::Kept, xm, currentXk};
    }
    QSqlQuery q = db::exec(
        QStringLiteral("select xm, xk from tbbjjs where nj=? and bj=? order by xkpx asc, ID limit 1"), {nj, bj});
    if (!q.next()) return {ClassChoice::NoTeachers, {}, {}};
    const QString xm = q.value(0).toString();
    const QString xk = q.value(1).toString();
    if (xm.isEmpty()) return {ClassChoice::FirstHasNoTeacher, {}, xk};
    return {ClassChoice::Switched, xm, xk};
}

QString subjectSwitchText(const QString& from, const QString& to) {
    return QStringLiteral("学科由：“") + from + QStringLiteral("”切换为“") + to + QStringLiteral("”");
}

QString noTeachersText(const QString& njmc, const QString& bj) {
    return QStringLiteral("注意：") + njmc + u'(' + bj + QStringLiteral(") 班没有添加任何教师，请添加教师到该班");
}

std::optional<ClassTeacher> firstAssignment(const QString& xm, const QString& xk) {
    QSqlQuery q = db::exec(
        QStringLiteral("select ID, nj, njmc, bj, xk, xm from tbbjjs where xm=? and xk=? order by ID limit 1"),
        {xm, xk});
    if (!q.next()) return std::nullopt;
    return readAssignment(q);
}

QString noClassesText(const QString& xm, const QString& xk) {
    return QStringLiteral("提示：【 ") + xk + QStringLiteral(" 老师 ") + xm + QStringLiteral(" 】无任教班级！");
}

}  // namespace scheduling
