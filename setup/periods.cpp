#include "periods.h"

#include "db.h"
#include "slotcode.h"

#include <QStringList>

namespace periods {

const std::array<Option, 4>& options() {
    static const std::array<Option, 4> o{{{1, 6, 4, 2}, {2, 7, 4, 3}, {3, 8, 5, 3}, {4, 9, 5, 4}}};
    return o;
}

QString caption(const Option& o) {
    return QStringLiteral("每天排 %1 节 （其中上午 %2 节，下午 %3 节）").arg(o.jnall).arg(o.jnam).arg(o.jnpm);
}

Setting read() {
    Setting s;
    QSqlQuery q = db::exec(QStringLiteral("select lb, jnall from tb_set_sys_jieshu limit 1"));
    if (q.next()) {
        s.found = true;
        s.lb = q.value(0).toInt();
        s.jnall = q.value(1).toInt();
    }
    return s;
}

QList<int> slotsBeyond(int jnall) {
    QList<int> codes;
    for (int jc : slot::all())
        if (slot::period(jc) > jnall) codes << jc;
    return codes;
}

void save(int lb) {
    const Option& o = options().at(lb - 1);
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_sys_jieshu"));
    db::insert(QStringLiteral("tb_set_sys_jieshu"),
               {{"lb", o.lb}, {"jnall", o.jnall}, {"jnam", o.jnam}, {"jnpm", o.jnpm}});
    const QList<int> gone = slotsBeyond(o.jnall);
    if (!gone.isEmpty()) {
        QStringList marks;
        QVariantList args;
        for (int jc : gone) {
            marks << QStringLiteral("?");
            args << jc;
        }
        const QString in = marks.join(QLatin1Char(','));
        db::exec(QStringLiteral("delete from tbkebiao where jc in(%1)").arg(in), args);
        db::exec(QStringLiteral("delete from tb_gudingPk where jc in(%1)").arg(in), args);
    }
    t.commit();
}

}  // namespace periods
