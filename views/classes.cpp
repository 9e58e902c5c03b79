#include "classes.h"

#include "db.h"

namespace views {

QString Scope::where(QVariantList& args) const {
    QStringList terms;
    if (nj) {
        terms << QStringLiteral("nj=?");
        args << *nj;
        if (bj) {
            terms << QStringLiteral("bj=?");
            args << *bj;
        }
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

QString scopeName(const Scope& s) {
    if (!s.nj) return QStringLiteral("全校");
    QString name = db::value(QStringLiteral("select njmc from tbnianji where nj=? limit 1"), {*s.nj}).toString().trimmed();
    if (name.isEmpty()) name = QString::number(*s.nj);
    if (s.bj) name += QStringLiteral("（") + QString::number(*s.bj) + QStringLiteral("）班");
    return name;
}

QList<ClassRef> classes(const Scope& s) {
    QVariantList args;
    const QString where = s.nj ? (args << *s.nj, QStringLiteral(" where nj=?")) : QString();
    QSqlQuery q = db::exec(QStringLiteral("select nj, njmc, bjn from tbnianji%1 order by nj, ID").arg(where), args);
    QList<ClassRef> out;
    while (q.next()) {
        const int nj = q.value(0).toInt();
        const QString njmc = q.value(1).toString();
        const int bjn = q.value(2).toInt();
        if (s.nj && s.bj) {
            if (*s.bj >= 1 && *s.bj <= bjn) out << ClassRef{nj, njmc, *s.bj};
            continue;
        }
        for (int bj = 1; bj <= bjn; ++bj) out << ClassRef{nj, njmc, bj};
    }
    return out;
}

}  // namespace views
