#include "gradeteachers.h"

#include "db.h"

#include <QHash>

namespace views {

QString GradeSubject::joined() const { return teachers.join(QStringLiteral("、")); }

QList<GradeSubject> gradeTeachers(std::optional<int> nj) {
    QVariantList args;
    QString grades = QStringLiteral("select nj, njmc from tbnianji");
    QString only;
    if (nj) {
        grades += QStringLiteral(" where nj=?");
        only = QStringLiteral(" and nj=?");
        args << *nj;
    }

    // Each grade's teachers of each subject, in name order.
    QHash<QPair<int, QString>, QStringList> teachers;
    QSqlQuery t = db::exec(QStringLiteral("select nj, xk, xm from (select distinct nj, xk, xm from tbbjjs where xm is not null "
                                          "and xm<>''%1) d order by nj, gbk(xm)")
                               .arg(only),
                           args);
    while (t.next()) teachers[{t.value(0).toInt(), t.value(1).toString().toCaseFolded()}] << t.value(2).toString();

    // Each grade's subjects, as their order numbers were copied.
    QHash<int, QList<QString>> subjectsOf;
    QSqlQuery s = db::exec(
        QStringLiteral("select distinct nj, xk, xkpx from tbbjjs where 1=1%1 order by nj, xkpx, xk").arg(only), args);
    while (s.next()) subjectsOf[s.value(0).toInt()] << s.value(1).toString();

    QList<GradeSubject> out;
    QSqlQuery g = db::exec(grades + QStringLiteral(" order by nj, ID"), args);
    while (g.next()) {
        const int n = g.value(0).toInt();
        for (const QString& xk : subjectsOf.value(n))
            out << GradeSubject{n, g.value(1).toString(), xk, teachers.value({n, xk.toCaseFolded()})};
    }
    return out;
}

}  // namespace views
