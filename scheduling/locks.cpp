#include "locks.h"

#include "db.h"

#include <QSqlQuery>

namespace scheduling::locks {

namespace {

// A database of an older version gets the table when it is brought up to date.
bool hasTable() {
    return db::hasTable(QStringLiteral("tb_kebiao_sd"));
}

}  // namespace

QSet<qint64> all() {
    QSet<qint64> out;
    if (!hasTable()) return out;
    QSqlQuery q = db::exec(QStringLiteral("select kbid from tb_kebiao_sd"));
    while (q.next()) out.insert(q.value(0).toLongLong());
    return out;
}

bool locked(qint64 id) {
    return hasTable() && db::exists(QStringLiteral("select ID from tb_kebiao_sd where kbid=? limit 1"), {id});
}

void set(const QList<qint64>& ids, bool on) {
    db::Transaction t;
    for (qint64 id : ids) {
        db::exec(QStringLiteral("delete from tb_kebiao_sd where kbid=?"), {id});
        if (on) db::insert(QStringLiteral("tb_kebiao_sd"), {{"kbid", id}});
    }
    t.commit();
}

void purge() {
    if (!hasTable()) return;
    db::exec(QStringLiteral("delete from tb_kebiao_sd where kbid not in (select ID from tbkebiao)"));
}

}  // namespace scheduling::locks
