#include "grade.h"

namespace grade {

QString item(int nj, const QString& njmc) { return QStringLiteral("%1 . %2").arg(nj).arg(njmc); }

bool parse(const QString& text, QString* nj, QString* njmc) {
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    if (nj) *nj = text.left(dot).trimmed();
    if (njmc) *njmc = text.mid(dot + 1).trimmed();
    return true;
}

}  // namespace grade
