#include "migration.h"

#include "db.h"
#include "dialect.h"

namespace scheduling::migration {

namespace {

QList<GradeItem> read(const QString& sql) {
    QList<GradeItem> rows;
    QSqlQuery q = db::exec(sql);
    while (q.next()) rows << GradeItem{q.value(0).toInt(), q.value(1).toString()};
    return rows;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

QList<GradeItem> sources() { return read(QStringLiteral("select distinct nj, njmc from tbkebiao order by nj")); }
QList<GradeItem> targets() { return read(QStringLiteral("select distinct nj, njmc from tbnianji order by nj")); }

Facts facts(int source, int target) {
    Facts f;
    f.targetHasLessons = db::exists(QStringLiteral("select ID from tbkebiao where nj=? limit 1"), {target});
    f.targetHasTeachers = db::exists(QStringLiteral("select ID from tbbjjs where nj=? limit 1"), {target});
    f.sourceClasses = db::value(QStringLiteral("select bjn from tbnianji where nj=? order by ID limit 1"), {source},
                                QVariant(QMetaType(QMetaType::Int)));
    f.targetClasses = db::value(QStringLiteral("select bjn from tbnianji where nj=? order by ID limit 1"), {target},
                                QVariant(QMetaType(QMetaType::Int)));
    return f;
}

// Texts are joined with + so that a name holding "%1" stays as it is.
QString description(const QString& source, const QString& target, const Facts& f) {
    return QStringLiteral("确认要将 【") + source + QStringLiteral(" 年级 的课表】 迁移至 【") + target +
           QStringLiteral(" 年级】 吗 ？\r\n\r\n\r\n注意，如确定迁移，则会有如下情况：\r\n\r\n（1）、目标年级【") + target +
           (f.targetHasLessons ? QStringLiteral("】 年级当前存在课表，该年级的 【 课表 将会 清除 】")
                               : QStringLiteral("】 年级当前没有课表，可放心执行迁移")) +
           QStringLiteral("\r\n\r\n（2）、目标年级【") + target +
           (f.targetHasTeachers ? QStringLiteral("】 年级当前有任课教师，该年级的 【 任课教师 将会 清除 】")
                                : QStringLiteral("】 年级当前没有任课教师，可放心执行迁移")) +
           QStringLiteral("\r\n\r\n（3）、目标年级【") + target + QStringLiteral("】 年级的 班级数 会由【") +
           text(f.targetClasses) + QStringLiteral("】修改成【") + text(f.sourceClasses) +
           QStringLiteral("】\r\n\r\n（4）、转移成功后，原低年级【") + source +
           QStringLiteral("】 年级的 课表及任课教师 要以目标年级【") + target + QStringLiteral("】的名义查询");
}

QString firstConfirmation(const QString& description) {
    return description + QStringLiteral("\r\n\r\n\r\n*-*-*  本次为第一次迁移确认，按 “是” 将进入第二次迁移确认  *-*-*");
}

QString secondConfirmation(const QString& description) {
    return description + QStringLiteral("\r\n\r\n\r\n*-*-*  本次为第二次迁移确认，按 “是” 将执行迁移操作  *-*-*");
}

QString doneText(const QString& source, const QString& target) {
    return QStringLiteral("成功将 【") + source + QStringLiteral(" 年级 的课表】 迁移至 【") + target +
           QStringLiteral(" 年级】");
}

void migrate(int source, int target, const QString& targetName, const QVariant& sourceClasses) {
    // The target's own rows are deleted before the source's are relabelled;
    // a failure in between must not leave the target empty.
    db::Transaction t;
    // Both grades change: no other clerk places a lesson meanwhile.
    dialect::lockTimetable();
    // The lessons keep their IDs and so their weeks (单周, 双周); the
    // target's own go with their weeks.
    db::exec(QStringLiteral("delete from tb_kebiao_dsz where kbid in (select ID from tbkebiao where nj=?)"), {target});
    db::exec(QStringLiteral("delete from tbkebiao where nj=?"), {target});
    db::exec(QStringLiteral("delete from tbbjjs where nj=?"), {target});
    db::exec(QStringLiteral("update tbkebiao set nj=?, njmc=? where nj=?"), {target, targetName, source});
    db::exec(QStringLiteral("update tbbjjs set nj=?, njmc=? where nj=?"), {target, targetName, source});
    bool numeric = false;
    const int classes = sourceClasses.isNull() ? 0 : sourceClasses.toString().toInt(&numeric);
    if (numeric) db::exec(QStringLiteral("update tbnianji set bjn=? where nj=?"), {classes, target});
    t.commit();
}

}  // namespace scheduling::migration
