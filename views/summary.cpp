#include "summary.h"

#include "db.h"
#include "slotcode.h"

#include <QHash>

#include <array>

namespace views {

QString SlotLesson::text(bool names, const QString& separator) const {
    if (isEmpty()) return {};
    return names ? xk + separator + xm : xk;
}

QStringList slotHeaders(int periods) {
    QStringList out;
    for (int jc : slot::week(periods)) out << slot::text(jc);
    return out;
}

Summary summary(const Scope& s, int periods) {
    Summary m;
    m.codes = slot::week(periods);
    m.classes = classes(s);
    const int columns = int(m.codes.size());
    m.cells.resize(size_t(m.classes.size()) * size_t(columns));

    QHash<quint64, int> rowOf;
    for (int r = 0; r < m.classes.size(); ++r)
        rowOf.insert(classKey(m.classes[r].nj, m.classes[r].bj), r);
    std::array<int, 60> columnOf;
    columnOf.fill(-1);
    for (int c = 0; c < columns; ++c) columnOf[size_t(m.codes[c])] = c;

    QVariantList args;
    const QString where = s.where(args);
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, jc, xk, xm from tbkebiao%1 order by ID").arg(where), args);
    std::vector<bool> seen(m.cells.size());
    while (q.next()) {
        const int r = rowOf.value(classKey(q.value(0).toInt(), q.value(1).toInt()), -1);
        const int jc = q.value(2).toInt();
        const int c = jc >= 0 && jc < 60 ? columnOf[size_t(jc)] : -1;
        if (r < 0 || c < 0) continue;
        const size_t i = size_t(r) * size_t(columns) + size_t(c);
        if (seen[i]) continue;
        seen[i] = true;
        m.cells[i] = {q.value(3).toString(), q.value(4).toString()};
    }
    return m;
}

}  // namespace views
