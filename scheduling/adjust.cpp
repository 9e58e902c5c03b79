/*
 * Carries out a change of a class's subject teacher after the timetable exists, against tbbjjs
 * (which holds, for each class and subject, the teacher xm and initials py) and tbkebiao (the
 * placed lessons with their slot jc). replace opens a transaction, lets settleLessons take the
 * slots and re-read the overlap before handing over or deleting lessons, then rewrites the
 * assignment. A step that finds nothing to change returns before commit, so the transaction is
 * left uncommitted. The remaining functions only build the texts the screen shows.
 */
#include "adjust.h"

#include "db.h"
#include "dialect.h"
#include "pinyin.h"

namespace scheduling::adjust {

// order by ID limit 1 picks the earliest row when there are several. No row gives nullopt; a row
// with an empty xm gives an empty name.
std::optional<QString> teacherOf(int nj, int bj, const QString& xk) {
    QSqlQuery q = db::exec(QStringLiteral("select xm from tbbjjs where xk=? and nj=? and bj=? order by ID limit 1"),
                           {xk, nj, bj});
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

Overlap overlap(int nj, int bj, const QString& oldXm, const QString& newXm) {
    Overlap o;
    // Counts every lesson of the old teacher in this class, whatever the subject.
    o.lessons = db::count(QStringLiteral("select count(*) from tbkebiao where xm=? and nj=? and bj=?"), {oldXm, nj, bj});
    // Counts the new teacher's rows in any class whose jc is among the old teacher's slots here,
    // so a slot the new teacher holds twice counts twice.
    o.clashes = db::count(QStringLiteral("select count(*) from tbkebiao where xm=? and jc in "
                                         "(select jc from tbkebiao where xm=? and nj=? and bj=?)"),
                          {newXm, oldXm, nj, bj});
    return o;
}

std::optional<int> settleLessons(int nj, int bj, const QString& oldXm, const QString& newXm, Lessons lessons,
                                 const Overlap& asked) {
    // Keep returns 0 without taking slots or checking the overlap again.
    if (lessons == Lessons::Keep) return 0;
    QList<int> jcs;
    QSqlQuery q = db::exec(QStringLiteral("select jc from tbkebiao where xm=? and nj=? and bj=?"), {oldXm, nj, bj});
    while (q.next()) jcs << q.value(0).toInt();
    // Slots are taken for grade nj and both teachers before the overlap is read again, so the
    // check and the update below see the same rows. With an empty new name only the old teacher is
    // named.
    dialect::lockLessons(jcs, {nj}, newXm.isEmpty() ? QStringList{oldXm} : QStringList{oldXm, newXm});
    // A difference in either count from what the clerk saw changes nothing; the defaulted ==
    // compares both fields.
    if (overlap(nj, bj, oldXm, newXm) != asked) return std::nullopt;
    // The rows keep their jc and subject and only change teacher; the result is the number of rows
    // changed.
    if (lessons == Lessons::HandOver)
        return db::exec(QStringLiteral("update tbkebiao set xm=? where nj=? and bj=? and xm=?"), {newXm, nj, bj, oldXm})
            .numRowsAffected();
    return db::exec(QStringLiteral("delete from tbkebiao where nj=? and bj=? and xm=?"), {nj, bj, oldXm})
        .numRowsAffected();
}

Replaced replace(int nj, int bj, const QString& xk, const QString& oldXm, const QString& newXm, Lessons lessons,
                 const Overlap& asked) {
    db::Transaction t;
    if (!settleLessons(nj, bj, oldXm, newXm, lessons, asked)) return Replaced::Changed;
    // py is rewritten together with xm so that a search by initials finds the new teacher.
    const int changed = db::exec(QStringLiteral("update tbbjjs set xm=?, py=? where nj=? and bj=? and xk=?"),
                                 {newXm, get_pinyin_initials(newXm), nj, bj, xk})
                            .numRowsAffected();
    if (changed <= 0) return Replaced::NoSubject;  // the lessons settled above roll back with the transaction
    t.commit();
    return Replaced::Done;
}

bool removeTeacher(int nj, int bj, const QString& xk, const QString& xm) {
    db::Transaction t;
    // Empties the name and initials but keeps the row, so the class still has the subject.
    const int cleared = db::exec(QStringLiteral("update tbbjjs set xm='', py='' where xk=? and nj=? and bj=?"),
                                 {xk, nj, bj})
                            .numRowsAffected();
    // Deletes every lesson of xm in the class, not only those of xk.
    const int deleted = db::exec(QStringLiteral("delete from tbkebiao where nj=? and bj=? and xm=?"), {nj, bj, xm})
                            .numRowsAffected();
    // Commits when at least one of the two statements changed a row.
    if (cleared <= 0 && deleted <= 0) return false;
    t.commit();
    return true;
}

// Texts are joined with + so that a name holding "%1" stays as it is.
QString clashQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons,
                      const QString& newXm) {
    return QStringLiteral("提示：\r\n\r\n如执行修改， ") + xk + QStringLiteral(" 老师【 ") + oldXm + QStringLiteral(" 】在 ") +
           njmc + u'(' + QString::number(bj) + QStringLiteral(") 班 的 “") + QString::number(lessons) +
           QStringLiteral("”节排课 也将同步删除，请慎用！\r\n\r\n另，新教师【") + newXm +
           QStringLiteral("】在该班的课表需重新安排！");
}

QString handOverQuestion(const QString& oldXm, const QString& newXm) {
    return QStringLiteral("请注意按提示选择：\r\n\r\n“新教师”【 ") + newXm + QStringLiteral(" 】与“老教师”【 ") + oldXm +
           QStringLiteral(" 】的课表 不 冲 突\r\n\r\n（1）、需要将原教师【 ") + oldXm +
           QStringLiteral(" 】在该班的课直接给新教师【") + newXm + QStringLiteral("】上的话，请按【是】\r\n　　　　( 与【") +
           newXm + QStringLiteral("】之前的课表不会冲突 )\r\n\r\n（2）、如需给新教师【") + newXm +
           QStringLiteral("】全新安排课，请按【否】");
}

QString replaceCaption(const QString& njmc, int bj, const QString& xk, const QString& oldXm, const QString& newXm) {
    return QStringLiteral("将") + njmc + u'(' + QString::number(bj) + QStringLiteral("）班\r\n") + xk +
           QStringLiteral("教师 【") + oldXm + QStringLiteral("】\r\n修改成 【") + newXm + QStringLiteral("】 -->> ");
}

QString removeCaption(const QString& njmc, int bj, const QString& xk, const QString& xm) {
    return QStringLiteral("<<-- 将") + njmc + u'(' + QString::number(bj) + QStringLiteral("）班\r\n") + xk +
           QStringLiteral("教师 【") + xm + QStringLiteral("】 移除");
}

QString unchangedText(const QString& njmc, int bj, const QString& xk) {
    return QStringLiteral("未作修改：") + njmc + u'(' + QString::number(bj) + QStringLiteral("）班已没有“") + xk +
           QStringLiteral("”学科，请重新选择班级！");
}

QString removedText(const QString& njmc, int bj, const QString& xk, const QString& xm) {
    return QStringLiteral("操作成功！\r\n ") + njmc + u'(' + QString::number(bj) + QStringLiteral("）班 ") + xk +
           QStringLiteral("教师 【") + xm + QStringLiteral("】  \r\n在该班的名单及排课已经清除");
}

}  // namespace scheduling::adjust
