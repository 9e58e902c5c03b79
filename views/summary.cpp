#include "summary.h"

#include "db.h"
#include "slotcode.h"
#include "twoweek.h"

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

Summary summary(const Scope& s, int periods, int week) {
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
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, jc, xk, xm, ID from tbkebiao%1 order by ID").arg(where), args);
    const twoweek::Cells shown(week);
    // The weeks a cell holds a lesson for (twoweek::weeksOf bits, 3 when full),
    // and its alternating lessons until both weeks are held.
    std::vector<int> held(m.cells.size());
    QHash<size_t, std::array<SlotLesson, 2>> pairs;
    while (q.next()) {
        const int r = rowOf.value(classKey(q.value(0).toInt(), q.value(1).toInt()), -1);
        const int jc = q.value(2).toInt();
        const int c = jc >= 0 && jc < 60 ? columnOf[size_t(jc)] : -1;
        const qint64 id = q.value(5).toLongLong();
        if (r < 0 || c < 0 || !shown.holds(id)) continue;
        const size_t i = size_t(r) * size_t(columns) + size_t(c);
        const int weeks = twoweek::weeksOf(shown.markOf(id));
        if (held[i] != 0 && (held[i] & weeks)) continue;  // a week already held
        if (held[i] == 0 && weeks == 3) {
            held[i] = 3;
            m.cells[i] = {q.value(3).toString(), q.value(4).toString()};
            continue;
        }
        if (weeks == 3) continue;  // an every-week lesson beside an alternating one
        held[i] |= weeks;
        pairs[i][size_t(weeks - 1)] = {q.value(3).toString(), q.value(4).toString()};
    }
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        QList<twoweek::Labelled> xk, xm;
        for (int w : {int(twoweek::Odd), int(twoweek::Even)})
            if (const SlotLesson& l = (*it)[size_t(w - 1)]; !l.isEmpty()) {
                xk << twoweek::Labelled{l.xk, w};
                xm << twoweek::Labelled{l.xm, w};
            }
        m.cells[it.key()] = {twoweek::cellLines(xk).join(u'/'), twoweek::cellLines(xm).join(u'/')};
    }
    return m;
}

}  // namespace views
