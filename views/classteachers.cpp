#include "classteachers.h"

#include "db.h"
#include "pinyin.h"

namespace views::teachers {

namespace {
// A name is stored as text, an empty one too.
QVariant name(const QString& xm) { return xm.isNull() ? QVariant(QStringLiteral("")) : QVariant(xm); }
}  // namespace

HeadTeacher headTeacher(int nj, int bj) {
    QSqlQuery q = db::exec(QStringLiteral("select ID, xm from tb_banzhuren where nj=? and bj=? order by ID limit 1"),
                           {nj, bj});
    if (!q.next()) return {};
    return {q.value(0).toLongLong(), q.value(1).toString()};
}

void setHeadTeacher(const ClassRef& c, const QString& xm) {
    db::Transaction t;
    const HeadTeacher h = headTeacher(c.nj, c.bj);
    if (h.id > 0)
        db::exec(QStringLiteral("update tb_banzhuren set nj=?, njmc=?, bj=?, xm=? where ID=?"),
                 {c.nj, c.njmc, c.bj, name(xm), h.id});
    else
        db::insert(QStringLiteral("tb_banzhuren"), {{QStringLiteral("nj"), c.nj},
                                                    {QStringLiteral("njmc"), c.njmc},
                                                    {QStringLiteral("bj"), c.bj},
                                                    {QStringLiteral("xm"), name(xm)}});
    t.commit();
}

void removeHeadTeacher(int nj, int bj) {
    db::exec(QStringLiteral("delete from tb_banzhuren where nj=? and bj=?"), {nj, bj});
}

bool onRoster(const QString& xm, const QString& xk) {
    if (xk.isEmpty()) return db::exists(QStringLiteral("select ID from tbjsmd where xm=? limit 1"), {xm});
    return db::exists(QStringLiteral("select ID from tbjsmd where xm=? and xk=? limit 1"), {xm, xk});
}

int removeSubject(qint64 id, int nj, int bj, const QString& xk) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tbbjjs where ID=?"), {id});
    const int lessons = db::exec(QStringLiteral("delete from tbkebiao where nj=? and bj=? and xk=?"), {nj, bj, xk})
                            .numRowsAffected();
    t.commit();
    return lessons;
}

bool changeTeacher(qint64 id, int nj, int bj, const QString& oldXm, const QString& newXm, Lessons lessons,
                   const scheduling::adjust::Overlap& asked) {
    db::Transaction t;
    if (!scheduling::adjust::settleLessons(nj, bj, oldXm, newXm, lessons, asked)) return false;
    db::exec(QStringLiteral("update tbbjjs set xm=?, py=? where ID=?"), {name(newXm), get_pinyin_initials(newXm), id});
    t.commit();
    return true;
}

// Texts are joined with + so that a name holding "%1" stays as it is.
QString removeSubjectQuestion(const QString& xk, const QString& xm, const QString& njmc, int bj) {
    return QStringLiteral("确认要删除【 ") + xk + QStringLiteral(" 】学科吗 ？\r\n\r\n（注意：删除【 ") + xk +
           QStringLiteral(" 】学科后，\r\n\r\n该【 ") + xk + QStringLiteral("  】学科的 任教教师【 ") + xm +
           QStringLiteral(" 】 在 ") + njmc + u'(' + QString::number(bj) +
           QStringLiteral(") 班 的 任课表 也将同步删除，请慎用！）\r\n\r\n\r\n"
                          "提示：此操作建议在有多余的学科的时候使用，如仅仅是 教师的更改，请直接使用“修改教师”按键。\r\n ");
}

QString removeTeacherQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons) {
    return QStringLiteral("确认要修改吗？\r\n\r\n注：如果执行修改，原【 ") + xk + QStringLiteral(" 】老师【 ") + oldXm +
           QStringLiteral(" 】在 ") + njmc + u'(' + QString::number(bj) + QStringLiteral(") 班 的 “") +
           QString::number(lessons) + QStringLiteral("”节排课 也将同步删除，请慎用！）");
}

QString clashQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons,
                      const QString& newXm) {
    return QStringLiteral("确认要修改吗？\r\n\r\n注：如执行修改， ") + xk + QStringLiteral(" 老师【 ") + oldXm +
           QStringLiteral(" 】在 ") + njmc + u'(' + QString::number(bj) + QStringLiteral(") 班 的 “") +
           QString::number(lessons) + QStringLiteral("”节排课 也将同步删除，请慎用！\r\n\r\n另，新教师【") + newXm +
           QStringLiteral("】在该班的课表需重新安排！");
}

QString noClashQuestion(const QString& oldXm, const QString& newXm) {
    return QStringLiteral("确认要修改吗？\r\n\r\n注：“新教师”【 ") + newXm + QStringLiteral(" 】与“老教师”【 ") + oldXm +
           QStringLiteral(" 】的课表 不 冲 突");
}

QString handOverQuestion(const QString& oldXm, const QString& newXm) {
    return QStringLiteral("请注意按提示选择：\r\n\r\n（1）、需要将原教师【 ") + oldXm +
           QStringLiteral(" 】在该班的课直接给新教师【") + newXm +
           QStringLiteral("】上的话，请按【是】\r\n　　　　( 与 【") + newXm +
           QStringLiteral("】之前的课表不会冲突 )\r\n\r\n（2）、如需给新教师【") + newXm +
           QStringLiteral("】全新安排课，则请按【否】");
}

QString notOnRosterText() {
    return QStringLiteral("报错：该学科、该教师不在系统的基础名单中 (如是修改班主任，则不限制学科，只需要系统有该姓名即可)"
                          "\r\n\r\n请先到“系统设置/教师总名单（基础名单）管理”菜单中添加该教师！");
}

QString addedWithoutTeacherText() {
    return QStringLiteral("操作成功！\r\n目前您尚未添加该学科的任课教师，\r\n您可通过修改的方式增加");
}

}  // namespace views::teachers
