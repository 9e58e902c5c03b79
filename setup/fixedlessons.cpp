#include "fixedlessons.h"

#include "db.h"
#include "slotcode.h"

namespace fixedlessons {

QMap<int, QString> read() {
    QMap<int, QString> m;
    QSqlQuery q = db::exec(QStringLiteral("select jc, mc from tb_gudingPk order by ID"));
    while (q.next()) m.insert(q.value(0).toInt(), q.value(1).toString());
    return m;
}

void save(const QMap<int, QString>& names) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_gudingPk"));
    for (int jc : slot::all()) {
        const QString mc = names.value(jc);
        if (mc.trimmed().isEmpty()) continue;
        db::insert(QStringLiteral("tb_gudingPk"), {{"jc", jc}, {"mc", mc}});
    }
    t.commit();
}

}  // namespace fixedlessons
